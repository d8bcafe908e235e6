#include "canmon/CanStreamDecoder.h"

#include <QDateTime>

#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/ScopeExit.h"

namespace tv {

namespace {

constexpr int TickMs = 5;
constexpr int RefreshEvery = 21;
constexpr int ReadLimit = 32000;

}  // namespace

LocalDateTime LocalNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
            time.msec()};
}

void CanStreamView::LetMessagesRun()
{
    ProcessMessages();
}

class CanStreamDecoder::LoopSink : public StreamFrameSink {
public:
    LoopSink(CanStreamDecoder& decoder, std::uint64_t session)
        : decoder_(decoder), session_(session)
    {
    }
    void AcceptFrame(const StreamFrameTexts& frame) override
    {
        ++decoder_.frames_;
        decoder_.inFrame_ = true;
        decoder_.view_.ShowFrame(frame);
    }
    void DropByte() override
    {
        if (decoder_.inFrame_)
            ++decoder_.badFrames_;
        decoder_.inFrame_ = false;
    }
    bool ProcessMessages() override
    {
        decoder_.view_.LetMessagesRun();
        return decoder_.running_ && decoder_.session_ == session_;
    }

private:
    CanStreamDecoder& decoder_;
    std::uint64_t session_;
};

CanStreamDecoder::CanStreamDecoder(DeviceLink& link, CanStreamView& view, QObject* parent)
    : QObject(parent), link_(link), view_(view)
{
    Timer_can_capture.setParent(this);
    Timer_can_capture.setObjectName(QStringLiteral("Timer_can_capture"));
    Timer_can_capture.setInterval(TickMs);
    Timer_can_capture.setSingleShot(true);
    connect(&Timer_can_capture, &QTimer::timeout, this, &CanStreamDecoder::Timer_can_captureTimer);
}

void CanStreamDecoder::Start()
{
    ++session_;
    running_ = true;
    buffer_.clear();
    // Where the stream stands is not known: the end of the device's answer may come first.
    loop_ = StreamFrameLoopState{};
    // A first byte that is no frame start counts as a bad frame: the program joined mid-frame.
    inFrame_ = true;
    Timer_can_capture.start();
}

void CanStreamDecoder::Stop()
{
    ++session_;
    running_ = false;
    Timer_can_capture.stop();
    buffer_.clear();
}

void CanStreamDecoder::ResetCounts()
{
    frames_ = 0;
    badFrames_ = 0;
}

void CanStreamDecoder::Timer_can_captureTimer()
{
    // Only a connection started inside a tick's message processing can fire the timer again
    // while a tick runs; the outer tick re-arms it when it ends.
    if (ticking_)
        return;
    ticking_ = true;
    ScopeExit end([this] {
        ticking_ = false;
        if (running_ && !Timer_can_capture.isActive())
            Timer_can_capture.start();
    });
    link_.Timer_serial.stop();
    if (!running_)
        return;
    if (++CaptureTickCount >= RefreshEvery) {
        CaptureTickCount = 0;
        view_.RefreshTick();
        return;
    }
    const std::string chunk = link_.ComPort1.Read(ReadLimit);
    if (chunk.empty())
        return;
    // The loop works on bytes of its own: a connection ended and begun anew inside its message
    // processing must not find them, nor they the new connection's buffer.
    std::string bytes = std::move(buffer_);
    buffer_.clear();
    bytes += chunk;
    const std::uint64_t session = session_;
    LoopSink sink(*this, session);
    StreamFrameLoopState loop = loop_;
    RunStreamFrameLoop(bytes, sink, loop);
    if (running_ && session_ == session) {
        buffer_ = std::move(bytes);
        loop_ = loop;
    }
}

}  // namespace tv
