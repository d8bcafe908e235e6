/*
 * Orders, filters and describes ports by their text alone, with no state and no system calls.
 */
#include "link/PortNames.h"

#include <cctype>

namespace tv {

namespace {

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view Trimmed(std::string_view text)
{
    // The cast keeps bytes from 0x80 up, such as UTF-8 letters, from counting as negative and
    // being trimmed. Control characters go along with spaces.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsDigit(b[ej]))
                ++ej;
            // Compare the numbers without converting them: skip leading zeros, then length, then text.
            std::size_t si = i, sj = j;
            // Stops at the last digit, so "000" becomes "0" and not an empty run.
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Without leading zeros the longer run is the larger number: 9 comes before 10. At
            // equal length text order is number order: 19 before 21.
            const std::string_view na = a.substr(si, ei - si), nb = b.substr(sj, ej - sj);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            // COM7 comes before COM07, so two different names never compare as equal.
            if (ei - i != ej - j)  // equal values: fewer leading zeros first
                return ei - i < ej - j;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // One name is used up here, and the one with nothing left goes first. Identical names give 0 <
    // 0, false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

bool WithinPortNumbers(std::string_view name)
{
    constexpr std::string_view prefix = "COM";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return true;
    const std::string_view digits = name.substr(prefix.size());
    int number = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return true;
        // Stops growing once past 200, so a long run of digits cannot overflow: "COM99999" ends at
        // 999 and is refused. "COM0" fails the lower bound.
        if (number <= 200)
            number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 200;
}

std::string PortDescription(std::string_view manufacturer, std::string_view description)
{
    manufacturer = Trimmed(manufacturer);
    description = Trimmed(description);
    if (manufacturer.starts_with('(') && manufacturer.ends_with(')'))
        manufacturer = {};
    // A description such as "Acme USB Serial" already holds the maker "Acme" and stays as it is.
    // With both texts empty the result is empty.
    if (manufacturer.empty() || description.find(manufacturer) != std::string_view::npos)
        return std::string(description);
    if (description.empty())
        return std::string(manufacturer);
    return std::string(manufacturer) + ' ' + std::string(description);
}

}  // namespace tv
