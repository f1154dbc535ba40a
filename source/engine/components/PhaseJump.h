#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace corvane
{

// A grain clock's phase after `steps` additions of `increment`, each rounded
// to float (phase = phase + increment, as the clock runs), worked out in one
// step. Within one binade [2^e, 2^(e+1)) the floats are the multiples of one
// spacing, so every sum rounds to the phase plus the increment rounded to that
// spacing, whatever the phase: n additions move it by exactly n such steps.
//
// `after` is absent, so that the caller runs the additions, when a sum or a
// phase on the way would leave the phase's binade (or reach 1, where the clock
// wraps), when the increment lies exactly halfway between two multiples
// (rounding to even then depends on the phase), when it is below one spacing
// (the exact sums would need more digits than a double has), or for a phase
// outside (0, 1) or subnormal. A clock stays in one binade for many blocks, so
// the step and the range of phases it can jump from are kept until the binade,
// the increment or the count changes: a jump is then one comparison and one
// addition (it runs every block of every grain while the engine sleeps).
class PhaseJump
{
public:
    std::optional<float> after (float phase, float increment, int steps) noexcept
    {
        if (! (phase >= std::numeric_limits<float>::min() && phase < 1.0f))
            return std::nullopt;
        const int exponent = exponentOf (phase);
        if (exponent != preparedExponent || bitsOf (increment) != preparedIncrement || steps != preparedSteps)
            prepare (exponent, increment, steps);

        const double p = phase;
        if (! (p >= lowestPhase && p < highestPhase))
            return std::nullopt;
        return static_cast<float> (p + span);
    }

private:
    static int exponentOf (float phase) noexcept { return static_cast<int> (bitsOf (phase) >> 23) - 127; }

    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    static double powerOfTwo (int e) noexcept
    {
        const std::uint64_t bits = static_cast<std::uint64_t> (e + 1023) << 52;
        double value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    static double smaller (double a, double b) noexcept { return a < b ? a : b; }
    static double larger (double a, double b) noexcept { return a < b ? b : a; }

    void prepare (int exponent, float increment, int steps) noexcept
    {
        preparedExponent = exponent;
        preparedIncrement = bitsOf (increment);
        preparedSteps = steps;
        lowestPhase = 1.0; // nothing jumps unless all is well below
        highestPhase = 0.0;

        // The increment in spacings (exact: a power of two scales it), to the
        // nearest whole number.
        const double units = static_cast<double> (increment) * powerOfTwo (23 - exponent);
        if (! (units > -0x1p30 && units < 0x1p30) || steps < 0)
            return;
        const double whole = static_cast<double> (static_cast<std::int64_t> (units)); // toward zero
        const double fraction = units - whole;
        if (fraction == 0.5 || fraction == -0.5 || ! (units >= 1.0 || units <= -1.0 || increment == 0.0f))
            return;
        const double step = (whole + (fraction > 0.5 ? 1.0 : fraction < -0.5 ? -1.0 : 0.0)) * powerOfTwo (exponent - 23);

        // For k = 1..steps the sums p + (k - 1)·step + increment and the
        // phases p + k·step lie on lines in k, so their ends bound them; all
        // must stay in [low, high), as p does. Every term is a multiple of the
        // increment's or the spacing's last digit within 47 bits of the
        // binade: these doubles are exact.
        const double n = steps;
        const double ends[] = { 0.0, step, n * step, static_cast<double> (increment), (n - 1.0) * step + increment };
        double least = ends[0], most = ends[0];
        for (double end : ends)
        {
            least = smaller (least, end);
            most = larger (most, end);
        }
        if (steps == 0)
            least = most = 0.0;
        const double low = powerOfTwo (exponent);
        lowestPhase = low - least;
        highestPhase = 2.0 * low - most;
        span = n * step;
    }

    int preparedExponent = std::numeric_limits<int>::min();
    std::uint32_t preparedIncrement = 0;
    int preparedSteps = -1;
    double lowestPhase = 1.0, highestPhase = 0.0, span = 0.0;
};

} // namespace corvane
