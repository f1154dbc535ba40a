#include "engine/components/PhaseJump.h"
#include "engine/components/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane
{
namespace
{

float phaseAfterAdditions (float phase, float increment, int steps)
{
    for (int k = 0; k < steps; ++k)
        phase = phase + increment;
    return phase;
}

TEST (PhaseJump, EqualsTheAdditionsBitForBitWhereverItJumps)
{
    // Grain clocks as they run (increments of a window of 2 to 170 ms at 8 to
    // 384 kHz, up or down) over spans of a block or a few, from phases across
    // the whole cycle, including the last few spacings below each power of two.
    RandomSource random (3);
    PhaseJump jump;
    int jumps = 0, cases = 0;
    for (int i = 0; i < 200000; ++i, ++cases)
    {
        const double windowSamples = (0.002 + 0.168 * random.nextUnit()) * (8000.0 + 376000.0 * random.nextUnit());
        const float increment = static_cast<float> ((random.nextUnit() < 0.5 ? -1.0 : 1.0) / windowSamples);
        float phase = static_cast<float> (random.nextUnit());
        if (i % 4 == 0)
            phase = std::nextafter (std::ldexp (1.0f, -1 - i % 5), 0.0f) - static_cast<float> (i % 7) * std::ldexp (1.0f, -26 - i % 5);
        const int steps = 1 + i % 64;

        if (const auto jumped = jump.after (phase, increment, steps))
        {
            ++jumps;
            const float expected = phaseAfterAdditions (phase, increment, steps);
            ASSERT_EQ (*jumped, expected) << "phase " << phase << " increment " << increment << " steps " << steps;
            ASSERT_TRUE (expected >= 0.0f && expected < 1.0f); // no wrap was skipped
        }
    }
    // Most spans stay within one binade, or the sleep saves little.
    EXPECT_GT (jumps, cases * 2 / 3) << jumps << " of " << cases;
}

TEST (PhaseJump, AClockJumpingBlockByBlockKeepsTheTimeOfOneThatAdds)
{
    // One jump kept across blocks, as a sleeping grain uses it: through every
    // binade down to the smallest phases and back up, wrapping as the clock
    // does, in blocks of 16 and of odd lengths.
    for (const float increment : { -0.000418753f, 0.000191622f, -0.0123f, 1.0f / 3000.0f })
        for (const int steps : { 16, 17, 5 })
        {
            PhaseJump jump;
            float jumping = 0.37f, adding = 0.37f;
            int jumps = 0;
            for (int block = 0; block < 20000; ++block)
            {
                adding = phaseAfterAdditions (adding, increment, steps);
                if (const auto jumped = jump.after (jumping, increment, steps))
                {
                    jumping = *jumped;
                    ++jumps;
                }
                else
                    jumping = phaseAfterAdditions (jumping, increment, steps);
                ASSERT_EQ (jumping, adding) << "increment " << increment << " steps " << steps << " block " << block;
                if (adding >= 1.0f || adding < 0.0f)
                    adding = jumping = adding - std::floor (adding); // the clock's wrap
            }
            if (std::fabs (increment) < 0.001f) // a grain of 20 ms or more: a block seldom crosses a binade
            {
                EXPECT_GT (jumps, 20000 * 9 / 10) << "increment " << increment << " steps " << steps;
            }
        }
}

TEST (PhaseJump, LeavesToTheAdditionsWhatItCannotJumpExactly)
{
    const float spacingAt075 = std::ldexp (1.0f, -24); // of [0.5, 1)
    struct Case
    {
        const char* why;
        float phase, increment;
        int steps;
    };
    const Case cases[] = {
        { "up across 0.5", 0.4999f, 0.0001f, 16 },
        { "down across 0.25", 0.2501f, -0.0001f, 16 },
        { "up to the wrap at 1", 0.9999f, 0.0001f, 16 },
        { "an increment halfway between two spacings", 0.75f, 1.5f * spacingAt075, 16 },
        { "an increment below one spacing", 0.75f, 0.25f * spacingAt075, 16 },
        { "a phase of 0", 0.0f, 0.0001f, 16 },
        { "a negative phase", -0.1f, 0.0001f, 16 },
        { "a subnormal phase", std::numeric_limits<float>::denorm_min(), 0.0001f, 16 },
        { "a phase of 1", 1.0f, -0.0001f, 16 },
        { "a NaN increment", 0.75f, std::numeric_limits<float>::quiet_NaN(), 16 },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (PhaseJump().after (c.phase, c.increment, c.steps).has_value()) << c.why;

    // Halfway increments really do round by the phase: two neighbours step apart.
    const float even = 0.75f, odd = std::nextafter (0.75f, 1.0f);
    EXPECT_NE ((even + 1.5f * spacingAt075) - even, (odd + 1.5f * spacingAt075) - odd);
}

} // namespace
} // namespace corvane
