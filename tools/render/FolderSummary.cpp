/*
 * Prints the folder's table, one row per job in job order, then a totals line. Every column has a
 * fixed width except the first, which is as wide as the longest input path.
 */
#include "FolderSummary.h"

#include "MessageText.h"

#include <iomanip>

namespace corvane::render
{

void printFolderSummary (const std::vector<RenderJob>& jobs, const std::vector<RenderOutcome>& outcomes,
                         const std::string& directory, const Console& console)
{
    // At least as wide as the 'file' heading.
    size_t nameWidth = 4;
    for (const auto& job : jobs)
        nameWidth = std::max (nameWidth, job.inputPath.size());

    auto& out = console.out;
    out << std::left << std::setw ((int) nameWidth) << "file" << std::right << std::setw (12) << "duration" << std::setw (11)
        << "peak dBFS" << std::setw (10) << "RMS dBFS" << std::setw (10) << "realtime" << "\n";

    int rendered = 0;
    double audioSeconds = 0.0;
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        out << std::left << std::setw ((int) nameWidth) << jobs[i].inputPath << std::right;
        const auto& outcome = outcomes[i];
        // A failed row keeps its name column and has the error in place of the numbers; an empty
        // error marks a job that never ran.
        if (! outcome.summary)
        {
            out << "  failed: " << (outcome.error.empty() ? "not rendered" : outcome.error) << "\n";
            continue;
        }
        const auto& summary = *outcome.summary;
        ++rendered;
        audioSeconds += summary.outputSeconds();
        // Each number's width leaves room for its unit: 10 plus ' s' lines up under the 12-wide
        // 'duration' heading, and 9 plus 'x' under the 10-wide 'realtime'.
        out << std::setw (10) << fixed (summary.outputSeconds(), 2) << " s" << std::setw (11) << fixed (toDb (summary.peak), 1)
            << std::setw (10) << fixed (toDb (summary.rms), 1) << std::setw (9) << fixed (summary.realtimeFactor(), 0) << "x\n";
    }

    // Measured from console.started, so the total speed counts start-up and the renders' overlap,
    // not the sum of each render's own time.
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - console.started).count();
    const auto failed = (int) jobs.size() - rendered;
    out << jobs.size() << (jobs.size() == 1 ? " file, " : " files, ") << rendered << " rendered into " << directory
        << (failed > 0 ? ", " + std::to_string (failed) + " failed" : std::string()) << ": " << fixed (audioSeconds, 2)
        << " s of audio in " << fixed (elapsed, 2) << " s, " << fixed (RenderSummary::factor (audioSeconds, elapsed), 1)
        << "x realtime (wall clock, program start to last output written)\n";
}

} // namespace corvane::render
