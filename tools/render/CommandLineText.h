#pragma once

// How the renderer reads the words of its command line: names matched
// without regard to letter case, and numbers independent of the C locale.
// Standard C++ only, like the parser that uses it.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::render
{

bool equalsIgnoringCase (const std::string& a, const std::string& b);

bool endsWithIgnoringCase (const std::string& text, const std::string& suffix);

// The whole text as a finite decimal number ("0.5", ".5", "1e-3", "+1");
// -0 reads as 0.
std::optional<double> parseNumber (const std::string& text);

// Digits only, no sign, at most `maximum`.
std::optional<std::uint64_t> parseWholeNumber (const std::string& text, std::uint64_t maximum);

} // namespace corvane::render
