#pragma once
// File dialogs and the web browser, behind one seam so that a test can choose the answers.
#include <QString>
#include <QUrl>

class QWidget;

namespace tv {

struct FileDialogRequest {
    QString title;
    QString directory;      // initial folder
    QString fileName;       // suggested name (save)
    QString filter;         // for example "Orvex theme file (*.orx)"
    QString defaultSuffix;  // without the dot
    // Save: the dialog asks before the chosen file is replaced. Off only where nothing is
    // replaced or the program asks its own question, so that the user is asked once.
    bool confirmOverwrite = true;
};

class FileDialogResponder {
public:
    virtual ~FileDialogResponder() = default;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString OpenFile(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual QString SaveFile(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// nullptr restores the real dialogs.
void SetFileDialogResponder(FileDialogResponder* responder);

QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request);
QString GetSaveFileName(QWidget* owner, const FileDialogRequest& request);
bool OpenUrlInBrowser(const QUrl& url);

}  // namespace tv
