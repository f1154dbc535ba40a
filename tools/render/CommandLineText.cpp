#include "CommandLineText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane::render
{
namespace
{
char lowerAscii (char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}
} // namespace

bool equalsIgnoringCase (const std::string& a, const std::string& b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return lowerAscii (x) == lowerAscii (y); });
}

bool endsWithIgnoringCase (const std::string& text, const std::string& suffix)
{
    return text.size() > suffix.size() && equalsIgnoringCase (text.substr (text.size() - suffix.size()), suffix);
}

std::optional<double> parseNumber (const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
    {
        ++first;
        if (first != last && (*first == '+' || *first == '-'))
            return std::nullopt;
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || ! std::isfinite (value))
        return std::nullopt;
    return value + 0.0; // -0 reads as 0
}

std::optional<std::uint64_t> parseWholeNumber (const std::string& text, std::uint64_t maximum)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size() || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace corvane::render
