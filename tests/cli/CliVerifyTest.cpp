// verify and --report against a simulated device: what is printed, the exit statuses, the lines
// of the report, and that verify only reads.
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <set>
#include <thread>

#include "cli/CliFixture.h"
#include "cli/CliReportLine.h"
#include "update/UpdateFixture.h"

// Its own namespace: the test files of a binary are compiled together.
namespace tv::test::verify {
namespace {

// Changes the first occurrence in a copy, so calls can be nested to alter several lines. An empty
// replacement removes the text. If the text is not found, replace throws, so a case cannot
// silently run with an unchanged file.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// sha256sum of GoodFile's bytes.
constexpr const char* GoodFileSha256 =
    "9b9c27e1927cab7c3214e8b1da6d3270fad15ab2da9fa843c42d34e213d538df";
// The version as a report must give it, without the "ver," that starts the device's own line.
constexpr const char* DeviceVersion = "ORVEX-FMS_HW3_v3.4.44-sha8c1f2d7";

// Verify reads: after its "#FMS" and "#CFG" nothing but the way back to FMS Mode.
bool OnlyRead(const std::string& heard)
{
    // "#RESET" counts as a write here too, so a verify that restarted the device to leave
    // configuration mode would fail, even with no setting changed.
    for (const char* write : {"#sbaud", "#cbaud", "#sint", "#soff", "#mask", "#calib", "#spt",
                              "#pfx", "#sfx", "#SAVE", "#RESET"})
        if (heard.find(write) != std::string::npos)
            return false;
    // True only if the text begins with these two commands; finding them further on is not enough.
    return heard.rfind("#FMS\r\n#CFG\r\n", 0) == 0;
}

using CliVerifyTest = CliFixture;

// One file compared with the same configured device: its whole text, and the exact status and
// output that verify must give.
struct VerifyCase {
    const char* name;
    std::string file;
    int exitCode;
    std::string out;  // "%s" stands for the file's path
};

void PrintTo(const VerifyCase& c, std::ostream* out)
{
    *out << c.name;
}

class VerifyOutcomeTest : public CliFixture, public ::testing::WithParamInterface<VerifyCase> {};

// A difference is a result and not an error: it is printed on standard output with status 1, and
// standard error stays empty in every row.
TEST_P(VerifyOutcomeTest, PrintsTheDifferencesAndExitsByThem)
{
    // ConfiguredDevice holds the same settings as GoodFile, so what a row changes in the file is
    // exactly what verify has to report.
    Serve(ConfiguredDevice());
    const QString path = InFolder("golden.orx");
    WriteFile(path, GetParam().file);
    const CliRun run = Run({"verify", "--port", Port(), path});
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    std::string out = GetParam().out;
    // The folder is temporary, so the table cannot contain the path. Rows that report differences
    // have no "%s" and are compared as they stand.
    if (const std::size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, path.toStdString());
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(OnlyRead(Received())) << Received();
    EXPECT_TRUE(BackInFmsMode());
}

// Values are compared, not spelling. In the last row 0001 and +2 read as 1 and 2, 1.03 and .98 as
// 1.030000 and 0.980000, an empty prefix as [NULL], and %0d[lf] as [CR][LF]. In twoDifferences the
// sint line is reported before spt, and the separators appear without their brackets.
INSTANTIATE_TEST_SUITE_P(
    Files, VerifyOutcomeTest,
    ::testing::Values(
        VerifyCase{"equal", GoodFile, 0, "matches %s\n"},
        VerifyCase{"oneDifference", Replaced(GoodFile, "cbaud,500000,1", "cbaud,250000,1"), 1,
                   "CAN baudrate: device \"500000\", file \"250000\"\n"},
        VerifyCase{"twoDifferences",
                   Replaced(Replaced(GoodFile, "sint,5,", "sint,7,"), "spt,[;]", "spt,[,]"), 1,
                   "Repeat time (Readable table): device \"5\", file \"7\"\n"
                   "Field separator: device \";\", file \",\"\n"},
        // Texts that the Settings page reads as the same values, and the device stores alike.
        VerifyCase{"normalisedEqual",
                   Replaced(Replaced(Replaced(Replaced(GoodFile, "soff,1,2,", "soff,0001,+2,"),
                                              "calib,1.030000,0.980000", "calib,1.03,.98"),
                                     "pfx,[NULL]", "pfx,"),
                            "sfx,[CR][LF]", "sfx,%0d[lf]"),
                   0, "matches %s\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliVerifyTest, JsonHoldsTheFileTheVerdictAndEveryDifference)
{
    Serve(ConfiguredDevice());
    const QString path = InFolder("golden.orx");
    // 01 becomes 00 at the end of the mask, so a single bit differs. The output names the frame
    // that bit stands for, with on and off, rather than the two hexadecimal masks.
    WriteFile(path, Replaced(GoodFile, "mask,00FFFF01", "mask,00FFFF00"));
    const CliRun run = Run({"verify", "--port", Port(), "--json", path});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    // Whole objects are compared, so a key too many fails as surely as one that is missing; the
    // order of the keys does not matter.
    const QJsonObject expected{
        {"file", path},
        {"equal", false},
        {"differences", QJsonArray{QJsonObject{{"setting", "Frame mask (Engine Speed)"},
                                               {"device", "on"},
                                               {"file", "off"}}}}};
    EXPECT_EQ(document.object(), expected) << run.out;

    // The same path is written again with the unchanged settings, so the second run must find no
    // difference.
    WriteFile(path, GoodFile);
    const CliRun same = Run({"verify", "--port", Port(), "--json", path});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    // With nothing to report, "differences" is still there as an empty array, so a reader need not
    // test for the key. The parentheses around the object are needed because the macro would
    // otherwise split it at its commas.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(same.out)).object(),
              (QJsonObject{{"file", path}, {"equal", true}, {"differences", QJsonArray{}}}));
}

TEST_F(CliVerifyTest, AFileThePageCannotReadIsRefusedBeforeTheDeviceIsAsked)
{
    Serve(ConfiguredDevice());
    WriteFile(InFolder("list.orx"), "a shopping list\r\n");
    // Removing a whole line, line end included, leaves a file that is still readable but
    // incomplete.
    WriteFile(InFolder("short.orx"), Replaced(GoodFile, "calib,1.030000,0.980000\r\n", ""));
    std::string shorter = GoodFile;
    // The sint line between cbaud and soff stays, so the four missing lines are not one block. The
    // message must list them in the file's order: sbaud, cbaud, soff, mask.
    for (const char* line : {"sbaud,115200,0\r\n", "cbaud,500000,1\r\n",
                             "soff,1,2,3,4,5,6,7,8,9,10\r\n", "mask,00FFFF01\r\n"})
        shorter = Replaced(shorter, line, "");
    WriteFile(InFolder("shorter.orx"), shorter);
    // The cases are local because the messages quote full paths, which are known only once the
    // fixture's folder exists.
    const struct {
        QString path;
        std::string error;
    } cases[] = {
        {InFolder("missing.orx"), "error: cannot read " + InFolder("missing.orx").toStdString() +
                                      ": Cannot read \"" + InFolder("missing.orx").toStdString() +
                                      "\": No such file or directory\n"},
        {InFolder("list.orx"), "error: Cannot load \"" + InFolder("list.orx").toStdString() +
                                   "\": it is not a configuration file. None of its lines could "
                                   "be read; the settings were left unchanged.\n"},
        // the lines named as they begin in the file, one spelling, one separator
        {InFolder("short.orx"), "error: " + InFolder("short.orx").toStdString() +
                                    " lacks the line calib; nothing was compared\n"},
        {InFolder("shorter.orx"), "error: " + InFolder("shorter.orx").toStdString() +
                                      " lacks the lines sbaud, cbaud, soff, mask; nothing was "
                                      "compared\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = Run({"verify", "--port", Port(), c.path});
        EXPECT_EQ(run.exitCode, 2) << c.path.toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.error);
    }
    // Checked once after the loop, so it covers all four runs: not even the opening "#FMS" may be
    // sent for a file that cannot be compared.
    EXPECT_EQ(Received(), "");
}

// The file is good and the port opens, so the status is 1, the device's side, and not the 2 given
// for a bad file.
TEST_F(CliVerifyTest, ADeviceThatDoesNotAnswerExitsOne)
{
    sim::DeviceOptions options = ConfiguredDevice();
    options.silent = true;
    Serve(options);
    WriteFile(InFolder("golden.orx"), GoodFile);
    const CliRun run = Run({"verify", "--port", Port(), InFolder("golden.orx")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: No response from ORVEX FMS interface . Please disconnect and "
                       "reconnect the interface\n");
}

// Three commands append to one report. Each must add a single line and leave the earlier ones in
// place, also when it ends with status 1.
TEST_F(CliVerifyTest, ReportHasOneWholeLinePerDeviceAndOperation)
{
    sim::DeviceOptions options = ConfiguredDevice();
    // The rejected calibration leaves the device's own values, which equal those in the file. The
    // verify that follows therefore finds only the changed separator.
    options.reject = {sim::ConfigCommand::Calib};
    Serve(options);
    const QString golden = InFolder("golden.orx");
    const QString report = InFolder("line.jsonl");
    WriteFile(golden, GoodFile);

    const CliRun set = Run({"set", "--port", Port(), "--report", report, golden});
    EXPECT_EQ(set.exitCode, 1);
    WriteFile(InFolder("other.orx"), Replaced(GoodFile, "spt,[;]", "spt,[,]"));
    const CliRun verify =
        Run({"verify", "--port", Port(), "--report", report, InFolder("other.orx")});
    EXPECT_EQ(verify.exitCode, 1);
    const CliRun get = Run({"get", "--port", Port(), "--report", report});
    EXPECT_EQ(get.exitCode, 0);

    const std::vector<QJsonObject> lines = ReportLines(report);
    // An assertion that stops the test, because the lines are then read by index 0 to 2.
    ASSERT_EQ(lines.size(), 3u) << ReadFile(report);
    // Anchored at both ends: date, time, exactly three decimals and the Z of UTC, as in
    // 2026-12-16T11:00:00.000Z.
    const QRegularExpression utc(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    for (const QJsonObject& line : lines) {
        EXPECT_TRUE(utc.match(line["time"].toString()).hasMatch())
            << line["time"].toString().toStdString();
        EXPECT_EQ(line["port"].toString(), Port());
        EXPECT_EQ(line["version"].toString(), DeviceVersion);
        // Only the bootloader tells the hardware generation.
        EXPECT_TRUE(line["generation"].isNull());
    }
    EXPECT_EQ(lines[0]["operation"], "set");
    EXPECT_EQ(lines[0]["file"], golden);
    // Compared with a constant, not with a hash worked out here, so the digest is checked against
    // a value from outside the program.
    EXPECT_EQ(lines[0]["sha256"], GoodFileSha256);
    EXPECT_EQ(lines[0]["outcome"], "refused");
    // The refused commands are listed as they were sent, with the "#" and without the line end.
    EXPECT_EQ(lines[0]["refused"], (QJsonArray{"#calib,1.030000,0.980000"}));
    // Differences belong to verify and refusals to set; the other operation must omit the key
    // altogether, unlike "file", which get writes as null.
    EXPECT_FALSE(lines[0].contains("differences"));

    EXPECT_EQ(lines[1]["operation"], "verify");
    EXPECT_EQ(lines[1]["file"], InFolder("other.orx"));
    EXPECT_EQ(lines[1]["sha256"].toString().toStdString(),
              QCryptographicHash::hash(QByteArray::fromStdString(ReadFile(InFolder("other.orx"))),
                                       QCryptographicHash::Sha256)
                  .toHex()
                  .toStdString());
    // The outcome says that the operation ran to its end. This verify exits with 1 for its
    // difference and is still "done".
    EXPECT_EQ(lines[1]["outcome"], "done");
    EXPECT_EQ(lines[1]["differences"],
              (QJsonArray{QJsonObject{
                  {"setting", "Field separator"}, {"device", ";"}, {"file", ","}}}));
    EXPECT_FALSE(lines[1].contains("refused"));

    EXPECT_EQ(lines[2]["operation"], "get");
    EXPECT_TRUE(lines[2]["file"].isNull());
    EXPECT_TRUE(lines[2]["sha256"].isNull());
    EXPECT_EQ(lines[2]["outcome"], "done");
}

TEST_F(CliVerifyTest, ReportOfADeviceThatDoesNotAnswerAndOfARefusedFile)
{
    sim::DeviceOptions options;
    options.silent = true;
    Serve(options);
    const QString report = InFolder("line.jsonl");
    WriteFile(InFolder("golden.orx"), GoodFile);
    // golden.orx exists and meets a silent device, status 1; none.orx was never written, status 2.
    // Both failures must still leave a line in the report.
    for (const auto& [file, exitCode] : {std::pair{QStringLiteral("golden.orx"), 1},
                                         std::pair{QStringLiteral("none.orx"), 2}})
        EXPECT_EQ(Run({"verify", "--port", Port(), "--report", report, InFolder(file)}).exitCode,
                  exitCode);
    const std::vector<QJsonObject> lines = ReportLines(report);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["outcome"], "no answer");
    EXPECT_TRUE(lines[0]["version"].isNull());
    // The file's digest is recorded although the device never answered; the version, which only
    // the device can supply, is null.
    EXPECT_EQ(lines[0]["sha256"], GoodFileSha256);
    EXPECT_TRUE(lines[0]["message"].toString().startsWith("No response from ORVEX FMS interface"));
    EXPECT_EQ(lines[1]["outcome"], "bad input");
    // The file could not be read, so there are no bytes to take a digest of.
    EXPECT_TRUE(lines[1]["sha256"].isNull());
}

TEST_F(CliVerifyTest, ReportOfAnUploadNamesTheHardwareGenerationAndDetectThePortFound)
{
    sim::DeviceOptions options;
    options.hardwareGeneration = 3;
    options.bootloaderIdleMs = 500;
    Serve(options);
    const QString firmware = InFolder("fw.upd");
    const std::string image = Sectioned({Pages(1, 1), Pages(2, 1), Pages(3, 1), Pages(4, 1)});
    WriteFile(firmware, image);
    const QString report = InFolder("line.jsonl");
    const CliRun upload = Run({"upload", "--port", Port(), "--report", report, firmware});
    ASSERT_EQ(upload.exitCode, 0) << upload.err;
    // The upload takes the device through its bootloader; detect may start only when the
    // application is running again.
    ASSERT_TRUE(BackInFmsMode());
    const CliRun detect = Run({"detect", "--port", Port(), "--report", report});
    ASSERT_EQ(detect.exitCode, 0) << detect.err;

    const std::vector<QJsonObject> lines = ReportLines(report);
    ASSERT_EQ(lines.size(), 2u) << ReadFile(report);
    EXPECT_EQ(lines[0]["operation"], "upload");
    EXPECT_EQ(lines[0]["port"].toString(), Port());
    EXPECT_EQ(lines[0]["version"].toString(), DeviceVersion);
    // toInt gives its argument for a null or missing value, so -1 keeps an absent generation from
    // passing as a number.
    EXPECT_EQ(lines[0]["generation"].toInt(-1), 3);
    EXPECT_EQ(lines[0]["file"].toString(), firmware);
    // The digest is of the whole file with its four sections, not only of the part meant for this
    // device.
    EXPECT_EQ(lines[0]["sha256"].toString().toStdString(),
              QCryptographicHash::hash(QByteArray::fromStdString(image),
                                       QCryptographicHash::Sha256)
                  .toHex()
                  .toStdString());
    EXPECT_EQ(lines[0]["outcome"], "done");
    EXPECT_TRUE(lines[0]["message"].isNull());

    EXPECT_EQ(lines[1]["operation"], "detect");
    EXPECT_EQ(lines[1]["port"].toString(), Port());
    EXPECT_EQ(lines[1]["outcome"], "done");
    EXPECT_TRUE(lines[1]["file"].isNull());
    // A search that succeeds gives the port but no version, and as detect takes no file, that
    // field is null as well.
    EXPECT_TRUE(lines[1]["version"].isNull());
}

// The report is tried before the device is contacted. Otherwise an operation could be carried out
// and leave no record of it.
TEST_F(CliVerifyTest, AReportThatCannotBeWrittenStopsBeforeTheDevice)
{
    Serve(ConfiguredDevice());
    WriteFile(InFolder("golden.orx"), GoodFile);
    // A folder takes no lines.
    const CliRun run =
        Run({"verify", "--port", Port(), "--report", folder.path(), InFolder("golden.orx")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(OneErrorLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("cannot write the report " + folder.path().toStdString()),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Received(), "");
}

// Two threads append to the same file with no lock between them here, so keeping each line whole
// is up to AppendRecordLine.
TEST(CliReportLineTest, LinesAppendedFromTwoThreadsAtOnceStayWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("line.jsonl");
    // Longer than a pipe's atomic write, so that a split would show.
    const auto line = [](char fill) {
        cli::DeviceRecord record;
        record.operation = "verify";
        record.port = QStringLiteral("/dev/ttyUSB0");
        // Each thread's text is filled with its own letter, so a line mixed from both equals
        // neither of them.
        record.message = std::string(20000, fill);
        return cli::FormatRecordLine(record, QStringLiteral("2026-12-16T11:00:00.000Z"));
    };
    const std::string a = line('a'), b = line('b');
    // The first line end must be the last character; a line end inside the record would make the
    // count below meaningless.
    ASSERT_EQ(a.find('\n'), a.size() - 1);
    constexpr int Count = 200;
    const auto append = [&](const std::string& text) {
        for (int i = 0; i < Count; ++i)
            cli::AppendRecordLine(path, text);
    };
    std::thread first(append, a), second(append, b);
    // Both threads must be finished before the file is read, and before the path and the texts
    // they use go out of scope.
    first.join();
    second.join();
    int as = 0, bs = 0;
    for (const std::string& read : Lines(ReadFile(path), "\n")) {
        as += read + "\n" == a;
        // The comparison adds 1 or 0, after the line end that Lines removed is put back. A torn or
        // lost line matches neither text, so a count falls below 200.
        bs += read + "\n" == b;
    }
    EXPECT_EQ(as, Count);
    EXPECT_EQ(bs, Count);
}

TEST(CliReportLineTest, FormatsEveryFieldOnOneLine)
{
    cli::DeviceRecord record;
    record.operation = "upload";
    record.port = QStringLiteral("COM3");
    // The device's line is given with its "ver," and the prefix must be gone from the formatted
    // record.
    record.SetVersionLine("ver,ORVEX-FMS_HW4_v3.4.50-sha1");
    record.generation = 4;
    record.file = QStringLiteral("fw.upd");
    record.sha256 = "ab";
    record.outcome = Outcome::PortLost;
    // The line break inside the message must become a single space, or the record would take up
    // two lines of the report.
    record.message = "The port went away.\r\nReconnect it.";
    // The full text is fixed, with the keys in alphabetical order and one line end. "refused" and
    // "differences" do not appear, as this record has neither.
    EXPECT_EQ(cli::FormatRecordLine(record, QStringLiteral("2026-12-16T11:00:00.000Z")),
              "{\"file\":\"fw.upd\",\"generation\":4,\"message\":\"The port went away. Reconnect "
              "it.\",\"operation\":\"upload\",\"outcome\":\"port lost\",\"port\":\"COM3\","
              "\"sha256\":\"ab\",\"time\":\"2026-12-16T11:00:00.000Z\",\"version\":"
              "\"ORVEX-FMS_HW4_v3.4.50-sha1\"}\n");
}

}  // namespace
}  // namespace tv::test::verify
