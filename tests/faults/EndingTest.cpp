// The program ended while it works with the device: File > Exit ends it as closing the window
// does, and the device goes back to FMS Mode.
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include "FaultFixture.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"

namespace tv::test {
namespace {

const std::string ExitFrame(FmsControlFrame);
// The closing sequence on a device in LOG mode: "#FMS" goes unheard, the exit frame takes the
// device out, and the "#CFG" it answers is followed by "#RESET".
const std::string RestoreFromLogMode = "#FMS\r\n" + ExitFrame + "#CFG\r\n#RESET\r\n";

// Bytes as a failure prints them: what is not printable as \xNN.
std::string Shown(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return text;
}

class EndingTest : public FaultFixture {
protected:
    // CONNECT on the CAN page: the device streams in LOG mode.
    void ConnectLogMode()
    {
        ClickTab(1);
        Connect();
        Click(form1->TabSheet_can_network->start_LOG_mode);
        ASSERT_EQ(form1->TabSheet_can_network->start_LOG_mode->text(), "DISCONNECT")
            << messages.Texts().join("|").toStdString();
    }
    // The bus report came and the user pressed OK: the window is the user's again.
    void DismissBusReport()
    {
        TForm5* popup = form1->Form5();
        ASSERT_TRUE(WaitUntil([&] { return popup->isVisible() && !popup->Button1->isHidden(); }));
        Click(popup->Button1);
        ASSERT_TRUE(form1->isEnabled());
    }
    // Bounded: every byte written has reached the device, and its application runs in FMS Mode
    // (after a "#RESET" it starts again through its bootloader).
    bool BackInFmsMode()
    {
        host->Settle();
        return WaitUntil([&] {
            return With([](sim::OrvexDevice& d) { return d.Mode() == sim::DeviceMode::Fms; });
        });
    }
};

TEST_F(EndingTest, ExitInLogModeSendsTheDeviceBackAsClosingTheWindowDoes)
{
    ConnectLogMode();
    DismissBusReport();
    const std::size_t before = Received().size();
    QObject guard;
    QTimer::singleShot(0, &guard, [&] { Find<QAction>(form1.get(), "MenuItem3")->trigger(); });
    QTimer::singleShot(20000, &guard, [] { QCoreApplication::exit(1); });  // a hang
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(form1->isVisible());
    EXPECT_EQ(Received().substr(before).rfind(RestoreFromLogMode, 0), 0u)
        << Shown(Received().substr(before));
    EXPECT_TRUE(BackInFmsMode());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

}  // namespace
}  // namespace tv::test
