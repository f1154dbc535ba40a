// The progress line, drawn into a string instead of a terminal: quiet for
// the first half second and when stderr is no terminal, then files done and
// the fraction of a folder render, and the fraction each render reports.
#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace corvane::render
{
namespace
{
struct Screen
{
    explicit Screen (bool terminal) : console { out, err, terminal } { console.fractionDone = &fraction; }

    std::ostringstream out, err;
    std::atomic<double> fraction { -1.0 };
    Console console;
};

TEST (ProgressLine, FolderShowsFilesDoneAndTheWholeFraction)
{
    Screen terminal (true), pipe (false);
    ProgressLine onTerminal (terminal.console), onPipe (pipe.console);

    onTerminal.updateFiles (1, 4, 0.3);
    EXPECT_EQ (terminal.err.str(), "") << "a short render stays quiet";

    std::this_thread::sleep_for (std::chrono::milliseconds (550));
    onTerminal.updateFiles (2, 5, 0.4321);
    onTerminal.updateFiles (3, 5, 0.6); // too soon after the last
    onPipe.updateFiles (2, 5, 0.4321);
    EXPECT_EQ (terminal.err.str(), "\rrendering: 2 of 5 files done, 43%\033[K");
    EXPECT_EQ (pipe.err.str(), "");

    onTerminal.finish();
    EXPECT_EQ (terminal.err.str(), "\rrendering: 2 of 5 files done, 43%\033[K\r\033[K");
}

TEST (ProgressLine, EachRenderReportsHowFarThroughItsInputItIs)
{
    const struct
    {
        double inputSeconds, doneSeconds;
        bool inTail;
        double fraction;
    } cases[] = { { 4.0, 0.0, false, 0.0 }, { 4.0, 1.0, false, 0.25 }, { 4.0, 4.0, false, 1.0 }, { 4.0, 6.5, true, 1.0 }, { 0.0, 0.5, true, 1.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.doneSeconds) + " of " + std::to_string (c.inputSeconds) + " s");
        Screen pipe (false);
        ProgressLine progress (pipe.console, c.inputSeconds);
        progress.update (c.doneSeconds, c.inTail);
        EXPECT_DOUBLE_EQ (pipe.fraction.load(), c.fraction);
        EXPECT_EQ (pipe.err.str(), "");
    }
}

} // namespace
} // namespace corvane::render
