#pragma once

// The progress of a long render on a terminal, on one line of stderr that
// is redrawn in place and cleared at the end. Short renders stay quiet.
// A render also tells the console how far it is (Console::fractionDone),
// which is how a folder render learns the progress of its files.

#include "Console.h"

#include <chrono>
#include <string>

namespace corvane::render
{

class ProgressLine
{
public:
    explicit ProgressLine (const Console& console, double inputSeconds = 0.0);
    ~ProgressLine();

    // One render: how far through the input, or how long into the tail.
    void update (double doneSeconds, bool inTail);

    // A folder render: the files finished, and the fraction of the whole.
    void updateFiles (int filesDone, int files, double fractionDone);

    // Clears the line, so that what follows starts on a clean one.
    void finish();

private:
    bool isDue();
    void show (const std::string& text);

    const Console& console;
    double inputSeconds;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), lastShown {};
    bool shown = false;
};

} // namespace corvane::render
