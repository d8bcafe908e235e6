// set then verify, and get, against a simulated device: the device ends up holding exactly what
// the file says, 8-bit texts and reserved mask bits included, and what the device holds is printed
// and compared as it stands.
#include "cli/CliFixture.h"

// Its own namespace: the test files of a binary are compiled together.
namespace tv::test::roundtrip {
namespace {

// Only the first occurrence changes. `from` must occur in `text`: otherwise find gives npos and
// std::string::replace throws std::out_of_range, so a case that no longer matches its base text
// fails instead of running unaltered.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// What the device hears of `set GoodFile`, after its "#FMS" and "#CFG".
const std::string GoodCommands =
    "#sbaud,115200,0\r\n#cbaud,500000,1\r\n#sint,5,0,1,0,0,0,0,0,0,2\r\n"
    "#soff,1,2,3,4,5,6,7,8,9,10\r\n#mask,00FFFF01\r\n#calib,1.030000,0.980000\r\n"
    "#spt,;\r\n#pfx,\r\n#sfx,%0D%0A\r\n#SAVE\r\n#RESET\r\n";

// One variation of GoodFile and the commands expected for it. The pairs are applied in order, each
// to the result of the one before; empty lists leave the base texts as they are.
struct FileCase {
    // Also the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::vector<std::pair<std::string, std::string>> lines;     // GoodFile's line, the file's
    std::vector<std::pair<std::string, std::string>> commands;  // GoodCommands' line, the sent
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in FileCase's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetThenVerify : public CliFixture, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SetThenVerify, LeavesTheDeviceHoldingTheFile)
{
    Serve();
    std::string file = GoodFile;
    for (const auto& [from, to] : GetParam().lines)
        file = Replaced(file, from, to);
    std::string commands = GoodCommands;
    for (const auto& [from, to] : GetParam().commands)
        commands = Replaced(commands, from, to);
    const QString path = InFolder("golden.orx");
    WriteFile(path, file);

    const CliRun set = Run({"set", "--port", Port(), path});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    const std::string heard = Received();
    // Skips the six bytes of "#CFG\r\n" and compares all that follows, so a missing, extra or
    // reordered command fails as well as a wrong value.
    const std::size_t at = heard.find("#CFG\r\n");
    ASSERT_NE(at, std::string::npos) << heard;
    EXPECT_EQ(heard.substr(at + 6), commands);
    // The commands end with #RESET, so verify starts only after the device is back in FMS Mode.
    ASSERT_TRUE(BackInFmsMode());

    const CliRun verify = Run({"verify", "--port", Port(), path});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    EXPECT_EQ(verify.out, "matches " + path.toStdString() + "\n");
}

// The masks are hexadecimal: from 00FFFF01 to 00F1FF01 the byte of bits 16 to 23 goes from FF to
// F1, which clears bits 17 to 19 and leaves bit 16 set. In the 8-bit case the file's brackets and
// [CR][LF] become bare text and %0D%0A on the wire, while bytes such as E9 pass unchanged. A \x
// escape takes in every hexadecimal digit after it, so the character that follows one must not be
// such a digit.
INSTANTIATE_TEST_SUITE_P(
    Files, SetThenVerify,
    ::testing::Values(
        FileCase{"asGiven", {}, {}},
        FileCase{"reservedBits17To19Clear",
                 {{"mask,00FFFF01", "mask,00F1FF01"}},
                 {{"#mask,00FFFF01", "#mask,00F1FF01"}}},
        FileCase{"reservedBitsClear",
                 {{"mask,00FFFF01", "mask,0001FFFF"}},
                 {{"#mask,00FFFF01", "#mask,0001FFFF"}}},
        FileCase{"everyMaskBitClear",
                 {{"mask,00FFFF01", "mask,00000000"}},
                 {{"#mask,00FFFF01", "#mask,00000000"}}},
        FileCase{"eightBitTexts",
                 {{"spt,[;]", "spt,[\xE9]"},
                  {"pfx,[NULL]", "pfx,\xA7\xE9"},
                  {"sfx,[CR][LF]", "sfx,\xB0[CR][LF]"}},
                 {{"#spt,;", "#spt,\xE9"}, {"#pfx,", "#pfx,\xA7\xE9"},
                  {"#sfx,%0D%0A", "#sfx,\xB0%0D%0A"}}}),
    [](const auto& info) { return std::string(info.param.name); });


using CliDeviceValuesTest = CliFixture;

// Compared with the whole of standard error, so any further warning fails the tests too.
const std::string OutsideWarning =
    "warning: These values were read as they stand, although the Settings page's rules would not "
    "take them: Speed calibration: 2.500000 (the page takes 0.000001 .. 1.999999)\n";

TEST_F(CliDeviceValuesTest, GetAndVerifyTakeValuesOutsideThePagesRulesAsTheDeviceHoldsThem)
{
    sim::DeviceOptions options = ConfiguredDevice();
    options.config.speedCalibration = 2.5;
    Serve(options);
    const CliRun get = Run({"get", "--port", Port()});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    // Apart from the calibration, the output differs from GoodFile only in its empty second line,
    // where the device's version line stands.
    EXPECT_EQ(get.out, Replaced(Replaced(GoodFile, "calib,1.030000", "calib,2.500000"),
                                "Configuration Mode\r\n\r\n",
                                "Configuration Mode\r\nver,ORVEX-FMS_HW3_v3.4.44-sha8c1f2d7\r\n"));
    EXPECT_EQ(get.err, OutsideWarning);

    // The page would take the file's 1.0; the device holds 2.5.
    const QString path = InFolder("golden.orx");
    // Only the calibration differs, so verify must print exactly one line; the version line that
    // GoodFile lacks does not count as a difference.
    WriteFile(path, Replaced(GoodFile, "calib,1.030000", "calib,1.000000"));
    const CliRun verify = Run({"verify", "--port", Port(), path});
    EXPECT_EQ(verify.exitCode, 1) << verify.err;
    EXPECT_EQ(verify.out, "Speed calibration: device \"2.500000\", file \"1.000000\"\n");
    EXPECT_EQ(verify.err, OutsideWarning);
}

// JSON carries each of the device's bytes as the character of the same value.
TEST_F(CliDeviceValuesTest, GetAsJsonCarriesTheDevicesBytes)
{
    sim::DeviceOptions options = ConfiguredDevice();
    options.config.prefix = "caf\xE9";
    Serve(options);
    const CliRun get = Run({"get", "--port", Port(), "--json"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(get.out)).object();
    // Byte E9 becomes U+00E9, which is C3 A9 in UTF-8.
    EXPECT_EQ(object["prefix"].toString(), QString::fromUtf8("caf\xC3\xA9"));
}

TEST_F(CliDeviceValuesTest, GetAndVerifyWaitForTheEndOfTheDumpsLastLine)
{
    sim::DeviceOptions options = ConfiguredDevice();
    // The suffix is itself a line feed: taken for the end of its line, it would be read as an
    // empty suffix.
    options.config.suffix = "\n";
    options.dumpEndDelayMs = 700;
    Serve(options);
    const CliRun get = Run({"get", "--port", Port()});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_TRUE(get.out.ends_with("\r\nsfx,[LF]\r\n")) << get.out;
    EXPECT_EQ(get.err, "");

    const QString path = InFolder("golden.orx");
    WriteFile(path, GoodFile);
    ASSERT_TRUE(BackInFmsMode());
    const CliRun verify = Run({"verify", "--port", Port(), path});
    EXPECT_EQ(verify.exitCode, 1) << verify.err;
    EXPECT_EQ(verify.out, "Suffix: device \"[LF]\", file \"[CR][LF]\"\n");
}

TEST_F(CliDeviceValuesTest, ADumpWhoseLastLineNeverEndsIsAnError)
{
    sim::DeviceOptions options = ConfiguredDevice();
    options.dumpEndDelayMs = -1;
    Serve(options);
    const CliRun get = Run({"get", "--port", Port()});
    EXPECT_EQ(get.exitCode, 1);
    // Not even the lines that were read are printed, so redirected output never holds part of a
    // configuration.
    EXPECT_EQ(get.out, "");
    EXPECT_EQ(get.err,
              "error: The device's configuration could not be read whole, so nothing was "
              "printed; these lines could not be read: \"sfx,\"\n");
}

}  // namespace
}  // namespace tv::test::roundtrip
