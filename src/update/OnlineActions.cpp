#include "update/OnlineActions.h"

#include <QPointer>
#include <QTimer>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/TForm1.h"
#include "config/SettingsPage.h"
#include "link/Delay.h"
#include "link/TForm3.h"
#include "update/OnlineVersions.h"

namespace tv {

namespace {
constexpr int IdlePollMs = 200;
}

// The window is the QObject parent and so deletes this object. `checks` is held by reference and
// has to stay alive as long as checks can be started.
OnlineActions::OnlineActions(TForm1& form1, OnlineChecks& checks)
    : QObject(&form1), form1_(form1), checks_(checks)
{
    connect(&form1, &TForm1::StartupWorkDue, this, &OnlineActions::CheckApplicationVersion);
    connect(&form1, &TForm1::CheckForUpdatesRequested, this, &OnlineActions::CheckForUpdates);
    // The settings page is the sender here, so the form must have created it before this
    // constructor runs.
    connect(form1.TabSheet_settings, &SettingsPage::ConfigurationRead, this,
            &OnlineActions::CheckFirmwareVersion);
}

void OnlineActions::WhenIdle(std::function<void()> show)
{
    const TForm3* overlay = form1_.Form3();
    // The overlay can be null, which counts as not waiting.
    if (InsideWait() || (overlay && overlay->Waiting())) {
        // Looks again after each interval until the wait is over. With `this` as the timer's
        // context, a pending look is dropped when this object is destroyed.
        QTimer::singleShot(IdlePollMs, this, [this, show] { WhenIdle(show); });
        return;
    }
    show();
}

void OnlineActions::Ask(const ApplicationCheck& check)
{
    if (MessageDlg(&form1_, check.question, MsgKind::Information, MsgButtons::YesNo) ==
        MsgResult::Yes)
        OpenUrlInBrowser(check.installer);
}

// Silent unless a newer version is published: a text it cannot compare is not offered (only
// Check for updates says so).
void OnlineActions::CheckApplicationVersion()
{
    checks_.CheckApplicationVersion([this](const ApplicationCheck& check) {
        // A failed fetch passes as silently as an up-to-date program, since the user did not ask
        // for this check.
        if (check.outcome != ApplicationCheck::Outcome::Newer) {
            Q_EMIT ApplicationChecked();
            return;
        }
        // The check is captured by copy, because the box may open long after the callback's
        // reference has ended.
        WhenIdle([this, check] {
            Ask(check);
            Q_EMIT ApplicationChecked();
        });
    });
}

void OnlineActions::CheckForUpdates()
{
    if (checking_)
        return;
    checking_ = true;
    checks_.CheckApplicationVersion([this](const ApplicationCheck& check) {
        WhenIdle([this, check] {
            checking_ = false;
            switch (check.outcome) {
            case ApplicationCheck::Outcome::Newer: Ask(check); break;
            case ApplicationCheck::Outcome::UpToDate:
                ShowMessageBox(&form1_,
                               QStringLiteral("Tarnivolator ") +
                                   QString::fromLatin1(ApplicationVersionText.data(),
                                                       ApplicationVersionText.size()) +
                                   QStringLiteral(" is up to date."),
                               MsgKind::Information, MsgButtons::Ok);
                break;
            case ApplicationCheck::Outcome::Incomparable:
                ShowMessageBox(&form1_, check.error, MsgKind::Warning, MsgButtons::Ok);
                break;
            case ApplicationCheck::Outcome::NotFetched:
                ShowMessageBox(&form1_,
                               QStringLiteral("The latest version could not be fetched.\r\n\r\n") +
                                   check.error,
                               MsgKind::Warning, MsgButtons::Ok);
                break;
            }
            Q_EMIT ApplicationChecked();
        });
    });
}

// After every Get config: silent unless a newer firmware is published. A published text that
// cannot be compared with the device's says nothing either: a box after each Get config would
// be noise, and nothing is offered for it.
void OnlineActions::CheckFirmwareVersion(const QString& versionLine)
{
    checks_.CheckFirmwareVersion(versionLine, [this](const FirmwareCheck& check) {
        // `newer` is also false when the fetch failed or the line named no version, so those cases
        // show nothing.
        if (!check.newer) {
            Q_EMIT FirmwareChecked();
            return;
        }
        // Only the message is needed later, so it alone is copied into the delayed call.
        WhenIdle([this, message = check.message] {
            ShowMessage(&form1_, message);
            Q_EMIT FirmwareChecked();
        });
    });
}

}  // namespace tv
