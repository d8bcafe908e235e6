#pragma once
// Line ends of the device's output: its suffix may end a frame with CR LF, a lone CR or a lone LF.
#include <string>
#include <string_view>

namespace tv {

class LineBreaks {
public:
    // The chunk with every line end as one '\n': CR LF, a lone CR and a lone LF each end one line,
    // also when the CR ends one chunk and its LF starts the next. Other bytes pass unchanged.
    std::string Normalise(std::string_view chunk);
    // Forgets a CR at the end of the previous chunk (the output was cleared or restarted).
    void Reset() { afterCr_ = false; }

private:
    bool afterCr_ = false;
};

}  // namespace tv
