// The command line's streams: LOG-mode capture and the FMS output, until their time is up or
// Ctrl-C; both end the way the pages' DISCONNECT and STOP do.
#include <QDateTime>
#include <QFile>

#include "canmon/BusReport.h"
#include "canmon/CandumpLog.h"
#include "canmon/CanLines.h"
#include "canmon/CanStreamDecoder.h"
#include "canmon/HexText.h"
#include "canmon/LogMode.h"
#include "cli/Cli.h"
#include "cli/Interrupt.h"
#include "fmsmon/OutputOperations.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"

namespace tv::cli {

namespace {

// Standard output, or the -o file.
class Sink {
public:
    // Without -o the file stays closed, and Write takes that as the sign to use the console. An
    // existing file is emptied here, before the device is opened. The console is kept by address
    // and must outlive the sink.
    bool Open(const Options& options, const Console& console)
    {
        console_ = &console;
        if (options.output.isEmpty())
            return true;
        file_.setFileName(options.output);
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            console.Error("cannot write " + options.output.toStdString() + ": " +
                          file_.errorString().toStdString());
            return false;
        }
        return true;
    }
    void Write(std::string_view bytes)
    {
        // Counts the bytes handed over, whether or not the file took them; RunOutput needs it just
        // to tell something from nothing.
        written_ += bytes.size();
        if (file_.isOpen())
            file_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        else
            console_->Out(bytes);
    }
    // Looks at the -o file alone; with standard output in use this is false.
    bool Failed() const { return file_.isOpen() && file_.error() != QFileDevice::NoError; }
    std::size_t Written() const { return written_; }

private:
    const Console* console_ = nullptr;
    QFile file_;
    std::size_t written_ = 0;
};

// Waits for the duration, or until Ctrl-C or a lost port.
void WaitForTheEnd(const Options& options, DeviceLink& link)
{
    // Polled by Delay as well as by the loop below, so that either event cuts a wait short.
    const auto stop = [&link] { return InterruptRequested() || link.ComPort1.WasLost(); };
    if (options.durationSeconds) {
        // Delay takes whole milliseconds: 2 seconds become 2000, and any fraction of a millisecond
        // is dropped.
        Delay(static_cast<int>(*options.durationSeconds * 1000), stop);
        return;
    }
    // Without a duration the wait is made of one-hour pieces, repeated until stop holds.
    while (!stop())
        Delay(60 * 60 * 1000, stop);
}

// The stream frame's bytes back from its hexadecimal text.
std::string FrameBytes(std::string_view hex)
{
    std::string bytes;
    // "0A1F" gives the bytes 0x0A and 0x1F. A pair that is not hexadecimal becomes a zero byte, so
    // later bytes keep their places, and an odd last digit is left out.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(HexPairValue(hex.substr(at, 2)).value_or(0));
    return bytes;
}

// The exit status of a stream that ended on a lost port or an unwritable -o file; 0 otherwise.
int StreamFailure(const Options& options, const Console& console, const Session& session,
                  const Sink& sink)
{
    // The lost port comes first: when the file has failed too, the port is what gets reported.
    if (!session.LostMessage().isEmpty()) {
        console.Error(session.LostMessage().toStdString());
        return ExitDevice;
    }
    if (sink.Failed()) {
        console.Error("cannot write " + options.output.toStdString());
        return ExitUsage;
    }
    return ExitOk;
}

// Collects the text of the frames in pending_ and passes it to the sink on each RefreshTick, so
// that a busy bus does not cost a write per frame. Whoever stops the decoder must call Flush for
// what came after the last tick.
class CaptureView : public CanStreamView {
public:
    CaptureView(Sink& sink, const Console& console, bool candump, LiveLines decoded)
        : sink_(sink), console_(console), candump_(candump), decoded_(std::move(decoded))
    {
    }
    void ShowFrame(const StreamFrameTexts& frame) override
    {
        // Decoding wins over candump when both are set. The plain capture ends its lines with
        // "\r\n", candump with "\n" alone.
        if (decoded_) {
            pending_ += decoded_(frame);
        } else if (!candump_) {
            pending_ += FormatCaptureLine(LocalNow(), frame.raw);
            pending_ += "\r\n";
        } else if (const std::string line = FormatCandumpLine(
                       QDateTime::currentMSecsSinceEpoch() * 1000, FrameBytes(frame.raw));
                   !line.empty()) {
            // Service frames are no CAN frames: the format leaves them out.
            pending_ += line;
            pending_ += '\n';
        }
        if (!frame.IsService())
            return;
        // Bus reports go out as notes, apart from the captured frames, so they do not break up the
        // capture's format.
        const BusReport report = EvaluateBusReport(frame.data);
        if (report.isReport && report.text)
            console_.Note("bus report: " + *report.text);
    }
    void RefreshTick() override { Flush(); }
    void Flush()
    {
        sink_.Write(pending_);
        pending_.clear();
    }

private:
    Sink& sink_;
    const Console& console_;
    bool candump_;
    LiveLines decoded_;
    std::string pending_;
};

}  // namespace

int RunLog(const Options& options, const Console& console)
{
    // The databases first: one that does not read leaves the device alone.
    LiveLines decoded;
    if (options.decode && !(decoded = LiveDecodedLines(options, console)))
        return ExitUsage;
    // Opened ahead of the session, so a file that cannot be written ends the command before the
    // port is used.
    Sink sink;
    if (!sink.Open(options, console))
        return ExitUsage;
    Session session;
    if (!session.Open(options, console))
        return ExitDevice;
    DeviceLink& link = session.Link();
    // From here Ctrl-C is a request that WaitForTheEnd looks for, so the run still gets to
    // LeaveLogMode instead of ending with the device in LOG mode.
    CatchInterrupts();
    if (const OperationResult entered = EnterLogMode(link); !entered.Ok()) {
        console.Error(entered.message);
        return ExitDevice;
    }
    CaptureView view(sink, console, options.candump, std::move(decoded));
    CanStreamDecoder decoder(link, view);
    link.SetCanCaptureTimer(&decoder.Timer_can_capture);
    // Stopped before the decoder starts, so that the link's ordinary serial timer and the capture
    // timer do not run side by side.
    link.Timer_serial.stop();
    decoder.Start();
    WaitForTheEnd(options, link);
    decoder.Stop();
    // After Stop, so no further frame can arrive behind this last write.
    view.Flush();
    // A lost port has no device left to take the command.
    if (!link.ComPort1.WasLost())
        LeaveLogMode(link, options.baud);
    console.Note(std::to_string(decoder.Frames()) + " frames, " +
                 std::to_string(decoder.BadFrames()) + " bad");
    return StreamFailure(options, console, session, sink);
}

namespace {

class OutputSink : public OutputRoute {
public:
    explicit OutputSink(Sink& sink) : sink_(sink) {}
    State OutputState() const override { return State::DisplayRunning; }
    void AppendOutput(std::string_view chunk) override { sink_.Write(chunk); }

private:
    Sink& sink_;
};

}  // namespace

int RunOutput(const Options& options, const Console& console)
{
    Sink sink;
    if (!sink.Open(options, console))
        return ExitUsage;
    Session session;
    if (!session.Open(options, console))
        return ExitDevice;
    DeviceLink& link = session.Link();
    CatchInterrupts();
    OutputSink route(sink);
    // In place before the output starts, so the first chunk has somewhere to go. It is taken off
    // again below because route is destroyed before the session that owns the link.
    link.SetOutputRoute(&route);
    StartFmsOutput(link);
    WaitForTheEnd(options, link);
    StopFmsOutput(link);
    link.SetOutputRoute(nullptr);
    if (const int failed = StreamFailure(options, console, session, sink))
        return failed;
    // A stream that ended normally but brought no bytes counts as a failure of the device.
    if (sink.Written() == 0) {
        console.Error("the device sent no output");
        return ExitDevice;
    }
    return ExitOk;
}

}  // namespace tv::cli
