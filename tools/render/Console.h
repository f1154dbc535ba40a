#pragma once

// Where a command's text goes, and what it is told from outside while it
// runs. Nothing in the renderer touches the process's global streams or
// signals itself: main() fills this in, tests can hand in their own.

#include <atomic>
#include <chrono>
#include <ostream>

namespace corvane::render
{

struct Console
{
    std::ostream& out;    // listings, the summary line, the demo table
    std::ostream& err;    // errors, warnings, progress
    bool showProgress = false;                 // stderr is a terminal
    const std::atomic<bool>* cancel = nullptr; // set from a signal handler
    // The summary's realtime factor counts from here: main() passes the
    // program's start, so start-up and reading the options count as well.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // How far through its input a render is, 0..1, for a caller that shows
    // the progress of several at once (ProgressLine.h).
    std::atomic<double>* fractionDone = nullptr;

    bool cancelled() const { return cancel != nullptr && cancel->load(); }
};

} // namespace corvane::render
