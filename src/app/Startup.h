#pragma once
// Program start: the command line and the creation of the windows.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/Messages.h"
#include "link/PortList.h"
#include "net/WebClient.h"

namespace tv {

class TForm1;

struct StartupOptions {
    // Ports that the system does not list (pseudo-terminals, unusual paths), from --port PATH.
    QStringList ports;
    // Serve the built-in demo device and list it as a port.
    bool demo = false;
    // Serve it on a line inside the program even where there are pseudo-terminals (tests); where
    // there are none (Windows) it always is.
    bool demoInProcess = false;
    // List the ports the system knows (tests turn this off to see only their own ports).
    bool systemPorts = true;
    // Adapters listed while their location exists (tests plug and pull pseudo-terminals).
    QList<PortEntry> pluggablePorts;
    // The system's ports and the test of whether one opens, for a test that stands in for the
    // system (PortSources); empty: the system's own.
    std::function<QList<PortEntry>()> listSystemPorts;
    std::function<bool(const PortEntry&)> systemPortOpens;
    // The maker's web server, support portal, e-mail address and the installer the check for a
    // newer version offers (build settings by default).
    QString serverBaseUrl;
    QString supportPortalUrl;
    QString supportEmail;
    QString installerFile;
    // Time limits, size caps, proxy and trust of the web client. The program has no option that
    // adds a trusted authority: only a test does, here.
    WebLimits web;
};

StartupOptions DefaultStartupOptions();

struct CommandLine {
    StartupOptions options;
    bool help = false;
    bool version = false;
    // Not in the usage text: quit once the main window is shown and the settings are in place
    // (the package's test starts the installed program this way). A box shown on the way is
    // written to standard error and makes the exit status 1.
    bool quitWhenShown = false;
    QString error;  // empty when the arguments were understood
};

// Answers the boxes of a run that nobody watches (--quit-when-shown): each box's text goes to
// standard error and its cautious button is pressed (OK, Cancel, No), so that a box at start-up
// can neither hold the program open nor start anything. Installed while it lives.
class UnattendedMessages : public MessageResponder {
public:
    UnattendedMessages();
    ~UnattendedMessages() override;
    UnattendedMessages(const UnattendedMessages&) = delete;
    UnattendedMessages& operator=(const UnattendedMessages&) = delete;

    MsgResult Answer(QWidget* owner, const Message& message) override;
    int Shown() const { return shown_; }

private:
    int shown_ = 0;
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);
QString UsageText();

// Creates Form1 … Form7 in the design's order (Form2 … Form7 owned by Form1) and shows Form1.
std::unique_ptr<TForm1> CreateForms(const StartupOptions& options);

}  // namespace tv
