/*
 * Tests command-line parsing by direct calls, and start-up by running the built program as a child
 * process. The start-up tests go through RunQuitWhenShown, which prepares the environment, waits
 * for the child and hands back how it ended and what it wrote to standard error. Since nobody can
 * answer a box in such a run, the tests expect its text on standard error and exit status 1,
 * against status 0 for a quiet start.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "app/Startup.h"

namespace tv {
namespace {

// Both spellings of a port, "--port X" and "--port=X", add to one list in the order given, even
// with another option between them.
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

// A port without a value is refused in all three forms: nothing after it, nothing after the equals
// sign, and an empty argument. A bare path is not taken as a port either.
TEST(CommandLine, RefusesWhatItDoesNotKnow)
{
    for (const QStringList& arguments :
         {QStringList{"--port"}, QStringList{"--port="}, QStringList{"--port", ""},
          QStringList{"--frobnicate"}, QStringList{"/dev/pts/3"}})
        EXPECT_FALSE(ParseCommandLine(arguments).error.isEmpty()) << arguments.join(' ').toStdString();
}

// The defaults describe a run that never ended; -1 matches neither status the tests expect, 0 or
// 1.
struct ProgramRun {
    bool finished = false;
    int status = -1;
    QString err;
};

// The program as the package's test starts it: offscreen, in a fresh current folder and home.
ProgramRun RunQuitWhenShown(bool pseudoTerminals, const QString& program = TV_PROGRAM_PATH,
                            const QTemporaryDir& folder = QTemporaryDir())
{
    // The default folder is a temporary that lives until the caller's full expression ends, so it
    // outlasts the child process.
    EXPECT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folder.path());
    if (!pseudoTerminals) {
        // The library goes first in the preload list so that its symbols win; an inherited list
        // "/a.so" is kept behind it, after a colon.
        QString preload = QStringLiteral(TV_NO_PTY_PATH);
        if (environment.contains(QStringLiteral("LD_PRELOAD")))
            preload += QLatin1Char(':') + environment.value(QStringLiteral("LD_PRELOAD"));
        environment.insert(QStringLiteral("LD_PRELOAD"), preload);
        // A sanitized build's runtime would refuse to come second to the preloaded library.
        QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        // Inherited options are kept: "detect_leaks=0" becomes
        // "detect_leaks=0:verify_asan_link_order=0".
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(program, {"--demo", "--quit-when-shown"});
    EXPECT_TRUE(process.waitForStarted(10000));
    ProgramRun run;
    // Only a guard against a hang: the program quits as soon as its window is shown.
    run.finished = process.waitForFinished(30000);
    // The second wait lets the killed child be collected before its exit status is read and the
    // QProcess is destroyed.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // The exit code means something only after a normal exit, so a crash or a kill becomes -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(QuitWhenShown, QuitsCleanlyWithNothingToReport)
{
    const ProgramRun run = RunQuitWhenShown(true);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    // Only lines with the program's own prefix count, so a warning from Qt or the platform does
    // not fail the test.
    EXPECT_FALSE(run.err.contains(QStringLiteral("tarnivolator:"))) << run.err.toStdString();
}

TEST(QuitWhenShown, ABoxAtStartUpEndsTheRunWithItsTextAndStatusOne)
{
    const ProgramRun run = RunQuitWhenShown(false);
    ASSERT_TRUE(run.finished) << "the program waited for a box nobody can answer";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("tarnivolator: The demo device could not be started.\nopenpty: ")))
        << run.err.toStdString();
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the program starts.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as empty text, which then fails the caller's comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program started from its own folder, which holds loose files and a working folder that
// already has one of their names: the first run moves the others and says which it left.
TEST(QuitWhenShown, AFirstRunSaysWhichLooseFilesItLeft)
{
    namespace fs = std::filesystem;
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path dir = folder.path().toStdString();
    const fs::path program = dir / "tarnivolator";
    std::error_code linked;
    // A hard link fails across file systems; the error code keeps that from throwing, and the copy
    // takes over.
    fs::create_hard_link(TV_PROGRAM_PATH, program, linked);
    if (linked)
        fs::copy_file(TV_PROGRAM_PATH, program);
    WriteText(dir / "truck.orx", "loose truck");
    WriteText(dir / "bus.orx", "loose bus");
    fs::create_directory(dir / "CONFIGURATION");
    WriteText(dir / "CONFIGURATION" / "truck.orx", "kept truck");

    const ProgramRun run = RunQuitWhenShown(true, QString::fromStdString(program.string()), folder);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);  // the box was shown
    // The match runs from the heading straight to the truck.orx entry, so a bus.orx entry listed
    // between them would break it.
    EXPECT_TRUE(run.err.contains(QString::fromStdString(
        "tarnivolator: These files were not moved into the working folders, because a file of the "
        "same name is already there; both are kept as they were:\n" +
        (dir / "truck.orx").string() + " (already in " + (dir / "CONFIGURATION").string() +
        ")\n")))
        << run.err.toStdString();
    EXPECT_EQ(ReadText(dir / "truck.orx"), "loose truck");
    EXPECT_EQ(ReadText(dir / "CONFIGURATION" / "truck.orx"), "kept truck");
    EXPECT_EQ(ReadText(dir / "CONFIGURATION" / "bus.orx"), "loose bus");
    EXPECT_FALSE(fs::exists(dir / "bus.orx"));
}

}  // namespace
}  // namespace tv
