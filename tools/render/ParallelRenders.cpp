/*
 * Runs jobs on worker threads, each taking the next index from a shared counter, while the calling
 * thread serves messages and reports. Workers store their outcome and captured stderr under one
 * lock and append the index to a finished list. The reporter copies new entries from that list,
 * relays their messages and redraws progress from per-job fractions. Serving stops when the
 * running count reaches zero; the workers are then joined and a last report catches what is left.
 */
#include "ParallelRenders.h"

#include "MessageThread.h"
#include "ProgressLine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <system_error>
#include <thread>

namespace corvane::render
{
namespace
{
RenderOutcome renderOne (const RenderJob& job, const Console& console, std::ostream& messages)
{
    RenderOutcome outcome;
    try
    {
        outcome.summary = render (job, console);
    }
    catch (const Failure& failure)
    {
        // A Failure keeps its own exit status and message.
        outcome = { std::nullopt, failure.status, failure.message };
    }
    catch (const std::exception& exception)
    {
        outcome = { std::nullopt, exitFailedPartWay, exception.what() };
    }
    catch (...)
    {
        outcome = { std::nullopt, exitFailedPartWay, "the render failed for an unknown reason" };
    }
    // An interrupted render writes no message here; the caller reports the interrupt once for the
    // command.
    if (! outcome.summary && outcome.status != exitInterrupted)
        messages << outcome.error << "\n";
    return outcome;
}

// Each line after the input's name, so that lines from renders that ran
// side by side can be told apart.
void relay (const std::string& text, const std::string& input, const Console& console)
{
    std::istringstream lines (text);
    // Example: "clipped\nslow" from 'a.wav' becomes two lines, each starting "corvane-render:
    // a.wav: ".
    for (std::string line; std::getline (lines, line);)
        console.err << "corvane-render: " << input << ": " << line << "\n";
}
} // namespace

int availableCores()
{
    cpu_set_t cpus;
    // The affinity mask counts only the cores this process may run on, which can be fewer than the
    // machine has; hardware_concurrency may return 0, hence the floor of one.
    if (::sched_getaffinity (0, sizeof (cpus), &cpus) == 0)
        return std::max (1, CPU_COUNT (&cpus));
    return std::max (1, (int) std::thread::hardware_concurrency());
}

std::vector<RenderOutcome> renderInParallel (const std::vector<RenderJob>& jobs, int threads, const Console& console)
{
    const auto count = jobs.size();
    // Sized up front and written by index, so they never grow while workers run; each slot is
    // written once.
    std::vector<RenderOutcome> outcomes (count);
    std::vector<std::string> messages (count);
    // One fraction per job, set by its render through its Console and read by the reporter; being
    // atomic, it is read without the lock.
    const auto fractions = std::make_unique<std::atomic<double>[]> (count);

    std::atomic<size_t> nextJob { 0 };
    std::mutex finishedLock;
    std::vector<size_t> finished; // job indices, in the order they ended
    // Changed only under finishedLock; the serving loop stops when it returns to zero.
    size_t running = 0;

    const auto work = [&]
    {
        // The counter hands out each index once; after a cancel the remaining jobs never start and
        // keep a default outcome with no summary.
        for (size_t index; ! console.cancelled() && (index = nextJob++) < count;)
        {
            std::ostringstream out, err;
            // Each render writes to its own buffers rather than the shared console, with its own
            // progress fraction and no terminal, but it shares the cancel flag and start time.
            Console own { out, err, false, console.cancel, console.started, &fractions[index] };
            auto outcome = renderOne (jobs[index], own, err);
            fractions[index] = 1.0; // done with, whether it failed or not

            const std::lock_guard<std::mutex> lock (finishedLock);
            outcomes[index] = std::move (outcome);
            messages[index] = err.str();
            // finished grows in the order jobs end; the reporter reads on from where it last
            // stopped.
            finished.push_back (index);
        }
        const std::lock_guard<std::mutex> lock (finishedLock);
        // Decremented under the same lock the stopping test takes, and only after this worker's
        // last write.
        --running;
    };

    std::vector<std::thread> workers;
    // min(count, max(1, threads)): 8 jobs with threads 0 start one worker, 3 jobs with 16 start
    // three, and no jobs start none.
    for (size_t i = 0; i < std::min (count, (size_t) std::max (1, threads)); ++i)
    {
        // The lock is held while a worker starts, so that worker's final decrement of running
        // cannot come before the increment here.
        const std::lock_guard<std::mutex> lock (finishedLock);
        try
        {
            workers.emplace_back (work);
            ++running;
        }
        catch (const std::system_error& error)
        {
            // Fewer threads will do, but not none.
            if (workers.empty())
                failPartWay (std::string ("cannot start a thread to render on: ") + error.what());
            // No more threads are tried; those already started share all the jobs through the
            // counter.
            break;
        }
    }

    ProgressLine progress (console);
    size_t reported = 0;
    const auto report = [&]
    {
        std::vector<size_t> ended;
        {
            const std::lock_guard<std::mutex> lock (finishedLock);
            // Copied out under the lock, so relaying happens without holding it.
            ended.assign (finished.begin() + (std::ptrdiff_t) reported, finished.end());
        }
        if (! ended.empty())
            progress.finish();
        for (const auto index : ended)
            relay (messages[index], jobs[index].inputPath, console);
        reported += ended.size();

        double done = 0.0;
        for (size_t i = 0; i < count; ++i)
            done += fractions[i].load();
        // The mean of all fractions: four jobs at 1, 0.5, 0 and 0 show 1.5 / 4 = 0.375; with no
        // jobs it shows 1.
        progress.updateFiles ((int) reported, (int) count, count > 0 ? done / (double) count : 1.0);
    };

    // The workers' requests to make and destroy plug-ins are served here; without this loop,
    // callOnMessageThread from a worker would not return.
    serveMessagesUntil (
        [&]
        {
            const std::lock_guard<std::mutex> lock (finishedLock);
            return running == 0;
        },
        report);
    for (auto& worker : workers)
        worker.join();
    // Workers may have ended after the loop's last report; this one relays them.
    report();
    progress.finish();
    return outcomes;
}

} // namespace corvane::render
