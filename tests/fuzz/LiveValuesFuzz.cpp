// The live values of the RS232 Output page: any output line, with any delimiters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "fmsmon/LineBreaks.h"
#include "fmsmon/LiveValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first bytes choose the delimiters: separator, then prefix and suffix up to a NUL each.
    tv::FrameDelimiters delimiters;
    if (!text.empty()) {
        delimiters.separator = std::string(1, text.front());
        text.remove_prefix(1);
    }
    // For example ";$", NUL, "#", NUL gives separator ";", prefix "$" and suffix "#". A part is
    // cut to 8 bytes, but the input is consumed up to its NUL; if there is no NUL, the remaining
    // parts keep their defaults.
    for (std::string* part : {&delimiters.prefix, &delimiters.suffix}) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos)
            break;
        *part = std::string(text.substr(0, std::min<std::size_t>(end, 8)));
        text.remove_prefix(end + 1);
    }

    tv::LineBreaks breaks;
    const std::string shown = breaks.Normalise(text);
    FUZZ_CHECK(shown.find('\r') == std::string::npos);
    // Normalising may drop or replace characters but never adds any.
    FUZZ_CHECK(shown.size() <= text.size());

    tv::LiveValues live;
    std::size_t taken = 0;
    for (std::size_t start = 0; start < shown.size();) {
        // The min turns npos into the size, so a last line without a line feed is fed too and the
        // loop then ends.
        const std::size_t end = std::min(shown.find('\n', start), shown.size());
        taken += live.Feed(std::string_view(shown).substr(start, end - start), delimiters);
        start = end + 1;
    }
    // Since live starts fresh, the sum of what Feed returned must match the frames counted for
    // both kinds.
    FUZZ_CHECK(taken == live.FramesRead(tv::LiveFrame::T1) + live.FramesRead(tv::LiveFrame::T2));
    for (const auto frame : {tv::LiveFrame::T1, tv::LiveFrame::T2}) {
        const auto& values = live.Values(frame);
        // Values are either absent, before the first frame, or complete; a partly filled set is an
        // error.
        FUZZ_CHECK(values.empty() || values.size() == live.Fields(frame).size());
        FUZZ_CHECK(values.empty() == (live.FramesRead(frame) == 0));
    }
    return 0;
}
