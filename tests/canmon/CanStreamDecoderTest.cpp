// The decoder's tick on a real port: its refresh rhythm, the counts, and a connection that ends
// or starts again inside the tick's own message processing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canmon/CanStreamDecoder.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"

namespace tv::test {
namespace {

class RecordingView : public CanStreamView {
public:
    std::vector<std::string> frames;  // raw texts
    int refreshes = 0;
    // Runs once, at the first message processing of a tick.
    std::function<void()> insideTick;

    void ShowFrame(const StreamFrameTexts& frame) override { frames.push_back(frame.raw); }
    void RefreshTick() override { ++refreshes; }
    void LetMessagesRun() override
    {
        if (insideTick)
            std::exchange(insideTick, nullptr)();
        CanStreamView::LetMessagesRun();
    }
};

std::string Raw(const std::string& frame)
{
    StreamFrameTexts texts;
    DescribeStreamFrame(frame, texts);
    return texts.raw;
}

const std::string A = BuildStreamFrame(true, 0x18FEF100, "\x01\x02");
const std::string B = BuildStreamFrame(false, 0x384, "\x03");
const std::string C = BuildStreamFrame(true, 0x0CF00400, "\x04\x05\x06");

class CanStreamDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.ComPort1.SetPort(QString::fromStdString(peer.Path()));
        ASSERT_TRUE(link.ComPort1.Open());
    }
    PtyPeer peer;
    DeviceLink link;
    RecordingView view;
    CanStreamDecoder decoder{link, view};
};

TEST_F(CanStreamDecoderTest, EveryTwentyFirstTickRefreshesAndTheReceivePumpStandsAside)
{
    link.Timer_serial.start();
    decoder.Start();
    decoder.Timer_can_capture.stop();  // the test ticks by hand
    for (int tick = 1; tick <= 20; ++tick)
        decoder.Timer_can_captureTimer();
    EXPECT_FALSE(link.Timer_serial.isActive());
    EXPECT_EQ(view.refreshes, 0);
    EXPECT_EQ(decoder.CaptureTickCount, 20);
    decoder.Timer_can_captureTimer();
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(decoder.CaptureTickCount, 0);
    EXPECT_TRUE(decoder.Timer_can_capture.isActive());  // re-armed after every tick
}

TEST_F(CanStreamDecoderTest, CountsFramesAndRunsOfBadBytes)
{
    decoder.Start();
    // Joined in the middle of a frame, then one frame with a bad checksum between good ones.
    std::string bad = C;
    bad.back() ^= 1;
    peer.Send(A.substr(3) + B + A + bad + B);
    ASSERT_TRUE(WaitUntil([&] { return view.frames.size() == 3; }));
    EXPECT_EQ(view.frames, (std::vector<std::string>{Raw(B), Raw(A), Raw(B)}));
    EXPECT_EQ(decoder.Frames(), 3);
    EXPECT_EQ(decoder.BadFrames(), 2);
    decoder.ResetCounts();
    EXPECT_EQ(decoder.Frames(), 0);
    EXPECT_EQ(decoder.BadFrames(), 0);
}

TEST_F(CanStreamDecoderTest, ADisconnectInsideATickEndsIt)
{
    decoder.Start();
    view.insideTick = [&] { decoder.Stop(); };
    peer.Send(A + std::string(1, '\0') + B);
    ASSERT_TRUE(WaitUntil([&] { return !decoder.Running(); }));
    Delay(50);
    EXPECT_EQ(view.frames, std::vector<std::string>{Raw(A)});
    EXPECT_FALSE(decoder.Timer_can_capture.isActive());
}

TEST_F(CanStreamDecoderTest, AConnectionStartedInsideATickStartsClean)
{
    decoder.Start();
    std::size_t framesInside = 0;
    bool tickedInside = true;
    view.insideTick = [&] {
        decoder.Stop();
        decoder.Start();
        // The new connection's first ticks fall inside the old tick: they must not run there.
        const int ticks = decoder.CaptureTickCount;
        Delay(30);
        decoder.Timer_can_captureTimer();
        tickedInside = decoder.CaptureTickCount != ticks;
        framesInside = view.frames.size();
    };
    peer.Send(A + std::string(1, '\0') + B);
    ASSERT_TRUE(WaitUntil([&] { return !view.insideTick && framesInside == 1; }));
    EXPECT_FALSE(tickedInside);
    Delay(30);
    // B belonged to the old connection's bytes; the new one goes on ticking.
    EXPECT_EQ(view.frames, std::vector<std::string>{Raw(A)});
    EXPECT_TRUE(decoder.Running());
    peer.Send(C);
    ASSERT_TRUE(WaitUntil([&] { return view.frames.size() == 2; }));
    EXPECT_EQ(view.frames.back(), Raw(C));
}

}  // namespace
}  // namespace tv::test
