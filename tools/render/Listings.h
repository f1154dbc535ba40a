#pragma once

// --list-presets and --list-parameters: what a user needs to know to write
// --preset and --set, read from the plug-in itself.

#include "Console.h"
#include "RenderOptions.h"

namespace corvane::render
{

// Number and name of each factory program.
void listPresets (const Console& console);

// Each parameter's name, default and current value (after any --state,
// --preset and --set) in its own unit, the current one normalised, and
// its range.
void listParameters (const RenderOptions& options, const Console& console);

} // namespace corvane::render
