// A device that goes silent, or whose line turns to noise, at a step of an operation. Each row:
// the operation ends with its one plain message, nothing is left waiting or disabled, the port
// stays open, and once the line is sound again (and the interface reconnected where the message
// asks for it) "Get config" works.
//
// Also covered elsewhere: a silent or refusing bootloader at each packet
// (update/UploadFailureTest), a stale or absent T3 answer (fmsmon/StoredDataPageTest), no answer
// to LOG mode and a bad byte in the stream (canmon/CanBusPageTest).
#include <gtest/gtest.h>

#include "FaultFixture.h"
#include "canmon/CanBusPage.h"
#include "config/SettingsPage.h"
#include "fmsmon/OutputPage.h"
#include "link/DeviceLink.h"
#include "link/TForm3.h"

namespace tv::test {
namespace {

class NoisyDeviceTest : public FaultFixture {
public:
    void EnterLogMode()
    {
        ClickTab(1);
        Connect();
        Click(form1->TabSheet_can_network->start_LOG_mode);
        if (form1->TabSheet_can_network->start_LOG_mode->text() == "DISCONNECT")
            Click(form1->TabSheet_can_network->start_LOG_mode);
    }
    void T3Read()
    {
        OutputPage* page = form1->TabSheet_Output_FMS;
        ClickTab(2);
        Connect();
        Click(page->start_fms_output);
        Click(page->Button17);
        if (page->start_fms_output->text() == "STOP")
            Click(page->start_fms_output);
    }
};

struct NoisyRow {
    const char* name;
    const char* heard;  // the fault strikes once the device has heard this
    LineFault fault;
    void (NoisyDeviceTest::*act)();
    const char* told;  // the one message
    // The device took the command but its answer was lost: it stays in LOG mode until the user
    // does what the message says and reconnects (power-cycles) the interface.
    bool powerCycle = false;
};
void PrintTo(const NoisyRow& row, std::ostream* out)
{
    *out << row.name;
}

const char* const NoResponse =
    "No response from ORVEX FMS interface .\r\nPlease disconnect and reconnect the interface";
const char* const NoLogMode =
    "Error entering in LOG mode !\r\nPlease check connections with FMS interface";
const char* const NoT3 = "FMS interface didnt answer T3 frame !";

using T = NoisyDeviceTest;
const NoisyRow NoisyRows[] = {
    {"GetConfigSilent", "#CFG\r\n", LineFault::Silent, &T::GetConfig, NoResponse},
    {"GetConfigGarbled", "#CFG\r\n", LineFault::Garbled, &T::GetConfig, NoResponse},
    {"LogModeSilent", "#LOG\r\n", LineFault::Silent, &T::EnterLogMode, NoLogMode, true},
    {"LogModeGarbled", "#LOG\r\n", LineFault::Garbled, &T::EnterLogMode, NoLogMode, true},
    {"T3ReadSilent", "#T3\r\n", LineFault::Silent, &T::T3Read, NoT3},
    {"T3ReadGarbled", "#T3\r\n", LineFault::Garbled, &T::T3Read, NoT3},
};

class NoisyDevice : public NoisyDeviceTest, public ::testing::WithParamInterface<NoisyRow> {};

TEST_P(NoisyDevice, EndsWithItsOneMessageAndTheLineServesAgain)
{
    const NoisyRow& row = GetParam();
    Strike(Heard(row.heard), row.fault);
    (this->*row.act)();
    ASSERT_TRUE(Struck());
    EXPECT_EQ(messages.Texts(), QStringList{row.told});
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(form1->Link().ComPort1.Connected());
    EXPECT_FALSE(form1->Context().LogModeActive);

    Heal();
    if (row.powerCycle) {
        const int restarts = With([](sim::OrvexDevice& d) {
            d.PowerCycle();
            return d.Restarts();
        });
        ASSERT_TRUE(WaitUntil([&] {
            return With([&](sim::OrvexDevice& d) {
                return d.Restarts() > restarts && d.Mode() == sim::DeviceMode::Fms;
            });
        }));
    }
    messages.shown.clear();
    ClickTab(0);
    Click(form1->TabSheet_settings->Button1);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join(" | ").toStdString();
    EXPECT_EQ(form1->TabSheet_settings->LabeledEdit7->text().toStdString(),
              "ver," + With([](sim::OrvexDevice& d) { return d.VersionText(); }));
}

INSTANTIATE_TEST_SUITE_P(Steps, NoisyDevice, ::testing::ValuesIn(NoisyRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
