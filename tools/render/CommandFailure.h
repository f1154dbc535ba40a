#pragma once

// How a command ends early: a one-line message (without the program's name)
// and the exit status that tells a script what kind of failure it was.
// Thrown from wherever the problem is found and caught once, in
// runRenderer, so that everything in between unwinds and PendingFile
// removes what was not finished.

#include <string>
#include <utility>

namespace corvane::render
{

constexpr int exitDone = 0;
constexpr int exitFailedPartWay = 1; // reading or writing failed after the checks passed
constexpr int exitRefused = 2;
constexpr int exitInterrupted = 130;

struct Failure
{
    int status;
    std::string message;
};

// Before any output exists: the input, the options or a destination will not do.
[[noreturn]] inline void refuse (std::string message) { throw Failure { exitRefused, std::move (message) }; }

// After the checks passed: the file system or the plug-in let us down.
[[noreturn]] inline void failPartWay (std::string message) { throw Failure { exitFailedPartWay, std::move (message) }; }

[[noreturn]] inline void stopInterrupted() { throw Failure { exitInterrupted, "interrupted: the unfinished output was discarded" }; }

} // namespace corvane::render
