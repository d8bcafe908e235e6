#pragma once
// The online sequences: the two version checks, the connectivity check, the firmware list and
// the firmware download. Each runs asynchronously and calls its `done` once from the event loop;
// the window and a command line show what they report.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "net/WebClient.h"

namespace tv {

struct OnlineAddresses {
    QString serverBaseUrl;    // the maker's web server
    QString supportPortalUrl;
    QString supportEmail;
    QString installerFile;  // InstallerUrl's pattern
};

struct ApplicationCheck {
    // Incomparable: the published text is of another form than the program's version, or no
    // version at all (VersionOrder::Incomparable).
    enum class Outcome { NotFetched, UpToDate, Newer, Incomparable };
    Outcome outcome = Outcome::NotFetched;
    QString version;   // the published text, trimmed; empty when not fetched
    QString error;     // why it was not fetched, or the text that says it cannot be compared
    QString question;  // for a newer version
    QUrl installer;    // for a newer version
};

struct FirmwareCheck {
    bool newer = false;
    QString message;  // the plain message box of a newer firmware
};

struct DownloadResult {
    bool ok = false;
    bool cancelled = false;
    QString path;   // the folder and the name
    QString error;
    bool local = false;  // the error lies on this computer, not with the connection
};

struct FirmwareListFetch {
    QStringList names;    // the safe names, in order
    std::size_t refused = 0;  // names that IsSafeFirmwareFileName refused
};

class OnlineChecks : public QObject {
    Q_OBJECT
public:
    OnlineChecks(const WebLimits& limits, OnlineAddresses addresses, QObject* parent = nullptr);

    const OnlineAddresses& Addresses() const { return addresses_; }
    // The support portal's page of the customer portals.
    QUrl SupportPortal() const;

    void CheckApplicationVersion(std::function<void(const ApplicationCheck&)> done);
    // Nothing is fetched when the line names no version; done then reports nothing newer.
    void CheckFirmwareVersion(const QString& versionLine,
                              std::function<void(const FirmwareCheck&)> done);
    // An empty error when the server's root answers with status 200.
    void CheckConnectivity(std::function<void(const QString& error)> done);
    // The names of the list; nullopt when it could not be fetched.
    void FetchFirmwareList(std::function<void(const std::optional<FirmwareListFetch>&)> done);
    // Downloads a listed file into `folder`, made when it is not there. Returns the request (to
    // follow its progress or cancel it), or null when `done` already ran: a refused name, a file
    // that is already there, or a folder that cannot take the file.
    WebReply* DownloadFirmware(const QString& name, const QString& folder,
                               std::function<void(const DownloadResult&)> done);

private:
    QUrl ServerUrl(std::string_view path) const;

    WebClient client_;
    OnlineAddresses addresses_;
};

}  // namespace tv
