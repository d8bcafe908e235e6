#pragma once
// A device for the link's tests: it records what it hears with the time, answers chosen texts
// with chosen replies, and sends whatever the test tells it to.
#include <deque>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "sim/PtyHost.h"
#include "sim/SerialDevice.h"

namespace tv::test {

struct Heard {
    sim::Clock::time_point at;
    std::string bytes;
};

class ScriptedDevice : public sim::SerialDevice {
public:
    // When the text heard since the last match contains `trigger`, send `reply` after `delayMs`.
    void Answer(std::string trigger, std::string reply, int delayMs = 0);
    // Sends now (from the host's next poll).
    void Send(std::string bytes, int delayMs = 0);

    void Receive(std::string_view bytes, sim::Clock::time_point now) override;
    std::string Poll(sim::Clock::time_point now) override;
    void LineSpeed(int baud) override { speed = baud; }

    std::string received;        // everything heard, in order
    std::vector<Heard> heard;    // the same, chunk by chunk with its time
    int speed = 0;

private:
    struct Rule {
        std::string trigger;
        std::string reply;
        int delayMs;
    };
    struct Timed {
        sim::Clock::time_point due;
        std::string bytes;
        bool scheduled;  // due is set
        int delayMs;
    };
    std::vector<Rule> rules_;
    std::string unmatched_;
    std::deque<Timed> outbox_;
};

// A scripted device served on a pseudo-terminal.
class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    std::string Path() const { return host_->PortPath(); }
    // Runs f(device) under the host's lock.
    template <typename F>
    auto With(F f)
    {
        auto lock = host_->Lock();
        return f(device_);
    }
    std::string Received() { return With([](ScriptedDevice& d) { return d.received; }); }
    std::vector<Heard> HeardChunks() { return With([](ScriptedDevice& d) { return d.heard; }); }
    void Answer(std::string trigger, std::string reply, int delayMs = 0)
    {
        With([&](ScriptedDevice& d) { d.Answer(trigger, reply, delayMs); });
    }
    void Send(std::string bytes, int delayMs = 0)
    {
        With([&](ScriptedDevice& d) { d.Send(bytes, delayMs); });
    }
    void Unplug() { host_->Unplug(); }
    // The device stops reading (a line far slower than the writes) and reads again.
    void Stall() { host_->SetReading(false); }
    void Resume() { host_->SetReading(true); }
    // Unplugs the device (from the GUI thread's event loop) as soon as it has heard `text`, as a
    // cable pulled in the middle of an exchange.
    void UnplugOnHearing(std::string text);

private:
    ScriptedDevice device_;
    std::unique_ptr<sim::PtyHost> host_;
    QTimer unplugWatch_;
};

}  // namespace tv::test
