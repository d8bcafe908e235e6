#pragma once
#include <string_view>

namespace tv {

// Port names in the order a person expects: runs of digits compare as numbers, so ttyS2 comes
// before ttyS10 and COM9 before COM10.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace tv
