#pragma once

// Several renders at once, each on a worker thread with a plug-in of its
// own, while the calling thread - the message thread - makes and destroys
// the plug-ins for them (MessageThread.h) and shows the progress. Each
// render is the same as alone: its own job, host and files. A render that
// fails does not stop the others; an interrupt stops them all.

#include "CommandFailure.h"
#include "Console.h"
#include "RenderLoop.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::render
{

struct RenderOutcome
{
    std::optional<RenderSummary> summary; // when the render completed
    int status = exitDone;
    std::string error; // why it did not (empty when it never started)
};

// The processors the machine can run side by side: the cores this process
// may use.
int availableCores();

// Runs every job, `threads` at a time (at least one, at most one per job);
// call it on the message thread. As each ends, what it had to say (warnings, its error) goes to the
// console's stderr, its lines marked with the input's name. The outcomes
// come in the order of the jobs.
std::vector<RenderOutcome> renderInParallel (const std::vector<RenderJob>& jobs, int threads, const Console& console);

} // namespace corvane::render
