#pragma once

// Names and numbers as the renderer's messages, listings and summary show
// them. Standard C++ only, so that the command-line parser can use them in
// builds without the toolkit.

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

namespace corvane::render
{

// A file name or anything else the user typed, set off from the message
// around it (it may be empty or hold spaces).
inline std::string inQuotes (const std::string& text) { return "'" + text + "'"; }

inline std::string fixed (double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision (decimals) << value;
    return text.str();
}

// Whole rates without decimals ("44100"), others with two.
inline std::string rateText (double hz)
{
    return hz == std::floor (hz) ? std::to_string ((long long) hz) : fixed (hz, 2);
}

inline double toDb (double amplitude) { return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -HUGE_VAL; }

inline std::string formatDb (double amplitude)
{
    return amplitude > 0.0 ? fixed (toDb (amplitude), 1) + " dBFS" : "-inf dBFS";
}

} // namespace corvane::render
