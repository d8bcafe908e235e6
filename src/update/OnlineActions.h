#pragma once
// What the window does with the online checks: the start-up check, Help > Check for updates and
// the firmware check after each complete Get config.
#include <QObject>
#include <functional>

#include "update/OnlineChecks.h"

namespace tv {

class TForm1;

class OnlineActions : public QObject {
    Q_OBJECT
public:
    OnlineActions(TForm1& form1, OnlineChecks& checks);

    // Once after start-up: asks only when a newer version is published.
    void CheckApplicationVersion();
    // On demand: also says when the program is up to date or the check failed.
    void CheckForUpdates();
    void CheckFirmwareVersion(const QString& versionLine);

Q_SIGNALS:
    // A check has ended, and what it had to show has been shown.
    void ApplicationChecked();
    void FirmwareChecked();

private:
    void Ask(const ApplicationCheck& check);
    // Runs `show` once no exchange with the device is waiting: a box that opened inside a wait
    // would hold that wait, and the device's answers would time out behind it.
    void WhenIdle(std::function<void()> show);

    TForm1& form1_;
    OnlineChecks& checks_;
    bool checking_ = false;
};

}  // namespace tv
