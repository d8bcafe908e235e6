/*
 * Checks the way of a configuration to disk and back: formatting, replacing the file, reading it,
 * turning its line ends into the CR LF that the parser expects, and applying the result. The tests
 * on disk each work in a temporary folder of their own and also cover links, file modes and paths
 * that must be refused. The remaining ones check pure functions, namely the conversion of line
 * ends, the suggested file name and the name used for saving.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <vector>

#include "app/SettingsFile.h"
#include "config/ConfigurationFile.h"
#include "support/TestPlatform.h"
#include "config/ConfigurationPrint.h"
#include "config/ConfigurationWriter.h"
#include "config/SettingsPageModel.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Every control away from both the start-up and the default state.
DeviceConfiguration EveryControlChanged()
{
    DeviceConfiguration c = StartupConfiguration();
    for (int k = 1; k <= FrameCount; ++k) {
        c.frameEnabled[static_cast<std::size_t>(k - 1)] = k != 4;
        // Frame 4 is the one disabled frame, and its time is "0" to match: the saved lines carry
        // ten repeat times but no separate enabled flag. The others get 3, 6, 9, 15 and so on, so
        // that swapped frames would be noticed.
        c.repeatTime[static_cast<std::size_t>(k - 1)] = k == 4 ? "0" : std::to_string(k * 3);
        c.startDelay[static_cast<std::size_t>(k - 1)] = std::to_string(-k);
    }
    c.canRateIndex = 0;
    c.autoBaud = true;
    c.uartRateIndex = 3;
    c.handshake = true;
    // The hidden boxes too: each reads back the bit it wrote.
    for (int box = 0; box < MaskBoxCount; ++box)
        c.mask[static_cast<std::size_t>(box)] = box % 3 == 0;
    // Both coefficients have six decimals, the form in which calibration values come back. A
    // shorter text such as 0.5 would return as 0.500000 and break the comparison.
    c.speedCalibration = "0.123456";
    c.fuelCalibration = "1.999999";
    c.separator = "\t";
    c.prefix = "[CR]\xE2\x86\x92,x";  // "[CR]→,x"
    c.suffix = "";
    c.version = "ver,HW2_SW1_v3.4.44-sha9";
    return c;
}

TEST(ConfigurationFile, RoundTripRestoresEveryControl)
{
    const DeviceConfiguration saved = EveryControlChanged();
    // Loading starts from a configuration that differs from the saved one, so a setting that the
    // file fails to restore shows up as a difference.
    DeviceConfiguration loaded = StartupConfiguration();
    const ParsedConfigurationDump parsed = ParseConfigurationFile(FormatConfigurationFile(saved));
    EXPECT_TRUE(parsed.unreadLines.empty());
    ApplyConfigurationDump(parsed, loaded);
    EXPECT_EQ(loaded, saved);
}

class ConfigurationFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random number keeps test runs that share the temporary folder from using the same
        // directory.
        folder =
            fs::temp_directory_path() / ("tv-config-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override { test::RemoveAll(folder); }

    fs::path folder;
};

TEST_F(ConfigurationFileOnDisk, SavedFileLoadsBack)
{
    const DeviceConfiguration saved = EveryControlChanged();
    // The name is given as UTF-8 bytes with accented letters, so the test also covers paths
    // outside ASCII.
    const fs::path path = folder / PathFromUtf8("\xC3\xA9t\xC3\xA9.orx");
    ReplaceFileAtomically(path, FormatConfigurationFile(saved));
    DeviceConfiguration loaded = DefaultConfiguration();
    ApplyConfigurationDump(ParseConfigurationFile(ReadConfigurationFile(path)), loaded);
    EXPECT_EQ(loaded, saved);
}

// Saving over a file keeps its mode; saving to a link writes the file it leads to, and the link
// stays a link. Nothing but the written files is left behind.
TEST_F(ConfigurationFileOnDisk, ReplacingKeepsTheModeAndWritesThroughLinks)
{
    struct Case {
        const char* name;
        // Prepares the case's folder and returns the file whose content must change. For a link
        // this is the final target and not the path that is saved to.
        std::function<fs::path(const fs::path& dir)> make;  // returns the file that gets written
        fs::path saveAs;
        bool link = false;
    };
    const auto file = [](const fs::path& path, fs::perms mode) {
        // The temporary stream closes at the end of this statement. The mode is set only
        // afterwards, since a file that is already read-only, as with 0444, could not normally be
        // opened for writing.
        std::ofstream(path, std::ios::binary) << "old";
        fs::permissions(path, mode, fs::perm_options::replace);
        return path;
    };
    const Case cases[] = {
        {"plain file", [&](const fs::path& d) { return file(d / "a.orx", fs::perms(0640)); },
         "a.orx"},
        {"read-only file", [&](const fs::path& d) { return file(d / "a.orx", fs::perms(0444)); },
         "a.orx"},
        {"relative link",
         [&](const fs::path& d) {
             fs::create_directory(d / "real");
             // The target is relative to the folder of the link, not to the working directory, so
             // the save has to resolve it from there.
             fs::create_symlink("real/a.orx", d / "link.orx");
             return file(d / "real" / "a.orx", fs::perms(0600));
         },
         "link.orx", true},
        {"link to a link",
         [&](const fs::path& d) {
             fs::create_symlink(d / "a.orx", d / "first.orx");
             fs::create_symlink("first.orx", d / "link.orx");
             return file(d / "a.orx", fs::perms(0604));
         },
         "link.orx", true},
        {"link to no file yet",
         [&](const fs::path& d) {
             // The link leads to a file that does not exist yet. Saving must create new.orx and
             // leave the link in place.
             fs::create_symlink("new.orx", d / "link.orx");
             return d / "new.orx";
         },
         "link.orx", true},
    };
    const bool links = test::SymlinksWork(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.link && !links)
            continue;
        const fs::path dir = folder / c.name;
        fs::create_directory(dir);
        const fs::path written = c.make(dir);
        // The existence, the mode and the folder's content are all recorded before the save,
        // because afterwards there is nothing left to compare with.
        const bool existed = fs::exists(written);
        const fs::perms mode = existed ? fs::status(written).permissions() : fs::perms::none;
        std::vector<fs::path> before;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            before.push_back(entry.path());

        ReplaceFileAtomically(dir / c.saveAs, "new");

        // Reads the target directly. Had the save replaced the link with a plain file, the target
        // would still hold "old" or be missing.
        std::ifstream in(written, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
        if (existed) {
            EXPECT_EQ(fs::status(written).permissions(), mode);
        }
        // The two names differ only in the link cases, so plain files skip this check.
        if (c.saveAs != written.filename()) {
            EXPECT_TRUE(fs::is_symlink(dir / c.saveAs));
        }
        std::vector<fs::path> after;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            after.push_back(entry.path());
        // A target that is created by the save is the only new entry allowed. A leftover temporary
        // file would make the lists differ.
        if (!existed)
            before.push_back(written);
        // Directory iteration has no defined order, so both lists are sorted before they are
        // compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
    // The skip comes after the loop, so the plain file cases are checked even where links cannot
    // be made.
    if (!links)
        GTEST_SKIP() << "symbolic links cannot be made here: only the plain files were replaced";
}

TEST_F(ConfigurationFileOnDisk, ALinkLoopIsRefusedAndLeftAlone)
{
    TV_SKIP_WITHOUT_SYMLINKS(folder);
    fs::create_symlink("b.orx", folder / "a.orx");
    fs::create_symlink("a.orx", folder / "b.orx");
    // The two links lead to each other, so following them never reaches a file. The save must
    // throw, and both links must keep their targets.
    EXPECT_THROW(ReplaceFileAtomically(folder / "a.orx", "new"), std::runtime_error);
    EXPECT_EQ(fs::read_symlink(folder / "a.orx"), "b.orx");
    EXPECT_EQ(fs::read_symlink(folder / "b.orx"), "a.orx");
}

TEST_F(ConfigurationFileOnDisk, LfOnlyFileLoadsLikeCrLf)
{
    std::string text = FormatConfigurationFile(EveryControlChanged());
    std::string lfOnly;
    for (char c : text) {
        // Dropping every CR removes only line ends here, because the prefix holds its carriage
        // return as the text [CR] and not as a raw character.
        if (c != '\r')
            lfOnly += c;
    }
    std::ofstream(folder / "lf.orx", std::ios::binary) << lfOnly;
    EXPECT_EQ(ReadConfigurationFile(folder / "lf.orx"), text);
}

TEST_F(ConfigurationFileOnDisk, ReadFailuresGiveTheReason)
{
    // Turns the outcome into a text that can be compared. A read that succeeds gives "no error",
    // which matches none of the expected reasons.
    const auto reason = [](const fs::path& path) {
        try {
            ReadConfigurationFile(path);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(reason(folder / "missing.orx"), "Cannot read \"" + (folder / "missing.orx").string() +
                                                  "\": No such file or directory");
    EXPECT_EQ(reason(folder), "Cannot read \"" + folder.string() + "\": Is a directory");
    // One byte above the limit is the smallest size that must be refused.
    std::ofstream(folder / "big.orx", std::ios::binary)
        << std::string(MaxConfigurationFileSize + 1, 'x');
    EXPECT_NE(reason(folder / "big.orx").find("too large"), std::string::npos);
}

// A pipe (which would hold the open until a writer comes) and an endless device are refused
// before they are opened.
TEST_F(ConfigurationFileOnDisk, PipesAndDevicesAreRefusedUnopened)
{
    TV_SKIP_WITHOUT_FIFOS();
    ASSERT_TRUE(test::MakeFifo(folder / "pipe.orx"));
    for (const fs::path& path : {folder / "pipe.orx", fs::path("/dev/zero")}) {
        try {
            ReadConfigurationFile(path);
            // Reached only if the read returned without throwing.
            ADD_FAILURE() << path << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Cannot read \"" + path.string() + "\": it is not a plain file");
        }
    }
}

TEST(ConfigurationFile, FileBytesToParserText)
{
    // An LF without a CR gets one, and a last line without an end is completed. A CR that does not
    // stand directly before an LF is content and stays: "sfx,\r" therefore gains a full CR LF and
    // ends in two CRs. Empty input stays empty and gains no line.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"a\rb\n", "a\rb\r\n"},
        {"a\r\r\n", "a\r\r\n"},
        {"sfx,\r", "sfx,\r\r\n"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ConfigurationTextFromFileBytes(bytes), text);
}

TEST(ConfigurationFile, SuggestedName)
{
    std::vector<int> asked;
    const std::vector<int> answers = {42, 7, 999};
    // Records each upper bound and hands out the prepared answers in turn. There are three answers
    // for the three expected calls.
    const auto random = [&](int upper) {
        asked.push_back(upper);
        return answers[asked.size() - 1];
    };
    // The numbers are joined without padding: 42, 7 and 999 give 427999.
    EXPECT_EQ(SuggestedConfigurationFileName(random), "427999.orx");
    EXPECT_EQ(asked, (std::vector<int>{99, 999, 999}));
    // Results outside the range are clamped. Doubling the bounds gives 198, 1998 and 1998, which
    // become 99, 999 and 999, and in the next check -5 becomes 0 three times.
    EXPECT_EQ(SuggestedConfigurationFileName([](int upper) { return upper * 2; }), "99999999.orx");
    EXPECT_EQ(SuggestedConfigurationFileName([](int) { return -5; }), "000.orx");
}

TEST(ConfigurationFile, SaveName)
{
    // The name is kept only if the first ".orx" in the file name is also its end. Otherwise ".orx"
    // is appended, so "a.orx.orx" gains a third one. The search is case-sensitive, which is why
    // "NAME.ORX" is extended as well.
    const std::pair<const char*, const char*> cases[] = {
        {"/cfg/setup.orx", "/cfg/setup.orx"},
        {"/cfg/my.orx.txt", "/cfg/my.orx.txt.orx"},
        {"/cfg/a.orx.bak", "/cfg/a.orx.bak.orx"},
        {"/cfg/a.orx.orx", "/cfg/a.orx.orx.orx"},  // the first ".orx" decides
        {"/cfg/name.txt", "/cfg/name.txt.orx"},
        {"/cfg/NAME.ORX", "/cfg/NAME.ORX.orx"},
        {"/cfg/setup", "/cfg/setup.orx"},
        {"/x.orx/setup.orx", "/x.orx/setup.orx"},  // only the file name counts
        {"C:\\cfg\\my.orx.txt", "C:\\cfg\\my.orx.txt.orx"},
        {"setup.orx", "setup.orx"},
    };
    for (const auto& [chosen, used] : cases)
        EXPECT_EQ(ConfigurationSaveName(chosen), used);
}

}  // namespace
}  // namespace tv
