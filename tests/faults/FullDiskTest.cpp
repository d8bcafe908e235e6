// Saves and logs on a disk that takes no more. Each row: the user is told once, plainly; an old
// file of that name is left as it was and no temporary file stays behind; what the program was
// doing (the display, LOG mode, a connect) goes on.
#include <gtest/gtest.h>

#include <QDir>
#include <cerrno>
#include <cstring>

#include "FaultFixture.h"
#include "FullDisk.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "config/SettingsPage.h"
#include "fmsmon/OutputMemo.h"
#include "fmsmon/OutputPage.h"
#include "link/DeviceLink.h"
#include "link/TForm3.h"
#include "link/TForm2.h"
#include "support/ScriptedFiles.h"
#include "update/UpdatePage.h"

namespace tv::test {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("cannot read");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct SaveOver;

class FullDiskTest : public FaultFixture {
public:
    // Each does what the user does and checks what only it can; the row names what is shown.
    void SaveOverAnOldFile(const SaveOver& save);
    void LogOutputToAFullDevice()
    {
        OutputPage* page = form1->TabSheet_Output_FMS;
        ClickTab(2);
        Connect();
        files.next = "/dev/full";
        page->LogToFile->click();
        ASSERT_TRUE(page->LogToFile->isChecked());
        Click(page->start_fms_output);
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
        EXPECT_FALSE(page->LogToFile->isChecked());
        // The display goes on.
        EXPECT_EQ(page->start_fms_output->text(), "STOP");
        const int lines = page->Memo2->blockCount();
        EXPECT_TRUE(WaitUntil([&] { return page->Memo2->blockCount() > lines + 2; }));
    }
    void CaptureToAFullDevice()
    {
        CanBusPage* page = form1->TabSheet_can_network;
        ClickTab(1);
        Connect();
        files.next = "/dev/full";
        page->CheckBox_can_file->setChecked(true);
        Click(page->start_LOG_mode);
        ASSERT_EQ(page->start_LOG_mode->text(), "DISCONNECT");
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
        // Told once a connection, while the frames go on being counted.
        const std::int64_t frames = page->Decoder().Frames();
        ASSERT_TRUE(WaitUntil([&] { return page->Decoder().Frames() > frames + 50; }));
        EXPECT_EQ(page->start_LOG_mode->text(), "DISCONNECT");
        ASSERT_TRUE(WaitUntil([&] { return !form1->Form5()->Button1->isHidden(); }));
        Click(form1->Form5()->Button1);  // the bus report read
        Click(page->start_LOG_mode);
    }
    // The settings file only remembers the port and folders: a connect goes on without it.
    void ConnectWithTheSettingsFileUnwritable()
    {
        form1->Link().ComPort1.Close();  // if the start found the device
        const QByteArray before = ReadAll(SettingsPath());
        const auto restores = [&] {
            return QString::fromStdString(
                       With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }))
                .count("#FMS\r\n");
        };
        const qsizetype restoresBefore = restores();
        TForm2* dialog = form1->Form2();
        dialog->ShowDialog();
        {
            // Room for the port's lock file, not for the settings file.
            FullDisk full(160);
            Click(dialog->CONNECT);
            ASSERT_TRUE(form1->Link().ComPort1.Connected());
            Click(dialog->CONNECT);  // DISCONNECT, and again: told only once
            Click(dialog->CONNECT);
        }
        dialog->close();
        EXPECT_TRUE(form1->Link().ComPort1.Connected());
        // The restore sequence ran at each connect.
        EXPECT_EQ(restores() - restoresBefore, 2);
        EXPECT_EQ(ReadAll(SettingsPath()), before);
    }
    // The port's own lock file cannot be written: the message gives the system's reason and
    // blames no group, as the port itself may be used; with room again it opens.
    void ConnectWithThePortsLockFileUnwritable()
    {
        form1->Link().ComPort1.Close();
        TForm2* dialog = form1->Form2();
        dialog->ShowDialog();
        {
            FullDisk full(0);
            Click(dialog->CONNECT);
        }
        EXPECT_FALSE(form1->Link().ComPort1.Connected());
        ASSERT_EQ(messages.shown.size(), 1u);
        const QString told = messages.shown[0].text;
        EXPECT_FALSE(told.contains("dialout")) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QString(" (%1).").arg(std::strerror(EFBIG))))
            << told.toStdString();
        Click(dialog->CONNECT);
        dialog->close();
        EXPECT_TRUE(form1->Link().ComPort1.Connected());
    }
    QString SettingsPath() const { return FolderPath() + "/Tarnivolator.ini"; }

    ScriptedFiles files;
};

// A save over an old file of that name, which must stay as it was.
struct SaveOver {
    int tab;
    const char* file;
    void (*fill)(TForm1&);  // gives the page more to save than the disk takes
    QPushButton* (*button)(TForm1&);
};

void FullDiskTest::SaveOverAnOldFile(const SaveOver& save)
{
    ClickTab(save.tab);
    const QString path = FolderPath() + "/" + save.file;
    WriteAll(path, "old contents");
    if (save.fill)
        save.fill(*form1);
    files.next = path;
    {
        FullDisk full(16);
        Click(save.button(*form1));  // an overwrite question is answered Yes
    }
    EXPECT_EQ(ReadAll(path), "old contents");
}

const SaveOver Configuration{0, "old.orx", nullptr,
                             [](TForm1& f) { return f.TabSheet_settings->Button3; }};
const SaveOver UpdateLog{
    3, "update.txt",
    [](TForm1& f) { f.TabSheet_update->AppendLog("a line longer than the disk takes"); },
    [](TForm1& f) { return f.TabSheet_update->SaveLog; }};
const SaveOver Output{
    2, "output.txt",
    [](TForm1& f) {
        f.TabSheet_Output_FMS->AppendOutput("T1,a line longer than the disk takes\r\n");
    },
    [](TForm1& f) { return f.TabSheet_Output_FMS->Button7; }};

struct FullDiskRow {
    const char* name;
    void (FullDiskTest::*act)();  // or a save over an old file
    const SaveOver* save;
    const char* toldFirst;  // how the one message begins
};
void PrintTo(const FullDiskRow& row, std::ostream* out)
{
    *out << row.name;
}

using T = FullDiskTest;
const FullDiskRow FullDiskRows[] = {
    {"SaveConfiguration", nullptr, &Configuration, "Cannot write \""},
    {"SaveUpdateLog", nullptr, &UpdateLog, "The update log could not be saved."},
    {"SaveOutput", nullptr, &Output, "The log cannot be saved to"},
    {"OutputLogToFile", &T::LogOutputToAFullDevice, nullptr, "The log file cannot be written:"},
    {"CanCapture", &T::CaptureToAFullDevice, nullptr, "Cannot write the capture file /dev/full"},
    {"SettingsFileOnConnect", &T::ConnectWithTheSettingsFileUnwritable, nullptr,
     "Cannot write \""},
    {"PortLockFileOnConnect", &T::ConnectWithThePortsLockFileUnwritable, nullptr,
     "Cannot open this serial port.\r\n"},
};

class OnAFullDisk : public FullDiskTest, public ::testing::WithParamInterface<FullDiskRow> {};

TEST_P(OnAFullDisk, ToldOnceAndNothingLost)
{
    const FullDiskRow& row = GetParam();
    if (row.save)
        SaveOverAnOldFile(*row.save);
    else
        (this->*row.act)();
    QStringList told;
    for (const Message& message : messages.shown)
        if (message.kind != MsgKind::Confirmation)
            told << message.text;
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told[0].startsWith(row.toldFirst)) << told[0].toStdString();
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    const QStringList left = QDir(FolderPath()).entryList({"*.tmp", ".*.tmp", "*.new"},
                                                          QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(" ").toStdString();
    ExpectSettingsFileWhole();
}

INSTANTIATE_TEST_SUITE_P(Writes, OnAFullDisk, ::testing::ValuesIn(FullDiskRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
