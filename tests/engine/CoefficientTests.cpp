/*
 * Checks the coefficient designers against tuned figures to within half a unit of the seventh
 * decimal. The two filter designs are judged by their a1, with the numerator checked exactly. The
 * one-pole and smoothing helpers each return a single coefficient.
 */
#include "engine/components/Coefficients.h"
#include "engine/components/FirstOrderFilter.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace
{
struct CoefficientCase
{
    const char* why;
    // argument is a frequency in hertz for the filters and a glide time in milliseconds for
    // smoothing. rate is a sample rate, or the block rate for smoothing.
    float argument, rate;
    double expected; // tuned figure, to seven decimals
};

// The figures are given to seven decimals; allow half a unit of the last one.
constexpr double sevenDecimalTolerance = 5e-8;
} // namespace

TEST (Coefficients, HighpassPoleMatchesTunedFigures)
{
    const CoefficientCase cases[] = {
        { "default floor of the pitch modes", 30.0f, 48000.0f, -0.9960807 },
        { "floor of the bypass mode", 10.0f, 48000.0f, -0.9986919 },
        { "a low cut in the voice range", 200.0f, 48000.0f, -0.9741583 },
    };
    for (const auto& c : cases)
    {
        const FirstOrderDesign design = designHighpass (c.argument, c.rate);
        EXPECT_NEAR ((double) design.a1, c.expected, sevenDecimalTolerance) << c.why;
        EXPECT_EQ (design.b0, 1.0f) << c.why;
        // The highpass numerator is fixed at 1 and -1, a zero at DC; only a1 follows the cutoff.
        EXPECT_EQ (design.b1, -1.0f) << c.why;
    }
}

TEST (Coefficients, EmphasisAllpassAt25HzIsDesignedAt44100)
{
    const FirstOrderDesign design = designAllpass (25.0f, 44100.0f);
    EXPECT_NEAR ((double) design.a1, -0.9964445, sevenDecimalTolerance);
    // b0 equal to a1 with b1 of one is the mirrored numerator of a first-order allpass.
    EXPECT_EQ (design.b0, design.a1);
    EXPECT_EQ (design.b1, 1.0f);
}

TEST (Coefficients, OnePoleHighCutCoefficients)
{
    const CoefficientCase cases[] = {
        { "default high cut", 8000.0f, 48000.0f, 0.6490802 },
        { "highest high cut", 15000.0f, 48000.0f, 0.8596331 },
        { "lowest high cut", 100.0f, 48000.0f, 0.0130047 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR ((double) onePoleCoefficient (c.argument, c.rate), c.expected, sevenDecimalTolerance) << c.why;
}

TEST (Coefficients, BlockRateGlideOf200Ms)
{
    // Dividing by 16 gives one update per block: 3000 a second at 48 kHz and 2756.25 at 44.1 kHz,
    // hence the larger coefficient at the lower rate.
    const CoefficientCase cases[] = {
        { "48 kHz, one step per 16-sample block", 200.0f, 48000.0f / 16.0f, 0.0016653 },
        { "44.1 kHz, one step per 16-sample block", 200.0f, 44100.0f / 16.0f, 0.0018124 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR ((double) smoothingCoefficient (c.argument, c.rate), c.expected, sevenDecimalTolerance) << c.why;
}
