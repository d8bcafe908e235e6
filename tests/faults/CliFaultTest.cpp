// The command line against an adapter pulled out, a device gone silent and a line of noise. Each
// row: the command ends (the wait for it only guards against a hang) with exit status 1 and one
// error line that says what happened, and a file it writes holds only whole lines.
//
// Also covered elsewhere: a port that vanishes under a plain `log` (cli/CliStreamTest).
#include <QDir>
#include <QFile>

#include "canmon/PlayLine.h"
#include "cli/CliFixture.h"
#include "support/Moments.h"
#include "update/UpdateFixture.h"

namespace tv::test {
namespace {

const char* const LostPort = "error: The serial port ";
const char* const NoResponse =
    "error: No response from ORVEX FMS interface . Please disconnect and reconnect the interface\n";
const char* const NotCompleted = "error: the upload did not complete\n";
const char* const NotDetected = "error: No FMS inteface detected !\n";

class CliFaultTest : public CliFixture {
public:
    // Runs the command, pulling the adapter out once the fault has struck.
    CliRun RunStruck(const QStringList& arguments, LineFault fault)
    {
        QProcess process;
        Launch(process, arguments);
        bool pulled = false;
        // Bounded: only a guard against a hang.
        for (int i = 0; i < 6000 && !process.waitForFinished(10); ++i)
            if (fault == LineFault::Pulled && !pulled && Struck()) {
                host->Unplug();
                pulled = true;
            }
        return Finish(process);
    }
    QString Upd() const { return InFolder("fw.upd"); }
    void WriteUpd()
    {
        QFile file(Upd());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(UpdImage()));
    }
    static std::string UpdImage() { return Sectioned({Pages(1, 1), Pages(2, 2), Pages(3, 1)}); }
};

struct CliFaultRow {
    const char* name;
    QStringList arguments;  // "PORT" stands for the device's port, "DIR/" for the test's folder
    LineFault fault;
    Moment when;
    const char* told;  // the error line, or how it begins
    bool toldIsWhole;  // the error line is exactly `told`
    // Lines before it (a count, a question asked without a terminal to answer on), and how the
    // last of them ends.
    std::size_t linesBefore;
    const char* before;
    const char* file;  // a file written, which must hold whole lines, or null
};
void PrintTo(const CliFaultRow& row, std::ostream* out)
{
    *out << row.name;
}

const std::size_t MidBlock =
    static_cast<std::size_t>(UpdatePageSize) + sim::PageHeaderSize + 3 * sim::BlockSize;

const CliFaultRow CliFaultRows[] = {
    {"LogCapturePulled", {"log", "--port", "PORT", "-o", "DIR/capture.log"}, LineFault::Pulled,
     LogFrames(60), LostPort, false, 1, " frames, 0 bad", "DIR/capture.log"},
    {"UploadPulledDuringBlock", {"upload", "--port", "PORT", "DIR/fw.upd"}, LineFault::Pulled,
     UpdateBytes(MidBlock), LostPort, false, 0, nullptr, nullptr},
    {"GetSilent", {"get", "--port", "PORT", "-o", "DIR/read.orx"}, LineFault::Silent,
     Heard("#CFG\r\n"), NoResponse, true, 0, nullptr, nullptr},
    {"GetGarbled", {"get", "--port", "PORT", "-o", "DIR/read.orx"}, LineFault::Garbled,
     Heard("#CFG\r\n"), NoResponse, true, 0, nullptr, nullptr},
    {"DetectSilent", {"detect", "--port", "PORT"}, LineFault::Silent, Now, NotDetected, true, 0,
     nullptr, nullptr},
    {"DetectGarbled", {"detect", "--port", "PORT"}, LineFault::Garbled, Now, NotDetected, true, 0,
     nullptr, nullptr},
    {"UploadSilentInCfgMode", {"upload", "--port", "PORT", "DIR/fw.upd"}, LineFault::Silent,
     Heard("#CFG\r\n"), NotCompleted, true, 2, "(no terminal to answer on: taken as no)",
     nullptr},
    {"UploadGarbledDuringBlock", {"upload", "--port", "PORT", "DIR/fw.upd"}, LineFault::Garbled,
     UpdateBytes(MidBlock), NotCompleted, true, 0, nullptr, nullptr},
};

class CliFault : public CliFaultTest, public ::testing::WithParamInterface<CliFaultRow> {};

TEST_P(CliFault, EndsWithOneErrorLineAndStatusOne)
{
    const CliFaultRow& row = GetParam();
    Serve();
    WriteUpd();
    StrikeWhen(row.when, row.fault);
    QStringList arguments;
    for (QString argument : row.arguments)
        arguments << argument.replace("PORT", Port()).replace("DIR/", folder.path() + "/");
    const CliRun run = RunStruck(arguments, row.fault);
    ASSERT_TRUE(Struck()) << "the fault never struck";
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::vector<std::string> err = Lines(run.err, "\n");
    ASSERT_EQ(err.size(), row.linesBefore + 1) << run.err;
    if (row.before) {
        const std::string& last = err[row.linesBefore - 1];
        const std::string before = row.before;
        EXPECT_TRUE(last.size() >= before.size() &&
                    last.compare(last.size() - before.size(), before.size(), before) == 0)
            << run.err;
    }
    err.erase(err.begin(), err.begin() + static_cast<std::ptrdiff_t>(row.linesBefore));
    if (row.toldIsWhole)
        EXPECT_EQ(err[0] + "\n", row.told);
    else
        EXPECT_EQ(err[0].rfind(row.told, 0), 0u) << run.err;
    EXPECT_TRUE(OneErrorLine(err[0] + "\n")) << run.err;
    if (row.file) {
        QFile file(QString(row.file).replace("DIR/", folder.path() + "/"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::vector<std::string> lines = Lines(file.readAll().toStdString(), "\r\n");
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines)
            EXPECT_EQ(ReadPlayFileLine(PlayFormat::Capture, line).kind, PlayFileLineKind::Frame)
                << line;
    }
    // Nothing else is left behind: no half-written configuration, no temporary file.
    QStringList expected{"fw.upd"};
    if (row.file)
        expected << QString(row.file).remove("DIR/");
    expected.sort();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expected);
    // The upload's file is only read.
    QFile upd(Upd());
    ASSERT_TRUE(upd.open(QIODevice::ReadOnly));
    EXPECT_EQ(upd.readAll().toStdString(), UpdImage());
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFault, ::testing::ValuesIn(CliFaultRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C (or a plain kill) while get, set or upload waits for a device gone silent after its
// "#CFG": the command stops where it stands, with one error line, having sent nothing more.
struct InterruptRow {
    const char* name;
    QStringList arguments;
    const char* told;
};
void PrintTo(const InterruptRow& row, std::ostream* out)
{
    *out << row.name;
}

const InterruptRow InterruptRows[] = {
    {"Get", {"get", "--port", "PORT", "-o", "DIR/read.orx"},
     "error: get was stopped by the user.\n"},
    {"Set", {"set", "--port", "PORT", "DIR/saved.orx"}, "error: set was stopped by the user.\n"},
    {"UploadBeforeTheErase", {"upload", "--port", "PORT", "DIR/fw.upd"},
     "error: The update was stopped before anything was written to the device.\n"},
};

class CliInterrupt : public CliFaultTest, public ::testing::WithParamInterface<InterruptRow> {};

TEST_P(CliInterrupt, StopsTheWaitWithOneErrorLine)
{
    const InterruptRow& row = GetParam();
    Serve();
    WriteUpd();
    {
        QFile saved(InFolder("saved.orx"));
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write("ver,x\r\nsbaud,9600,1\r\ncbaud,250000,0\r\nsint,1,1,1,1,1,1,1,1,0,1\r\n"
                    "soff,0,0,0,0,0,0,0,0,0,0\r\nmask,00FFFFFF\r\ncalib,1.000000,1.000000\r\n"
                    "spt,[;]\r\npfx,[NULL]\r\nsfx,[CR][LF]\r\n");
    }
    StrikeWhen(Heard("#CFG\r\n"), LineFault::Silent);
    QStringList arguments;
    for (QString argument : row.arguments)
        arguments << argument.replace("PORT", Port()).replace("DIR/", folder.path() + "/");
    QProcess process;
    Launch(process, arguments);
    bool interrupted = false;
    // Bounded: only a guard against a hang.
    for (int i = 0; i < 6000 && !process.waitForFinished(10); ++i)
        if (!interrupted && Struck()) {
            process.terminate();
            interrupted = true;
        }
    const CliRun run = Finish(process);
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, row.told);
    const std::string heard = Received();
    const std::string cfg = "#CFG\r\n";
    EXPECT_EQ(heard.find(cfg), heard.size() - cfg.size()) << heard;
}

INSTANTIATE_TEST_SUITE_P(Commands, CliInterrupt, ::testing::ValuesIn(InterruptRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
