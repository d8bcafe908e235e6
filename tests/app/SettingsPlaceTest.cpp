#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/SettingsFile.h"
#include "app/SettingsPlace.h"
#include "support/TestPlatform.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

struct PlaceCase {
    const char* name;
    ProgramLocation location;
    bool writable;
    bool dataFolder;
};

const fs::path Data = "/home/user/.local/share/Tarnivolator";

const PlaceCase PlaceCases[] = {
    {"BuildFolderKeepsTheCurrentFolder", {"/src/build", "/tmp/run", Data, {"/usr/bin"}}, true,
     false},
    {"InstalledEvenWhenWritable", {"/usr/bin", "/root", Data, {"/usr/local/bin", "/usr/bin"}},
     true, true},
    {"InstalledNamedWithASeparator", {"/usr/local/bin/", "/", Data, {"/usr/local/bin"}}, true,
     true},
    {"InstalledNamedUntidily", {"/usr/./local//bin", "/", Data, {"/usr/local/bin/"}}, true, true},
    {"ReadOnlyFolder", {"/opt/tarnivolator", "/home/user", Data, {"/usr/bin"}}, false, true},
    {"ReadOnlyWithoutADataFolderStaysAsBefore", {"/opt/t", "/home/user", "", {"/usr/bin"}}, false,
     false},
    {"AFolderBelowTheInstallIsNotTheInstall", {"/usr/bin/x", "/", Data, {"/usr/bin"}}, true, false},
    {"AnEmptyInstallFolderMatchesNothing", {"/src/build", "/tmp", Data, {""}}, true, false},
};

class SettingsPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsPlaceTest, ChoosesTheFolderAndTheBases)
{
    const PlaceCase& c = GetParam();
    const SettingsPlace place = ChooseSettingsPlace(c.location, c.writable);
    EXPECT_EQ(place.dataFolder, c.dataFolder);
    // The CURRENT_DIR line names the program's real folder either way.
    std::string programDir = PathToUtf8(c.location.programDir);
    if (programDir.back() != '/')
        programDir += '/';
    EXPECT_EQ(place.programDir, programDir);
    if (c.dataFolder) {
        EXPECT_EQ(place.folder, c.location.dataDir);
        EXPECT_EQ(place.workingBase, PathToUtf8(c.location.dataDir) + "/");
    } else {
        EXPECT_EQ(place.folder, c.location.currentDir);
        EXPECT_EQ(place.workingBase, programDir);
    }
}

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
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
};

TEST_F(SettingsPlaceFolders, AnInstallReachedThroughALinkIsTheInstall)
{
    TV_SKIP_WITHOUT_SYMLINKS(root);
    fs::create_directory_symlink(root / "program", root / "link");
    EXPECT_TRUE(IsInstalledIn(root / "link", {root / "elsewhere", root / "program"}));
    EXPECT_FALSE(IsInstalledIn(root / "current", {root / "program"}));
}

TEST_F(SettingsPlaceFolders, WritableMeansAFolderThisProcessMayWriteIn)
{
    std::ofstream(root / "file") << "x";
    EXPECT_TRUE(IsWritableFolder(root / "program"));
    EXPECT_FALSE(IsWritableFolder(root / "missing"));
    EXPECT_FALSE(IsWritableFolder(root / "file"));
}

TEST_F(SettingsPlaceFolders, AFirstRunInTheDataFolderLeavesTheProgramAndCurrentFoldersAlone)
{
    std::ofstream(root / "data" / "loose.orx") << "config";
    const ProgramLocation location{root / "program", root / "current", root / "data", {}};
    const SettingsPlace place = ChooseSettingsPlace(location, false);
    SettingsFile file(place.folder, place.programDir, place.workingBase);
    file.StartUp();

    const std::string program = PathToUtf8(root / "program") + "/";
    const std::string data = PathToUtf8(root / "data") + "/";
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

}  // namespace
}  // namespace tv
