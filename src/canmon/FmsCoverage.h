#pragma once
// How well a recording covers the FMS standard: for every message of the FMS database whether its
// frames were seen, how often against the standard's repetition, their newest values and which
// signals came as "not available".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canmon/Dbc.h"
#include "canmon/SignalDatabase.h"
#include "canmon/StreamFrame.h"

namespace tv {

// A message counts as sent as often as the standard asks while its mean period stays within half
// of the standard's period either side: a line that drops frames now and then, or a sender that
// jitters, is not reported, while one that sends at half the rate or twice the rate is.
inline constexpr double CoveragePeriodTolerance = 0.5;

struct SignalCoverage {
    std::uint64_t valueFrames = 0;         // frames that sent it with a value (or "error")
    std::uint64_t notAvailableFrames = 0;  // frames that sent it as "not available"
};

struct MessageCoverage {
    const MessageDefinition* message = nullptr;
    std::uint64_t frames = 0;
    std::int64_t firstMicros = 0;  // the earliest and the latest frame's time
    std::int64_t lastMicros = 0;
    CanFrame newest;               // the frame fed last
    std::vector<SignalCoverage> signals;  // in the message's order

    // The mean period over the frames seen; nullopt with fewer than two frames.
    std::optional<double> MeanPeriodMs() const;
    // A signal that some frame sent as "not available": in every frame that held it, or only in
    // some of them.
    bool NeverAvailable(std::size_t signal) const;
    bool SometimesNotAvailable(std::size_t signal) const;
};

class FmsCoverage {
public:
    // `fms` must outlive this object and not change while it is in use.
    explicit FmsCoverage(const SignalDatabase& fms);

    // One frame seen at `micros` (any clock: only differences count). Allocates nothing.
    void Add(std::int64_t micros, const CanFrame& frame);
    void Clear();

    // A row for every message of the database, in its order.
    const std::vector<MessageCoverage>& Messages() const { return rows_; }
    std::size_t SeenCount() const;
    std::uint64_t Frames() const { return frames_; }
    // The earliest frame's time; 0 before any frame.
    std::int64_t StartMicros() const { return frames_ ? startMicros_ : 0; }
    std::int64_t EndMicros() const { return frames_ ? endMicros_ : 0; }
    // Counts of every change, so a view redraws only when something changed.
    std::uint64_t Changes() const { return changes_; }

    // The newest frame of a seen message decoded.
    DecodedMessage Newest(const MessageCoverage& row) const;

    // "12 of 19 FMS messages seen"
    std::string SummaryLine() const;
    // "1532 frames in 300.000 s, 28 of them of no FMS message"
    std::string FramesLine() const;

    // The report as text: `heading` (when given), the summary, a table of the messages and the
    // newest values of the messages seen. Lines end with `lineEnd`.
    std::string Report(std::string_view heading = {}, std::string_view lineEnd = "\n") const;
    // The same as a table with a header row, quoted as RFC 4180 has it, lines ending in CR LF.
    std::string Csv() const;

private:
    const SignalDatabase& fms_;
    std::vector<MessageCoverage> rows_;
    DecodedMessage scratch_;  // reused for every frame
    std::uint64_t frames_ = 0;
    std::uint64_t otherFrames_ = 0;
    std::int64_t startMicros_ = 0;
    std::int64_t endMicros_ = 0;
    std::uint64_t changes_ = 0;
};

// The FMS database the program ships, read once.
inline const SignalDatabase& ShippedFmsDatabase()
{
    static const SignalDatabase database = [] {
        SignalDatabase db;
        DbcResult read = ReadDbc(BuiltInFmsDbc());
        if (read.ok)
            db.Add(std::move(read.messages));
        return db;
    }();
    return database;
}

// The verdict in plain words: "not seen", "seen, as often as the standard asks", "seen, slower than
// the standard's 100 ms", ...
std::string CoverageVerdict(const MessageCoverage& row);
// "F004" for a J1939 message (its parameter group number), "0F6" for an 11-bit one.
std::string CoverageIdentifierText(const MessageDefinition& message);
// A period in milliseconds as the report writes it: "20.0", "1000.5".
std::string CoveragePeriodText(double ms);
// The text of a signal's newest value, with a note when frames sent it as "not available"; empty
// when the newest frame does not hold it.
std::string CoverageSignalText(const MessageCoverage& row, const DecodedSignal& newest,
                               std::size_t signal);
// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view text);

}  // namespace tv
