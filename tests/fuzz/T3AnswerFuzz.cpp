// The T3 answer and the number fields of the RS232 Output page.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "fmsmon/NumberFields.h"
#include "fmsmon/StoredData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const tv::T3Answer answer = tv::ParseT3Answer(text);
    FUZZ_CHECK(answer.found <= tv::T3FieldCount);
    // counted from the comma of the first "T3,": nothing in front of it shifts the fields
    const std::size_t token = text.find("T3,");
    std::size_t commas = 0;
    if (token != std::string_view::npos) {
        for (char c : text.substr(token + 2))
            commas += c == ',';
    }
    FUZZ_CHECK(answer.found == std::min(commas == 0 ? 0 : commas - 1, tv::T3FieldCount));
    if (answer.Complete()) {
        // written back, the values are found again in the same places
        const std::string command = tv::T3WriteCommand(answer.fields);
        const tv::T3Answer again = tv::ParseT3Answer(command.substr(0, command.size() - 2) + ",");
        FUZZ_CHECK(again.Complete() && again.fields == answer.fields);
        // what SET accepts never shifts a field on the device
        if (!tv::CheckT3Values(answer.fields)) {
            for (std::size_t i = 0; i < tv::T3FieldCount; ++i) {
                const auto value = tv::ParseDecimalText(answer.fields[i]);
                FUZZ_CHECK(value && tv::ThresholdFits(*value, tv::T3Fields[i].format));
                FUZZ_CHECK(answer.fields[i].size() <= tv::ThresholdTextLimit);
            }
            FUZZ_CHECK(command.find_first_of("\r\n") == command.size() - 2);
            FUZZ_CHECK(static_cast<std::size_t>(std::count(command.begin(), command.end(), ',')) ==
                       tv::T3FieldCount);
        }
    }

    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (const auto found = tv::FindT3AnswerLine(lines)) {
        FUZZ_CHECK(*found < lines.size());
        FUZZ_CHECK(lines[*found].find("T3,") != std::string::npos);
        for (std::size_t i = *found + 1; i < lines.size(); ++i)
            FUZZ_CHECK(lines[i].find("T3,") == std::string::npos);
    }

    // A text that is not a number is left as it is; a number is written out once and for all.
    const bool number = tv::ParseDecimalText(text).has_value();
    const std::string odometer = tv::NormaliseOdometerText(text);
    FUZZ_CHECK(number || odometer == text);
    FUZZ_CHECK(tv::ParseDecimalText(odometer).has_value() == number);
    FUZZ_CHECK(tv::NormaliseOdometerText(odometer) == odometer);
    // Whatever Set Odometer would send is digits with an optional point, zero or more.
    if (!tv::CheckOdometerText(odometer)) {
        FUZZ_CHECK(tv::IsDeviceNumber(odometer));
        FUZZ_CHECK(odometer.front() != '-');
    }
    // A value typed below zero is refused, however close to zero it is.
    if (number && std::signbit(*tv::ParseDecimalText(text)))
        FUZZ_CHECK(tv::CheckOdometerText(odometer).has_value());
    for (const auto format : {tv::ThresholdFormat::OneDecimal, tv::ThresholdFormat::TwoDecimals}) {
        const std::string value = tv::NormaliseThresholdText(text, format);
        // A number the field holds is written out, in a text the field holds; anything else is
        // left as it is.
        const bool holds = number && tv::ThresholdFits(*tv::ParseDecimalText(text), format);
        FUZZ_CHECK(holds || value == text);
        if (holds) {
            FUZZ_CHECK(value.find_first_not_of("-0123456789.") == std::string::npos);
            FUZZ_CHECK(value.size() <= tv::ThresholdTextLimit);
        }
        FUZZ_CHECK(tv::NormaliseThresholdText(value, format) == value);
    }
    return 0;
}
