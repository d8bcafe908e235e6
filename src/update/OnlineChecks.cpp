#include "update/OnlineChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "app/SettingsFile.h"

#include "update/FirmwareList.h"
#include "update/OnlineVersions.h"

namespace tv {

namespace {

// The length is passed along, so that a zero byte in the reply does not cut the text short.
std::string Bytes(const QByteArray& text)
{
    return std::string(text.constData(), static_cast<std::size_t>(text.size()));
}

// Calls `handler` with the reply's result unless `owner` is gone by then.
template <typename Handler>
void OnDone(WebReply* reply, QObject* owner, Handler handler)
{
    // The connection is made after the request has been started. That is in time because even a
    // request that fails at once emits Done from the event loop.
    QObject::connect(reply, &WebReply::Done, owner, handler);
}

// Why no file can be created in `folder` (made when it is missing); empty when one can.
QString FolderProblem(const QString& folder)
{
    std::error_code error;
    const std::filesystem::path path = PathFromUtf8(folder.toStdString());
    // With the error code the call reports a failure instead of throwing. A folder that already
    // exists is no error.
    std::filesystem::create_directories(path, error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    if (!std::filesystem::is_directory(path, error))
        return QStringLiteral("it is not a folder");
    // Tried, not judged from the permissions: they do not tell about a read-only disk, and they
    // say yes to everything for root.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tarnivolator-XXXXXX")));
    // Qt replaces the X's with characters that make the name unique, so the probe meets no
    // existing file, and it removes the probe when the object goes out of scope.
    if (!probe.open())
        return probe.errorString();
    return {};
}

}  // namespace

// The same limits apply to every request this object makes.
OnlineChecks::OnlineChecks(const WebLimits& limits, OnlineAddresses addresses, QObject* parent)
    : QObject(parent), client_(limits, this), addresses_(std::move(addresses))
{
}

QUrl OnlineChecks::ServerUrl(std::string_view path) const
{
    // The paths begin with a slash of their own, so those at the end of the base are taken off. A
    // base with or without a final slash then gives the same address.
    QString base = addresses_.serverBaseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

QUrl OnlineChecks::SupportPortal() const
{
    QString base = addresses_.supportPortalUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/servicedesk/customer/portals"));
}

void OnlineChecks::CheckApplicationVersion(std::function<void(const ApplicationCheck&)> done)
{
    OnDone(client_.GetText(ServerUrl(ApplicationVersionPath)), this,
           [this, done](const WebResult& result) {
               ApplicationCheck check;
               if (!result.ok) {
                   check.error = result.error;
                   done(check);
                   return;
               }
               const std::string version = TrimBlanksAndControls(Bytes(result.text));
               check.version = QString::fromStdString(version);
               switch (CompareVersions(version, ApplicationVersionText)) {
               case VersionOrder::Incomparable:
                   check.outcome = ApplicationCheck::Outcome::Incomparable;
                   check.error = QString::fromStdString(IncomparableVersionMessage(version));
                   done(check);
                   return;
               case VersionOrder::NotNewer:
                   check.outcome = ApplicationCheck::Outcome::UpToDate;
                   done(check);
                   return;
               case VersionOrder::Newer: break;
               }
               check.outcome = ApplicationCheck::Outcome::Newer;
               check.question = QString::fromStdString(ApplicationUpdateQuestion(version));
               QString base = addresses_.serverBaseUrl;
               while (base.endsWith(QLatin1Char('/')))
                   base.chop(1);
               check.installer = QUrl(QString::fromStdString(
                   InstallerUrl(base.toStdString(), version,
                                addresses_.installerFile.toStdString())));
               done(check);
           });
}

void OnlineChecks::CheckFirmwareVersion(const QString& versionLine,
                                        std::function<void(const FirmwareCheck&)> done)
{
    const std::optional<std::string> device = DeviceFirmwareVersion(versionLine.toStdString());
    if (!device) {
        // Queued rather than called directly, so that `done` runs after this function has
        // returned, just as it does after a fetch.
        QMetaObject::invokeMethod(this, [done] { done(FirmwareCheck{}); }, Qt::QueuedConnection);
        return;
    }
    // The device's version is copied into the handler, because the local value is gone by the time
    // the reply comes.
    OnDone(client_.GetText(ServerUrl(InterfaceVersionPath)), this,
           [this, done, device = *device](const WebResult& result) {
               FirmwareCheck check;
               const std::string published = TrimBlanksAndControls(Bytes(result.text));
               // A failed fetch leaves the check at its defaults, so the caller cannot tell it
               // from a firmware that is up to date.
               if (result.ok && IsNewerFirmware(published, device)) {
                   check.newer = true;
                   check.message = QString::fromStdString(
                       NewFirmwareMessage(published, addresses_.supportEmail.toStdString()));
               }
               done(check);
           });
}

void OnlineChecks::CheckConnectivity(std::function<void(const QString&)> done)
{
    // Only the status counts here, so the base address is requested as it was given, without a
    // path. An empty string tells the caller that all went well.
    OnDone(client_.GetStatus(QUrl(addresses_.serverBaseUrl)), this,
           [done](const WebResult& result) { done(result.ok ? QString() : result.error); });
}

void OnlineChecks::FetchFirmwareList(
    std::function<void(const std::optional<FirmwareListFetch>&)> done)
{
    OnDone(client_.GetText(ServerUrl(FirmwareListPath)), this, [done](const WebResult& result) {
        if (!result.ok) {
            // Null stands for a failed fetch only. A list that was fetched but holds no usable
            // name is still returned, with its count of refused names.
            done(std::nullopt);
            return;
        }
        const std::string text = Bytes(result.text);
        FirmwareListFetch list;
        for (const std::string& name : FirmwareListEntries(text))
            list.names << QString::fromStdString(name);
        // Counted from the same text as the names, so blank entries appear in neither figure.
        list.refused = CountRefusedFirmwareNames(text);
        done(list);
    });
}

WebReply* OnlineChecks::DownloadFirmware(const QString& name, const QString& folder,
                                         std::function<void(const DownloadResult&)> done)
{
    DownloadResult result;
    // Filled in before the tests, so that every result carries the path. Cleaning also joins a
    // folder that ends in a slash properly: "UPD/" and "a.bin" give "UPD/a.bin".
    result.path = QDir::cleanPath(QDir::fromNativeSeparators(folder) + QLatin1Char('/') + name);
    // This test comes before any look at the disk: cleaning resolves "..", so a name such as
    // "../a.bin" would give a path outside the folder.
    if (!IsSafeFirmwareFileName(name.toStdString())) {
        result.error = QStringLiteral("The name ") + name + QStringLiteral(" is refused.");
        result.local = true;
        done(result);
        return nullptr;
    }
    // A file downloaded earlier is used again; a folder or device of that name is no firmware.
    const QFileInfo existing(result.path);
    if (existing.isFile()) {
        result.ok = true;
        done(result);
        return nullptr;
    }
    // Reached only when the path is not a regular file, so whatever exists here blocks the name.
    if (existing.exists()) {
        result.error = QDir::toNativeSeparators(existing.absoluteFilePath()) +
                       QStringLiteral(" is in the way: it is not a file.");
        result.local = true;
        done(result);
        return nullptr;
    }
    // A folder that cannot take the file is said plainly: it is no fault of the connection.
    if (const QString problem = FolderProblem(folder); !problem.isEmpty()) {
        result.error = QStringLiteral("The firmware file cannot be saved in the folder ") +
                       QDir::toNativeSeparators(folder) + QStringLiteral(": ") + problem;
        // Marks a problem of this computer, so that the caller does not blame the connection.
        result.local = true;
        done(result);
        return nullptr;
    }
    // Encoding the name keeps characters with a meaning in an address as part of the file name: "a
    // #1.bin" becomes "a%20%231.bin". Unencoded, the part from "#" on would be taken as a fragment
    // and not be requested.
    const QUrl url = ServerUrl(std::string(FirmwareFolderPath) +
                               QUrl::toPercentEncoding(name).toStdString());
    WebReply* reply = client_.GetFile(url, result.path);
    // The handler fills in its own copy of `result`, which already holds the path; changing that
    // copy is why the lambda is mutable.
    OnDone(reply, this, [done, result](const WebResult& web) mutable {
        result.ok = web.ok;
        result.cancelled = web.cancelled;
        result.error = web.error;
        // The folder took the probe but not the file: said as it is, not blamed on the line.
        result.local = web.fileFailed;
        done(result);
    });
    // Done comes from the event loop, so the caller has the request in hand before `done` can run.
    return reply;
}

}  // namespace tv
