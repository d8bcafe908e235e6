#include "fmsmon/LineBreaks.h"

namespace tv {

std::string LineBreaks::Normalise(std::string_view chunk)
{
    std::string text;
    text.reserve(chunk.size());
    for (const char c : chunk) {
        if (c == '\n' && afterCr_) {
            afterCr_ = false;  // the LF of a CR LF whose CR already ended the line
            continue;
        }
        afterCr_ = c == '\r';
        text += c == '\r' ? '\n' : c;
    }
    return text;
}

}  // namespace tv
