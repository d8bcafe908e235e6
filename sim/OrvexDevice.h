#pragma once
// The simulated ORVEX FMS interface. It takes the bytes the program writes and the passing time
// and produces the device's bytes: command and configuration mode, FMS Mode text frames, LOG mode
// stream frames with the bus report, the bootloader and its update protocol. Time comes only from
// the `now` arguments, so a test drives it exactly; control methods act at the next call.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "sim/Bootloader.h"
#include "sim/CanTraffic.h"
#include "sim/CommandReader.h"
#include "sim/DeviceConfig.h"
#include "sim/DeviceOptions.h"
#include "sim/FrameSchedule.h"
#include "sim/OutputLine.h"
#include "sim/SerialDevice.h"
#include "sim/StoredData.h"
#include "sim/StreamReceiver.h"
#include "sim/VehicleModel.h"

namespace tv::sim {

// Bootloader: announced or about to announce "booting", waiting for 0xC1. Update: greeted,
// taking pages. The others are the application's modes.
enum class DeviceMode { Bootloader, Update, Fms, Configuration, Log };
std::string_view DeviceModeName(DeviceMode mode);

// One piece of what the device received, as the host handed it over.
struct ReceivedChunk {
    Clock::time_point at;
    std::string bytes;
    DeviceMode mode;  // the mode when it arrived
    int lineSpeed;    // the port's speed then (0 unknown)
    bool heard;       // false when strict baud dropped it
};

// A stream frame the program wrote in LOG mode (played back or sent), other than the exit frame.
struct PlayedFrame {
    Clock::time_point at;
    ReceivedFrame frame;
};

class OrvexDevice : public SerialDevice {
public:
    explicit OrvexDevice(DeviceOptions options = {});

    void LineSpeed(int baud) override;
    void Receive(std::string_view bytes, Clock::time_point now) override;
    std::string Poll(Clock::time_point now) override;

    // Control: a power cycle restarts through the bootloader at the next call.
    void PowerCycle() { powerCyclePending_ = true; }
    // Options a test may change while the device runs (rejections, boot faults, bus report, LOG
    // rate, strict baud, silence, bootloader times); the configuration and stored data in them
    // are only read at construction.
    DeviceOptions& Options() { return options_; }

    DeviceMode Mode() const { return mode_; }
    // The rate the device sends and hears at now (115200 in the bootloader).
    int UartRate() const { return line_.Rate(); }
    const DeviceConfig& StoredConfiguration() const { return stored_; }
    // What configuration commands changed since "#CFG"; "#SAVE" stores it.
    const DeviceConfig& PendingConfiguration() const { return pending_; }
    const StoredData& Stored() const { return data_; }
    double Odometer() const { return data_.t2[DistanceKm]; }
    const VehicleState& Vehicle() const { return vehicle_.State(); }
    const std::string& VersionText() const { return version_; }
    // The firmware part of the version text ("3.4.44").
    std::string Firmware() const;

    int Restarts() const { return restarts_; }
    int Greetings() const { return greetings_; }
    // The last upload's accepted headers and blocks, bytes 3 and 4 back in file order.
    const std::string& UpdateImage() const { return boot_.Image(); }
    int UpdatePagesCompleted() const { return boot_.PagesCompleted(); }

    const std::deque<ReceivedChunk>& Recording() const { return recording_; }
    // Every recorded byte in order, heard or not.
    std::string ReceivedBytes() const;
    void ClearRecording();
    const std::deque<PlayedFrame>& PlayedFrames() const { return played_; }
    // Stream frames put on the line in LOG mode since power-on, the bus reports included.
    std::int64_t LogFramesSent() const { return logFramesSent_; }

    static constexpr std::size_t MaxRecordedBytes = 16 * 1024 * 1024;
    static constexpr std::size_t MaxRecordedChunks = 200000;
    static constexpr std::size_t MaxPlayedFrames = 100000;
    static constexpr auto BootAnnounceDelay = std::chrono::milliseconds(50);
    static constexpr auto LogTrafficDelay = std::chrono::milliseconds(300);
    // Bytes this soon after a change of the port's speed may have been written before it.
    static constexpr auto SpeedChangeGrace = std::chrono::milliseconds(20);

private:
    void Advance(Clock::time_point now);
    void AdvanceApplication(Clock::time_point now);
    void Dispatch(std::string_view bytes, Clock::time_point now);
    // Dispatches the paced input that has come in by `now`.
    void TakePacedInput(Clock::time_point now);
    void Execute(const Command& command, Clock::time_point now);
    void ExecuteConfig(ConfigCommand which, const Command& command, Clock::time_point now);
    bool LeaveLogMode(const ReceivedFrame& frame, Clock::time_point now);
    void Restart(Clock::time_point now);
    void StartApplication(Clock::time_point now);
    void StartFms(Clock::time_point now);
    void EnterLog(Clock::time_point now);
    void Send(std::string_view bytes, Clock::time_point now);
    void SendDump(Clock::time_point now);
    void Record(std::string_view bytes, Clock::time_point now, bool heard);
    bool SpeedMatches(int speed) const { return speed <= 0 || speed == line_.Rate(); }
    bool Hears() const;

    DeviceOptions options_;
    std::string version_;
    DeviceMode mode_ = DeviceMode::Fms;
    bool started_ = false;
    bool powerCyclePending_ = false;
    Clock::time_point last_{};

    int lineSpeed_ = 0;
    // Paced input: bytes still on their way in, the first starting at `start`.
    struct PacedChunk {
        Clock::time_point start;
        std::string bytes;
        Clock::duration byteTime;
    };
    std::deque<PacedChunk> pacedIn_;
    Clock::time_point inputDoneAt_{};  // when the paced input has all come in
    int previousSpeed_ = 0;
    bool speedChangeUnstamped_ = false;
    Clock::time_point speedChangedAt_{};
    OutputLine line_;

    DeviceConfig stored_;
    DeviceConfig pending_;
    StoredData data_;
    TotalsKeeper keeper_;
    VehicleModel vehicle_;
    Clock::time_point appStart_{};
    Clock::time_point vehicleTime_{};

    CommandReader commands_;
    // The rest of a dump's last line, sent at lateDumpEndAt_ (DeviceOptions::dumpEndDelayMs).
    std::string lateDumpEnd_;
    Clock::time_point lateDumpEndAt_{};
    FrameSchedule frames_;

    StreamReceiver stream_;
    CanTraffic traffic_;
    Clock::time_point logAnswerAt_{};
    bool logAnswerDue_ = false;  // "LOG mode" waits for logAnswerAt_
    Clock::time_point reportAt_{};
    bool reportSent_ = false;
    Clock::time_point trafficAt_{};
    bool trafficStarted_ = false;

    Bootloader boot_;
    bool announced_ = false;
    Clock::time_point announceAt_{};
    Clock::time_point greetDeadline_{};
    Clock::time_point lastBootByte_{};
    int restarts_ = 0;
    int greetings_ = 0;

    std::deque<ReceivedChunk> recording_;
    std::size_t recordedBytes_ = 0;
    std::deque<PlayedFrame> played_;
    std::int64_t logFramesSent_ = 0;
};

}  // namespace tv::sim
