#pragma once
#include <string_view>

namespace tv {

// Port names in the order a person expects: runs of digits compare as numbers, so ttyS2 comes
// before ttyS10 and COM9 before COM10.
bool NaturalLess(std::string_view a, std::string_view b);

// Windows numbers its ports COM1 to COM256 and more; the program works with COM1 to COM200. A
// name of any other form (ttyUSB0, a path) is not limited.
bool WithinPortNumbers(std::string_view name);

}  // namespace tv
