#pragma once

// The renderer's work once its command line is read: listing presets and
// parameters, rendering a file or a folder of them, and the demo. Nothing here exits or touches
// global state; the outcome is an exit status (CommandFailure.h) and lines
// on the console's two streams.

#include "Console.h"
#include "RenderOptions.h"

namespace corvane::render
{

// Needs the toolkit initialised (a message manager) on the calling thread,
// as a host would have it. Error messages are one line, after the
// program's name.
int runRenderer (const RenderOptions& options, const Console& console);

} // namespace corvane::render
