#pragma once

// Plays host buffers through the plug-in with the schedule's changes in
// them, as a host with sample-accurate automation does: a buffer with
// changes inside is split there, and the changes are set through the
// parameter objects between the two processBlock calls around them. The
// changes at one sample reach the plug-in together, before the block that
// starts there.

#include "AutomationSchedule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace corvane::render
{

class OfflineHost;

class AutomationPlayer
{
public:
    AutomationPlayer (const AutomationSchedule& schedule, OfflineHost& host);

    // Processes `buffer`, whose first sample is sample `start` of the render.
    void process (juce::AudioBuffer<float>& buffer, std::int64_t start);

    // Sets the changes past the last buffer (at the render's very end), so
    // that a state saved afterwards has every value asked for.
    void finish();

    std::int64_t getChangesApplied() const noexcept { return applied; }

private:
    void applyChangesAt (std::int64_t sample);

    const AutomationSchedule& schedule;
    OfflineHost& host;
    std::optional<std::int64_t> next;
    std::int64_t applied = 0;
};

} // namespace corvane::render
