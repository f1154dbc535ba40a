/*
 * Text helpers for the command-line parser: ASCII-only case folding for names and suffixes, and
 * number reading through std::from_chars, so results do not depend on the locale. parseNumber is
 * the base check. parseScaledNumber uses it twice, first to validate the text and then to read a
 * copy rewritten with a shifted exponent. parseWholeNumber reads unsigned decimal counts up to a
 * limit the caller gives.
 */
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
    // Only ASCII letters fold; every other byte, including parts of UTF-8 characters, is compared
    // as it is.
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}

std::string withoutSpacesInLowerCase (const std::string& text)
{
    std::string folded;
    for (const char c : text)
        if (c != ' ')
            folded.push_back (lowerAscii (c));
    return folded;
}

// An exponent beyond this makes any number 0 or infinite; refusing it
// keeps the exponent's arithmetic far from overflow.
constexpr int maxExponentDigits = 6;
} // namespace

bool equalsIgnoringCase (const std::string& a, const std::string& b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return lowerAscii (x) == lowerAscii (y); });
}

bool sameName (const std::string& typed, const std::string& name)
{
    // An empty name from the plug-in never matches, not even an empty or all-space typed name.
    return ! name.empty() && withoutSpacesInLowerCase (typed) == withoutSpacesInLowerCase (name);
}

bool endsWithIgnoringCase (const std::string& text, const std::string& suffix)
{
    // The text must be longer than the suffix, so the part left after stripping it is never empty.
    return text.size() > suffix.size() && equalsIgnoringCase (text.substr (text.size() - suffix.size()), suffix);
}

std::optional<double> parseNumber (const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no leading '+', so one is skipped here; "+-1" is refused explicitly, since
    // from_chars would read the "-1" left after the skip.
    if (first != last && *first == '+')
    {
        ++first;
        if (first != last && (*first == '+' || *first == '-'))
            return std::nullopt;
    }

    double value = 0.0;
    // from_chars also reads "inf" and "nan", which the isfinite test below refuses.
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || ! std::isfinite (value))
        return std::nullopt;
    return value + 0.0; // -0 reads as 0
}

std::optional<double> parseScaledNumber (const std::string& text, int powerOfTen)
{
    if (! parseNumber (text))
        return std::nullopt;

    // The text already parsed as a finite number, so any 'e' or 'E' in it marks the exponent.
    const auto e = text.find_first_of ("eE");
    long exponent = 0;
    if (e != std::string::npos)
    {
        auto digits = text.substr (e + 1);
        const bool negative = ! digits.empty() && digits[0] == '-';
        if (! digits.empty() && (digits[0] == '-' || digits[0] == '+'))
            digits.erase (0, 1);
        // Leading zeros are dropped before the length check, so "1e-0000003" is allowed and gives
        // exponent -3.
        digits.erase (0, std::min (digits.find_first_not_of ('0'), digits.size()));
        if (digits.size() > (size_t) maxExponentDigits)
            return std::nullopt;
        // At most six digits, so stol cannot overflow and adding powerOfTen stays far within long.
        exponent = digits.empty() ? 0 : std::stol (digits);
        if (negative)
            exponent = -exponent;
    }
    // Without an exponent, substr keeps the whole text. For example, "250" with -3 is read as
    // "250e-3", and "35e1" with -3 as "35e-2".
    return parseNumber (text.substr (0, e) + "e" + std::to_string (exponent + powerOfTen));
}

std::optional<std::uint64_t> parseWholeNumber (const std::string& text, std::uint64_t maximum)
{
    // The uint64 maximum has 20 digits, so longer text is refused before parsing; from_chars
    // refuses any sign for an unsigned type.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size() || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace corvane::render
