#pragma once
// Answers the program's file dialogs in a test with chosen paths, and remembers each request; and
// the test's own files, written and read byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "app/FileDialogs.h"

namespace tv::test {

inline void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

class ScriptedFiles : public FileDialogResponder {
public:
    ScriptedFiles() { SetFileDialogResponder(this); }
    ~ScriptedFiles() override { SetFileDialogResponder(nullptr); }
    QString OpenFile(QWidget*, const FileDialogRequest& r) override { return Answer(r); }
    QString SaveFile(QWidget*, const FileDialogRequest& r) override
    {
        const QString chosen = Answer(r);
        if (r.confirmOverwrite && !chosen.isEmpty() && QFileInfo::exists(chosen)) {
            ++replaceQuestions;
            if (!replace)
                return {};
        }
        return chosen;
    }
    bool OpenUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return true;
    }

    QString next;                  // the path every dialog answers
    std::function<void()> during;  // runs while a dialog is open
    std::vector<FileDialogRequest> requests;
    std::vector<QUrl> urls;  // the addresses opened in the browser
    // The dialog's own question before a save replaces a file (the request asks for it and the
    // file exists): counted, and answered with `replace`; after No the user cancels the dialog.
    int replaceQuestions = 0;
    bool replace = true;

private:
    QString Answer(const FileDialogRequest& request)
    {
        requests.push_back(request);
        if (during)
            during();
        return next;
    }
};

}  // namespace tv::test
