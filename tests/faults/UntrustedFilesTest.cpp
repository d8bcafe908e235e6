// Files the user picks may be anything: a pipe (whose open would wait for a writer for ever) or an
// endless device. Each is refused with its reason before it is opened, and nothing is sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPlainTextEdit>

#include "FaultFixture.h"
#include "config/SettingsPage.h"
#include "support/ScriptedFiles.h"
#include "update/UpdatePage.h"
#include "update/UploadTexts.h"

namespace tv::test {
namespace {

struct StrangeFile {
    const char* name;
    bool pipe;  // else /dev/zero
};
void PrintTo(const StrangeFile& file, std::ostream* out)
{
    *out << file.name;
}

class UntrustedFiles : public FaultFixture, public ::testing::WithParamInterface<StrangeFile> {
protected:
    QString Chosen(const char* name)
    {
        if (!GetParam().pipe)
            return QStringLiteral("/dev/zero");
        const QString path = FolderPath() + "/" + name;
        EXPECT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        return path;
    }
    ScriptedFiles files;
};

TEST_P(UntrustedFiles, AreRefusedBeforeTheyAreOpened)
{
    const QString unreadable = QString::fromLatin1(upload_text::FileUnreadableLog);
    Connect();

    files.next = Chosen("theme.orx");
    Click(form1->TabSheet_settings->Button2);
    ASSERT_EQ(messages.Texts(),
              QStringList{"Cannot read \"" + files.next + "\": it is not a plain file"});

    ClickTab(3);
    UpdatePage* page = form1->TabSheet_update;
    files.next = Chosen("fw.upd");
    Click(page->BitBtn1);
    EXPECT_TRUE(page->Memo1->toPlainText().endsWith(unreadable + "it is not a plain file"))
        << page->Memo1->toPlainText().toStdString();

    messages.shown.clear();
    Click(page->BitBtn2);
    EXPECT_EQ(messages.Texts(), QStringList{unreadable + "it is not a plain file"});
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }), "");
    EXPECT_TRUE(form1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UntrustedFiles,
                         ::testing::Values(StrangeFile{"Pipe", true},
                                           StrangeFile{"EndlessDevice", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
