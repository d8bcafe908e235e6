#include "config/ConfigurationCompare.h"

#include "config/ConfigurationWriter.h"
#include "config/EditingRules.h"
#include "config/SettingsPageModel.h"

namespace tv {

namespace {

// Indexed by frame number, so the order must match that of the repeat times and start delays.
constexpr const char* FrameCaptions[FrameCount] = {
    "Readable table",   "Spreadsheet",     "T1 frame (instants)", "T2 frame (totals)",
    "T5 frame (tacho)", "T6 frame (mils)", "T7 frame (totals)",   "TE frame (electric)",
    "Reserved",         "Tx frame (trailer)"};
// Indexed by mask box, 0 to 16; boxes from 17 on have no caption here and get a numbered name in
// SettingName.
constexpr const char* MaskCaptions[17] = {
    "Engine Speed",     "Acc. pedal & Engine Load", "Tachograph data", "Speed, Pedals",
    "Service Distance", "Vehicle Distance",        "Engine Hours",    "Fuel Consumption",
    "Vehicle Weight",   "Engine temperature",      "Fuel Level",      "Vehicle ID",
    "Ambient Temp",     "Driver ID",               "Fuel Economy, Fuel Rate",
    "PTO Engagement",   "Total Fuel High Resolution"};

template <std::size_t N>
std::string RateText(const std::array<std::string_view, N>& rates, int index)
{
    // An index outside the table, such as -1, gives an empty text. The sign is tested first,
    // because the cast would turn a negative index into a huge one.
    return index >= 0 && static_cast<std::size_t>(index) < N
               ? std::string(rates[static_cast<std::size_t>(index)])
               : std::string();
}

std::string OnOff(bool on)
{
    return on ? "on" : "off";
}

// The bytes the device keeps for a prefix or suffix: the tokens as they are sent, then the
// "%0D" / "%0A" codes (either case) as the device decodes them.
std::string DelimiterBytes(std::string_view text)
{
    const std::string sent = ConvertDelimiterTokens(text);
    std::string bytes;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Near the end substr yields fewer than three characters, so a cut-off "%0" matches no
        // code and is copied as it stands.
        const std::string_view code = std::string_view(sent).substr(i, 3);
        if (code == "%0D" || code == "%0d" || code == "%0A" || code == "%0a") {
            bytes += code[2] == 'D' || code[2] == 'd' ? '\r' : '\n';
            // The loop's own step adds the third character: "%0D%0A" is read at 0 and at 3 and
            // becomes the two bytes CR LF.
            i += 2;
        } else {
            bytes += sent[i];
        }
    }
    return bytes;
}

}  // namespace

std::string SettingName(SettingId id)
{
    const auto frame = [&] { return std::string(FrameCaptions[id.index % FrameCount]); };
    switch (id.kind) {
    case SettingKind::UartRate: return "UART baudrate";
    case SettingKind::Handshake: return "Handshake";
    case SettingKind::CanRate: return "CAN baudrate";
    case SettingKind::AutoBaud: return "AutoBaud";
    case SettingKind::RepeatTime: return "Repeat time (" + frame() + ")";
    case SettingKind::StartDelay: return "Start delay (" + frame() + ")";
    case SettingKind::MaskBox:
        return id.index < 17 ? "Frame mask (" + std::string(MaskCaptions[id.index]) + ")"
                             : "Frame mask (reserved bit " + std::to_string(id.index) + ")";
    case SettingKind::SpeedCalibration: return "Speed calibration";
    case SettingKind::FuelCalibration: return "Fuel consumption calibration";
    case SettingKind::Separator: return "Field separator";
    case SettingKind::Prefix: return "Prefix";
    case SettingKind::Suffix: return "Suffix";
    }
    return {};
}

std::vector<ConfigurationDifference> CompareConfigurations(const DeviceConfiguration& device,
                                                           const ParsedConfigurationDump& file)
{
    // What the page holds after loading the file over the device's values: a line the file
    // lacks leaves the device's value standing.
    DeviceConfiguration loaded = device;
    ApplyConfigurationDump(file, loaded);

    std::vector<ConfigurationDifference> differences;
    const auto compare = [&](SettingId id, bool same, std::string deviceText,
                             std::string fileText) {
        if (!same)
            differences.push_back(
                {id, SettingName(id), std::move(deviceText), std::move(fileText)});
    };
    const auto text = [&](SettingId id, const std::string& a, const std::string& b,
                          auto normalised) { compare(id, normalised(a) == normalised(b), a, b); };

    compare({SettingKind::UartRate}, device.uartRateIndex == loaded.uartRateIndex,
            RateText(UartRateTexts, device.uartRateIndex),
            RateText(UartRateTexts, loaded.uartRateIndex));
    compare({SettingKind::Handshake}, device.handshake == loaded.handshake,
            OnOff(device.handshake), OnOff(loaded.handshake));
    compare({SettingKind::CanRate}, device.canRateIndex == loaded.canRateIndex,
            RateText(CanRateTexts, device.canRateIndex),
            RateText(CanRateTexts, loaded.canRateIndex));
    compare({SettingKind::AutoBaud}, device.autoBaud == loaded.autoBaud, OnOff(device.autoBaud),
            OnOff(loaded.autoBaud));
    // A frame's box follows its repeat time: the time is the setting.
    for (int i = 0; i < FrameCount; ++i)
        text({SettingKind::RepeatTime, i}, device.repeatTime[i], loaded.repeatTime[i],
             [](std::string_view t) { return RepeatTimeRule(t).text; });
    for (int i = 0; i < FrameCount; ++i)
        text({SettingKind::StartDelay, i}, device.startDelay[i], loaded.startDelay[i],
             [](std::string_view t) { return StartDelayRule(t); });
    for (int box = 0; box < MaskBoxCount; ++box)
        compare({SettingKind::MaskBox, box}, device.mask[box] == loaded.mask[box],
                OnOff(device.mask[box]), OnOff(loaded.mask[box]));
    // The values as they stand, the rules' range or not: 2.5 is not 1.0.
    const auto calibration = [](std::string_view t) {
        return CalibrationValueText(t).value_or(std::string(t));
    };
    text({SettingKind::SpeedCalibration}, device.speedCalibration, loaded.speedCalibration,
         calibration);
    text({SettingKind::FuelCalibration}, device.fuelCalibration, loaded.fuelCalibration,
         calibration);
    text({SettingKind::Separator}, device.separator, loaded.separator,
         [](std::string_view t) { return std::string(t); });
    text({SettingKind::Prefix}, device.prefix, loaded.prefix, DelimiterBytes);
    text({SettingKind::Suffix}, device.suffix, loaded.suffix, DelimiterBytes);
    return differences;
}

}  // namespace tv
