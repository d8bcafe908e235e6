#include "app/FileDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace tv {

namespace {

// Not owned: whoever sets it keeps it alive until it is replaced or reset to null.
FileDialogResponder* responder = nullptr;

QString RunDialog(QWidget* owner, const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner, request.title, request.directory, request.filter);
    dialog.setAcceptMode(mode);
    // Opening needs a file that exists; saving may name a new one.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // The program asks its own overwrite question where it wants one.
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void SetFileDialogResponder(FileDialogResponder* r)
{
    responder = r;
}

QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request)
{
    return responder ? responder->OpenFile(owner, request)
                     : RunDialog(owner, request, QFileDialog::AcceptOpen);
}

QString GetSaveFileName(QWidget* owner, const FileDialogRequest& request)
{
    return responder ? responder->SaveFile(owner, request)
                     : RunDialog(owner, request, QFileDialog::AcceptSave);
}

bool OpenUrlInBrowser(const QUrl& url)
{
    return responder ? responder->OpenUrl(url) : QDesktopServices::openUrl(url);
}

}  // namespace tv
