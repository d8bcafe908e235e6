#pragma once
// Program start: the command line and the creation of the windows.
#include <QString>
#include <QStringList>
#include <memory>

#include "net/WebClient.h"

namespace tv {

class TForm1;

struct StartupOptions {
    // Ports that the system does not list (pseudo-terminals, unusual paths), from --port PATH.
    QStringList ports;
    // Serve the built-in demo device and list it as a port.
    bool demo = false;
    // List the ports the system knows (tests turn this off to see only their own ports).
    bool systemPorts = true;
    // The maker's web server, support portal and e-mail address (build settings by default).
    QString serverBaseUrl;
    QString supportPortalUrl;
    QString supportEmail;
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
    // (the package's test starts the installed program this way).
    bool quitWhenShown = false;
    QString error;  // empty when the arguments were understood
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);
QString UsageText();

// Creates Form1 … Form7 in the design's order (Form2 … Form7 owned by Form1) and shows Form1.
std::unique_ptr<TForm1> CreateForms(const StartupOptions& options);

}  // namespace tv
