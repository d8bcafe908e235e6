// The Update page's online buttons: "Download Firmware" and "Manuals and Support".
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "update/OnlineChecks.h"
#include "update/TForm7.h"
#include "update/UpdatePage.h"

namespace tv {

void UpdatePage::AttachOnline(OnlineChecks* checks, TForm7* form7)
{
    online_ = checks;
    form7_ = form7;
    if (form7_)
        connect(form7_, &TForm7::FirmwareChosen, this, [this](const QString& path) {
            LabeledEdit4->setText(path);
            ShowFileSummary(path);
        });
}

void UpdatePage::BitBtn3Click()
{
    if (!online_ || !form7_ || checkingServer_)
        return;
    // The window stays alive while the server is asked; the button waits for the answer.
    checkingServer_ = true;
    BitBtn3->setEnabled(false);
    QPointer<UpdatePage> self(this);
    online_->CheckConnectivity([self](const QString& error) {
        if (!self)
            return;
        self->checkingServer_ = false;
        self->BitBtn3->setEnabled(true);
        if (!error.isEmpty()) {
            ShowMessage(self, QStringLiteral("Please check your internet connection.\r\n\r\n"
                                             "Exception: ") +
                                  error);
            return;
        }
        self->form7_->ShowList();
    });
}

void UpdatePage::BitBtn4Click()
{
    if (online_)
        OpenUrlInBrowser(online_->SupportPortal());
}

}  // namespace tv
