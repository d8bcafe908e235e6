#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canmon/StreamFrameLoop.h"
#include "support/HexBytes.h"

namespace tv {
namespace {

using testing::Bytes;

// Records what the loop hands out: "F" + raw text per frame, "P" per message processing.
class Recorder : public StreamFrameSink {
public:
    std::vector<std::string> events;
    std::vector<StreamFrameTexts> frames;
    int stopAfterMessages = -1;

    void AcceptFrame(const StreamFrameTexts& frame) override
    {
        events.push_back("F" + frame.raw);
        frames.push_back(frame);
    }
    bool ProcessMessages() override
    {
        events.push_back("P");
        return --stopAfterMessages != 0;
    }
    std::vector<std::string> FrameRaws() const
    {
        std::vector<std::string> raws;
        for (const auto& f : frames)
            raws.push_back(f.raw);
        return raws;
    }
    int MessageCount() const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), "P"));
    }
};

struct TextsCase {
    const char* frame;
    const char* idLen;
    const char* identifier;
    int count;
    const char* data;
    bool service;
};

class FrameTextsTest : public ::testing::TestWithParam<TextsCase> {};

TEST_P(FrameTextsTest, AcceptedFrameGivesItsTexts)
{
    const TextsCase& c = GetParam();
    std::string buffer = Bytes(c.frame);
    Recorder sink;
    EXPECT_EQ(RunStreamFrameLoop(buffer, sink), FrameLoopEnd::NeedMoreBytes);
    ASSERT_EQ(sink.frames.size(), 1u);
    const StreamFrameTexts& f = sink.frames[0];
    EXPECT_EQ(f.idLen, c.idLen);
    EXPECT_EQ(f.identifier, c.identifier);
    EXPECT_EQ(f.dataCount, c.count);
    EXPECT_EQ(f.data, c.data);
    std::string raw = c.frame;
    std::erase(raw, ' ');
    EXPECT_EQ(f.raw, raw);
    EXPECT_EQ(f.IsService(), c.service);
    EXPECT_TRUE(buffer.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTextsTest,
    ::testing::Values(
        TextsCase{"06 A1 23 AA BB 2F", "11", "00 00 01 23", 2, "AA BB ", false},
        // a 29-bit frame without data
        TextsCase{"06 18 FE F1 00 0D", "29", "18 FE F1 00", 0, "", false},
        TextsCase{"0E 18 FE F1 00 00 11 22 33 44 55 66 77 F1", "29", "18 FE F1 00", 8,
                  "00 11 22 33 44 55 66 77 ", false},
        TextsCase{"0C A3 84 C0 C0 00 00 00 E0 FF FF 91", "11", "00 00 03 84", 8,
                  "C0 C0 00 00 00 E0 FF FF ", false},
        // the service frame, 11-bit and 29-bit
        TextsCase{"0A AF FF 23 66 6D 73 0D 0A 38", "11", "00 00 0F FF", 6, "23 66 6D 73 0D 0A ",
                  true},
        TextsCase{"07 00 00 0F FF 11 26", "29", "00 00 0F FF", 1, "11 ", true},
        // the longest accepted frame, and the shortest: a 29-bit frame of five bytes takes its
        // checksum as the last identifier byte and counts -1 data bytes
        TextsCase{"0F A7 FF 01 02 03 04 05 06 07 08 09 0A 0B F7", "11", "00 00 07 FF", 11,
                  "01 02 03 04 05 06 07 08 09 0A 0B ", false},
        TextsCase{"05 01 02 03 0B", "29", "01 02 03 0B", -1, "", false}));

struct LoopCase {
    const char* name;
    const char* input;
    std::vector<std::string> frames;  // raw texts, in order
    const char* left;                 // the buffer afterwards
    FrameLoopEnd end;
    int messages;  // message processing calls
};

class FrameLoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(FrameLoopTest, ConsumesAsTheTickDoes)
{
    const LoopCase& c = GetParam();
    std::string buffer = Bytes(c.input);
    Recorder sink;
    EXPECT_EQ(RunStreamFrameLoop(buffer, sink), c.end);
    EXPECT_EQ(sink.FrameRaws(), c.frames);
    EXPECT_EQ(buffer, Bytes(c.left));
    EXPECT_EQ(sink.MessageCount(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FrameLoopTest,
    ::testing::Values(
        LoopCase{"Empty", "", {}, "", FrameLoopEnd::NeedMoreBytes, 0},
        LoopCase{"PartialFrameStays", "06 A1 23", {}, "06 A1 23", FrameLoopEnd::NeedMoreBytes, 0},
        LoopCase{"TwoFramesAndAPartOfAThird",
                 "06 A1 23 AA BB 2F 06 18 FE F1 00 0D 0C A3 84",
                 {"06A123AABB2F", "0618FEF1000D"},
                 "0C A3 84",
                 FrameLoopEnd::NeedMoreBytes,
                 0},
        // The checksum of the second frame is wrong (C1 for C0): its bytes are dropped one by
        // one, none of them is 5..13, so the next frame's length byte heads the buffer and that
        // frame is dropped unexamined; decoding resumes with the frame after it.
        LoopCase{"CorruptedByte",
                 "06 A1 23 AA BB 2F 0C A3 84 C1 C0 00 00 00 E0 FF FF 91 "
                 "06 A1 23 AA BB 2F 06 18 FE F1 00 0D",
                 {"06A123AABB2F", "0618FEF1000D"},
                 "",
                 FrameLoopEnd::NeedMoreBytes,
                 12},
        // No byte in 5..13: everything goes, one message processing per dropped byte.
        LoopCase{"PureGarbage", "01 FF 00 EE 04 0E 20 A0 03 FF", {}, "",
                 FrameLoopEnd::NeedMoreBytes, 10},
        // A length byte of 4 or less never passes, even when its "checksum" matches.
        LoopCase{"LengthFourNeverPasses", "04 00 00 04 06 A1 23 AA BB 2F", {}, "",
                 FrameLoopEnd::NeedMoreBytes, 4},
        // A length byte larger than the buffer waits for more bytes.
        LoopCase{"GarbageHeadedByALargeLength", "FF 01 02", {}, "FF 01 02",
                 FrameLoopEnd::NeedMoreBytes, 0},
        // The candidate found by a resynchronisation is dropped even when it is incomplete.
        LoopCase{"IncompleteCandidateDropped", "06 00 00 00 00 00 08 01 02", {}, "",
                 FrameLoopEnd::NeedMoreBytes, 6},
        // 14 and 15 are accepted frame lengths but do not end a resynchronisation.
        LoopCase{"ResyncSkipsFourteen",
                 "06 00 00 00 00 00 0E 0E 06 A1 23 AA BB 2F 06 A1 23 AA BB 2F",
                 {"06A123AABB2F"},
                 "",
                 FrameLoopEnd::NeedMoreBytes,
                 8},
        // A frame of 16 bytes with a good checksum: one byte is dropped and the tick ends.
        LoopCase{"LongFrameEndsTheTick",
                 "10 A1 23 00 00 00 00 00 00 00 00 00 00 00 00 D4 06 A1 23 AA BB 2F",
                 {},
                 "A1 23 00 00 00 00 00 00 00 00 00 00 00 00 D4 06 A1 23 AA BB 2F",
                 FrameLoopEnd::LongFrame,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLoop, KeepsTheOrderOfFramesAndMessageProcessing)
{
    std::string buffer = Bytes("06 A1 23 AA BB 2F 00 00 06 A1 23 AA BB 2F 06 18 FE F1 00 0D");
    Recorder sink;
    RunStreamFrameLoop(buffer, sink);
    // The first 00 fails; it and the second 00 are dropped, and the 06 after them is the
    // candidate that goes unexamined.
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"F06A123AABB2F", "P", "P", "F0618FEF1000D"}));
}

TEST(FrameLoop, StopsWhenMessageProcessingSaysSo)
{
    std::string buffer = Bytes("00 01 02 03 04 06 A1 23 AA BB 2F");
    Recorder sink;
    sink.stopAfterMessages = 2;
    EXPECT_EQ(RunStreamFrameLoop(buffer, sink), FrameLoopEnd::Stopped);
    EXPECT_EQ(buffer, Bytes("02 03 04 06 A1 23 AA BB 2F"));
}

TEST(FrameLoop, FrameSplitOverTwoReadsIsDecodedWhenComplete)
{
    const std::string stream =
        Bytes("06 A1 23 AA BB 2F 0A AF FF 23 66 6D 73 0D 0A 38 0E 18 FE F1 00 00 11 22 33 44 55 "
              "66 77 F1 06 18 FE F1 00 0D");
    const std::vector<std::string> all = {"06A123AABB2F", "0AAFFF23666D730D0A38",
                                          "0E18FEF1000011223344556677F1", "0618FEF1000D"};
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        std::string buffer = stream.substr(0, split);
        Recorder sink;
        RunStreamFrameLoop(buffer, sink);
        buffer += stream.substr(split);
        RunStreamFrameLoop(buffer, sink);
        EXPECT_EQ(sink.FrameRaws(), all) << "split at " << split;
        EXPECT_TRUE(buffer.empty());
        EXPECT_EQ(sink.MessageCount(), 0);
    }
}

TEST(FrameLoop, NextTickResumesAfterALongFrame)
{
    std::string buffer = Bytes("10 A1 23 00 00 00 00 00 00 00 00 00 00 00 00 D4");
    Recorder sink;
    EXPECT_EQ(RunStreamFrameLoop(buffer, sink), FrameLoopEnd::LongFrame);
    // A1 is far longer than what is left: the rest waits.
    EXPECT_EQ(RunStreamFrameLoop(buffer, sink), FrameLoopEnd::NeedMoreBytes);
    EXPECT_EQ(buffer.size(), 15u);
    EXPECT_TRUE(sink.frames.empty());
}

}  // namespace
}  // namespace tv
