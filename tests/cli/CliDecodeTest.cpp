// tarnivolator-cli decode and log --decode: frames written as signals by name, by the built-in FMS
// database and the --dbc files.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include "cli/CliFixture.h"

namespace tv::test {
namespace {

// A wiper the FMS database does not know, the engine's message under another name, and names
// and texts that JSON has to escape.
const QByteArray WiperDbc =
    "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Body Engine\n\n"
    "BO_ 801 Wiper: 3 Body\n"
    " SG_ Speed : 0|8@1+ (0.5,0) [0|125] \"steps/s\" Vector__XXX\n"
    " SG_ Mode : 8|2@1+ (1,0) [0|3] \"\" Vector__XXX\n"
    " SG_ Heat : 16|8@1+ (1,-40) [-40|210] \"\xB0" "C\" Vector__XXX\n\n"
    "BO_ 2364540158 EngineOverride: 8 Engine\n"
    " SG_ Speed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Vector__XXX\n\n"
    "VAL_ 801 Mode 0 \"Off\" 1 \"Say \\\"hi\\\"\" ;\n";

// The engine at 1248.5 rpm, the wiper in two states, and a frame nobody knows.
const QByteArray Candump = "(1436509052.249713) can0 0CF00400#0000000427000000\n"
                           "(1436509052.250000) can0 321#0B0150\n"
                           "(1436509052.300000) can0 321#FF03FF\n"
                           "(1436509053.000000) can0 18FF0021#12AB\n";

class CliDecodeTest : public CliFixture {
protected:
    // Puts the bytes in the test's own temporary folder and returns the full path, ready to pass
    // as an argument. A second call with the same name in one test refers to the same path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        WriteFile(InFolder(name), bytes.toStdString());
        return InFolder(name);
    }
};

TEST_F(CliDecodeTest, ACandumpLogAsTextByTheBuiltInDatabase)
{
    // No device is served here: decode works from the file alone. Without --dbc only the built-in
    // database can name a frame.
    const CliRun run = Run({"decode", Write("drive.log", Candump)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Frames without a definition are not errors: they leave standard error empty and the exit
    // status at 0.
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out, "\n");
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // rfind with position 0 tests for a prefix. Only the time, identifier and message name are
    // pinned, so other signals of EEC1 may appear on the line.
    EXPECT_EQ(lines[0].rfind("1436509052.249713 0CF00400 EEC1 ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("EngineSpeed=1248.5 rpm"), std::string::npos) << lines[0];
    // A frame without a definition keeps its payload as hex bytes, so no data is lost from the
    // log.
    EXPECT_EQ(lines[1], "1436509052.250000 321 (unknown) 0B 01 50");
    EXPECT_EQ(lines[2], "1436509052.300000 321 (unknown) FF 03 FF");
    EXPECT_EQ(lines[3], "1436509053.000000 18FF0021 (unknown) 12 AB");
}

TEST_F(CliDecodeTest, WithADbcFileAsTextAndAsJson)
{
    const QString log = Write("drive.log", Candump);
    const QString dbc = Write("wiper.dbc", WiperDbc);
    // The DBC identifier 801 is 0x321. 2364540158 is 0x0CF004FE with bit 31 set, which marks an
    // extended identifier. The log's frame is 0CF00400, so the last byte, the J1939 source
    // address, does not have to agree for EngineOverride to apply.
    CliRun run = Run({"decode", log, "--dbc", dbc});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Bytes 3 and 4 of the engine frame, 04 27, read low byte first as 9988, times 0.125 is
    // 1248.5. In the wiper frame 0B 01 50, speed is 11 * 0.5 = 5.5 and heat is 80 - 40 = 40. The
    // next frame gives 127.5 and 215, both beyond the DBC's ranges of 125 and 210, and they are
    // printed unclamped. Mode 3 has no text in VAL_, so its number stands.
    EXPECT_EQ(run.out,
              "1436509052.249713 0CF00400 EngineOverride Speed=1248.5 rpm\n"
              "1436509052.250000 321 Wiper Speed=5.5 steps/s; Mode=Say \"hi\"; Heat=40 \xB0" "C\n"
              "1436509052.300000 321 Wiper Speed=127.5 steps/s; Mode=3; Heat=215 \xB0" "C\n"
              "1436509053.000000 18FF0021 (unknown) 12 AB\n");

    // The file may also come after the options. In JSON the degree sign becomes the UTF-8 pair C2
    // B0, while the text output keeps the DBC's single byte B0. "text" appears only where VAL_
    // names the value, and an unknown frame has a null message and no signals.
    run = Run({"decode", "--json", "--dbc", dbc, log});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"time\": 1436509052.249713, \"id\": \"0CF00400\", \"extended\": true, "
              "\"message\": \"EngineOverride\", \"signals\": [{\"name\": \"Speed\", "
              "\"value\": 1248.5, \"unit\": \"rpm\"}]}\n"
              "{\"time\": 1436509052.250000, \"id\": \"321\", \"extended\": false, "
              "\"message\": \"Wiper\", \"signals\": [{\"name\": \"Speed\", \"value\": 5.5, "
              "\"unit\": \"steps/s\"}, {\"name\": \"Mode\", \"value\": 1, \"unit\": \"\", "
              "\"text\": \"Say \\\"hi\\\"\"}, {\"name\": \"Heat\", \"value\": 40, "
              "\"unit\": \"\xC2\xB0" "C\"}]}\n"
              "{\"time\": 1436509052.300000, \"id\": \"321\", \"extended\": false, "
              "\"message\": \"Wiper\", \"signals\": [{\"name\": \"Speed\", \"value\": 127.5, "
              "\"unit\": \"steps/s\"}, {\"name\": \"Mode\", \"value\": 3, \"unit\": \"\"}, "
              "{\"name\": \"Heat\", \"value\": 215, \"unit\": \"\xC2\xB0" "C\"}]}\n"
              "{\"time\": 1436509053.000000, \"id\": \"18FF0021\", \"extended\": true, "
              "\"message\": null, \"signals\": []}\n");
    // The comparison above fixes the bytes; parsing each line as well shows that the escaped
    // quotes and the degree sign form valid JSON.
    for (const std::string& line : Lines(run.out, "\n")) {
        QJsonParseError error;
        QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    }
}

TEST_F(CliDecodeTest, ACaptureFilesLocalTimesComeOutSince1970Utc)
{
    // 14 December 2024, 12:17:46.666657 local time, an hour ahead of UTC; and a service frame.
    const QString capture = Write("capture.log", "0045640.5123456789 0CA384C0C0000000E0FFFF91\r\n"
                                                 "0045640.5123456789 0BAFFF110100FA000000C5\r\n");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // POSIX writes the offset as what must be added to local time to reach UTC, so CET-1 is one
    // hour ahead of UTC. It has no daylight saving rule, which keeps the result independent of the
    // machine's own zone.
    environment.insert("TZ", "CET-1");
    // The environment has to be set before Launch starts the process, which is why this test does
    // not use Run. Only the child sees the changed TZ.
    process.setProcessEnvironment(environment);
    Launch(process, {"decode", "--json", capture});
    const CliRun run = Finish(process);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // 12:17:46 local is 11:17:46 UTC, which is 1734175066. Only one line is expected for two
    // records: the service frame is left out.
    EXPECT_EQ(run.out, "{\"time\": 1734175066.666657, \"id\": \"384\", \"extended\": false, "
                       "\"message\": null, \"signals\": []}\n");
}

struct RefusedCase {
    const char* name;
    QByteArray dbc;         // empty: no --dbc
    // A null array, as opposed to an empty one, stands for a file that is never written.
    QByteArray file;        // the file to decode
    const char* errorPart;  // in the one error line
};
class CliDecodeRefusedTest : public CliDecodeTest,
                             public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CliDecodeRefusedTest, ExitsWithTwoAndOneErrorLine)
{
    // isNull picks the missing-file case; an array that is merely empty would still be written as
    // in.log.
    QStringList arguments{"decode", GetParam().file.isNull() ? InFolder("missing.log")
                                                              : Write("in.log", GetParam().file)};
    if (!GetParam().dbc.isEmpty())
        arguments << "--dbc" << Write("bad.dbc", GetParam().dbc);
    const CliRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2);
    // A refused command prints nothing on standard output, even when the log itself is readable,
    // as in the case with the bad DBC.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(OneErrorLine(run.err)) << run.err;
    // The path in front of the file name changes with the temporary folder, so only a part of the
    // message is compared.
    EXPECT_NE(run.err.find(GetParam().errorPart), std::string::npos) << run.err;
}

// The first case pairs the unreadable DBC with a good log, so the DBC alone can cause the refusal.
// The lambda turns each name into the test's suffix, so names must be unique and limited to
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliDecodeRefusedTest,
    ::testing::Values(
        RefusedCase{"ADbcThatDoesNotRead", "VERSION \"\"\n\nBO_ notanumber Wiper: 2 Body\n",
                    Candump, "bad.dbc: line 3: "},
        RefusedCase{"NoSuchFile", {}, QByteArray(), "missing.log: no such file"},
        RefusedCase{"NeitherFormat", {}, "hello\nworld\n",
                    "in.log is neither a capture file nor a candump log"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliDecodeTest, LogDecodeWritesTheTrucksSignalsLiveAsJson)
{
    // The device must be served before Port() is asked for its path.
    Serve();
    const QString dbc = Write("wiper.dbc", WiperDbc);
    // --duration ends the log by itself, so Run can wait for the exit without sending a signal.
    const CliRun run = Run({"log", "--port", Port(), "--decode", "--json", "--dbc", dbc,
                            "--duration", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out, "\n");
    // 150 frames a second for about two seconds; far fewer means frames were lost.
    EXPECT_GT(lines.size(), 150u);
    QStringList engine, speed;
    for (const std::string& line : lines) {
        QJsonParseError error;
        const QJsonObject frame = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        // 1.6e9 seconds falls in September 2020, so this tells times since 1970 from times counted
        // from the start of the log.
        EXPECT_GT(frame["time"].toDouble(), 1.6e9) << line;
        const QString message = frame["message"].toString();
        for (const QJsonValue& signal : frame["signals"].toArray()) {
            const QJsonObject s = signal.toObject();
            // A signal whose value is not a number is represented by its "state" text, which
            // carries no unit.
            const QString value = s["value"].isDouble()
                                      ? QString::number(s["value"].toDouble()) + " " + s["unit"].toString()
                                      : s["state"].toString();
            // EngineOverride exists only in the --dbc file, whereas CCVS is not in it and has to
            // come from the built-in database. Collecting both shows that the two sources work
            // together.
            if (message == "EngineOverride" && s["name"] == "Speed")
                engine << value;
            if (message == "CCVS" && s["name"] == "WheelBasedVehicleSpeed")
                speed << value;
        }
    }
    ASSERT_FALSE(engine.isEmpty()) << "the --dbc file overrides the built-in engine message";
    EXPECT_TRUE(engine.last().endsWith(" rpm")) << engine.last().toStdString();
    ASSERT_FALSE(speed.isEmpty());
    // The unit at the end also proves that the last value was a number and not a state.
    EXPECT_TRUE(speed.last().endsWith(" km/h")) << speed.last().toStdString();
    // The frame count goes to standard error, which leaves standard output as pure JSON lines.
    EXPECT_NE(run.err.find(" frames, 0 bad\n"), std::string::npos) << run.err;
    // Logging must hand the device back in FMS Mode; the check polls for about five seconds.
    EXPECT_TRUE(BackInFmsMode());
}

TEST_F(CliDecodeTest, LogDecodeWithADbcThatDoesNotReadLeavesTheDeviceAlone)
{
    // A working device is served so that the empty recording below means that nothing was sent,
    // not that there was no port to send to.
    Serve();
    const CliRun run = Run({"log", "--port", Port(), "--decode", "--dbc",
                            Write("bad.dbc", "VERSION \"\"\n\nBO_ notanumber Wiper: 2 Body\n")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(OneErrorLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("bad.dbc: line 3: "), std::string::npos) << run.err;
    // The DBC has to be read before the first byte goes to the port; otherwise a refused command
    // could already have changed the device's mode.
    EXPECT_EQ(Received(), "");
}

}  // namespace
}  // namespace tv::test
