#pragma once
// The latest values of the T1 (instant values) and T2 (totals) frames in the device's output, with
// the names and units of the Settings page's hints.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The frame delimiters as raw bytes.
struct FrameDelimiters {
    std::string separator = ",";
    std::string prefix;
    std::string suffix = "\r\n";
};

// From the Settings page's texts: "[CR]", "[LF]" and "[NULL]" as the configuration writer reads
// them; an empty separator is ",".
FrameDelimiters DelimitersFromSettings(std::string_view separator, std::string_view prefix,
                                       std::string_view suffix);

struct ValueField {
    std::string name;
    std::string unit;  // empty when the hint gives none
};

// The fields of frame k (3 = T1, 4 = T2) as its hint lists them: "Speed (Km/h)" is the name "Speed"
// with the unit "Km/h".
std::vector<ValueField> FrameValueFields(int k);

// The values of `line` (one output line, its line end removed) when it is the T frame `tag`
// written with these delimiters; nullopt for any other line.
std::optional<std::vector<std::string>> SplitTFrame(std::string_view line, std::string_view tag,
                                                    const FrameDelimiters& delimiters);

enum class LiveFrame { T1, T2 };
inline constexpr int LiveFrameCount = 2;

class LiveValues {
public:
    LiveValues();

    // One complete output line. True when it was a T1 or T2 frame and its values were taken;
    // a T1 or T2 line with fewer values than the hint names is counted as unreadable.
    bool Feed(std::string_view line, const FrameDelimiters& delimiters);
    // Forgets the values and counts.
    void Reset();

    const std::vector<ValueField>& Fields(LiveFrame frame) const;
    // The latest values, one for each field; empty before the first frame.
    const std::vector<std::string>& Values(LiveFrame frame) const;
    std::uint64_t FramesRead(LiveFrame frame) const;
    std::uint64_t Unreadable() const { return unreadable_; }

    // T1's vehicle speed (km/h) and engine speed (rpm) of the latest frame, when they are numbers.
    std::optional<double> Speed() const;
    std::optional<double> EngineSpeed() const;

private:
    struct Frame {
        std::string tag;
        std::vector<ValueField> fields;
        std::vector<std::string> values;
        std::uint64_t read = 0;
    };
    std::optional<double> T1Number(std::size_t index) const;

    std::array<Frame, LiveFrameCount> frames_;
    std::uint64_t unreadable_ = 0;
};

}  // namespace tv
