// Which row the port list keeps after a rescan, and where a pulled adapter is found again.
#include <gtest/gtest.h>

#include "link/PortWatch.h"

namespace tv {
namespace {

// The USB entries are chosen to set the path against the serial number: Usb1SameAdapter carries
// A10K3 like Usb0 but sits on another path, while Usb0OtherAdapter takes Usb0's path with the
// number B77Q1.
const PortEntry Usb0{"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "A10K3"};
const PortEntry Usb1SameAdapter{"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART", "A10K3"};
const PortEntry Usb0OtherAdapter{"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "B77Q1"};
const PortEntry Usb0NoSerial{"ttyUSB0", "/dev/ttyUSB0", "USB serial", ""};
const PortEntry Acm0{"ttyACM0", "/dev/ttyACM0", "modem", "M1"};
const PortEntry S0{"ttyS0", "/dev/ttyS0", "", ""};

// row is a zero-based index into now, or -1 when no entry counts as the lost adapter.
struct ReturnCase {
    const char* what;
    PortEntry lost;
    QList<PortEntry> now;
    int row;
};

class ReturnedPortTest : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnedPortTest, FindsTheSameAdapter)
{
    EXPECT_EQ(RowOfReturnedPort(GetParam().now, GetParam().lost), GetParam().row);
}

// An equal serial number decides first; the path counts only if one side has no number. Two empty
// numbers are no match: in NoSerialNumberOtherPath both the lost port and S0 lack one, yet the
// answer is -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnedPortTest,
    ::testing::Values(
        ReturnCase{"SameNameBack", Usb0, {S0, Usb0}, 1},
        ReturnCase{"BackUnderANewName", Usb0, {S0, Acm0, Usb1SameAdapter}, 2},
        ReturnCase{"SerialNumberWinsOverThePath", Usb0, {Usb0OtherAdapter, Usb1SameAdapter}, 1},
        ReturnCase{"AnotherAdapterInItsPlaceIsNotIt", Usb0, {S0, Usb0OtherAdapter}, -1},
        ReturnCase{"NoSerialNumberSamePath", Usb0NoSerial, {S0, Usb0NoSerial}, 1},
        ReturnCase{"NoSerialNumberOtherPath", Usb0NoSerial, {S0, Usb1SameAdapter}, -1},
        ReturnCase{"SerialNumberLostThePathKeeps", Usb0, {S0, Usb0NoSerial}, 1},
        ReturnCase{"NotBack", Usb0, {S0, Acm0}, -1},
        ReturnCase{"NothingLost", PortEntry{}, {S0, Usb0NoSerial}, -1}),
    [](const auto& info) { return std::string(info.param.what); });

struct RescanCase {
    const char* what;
    QList<PortEntry> now;
    const char* selected;
    const char* open;
    int row;
};

class RescanTest : public ::testing::TestWithParam<RescanCase> {};

TEST_P(RescanTest, KeepsThePortByName)
{
    const RescanCase& c = GetParam();
    // The selected name is looked up first, then the open one, then row 0 is taken; -1 is left for
    // an empty list. In SelectedGoneOpenStays ttyS0 is missing, so ttyUSB0 gives row 1.
    EXPECT_EQ(RowAfterRescan(c.now, c.selected, c.open), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RescanTest,
    ::testing::Values(RescanCase{"SelectedMovedDown", {Acm0, S0, Usb0}, "ttyUSB0", "", 2},
                      RescanCase{"SelectedGoneOpenStays", {Acm0, Usb0}, "ttyS0", "ttyUSB0", 1},
                      RescanCase{"BothGone", {Acm0, S0}, "ttyUSB0", "ttyUSB0", 0},
                      RescanCase{"NothingSelected", {Acm0, S0}, "", "", 0},
                      RescanCase{"EmptyList", {}, "ttyUSB0", "ttyUSB0", -1}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tv
