#pragma once
// The whole program against the simulated device on a pseudo-terminal whose adapter a test pulls
// out at a chosen moment, and the checks every fault must pass.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/Moments.h"
#include "support/ProgramTest.h"
#include "support/ServedDevice.h"

namespace tv::test {

class FaultFixture : public ProgramTest, public ServedDevice {
public:
    // "Get config" on the connected device; public, as the tables of faults name it.
    void GetConfig();

protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh device served on a new pseudo-terminal (every frame each second in FMS Mode); the
    // program is started on the first.
    void Serve();
    void Connect();
    // Pulls the adapter out (or silences or garbles the line) as soon as `when` holds.
    void Strike(Moment when, LineFault fault = LineFault::Pulled);
    // A silent or garbling line works again.
    void Heal();
    QString Path() const { return PortPath(); }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Every fault ends alike: one plain message, the lamp red, the overlay and popups closed and
    // the main window usable.
    void ExpectEndedWithTheLostPortMessage(std::size_t messagesBefore);
    // The settings file is still one this program reads.
    void ExpectSettingsFileWhole();
    // Another adapter, plugged in: the port opens and "Get config" reads the device.
    void ExpectReconnectWorks();

private:
    QTimer pullWatch_;
};

}  // namespace tv::test
