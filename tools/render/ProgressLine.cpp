/*
 * Keeps one stderr line redrawn in place. update and updateFiles ask isDue whether to draw, and
 * show rewrites the line and records that something is on screen. finish, which the destructor
 * also runs, clears the line only in that case.
 */
#include "ProgressLine.h"

#include "MessageText.h"

#include <algorithm>

namespace corvane::render
{

ProgressLine::ProgressLine (const Console& c, double total) : console (c), inputSeconds (total) {}

ProgressLine::~ProgressLine() { finish(); }

bool ProgressLine::isDue()
{
    if (! console.showProgress)
        return false;
    const auto now = std::chrono::steady_clock::now();
    // Long renders update a few times a second.
    if (now - start < std::chrono::milliseconds (500) || now - lastShown < std::chrono::milliseconds (200))
        return false;
    lastShown = now;
    return true;
}

void ProgressLine::show (const std::string& text)
{
    shown = true;
    // The "\033[K" erases whatever is left of a longer earlier text.
    console.err << "\r" << text << "\033[K" << std::flush;
}

void ProgressLine::update (double doneSeconds, bool inTail)
{
    // The fraction is stored even when nothing is drawn. An input of zero length counts as fully
    // done instead of dividing by zero.
    const double fraction = std::min (1.0, doneSeconds / std::max (inputSeconds, 1e-9));
    if (console.fractionDone != nullptr)
        console.fractionDone->store (fraction);
    if (! isDue())
        return;
    if (inTail)
        show ("rendering: tail " + fixed (doneSeconds - inputSeconds, 1) + " s");
    else
        show ("rendering: " + std::to_string ((int) (100.0 * fraction)) + "% (" + fixed (doneSeconds, 1) + " of "
              + fixed (inputSeconds, 1) + " s)");
}

void ProgressLine::updateFiles (int filesDone, int files, double fractionDone)
{
    if (isDue())
        show ("rendering: " + std::to_string (filesDone) + " of " + std::to_string (files) + " files done, "
              + std::to_string ((int) (100.0 * fractionDone)) + "%");
}

void ProgressLine::finish()
{
    if (shown)
        console.err << "\r\033[K" << std::flush;
    shown = false;
}

} // namespace corvane::render
