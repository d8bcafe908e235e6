#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "app/Platform.h"
#include "app/SettingsFile.h"
#include "app/SettingsPlace.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// One row of the table; location lists the program's folder, the current folder, the data folder
// and the install folders, in that order.
struct PlaceCase {
    const char* name;
    ProgramLocation location;
    bool writable;
    bool dataFolder;
};

const fs::path Data = "/home/user/.local/share/Tarnivolator";

const fs::path AppData = "C:/Users/user/AppData/Roaming/Tarnivolator";
const std::vector<fs::path> ProgramFiles = {"C:/Program Files", "C:/Program Files (x86)"};

const PlaceCase PlaceCases[] = {
    {"BuildFolderKeepsTheCurrentFolder", {"/src/build", "/tmp/run", Data, {"/usr/bin"}, {}}, true,
     false},
    {"InstalledEvenWhenWritable", {"/usr/bin", "/root", Data, {"/usr/local/bin", "/usr/bin"}, {}},
     true, true},
    {"InstalledNamedWithASeparator", {"/usr/local/bin/", "/", Data, {"/usr/local/bin"}, {}}, true,
     true},
    {"InstalledNamedUntidily", {"/usr/./local//bin", "/", Data, {"/usr/local/bin/"}, {}}, true,
     true},
    {"ReadOnlyFolder", {"/opt/tarnivolator", "/home/user", Data, {"/usr/bin"}, {}}, false, true},
    {"ReadOnlyWithoutADataFolderStaysAsBefore", {"/opt/t", "/home/user", "", {"/usr/bin"}, {}},
     false, false},
    {"AFolderBelowTheInstallIsNotTheInstall", {"/usr/bin/x", "/", Data, {"/usr/bin"}, {}}, true,
     false},
    {"AnEmptyInstallFolderMatchesNothing", {"/src/build", "/tmp", Data, {""}, {}}, true, false},
    // Windows: Program Files may be writable (to an administrator, under Wine) and is still an
    // install.
    {"ProgramFilesEvenWhenWritable",
     {"C:/Program Files/Tarnivolator", "C:/Users/user", AppData, {}, ProgramFiles}, true, true},
    {"DeeperInProgramFiles",
     {"C:/Program Files/Orvex/Tarnivolator/", "C:/", AppData, {}, ProgramFiles}, true, true},
    {"ProgramFilesOfThirtyTwoBits",
     {"C:/Program Files (x86)/Tarnivolator", "C:/", AppData, {}, {"C:/Program Files (x86)"}},
     true, true},
    {"ANameThatOnlyBeginsLikeProgramFiles",
     {"C:/Program Files (x86)/Tarnivolator", "C:/", AppData, {}, {"C:/Program Files"}}, true,
     false},
    {"AToolsFolderKeepsTheCurrentFolder", {"C:/Tools", "C:/Work", AppData, {}, ProgramFiles},
     true, false},
    {"AReadOnlyToolsFolder", {"C:/Tools/", "C:/Work", AppData, {}, ProgramFiles}, false, true},
};

// `text` with the system's own separator: Windows names folders with a backslash.
std::string Native(std::string text)
{
    std::replace(text.begin(), text.end(), '/',
                 static_cast<char>(fs::path::preferred_separator));
    return text;
}

// Needs no set-up, as each case carries its whole input.
class SettingsPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsPlaceTest, ChoosesTheFolderAndTheBases)
{
    const PlaceCase& c = GetParam();
    const SettingsPlace place = ChooseSettingsPlace(c.location, c.writable);
    EXPECT_EQ(place.dataFolder, c.dataFolder);
    // The CURRENT_DIR line names the program's real folder either way.
    std::string programDir = Native(PathToUtf8(c.location.programDir));
    if (programDir.back() != Native("/").back())
        programDir += Native("/");
    EXPECT_EQ(place.programDir, programDir);
    if (c.dataFolder) {
        EXPECT_EQ(place.folder, c.location.dataDir);
        EXPECT_EQ(place.workingBase, Native(PathToUtf8(c.location.dataDir) + "/"));
    } else {
        EXPECT_EQ(place.folder, c.location.currentDir);
        EXPECT_EQ(place.workingBase, programDir);
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsPlaceTest, ::testing::ValuesIn(PlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SettingsPlaceFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tv-place-" + std::to_string(std::random_device{}()));
        for (const char* name : {"program", "current", "data"})
            fs::create_directories(root / name);
    }
    void TearDown() override { fs::remove_all(root); }
    // False where the system makes no links to folders (MinGW's library on Windows).
    static bool Link(const fs::path& target, const fs::path& link)
    {
        std::error_code error;
        fs::create_directory_symlink(target, link, error);
        return !error;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
};

TEST_F(SettingsPlaceFolders, AnInstallReachedThroughALinkIsTheInstall)
{
    if (!Link(root / "program", root / "link"))
        GTEST_SKIP() << "no links to folders here";
    EXPECT_TRUE(IsInstalledIn(root / "link", {root / "elsewhere", root / "program"}));
    EXPECT_FALSE(IsInstalledIn(root / "current", {root / "program"}));
}

TEST_F(SettingsPlaceFolders, ProgramFoldersCountAtAnyDepthAndThroughLinks)
{
    for (const char* name : {"Program Files/Tarnivolator/bin", "Program Files (x86)/Tarnivolator"})
        fs::create_directories(root / name);
    const std::vector<fs::path> roots = {root / "Program Files"};
    EXPECT_TRUE(IsBelowAny(root / "Program Files" / "Tarnivolator", roots));
    EXPECT_TRUE(IsBelowAny(root / "Program Files" / "Tarnivolator" / "bin", roots));
    EXPECT_TRUE(IsBelowAny(root / "Program Files", roots));
    EXPECT_FALSE(IsBelowAny(root / "Program Files (x86)" / "Tarnivolator", roots));
    EXPECT_FALSE(IsBelowAny(root / "program", roots));
    EXPECT_FALSE(IsBelowAny(root / "program", {""}));

    if (!Link(root / "Program Files", root / "PROGRA~1"))
        GTEST_SKIP() << "no links to folders here";
    EXPECT_TRUE(IsBelowAny(root / "Program Files" / "Tarnivolator", {root / "PROGRA~1"}));
    EXPECT_TRUE(IsBelowAny(root / "PROGRA~1" / "Tarnivolator", roots));
}

TEST_F(SettingsPlaceFolders, WritableMeansAFolderThisProcessMayWriteIn)
{
    // A file can be written too, but it is not a folder and must be refused.
    std::ofstream(root / "file") << "x";
    EXPECT_TRUE(IsWritableFolder(root / "program"));
    EXPECT_FALSE(IsWritableFolder(root / "missing"));
    EXPECT_FALSE(IsWritableFolder(root / "file"));
}

TEST_F(SettingsPlaceFolders, AFirstRunInTheDataFolderLeavesTheProgramAndCurrentFoldersAlone)
{
    std::ofstream(root / "data" / "loose.orx") << "config";
    const ProgramLocation location{root / "program", root / "current", root / "data", {}, {}};
    const SettingsPlace place = ChooseSettingsPlace(location, false);
    SettingsFile file(place.folder, place.programDir, place.workingBase);
    file.StartUp();

    const std::string program = Native(PathToUtf8(root / "program") + "/");
    const std::string data = Native(PathToUtf8(root / "data") + "/");
    AppSettings expected = NewAppSettings(data);
    EXPECT_EQ(Read(root / "data" / "Tarnivolator.ini"), FormatSettingsFile(expected, program));
    EXPECT_EQ(file.values.DIR_CONFIGURATION, data + "CONFIGURATION");
    EXPECT_EQ(file.values.DIR_CAN_LOG, data + "CAN_LOG");
    for (const char* name : {"CONFIGURATION", "UPD", "CAN_LOG"})
        EXPECT_TRUE(fs::is_directory(root / "data" / name)) << name;
    EXPECT_EQ(Read(root / "data" / "CONFIGURATION" / "loose.orx"), "config");
    EXPECT_TRUE(fs::is_empty(root / "program"));
    EXPECT_TRUE(fs::is_empty(root / "current"));
}

// The system's own answers: on Linux the XDG data folder, on Windows %APPDATA% and Program Files.
class SystemPlaceTest : public ::testing::Test {
protected:
#ifndef _WIN32
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME"})
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
            else
                saved.emplace_back(name, std::nullopt);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    static void Set(const char* name, const char* value)
    {
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
#endif
};

TEST_F(SystemPlaceTest, LinuxKeepsTheFilesInTheXdgDataFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux's folders";
#else
    Set("HOME", "/home/user");
    Set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(ProgramDataFolder(), fs::path("/home/user/.local/share/Tarnivolator"));
    Set("XDG_DATA_HOME", "");
    EXPECT_EQ(ProgramDataFolder(), fs::path("/home/user/.local/share/Tarnivolator"));
    Set("XDG_DATA_HOME", "/data/user");
    EXPECT_EQ(ProgramDataFolder(), fs::path("/data/user/Tarnivolator"));

    const SettingsPlace installed = ChooseSettingsPlace(
        SystemProgramLocation(PathFromUtf8(build::PackageBinDir), "/home/user"), true);
    EXPECT_TRUE(installed.dataFolder);
    EXPECT_EQ(installed.folder, fs::path("/data/user/Tarnivolator"));
    EXPECT_EQ(installed.workingBase, "/data/user/Tarnivolator/");
    EXPECT_TRUE(ProgramFolders().empty());
#endif
}

TEST_F(SystemPlaceTest, WindowsKeepsAnInstallInProgramFilesInAppData)
{
    if (ThisSystem != System::Windows)
        GTEST_SKIP() << "Windows' folders";
    const char* appData = std::getenv("APPDATA");
    const char* programFiles = std::getenv("ProgramFiles");
    ASSERT_TRUE(appData && programFiles);
    const fs::path data = fs::path(appData) / "Tarnivolator";
    EXPECT_EQ(ProgramDataFolder(), data);

    // Writable, as Program Files is under Wine, and installed all the same.
    const SettingsPlace installed = ChooseSettingsPlace(
        SystemProgramLocation(fs::path(programFiles) / "Tarnivolator", "C:\\"), true);
    EXPECT_TRUE(installed.dataFolder);
    EXPECT_EQ(installed.folder, data);
    EXPECT_EQ(installed.workingBase, std::string(appData) + "\\Tarnivolator\\");
    EXPECT_EQ(installed.programDir, std::string(programFiles) + "\\Tarnivolator\\");

    // Qt names the program's folder with "/": the settings file's lines use backslashes all the
    // same.
    const SettingsPlace tools =
        ChooseSettingsPlace(SystemProgramLocation("C:/Tools", "C:/Work"), true);
    EXPECT_FALSE(tools.dataFolder);
    EXPECT_EQ(tools.programDir, "C:\\Tools\\");
    EXPECT_EQ(NewAppSettings(tools.workingBase).DIR_CONFIGURATION, "C:\\Tools\\CONFIGURATION");
}

}  // namespace
}  // namespace tv
