/*
 * Checks the functions behind the online features that turn text into decisions or into other
 * text, without a window, network or device. They read a bootloader greeting, compare dotted
 * versions, build installer addresses, filter the firmware list and word the messages. Each takes
 * plain values and returns its result, so the tests share no state and can run in any order. Much
 * of the input stands for what a server might send by mistake: error pages, other forms of
 * version, names with a path. The expected texts hold the program's own version, V1.27, and have
 * to change with it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "update/Bootloader.h"
#include "update/FirmwareList.h"
#include "update/OnlineVersions.h"

namespace tv {
namespace {

TEST(BootloaderGreeting, GenerationIsTheHighNibbleOfTheSecondByte)
{
    for (int generation = 0; generation <= 15; ++generation) {
        // Built from single characters because the third byte is zero, which would end a string
        // literal. From generation 8 on, the second byte is negative where char is signed, so the
        // reader must treat it as unsigned: 15 gives F5.
        const std::string reply{'K', static_cast<char>(generation << 4 | 0x05), '\0', '\x01', 'x'};
        const BootloaderGreeting greeting = ReadBootloaderGreeting(reply);
        EXPECT_EQ(greeting.generation, generation);
    }
    // The length 5 is given because of the zero byte inside. The log shows the first four bytes
    // only; the fifth, 02, is left out.
    EXPECT_EQ(ReadBootloaderGreeting(std::string("K\x35\x00\x01\x02", 5)).logMessage,
              "DEVICE version is : 4B 35 00 01");
}

TEST(BootloaderGreeting, ShortGreetingShowsWhatCameAndMayLackTheGeneration)
{
    EXPECT_EQ(ReadBootloaderGreeting("K\xF0").logMessage, "DEVICE version is : 4B F0");
    EXPECT_EQ(ReadBootloaderGreeting("K\xF0").generation, 15);
    EXPECT_EQ(ReadBootloaderGreeting("K").logMessage, "DEVICE version is : 4B");
    // The generation is in the second byte, so a single byte gives no value at all, which is not
    // the same as generation 0.
    EXPECT_EQ(ReadBootloaderGreeting("K").generation, std::nullopt);
    EXPECT_EQ(ReadBootloaderGreeting("").generation, std::nullopt);
}

TEST(ApplicationVersion, OnlyANewerVersionAsks)
{
    EXPECT_EQ(TrimBlanksAndControls(" \tV1.27\r\n"), "V1.27");
    EXPECT_FALSE(OffersApplicationUpdate(TrimBlanksAndControls("V1.27\r\n")));
    // All newer than V1.27: 100 is more than 27 as a number, V2 wins in its first part, and
    // V1.27.1 has a part more. Line ends around the text are trimmed first.
    for (const char* published : {"V1.28", "V1.100", "V2", "V1.27.1", "\r\nV1.28\r\n"})
        EXPECT_TRUE(OffersApplicationUpdate(TrimBlanksAndControls(published))) << published;
    // older, equal, another prefix, garbled, an error page, nothing, too long to be a version
    for (const char* published : {"V1.26", "V1.27.0", "V01.027", "v1.28", "1.28", "V1.28a",
                                  "V1..28", "V1.28 beta", "<html>404</html>", "",
                                  "V1.28.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0"})
        EXPECT_FALSE(OffersApplicationUpdate(TrimBlanksAndControls(published))) << published;
    EXPECT_EQ(ApplicationUpdateQuestion("V1.28"),
              "New version available : V1.28\r\nDo you want to download the latest version ?");
}

// Incomparable is kept apart from NotNewer so that a caller can tell "nothing new" from "not
// known".
struct OrderCase {
    const char* published;
    VersionOrder order;
};

// Two versions of one form compare; a published text of another form, or no version at all,
// cannot be compared with the program's, and is not taken for "not newer".
TEST(ApplicationVersion, ComparesOnlyVersionsOfOneForm)
{
    // V01.027 equals V1.27, since leading zeros do not count. v1.27 has the same numbers but a
    // small "v", which makes it another form and not an equal version.
    const OrderCase cases[] = {
        {"V1.28", VersionOrder::Newer},         {"V1.27.1", VersionOrder::Newer},
        {"V1.27", VersionOrder::NotNewer},      {"V1.26", VersionOrder::NotNewer},
        {"V01.027", VersionOrder::NotNewer},    {"v1.28", VersionOrder::Incomparable},
        {"1.28", VersionOrder::Incomparable},   {"v1.27", VersionOrder::Incomparable},
        {"V1.28a", VersionOrder::Incomparable}, {"<html>404</html>", VersionOrder::Incomparable},
        {"", VersionOrder::Incomparable},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(CompareVersions(c.published, ApplicationVersionText), c.order) << c.published;
}

// Each control character becomes one blank, so the line end after "<html>" turns into two. The
// page is cut after 32 characters and "..." is added, which keeps the message short whatever the
// server sends.
TEST(ApplicationVersion, TextsThatCannotBeComparedAreBothShown)
{
    EXPECT_EQ(IncomparableVersionMessage("v1.28"),
              "The version published on the server, \"v1.28\", cannot be compared with "
              "Tarnivolator V1.27, so whether it is newer is not known.");
    // a page instead of a version: on one line, and cut short
    EXPECT_EQ(IncomparableVersionMessage("<html>\r\n<body>Not here, try the other server</body>"),
              "The version published on the server, \"<html>  <body>Not here, try the ...\", "
              "cannot be compared with Tarnivolator V1.27, so whether it is newer is not known.");
}

// {version} is replaced by the published text as it is, {number} by the same text without a
// leading "V" or "v".
constexpr const char* WindowsSetup = "Tarnivolator_setup_{version}.exe";
constexpr const char* DebianPackage = "tarnivolator_{number}_amd64.deb";

TEST(ApplicationVersion, InstallerAddressIsPercentEncoded)
{
    EXPECT_EQ(InstallerUrl("http://example.test", "V1.28", WindowsSetup),
              "http://example.test/Tarnivolator/Tarnivolator_setup_V1.28.exe");
    // Letters, digits and ". _ ~ -" stay; every other byte is encoded, so the accented letter
    // gives two codes, C3 and A9. With "/" as %2F, a published text cannot add a folder to the
    // address.
    EXPECT_EQ(InstallerUrl("http://example.test", "V 2/../x?y#z%\xC3\xA9~_-", WindowsSetup),
              "http://example.test/Tarnivolator/"
              "Tarnivolator_setup_V%202%2F..%2Fx%3Fy%23z%25%C3%A9~_-.exe");
    EXPECT_EQ(InstallerUrl("http://example.test", "V1/../x", DebianPackage),
              "http://example.test/Tarnivolator/tarnivolator_1%2F..%2Fx_amd64.deb");
}

// The package's name carries the version as the package does, without the "V".
TEST(ApplicationVersion, TheDebianPackageIsNamedAsTheDebianToolsNameIt)
{
    EXPECT_EQ(InstallerUrl("http://example.test", "V1.28", DebianPackage),
              "http://example.test/Tarnivolator/tarnivolator_1.28_amd64.deb");
    EXPECT_EQ(InstallerUrl("http://example.test", "v2.0.1", DebianPackage),
              "http://example.test/Tarnivolator/tarnivolator_2.0.1_amd64.deb");
    EXPECT_EQ(InstallerUrl("http://example.test", "1.30", DebianPackage),
              "http://example.test/Tarnivolator/tarnivolator_1.30_amd64.deb");
    // Both marks may stand in one pattern. A mark that is not known stays as written.
    EXPECT_EQ(InstallerUrl("http://example.test", "V1.28", "{number}/{version}/{other}"),
              "http://example.test/Tarnivolator/1.28/V1.28/{other}");
}

TEST(FirmwareVersion, IsTakenFromTheVersionLine)
{
    // The result runs from the "v" of "_v" up to "-sha", without the underscore and without what
    // follows.
    EXPECT_EQ(DeviceFirmwareVersion("ver,FMS_v3.4.44-sha1a2b3c"), "v3.4.44");
    EXPECT_EQ(DeviceFirmwareVersion("ver,FMS_v3.4.44"), std::nullopt);
    EXPECT_EQ(DeviceFirmwareVersion("ver,FMS v3.4.44-sha1"), std::nullopt);
    // the first of each; a "-sha" in front of the "_v" leaves nothing
    EXPECT_EQ(DeviceFirmwareVersion("a_v1-sha_v2-sha"), "v1");
    // Both marks are present, so the result is an empty text and not nullopt. An empty version is
    // never newer or older than another, so nothing is offered for it.
    EXPECT_EQ(DeviceFirmwareVersion("-sha_v1"), "");
}

struct NewerCase {
    const char* published;
    const char* device;
    bool newer;
};

class FirmwareComparisonTest : public ::testing::TestWithParam<NewerCase> {};

TEST_P(FirmwareComparisonTest, ComparesDottedNumbersAsNumbers)
{
    EXPECT_EQ(IsNewerFirmware(GetParam().published, GetParam().device), GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, FirmwareComparisonTest,
    ::testing::Values(NewerCase{"v3.4.45", "v3.4.44", true},
                      NewerCase{"v3.4.100", "v3.4.44", true},
                      NewerCase{"v3.4.44", "v3.4.44", false},
                      NewerCase{"v3.4.43", "v3.4.44", false},
                      NewerCase{"v3.4.44\r\n", "v3.4.44", false},
                      NewerCase{"v3.4.45\n", "v3.4.44", true},
                      NewerCase{"v3.5", "v3.4.44", true},
                      NewerCase{"v3.4", "v3.4.0", false},
                      NewerCase{"v3.4.0.1", "v3.4", true},
                      NewerCase{"v03.04.044", "v3.4.44", false},
                      NewerCase{"v100000000000000000000000.1", "v99999999999999999999999.9", true},
                      NewerCase{"3.4.45", "3.4.44", true},
                      // a garbled text on either side is never newer
                      NewerCase{"v4.0-beta", "v3.4.44", false},
                      NewerCase{"v3.4.100-rc", "v3.4.44", false},
                      NewerCase{"<html>v9.9.9</html>", "v3.4.44", false},
                      NewerCase{"V3.4.45", "v3.4.44", false},
                      NewerCase{"", "v3.4.44", false},
                      NewerCase{"v3.4.44", "", false},
                      NewerCase{"v9.9.9", "vX", false},
                      NewerCase{"v1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1", "v1", false}));

TEST(FirmwareVersion, MessageNamesTheVersionAndTheAddress)
{
    EXPECT_EQ(NewFirmwareMessage("v3.4.45", "help@example.test"),
              "New firmware version available : v3.4.45\r\nPlease contact us at e-mail : "
              "help@example.test");
}

// The raw split keeps blanks, line ends and empty entries, so n commas always give n + 1 entries,
// and an empty text gives one empty entry. Trimming and refusing come later, in
// FirmwareListEntries.
TEST(FirmwareList, SplitsAtEveryComma)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(SplitFirmwareList("a.upd,b.upd"), (List{"a.upd", "b.upd"}));
    EXPECT_EQ(SplitFirmwareList("a.upd,,b.upd,"), (List{"a.upd", "", "b.upd", ""}));
    EXPECT_EQ(SplitFirmwareList(" a.upd, b.upd\r\n"), (List{" a.upd", " b.upd\r\n"}));
    EXPECT_EQ(SplitFirmwareList(""), (List{""}));
}

TEST(FirmwareList, EntriesAreTrimmedAndOnlySafeNamesListed)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(FirmwareListEntries("a.upd,b.upd"), (List{"a.upd", "b.upd"}));
    EXPECT_EQ(FirmwareListEntries(" a.upd ,\r\nb.upd\r\n,,\t,c.upd,"),
              (List{"a.upd", "b.upd", "c.upd"}));
    // Trimming works on the ends only, so the line end inside "a\nb.upd" stays and the name is
    // refused rather than joined or split.
    EXPECT_EQ(FirmwareListEntries("../x.upd,ok.upd,/etc/passwd,C:\\y.upd,a\nb.upd"),
              (List{"ok.upd"}));
    EXPECT_EQ(FirmwareListEntries(""), (List{}));
    EXPECT_EQ(FirmwareListEntries("\r\n"), (List{}));
}

TEST(FirmwareList, AListWithNoUsableNameSaysWhy)
{
    // Four of the five names are refused. Entries that are blank after trimming are not names and
    // do not count, as the next two checks show.
    EXPECT_EQ(CountRefusedFirmwareNames("../x.upd,ok.upd,/etc/passwd,C:\\y.upd,a\nb.upd"), 4u);
    EXPECT_EQ(CountRefusedFirmwareNames(" a.upd ,\r\n,,\t,"), 0u);
    EXPECT_EQ(CountRefusedFirmwareNames(""), 0u);
    EXPECT_EQ(EmptyFirmwareListText(0), "No firmware is published.");
    EXPECT_EQ(EmptyFirmwareListText(1),
              "The firmware list holds no usable file name: 1 name was refused.");
    EXPECT_EQ(EmptyFirmwareListText(3),
              "The firmware list holds no usable file name: 3 names were refused.");
}

TEST(DownloadProgress, SizesAndPercentage)
{
    // A total of -1 means that the length is not known, so no share is shown. Numbers are cut, not
    // rounded: 1023 of 2048 is 49.95 percent and shows 49, and 1048575 bytes show 1023.9 KiB, not
    // 1024.0. More bytes than announced stop at 100 percent.
    const struct {
        std::int64_t received, total;
        const char* text;
    } cases[] = {
        {0, -1, "Downloading fw.upd\n0 bytes"},
        {1, 10, "Downloading fw.upd\n1 byte of 10 bytes (10 %)"},
        {1023, 2048, "Downloading fw.upd\n1023 bytes of 2.0 KiB (49 %)"},
        {1075, 1048576, "Downloading fw.upd\n1.0 KiB of 1.0 MiB (0 %)"},
        {1048575, 1048576, "Downloading fw.upd\n1023.9 KiB of 1.0 MiB (99 %)"},
        {33554432, 33554432, "Downloading fw.upd\n32.0 MiB of 32.0 MiB (100 %)"},
        {5000, 4000, "Downloading fw.upd\n4.8 KiB of 3.9 KiB (100 %)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadProgressText("fw.upd", c.received, c.total), c.text) << c.received;
    // A total of zero gives 0 instead of a division by zero.
    EXPECT_EQ(DownloadPercent(50, 0), 0);
    EXPECT_EQ(DownloadPercent(-5, 100), 0);
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // Multiplying such a count by 100 would overflow 64 bits, so the share must be found another
    // way. The next check keeps 100 percent for a complete transfer: one byte short is still 99.
    EXPECT_EQ(DownloadPercent(huge / 2, huge), 50);
    EXPECT_EQ(DownloadPercent(huge - 1, huge), 99);
}

TEST(FirmwareList, RefusesNamesThatLeaveTheFolder)
{
    // Blanks, brackets, single dots inside the name and UTF-8 letters are all allowed.
    for (const char* name : {"fw_3.4.45.upd", "FMS v3 (new).upd", "a.b.upd", "\xC3\xA9.upd"})
        EXPECT_TRUE(IsSafeFirmwareFileName(name)) << name;
    // Backslashes and drive letters are refused on every system, not just on Windows. Two dots in
    // a row are refused anywhere, even in "x..upd", and so are control characters, so a name must
    // be trimmed before it is tested.
    for (const char* name : {"", ".", "..", "../x.upd", "a/b.upd", "a\\b.upd", "/etc/passwd",
                             "\\\\server\\x.upd", "C:x.upd", "C:\\x.upd", "x..upd", "a\nb.upd",
                             "b.upd\r\n", "a\tb", "a\x7F"})
        EXPECT_FALSE(IsSafeFirmwareFileName(name)) << name;
}

}  // namespace
}  // namespace tv
