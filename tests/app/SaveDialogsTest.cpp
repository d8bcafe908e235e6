// Every save dialog of the program, choosing a file that exists: one question before anything is
// replaced (the dialog's own or the program's, never both), and a No keeps the old file.
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <functional>

#include "canmon/CanBusPage.h"
#include "canmon/CoverageDialog.h"
#include "config/SettingsPage.h"
#include "fmsmon/OutputPage.h"
#include "support/ProgramTest.h"
#include "support/ScriptedFiles.h"
#include "update/UpdatePage.h"

namespace tv::test {
namespace {

struct SaveCase {
    const char* name;
    const char* file;
    bool replaces;  // false: the file is added to, and nothing is asked
    // Saves to files.next as the user does.
    std::function<void(TForm1&, ScriptedFiles& files)> save;
};

void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

void Tick(QCheckBox* box)
{
    box->setChecked(false);
    box->setChecked(true);
}

const SaveCase SaveCases[] = {
    {"SaveConfigurationFile", "old.orx", true,
     [](TForm1& form1, ScriptedFiles&) { form1.TabSheet_settings->Button3->click(); }},
    {"SaveLog", "old.txt", true,
     [](TForm1& form1, ScriptedFiles&) { form1.TabSheet_Output_FMS->Button7->click(); }},
    {"LogToFile", "old.txt", false,
     [](TForm1& form1, ScriptedFiles&) { Tick(form1.TabSheet_Output_FMS->LogToFile); }},
    {"CaptureInFile", "old.log", true,
     [](TForm1& form1, ScriptedFiles&) { Tick(form1.TabSheet_can_network->CheckBox_can_file); }},
    {"ExportCandumpLog", "old.log", true,
     [](TForm1& form1, ScriptedFiles& files) {
         // The capture file to export is asked for first.
         const QString target = files.next;
         const QString source = QFileInfo(target).absolutePath() + "/capture.log";
         WriteFile(source, "");
         const std::size_t asked = files.requests.size();
         files.next = source;
         files.during = [&files, asked, target] {
             if (files.requests.size() == asked + 2)
                 files.next = target;
         };
         form1.TabSheet_can_network->ExportCandump->click();
         EXPECT_EQ(files.requests.size(), asked + 2);
         files.during = nullptr;
         files.next = target;
     }},
    {"SaveFmsCoverage", "old.txt", true,
     [](TForm1& form1, ScriptedFiles&) {
         form1.TabSheet_can_network->findChild<QPushButton*>("FmsCoverage")->click();
         auto* dialog = form1.TabSheet_can_network->findChild<CoverageDialog*>();
         ASSERT_TRUE(dialog);
         dialog->SaveButton->click();
         dialog->hide();
     }},
    {"SaveUpdateLog", "old.txt", true,
     [](TForm1& form1, ScriptedFiles&) { form1.TabSheet_update->SaveLog->click(); }},
};

class SaveDialogsTest : public ProgramTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartWithPorts({});
    }
    int Questions() const
    {
        int asked = files.replaceQuestions;
        for (const Message& message : messages.shown)
            asked += message.buttons != MsgButtons::Ok;
        return asked;
    }

    ScriptedFiles files;
};

TEST_P(SaveDialogsTest, AskOnceBeforeAFileIsReplaced)
{
    const SaveCase& c = GetParam();
    files.next = FolderPath() + "/" + c.file;
    const std::string old = "an older file\r\n";
    WriteFile(files.next, old);

    // No: the old file stays as it was.
    files.replace = false;
    messages.yesNo = MsgResult::No;
    c.save(*form1, files);
    EXPECT_EQ(Questions(), c.replaces ? 1 : 0) << messages.Texts().join("|").toStdString();
    if (c.replaces)
        EXPECT_EQ(ReadFile(files.next), old);
    else
        EXPECT_TRUE(ReadFile(files.next).starts_with(old));

    // Yes: asked once again, and the file is replaced.
    files.replaceQuestions = 0;
    messages.shown.clear();
    files.replace = true;
    messages.yesNo = MsgResult::Yes;
    c.save(*form1, files);
    EXPECT_EQ(Questions(), c.replaces ? 1 : 0) << messages.Texts().join("|").toStdString();
    if (c.replaces)
        EXPECT_NE(ReadFile(files.next), old);
    else
        EXPECT_TRUE(ReadFile(files.next).starts_with(old));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SaveDialogsTest, ::testing::ValuesIn(SaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
