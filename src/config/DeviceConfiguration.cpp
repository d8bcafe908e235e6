/*
 * Builds the two starting states of the Settings page from one common base, plus the repeat time
 * for a newly ticked frame. The startup state ticks no frame; the default one ticks frame 1 and
 * chooses a lower CAN rate.
 */
#include "config/DeviceConfiguration.h"

namespace tv {

namespace {

DeviceConfiguration CommonStart()
{
    DeviceConfiguration config;
    config.repeatTime.fill("0");
    config.startDelay.fill("0");
    config.mask.fill(true);
    config.uartRateIndex = 6;  // 115200
    config.speedCalibration = "1.000000";
    config.fuelCalibration = "1.000000";
    config.separator = ",";
    config.prefix = "[NULL]";
    config.suffix = "[CR][LF]";
    return config;
}

}  // namespace

DeviceConfiguration StartupConfiguration()
{
    DeviceConfiguration config = CommonStart();
    config.canRateIndex = 6;  // 500000
    return config;
}

DeviceConfiguration DefaultConfiguration()
{
    DeviceConfiguration config = CommonStart();
    config.frameEnabled[0] = true;
    // The same time FrameDefaultRepeatTime gives frame 1.
    config.repeatTime[0] = "2";
    config.canRateIndex = 5;  // 250000
    return config;
}

std::string_view FrameDefaultRepeatTime(int k)
{
    if (k == 1)
        return "2";
    if (k == 2)
        return "5";
    return "10";
}

}  // namespace tv
