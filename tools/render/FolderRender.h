#pragma once

// A folder render (--out-dir): every input through a plug-in of its own,
// several at once, into one directory, and one table at the end. A refusal
// ends it before anything renders (exit 2); a file that fails is listed in
// the table with its error, the others still complete, and the command then
// fails (exit 1).

#include "Console.h"
#include "RenderOptions.h"

namespace corvane::render
{

// On the message thread, as runRenderer.
void renderFolder (const RenderOptions& options, const Console& console);

} // namespace corvane::render
