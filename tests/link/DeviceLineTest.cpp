// The line inside the program between a port and a simulated device, from both of its sides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/DeviceLine.h"

namespace tv {
namespace {

using Written = DeviceLine::Written;

// Each test creates a line of its own and plays both ends of it in turn. The port's end opens,
// writes, sets the speed and takes what arrived; the device's end sends, takes what was written
// and unplugs. The callback given to Open is how the port learns that something happened, and the
// tests count its calls.
TEST(DeviceLine, IsFoundAtItsOwnLocationWhileItLives)
{
    std::shared_ptr<DeviceLine> first = DeviceLine::Create();
    const std::shared_ptr<DeviceLine> second = DeviceLine::Create();
    EXPECT_EQ(first->Location().rfind("in-process:", 0), 0u) << first->Location();
    EXPECT_NE(first->Location(), second->Location());
    EXPECT_EQ(DeviceLine::Find(first->Location()), first);
    EXPECT_EQ(DeviceLine::Find(second->Location()), second);
    EXPECT_EQ(DeviceLine::Find("/dev/ttyS0"), nullptr);
    // Copied first, as the reset leaves no line to ask. The lookup after it shows that being
    // findable does not keep a line alive.
    const std::string gone = first->Location();
    first.reset();
    EXPECT_EQ(DeviceLine::Find(gone), nullptr);
}

TEST(DeviceLine, EachWriteKeepsTheSpeedThePortStoodAt)
{
    const auto line = DeviceLine::Create();
    EXPECT_EQ(line->Speed(), 115200);
    ASSERT_EQ(line->Open([] {}), DeviceLine::OpenResult::Opened);
    line->SetSpeed(9600);
    // Two writes at one speed come out joined as a single entry; only the change of speed starts a
    // new one. Unsent counts bytes over both entries, 6 + 6 = 12.
    line->Write("#C");
    line->Write("FG\r\n");
    line->SetSpeed(115200);
    line->Write("#CFG\r\n");
    EXPECT_EQ(line->Unsent(), 12u);
    EXPECT_EQ(line->TakeWritten(),
              (std::vector<Written>{{9600, "#CFG\r\n"}, {115200, "#CFG\r\n"}}));
    EXPECT_EQ(line->Unsent(), 0u);
    EXPECT_EQ(line->Speed(), 115200);

    line->Write("#FMS\r\n");
    line->DropUnsent();
    EXPECT_EQ(line->Unsent(), 0u);
    EXPECT_TRUE(line->TakeWritten().empty());
}

TEST(DeviceLine, WhatTheDeviceSendsWhileNoPortIsOpenIsLost)
{
    const auto line = DeviceLine::Create();
    int wakes = 0;
    line->Send("before");
    ASSERT_EQ(line->Open([&] { ++wakes; }), DeviceLine::OpenResult::Opened);
    EXPECT_EQ(line->Take(), "");
    line->Send("ver,");
    line->Send("1\r\n");
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(line->Take(), "ver,1\r\n");
    // This third send still wakes the port. Closing then discards both directions, the unread
    // bytes and the unsent ones, so the reopened line starts empty.
    line->Send("unread");
    line->Write("unsent");
    line->Close();
    line->Send("closed");
    EXPECT_EQ(wakes, 3);  // none once closed
    ASSERT_EQ(line->Open([&] { ++wakes; }), DeviceLine::OpenResult::Opened);
    EXPECT_EQ(line->Take(), "");
    EXPECT_TRUE(line->TakeWritten().empty());
}

TEST(DeviceLine, APortThatDoesNotReadKeepsOnlyTheNewestBytes)
{
    const auto line = DeviceLine::Create();
    ASSERT_EQ(line->Open([] {}), DeviceLine::OpenResult::Opened);
    // Two halves fill the buffer, so the six bytes of the last send push out the six oldest.
    const std::string block(DeviceLine::MaxUnread / 2, 'a');
    line->Send(block);
    line->Send(block);
    line->Send("newest");
    const std::string kept = line->Take();
    EXPECT_EQ(kept.size(), DeviceLine::MaxUnread);
    EXPECT_TRUE(kept.ends_with("aaanewest"));
}

TEST(DeviceLine, OpensOnceAtATimeAndNeverOnceUnplugged)
{
    const auto line = DeviceLine::Create();
    int wakes = 0;
    ASSERT_EQ(line->Open([&] { ++wakes; }), DeviceLine::OpenResult::Opened);
    // The refused open must not replace the first callback: the count below reaches 2, one for the
    // send and one for the unplugging.
    EXPECT_EQ(line->Open([] {}), DeviceLine::OpenResult::Busy);
    line->Send("last");
    line->Unplug();
    EXPECT_EQ(wakes, 2);  // the port hears of it
    EXPECT_TRUE(line->Unplugged());
    EXPECT_EQ(line->Take(), "last");  // what had arrived stays for the port to read
    line->Write("lost");
    EXPECT_EQ(line->Unsent(), 0u);
    // Closed first, so that the refusal comes from the unplugging and not from a port still open.
    line->Close();
    EXPECT_EQ(line->Open([] {}), DeviceLine::OpenResult::Unplugged);
}

}  // namespace
}  // namespace tv
