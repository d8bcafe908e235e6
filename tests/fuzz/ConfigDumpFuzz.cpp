// libFuzzer target: reading configuration texts and files, and the save/load round trip.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/ConfigurationDump.h"
#include "config/ConfigurationFile.h"
#include "config/ConfigurationWriter.h"
#include "config/EditingRules.h"
#include "config/SettingsPageModel.h"

namespace {

using namespace tv;

// Aborts instead of using assert, so the checks also hold in a build with NDEBUG. libFuzzer treats
// the abort as a crash and reports the input that led to it.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Counts only whole CR LF pairs, going on two characters after each match. A lone CR or LF adds
// nothing: "a\r\nb\n" gives 1.
std::size_t CountCrLf(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = text.find("\r\n"); pos != std::string_view::npos;
         pos = text.find("\r\n", pos + 2))
        ++count;
    return count;
}

// A key counts wherever it stands in the value, not just at its start.
bool HoldsAKey(std::string_view value)
{
    for (std::string_view key : ConfigurationKeys) {
        if (value.find(key) != std::string_view::npos)
            return true;
    }
    return false;
}

// A saved file read as a dump reads back unchanged unless a value holds a key, which the dump's
// reader would find first; the file's reader finds keys only where a line starts.
bool RoundTripSafe(const DeviceConfiguration& c)
{
    // A leading "ver," does not make the version unsafe; only a key after it does. "ver,1.0" is
    // searched as "1.0". The view is shortened, the configuration itself stays as it is.
    std::string_view version = c.version;
    if (version.starts_with("ver,"))
        version.remove_prefix(4);
    if (HoldsAKey(version) || HoldsAKey(c.speedCalibration) || HoldsAKey(c.fuelCalibration) ||
        HoldsAKey(c.separator) || HoldsAKey(c.prefix) || HoldsAKey(c.suffix))
        return false;
    return true;
}

// Looks through the six text values only; repeat times and start delays are not searched.
bool AnyValueHas(const DeviceConfiguration& c, char what)
{
    for (std::string_view value :
         {std::string_view(c.version), std::string_view(c.separator), std::string_view(c.prefix),
          std::string_view(c.suffix), std::string_view(c.speedCalibration),
          std::string_view(c.fuelCalibration)}) {
        if (value.find(what) != std::string_view::npos)
            return true;
    }
    return false;
}

// Rules for a configuration after a dump was applied to it. Fields the input did not set still
// hold their starting values, so those values must pass as well.
void CheckConfiguration(const DeviceConfiguration& c)
{
    for (std::size_t i = 0; i < FrameCount; ++i) {
        Check(ParseRepeatTime(c.repeatTime[i]).has_value());
        Check(IsIntegerText(c.startDelay[i]));
    }
    Check(IsDecimalNumberText(c.speedCalibration) && IsDecimalNumberText(c.fuelCalibration));
    // Read as it stands, the page's rules or not: never empty.
    Check(!c.separator.empty());
    // A CR LF inside a value would break its line in two when saved. A lone CR or LF is let
    // through here, and RoundTrip has to allow for it.
    for (std::string_view value : {std::string_view(c.version), std::string_view(c.prefix),
                                   std::string_view(c.suffix), std::string_view(c.separator)})
        Check(value.find("\r\n") == std::string_view::npos);
}

void RoundTrip(const DeviceConfiguration& saved)
{
    const std::string file = FormatConfigurationFile(saved);
    // The file has eleven line ends, while the reader below reports nine lines read and none
    // unread. A value bringing its own CR LF would raise the count to twelve.
    Check(CountCrLf(file) == 11 && file.ends_with("\r\n"));
    // The text must come back byte for byte, but this is asked only when no value holds a line
    // feed.
    if (!AnyValueHas(saved, '\n'))
        Check(ConfigurationTextFromFileBytes(file) == file);
    const ParsedConfigurationDump parsed = ParseConfigurationFile(file);
    Check(parsed.unreadLines.empty() && parsed.readLines == 9);
    // Loading starts from the startup values, so a changed field that the file failed to carry
    // would differ from the saved one.
    DeviceConfiguration loaded = StartupConfiguration();
    ApplyConfigurationDump(parsed, loaded);
    Check(loaded == saved);
    if (RoundTripSafe(saved))
        Check(ParseConfigurationDump(file) == parsed);
}

}  // namespace

// The same bytes are used in three ways: as a device dump, as the bytes of a file, and as the text
// typed into single fields. Nothing is kept between calls, so a failing input can be run again
// alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const ParsedConfigurationDump parsed = ParseConfigurationDump(input);
    DeviceConfiguration config = StartupConfiguration();
    ApplyConfigurationDump(parsed, config);
    CheckConfiguration(config);
    Check(UnreadLinesMessage(parsed.unreadLines).empty() == parsed.unreadLines.empty());
    RoundTrip(config);
    (void)BuildConfigurationCommands(config);

    const std::string text = ConfigurationTextFromFileBytes(input);
    Check(text.empty() || text.ends_with("\r\n"));
    const ParsedConfigurationDump file = ParseConfigurationFile(text);
    DeviceConfiguration loaded = DefaultConfiguration();
    ApplyConfigurationDump(file, loaded);
    CheckConfiguration(loaded);
    if (file.readLines == 0) {
        // Such a file is refused; were it applied, it would change nothing but the version.
        loaded.version = "";
        Check(loaded == DefaultConfiguration());
    }

    const RuleTextResult calibration = CalibrationRule(input);
    // One digit, a point and six decimals make eight characters, as in "1.000000". A message
    // always comes with that fallback value.
    Check(calibration.text.size() == 8 && calibration.text[1] == '.');
    Check(!calibration.message || calibration.text == "1.000000");
    const RuleTextResult separator = SeparatorRule(input);
    // The separator is never longer than the input, except that an empty input may give one
    // character.
    Check(!separator.text.empty() &&
          separator.text.size() <= std::max<std::size_t>(input.size(), 1));
    const RepeatTimeRuleResult repeat = RepeatTimeRule(input);
    // The text must already be in canonical form, so writing out its parsed integer changes
    // nothing. The order matters: the integer is dereferenced only after ParseRepeatTime has
    // accepted the text.
    Check(ParseRepeatTime(repeat.text) &&
          repeat.text == CanonicalIntegerText(*ParseIntegerText(repeat.text)));
    return 0;
}
