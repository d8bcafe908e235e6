#pragma once
#include <string>
#include <string_view>

namespace tv {

// Port names in the order a person expects: runs of digits compare as numbers, so ttyS2 comes
// before ttyS10 and COM9 before COM10.
bool NaturalLess(std::string_view a, std::string_view b);

// Windows numbers its ports COM1 to COM256 and more; the program works with COM1 to COM200. A
// name of any other form (ttyUSB0, a path) is not limited.
bool WithinPortNumbers(std::string_view name);

// The text shown beside a port: the system's description, after its maker unless the
// description names it already. A maker in parentheses is Windows' word for none ("(Standard
// port types)") and is left out.
std::string PortDescription(std::string_view manufacturer, std::string_view description);

}  // namespace tv
