/*
 * Checks that comparing a device's configuration with a file gives exactly the expected
 * differences, in order, each named by its caption. The two sides take different paths: the
 * device's dump is parsed and applied over the start-up configuration, while the file is only
 * parsed and handed over with whatever lines it held. One dump serves as the device side of all
 * the cases, and each case brings its own file and expected list.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "config/ConfigurationCompare.h"
#include "config/SettingsPageModel.h"

namespace tv {

// Stands in the namespace of the type it prints, so that GoogleTest finds it by argument-dependent
// lookup. The setting's id is not printed: two entries that differ only in the id look the same in
// a failure message.
inline void PrintTo(const ConfigurationDifference& d, std::ostream* out)
{
    *out << "{" << d.setting << ": device '" << d.device << "', file '" << d.file << "'}";
}

namespace {

// What "Get config" leaves on the page from the device's dump.
DeviceConfiguration FromDump(const std::string& dump)
{
    DeviceConfiguration config = StartupConfiguration();
    ApplyConfigurationDump(ParseConfigurationDump(dump), config);
    return config;
}

// The third repeat time, the first start delay and the speed calibration are not the defaults, so
// a comparison that used default values in place of the reported ones would show extra
// differences.
const std::string DeviceDump =
    "ver,ORVEX-FMS_HW3_v3.4.44-sha8c1f2d7\r\n"
    "sbaud,115200,0\r\n"
    "cbaud,250000,0\r\n"
    "sint,2,0,10,0,0,0,0,0,0,0\r\n"
    "soff,10,0,0,0,0,0,0,0,0,0\r\n"
    "mask,00FFFFFF\r\n"
    "calib,1.030000,1.000000\r\n"
    "spt,[,]\r\n"
    "pfx,[NULL]\r\n"
    "sfx,[CR][LF]\r\n";

// The expected list is compared in order. Each inner list of texts needs three entries, because
// the test indexes them without checking the size.
struct CompareCase {
    const char* name;
    std::string file;
    std::vector<std::pair<SettingId, std::vector<std::string>>> expected;  // setting, device, file
};

void PrintTo(const CompareCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConfigurationCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ConfigurationCompareTest, FindsExactlyTheSettingsThatDiffer)
{
    const CompareCase& c = GetParam();
    std::vector<ConfigurationDifference> expected;
    for (const auto& [id, texts] : c.expected)
        expected.push_back({id, texts[0], texts[1], texts[2]});
    EXPECT_EQ(CompareConfigurations(FromDump(DeviceDump), ParseConfigurationFile(c.file)),
              expected);
}

const std::string Header = "Configuration Mode\r\n\r\n";

// In ValuesEqualOnceNormalised the repeat times 002, -4 and +10 count as 2, 0 and 10, the delay -0
// as 0, an empty prefix as [NULL], and [cr]%0A as [CR][LF]. A mask gives one difference for each
// bit that differs: 000FFFFF clears bits 20 to 23, and 00FDFFFE clears bits 0 and 17. In
// EverySettingKind both sides have the same speed calibration, so only the fuel value of that line
// is listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationCompareTest,
    ::testing::Values(
        CompareCase{"TheSameConfiguration",
                    Header + DeviceDump.substr(DeviceDump.find("sbaud")),
                    {}},
        CompareCase{"OneSetting",
                    Header + "sbaud,115200,0\r\ncbaud,500000,0\r\nsint,2,0,10,0,0,0,0,0,0,0\r\n"
                             "soff,10,0,0,0,0,0,0,0,0,0\r\nmask,00FFFFFF\r\n"
                             "calib,1.030000,1.000000\r\nspt,[,]\r\npfx,[NULL]\r\n"
                             "sfx,[CR][LF]\r\n",
                    {{{SettingKind::CanRate, 0}, {"CAN baudrate", "250000", "500000"}}}},
        // Texts that the page's rules, or the device's storing, make the same value.
        CompareCase{"ValuesEqualOnceNormalised",
                    Header + "sbaud,115200\r\ncbaud,250000,0\r\nsint,002,-4,+10,0,0,0,0,0,0,00\r\n"
                             "soff,0010,0,0,0,0,0,0,0,0,-0\r\nmask,FFFFFF\r\n"
                             "calib,1.03,1\r\nspt,[,]\r\npfx,\r\nsfx,[cr]%0A\r\n",
                    {}},
        // The reserved bits are read and written alike, so each one can differ.
        CompareCase{"ReservedBitsDiffer",
                    Header + "mask,000FFFFF\r\n",
                    {{{SettingKind::MaskBox, 20}, {"Frame mask (reserved bit 20)", "on", "off"}},
                     {{SettingKind::MaskBox, 21}, {"Frame mask (reserved bit 21)", "on", "off"}},
                     {{SettingKind::MaskBox, 22}, {"Frame mask (reserved bit 22)", "on", "off"}},
                     {{SettingKind::MaskBox, 23}, {"Frame mask (reserved bit 23)", "on", "off"}}}},
        CompareCase{"ALineTheFileLacksIsNoDifference", Header + "cbaud,250000,0\r\n", {}},
        CompareCase{"EverySettingKind",
                    Header + "sbaud,9600,1\r\ncbaud,250000,1\r\nsint,2,0,0,0,0,0,0,0,0,7\r\n"
                             "soff,10,0,0,0,0,0,0,0,0,3\r\nmask,00FDFFFE\r\n"
                             "calib,1.030000,0.5\r\nspt,[;]\r\npfx,>\r\nsfx,[LF]\r\n",
                    {{{SettingKind::UartRate, 0}, {"UART baudrate", "115200", "9600"}},
                     {{SettingKind::Handshake, 0}, {"Handshake", "off", "on"}},
                     {{SettingKind::AutoBaud, 0}, {"AutoBaud", "off", "on"}},
                     {{SettingKind::RepeatTime, 2},
                      {"Repeat time (T1 frame (instants))", "10", "0"}},
                     {{SettingKind::RepeatTime, 9},
                      {"Repeat time (Tx frame (trailer))", "0", "7"}},
                     {{SettingKind::StartDelay, 9},
                      {"Start delay (Tx frame (trailer))", "0", "3"}},
                     {{SettingKind::MaskBox, 0}, {"Frame mask (Engine Speed)", "on", "off"}},
                     {{SettingKind::MaskBox, 17},
                      {"Frame mask (reserved bit 17)", "on", "off"}},
                     {{SettingKind::FuelCalibration, 0},
                      {"Fuel consumption calibration", "1.000000", "0.500000"}},
                     {{SettingKind::Separator, 0}, {"Field separator", ",", ";"}},
                     {{SettingKind::Prefix, 0}, {"Prefix", "[NULL]", ">"}},
                     {{SettingKind::Suffix, 0}, {"Suffix", "[CR][LF]", "[LF]"}}}}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

// Indexes count from zero for mask boxes and frames alike, so start delay 0 is the Readable table.
// The speed calibration is named here because none of the cases above lists it as a difference.
TEST(ConfigurationCompare, NamesEveryMaskBoxByItsCaption)
{
    EXPECT_EQ(SettingName({SettingKind::MaskBox, 1}), "Frame mask (Acc. pedal & Engine Load)");
    EXPECT_EQ(SettingName({SettingKind::MaskBox, 16}), "Frame mask (Total Fuel High Resolution)");
    EXPECT_EQ(SettingName({SettingKind::SpeedCalibration, 0}), "Speed calibration");
    EXPECT_EQ(SettingName({SettingKind::StartDelay, 0}), "Start delay (Readable table)");
}

}  // namespace
}  // namespace tv
