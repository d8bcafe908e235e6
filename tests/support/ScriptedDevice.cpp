/*
 * Plays a serial device from a script. Receive records incoming bytes and queues the replies they
 * trigger, Send queues bytes directly, and Poll hands out what is due from the outbox both share.
 * PtyPeer puts the device on a pseudo-terminal.
 */
#include "support/ScriptedDevice.h"

namespace tv::test {

void ScriptedDevice::Answer(std::string trigger, std::string reply, int delayMs)
{
    rules_.push_back({std::move(trigger), std::move(reply), delayMs});
}

void ScriptedDevice::Send(std::string bytes, int delayMs)
{
    outbox_.push_back({{}, std::move(bytes), false, delayMs});
}

void ScriptedDevice::Receive(std::string_view bytes, sim::Clock::time_point now)
{
    received.append(bytes);
    heard.push_back({now, std::string(bytes)});
    unmatched_.append(bytes);
    // The search restarts at the first rule after each match, and a match drops the text before it
    // too: with rules B then A, hearing "AB" answers B only. An empty trigger would match forever.
    for (bool matched = true; matched;) {
        matched = false;
        for (const Rule& rule : rules_) {
            const std::size_t at = unmatched_.find(rule.trigger);
            if (at == std::string::npos)
                continue;
            unmatched_.erase(0, at + rule.trigger.size());
            outbox_.push_back({now + std::chrono::milliseconds(rule.delayMs), rule.reply, true, 0});
            matched = true;
            break;
        }
    }
}

std::string ScriptedDevice::Poll(sim::Clock::time_point now)
{
    std::string out;
    // Send has no clock, so its delay counts from the first poll that sees the item.
    for (Timed& item : outbox_)
        if (!item.scheduled) {
            item.due = now + std::chrono::milliseconds(item.delayMs);
            item.scheduled = true;
        }
    // Only the front is checked: a long delay there holds back everything queued behind it.
    while (!outbox_.empty() && outbox_.front().due <= now) {
        out += outbox_.front().bytes;
        outbox_.pop_front();
    }
    return out;
}

PtyPeer::PtyPeer() : host_(std::make_unique<sim::PtyHost>(device_)) {}

void PtyPeer::UnplugOnHearing(std::string text)
{
    unplugWatch_.disconnect();
    unplugWatch_.setInterval(2);
    QObject::connect(&unplugWatch_, &QTimer::timeout, [this, text] {
        if (Received().find(text) == std::string::npos)
            return;
        unplugWatch_.stop();
        Unplug();
    });
    unplugWatch_.start();
}

PtyPeer::~PtyPeer()
{
    host_.reset();
}

}  // namespace tv::test
