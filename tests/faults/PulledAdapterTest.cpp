// The adapter pulled out in the middle of every long operation. Each row: the operation ends, with
// the lost-port message alone, the lamp red, no overlay or popup left, the main window usable, its
// file whole, and another adapter works at once. A new operation is one more row.
//
// Also covered elsewhere, not repeated here: the lost port's exact exchange bytes for Get and Set
// config (config/SettingsPageTest LostPortTest), AUTO detect's bytes and rate
// (link/PortDialogTest), the CAN page's state after the loss (canmon/CanBusPageTest
// PortClosedTest), the RS232 output's start sequence (fmsmon/OutputPageTest).
#include <gtest/gtest.h>

#include <QDir>

#include "FaultFixture.h"
#include "canmon/CanBusPage.h"
#include "canmon/HexText.h"
#include "canmon/StreamFrame.h"
#include "canmon/TForm5.h"
#include "config/SettingsPage.h"
#include "fmsmon/OutputMemo.h"
#include "fmsmon/OutputPage.h"
#include "link/DeviceLink.h"
#include "link/TForm2.h"
#include "support/ScriptedFiles.h"
#include "update/UpdateFixture.h"

namespace tv::test {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("cannot read");
}

class PulledAdapterTest : public FaultFixture {
public:
    // Each starts the operation with the moment to pull set; it returns once the user has the
    // window back (the operation's own end, or its button released).
    void GetConfig()
    {
        Connect();
        Strike(Heard("#CFG\r\n"));
        Click(form1->TabSheet_settings->Button1);
    }
    void SetConfigBetweenCommands()
    {
        Connect();
        Strike(Heard("#sint,"));
        Click(form1->TabSheet_settings->Button4);
    }
    void AutoDetect()
    {
        form1->Link().ComPort1.Close();
        TForm2* dialog = form1->Form2();
        dialog->ShowDialog();
        Strike(Heard("#CFG\r\n"));
        Click(dialog->Button2);  // its question is answered Yes
        dialog->close();
    }
    void LogModeWithCapture()
    {
        CanBusPage* page = form1->TabSheet_can_network;
        ClickTab(1);
        Connect();
        ScriptedFiles files;
        files.next = FolderPath() + "/capture.log";
        page->CheckBox_can_file->setChecked(true);
        ASSERT_EQ(page->CaptureFileName, files.next);
        Strike(LogFrames(60));
        Click(page->start_LOG_mode);
    }
    void CaptureHoldsEveryFrameCounted()
    {
        CanBusPage* page = form1->TabSheet_can_network;
        const QByteArray bytes = ReadAll(page->CaptureFileName);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count("\r\n"), page->Decoder().Frames());
        EXPECT_GT(page->Decoder().Frames(), 0);
    }
    void Playback()
    {
        CanBusPage* page = form1->TabSheet_can_network;
        ClickTab(1);
        Connect();
        QFile file(PlayPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PlayLines());
        file.close();
        ScriptedFiles files;
        files.next = PlayPath();
        page->CheckBox36->setChecked(true);
        ASSERT_EQ(page->PlayFileName, PlayPath());
        With([](sim::OrvexDevice& d) { d.Options().busReport->state = 0x0; });  // playback allowed
        Click(page->start_LOG_mode);
        ASSERT_EQ(page->start_LOG_mode->text(), "DISCONNECT");
        ASSERT_TRUE(WaitUntil([&] { return !form1->Form5()->Button1->isHidden(); }));
        Click(form1->Form5()->Button1);  // the bus report read
        Strike(FramesPlayed(20));
        Click(page->Button11);
        ASSERT_EQ(page->Button11->text(), "STOP PLAY") << messages.Texts().join("|").toStdString();
    }
    void PlaybackStoppedAndFileUntouched()
    {
        EXPECT_EQ(form1->TabSheet_can_network->Button11->text(), "START PLAY");
        EXPECT_FALSE(form1->TabSheet_can_network->Timer_can_send.isActive());
        EXPECT_EQ(ReadAll(PlayPath()), PlayLines());
    }
    QString PlayPath() const { return FolderPath() + "/play.log"; }
    // Two CAN frames, one with an extended identifier, as a capture holds them, and a line that
    // is none: its count is no second message after the lost port's.
    static QByteArray PlayLines()
    {
        std::string text = "a note that is no frame\r\n";
        for (const bool extended : {true, false}) {
            const std::uint32_t id = extended ? 0x18FEF100 : 0x384;
            std::string hex;
            for (const char c : BuildStreamFrame(extended, id, "\x01\x02"))
                AppendHexByte(hex, static_cast<std::uint8_t>(c));
            text += "0045640.5123456789 " + hex + "\r\n";
        }
        return QByteArray::fromStdString(text);
    }
    void OutputWithLogToFile()
    {
        OutputPage* page = form1->TabSheet_Output_FMS;
        ClickTab(2);
        Connect();
        ScriptedFiles files;
        files.next = FolderPath() + "/output.txt";
        page->LogToFile->click();
        ASSERT_TRUE(page->LogToFile->isChecked());
        Click(page->start_fms_output);
        ASSERT_TRUE(WaitUntil([&] { return page->Memo2->blockCount() > 5; }));
        Strike(Now);
    }
    void LogHoldsWhatWasShown()
    {
        QByteArray bytes = ReadAll(FolderPath() + "/output.txt");
        EXPECT_GT(bytes.size(), 0);
        bytes.replace("\r\n", "\n");
        EXPECT_EQ(QString::fromLatin1(bytes), form1->TabSheet_Output_FMS->Memo2->toPlainText());
    }
    void T3Read()
    {
        OutputPage* page = form1->TabSheet_Output_FMS;
        ClickTab(2);
        Connect();
        Click(page->start_fms_output);
        ASSERT_EQ(page->start_fms_output->text(), "STOP");
        Strike(Heard("#T3\r\n"));
        Click(page->Button17);
    }
    // Generation 3's section of a file that has one for each.
    void Upload(sim::BootFault fault, std::size_t pullAfter)
    {
        UpdatePage* page = form1->TabSheet_update;
        ClickTab(3);
        Connect();
        const QString path = FolderPath() + "/fw.upd";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Sectioned({Pages(1, 1), Pages(2, 2), Pages(3, 1)})));
        file.close();
        page->LabeledEdit4->setText(path);
        With([&](sim::OrvexDevice& d) { d.Options().bootFaults = {fault}; });
        Strike(UpdateBytes(pullAfter));
        QTest::mouseClick(page->BitBtn2, Qt::LeftButton);
    }
    void UploadDuringErase() { Upload({0, -1, {sim::BootAnswer::Silence}}, sim::PageHeaderSize); }
    void UploadDuringBlock()
    {
        Upload({1, 2, {sim::BootAnswer::Silence}},
               static_cast<std::size_t>(UpdatePageSize) + sim::PageHeaderSize + 3 * sim::BlockSize);
    }
    void UploadFileUntouched()
    {
        EXPECT_EQ(ReadAll(FolderPath() + "/fw.upd").toStdString(),
                  Sectioned({Pages(1, 1), Pages(2, 2), Pages(3, 1)}));
    }
};

struct PulledRow {
    const char* name;
    void (PulledAdapterTest::*act)();
    void (PulledAdapterTest::*fileCheck)();  // the operation's own file, if it has one
};
void PrintTo(const PulledRow& row, std::ostream* out)
{
    *out << row.name;
}

using T = PulledAdapterTest;
const PulledRow PulledRows[] = {
    {"GetConfig", &T::GetConfig, nullptr},
    {"SetConfigBetweenCommands", &T::SetConfigBetweenCommands, nullptr},
    {"AutoDetect", &T::AutoDetect, nullptr},
    {"LogModeWithCapture", &T::LogModeWithCapture, &T::CaptureHoldsEveryFrameCounted},
    {"Playback", &T::Playback, &T::PlaybackStoppedAndFileUntouched},
    {"OutputWithLogToFile", &T::OutputWithLogToFile, &T::LogHoldsWhatWasShown},
    {"T3Read", &T::T3Read, nullptr},
    {"UploadDuringErase", &T::UploadDuringErase, &T::UploadFileUntouched},
    {"UploadDuringBlock", &T::UploadDuringBlock, &T::UploadFileUntouched},
};

class PulledAdapter : public PulledAdapterTest,
                      public ::testing::WithParamInterface<PulledRow> {};

TEST_P(PulledAdapter, EndsWithOneMessageAndLosesNothing)
{
    const PulledRow& row = GetParam();
    const std::size_t before = messages.shown.size();
    (this->*row.act)();
    // A question the operation asked first (AUTO detect's) is not the fault's message.
    std::size_t questions = 0;
    for (std::size_t i = before; i < messages.shown.size(); ++i)
        questions += messages.shown[i].kind == MsgKind::Confirmation ? 1 : 0;
    ExpectEndedWithTheLostPortMessage(before + questions);
    if (row.fileCheck)
        (this->*row.fileCheck)();
    ExpectSettingsFileWhole();
    ExpectReconnectWorks();
}

INSTANTIATE_TEST_SUITE_P(Operations, PulledAdapter, ::testing::ValuesIn(PulledRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
