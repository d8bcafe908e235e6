/*
 * Turns a DeviceConfiguration into the commands sent to the device and into the text saved to a
 * file. Both start from MakeSettingLines, which gives six shared lines; the commands put "#"
 * before them, while the file adds a header and the version. They part ways on prefix and suffix:
 * commands carry the delimiter tokens converted, the file keeps them as typed. UploadErrorMessage
 * renders the error word that the commands' bits add up to.
 */
#include "config/ConfigurationWriter.h"

#include <charconv>

#include "link/Protocol.h"

namespace tv {

namespace {

// The lines that commands and files share, without "#".
struct SettingLines {
    std::string uart;
    std::string can;
    std::string repeatTimes;
    std::string startDelays;
    std::string mask;
    std::string calibration;
};

std::string Joined(std::string_view key, const std::array<std::string, FrameCount>& values)
{
    // The key brings its own comma, so "sint," with 2, 0, 0 … starts as "sint,2,0,0".
    std::string line(key);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += values[i];
    }
    return line;
}

std::string_view Digit(bool on)
{
    return on ? "1" : "0";
}

std::string_view UartRateText(const DeviceConfiguration& config)
{
    // at() throws std::out_of_range on a bad index; a negative one turns huge in the cast and is
    // caught too.
    return UartRateTexts.at(static_cast<std::size_t>(config.uartRateIndex));
}

SettingLines MakeSettingLines(const DeviceConfiguration& config)
{
    SettingLines lines;
    lines.uart = "sbaud," + std::string(UartRateText(config)) + "," +
                 std::string(Digit(config.handshake));
    lines.can = "cbaud," +
                std::string(CanRateTexts.at(static_cast<std::size_t>(config.canRateIndex))) +
                "," + std::string(Digit(config.autoBaud));
    lines.repeatTimes = Joined("sint,", config.repeatTime);
    lines.startDelays = Joined("soff,", config.startDelay);
    lines.mask = "mask,00" + MaskHexDigits(config.mask);
    lines.calibration = "calib," + config.speedCalibration + "," + config.fuelCalibration;
    return lines;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t pos = 0;
    // Going on after the inserted text keeps a replacement from being matched again. `from` must
    // not be empty, or the loop would not end.
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

}  // namespace

std::string UploadErrorMessage(unsigned errorWord)
{
    char digits[16];
    // to_chars writes lower-case digits and no terminator; 0x12 comes out as "12" and is padded to
    // "012" below.
    const auto end = std::to_chars(digits, digits + sizeof digits, errorWord, 16).ptr;
    std::string hex(digits, end);
    for (char& c : hex) {
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (hex.size() < 3)
        hex.insert(0, 3 - hex.size(), '0');
    return std::string(UploadErrorPrefix) + hex;
}

ConfigurationCommands BuildConfigurationCommands(const DeviceConfiguration& config)
{
    const SettingLines lines = MakeSettingLines(config);
    // Each command has a bit of its own, so a sum names its failures: 0x012 is the CAN rate and
    // the mask.
    ConfigurationCommands result{
        {{
            {"#" + lines.uart, 0x001},
            {"#" + lines.can, 0x002},
            {"#" + lines.repeatTimes, 0x004},
            {"#" + lines.startDelays, 0x008},
            {"#" + lines.mask, 0x010},
            {"#" + lines.calibration, 0x020},
            {"#spt," + config.separator, 0x040},
            {"#pfx," + ConvertDelimiterTokens(config.prefix), 0x080},
            {"#sfx," + ConvertDelimiterTokens(config.suffix), 0x100},
        }},
        "#sbaud," + std::string(UartRateText(config)),
        UartRates.at(static_cast<std::size_t>(config.uartRateIndex)),
    };
    return result;
}

std::string MaskHexDigits(const std::array<bool, MaskBoxCount>& mask)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string digits;
    // Four boxes make a digit, the highest index first: index 23 alone gives "800000", index 0
    // alone "000001".
    for (int high = MaskBoxCount - 1; high >= 3; high -= 4) {
        int value = 0;
        for (int bit = high; bit > high - 4; --bit)
            value = value * 2 + (mask[static_cast<std::size_t>(bit)] ? 1 : 0);
        digits += Hex[value];
    }
    return digits;
}

std::string ConvertDelimiterTokens(std::string_view text)
{
    std::string result(text);
    // Removal comes first, so "[C[NULL]R]" becomes "[CR]" and then "%0D".
    ReplaceAll(result, "[NULL]", "");
    ReplaceAll(result, "[null]", "");
    ReplaceAll(result, "[CR]", "%0D");
    ReplaceAll(result, "[cr]", "%0D");
    ReplaceAll(result, "[LF]", "%0A");
    ReplaceAll(result, "[lf]", "%0A");
    return result;
}

std::string FormatConfigurationFile(const DeviceConfiguration& config)
{
    const SettingLines lines = MakeSettingLines(config);
    const std::string_view fileLines[] = {
        ConfigurationFileHeader, config.version, lines.uart, lines.can, lines.repeatTimes,
        lines.startDelays, lines.mask, lines.calibration,
    };
    std::string text;
    for (std::string_view line : fileLines) {
        text += line;
        text += "\r\n";
    }
    // Brackets mark off the separator: a comma is written as "spt,[,]".
    text += "spt,[" + config.separator + "]\r\n";
    text += "pfx," + config.prefix + "\r\n";
    text += "sfx," + config.suffix + "\r\n";
    return text;
}

}  // namespace tv
