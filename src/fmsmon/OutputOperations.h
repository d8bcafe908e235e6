#pragma once
// The device sequences of the RS232 Output page: starting the output, clearing the stored totals,
// setting the odometer, reading and writing the T3 thresholds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fmsmon/StoredData.h"
#include "ops/OperationResult.h"

namespace tv {

class DeviceLink;

// Where the output display keeps the device's lines, as the T3 read sees them.
class OutputLines {
public:
    virtual ~OutputLines() = default;
    // A position in the output: lines that begin after it are new.
    virtual std::uint64_t Mark() const = 0;
    // The lines that began after `mark`, oldest first; the line still arriving is the last.
    virtual std::vector<std::string> LinesSince(std::uint64_t mark) const = 0;
};

// The start of the display: the LOG-mode exit frame, reply capture on, the pump at work, "#FMS".
// The pauses give the device time to change modes; no answer is awaited.
void StartFmsOutput(DeviceLink& link);
// The end of the display: the device's text is no longer taken; nothing is sent.
void StopFmsOutput(DeviceLink& link);

// The two clear commands, one after the other, raw.
void ClearStoredData(DeviceLink& link);
// "#T2," and the odometer text, raw.
void SetOdometer(DeviceLink& link, std::string_view odometerText);

inline constexpr std::string_view T3NoAnswerMessage = "FMS interface didnt answer T3 frame !";

// Asks for the thresholds and finds the answer among the lines that arrived after the question.
// NoAnswer (T3NoAnswerMessage) when no complete answer (22 values) arrived.
OperationValue<T3Values> ReadT3Thresholds(DeviceLink& link, const OutputLines& lines);
// "#T3," and the 22 values. The caller has checked them (CheckT3Values).
void WriteT3Thresholds(DeviceLink& link, const T3Values& values);

}  // namespace tv
