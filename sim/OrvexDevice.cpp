/*
 * Turns the bytes written to the device and the passing time into the device's output, as one
 * state machine over mode_. Receive and Poll both call Advance first, which fires whatever has
 * come due; Receive then passes the bytes through Dispatch to the reader of the current mode.
 * Answers, text frames and stream frames all go through Send into line_, and Poll releases them. A
 * restart leads to the bootloader, and from there StartApplication returns to FMS Mode, while the
 * stored configuration and totals survive.
 */
#include "sim/OrvexDevice.h"

#include <algorithm>

#include "link/Protocol.h"
#include "sim/TextFrames.h"

namespace tv::sim {

namespace {

// Output the device lets pile up before it holds back periodic frames and traffic: what the line
// sends in a fifth of a second, so that an answer never waits long behind them.
std::size_t OutputBacklog(int rate)
{
    // At 115200 this is 2304 bytes; at 2400 it would be 48, so the floor of 64 applies.
    return std::max<std::size_t>(64, static_cast<std::size_t>(rate) / 50);
}

constexpr std::string_view LogModeAnswer = "LOG mode\r\n";

std::string DefaultVersion(int generation)
{
    // A generation outside 0..15 is brought to the nearer end, so 20 reads as HW15.
    return "ORVEX-FMS_HW" + std::to_string(std::clamp(generation, 0, 15)) +
           "_v3.4.44-sha8c1f2d7";
}

}  // namespace

std::string_view DeviceModeName(DeviceMode mode)
{
    switch (mode) {
    case DeviceMode::Bootloader: return "bootloader";
    case DeviceMode::Update: return "update";
    case DeviceMode::Fms: return "FMS";
    case DeviceMode::Configuration: return "configuration";
    case DeviceMode::Log: return "LOG";
    }
    return "?";
}

OrvexDevice::OrvexDevice(DeviceOptions options)
    : options_(std::move(options)),
      version_(options_.versionText.empty() ? DefaultVersion(options_.hardwareGeneration)
                                            : options_.versionText),
      stored_(options_.config),
      pending_(options_.config),
      data_(options_.stored),
      vehicle_(options_.seed)
{
    // Needed before the first call, since SpeedMatches compares the port's speed with this rate. A
    // start through the bootloader replaces it in Restart.
    line_.SetRate(stored_.uartRate);
}

std::string OrvexDevice::Firmware() const
{
    // In "ORVEX-FMS_HW3_v3.4.44-sha8c1f2d7" the marks stand at 13 and 21, so the 6 characters from
    // 15 on are taken: "3.4.44". A text without both marks in this order is returned whole.
    const std::size_t from = version_.find("_v");
    const std::size_t to = version_.find("-sha");
    if (from == std::string::npos || to == std::string::npos || to < from + 2)
        return version_;
    return version_.substr(from + 2, to - from - 2);
}

void OrvexDevice::LineSpeed(int baud)
{
    // A repeated speed must not get through: previousSpeed_ would become equal to lineSpeed_, and
    // the grace for bytes written before the change would be lost.
    if (baud == lineSpeed_)
        return;
    previousSpeed_ = lineSpeed_;
    lineSpeed_ = baud;
    speedChangeUnstamped_ = true;  // the time comes with the next call
}

// Compares with last_, so Advance has to run first to set the clock and stamp a speed change. With
// the device at 115200 and the port just switched to 9600, bytes handed over within 20 ms of the
// stamp are still heard.
bool OrvexDevice::Hears() const
{
    // The program may switch the port's speed right after writing; the host reads the bytes and
    // the speed at about the same moment, in either order.
    return !options_.strictBaud || SpeedMatches(lineSpeed_) ||
           (SpeedMatches(previousSpeed_) && last_ - speedChangedAt_ <= SpeedChangeGrace);
}

void OrvexDevice::Receive(std::string_view bytes, Clock::time_point now)
{
    // Deadlines go first: the bytes may arrive after a restart or a bootloader timeout has changed
    // both the mode and the rate they are judged by.
    Advance(now);
    const bool heard = Hears();
    // Recorded before the check and before Dispatch, so unheard bytes are kept too and the chunk
    // carries the mode it arrived in.
    Record(bytes, last_, heard);
    if (!heard || bytes.empty())
        return;
    if (!options_.paceInput) {
        Dispatch(bytes, last_);
        return;
    }
    // An unknown port speed (0) falls back to the device's own rate, which also keeps the division
    // below off zero.
    const int rate = lineSpeed_ > 0 ? lineSpeed_ : line_.Rate();
    // Ten bits a byte: at 115200 this is 86805 ns.
    const Clock::duration byteTime = std::chrono::nanoseconds(10'000'000'000LL / rate);
    // A chunk handed over while an earlier one is still coming in starts when that one ends, so
    // bytes never overlap on the line.
    const Clock::time_point start = std::max(inputDoneAt_, last_);
    inputDoneAt_ = start + byteTime * static_cast<long long>(bytes.size());
    pacedIn_.push_back({start, std::string(bytes), byteTime});
    TakePacedInput(last_);
}

void OrvexDevice::TakePacedInput(Clock::time_point now)
{
    while (!pacedIn_.empty()) {
        PacedChunk& chunk = pacedIn_.front();
        // Not even one whole byte has come in yet; later chunks start no earlier, so there is
        // nothing more to take.
        if (now < chunk.start + chunk.byteTime)
            return;
        const auto arrived = static_cast<std::size_t>((now - chunk.start) / chunk.byteTime);
        const std::size_t take = std::min(arrived, chunk.bytes.size());
        const std::string bytes = chunk.bytes.substr(0, take);
        chunk.bytes.erase(0, take);
        // Moves on by whole byte times only, which keeps the part of a byte already under way.
        // After 1 ms at 86805 ns a byte, 11 bytes are taken and the remaining 45145 ns count
        // towards the twelfth.
        chunk.start += chunk.byteTime * static_cast<long long>(take);
        // Copied out because pop_front ends the life of chunk, and because Dispatch can run a
        // RESET that empties pacedIn_ altogether. The loop condition then finds it empty.
        const Clock::time_point in = chunk.start;
        if (chunk.bytes.empty())
            pacedIn_.pop_front();
        Dispatch(bytes, in);
    }
}

std::string OrvexDevice::Poll(Clock::time_point now)
{
    Advance(now);
    // Before the release below, so that answers to this input are already queued when the line is
    // asked for output.
    TakePacedInput(last_);
    std::string out = line_.Release(last_);
    // The bytes have left line_ by now, so they are lost, not kept for a later poll at the right
    // speed.
    if (options_.strictBaud && !SpeedMatches(lineSpeed_))
        out.clear();  // sent at a speed the port does not listen at
    return out;
}

void OrvexDevice::SendDump(Clock::time_point now)
{
    // Shows pending_, so changes not yet saved appear in the dump.
    const std::string dump = FormatDump(pending_, version_);
    const int late = options_.dumpEndDelayMs;
    const std::size_t cut = dump.rfind("sfx,");
    if (late == 0 || cut == std::string::npos) {
        Send(dump, now);
        return;
    }
    const std::size_t rest = cut + 4;
    Send(std::string_view(dump).substr(0, rest), now);
    // A negative delay leaves this empty, and Advance takes empty as nothing to send, whatever the
    // time below says.
    lateDumpEnd_ = late > 0 ? dump.substr(rest) : std::string();
    lateDumpEndAt_ = now + std::chrono::milliseconds(late);
}

void OrvexDevice::Send(std::string_view bytes, Clock::time_point now)
{
    // The one gate for silence: modes, counters and timers go on as usual, but no byte is queued.
    if (!options_.silent)
        line_.Write(bytes, now);
}

void OrvexDevice::Record(std::string_view bytes, Clock::time_point now, bool heard)
{
    recording_.push_back({now, std::string(bytes), mode_, lineSpeed_, heard});
    recordedBytes_ += bytes.size();
    // Drops the oldest chunks until both limits hold, but keeps the newest even if it alone
    // exceeds the byte limit.
    while ((recordedBytes_ > MaxRecordedBytes || recording_.size() > MaxRecordedChunks) &&
           recording_.size() > 1) {
        recordedBytes_ -= recording_.front().bytes.size();
        recording_.pop_front();
    }
}

std::string OrvexDevice::ReceivedBytes() const
{
    std::string all;
    for (const ReceivedChunk& chunk : recording_)
        all += chunk.bytes;
    return all;
}

void OrvexDevice::ClearRecording()
{
    // Forgets the played frames as well, and the byte count has to go back to zero together with
    // the chunks it sums up.
    recording_.clear();
    recordedBytes_ = 0;
    played_.clear();
}

void OrvexDevice::Advance(Clock::time_point now)
{
    // The device's life begins with the first call, whatever the time at construction, so uptime
    // and delays count from there.
    if (!started_) {
        started_ = true;
        last_ = now;
        if (options_.bootOnStart)
            Restart(now);
        else
            StartApplication(now);
    }
    last_ = std::max(last_, now);  // time never runs backwards for the device
    now = last_;
    if (speedChangeUnstamped_) {
        speedChangeUnstamped_ = false;
        speedChangedAt_ = now;
    }
    // Comes before the mode's own step, so a power cycle wins over anything else due in this call.
    if (powerCyclePending_) {
        powerCyclePending_ = false;
        Restart(now);
    }
    switch (mode_) {
    case DeviceMode::Bootloader:
        // With the default options a restart at 0 ms announces at 50 ms and gives up waiting at
        // 550 ms. The wait counts from the call that really announced, so a late poll does not
        // shorten it.
        if (!announced_ && now >= announceAt_) {
            announced_ = true;
            Send("booting\r\n", now);
            greetDeadline_ = now + std::chrono::milliseconds(options_.bootloaderWaitMs);
        }
        if (announced_ && now >= greetDeadline_)
            StartApplication(now);
        break;
    case DeviceMode::Update:
        // Dispatch renews lastBootByte_ with the greeting and with every later piece of input, so
        // a steady upload keeps this from firing.
        if (now - lastBootByte_ >= std::chrono::milliseconds(options_.bootloaderIdleMs))
            StartApplication(now);
        break;
    default:
        AdvanceApplication(now);
    }
}

void OrvexDevice::AdvanceApplication(Clock::time_point now)
{
    // Not tied to Configuration Mode: the rest of the dump still goes out if the program has moved
    // on to FMS or LOG mode meanwhile.
    if (!lateDumpEnd_.empty() && now >= lateDumpEndAt_) {
        Send(lateDumpEnd_, now);
        lateDumpEnd_.clear();
    }
    // StartApplication resets vehicleTime_, so the vehicle does not catch up on time spent in the
    // bootloader.
    const double dt = std::chrono::duration<double>(now - vehicleTime_).count();
    vehicleTime_ = now;
    // Runs before any frame is built, so the frames below report the state and totals of this
    // moment.
    vehicle_.Advance(dt, [this](const VehicleState& state, double step) {
        keeper_.Add(data_, state, step);
    });

    if (mode_ == DeviceMode::Fms) {
        const double uptime = std::chrono::duration<double>(now - appStart_).count();
        const std::string firmware = Firmware();
        // Take has already moved the frame's due time on, so one skipped for a full line is not
        // made up for later.
        for (int k = frames_.Take(now); k >= 0; k = frames_.Take(now))
            if (line_.Queued() < OutputBacklog(line_.Rate()))  // a slow line loses frames
                Send(BuildFrame(k, {stored_, vehicle_.State(), data_, uptime, firmware}), now);
    } else if (mode_ == DeviceMode::Log) {
        // LeaveLogMode may run in here and switch to FMS Mode; the answer, report and traffic
        // below must then stay unsent.
        stream_.Expire(now, [&](const ReceivedFrame& f) { return LeaveLogMode(f, now); });
        if (mode_ != DeviceMode::Log)
            return;
        if (logAnswerDue_ && now >= logAnswerAt_) {
            logAnswerDue_ = false;
            Send(LogModeAnswer, now);
        }
        if (options_.busReport && !reportSent_ && now >= reportAt_) {
            reportSent_ = true;
            Send(BusReportFrame(*options_.busReport), now);
            logFramesSent_ += options_.silent ? 0 : 1;
        }
        if (now >= trafficAt_) {
            // Starts from the due time and not from now, so a late poll does not shift the
            // traffic's beginning.
            if (!trafficStarted_) {
                trafficStarted_ = true;
                traffic_.Start(trafficAt_);
            }
            const std::size_t backlog = OutputBacklog(line_.Rate());
            // With a backlog of 2304 and 2000 bytes queued, 304 are left. The comparison first
            // keeps the unsigned subtraction from wrapping when more is queued.
            const std::size_t room = line_.Queued() < backlog ? backlog - line_.Queued() : 0;
            const std::string frames = traffic_.Due(now, options_.logFramesPerSecond, line_.Rate(),
                                                    options_.logLineShare, vehicle_.State(),
                                                    data_, room);
            // Whole frames, each led by its length.
            for (std::size_t at = 0; at < frames.size() && !options_.silent;
                 at += static_cast<unsigned char>(frames[at]))
                ++logFramesSent_;
            Send(frames, now);
        }
    }
}

// Loops because one piece of input can cross modes: the reader of the current mode takes its part,
// and the rest goes to whichever mode that led to.
void OrvexDevice::Dispatch(std::string_view bytes, Clock::time_point now)
{
    while (!bytes.empty()) {
        switch (mode_) {
        case DeviceMode::Bootloader: {
            const std::size_t at = bytes.find(static_cast<char>(0xC1));
            if (at == std::string_view::npos)
                return;  // the bootloader listens for its greeting byte only
            // Drops the noise before the greeting byte and the byte itself; of 55 C1 07 only 07
            // goes on to the update.
            bytes.remove_prefix(at + 1);
            mode_ = DeviceMode::Update;
            ++greetings_;
            boot_.Begin();
            lastBootByte_ = now;
            Send(BootGreeting(options_.hardwareGeneration), now);
            break;
        }
        case DeviceMode::Update:
            lastBootByte_ = now;
            Send(boot_.Receive(bytes, now, options_.bootFaults), now);
            return;
        case DeviceMode::Log: {
            stream_.Receive(bytes, now, [&](const ReceivedFrame& f) { return LeaveLogMode(f, now); });
            if (mode_ == DeviceMode::Log)
                return;
            // What followed the exit frame is for the command reader.
            const std::string rest = stream_.TakePending();
            // The local string keeps the bytes alive for the view, as a LOG command among them
            // clears stream_. mode_ is FMS by now, so the nested call reads them as commands.
            Dispatch(rest, now);
            return;
        }
        case DeviceMode::Fms:
        case DeviceMode::Configuration: {
            Command command;
            if (!commands_.Next(bytes, command))
                return;
            Execute(command, now);
            break;
        }
        }
    }
}

bool OrvexDevice::LeaveLogMode(const ReceivedFrame& frame, Clock::time_point now)
{
    // Any other frame is only noted as played, the oldest giving way at the limit, and true means
    // that LOG mode goes on.
    if (frame.bytes != FmsControlFrame) {
        if (played_.size() >= MaxPlayedFrames)
            played_.pop_front();
        played_.push_back({now, frame});
        return true;
    }
    // The program sees "LOG mode" before "FMS Mode" even when it leaves before the delayed answer
    // was due.
    if (logAnswerDue_) {
        logAnswerDue_ = false;
        Send(LogModeAnswer, now);
    }
    mode_ = DeviceMode::Fms;
    // Drops any partial command left from before LOG mode. Dispatch feeds what followed the exit
    // frame only after this, so that is not lost.
    commands_.Clear();
    Send("FMS Mode\r\n", now);
    StartFms(now);
    return false;
}

void OrvexDevice::Restart(Clock::time_point now)
{
    ++restarts_;
    mode_ = DeviceMode::Bootloader;
    logAnswerDue_ = false;
    // Output still queued, input on its way and the held-back dump end belong to the interrupted
    // application and must not show up in the bootloader's talk.
    line_.Clear();
    line_.SetRate(BootloaderRate);
    commands_.Clear();
    stream_.Clear();
    pacedIn_.clear();
    lateDumpEnd_.clear();
    announced_ = false;
    announceAt_ = now + BootAnnounceDelay;
}

void OrvexDevice::StartApplication(Clock::time_point now)
{
    mode_ = DeviceMode::Fms;
    // Here a saved rate takes effect: after saving 9600 the device goes on at its old rate until
    // it restarts.
    line_.SetRate(stored_.uartRate);
    // Unsaved configuration changes end with the restart.
    pending_ = stored_;
    commands_.Clear();
    appStart_ = now;
    vehicleTime_ = now;
    StartFms(now);
}

void OrvexDevice::StartFms(Clock::time_point now)
{
    // Uses stored_, so unsaved changes do not affect the schedule, and every entry into FMS Mode
    // counts the start delays afresh.
    frames_.Start(stored_, now);
}

void OrvexDevice::EnterLog(Clock::time_point now)
{
    mode_ = DeviceMode::Log;
    stream_.Clear();
    // A negative delay counts as none, and the answer then leaves at once.
    logAnswerAt_ = now + std::chrono::milliseconds(std::max(0, options_.logAnswerDelayMs));
    logAnswerDue_ = logAnswerAt_ > now;
    if (!logAnswerDue_)
        Send(LogModeAnswer, now);
    // Report and traffic count from the answer, not from the command: with an answer delay of 200
    // ms and the default report delay, traffic starts at 500 ms and the report follows at 1200 ms.
    reportAt_ = logAnswerAt_ + std::chrono::milliseconds(options_.busReportDelayMs);
    reportSent_ = false;
    trafficAt_ = logAnswerAt_ + LogTrafficDelay;
    trafficStarted_ = false;
}

}  // namespace tv::sim
