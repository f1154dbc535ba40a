/*
 * Places the resolved --at and --ramp requests on the render's sample timeline at the input's
 * rate. It then answers, for any sample, which change comes next and what values are set there.
 * The constructor converts and validates every time once, refusing the command on the first bad
 * one. nextChangeFrom and changesAt compute ramp points on demand from start, end and the block
 * size, and they must agree on which inner samples carry a point.
 */
#include "AutomationSchedule.h"

#include "CommandFailure.h"
#include "MessageText.h"

#include <algorithm>

namespace corvane::render
{

AutomationSchedule::AutomationSchedule (const std::vector<ResolvedAutomation>& automation, double sampleRate, int hostBlockSize,
                                        std::int64_t lastSample, const std::string& whereThatIs)
    : blockSize (hostBlockSize)
{
    const auto sampleOf = [&] (const ResolvedAutomation& a, const TimeText& time)
    {
        const auto sample = time.toSample (sampleRate, lastSample);
        if (! sample)
            refuse (a.words + ": " + time.text + " is past " + whereThatIs);
        return *sample;
    };

    for (const auto& a : automation)
    {
        const Item item { sampleOf (a, a.start), sampleOf (a, a.end), a.index, a.from, a.to };
        // An --at has equal start and end, so only ramps are tested; a ramp whose two times round
        // to the same sample is refused too.
        if (a.ramp && item.end <= item.start)
            refuse (a.words + ": the ramp must end after it starts (" + std::to_string (item.start) + " to "
                    + std::to_string (item.end) + " samples at " + rateText (sampleRate) + " Hz)");
        items.push_back (item);
        last = std::max (last, item.end);
    }
}

std::optional<std::int64_t> AutomationSchedule::nextChangeFrom (std::int64_t sample) const
{
    std::optional<std::int64_t> next;
    const auto consider = [&] (std::int64_t candidate)
    {
        if (candidate >= sample && (! next || candidate < *next))
            next = candidate;
    };

    for (const auto& item : items)
    {
        consider (item.start);
        // Example: blockSize 512, ramp 1000..3000, sample 1001 gives a boundary of (1001 + 511) /
        // 512 * 512 = 1536; a boundary beyond the ramp's end is clipped to the end.
        if (item.start < sample && sample < item.end)
        {
            // The first buffer boundary at or after `sample`, if still inside.
            const auto boundary = (sample + blockSize - 1) / blockSize * blockSize;
            consider (std::min (boundary, item.end));
        }
        consider (item.end);
    }
    return next;
}

std::vector<ParameterChange> AutomationSchedule::changesAt (std::int64_t sample) const
{
    std::vector<ParameterChange> changes;
    for (const auto& item : items)
    {
        // Inner samples count only on a multiple of blockSize, the same boundaries nextChangeFrom
        // offers; any other sample inside a ramp gives no change.
        const bool inside = item.start < sample && sample < item.end && sample % blockSize == 0;
        // Start is tested first, so an --at, whose start equals its end, gives its value once.
        if (sample == item.start)
            changes.push_back ({ item.index, (float) item.from });
        else if (sample == item.end)
            changes.push_back ({ item.index, (float) item.to });
        else if (inside)
            changes.push_back ({ item.index, (float) (item.from + (item.to - item.from) * (double) (sample - item.start) / (double) (item.end - item.start)) });
    }
    return changes;
}

} // namespace corvane::render
