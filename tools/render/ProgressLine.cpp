#include "ProgressLine.h"

#include "MessageText.h"

#include <algorithm>

namespace corvane::render
{

ProgressLine::ProgressLine (const Console& c, double total) : console (c), inputSeconds (total) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::update (double doneSeconds, bool inTail)
{
    if (! console.showProgress)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Long renders update a few times a second.
    if (now - start < std::chrono::milliseconds (500) || now - lastShown < std::chrono::milliseconds (200))
        return;
    lastShown = now;
    shown = true;
    if (inTail)
        console.err << "\rrendering: tail " << fixed (doneSeconds - inputSeconds, 1) << " s\033[K" << std::flush;
    else
        console.err << "\rrendering: " << (int) (100.0 * doneSeconds / std::max (inputSeconds, 1e-9)) << "% ("
                    << fixed (doneSeconds, 1) << " of " << fixed (inputSeconds, 1) << " s)\033[K" << std::flush;
}

void ProgressLine::finish()
{
    if (shown)
        console.err << "\r\033[K" << std::flush;
    shown = false;
}

} // namespace corvane::render
