/*
 * Runs the command sequences over the link with fixed pauses between the steps. Only the T3 read
 * looks for an answer, and it takes it from the displayed lines rather than from the link, so the
 * display has to be running and filling them during the pauses.
 */
#include "fmsmon/OutputOperations.h"

#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"

namespace tv {

void StartFmsOutput(DeviceLink& link)
{
    DeviceLink::SetInterval(link.Timer_serial, 500);
    link.WriteRaw(FmsControlFrame);
    link.Pause(500);
    link.BeginReplyCapture();
    // Purged before the timer starts, so that bytes received during the mode change do not show up
    // as output.
    link.ComPort1.Purge();
    link.Timer_serial.start();
    link.Pause(200);
    link.SendDeviceCommand(command::Fms);
    link.Pause(200);
}

void StopFmsOutput(DeviceLink& link)
{
    link.EndReplyCapture();
    // The timer keeps running; only its interval goes back from 500 to 100 ms.
    DeviceLink::SetInterval(link.Timer_serial, 100);
}

void ClearStoredData(DeviceLink& link)
{
    link.WriteRaw(ClearTotalsCommand);
    link.WriteRaw(ClearMemoryCommand);
}

void SetOdometer(DeviceLink& link, std::string_view odometerText)
{
    link.WriteRaw(OdometerCommand(odometerText));
}

OperationValue<T3Values> ReadT3Thresholds(DeviceLink& link, const OutputLines& lines)
{
    OperationValue<T3Values> read;
    // Failure is the preset result, so both early returns report NoAnswer with the values left at
    // their defaults.
    read.result = OperationResult::Failed(Outcome::NoAnswer, T3NoAnswerMessage);
    link.Pause(200);
    link.ReplyBuffer.clear();
    // Marked before the request is sent, so that even an immediate answer begins after the mark.
    const std::uint64_t mark = lines.Mark();
    link.WriteRaw(T3RequestCommand);
    // The full second is waited even if the answer comes sooner; a line that begins later is not
    // seen.
    link.Pause(1000);
    const std::vector<std::string> arrived = lines.LinesSince(mark);
    const auto found = FindT3AnswerLine(arrived);
    if (!found)
        return read;
    const T3Answer answer = ParseT3Answer(arrived[*found]);
    if (!answer.Complete())
        return read;
    read.result = OperationResult::Done();
    read.value = answer.fields;
    return read;
}

void WriteT3Thresholds(DeviceLink& link, const T3Values& values)
{
    link.WriteRaw(T3WriteCommand(values));
}

}  // namespace tv
