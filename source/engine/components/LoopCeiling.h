#pragma once

#include <cmath>

namespace corvane
{

// A soft ceiling for the signal that returns into a feedback loop. At or
// below the knee a sample passes with its bits untouched; above it the curve
// bends smoothly (continuous value and slope) towards a hard maximum that it
// never exceeds. A loop whose gain exceeds 1 therefore settles into a steady
// sustain instead of growing.
struct LoopCeiling
{
    float knee;
    float maximum;

    // knee + s e / (e + s) for an excess e over the knee and s the span up
    // to the maximum: slope 1 at the knee, approaching the maximum as the
    // excess grows, without overflowing even at the float limit. A value
    // that is not finite stays not finite (the owner's guard sees it).
    float bend (float x) const noexcept
    {
        const float magnitude = std::abs (x);
        if (! (magnitude > knee))
            return x;
        const float excess = magnitude - knee;
        const float span = maximum - knee;
        return std::copysign (knee + span * (excess / (excess + span)), x);
    }

    void apply (float* v, int n) const noexcept
    {
        // Whether any sample lies above the knee (a NaN does not), counted
        // rather than chained through a running maximum, so that the
        // compiler checks four samples at a time.
        int above = 0;
        for (int k = 0; k < n; ++k)
            above += std::abs (v[k]) > knee ? 1 : 0;
        if (above == 0)
            return;
        for (int k = 0; k < n; ++k)
            v[k] = bend (v[k]);
    }
};

} // namespace corvane
