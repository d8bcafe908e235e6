#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/PortNames.h"

namespace tv {
namespace {

TEST(NaturalLess, SortsNumbersByValue)
{
    std::vector<std::string> names = {"ttyUSB10", "COM10", "ttyS10", "ttyS2", "COM2", "ttyUSB1",
                                      "ttyACM0", "COM1",   "ttyS02", "ttyS"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    // As text "ttyS10" would precede "ttyS2"; by value 2 comes before 10, and the bare "ttyS"
    // before both.
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM10", "ttyACM0", "ttyS", "ttyS2",
                                               "ttyS02", "ttyS10", "ttyUSB1", "ttyUSB10"}));
}

TEST(WithinPortNumbers, LimitsOnlyWindowsPortNumbers)
{
    const std::pair<const char*, bool> cases[] = {
        {"COM1", true},    {"COM9", true},      {"COM10", true},   {"COM200", true},
        {"COM201", false}, {"COM256", false},   {"COM0", false},   {"COM1000", false},
        {"COM", true},     {"COMx", true},      {"ttyS300", true}, {"/dev/pts/7", true},
        {"DEMO", true},    {"COM2a", true},   {"COM0010", true},
    };
    for (const auto& [name, listed] : cases)
        EXPECT_EQ(WithinPortNumbers(name), listed) << name;
}

TEST(NaturalLess, IsAStrictOrder)
{
    // std::sort requires that no name be less than itself.
    for (const char* name : {"", "COM1", "ttyS02", "a1b2"})
        EXPECT_FALSE(NaturalLess(name, name)) << name;
    // Both numbers equal 2, so the leading zero breaks the tie, in one direction only.
    EXPECT_TRUE(NaturalLess("ttyS2", "ttyS02"));
    EXPECT_FALSE(NaturalLess("ttyS02", "ttyS2"));
}

// Windows numbers its ports from COM1 to COM256, in whatever order the system lists them.
TEST(NaturalLess, PutsWindowsPortsInTheirNumbersOrder)
{
    std::vector<std::string> expected;
    for (int n = 1; n <= 200; ++n)
        expected.push_back("COM" + std::to_string(n));
    std::vector<std::string> names = expected;
    std::reverse(names.begin(), names.end());
    std::rotate(names.begin(), names.begin() + 73, names.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    EXPECT_EQ(names, expected);
}

struct DescriptionCase {
    const char* manufacturer;
    const char* description;
    const char* shown;
};

TEST(PortDescription, NamesTheMakerOnceAndNeverWindowsPlaceholder)
{
    const DescriptionCase cases[] = {
        {"FTDI", "FT232R USB UART", "FTDI FT232R USB UART"},
        {"FTDI", "USB Serial Port", "FTDI USB Serial Port"},
        {"Prolific", "Prolific USB-to-Serial Comm Port", "Prolific USB-to-Serial Comm Port"},
        {"(Standard port types)", "Communications Port", "Communications Port"},
        {"Microsoft", "USB Serial Device", "Microsoft USB Serial Device"},
        {"", "ttyS0", "ttyS0"},
        {" FTDI ", "", "FTDI"},
        {"(Standard port types)", "", ""},
        {"", "", ""},
    };
    for (const DescriptionCase& c : cases)
        EXPECT_EQ(PortDescription(c.manufacturer, c.description), c.shown)
            << c.manufacturer << " / " << c.description;
}

}  // namespace
}  // namespace tv
