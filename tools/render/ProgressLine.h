#pragma once

// The progress of a long render on a terminal, on one line of stderr that
// is redrawn in place and cleared at the end. Short renders stay quiet.

#include "Console.h"

#include <chrono>

namespace corvane::render
{

class ProgressLine
{
public:
    ProgressLine (const Console& console, double inputSeconds);
    ~ProgressLine();

    void update (double doneSeconds, bool inTail);

    // Clears the line, so that what follows starts on a clean one.
    void finish();

private:
    const Console& console;
    double inputSeconds;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), lastShown {};
    bool shown = false;
};

} // namespace corvane::render
