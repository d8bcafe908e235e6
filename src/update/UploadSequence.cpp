#include "update/UploadSequence.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "config/ConfigurationDump.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"
#include "update/Bootloader.h"
#include "update/UpdateFileSummary.h"
#include "update/UploadJudge.h"
#include "update/UploadTexts.h"

namespace tv {

namespace {

constexpr int BootloaderRate = 115200;
constexpr int ProbeTimeoutMs = 5000;
constexpr int BootingTimeoutMs = 1000;
constexpr int PowerCycleTimeoutMs = 20000;
constexpr int GreetingTimeoutMs = 2000;
constexpr int ReadLimit = 32000;
constexpr std::string_view GreetingAnswer = "K";

// The log line of a file that cannot serve a generation.
std::string RefusalLog(UpdateFileStatus status)
{
    // Some statuses have a fixed log line; for the others the line is built from the short refusal
    // reason.
    const std::string_view line = UpdateFileLogMessage(status);
    if (!line.empty())
        return std::string(line);
    return "ERROR : UPD file : " + std::string(UpdateFileRefusalReason(status));
}

}  // namespace

namespace {

// Folds the upload's detailed outcomes into the few that the operation runner knows. The return
// after the switch serves only a value that has no case.
Outcome OutcomeOf(UploadOutcome outcome)
{
    switch (outcome) {
    case UploadOutcome::Success: return Outcome::Done;
    case UploadOutcome::FileMissing:
    case UploadOutcome::FileUnreadable:
    case UploadOutcome::PortClosed:
    case UploadOutcome::FileRefused: return Outcome::BadInput;
    case UploadOutcome::VersionUndecodable:
    case UploadOutcome::NoBooting:
    case UploadOutcome::NoGreeting:
    case UploadOutcome::NoGeneration: return Outcome::NoAnswer;
    case UploadOutcome::EraseRefused:
    case UploadOutcome::BlockRefused: return Outcome::Refused;
    case UploadOutcome::PortLost: return Outcome::PortLost;
    case UploadOutcome::Stopped: return Outcome::Stopped;
    }
    return Outcome::Refused;
}

}  // namespace

UploadSequence::UploadSequence(DeviceLink& link, UploadReport& report)
    : link_(link), report_(report)
{
}

// Shows a box and keeps its text and kind, which Finished puts into the result. Once boxShown_ is
// set, a later Fail is logged but does not replace that text.
void UploadSequence::Box(std::string_view text, ReportKind kind)
{
    told_ = text;
    toldKind_ = kind;
    boxShown_ = true;
    report_.Message(text, kind);
}

// For failures without a box of their own: the log line itself becomes the result's message,
// unless a box has already told the user more.
void UploadSequence::Fail(std::string_view line)
{
    report_.Log(line);
    if (!boxShown_) {
        told_ = line;
        toldKind_ = ReportKind::Error;
    }
}

UploadResult UploadSequence::Run(const UploadRequest& request)
{
    UploadResult result;
    // Kept for the stop handler below, which returns the port to this rate only after
    // ResetIntoBootloader has switched it. A rate of 0, which the page passes when it has no port
    // dialog, leaves the port as it is.
    userRate_ = request.userRate;
    try {
        result.outcome = Steps(request, result);
    } catch (const PortLostError&) {
        // The exception left Steps at an arbitrary point, so the capture begun there is ended
        // here.
        link_.EndReplyCapture();
        Fail(upload_text::PortLost);
        result.outcome = UploadOutcome::PortLost;
    } catch (const OperationStopped&) {
        // Nothing was erased: a bootloader that hears no more starts the application by itself,
        // and the port goes back to the user's rate to meet it.
        if (rateSwitched_ && userRate_ > 0)
            link_.Session.SetRate(userRate_);
        link_.EndReplyCapture();
        report_.Log(upload_text::StoppedLog);
        told_ = upload_text::StoppedBox;
        toldKind_ = ReportKind::Information;
        result.outcome = UploadOutcome::Stopped;
    }
    return Finished(result);
}

// Reads the whole file, or gives nullopt with the reason filled in. The reason must be empty on
// entry, because any text in it counts as a refusal. A missing path passes the first two tests and
// is caught by the failing open.
std::optional<std::string> UploadSequence::ReadUpdateFile(const QString& path, QString& reason)
{
    const QFileInfo info(path);
    QFile file(path);
    if (info.exists() && !info.isFile())
        reason = QStringLiteral("it is not a plain file");
    else if (file.size() > MaxFileSize)
        reason = QStringLiteral("it is larger than %1 MB").arg(MaxFileSize / (1024 * 1024));
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (!reason.isEmpty())
        return std::nullopt;
    // Bounded even so: the file may grow while it is read.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    // A failed read can still return some bytes, so the error is asked for separately; otherwise a
    // partial file would pass for a whole one.
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return std::nullopt;
    }
    // The read asked for one byte more than allowed, so a file that grew past the limit since the
    // size test shows up here.
    if (bytes.size() > MaxFileSize) {
        reason = QStringLiteral("it is larger than %1 MB").arg(MaxFileSize / (1024 * 1024));
        return std::nullopt;
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Fills file_, which the later steps use instead of the disk: what was checked is what is sent,
// even if the file changes meanwhile.
bool UploadSequence::ReadFile(const QString& path)
{
    QString reason;
    if (std::optional<std::string> bytes = ReadUpdateFile(path, reason)) {
        file_ = std::move(*bytes);
        return true;
    }
    const std::string line = std::string(upload_text::FileUnreadableLog) + reason.toStdString();
    report_.Log(line);
    Box(line, ReportKind::Error);
    return false;
}

UploadResult UploadSequence::Finished(UploadResult result) const
{
    result.result = {OutcomeOf(result.outcome), told_, toldKind_, {}};
    if (result.outcome == UploadOutcome::Success)
        result.result.message = upload_text::SuccessBox;
    return result;
}

// Returns nothing when the upload may go ahead. The mark is set even on a refusal, so the caller
// must not call Run after one: it would skip the checks.
std::optional<UploadResult> UploadSequence::Check(const UploadRequest& request)
{
    checked_ = true;
    UploadResult result;
    result.outcome = Checks(request);
    if (result.outcome == UploadOutcome::Success)
        return std::nullopt;
    return Finished(result);
}

UploadOutcome UploadSequence::Checks(const UploadRequest& request)
{
    const QFileInfo info(request.path);
    if (!info.exists() || info.isDir()) {
        report_.Log(upload_text::FileMissingLog);
        Box(upload_text::FileMissingBox, ReportKind::Error);
        return UploadOutcome::FileMissing;
    }
    if (!ReadFile(request.path))
        return UploadOutcome::FileUnreadable;
    // Nothing in it could be sent: the device is not reset for a file that serves no hardware.
    if (!ServesAnyHardware(file_)) {
        report_.Log(upload_text::NoUsableImage);
        Box(upload_text::NoUsableImage, ReportKind::Error);
        return UploadOutcome::FileRefused;
    }
    if (!link_.ComPort1.Connected()) {
        report_.Log(upload_text::PortClosedLog);
        Box(upload_text::PortClosedBox, ReportKind::Error);
        return UploadOutcome::PortClosed;
    }
    return UploadOutcome::Success;
}

UploadOutcome UploadSequence::Steps(const UploadRequest& request, UploadResult& result)
{
    if (!std::exchange(checked_, false))
        if (const UploadOutcome refused = Checks(request); refused != UploadOutcome::Success)
            return refused;

    // Another upload with the focus still on Upload: the port stands at the bootloader's rate.
    if (request.userRate > 0 && link_.ComPort1.BaudRate() != request.userRate)
        link_.Session.SetRate(request.userRate);
    report_.Log(upload_text::EnteringCfgMode);
    link_.Timer_serial.start();
    link_.BeginReplyCapture();
    link_.ReplyBuffer.clear();
    link_.SendDeviceCommand(command::Cfg);
    std::optional<std::string> versionLine;
    if (link_.WaitForReply(token::Version, ProbeTimeoutMs) != 1) {
        // A device that sits in its bootloader already does not answer: go on.
        report_.Log(upload_text::NoResponse);
    } else {
        // On a slow line the token arrives well before the end of its line.
        versionLine = ProbedVersionLine(link_.ReplyBuffer);
        if (!versionLine) {
            Delay(ProbeTimeoutMs, [this] {
                return ProbedVersionLine(link_.ReplyBuffer) || link_.WaitBroken();
            });
            link_.ThrowIfLost();
            versionLine = ProbedVersionLine(link_.ReplyBuffer);
        }
        if (!versionLine) {
            Fail(upload_text::VersionUndecodable);
            return UploadOutcome::VersionUndecodable;
        }
        report_.Log(std::string(upload_text::Detected) + *versionLine);
        if (const auto probed = FindConfigurationLine(link_.ReplyBuffer, token::Version))
            result.probedVersion = std::string(*probed);
        if (request.known && request.known->versionLine == *versionLine) {
            const int generation = request.known->generation;
            if (const UpdateFileStatus status = CheckUpdateFileFor(file_, generation);
                status != UpdateFileStatus::Ok) {
                const std::string line =
                    upload_text::RefusedForKnownHardware(generation, RefusalLog(status));
                report_.Log(line);
                link_.EndReplyCapture();
                Box(line, ReportKind::Error);
                return UploadOutcome::FileRefused;
            }
        }
    }

    if (!ResetIntoBootloader(request.userRate))
        return UploadOutcome::NoBooting;

    link_.ReplyBuffer.clear();
    link_.ComPort1.Purge();
    link_.WriteRaw(std::string_view(&BootloaderGreetingByte, 1));
    ProcessMessages();
    if (link_.WaitForReply(GreetingAnswer, GreetingTimeoutMs) != 1) {
        Fail(upload_text::NoK);
        link_.EndReplyCapture();
        return UploadOutcome::NoGreeting;
    }
    const BootloaderGreeting greeting = ReadBootloaderGreeting(link_.ReplyBuffer);
    report_.Log(greeting.logMessage);
    if (!greeting.generation) {
        Fail(upload_text::NoGeneration);
        link_.EndReplyCapture();
        return UploadOutcome::NoGeneration;
    }
    if (versionLine)
        result.device = KnownDevice{*versionLine, *greeting.generation};

    report_.Progress(0, InitialProgressMaximum(static_cast<std::int64_t>(file_.size())));
    report_.Log(upload_text::OpenFile);
    // From here the upload reads the port itself: the pump would take the answers away.
    link_.Timer_serial.stop();
    UpdateFileReader reader(file_);
    if (const UploadOutcome refused =
            SelectImage(reader, *greeting.generation, request.supportEmail);
        refused != UploadOutcome::Success)
        return refused;
    return SendPages(reader, request);
}

bool UploadSequence::ResetIntoBootloader(int userRate)
{
    report_.Log(upload_text::TryUpdateMode);
    link_.BeginReplyCapture();
    DeviceLink::SetInterval(link_.Timer_serial, 5);
    link_.Pause(200);
    // Cleared after the pause, so that late output from the version probe is gone before the wait
    // for the booting token.
    link_.ReplyBuffer.clear();
    QElapsedTimer written;
    written.start();
    link_.SendDeviceCommand(command::Reset);
    // "#RESET" leaves at the user's rate: switching before it is out would garble its tail.
    link_.WaitUntilSent(command::Reset.size() + CommandEnd.size(), written);
    link_.Session.SetRate(BootloaderRate);
    // From here until the failure path below, a stop has to put the user's rate back.
    rateSwitched_ = true;
    ProcessMessages();
    // The reset gets one second to work by itself. Only then is the user asked, and OK allows
    // another 20 seconds; Cancel fails at once.
    bool booting = link_.WaitForReply(token::Booting, BootingTimeoutMs) == 1;
    if (!booting && report_.Ask(upload_text::PowerCycleQuestion))
        booting = link_.WaitForReply(token::Booting, PowerCycleTimeoutMs) == 1;
    if (booting)
        return true;
    Fail(upload_text::NoBooting);
    if (userRate > 0)
        link_.Session.SetRate(userRate);
    rateSwitched_ = false;
    link_.EndReplyCapture();
    return false;
}

// Ends the capture before the box opens, since the box holds this code until the user closes it.
void UploadSequence::Refuse(UpdateFileStatus status)
{
    const std::string line = RefusalLog(status);
    report_.Log(line);
    link_.EndReplyCapture();
    Box(line, ReportKind::Error);
}

UploadOutcome UploadSequence::SelectImage(UpdateFileReader& reader, int generation,
                                          const std::string& supportEmail)
{
    // Two statuses have boxes with their own wording; the rest share Refuse.
    switch (const UpdateFileStatus status = reader.SelectImage(generation)) {
    case UpdateFileStatus::Ok: break;
    case UpdateFileStatus::SingleImageForOldHardware:
        report_.Log(UpdateFileLogMessage(status));
        Box(upload_text::SingleImageBox(supportEmail), ReportKind::Error);
        return UploadOutcome::FileRefused;
    case UpdateFileStatus::NotForThisHardware:
        Box(upload_text::NotForThisHardwareBox, ReportKind::Plain);
        return UploadOutcome::FileRefused;
    default: Refuse(status); return UploadOutcome::FileRefused;
    }
    // Checked before the first page is erased: a part of an image, or the next section's bytes
    // sent as a page, would leave the device with garbage.
    if (const UpdateFileStatus status = reader.CheckSelectedImage();
        status != UpdateFileStatus::Ok) {
        Refuse(status);
        return UploadOutcome::FileRefused;
    }
    return UploadOutcome::Success;
}

UploadOutcome UploadSequence::SendPages(UpdateFileReader& reader, const UploadRequest& request)
{
    const std::int64_t pages = reader.ImagePages();
    report_.Progress(0, pages);
    // From the first erase on, the device holds no whole image until the last page is in.
    link_.RefuseStop(std::string(upload_text::NoStopOnceErasing));
    QElapsedTimer pagesTime;
    pagesTime.start();
    std::string header;
    std::string block;
    // Pages count from 1 because the page's display takes 0 as "not started". The reader, not this
    // counter, decides when the image is finished.
    for (std::int64_t page = 1; !reader.PagesDone(); ++page) {
        // The image was checked whole: these reads cannot run past the end.
        if (const UpdateFileStatus status = reader.NextPageHeader(header);
            status != UpdateFileStatus::Ok) {
            Refuse(status);
            return UploadOutcome::FileRefused;
        }
        report_.Progress(page, pages);
        if (!ErasePage(header)) {
            Fail(upload_text::EraseRefused);
            link_.EndReplyCapture();
            return UploadOutcome::EraseRefused;
        }
        // The reader moves through the image in order, so each header must be followed by exactly
        // this many blocks, or the next header would be read from the wrong place.
        for (int k = 0; k < UpdateBlocksPerPage; ++k) {
            if (const UpdateFileStatus status = reader.NextBlock(block);
                status != UpdateFileStatus::Ok) {
                Refuse(status);
                return UploadOutcome::FileRefused;
            }
            if (!SendBlock(block)) {
                Fail(upload_text::BlockRefused);
                link_.EndReplyCapture();
                return UploadOutcome::BlockRefused;
            }
        }
    }
    // Taken before the success box, whose time on screen would otherwise count as upload time.
    const std::int64_t elapsedMs = pagesTime.elapsed();
    link_.EndReplyCapture();
    if (request.pagesSent)
        request.pagesSent(pages, elapsedMs);
    report_.Log(upload_text::SuccessLog);
    Box(upload_text::SuccessBox, ReportKind::Information);
    return UploadOutcome::Success;
}

// Repeats the header until the judge decides. Each pass adds at least one attempt, so the loop
// ends after six transmissions at most.
bool UploadSequence::ErasePage(const std::string& header)
{
    PacketJudge judge(UploadPacket::PageHeader);
    for (;;) {
        // A late answer to the previous transmission must not be judged as the answer to this one.
        link_.ReplyBuffer.clear();
        link_.ComPort1.Purge();
        judge.Sending();
        link_.WriteRaw(header);
        const PacketVerdict verdict = judge.Judge(ReadAnswer());
        if (verdict.outcome != PacketOutcome::SendAgain)
            return verdict.outcome == PacketOutcome::Accepted;
    }
}

// Works like ErasePage, with a quiet lead before each transmission and a log line for each "N". A
// block refused every time logs attempts 1, 3 and 5, then fails after its third transmission.
bool UploadSequence::SendBlock(const std::string& block)
{
    PacketJudge judge(UploadPacket::Block);
    for (;;) {
        link_.Pause(PacketJudge::BlockLeadMs);
        link_.ReplyBuffer.clear();
        link_.ComPort1.Purge();
        judge.Sending();
        link_.WriteRaw(block);
        const PacketVerdict verdict = judge.Judge(ReadAnswer());
        if (!verdict.logMessage.empty())
            report_.Log(verdict.logMessage);
        if (verdict.pauseMs > 0)
            link_.Pause(verdict.pauseMs);
        if (verdict.outcome != PacketOutcome::SendAgain)
            return verdict.outcome == PacketOutcome::Accepted;
    }
}

// Returns the first bytes to arrive, which may be only the start of an answer, or nothing after
// five ticks, about half a second. A silent device therefore costs about three seconds over six
// transmissions.
std::string UploadSequence::ReadAnswer()
{
    link_.ReplyTicksLeft = PacketJudge::AnswerTicks;
    // The wait is counted in this timer's ticks: if it stood still, a silent device would never
    // use them up.
    if (!link_.overtime_timer.isActive())
        link_.overtime_timer.start();
    // Sleeps until the port's data (or a tick of the reply timer) wakes it: the answer is seen as
    // soon as its first byte is in, without a core burnt on polling.
    const auto wake = [this] {
        return link_.ComPort1.BytesAvailable() > 0 || link_.ReplyTicksLeft == 0 ||
               link_.WaitBroken();
    };
    for (;;) {
        // Read before the ticks are tested, so an answer that comes in with the last tick still
        // counts.
        link_.ReplyBuffer = link_.ComPort1.Read(ReadLimit);
        if (!link_.ReplyBuffer.empty() || link_.ReplyTicksLeft == 0)
            return link_.ReplyBuffer;
        // The second is only an upper bound for one sleep; the loop then reads again and goes on
        // until data or the last tick.
        Delay(1000, wake);
        link_.ThrowIfLost();
    }
}

}  // namespace tv
