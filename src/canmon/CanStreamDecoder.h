#pragma once
// The CAN stream decoder of LOG mode: a 5 ms tick takes the stream bytes waiting at the port and
// hands every whole, verified frame to the page; every 21st tick reads nothing and lets the page
// catch up instead (list, counters, capture file).
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>

#include "canmon/CanLines.h"
#include "canmon/StreamFrame.h"
#include "canmon/StreamFrameLoop.h"

namespace tv {

class DeviceLink;

// The clock a frame's time is read from when it arrives.
LocalDateTime LocalNow();

// What the decoder needs of the page.
class CanStreamView {
public:
    virtual ~CanStreamView() = default;
    // One accepted frame, in stream order; `frame` is only valid during the call.
    virtual void ShowFrame(const StreamFrameTexts& frame) = 0;
    // Every 21st tick.
    virtual void RefreshTick() = 0;
    // While bad bytes are dropped, pending messages run here (a click, the report timer).
    virtual void LetMessagesRun();
};

class CanStreamDecoder : public QObject {
    Q_OBJECT
public:
    CanStreamDecoder(DeviceLink& link, CanStreamView& view, QObject* parent = nullptr);

    // Single-shot and re-armed at the end of each tick, so ticks never overlap; while it is
    // active the receive pump stands aside (DeviceLink::SetCanCaptureTimer).
    QTimer Timer_can_capture;
    // Ticks since the last refresh tick; playback restarts it too.
    int CaptureTickCount = 0;

    // A new connection: no bytes left from an earlier one, the first tick in 5 ms.
    void Start();
    // No more ticks. A tick under way (inside its message processing) ends without touching the
    // page again, and its bytes are dropped.
    void Stop();
    bool Running() const { return running_; }

    // Frames accepted, and bad frames: each run of bytes dropped between two good frames (one
    // corrupted frame, or the part of a frame the program joined in the middle of).
    std::int64_t Frames() const { return frames_; }
    std::int64_t BadFrames() const { return badFrames_; }
    void ResetCounts();

    void Timer_can_captureTimer();

private:
    class LoopSink;

    DeviceLink& link_;
    CanStreamView& view_;
    std::string buffer_;  // the start of a frame still arriving
    StreamFrameLoopState loop_;
    bool running_ = false;
    bool ticking_ = false;
    std::uint64_t session_ = 0;
    bool inFrame_ = false;  // the last bytes examined were a good frame, not dropped ones
    std::int64_t frames_ = 0;
    std::int64_t badFrames_ = 0;
};

}  // namespace tv
