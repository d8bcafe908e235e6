// Texts of the CAN page read as numbers: play lines (capture files and candump logs), bus report
// payloads and the send group's fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "canmon/BusReport.h"
#include "canmon/CandumpLog.h"
#include "canmon/CanLines.h"
#include "canmon/HexText.h"
#include "canmon/PlayLine.h"
#include "canmon/SendFrame.h"
#include "canmon/StreamFrame.h"

// Runs one input through each text reader in turn and checks the results against each other and
// against values worked out here. The bytes taken by the play line parser are kept to the end of
// the export step, where the exported line must read back to the same bytes. The send group comes
// last, with the same text cut into its fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const tv::PlayLine play = tv::ParsePlayLine(text);
    // Only this copy loses a trailing carriage return, so that the size sums below fit; the
    // parsers still get the text with it.
    std::string_view line = text;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (play.kind == tv::PlayLineKind::Frame) {
        // At least one hex pair follows the timestamp, which also keeps the subtraction in the
        // next check from wrapping below zero.
        FUZZ_CHECK(line.size() > tv::CaptureTimestampWidth + 1);
        // The division rounds down: five characters after the timestamp make two bytes, and the
        // odd last one makes none.
        FUZZ_CHECK(play.bytes.size() == (line.size() - tv::CaptureTimestampWidth) / 2);
        for (std::size_t i = 0; i < play.bytes.size(); ++i) {
            const auto pair = line.substr(tv::CaptureTimestampWidth + 2 * i, 2);
            FUZZ_CHECK(tv::HexPairValue(pair) == static_cast<std::uint8_t>(play.bytes[i]));
        }
    } else {
        FUZZ_CHECK(play.bytes.empty());
    }

    // Whatever a play file holds, only valid stream frames are written.
    for (const tv::PlayFormat format : {tv::PlayFormat::Capture, tv::PlayFormat::Candump}) {
        const tv::PlayFileLine fileLine = tv::ReadPlayFileLine(format, text);
        // Holds both ways: a line of another kind may not carry a valid frame either.
        FUZZ_CHECK((fileLine.kind == tv::PlayFileLineKind::Frame) ==
                   tv::IsValidStreamFrame(fileLine.frame));
        // the device's own frames never go back to it
        FUZZ_CHECK(fileLine.kind != tv::PlayFileLineKind::Frame ||
                   !tv::IsServiceStreamFrame(fileLine.frame));
    }
    (void)tv::DetectPlayFormat(text);

    // A candump line read back writes the same line again, bar its spelling.
    const tv::CandumpLine candump = tv::ParseCandumpLine(text);
    if (candump.kind == tv::CandumpLineKind::Frame) {
        FUZZ_CHECK(tv::IsValidStreamFrame(candump.frame));
        FUZZ_CHECK(candump.unixMicros >= 0);
        // The texts themselves may differ, so the written line is parsed again and the frame and
        // the microseconds are compared.
        const std::string again = tv::FormatCandumpLine(candump.unixMicros, candump.frame);
        const tv::CandumpLine back = tv::ParseCandumpLine(again);
        FUZZ_CHECK(back.kind == tv::CandumpLineKind::Frame);
        FUZZ_CHECK(back.frame == candump.frame && back.unixMicros == candump.unixMicros);
    } else {
        FUZZ_CHECK(candump.frame.empty());
    }

    // A capture line exported plays back as the frame it holds.
    const tv::CandumpExportLine exported = tv::CaptureLineToCandump(text, 3600);
    if (exported.result == tv::CandumpExport::Written) {
        const tv::CandumpLine back = tv::ParseCandumpLine(exported.line);
        FUZZ_CHECK(back.kind == tv::CandumpLineKind::Frame);
        FUZZ_CHECK(back.frame == play.bytes);
    } else {
        FUZZ_CHECK(exported.line.empty());
    }
    std::string dump;
    const tv::CandumpExportCounts counts = tv::CaptureTextToCandump(text, -7200, dump);
    // Each exported line ends in exactly one newline, so counting newlines counts the lines.
    FUZZ_CHECK(counts.written == static_cast<std::int64_t>(std::count(dump.begin(), dump.end(),
                                                                      '\n')));

    const tv::BusReport report = tv::EvaluateBusReport(text);
    // A text that is no report must neither show a message nor block playing.
    FUZZ_CHECK(report.isReport || (!report.text && report.playAllowed));
    FUZZ_CHECK(!report.readOnly || (report.text && !report.playAllowed));

    // The send group: the text as every field, the first byte choosing the frame kind.
    const bool extended = size > 0 && (data[0] & 1) != 0;
    // The byte that picks the kind is also the identifier's first character: '1' (0x31) is odd and
    // gives 29 bits, '2' (0x32) gives 11.
    const tv::FieldCheck id = tv::CheckCanIdentifierField(text, extended);
    FUZZ_CHECK(tv::ParseHexNumber(id.text).has_value());
    FUZZ_CHECK(*tv::ParseHexNumber(id.text) <= (extended ? 0x1FFFFFFFu : 0x7FFu));
    const tv::FieldCheck length = tv::CheckCanLengthField(text);
    // A message appears exactly when the length was changed. The identifier check below is weaker:
    // a message needs a replaced text, but not the reverse.
    FUZZ_CHECK(length.message.empty() == (length.text == text));
    FUZZ_CHECK(length.replaced.empty() == length.message.empty());
    FUZZ_CHECK(id.message.empty() || !id.replaced.empty());

    tv::SendFrameFields fields;
    fields.extended = extended;
    fields.identifier = std::string(text.substr(0, 9));
    fields.length = std::string(text.substr(std::min<std::size_t>(size, 9), 1));
    // Field i starts at 10 + 2 * i, so field 3 takes characters 16 and 17. The start is capped at
    // the size because substr throws beyond it; a short input leaves the later fields empty.
    for (std::size_t i = 0; i < fields.data.size(); ++i)
        fields.data[i] = std::string(text.substr(std::min<std::size_t>(size, 10 + 2 * i), 2));
    const tv::SendFrameResult sent = tv::BuildSendFrame(fields);
    if (sent.frame.empty()) {
        FUZZ_CHECK(sent.message == "Please check again values!!!" ||
                   (!extended && sent.message.find("11-bit") != std::string::npos));
    } else {
        FUZZ_CHECK(tv::IsValidStreamFrame(sent.frame));
        // The first byte counts the whole frame, itself and the checksum included.
        FUZZ_CHECK(static_cast<std::size_t>(static_cast<std::uint8_t>(sent.frame[0])) ==
                   sent.frame.size());
        // The checksum is the last byte and covers all bytes before it, but not itself.
        const std::string_view summed(sent.frame.data(), sent.frame.size() - 1);
        FUZZ_CHECK(tv::StreamChecksum(summed) == static_cast<std::uint8_t>(sent.frame.back()));
    }
    return 0;
}
