/*
 * Turns what a command learned about its device into one JSON line and appends it to the report
 * file. FormatRecordLine builds the text without touching the disk; AppendRecordLine then opens
 * the file, writes and closes it within a single call, so no handle stays open between records.
 * CheckRecordFile takes the same opening path without writing, so it fails with the same messages.
 * Both hold one mutex shared by the process, and file trouble leaves them as std::runtime_error.
 */
#include "cli/CliReportLine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "cli/Cli.h"
#include "cli/Platform.h"

namespace tv::cli {

namespace {

// One appender at a time within the process; O_APPEND keeps other processes' lines apart.
std::mutex appendMutex;

// Only an unset value becomes null here; a set but empty string stays "". The QString overload
// below turns empty into null.
QJsonValue Text(const std::optional<std::string>& text)
{
    return text ? QJsonValue(QString::fromStdString(*text)) : QJsonValue(QJsonValue::Null);
}

QJsonValue Text(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

[[noreturn]] void Fail(const QString& path, std::string_view why)
{
    throw std::runtime_error("cannot write the report " + path.toStdString() + ": " +
                             std::string(why));
}

// An error number of 0 is reported as EIO, so a failure is never worded as success.
std::string SystemReason(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

class AppendFile {
public:
    explicit AppendFile(const QString& path) : path_(path)
    {
        // The plain-file test comes before the descriptor test, so such a path gets its own
        // wording instead of a system error.
        const AppendingFile file = OpenAppending(path);
        if (!file.plainFile)
            Fail(path_, "it is not a plain file");
        if (file.fd < 0)
            Fail(path_, SystemReason(file.error));
        fd_ = file.fd;
    }
    ~AppendFile() { CloseAppending(fd_); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    void Write(std::string_view line)
    {
        if (const int error = AppendWhole(fd_, line))
            Fail(path_, SystemReason(error));
    }

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace

// "ver,1.2" stores "1.2", and a line without the key is stored whole. A bare "ver," leaves an
// earlier version in place.
void DeviceRecord::SetVersionLine(std::string_view line)
{
    constexpr std::string_view Key = "ver,";
    if (line.starts_with(Key))
        line.remove_prefix(Key.size());
    if (!line.empty())
        version = std::string(line);
}

// Each name must stay a string literal: FormatRecordLine passes data() on without a length and
// relies on the terminating zero.
std::string_view RecordOutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done: return "done";
    case Outcome::Refused: return "refused";
    case Outcome::NoAnswer: return "no answer";
    case Outcome::PortLost: return "port lost";
    case Outcome::Stopped: return "stopped";
    case Outcome::BadInput: return "bad input";
    case Outcome::Busy: return "busy";
    }
    return "unknown";
}

std::string FormatRecordLine(const DeviceRecord& record, const QString& utcTime)
{
    // QJsonObject keeps its keys sorted, so the order written here is not the order in the file.
    QJsonObject object{
        {"time", utcTime},
        {"port", Text(record.port)},
        {"version", Text(record.version)},
        {"generation", record.generation ? QJsonValue(*record.generation)
                                         : QJsonValue(QJsonValue::Null)},
        {"operation", QString::fromStdString(record.operation)},
        {"file", Text(record.file)},
        {"sha256", Text(record.sha256)},
        {"outcome", QString::fromLatin1(
                        RecordOutcomeName(record.outcome.value_or(Outcome::Done)).data())},
        {"message", record.message.empty() ? QJsonValue(QJsonValue::Null)
                                           : QJsonValue(QString::fromStdString(
                                                 OneLine(record.message)))},
    };
    // Set but empty gives "differences": [], while unset leaves the key out altogether; "refused"
    // below works the same way.
    if (record.differences) {
        QJsonArray differences;
        for (const ConfigurationDifference& d : *record.differences)
            differences.append(QJsonObject{{"setting", QString::fromStdString(d.setting)},
                                           {"device", QString::fromStdString(d.device)},
                                           {"file", QString::fromStdString(d.file)}});
        object.insert("differences", differences);
    }
    if (record.refused) {
        QJsonArray refused;
        for (const std::string& command : *record.refused)
            refused.append(QString::fromStdString(command));
        object.insert("refused", refused);
    }
    // Compact JSON escapes line ends within strings, so the object stays on its line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

QString RecordTimeNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// An empty file still has a digest; nullopt means that opening or reading failed.
std::optional<std::string> FileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex().toStdString();
}

void CheckRecordFile(const QString& path)
{
    const std::lock_guard lock(appendMutex);
    AppendFile file(path);
}

void AppendRecordLine(const QString& path, std::string_view line)
{
    // Taken before the file is opened, so the file is closed again before the next thread gets the
    // lock.
    const std::lock_guard lock(appendMutex);
    AppendFile file(path);
    file.Write(line);
}

}  // namespace tv::cli
