/*
 * Runs a folder render end to end. Settings and state are resolved once and shared by every job,
 * the plan is checked, and the jobs run in parallel. An interrupt ends it without the table;
 * otherwise the table is printed before any failure is reported.
 */
#include "FolderRender.h"

#include "CommandFailure.h"
#include "FolderPlan.h"
#include "FolderSummary.h"
#include "HostSetup.h"
#include "OfflineHost.h"
#include "ParallelRenders.h"

#include <algorithm>

namespace corvane::render
{

void renderFolder (const RenderOptions& options, const Console& console)
{
    auto common = RenderJob::fromOptions (options);
    {
        // A host made only to read the plug-in's names, destroyed at the end of the block before
        // any render makes its own.
        OfflineHost names;
        common.settings = resolveSettings (options, names);
    }
    const auto state = loadState (options);
    // Every job points at the one buffer held by `state`, which outlives the renders.
    common.state = state ? &*state : nullptr;

    const auto jobs = planFolder (options.folder, common);
    const auto outcomes = renderInParallel (jobs, options.folder.jobs.value_or (availableCores()), console);
    const auto written = std::count_if (outcomes.begin(), outcomes.end(), [] (const RenderOutcome& o) { return o.summary.has_value(); });

    if (console.cancelled())
        throw Failure { exitInterrupted, "interrupted after " + std::to_string (written) + " of " + std::to_string (jobs.size())
                                             + " files: the unfinished output was discarded" };

    printFolderSummary (jobs, outcomes, options.folder.directory, console);
    if (written < (std::ptrdiff_t) jobs.size())
        failPartWay (std::to_string (jobs.size() - (size_t) written) + " of " + std::to_string (jobs.size()) + " files failed");
}

} // namespace corvane::render
