/*
 * Turns the text of configuration commands into settings and prints the settings back as a dump.
 * ClassifyConfigCommand finds the command from its name and arguments, then ApplyConfigCommand
 * passes the arguments to the parser for that kind of value. The parsers defined here work on
 * local copies and write to the caller's configuration only after the last check, so a command
 * they refuse changes nothing.
 */
#include "sim/DeviceConfig.h"

#include <algorithm>
#include <vector>

#include "sim/Numbers.h"

namespace tv::sim {

namespace {

// Indexed by the value of ConfigCommand, so the order must match the enum.
constexpr std::string_view Names[ConfigCommandCount] = {"sbaud", "sbaud-long", "cbaud", "sint",
                                                       "soff",  "mask",       "calib", "spt",
                                                       "pfx",   "sfx"};

// Keeps empty fields and returns at least one, even for empty text, so callers may read fields[0]
// unchecked; "1," gives "1" and "".
std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        text.remove_prefix(comma + 1);
    }
}

template <std::size_t N>
bool Listed(const std::array<int, N>& list, std::uint32_t value)
{
    return std::find(list.begin(), list.end(), static_cast<int>(value)) != list.end();
}

bool Flag(std::string_view text, bool& flag)
{
    if (text != "0" && text != "1")
        return false;
    flag = text == "1";
    return true;
}

// A rate from the list and, when given, its flag; the short form keeps the flag.
template <std::size_t N>
bool RateAndFlag(std::string_view arguments, const std::array<int, N>& rates, bool allowShort,
                 int& rate, bool& flag)
{
    const auto fields = Split(arguments);
    if (fields.size() > 2 || (fields.size() == 1 && !allowShort))
        return false;
    // The new flag starts as the current one and is replaced only by a second field.
    std::uint32_t value = 0;
    bool newFlag = flag;
    if (!ParseUnsigned(fields[0], 10000000, value) || !Listed(rates, value))
        return false;
    if (fields.size() == 2 && !Flag(fields[1], newFlag))
        return false;
    // Written together once both fields have passed: "9600,2" changes neither the rate nor the
    // flag.
    rate = static_cast<int>(value);
    flag = newFlag;
    return true;
}

// Takes exactly ten numbers, up to 65535 each; a bad tenth one leaves the earlier nine unapplied
// too.
bool TenTimes(std::string_view arguments, std::array<int, 10>& values)
{
    const auto fields = Split(arguments);
    if (fields.size() != values.size())
        return false;
    std::array<int, 10> parsed{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::uint32_t v = 0;
        if (!ParseUnsigned(fields[i], 65535, v))
            return false;
        parsed[i] = static_cast<int>(v);
    }
    values = parsed;
    return true;
}

bool Coefficient(std::string_view text, double& value)
{
    // The limits lie half a step inside 0 and 2 at the six decimals the dump uses: rounded, an
    // accepted value reads 0.000001 to 1.999999, never 0.000000 or 2.000000.
    double v = 0;
    if (!ParseDecimal(text, v) || v < 0.0000005 || v >= 1.9999995)
        return false;
    value = v;
    return true;
}

}  // namespace

std::string_view ConfigCommandName(ConfigCommand command)
{
    return Names[static_cast<int>(command)];
}

// Matches the whole name, case included, and leaves `command` alone when nothing fits. It also
// accepts "sbaud-long", which ClassifyConfigCommand has to keep out.
bool ConfigCommandFromName(std::string_view name, ConfigCommand& command)
{
    for (int i = 0; i < ConfigCommandCount; ++i)
        if (Names[i] == name) {
            command = static_cast<ConfigCommand>(i);
            return true;
        }
    return false;
}

std::string DelimiterText(std::string_view raw)
{
    if (raw.empty())
        return "[NULL]";
    std::string text;
    for (char c : raw) {
        if (c == '\r')
            text += "[CR]";
        else if (c == '\n')
            text += "[LF]";
        else
            text += c;
    }
    return text;
}

bool DecodeDelimiter(std::string_view text, std::string& raw)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" at the very end yields an empty code and is refused like any unknown one; substr
        // allows a start equal to the size.
        const std::string_view code = text.substr(i + 1, 2);
        if (code == "0D" || code == "0d")
            out += '\r';
        else if (code == "0A" || code == "0a")
            out += '\n';
        else
            return false;
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    // The limit counts decoded bytes, so sixteen "%0D" (48 characters) still fit.
    if (out.size() > MaxDelimiterLength)
        return false;
    raw = out;
    return true;
}

std::string FormatDump(const DeviceConfig& config, std::string_view versionText)
{
    auto list = [](const std::array<int, 10>& values) {
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i)
            text += (i ? "," : "") + std::to_string(values[i]);
        return text;
    };
    static const char* const Hex = "0123456789ABCDEF";
    std::string mask;
    // Goes from the top four bits down and keeps leading zeros, so the default mask prints as
    // "00FFFFFF".
    for (int shift = 28; shift >= 0; shift -= 4)
        mask += Hex[(config.mask >> shift) & 0xF];

    std::string dump;
    dump += "ver," + std::string(versionText) + "\r\n";
    dump += "sbaud," + std::to_string(config.uartRate) + "," + (config.handshake ? "1" : "0") + "\r\n";
    dump += "cbaud," + std::to_string(config.canRate) + "," + (config.autoBaud ? "1" : "0") + "\r\n";
    dump += "sint," + list(config.repeat) + "\r\n";
    dump += "soff," + list(config.delay) + "\r\n";
    dump += "mask," + mask + "\r\n";
    dump += "calib," + Fixed(config.speedCalibration, 6) + "," + Fixed(config.fuelCalibration, 6) +
            "\r\n";
    dump += std::string("spt,[") + config.separator + "]\r\n";
    dump += "pfx," + DelimiterText(config.prefix) + "\r\n";
    dump += "sfx," + DelimiterText(config.suffix) + "\r\n";
    return dump;
}

bool ClassifyConfigCommand(std::string_view name, std::string_view arguments, ConfigCommand& which)
{
    // The comma alone decides: "9600" is the short form, "9600,1" the long one. The fields
    // themselves are checked later, in ApplyConfigCommand.
    if (name == "sbaud") {
        which = arguments.find(',') == std::string_view::npos ? ConfigCommand::Sbaud
                                                              : ConfigCommand::SbaudLong;
        return true;
    }
    // "sbaud-long" is a name for the enum value, not a command the device hears, so it must not
    // pass as one.
    return name != "sbaud-long" && ConfigCommandFromName(name, which);
}

bool ApplyConfigCommand(DeviceConfig& config, ConfigCommand which, std::string_view arguments)
{
    switch (which) {
    case ConfigCommand::Sbaud:
    case ConfigCommand::SbaudLong:
        // Both forms share one parser, which counts the fields itself; the two enum values differ
        // only in how they can be refused.
        return RateAndFlag(arguments, DeviceUartRates, true, config.uartRate, config.handshake);
    case ConfigCommand::Cbaud:
        return RateAndFlag(arguments, DeviceCanRates, true, config.canRate, config.autoBaud);
    case ConfigCommand::Sint:
        return TenTimes(arguments, config.repeat);
    case ConfigCommand::Soff:
        return TenTimes(arguments, config.delay);
    case ConfigCommand::Mask:
        return ParseHex(arguments, 8, config.mask);
    case ConfigCommand::Calib: {
        const auto fields = Split(arguments);
        double speed = 0, fuel = 0;
        // Both coefficients must pass before either is stored, so a bad fuel value also keeps the
        // old speed calibration.
        if (fields.size() != 2 || !Coefficient(fields[0], speed) || !Coefficient(fields[1], fuel))
            return false;
        config.speedCalibration = speed;
        config.fuelCalibration = fuel;
        return true;
    }
    case ConfigCommand::Spt:
        // Exactly one byte, which may be a comma: "#spt,," arrives here as ",", because the
        // command line is cut only at its first comma.
        if (arguments.size() != 1)
            return false;
        config.separator = arguments[0];
        return true;
    case ConfigCommand::Pfx:
        return DecodeDelimiter(arguments, config.prefix);
    case ConfigCommand::Sfx:
        return DecodeDelimiter(arguments, config.suffix);
    }
    return false;
}

}  // namespace tv::sim
