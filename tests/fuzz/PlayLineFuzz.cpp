// Texts of the CAN page read as numbers: play lines, bus report payloads and the send group's
// fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "canmon/BusReport.h"
#include "canmon/CanLines.h"
#include "canmon/HexText.h"
#include "canmon/PlayLine.h"
#include "canmon/SendFrame.h"
#include "canmon/StreamFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const tv::PlayLine play = tv::ParsePlayLine(text);
    std::string_view line = text;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (play.kind == tv::PlayLineKind::Frame) {
        FUZZ_CHECK(line.size() > tv::CaptureTimestampWidth + 1);
        FUZZ_CHECK(play.bytes.size() == (line.size() - tv::CaptureTimestampWidth) / 2);
        for (std::size_t i = 0; i < play.bytes.size(); ++i) {
            const auto pair = line.substr(tv::CaptureTimestampWidth + 2 * i, 2);
            FUZZ_CHECK(tv::HexPairValue(pair) == static_cast<std::uint8_t>(play.bytes[i]));
        }
    } else {
        FUZZ_CHECK(play.bytes.empty());
    }

    const tv::BusReport report = tv::EvaluateBusReport(text);
    FUZZ_CHECK(report.isReport || (!report.text && report.playAllowed));

    // The send group: the text as every field, the first byte choosing the frame kind.
    const bool extended = size > 0 && (data[0] & 1) != 0;
    const tv::FieldCheck id = tv::CheckCanIdentifierField(text, extended);
    FUZZ_CHECK(tv::ParseHexNumber(id.text).has_value());
    FUZZ_CHECK(*tv::ParseHexNumber(id.text) <= (extended ? 0x1FFFFFFFu : 0x7FFu));
    const tv::FieldCheck length = tv::CheckCanLengthField(text);
    FUZZ_CHECK(length.message.empty() == (length.text == text));

    tv::SendFrameFields fields;
    fields.extended = extended;
    fields.identifier = std::string(text.substr(0, 9));
    fields.length = std::string(text.substr(std::min<std::size_t>(size, 9), 1));
    for (std::size_t i = 0; i < fields.data.size(); ++i)
        fields.data[i] = std::string(text.substr(std::min<std::size_t>(size, 10 + 2 * i), 2));
    const tv::SendFrameResult sent = tv::BuildSendFrame(fields);
    if (sent.frame.empty()) {
        FUZZ_CHECK(sent.message == "Please check again values!!!");
    } else {
        FUZZ_CHECK(sent.frame.size() >= 4 && sent.frame.size() <= 14);
        FUZZ_CHECK(static_cast<std::size_t>(static_cast<std::uint8_t>(sent.frame[0])) ==
                   sent.frame.size());
        const std::string_view summed(sent.frame.data(), sent.frame.size() - 1);
        FUZZ_CHECK(tv::StreamChecksum(summed) == static_cast<std::uint8_t>(sent.frame.back()));
    }
    return 0;
}
