#pragma once
// The RS232 Output page in the whole program, with its port on a pseudo-terminal.
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "app/FileDialogs.h"
#include "fmsmon/OutputMemo.h"
#include "fmsmon/OutputPage.h"
#include "link/DeviceLink.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"

namespace tv::test {

// Answers the program's file dialogs with a chosen path, and runs `during` while the dialog is
// open.
class ScriptedFiles : public FileDialogResponder {
public:
    ScriptedFiles() { SetFileDialogResponder(this); }
    ~ScriptedFiles() override { SetFileDialogResponder(nullptr); }
    QString OpenFile(QWidget*, const FileDialogRequest& r) override { return Answer(r); }
    QString SaveFile(QWidget*, const FileDialogRequest& r) override { return Answer(r); }
    bool OpenUrl(const QUrl&) override { return true; }

    QString next;
    std::function<void()> during;
    std::vector<FileDialogRequest> requests;

private:
    QString Answer(const FileDialogRequest& request)
    {
        requests.push_back(request);
        if (during)
            during();
        return next;
    }
};

class OutputPageTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartupOptions options = DefaultStartupOptions();
        options.systemPorts = false;
        Start(options);
        page = form1->TabSheet_Output_FMS;
        form1->SetActivePage(page);
    }
    DeviceLink& Link() { return form1->Link(); }
    void Connect(const std::string& path) { OpenPort(QString::fromStdString(path)); }
    // The display running without its start sequence, as after the switch to FMS Mode.
    void RunDisplay()
    {
        page->start_fms_output->setText(QStringLiteral("STOP"));
        Link().BeginReplyCapture();
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QString Memo() const { return page->Memo2->toPlainText(); }
    bool MemoEndsWith(const QString& text)
    {
        return WaitUntil([&] { return Memo().endsWith(text); }, 5000);
    }

    OutputPage* page = nullptr;
};

// Milliseconds between the first chunk that completes `a` and the first after it that completes b.
inline long GapMs(const std::vector<Heard>& heard, const std::string& a, const std::string& b)
{
    std::string text;
    std::optional<sim::Clock::time_point> at;
    for (const Heard& chunk : heard) {
        text += chunk.bytes;
        if (!at && text.find(a) != std::string::npos) {
            at = chunk.at;
            text.clear();
        } else if (at && text.find(b) != std::string::npos) {
            return static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(chunk.at - *at).count());
        }
    }
    ADD_FAILURE() << "not heard in order: " << a << " then " << b;
    return -1;
}

}  // namespace tv::test
