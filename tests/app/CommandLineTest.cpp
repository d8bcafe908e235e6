#include <gtest/gtest.h>

#include "app/Startup.h"

namespace tv {
namespace {

TEST(CommandLine, ReadsTheOptions)
{
    const CommandLine line = ParseCommandLine(
        {"--port", "/dev/pts/3", "--demo", "--port=/dev/ttyUSB0", "--port", "COM7"});
    EXPECT_TRUE(line.error.isEmpty());
    EXPECT_TRUE(line.options.demo);
    EXPECT_EQ(line.options.ports, QStringList({"/dev/pts/3", "/dev/ttyUSB0", "COM7"}));
    EXPECT_FALSE(line.help);
    EXPECT_FALSE(ParseCommandLine({}).options.demo);
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"--version"}).version);
    EXPECT_FALSE(line.quitWhenShown);
    EXPECT_TRUE(ParseCommandLine({"--demo", "--quit-when-shown"}).quitWhenShown);
}

TEST(CommandLine, RefusesWhatItDoesNotKnow)
{
    for (const QStringList& arguments :
         {QStringList{"--port"}, QStringList{"--port="}, QStringList{"--port", ""},
          QStringList{"--frobnicate"}, QStringList{"/dev/pts/3"}})
        EXPECT_FALSE(ParseCommandLine(arguments).error.isEmpty()) << arguments.join(' ').toStdString();
}

}  // namespace
}  // namespace tv
