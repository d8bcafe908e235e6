#include <gtest/gtest.h>

#include <algorithm>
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
    int dropped = 0;

    void AcceptFrame(const StreamFrameTexts& frame) override
    {
        events.push_back("F" + frame.raw);
        frames.push_back(frame);
    }
    void DropByte() override { ++dropped; }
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
        // the longest accepted frame, and the shortest
        TextsCase{"0F A7 FF 01 02 03 04 05 06 07 08 09 0A 0B F7", "11", "00 00 07 FF", 11,
                  "01 02 03 04 05 06 07 08 09 0A 0B ", false},
        TextsCase{"05 A1 23 AA 73", "11", "00 00 01 23", 1, "AA ", false}));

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
    EXPECT_EQ(sink.dropped, c.messages);  // messages run after every dropped byte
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
        // one, and the frames after it are all decoded.
        LoopCase{"CorruptedByte",
                 "06 A1 23 AA BB 2F 0C A3 84 C1 C0 00 00 00 E0 FF FF 91 "
                 "06 A1 23 AA BB 2F 06 18 FE F1 00 0D",
                 {"06A123AABB2F", "06A123AABB2F", "0618FEF1000D"},
                 "",
                 FrameLoopEnd::NeedMoreBytes,
                 12},
        // No byte in 5..15: everything goes, one message processing per dropped byte.
        LoopCase{"PureGarbage", "01 FF 00 EE 04 10 20 A0 03 FF", {}, "",
                 FrameLoopEnd::NeedMoreBytes, 10},
        // A length byte of 4 or less never passes, even when its "checksum" matches; the frame
        // right after it does.
        LoopCase{"LengthFourNeverPasses", "04 00 00 04 06 A1 23 AA BB 2F", {"06A123AABB2F"}, "",
                 FrameLoopEnd::NeedMoreBytes, 4},
        // A length above 15 is no frame whatever its checksum: it goes at once, without waiting
        // for its bytes, and the frame after it is decoded.
        LoopCase{"LengthAboveFifteenNeverPasses",
                 "10 A1 23 00 00 00 00 00 00 00 00 00 00 00 00 D4 06 A1 23 AA BB 2F",
                 {"06A123AABB2F"},
                 "",
                 FrameLoopEnd::NeedMoreBytes,
                 16},
        LoopCase{"LargeLengthDoesNotWait", "FF 01 02", {}, "", FrameLoopEnd::NeedMoreBytes, 3},
        // A candidate found after dropped bytes waits for the rest of its bytes.
        LoopCase{"IncompleteCandidateWaits", "06 00 00 00 00 00 08 01 02", {}, "08 01 02",
                 FrameLoopEnd::NeedMoreBytes, 6},
        // ... unless a whole frame stands within the bytes already received: the end of a text
        // line (CR LF) in front of the bus report would wait for one byte more, which a quiet bus
        // never sends.
        LoopCase{"BogusLengthBeforeAWholeFrame", "0D 0A 0A AF FF 11 00 00 00 00 00 C9",
                 {"0AAFFF110000000000C9"}, "", FrameLoopEnd::NeedMoreBytes, 2},
        LoopCase{"BogusLengthAfterABadByte", "00 0C 06 A1 23 AA BB 2F", {"06A123AABB2F"}, "",
                 FrameLoopEnd::NeedMoreBytes, 2},
        // A frame start that follows a frame is trusted: its bytes may hold what looks like a
        // frame, and the rest of it is on its way.
        LoopCase{"AFrameStartAfterAFrameWaitsForItsBytes",
                 "06 A1 23 AA BB 2F 0E 18 06 A1 23 AA BB 2F",
                 {"06A123AABB2F"},
                 "0E 18 06 A1 23 AA BB 2F",
                 FrameLoopEnd::NeedMoreBytes,
                 0},
        // A 29-bit frame with eight data bytes (length 14) right after a bad byte is decoded.
        LoopCase{"TwentyNineBitFrameAfterABadByte",
                 "00 0E 18 FE F1 00 00 11 22 33 44 55 66 77 F1",
                 {"0E18FEF1000011223344556677F1"},
                 "",
                 FrameLoopEnd::NeedMoreBytes,
                 1},
        // A 29-bit frame of five bytes would have -1 data bytes: not a frame, even with a
        // matching checksum.
        LoopCase{"TwentyNineBitOfFiveBytesIsNoFrame", "05 10 20 30 65 06 A1 23 AA BB 2F",
                 {"06A123AABB2F"}, "", FrameLoopEnd::NeedMoreBytes, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLoop, KeepsTheOrderOfFramesAndMessageProcessing)
{
    std::string buffer = Bytes("06 A1 23 AA BB 2F 00 00 06 A1 23 AA BB 2F 06 18 FE F1 00 0D");
    Recorder sink;
    RunStreamFrameLoop(buffer, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"F06A123AABB2F", "P", "P", "F06A123AABB2F",
                                                     "F0618FEF1000D"}));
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

// The loop's state goes from one tick to the next: a candidate reached by dropping bytes is
// judged against the bytes of the next tick too, one that follows a frame still waits.
TEST(FrameLoop, ItsStateGoesFromOneTickToTheNext)
{
    {
        StreamFrameLoopState state;
        std::string buffer = Bytes("00 0C 06 A1");
        Recorder sink;
        RunStreamFrameLoop(buffer, sink, state);
        EXPECT_EQ(buffer, Bytes("0C 06 A1"));
        buffer += Bytes("23 AA BB 2F");
        RunStreamFrameLoop(buffer, sink, state);
        EXPECT_EQ(sink.FrameRaws(), std::vector<std::string>{"06A123AABB2F"});
        EXPECT_TRUE(buffer.empty());
    }
    {
        StreamFrameLoopState state;
        std::string buffer = Bytes("06 A1 23 AA BB 2F 0E 18");
        Recorder sink;
        RunStreamFrameLoop(buffer, sink, state);
        buffer += Bytes("06 A1 23 AA BB 2F");
        RunStreamFrameLoop(buffer, sink, state);
        EXPECT_EQ(sink.FrameRaws(), std::vector<std::string>{"06A123AABB2F"});
        EXPECT_EQ(buffer, Bytes("0E 18 06 A1 23 AA BB 2F"));
        // the rest of the 14-byte frame
        buffer += Bytes("00 00 00 00 00 84");
        RunStreamFrameLoop(buffer, sink, state);
        EXPECT_EQ(sink.FrameRaws(),
                  (std::vector<std::string>{"06A123AABB2F", "0E1806A123AABB2F000000000084"}));
        EXPECT_TRUE(buffer.empty());
    }
}

// Resynchronisation on realistic traffic: how many frames come through a damaged stream.
struct ResyncCase {
    const char* name;
    bool allExtended;  // every frame 29-bit with eight data bytes, as most FMS traffic is
    int corruptAt;     // byte offset overwritten with 0xFF, or -1
    int startAt;       // bytes of the stream missed before the program joined it
    int expected;      // frames recovered of Traffic().size()
};

// 40 frames of eight data bytes with distinct identifiers; with allExtended false every third
// frame is 11-bit. (Any stream can hold a chance frame: a length byte in the data whose checksum
// happens to match. These streams hold none, so the counts are exact.)
std::vector<std::string> Traffic(bool allExtended)
{
    std::vector<std::string> frames;
    for (int i = 0; i < 40; ++i) {
        const bool extended = allExtended || i % 3 != 0;
        const std::uint32_t id = extended ? 0x0CF00400u + static_cast<std::uint32_t>(i) * 0x100
                                          : 0x100u + static_cast<std::uint32_t>(i);
        std::string data;
        for (int k = 0; k < 8; ++k)
            data.push_back(static_cast<char>((i * 73 + k * 151 + 17) & 0xFF));
        frames.push_back(BuildStreamFrame(extended, id, data));
    }
    return frames;
}

class ResyncTest : public ::testing::TestWithParam<ResyncCase> {};

TEST_P(ResyncTest, LosesOnlyTheDamagedFrame)
{
    const ResyncCase& c = GetParam();
    const std::vector<std::string> frames = Traffic(c.allExtended);
    std::string stream;
    for (const std::string& frame : frames)
        stream += frame;
    if (c.corruptAt >= 0)
        stream[static_cast<std::size_t>(c.corruptAt)] = '\xFF';
    std::string buffer = stream.substr(static_cast<std::size_t>(c.startAt));

    Recorder sink;
    RunStreamFrameLoop(buffer, sink);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(static_cast<int>(sink.frames.size()), c.expected);
    // What comes through is the original frames, in order, without a made-up one among them.
    std::vector<std::string> sent;
    for (const std::string& frame : frames) {
        StreamFrameTexts texts;
        DescribeStreamFrame(frame, texts);
        sent.push_back(texts.raw);
    }
    auto next = sent.begin();
    for (const std::string& raw : sink.FrameRaws()) {
        next = std::find(next, sent.end(), raw);
        ASSERT_NE(next, sent.end()) << raw << " is not one of the frames sent, or out of order";
        ++next;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ResyncTest,
    ::testing::Values(ResyncCase{"Clean", false, -1, 0, 40},
                      ResyncCase{"CleanAllTwentyNineBit", true, -1, 0, 40},
                      // a data byte of the third frame (frame 0 is 11-bit: 12 + 14 + 5 bytes)
                      ResyncCase{"OneCorruptedByte", false, 31, 0, 39},
                      ResyncCase{"OneCorruptedByteAllTwentyNineBit", true, 14 * 2 + 7, 0, 39},
                      // the length byte of the tenth frame
                      ResyncCase{"CorruptedLengthByteAllTwentyNineBit", true, 14 * 9, 0, 39},
                      ResyncCase{"JoinedInTheMiddleOfAFrame", false, -1, 5, 39},
                      ResyncCase{"JoinedInTheMiddleAllTwentyNineBit", true, -1, 9, 39}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv
