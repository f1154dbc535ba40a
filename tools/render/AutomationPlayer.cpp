/*
 * Feeds render buffers to the host and splits each one at the samples where the schedule has
 * changes, so the changes land between processBlock calls. `next` caches the schedule's next
 * change sample and moves on after each batch is applied. finish() must follow the last process()
 * call so that changes past the input still get set.
 */
#include "AutomationPlayer.h"

#include "OfflineHost.h"

namespace corvane::render
{

AutomationPlayer::AutomationPlayer (const AutomationSchedule& scheduleToPlay, OfflineHost& hostToUse)
    : schedule (scheduleToPlay), host (hostToUse), next (scheduleToPlay.nextChangeFrom (0))
{
}

void AutomationPlayer::applyChangesAt (std::int64_t sample)
{
    for (const auto& change : schedule.changesAt (sample))
    {
        host.automate (change.index, change.value);
        ++applied;
    }
    // Searching from sample + 1 stops the changes just applied at `sample` from being found and
    // applied again.
    next = schedule.nextChangeFrom (sample + 1);
}

void AutomationPlayer::process (juce::AudioBuffer<float>& buffer, std::int64_t start)
{
    const int length = buffer.getNumSamples();
    int done = 0;
    while (done < length)
    {
        if (next && *next == start + done)
            applyChangesAt (*next);

        // Example: start 1000, length 512, next 1200 gives until 200; samples 0..200 are
        // processed, the loop applies the changes at 1200, then processes 200..512.
        const int until = (next && *next < start + length) ? (int) (*next - start) : length;
        // A buffer with no change inside goes to the host whole, without a part buffer around it.
        if (done == 0 && until == length)
        {
            host.process (buffer);
            return;
        }
        // The part refers into the caller's channel data from `done`, so the host processes the
        // samples in place.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), done, until - done);
        host.process (part);
        done = until;
    }
}

void AutomationPlayer::finish()
{
    while (next)
        applyChangesAt (*next);
}

} // namespace corvane::render
