#pragma once

// When the changes of --at and --ramp reach the plug-in, in samples of the
// render, once the input's rate is known. An --at is one change. A ramp is
// a change at T1 (FROM), one at every host buffer boundary strictly between
// T1 and T2 (a multiple of the buffer size, where a host takes its next
// automation value), and one at T2 (TO); between, the normalised value moves
// linearly,
//     from + (to - from) * (sample - t1) / (t2 - t1)   in double,
// each point rounded once to float. Ramp points are worked out as they are
// reached, so a long ramp over tiny buffers takes no memory.

#include "AutomationRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::render
{

struct ParameterChange
{
    int index;
    float value;
};

class AutomationSchedule
{
public:
    // Refuses (CommandFailure.h) a time past `lastSample`, the furthest the
    // render can go (`whereThatIs` says what it is, for the message), and a
    // ramp whose end is not after its start.
    AutomationSchedule (const std::vector<ResolvedAutomation>& automation, double sampleRate, int blockSize,
                        std::int64_t lastSample, const std::string& whereThatIs);

    bool empty() const noexcept { return items.empty(); }

    // The first sample at or after `sample` with a change; absent when none.
    std::optional<std::int64_t> nextChangeFrom (std::int64_t sample) const;

    // The changes at `sample`, in command-line order.
    std::vector<ParameterChange> changesAt (std::int64_t sample) const;

    // The last sample with a change (0 when there is none).
    std::int64_t lastChange() const noexcept { return last; }

private:
    struct Item
    {
        std::int64_t start, end; // equal for --at
        int index;
        double from, to;
    };

    std::vector<Item> items;
    std::int64_t blockSize;
    std::int64_t last = 0;
};

} // namespace corvane::render
