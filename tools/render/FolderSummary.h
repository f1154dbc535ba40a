#pragma once

// The table a folder render ends with: each input with its render's length,
// peak, RMS and speed, or why it failed; then the totals, with the realtime
// factor of the whole command (wall clock, from the program's start).

#include "Console.h"
#include "ParallelRenders.h"

#include <string>
#include <vector>

namespace corvane::render
{

void printFolderSummary (const std::vector<RenderJob>& jobs, const std::vector<RenderOutcome>& outcomes,
                         const std::string& directory, const Console& console);

} // namespace corvane::render
