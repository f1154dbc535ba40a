/*
 * Checks the soft ceiling's bend curve and its block-wise apply, with a knee of 1.25. Samples at
 * or below the knee in magnitude keep their exact bits. Samples above it bend monotonically and
 * symmetrically towards the maximum, and values that are not finite stay that way. A block is bent
 * only when some sample lies strictly above the knee; once bent, every sample of it goes through
 * bend.
 */
#include "engine/components/LoopCeiling.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace corvane;

namespace
{
constexpr LoopCeiling ceiling { 1.25f, 1.45f };

// Compares bit patterns, so -0 and +0 differ and a NaN matches only the same pattern; this is what
// "keeps its bits" means below.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

TEST (LoopCeiling, AtOrBelowTheKneeEverySampleKeepsItsBits)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    for (float x : { 0.0f, -0.0f, denormal, 0.5f, -1.0f, 1.2499999f, 1.25f, -1.25f })
        EXPECT_TRUE (sameBits (ceiling.bend (x), x)) << x;

    std::array<float, 16> block {};
    for (size_t k = 0; k < block.size(); ++k)
        block[k] = (k % 2 == 0 ? 1.0f : -1.0f) * 1.25f * (float) k / 15.0f;
    const auto before = block;
    ceiling.apply (block.data(), (int) block.size());
    EXPECT_EQ (std::memcmp (block.data(), before.data(), sizeof block), 0);
}

TEST (LoopCeiling, AboveTheKneeBendsSmoothlyTowardsTheMaximumAndNeverPastIt)
{
    // Continuous value and slope at the knee: just above it, the curve still
    // follows the input almost exactly.
    const float justAbove = 1.2501f;
    EXPECT_NEAR (ceiling.bend (justAbove), justAbove, 1e-7f);
    // Finite-difference slope over a step of 0.0001; a value near 1 shows the bend joins the
    // identity without a kink.
    EXPECT_NEAR ((ceiling.bend (1.2502f) - ceiling.bend (1.2501f)) / 0.0001f, 1.0f, 2e-2f);

    float previous = ceiling.knee;
    // Runs up to the largest finite float to show the curve stays between the knee and the maximum
    // and keeps rising for every magnitude.
    for (float x : { 1.3f, 1.5f, 2.0f, 4.0f, 64.0f, 1e6f, 1e30f, std::numeric_limits<float>::max() })
    {
        const float y = ceiling.bend (x);
        EXPECT_GT (y, ceiling.knee) << x;
        EXPECT_LT (y, x) << x;
        EXPECT_LE (y, ceiling.maximum) << x;
        EXPECT_GE (y, previous) << x << ": the curve never turns back";
        // Exact equality, so the negative side must mirror the positive one apart from the sign.
        EXPECT_EQ (ceiling.bend (-x), -y) << x << ": symmetric";
        previous = y;
    }
}

TEST (LoopCeiling, ValuesThatAreNotFiniteStayNotFiniteForTheGuard)
{
    for (float x : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN() })
        EXPECT_FALSE (std::isfinite (ceiling.bend (x))) << x;
}

TEST (LoopCeiling, ABlockIsBentOnlyWhenOneOfItsSamplesLiesAboveTheKnee)
{
    // A NaN never counts as above the knee; wherever the block is bent, each
    // sample goes through bend (a NaN stays NaN, samples below keep their bits).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* why;
        int at;       // where the odd sample goes
        float value;
        bool bent;
    };
    const Case cases[] = {
        { "a NaN alone leaves the block as it is", 7, nan, false },
        { "the knee itself is not above it", 15, -1.25f, false },
        { "one sample above the knee, first", 0, 1.5f, true },
        { "one sample above the knee, last", 15, -3.0f, true },
    };
    for (const auto& c : cases)
    {
        std::array<float, 16> block {};
        for (size_t k = 0; k < block.size(); ++k)
            block[k] = (k % 2 == 0 ? 0.5f : -0.75f);
        // The odd sample replaces one slot of a block whose other samples, 0.5 and -0.75, all lie
        // below the knee.
        block[(size_t) c.at] = c.value;
        if (c.bent)
            block[3] = nan;
        const auto before = block;
        ceiling.apply (block.data(), (int) block.size());
        for (size_t k = 0; k < block.size(); ++k)
        {
            const float expected = c.bent ? ceiling.bend (before[k]) : before[k];
            EXPECT_TRUE (sameBits (block[k], expected) || (std::isnan (block[k]) && std::isnan (expected))) << c.why << ", sample " << k;
        }
        // Looks only at the odd sample: in a bent block a value above the knee must change, and
        // otherwise it must keep its bits.
        EXPECT_EQ (c.bent, ! sameBits (block[(size_t) c.at], before[(size_t) c.at])) << c.why;
    }
}
