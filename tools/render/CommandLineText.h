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

// A name as typed against one as the plug-in spells it, letter case and
// spaces ignored ("Low Cut", "lowcut" and "lowCut" are one name).
bool sameName (const std::string& typed, const std::string& name);

bool endsWithIgnoringCase (const std::string& text, const std::string& suffix);

// The whole text as a finite decimal number ("0.5", ".5", "1e-3", "+1");
// -0 reads as 0.
std::optional<double> parseNumber (const std::string& text);

// The number the text writes, times 10^powerOfTen, rounded once from the
// exact decimal: "35" with -2 is the double nearest 0.35, as if "0.35" had
// been typed, where 35 / 100 could be a different neighbour.
std::optional<double> parseScaledNumber (const std::string& text, int powerOfTen);

// Digits only, no sign, at most `maximum`.
std::optional<std::uint64_t> parseWholeNumber (const std::string& text, std::uint64_t maximum);

} // namespace corvane::render
