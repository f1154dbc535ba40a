#pragma once

// --demo: the built-in phrase (DemoPhrase.h) through every factory preset,
// each render with its spectrogram, and a table to compare them by.

#include "Console.h"
#include "RenderOptions.h"

namespace corvane::render
{

void runDemo (const RenderOptions& options, const Console& console);

} // namespace corvane::render
