// The command line's short commands against a simulated device: exit statuses, what it prints and
// the exact bytes the device received.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/CliFixture.h"
#include "link/Protocol.h"
#include "update/UpdateFixture.h"

#include <set>

namespace tv::test {
namespace {


using CliTest = CliFixture;

// The device's configuration goes through a file and back: get writes it, set sends that file, and
// a second get must print the same text. Comparing stored settings and text finds a value that is
// lost in either direction.
TEST_F(CliTest, GetThenSetOfTheSameFileRoundTrips)
{
    Serve(ConfiguredDevice());
    // Taken before the first command, because set later overwrites and saves every setting;
    // equality with this copy is what proves the round trip.
    const sim::DeviceConfig before =
        With([](sim::OrvexDevice& d) { return d.StoredConfiguration(); });
    const CliRun get = Run({"get", "--port", Port(), "-o", InFolder("read.orx")});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.err, "");
    const std::string read = ReadFile(InFolder("read.orx"));
    // rfind with position 0 can only match at the very start, so a result of 0 means "begins
    // with"; any other text gives npos. The same idiom is used throughout these tests.
    EXPECT_EQ(read.rfind("Configuration Mode\r\nver,", 0), 0u) << read;
    // Before the read the device is brought back to FMS Mode, as CONNECT does; after it, as the
    // window does when it closes.
    EXPECT_EQ(Received().rfind("#FMS\r\n#CFG\r\n", 0), 0u);
    // The search starts at 6, the length of "#FMS\r\n", so the opening one is skipped and only a
    // second "#FMS" after the read can satisfy it.
    EXPECT_NE(Received().find("#FMS\r\n", 6), std::string::npos);

    // Received() still holds what get sent. Its length is kept so that the comparison below sees
    // only the bytes of set.
    const std::size_t heardBefore = Received().size();
    const CliRun set = Run({"set", "--port", Port(), InFolder("read.orx")});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // The order matters as much as the text: "#CFG" before the settings, "#SAVE" after the last of
    // them and "#RESET" at the end. The suffix travels as %0D%0A, since a raw CR LF is what ends
    // each command.
    EXPECT_EQ(Received().substr(heardBefore),
              "#FMS\r\n#CFG\r\n#sbaud,115200,0\r\n#cbaud,500000,1\r\n#sint,5,0,1,0,0,0,0,0,0,2\r\n"
              "#soff,1,2,3,4,5,6,7,8,9,10\r\n#mask,00FFFF01\r\n#calib,1.030000,0.980000\r\n"
              "#spt,;\r\n#pfx,\r\n#sfx,%0D%0A\r\n#SAVE\r\n#RESET\r\n");
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.StoredConfiguration(); }), before);
    // set ends with "#RESET", so the device restarts; the next get must not begin until it is
    // back.
    ASSERT_TRUE(BackInFmsMode());

    const CliRun again = Run({"get", "--port", Port()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Without -o the configuration goes to standard output, and it must be byte for byte what -o
    // wrote to the file.
    EXPECT_EQ(again.out, read);
}

// Numbers such as the CAN rate and the repeat times come out as JSON strings, while a switch such
// as autoBaud is a real boolean. The checks use toString() and toBool(), which give an empty
// string or false for another type.
TEST_F(CliTest, GetAsJsonNamesEverySetting)
{
    Serve(ConfiguredDevice());
    const CliRun get = Run({"get", "--port", Port(), "--json"});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(get.out)).object();
    EXPECT_EQ(object["canRate"].toString(), "500000");
    EXPECT_TRUE(object["autoBaud"].toBool());
    EXPECT_EQ(object["mask"].toString(), "00FFFF01");
    EXPECT_EQ(object["separator"].toString(), ";");
    EXPECT_EQ(object["frames"].toArray().size(), 10);
    EXPECT_EQ(object["frames"].toArray()[9].toObject()["repeatTime"].toString(), "2");
}

// One row of the refusal table: the commands the device is told to reject, and the line that set
// must then print, without its line end.
struct Refusal {
    const char* name;
    std::set<sim::ConfigCommand> reject;
    const char* errorLine;
};

class SetRefusedTest : public CliFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SetRefusedTest, ExitsOneAndSaysWhichSettingsWereRefused)
{
    sim::DeviceOptions options;
    // The rejections belong to the options, so they are filled in before Serve starts the device
    // with them.
    options.reject = GetParam().reject;
    Serve(options);
    WriteFile(InFolder("c.orx"), GoodFile);
    const CliRun set = Run({"set", "--port", Port(), InFolder("c.orx")});
    EXPECT_EQ(set.exitCode, 1);
    // All of standard error is compared, so two refusals must share one line: with Calib and Sfx
    // rejected, both commands follow one error number, separated by a comma.
    EXPECT_EQ(set.err, std::string(GetParam().errorLine) + "\n");
    // The rest is still sent and stored, as the window does.
    EXPECT_NE(Received().find("#SAVE\r\n#RESET\r\n"), std::string::npos);
}

// The last argument turns each row's name into the end of the test's name. GoogleTest needs these
// to be unique and made of letters and digits, so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SetRefusedTest,
    ::testing::Values(
        Refusal{"mask", {sim::ConfigCommand::Mask},
                "error: ERROR no : 010: the device refused #mask,00FFFF01"},
        Refusal{"calibrationAndSuffix", {sim::ConfigCommand::Calib, sim::ConfigCommand::Sfx},
                "error: ERROR no : 120: the device refused #calib,1.030000,0.980000, "
                "#sfx,%0D%0A"},
        Refusal{"bothBaudForms", {sim::ConfigCommand::Sbaud},
                "error: ERROR no : 001: the device refused #sbaud,115200,0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A changed rate is a success with a hint: the status stays 0, although standard error is not
// empty. Scripts can therefore rely on the status but not on an empty error stream.
TEST_F(CliTest, SetAtAnotherRateSaysHowToReachTheDeviceNext)
{
    Serve();
    std::string file = GoodFile;
    // 12 is the length of "sbaud,115200", so the rest of the line stays and it becomes
    // "sbaud,9600,0". If the text were missing, find would give npos and replace would throw, so
    // the test cannot go on with an unchanged file.
    file.replace(file.find("sbaud,115200"), 12, "sbaud,9600");
    WriteFile(InFolder("c.orx"), file);
    const CliRun set = Run({"set", "--port", Port(), InFolder("c.orx")});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.err, "note: the device now talks at 9600 baud: use --baud 9600 next time\n");
}

// The counterpart of the test above: with "#sbaud" rejected the rate does not change, so the note
// must name 115200 as the rate to go on using, and the status is 1.
TEST_F(CliTest, SetAtARateTheDeviceRefusesSaysItKeepsItsRate)
{
    sim::DeviceOptions options;
    options.reject = {sim::ConfigCommand::Sbaud};
    Serve(options);
    std::string file = GoodFile;
    file.replace(file.find("sbaud,115200"), 12, "sbaud,9600");
    WriteFile(InFolder("c.orx"), file);
    const CliRun set = Run({"set", "--port", Port(), InFolder("c.orx")});
    EXPECT_EQ(set.exitCode, 1);
    // The note comes first and the error last, each on its own line; both name the refused 9600.
    EXPECT_EQ(set.err,
              "note: the device refused 9600 baud and still talks at 115200 baud\n"
              "error: ERROR no : 001: the device refused #sbaud,9600,0\n");
}

// No Serve here: --demo brings its own device, so these commands need neither a port nor the
// fixture's simulated one.
TEST_F(CliTest, TheDemoDeviceAnswersEveryCommand)
{
    const CliRun get = Run({"get", "--demo"});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out.rfind("Configuration Mode\r\nver,", 0), 0u) << get.out;
    // With the line end in front, "sfx," matches only at the beginning of a line, which shows that
    // the output reaches the suffix setting.
    EXPECT_NE(get.out.find("\r\nsfx,"), std::string::npos);

    const CliRun ports = Run({"ports", "--demo"});
    ASSERT_EQ(ports.exitCode, 0) << ports.err;
    // Only the start is compared, because the name of the terminal under /dev/ can differ from run
    // to run.
    EXPECT_EQ(ports.out.rfind("DEMO\t/dev/", 0), 0u) << ports.out;

    const CliRun detect = Run({"detect", "--demo"});
    ASSERT_EQ(detect.exitCode, 0) << detect.err;
    EXPECT_EQ(detect.out, "DEMO\t115200\n");

    const CliRun version = Run({"version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tarnivolator-cli V1.27\n");
}

// Where there are no pseudo-terminals (Windows) the demo device is served on a line inside the
// program; --demo-in-process asks for that here too. Every command finds the same device.
TEST_F(CliTest, TheDemoDeviceOnALineInsideTheProgramAnswersAsOnItsTerminal)
{
    // This output is the reference: the in-process line must yield the same bytes as the terminal
    // does.
    const CliRun onTerminal = Run({"get", "--demo"});
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    const CliRun get = Run({"get", "--demo-in-process", "-o", InFolder("demo.orx")});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.err, "");
    EXPECT_EQ(ReadFile(InFolder("demo.orx")), onTerminal.out);

    const CliRun verify = Run({"verify", "--demo-in-process", InFolder("demo.orx")});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    // The file came from the demo device itself, so its rate is the one already in use; an empty
    // standard error shows there was neither a refusal nor a note about a new rate.
    const CliRun set = Run({"set", "--demo-in-process", InFolder("demo.orx")});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.err, "");

    const CliRun ports = Run({"ports", "--demo-in-process"});
    ASSERT_EQ(ports.exitCode, 0) << ports.err;
    EXPECT_EQ(ports.out.rfind("DEMO\tin-process:1\tbuilt-in demo device\n", 0), 0u) << ports.out;
    const CliRun detect = Run({"detect", "--demo-in-process"});
    ASSERT_EQ(detect.exitCode, 0) << detect.err;
    EXPECT_EQ(detect.out, "DEMO\t115200\n");

    // Only where --demo is taken.
    const CliRun decode = Run({"decode", "--demo-in-process", InFolder("demo.orx")});
    EXPECT_EQ(decode.exitCode, 2);
    EXPECT_EQ(decode.err.rfind("error: unknown option --demo-in-process for decode", 0), 0u)
        << decode.err;
}

// What the device heard while its application ran and listened at the port's rate: the bytes
// that reached its bootloader, or went by at another rate, are left out.
std::string HeardByTheApplication(const sim::OrvexDevice& device)
{
    std::string heard;
    // Chunks are joined in the order received, so the result does not depend on how the bytes were
    // split on their way.
    for (const sim::ReceivedChunk& chunk : device.Recording())
        if (chunk.heard && chunk.mode != sim::DeviceMode::Bootloader &&
            chunk.mode != sim::DeviceMode::Update)
            heard += chunk.bytes;
    return heard;
}

// A device left in LOG mode (by a capture killed outright, or by the window killed while
// connected) hears "#FMS" as stream bytes; the exit frame brings it back, and "#CFG" and
// "#RESET" then restart it into FMS Mode, as CONNECT does. Once it is back it confirms "#FMS".
const std::string LogModeRecovery =
    "#FMS\r\n" + std::string(FmsControlFrame) + "#CFG\r\n#RESET\r\n#FMS\r\n";

// The arguments are patterns because the port and the temporary folder exist only once a test
// runs. "DIR/c.orx", for example, becomes the folder's path followed by "/c.orx".
struct LeftInLogMode {
    const char* name;
    QStringList arguments;  // "PORT" stands for the device's port, "DIR/" for the test's folder
    std::string heard;      // what the application heard
};

// GoogleTest calls this to show the parameter; without it a struct it cannot print appears as raw
// bytes.
void PrintTo(const LeftInLogMode& command, std::ostream* out)
{
    *out << command.name;
}

class LeftInLogModeTest : public CliFixture,
                          public ::testing::WithParamInterface<LeftInLogMode> {};

TEST_P(LeftInLogModeTest, TheCommandBringsTheDeviceBackAndSucceeds)
{
    sim::DeviceOptions options;
    options.hardwareGeneration = 2;
    // Different from the 115200 used elsewhere, so the rate has to matter: four rows pass --baud
    // 19200, while detect gets no rate and must find it.
    options.config.uartRate = 19200;
    options.bootloaderIdleMs = 500;
    Serve(options);
    // The file for set keeps the device's present rate, so this test does not also change the
    // rate.
    std::string file = GoodFile;
    file.replace(file.find("sbaud,115200"), 12, "sbaud,19200");
    WriteFile(InFolder("c.orx"), file);
    // The device's own configuration, for verify.
    WriteFile(InFolder("same.orx"),
              "sbaud,19200,0\r\ncbaud,250000,0\r\nsint,2,0,0,0,0,0,0,0,0,0\r\n"
              "soff,0,0,0,0,0,0,0,0,0,0\r\nmask,00FFFFFF\r\ncalib,1.000000,1.000000\r\n"
              "spt,[,]\r\npfx,[NULL]\r\nsfx,[CR][LF]\r\n");
    const std::string pages = Pages(1, 2);
    // Four sections, each built from its own arguments. The device of generation 2 must end up
    // with the first, which the upload check below compares with pages.
    WriteFile(InFolder("fw.upd"), Sectioned({pages, Pages(2, 1), Pages(3, 2), Pages(4, 1)}));
    // "#LOG" is handed straight to the device, not sent through the port. The recording is cleared
    // last, so that this preparation does not count as something the command sent.
    With([](sim::OrvexDevice& d) {
        d.Receive("#LOG\r\n", sim::Clock::now());
        d.Options().strictBaud = true;
        d.ClearRecording();
    });
    // Checked before the command runs: if the device were not in LOG mode, the recovery under test
    // would have nothing to recover from.
    ASSERT_EQ(With([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Log);
    QStringList arguments;
    // Taken by value because replace edits in place and the parameter is const. Matching is
    // case-sensitive, so "PORT" is filled in while the option "--port" stays as it is.
    for (QString argument : GetParam().arguments) {
        argument.replace(QStringLiteral("PORT"), Port());
        argument.replace(QStringLiteral("DIR/"), folder.path() + "/");
        arguments << argument;
    }
    const CliRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return HeardByTheApplication(d); }),
              GetParam().heard);
    EXPECT_TRUE(BackInFmsMode());
    if (GetParam().arguments.first() == "upload") {
        EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.UpdateImage(); }), pages);
    }
    // The port's name before the tab varies, so the comparison starts at the tab.
    if (GetParam().arguments.first() == "detect") {
        EXPECT_EQ(run.out.substr(run.out.find('\t')), "\t19200\n") << run.out;
    }
}

// get and verify only read and so leave with "#FMS", while set saves and leaves with "#RESET". For
// upload the expected bytes end at "#RESET", since what follows goes to the bootloader and
// HeardByTheApplication drops it.
INSTANTIATE_TEST_SUITE_P(
    Commands, LeftInLogModeTest,
    ::testing::Values(
        LeftInLogMode{"get",
                      {"get", "--port", "PORT", "--baud", "19200"},
                      LogModeRecovery + "#CFG\r\n#FMS\r\n"},
        LeftInLogMode{"set",
                      {"set", "--port", "PORT", "--baud", "19200", "DIR/c.orx"},
                      LogModeRecovery +
                          "#CFG\r\n#sbaud,19200,0\r\n#cbaud,500000,1\r\n"
                          "#sint,5,0,1,0,0,0,0,0,0,2\r\n#soff,1,2,3,4,5,6,7,8,9,10\r\n"
                          "#mask,00FFFF01\r\n#calib,1.030000,0.980000\r\n#spt,;\r\n#pfx,\r\n"
                          "#sfx,%0D%0A\r\n#SAVE\r\n#RESET\r\n"},
        LeftInLogMode{"verify",
                      {"verify", "--port", "PORT", "--baud", "19200", "DIR/same.orx"},
                      LogModeRecovery + "#CFG\r\n#FMS\r\n"},
        LeftInLogMode{"upload",
                      {"upload", "--port", "PORT", "--baud", "19200", "DIR/fw.upd"},
                      LogModeRecovery + "#CFG\r\n#RESET\r\n"},
        // The search leaves LOG mode at every rate before it asks; only the device's own rate
        // is heard. Found, the device is sent back to FMS Mode.
        LeftInLogMode{"detect",
                      {"detect", "--port", "PORT"},
                      std::string(FmsControlFrame) + "#CFG\r\n#FMS\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadInput {
    const char* name;
    QStringList arguments;  // "PORT" stands for the device's port, "DIR/" for the test's folder
    // 1 in the two rows whose port cannot be opened, 2 in the others, where the command line or a
    // file is at fault.
    int exitCode;
    // Only the beginning is compared, so the message may go on with details such as a path.
    const char* errorStart;
};

class BadInputTest : public CliFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, OneErrorLineTheDocumentedStatusAndNothingSent)
{
    // A working device is served even though nothing may reach it; only then does an empty
    // Received() say something.
    Serve();
    WriteFile(InFolder("notes.orx"), "hello\r\nworld\r\n");
    // Recognised as a configuration, but with lines that cannot be read: the rate 12345, and a
    // sint line with two numbers where ten belong.
    WriteFile(InFolder("odd.orx"),
              "Configuration Mode\r\nsbaud,12345,0\r\ncbaud,500000,1\r\nsint,1,2\r\n");
    // The one setting here is readable, but the others are absent, which is a different refusal
    // from that of odd.orx.
    WriteFile(InFolder("part.orx"), "Configuration Mode\r\nsint,1,0,0,0,0,0,0,0,0,0\r\n");
    // It exists but is no terminal, so opening it as a port must fail. The rows with several ports
    // also use it as a second, different port name.
    WriteFile(InFolder("plain-file"), "not a terminal");
    QStringList arguments;
    for (QString argument : GetParam().arguments) {
        argument.replace(QStringLiteral("PORT"), Port());
        argument.replace(QStringLiteral("DIR/"), folder.path() + "/");
        arguments << argument;
    }
    const CliRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_TRUE(OneErrorLine(run.err)) << run.err;
    EXPECT_EQ(run.err.rfind(GetParam().errorStart, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    // Every row has to be refused before the first byte goes out, including the one whose output
    // file cannot be created.
    EXPECT_EQ(Received(), "");
}

// DIR/x.orx is never written. The rows that name it must fail on their options, so an error about
// reading the file would mean that the checks run in the wrong order.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    ::testing::Values(
        BadInput{"noCommand", {}, 2, "error: no command given"},
        BadInput{"unknownCommand", {"fetch"}, 2, "error: unknown command fetch"},
        BadInput{"unknownOption", {"get", "--port", "PORT", "--fast"}, 2,
                 "error: unknown option --fast for get"},
        BadInput{"optionOfAnotherCommand", {"set", "--port", "PORT", "--json", "DIR/x.orx"}, 2,
                 "error: unknown option --json"},
        BadInput{"noPort", {"get"}, 2, "error: get needs --port P or --demo"},
        BadInput{"portAndDemo", {"get", "--port", "PORT", "--demo"}, 2,
                 "error: --port and --demo exclude"},
        BadInput{"oddRate", {"get", "--port", "PORT", "--baud", "1234"}, 2, "error: --baud"},
        BadInput{"noDuration", {"log", "--port", "PORT", "--duration", "-1"}, 2,
                 "error: --duration"},
        BadInput{"setWithoutFile", {"set", "--port", "PORT"}, 2, "error: set needs a file"},
        BadInput{"verifyWithoutFile", {"verify", "--port", "PORT"}, 2,
                 "error: verify needs a file"},
        BadInput{"verifyUnreadableLines", {"verify", "--port", "PORT", "DIR/odd.orx"}, 2,
                 "error: These lines"},
        BadInput{"reportWithoutFile", {"verify", "--port", "PORT", "DIR/x.orx", "--report"}, 2,
                 "error: --report needs a value"},
        BadInput{"reportOfAnotherCommand", {"log", "--port", "PORT", "--report", "DIR/r"}, 2,
                 "error: unknown option --report for log"},
        BadInput{"missingOrx", {"set", "--port", "PORT", "DIR/none.orx"}, 2,
                 "error: cannot read"},
        BadInput{"folderAsOrx", {"set", "--port", "PORT", "DIR/"}, 2, "error: cannot read"},
        BadInput{"notAConfiguration", {"set", "--port", "PORT", "DIR/notes.orx"}, 2,
                 "error: Cannot load"},
        BadInput{"unreadableLines", {"set", "--port", "PORT", "DIR/odd.orx"}, 2,
                 "error: These lines"},
        BadInput{"missingLines", {"set", "--port", "PORT", "DIR/part.orx"}, 2, "error: "},
        BadInput{"missingUpd", {"upload", "--port", "PORT", "DIR/none.upd"}, 2,
                 "error: cannot read"},
        BadInput{"portThatDoesNotExist", {"get", "--port", "/dev/tv-no-such-port"}, 1,
                 "error: cannot open /dev/tv-no-such-port"},
        BadInput{"portThatIsNoTerminal", {"get", "--port", "DIR/plain-file"}, 1,
                 "error: cannot open"},
        // Several ports: a file a port, each port once, and only where the command takes them.
        BadInput{"severalPortsOneOutput",
                 {"get", "--port", "PORT", "--port", "DIR/plain-file", "-o", "DIR/x.orx"}, 2,
                 "error: -o needs {port} in its name"},
        BadInput{"allPortsOneOutput", {"get", "--all-ports", "-o", "DIR/x.orx"}, 2,
                 "error: -o needs {port} in its name"},
        BadInput{"samePortTwice", {"get", "--port", "PORT", "--port", "PORT"}, 2,
                 "error: --port "},
        BadInput{"allPortsAndDemo", {"set", "--all-ports", "--demo", "DIR/x.orx"}, 2,
                 "error: --all-ports and --demo exclude each other"},
        BadInput{"severalPortsForLog", {"log", "--port", "PORT", "--port", "DIR/plain-file"}, 2,
                 "error: log works on one port"},
        BadInput{"outputFolderMissing",
                 {"log", "--port", "PORT", "--duration", "1", "-o", "DIR/no/such/x.log"}, 2,
                 "error: cannot write"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
