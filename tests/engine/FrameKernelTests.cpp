// The frame's vector kernels of every instruction set against the scalar
// code they replace, written out here sample by sample: the bits must be the
// same, for ordinary and special values and for every way the engine lets
// the blocks alias.
#include "engine/FrameKernels.h"
#include "engine/components/RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace corvane;

namespace
{
// n is the kernels' fixed block length, and every Block holds exactly one block.
constexpr int n = FrameKernels::blockLength;
using Block = std::array<float, n>;

constexpr float inf = std::numeric_limits<float>::infinity();
const float quietNaN = std::numeric_limits<float>::quiet_NaN();

// plain is always tested; sse2 only when isAvailable reports it.
std::vector<InstructionSet> availableSets()
{
    std::vector<InstructionSet> sets { InstructionSet::plain };
    if (isAvailable (InstructionSet::sse2))
        sets.push_back (InstructionSet::sse2);
    return sets;
}

// Any set other than plain prints as "sse2", matching the two sets availableSets can return.
const char* name (InstructionSet set) { return set == InstructionSet::plain ? "plain" : "sse2"; }

// Samples from full scale down to where a 1e-15 bias is no longer lost in
// rounding, then every value at which the loop's limit or the finiteness
// test could go wrong.
Block testBlock (std::uint32_t seed, bool specials)
{
    RandomSource random (seed);
    // The level cycles every sample (k % 4), so each block mixes all four magnitudes.
    const float levels[] = { 1.0f, 1e-9f, 3e-15f, 1e-20f };
    Block b {};
    for (int k = 0; k < n; ++k)
        b[k] = levels[k % 4] * (float) (random.nextUnit() * 2.0 - 1.0);
    if (specials)
    {
        const float values[] = { quietNaN, inf, -inf, 0.0f, -0.0f, loopInputLimit, -loopInputLimit,
                                 std::nextafter (loopInputLimit, inf), std::nextafter (-loopInputLimit, -inf),
                                 std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(), 1e30f };
        // The stride of 5 spreads the special values through the block, and the seed shifts them,
        // so different blocks have them in different lanes.
        for (size_t i = 0; i < std::size (values); ++i)
            b[(i * 5 + seed) % n] = values[i];
    }
    return b;
}

bool sameBits (const Block& a, const Block& b) { return std::memcmp (a.data(), b.data(), sizeof (Block)) == 0; }

// The frame as it ran before, one sample at a time.
void referenceMix (const float* inLeft, const float* inRight, float* outLeft, float* outRight, float* stageLeft,
                   float* stageRight, float wetGain, float dryGain)
{
    for (int i = 0; i < n; ++i)
    {
        const float inL = inLeft[i];
        const float inR = inRight[i];
        outLeft[i] = wetGain * stageLeft[i] + dryGain * inL;
        outRight[i] = wetGain * stageRight[i] + dryGain * inR;
        stageLeft[i] = loopInput (inL);
        stageRight[i] = loopInput (inR);
    }
}

// Host buffers as the engine may get them: four distinct, in place, one
// input for both channels, and one input for both channels written in place
// by the left output.
struct Buffers
{
    Block a, b, c, d;
    const float* inLeft;
    const float* inRight;
    float* outLeft;
    float* outRight;
};

enum class Aliasing { separate, inPlace, sharedInput, sharedInputInPlace };

// sharedInputInPlace reads both channels from a, writes left into a and right into d.
void wire (Buffers& s, Aliasing aliasing)
{
    switch (aliasing)
    {
        case Aliasing::separate: s.inLeft = s.a.data(); s.inRight = s.b.data(); s.outLeft = s.c.data(); s.outRight = s.d.data(); break;
        case Aliasing::inPlace: s.inLeft = s.a.data(); s.inRight = s.b.data(); s.outLeft = s.a.data(); s.outRight = s.b.data(); break;
        case Aliasing::sharedInput: s.inLeft = s.a.data(); s.inRight = s.a.data(); s.outLeft = s.c.data(); s.outRight = s.d.data(); break;
        case Aliasing::sharedInputInPlace: s.inLeft = s.a.data(); s.inRight = s.a.data(); s.outLeft = s.a.data(); s.outRight = s.d.data(); break;
    }
}
} // namespace

TEST (FrameKernels, LoopInputHoldsFiniteSamplesToTheLimitAndDropsTheRest)
{
    struct Case { float in, expected; };
    // Finite inputs are clamped to ±loopInputLimit and keep their sign, even for -0. Infinities
    // and NaN become +0, checked by bits.
    const Case cases[] = {
        { 0.25f, 0.25f }, { -0.0f, -0.0f }, { loopInputLimit, loopInputLimit }, { 1e9f, loopInputLimit },
        { -1e9f, -loopInputLimit }, { std::numeric_limits<float>::max(), loopInputLimit }, { inf, 0.0f },
        { -inf, 0.0f }, { quietNaN, 0.0f },
    };
    for (const auto& c : cases)
    {
        const float out = loopInput (c.in);
        EXPECT_EQ (std::memcmp (&out, &c.expected, sizeof (float)), 0) << c.in;
    }
}

TEST (FrameKernels, MixBlockEqualsThePerSampleFrameForEveryAliasing)
{
    // Gains include a dry-only pair, equal wet and dry, full wet with a tiny negative dry, and an
    // uneven pair.
    const struct { float wet, dry; } gains[] = { { 0.0f, 1.0f }, { 0.70710677f, 0.70710677f }, { 1.0f, -4.371139e-8f }, { 0.3f, 0.95f } };
    const Aliasing aliasings[] = { Aliasing::separate, Aliasing::inPlace, Aliasing::sharedInput, Aliasing::sharedInputInPlace };
    for (auto set : availableSets())
        for (bool specials : { false, true })
            for (const auto& g : gains)
                for (auto aliasing : aliasings)
                {
                    Buffers expected, actual;
                    for (Buffers* s : { &expected, &actual })
                    {
                        s->a = testBlock (1, specials);
                        s->b = testBlock (2, specials);
                        // c and d start equal. In the aliasings that leave them unused, the kernel
                        // must not touch them, and the comparison below checks all four blocks.
                        s->c = s->d = testBlock (3, false);
                        wire (*s, aliasing);
                    }
                    // Only the right stage may carry special values, so a stage's old content
                    // reaches the output whatever it holds.
                    Block expectedStageLeft = testBlock (4, false), expectedStageRight = testBlock (5, specials);
                    Block stageLeft = expectedStageLeft, stageRight = expectedStageRight;

                    referenceMix (expected.inLeft, expected.inRight, expected.outLeft, expected.outRight,
                                  expectedStageLeft.data(), expectedStageRight.data(), g.wet, g.dry);
                    // The same inputs, stages and wiring must give the same bits in every buffer
                    // and in both stages.
                    frameKernelsFor (set).mixBlock (actual.inLeft, actual.inRight, actual.outLeft, actual.outRight,
                                                    stageLeft.data(), stageRight.data(), g.wet, g.dry);

                    const std::string where = std::string (name (set)) + ", aliasing " + std::to_string ((int) aliasing)
                                              + ", wet " + std::to_string (g.wet) + (specials ? ", special values" : "");
                    for (auto [x, y] : { std::pair { &expected.a, &actual.a }, { &expected.b, &actual.b }, { &expected.c, &actual.c }, { &expected.d, &actual.d } })
                        EXPECT_TRUE (sameBits (*x, *y)) << where;
                    EXPECT_TRUE (sameBits (stageLeft, expectedStageLeft)) << where;
                    EXPECT_TRUE (sameBits (stageRight, expectedStageRight)) << where;
                }
}

// Asleep, whole blocks mix a silent stage until a block would stage a sample
// at the threshold: one sample decides, on either side, wherever it lies in
// its block, and one that never enters the loop (not finite) does not count.
TEST (FrameKernels, QuietBlocksMixLikeMixBlockUntilTheFirstBlockThatWouldStageASampleAtTheThreshold)
{
    constexpr float threshold = 1.0e-6f;
    // The sample under test sits in block 2 of 4. If it wakes the engine, mixQuietBlocks must
    // return 2; otherwise it mixes all 4.
    constexpr int blocks = 4, loudBlock = 2;
    struct Case { const char* why; float sample; bool wakes; };
    const Case cases[] = {
        { "at the threshold", threshold, true },
        { "at minus the threshold", -threshold, true },
        { "just below it", std::nextafter (threshold, 0.0f), false },
        { "held to the loop's limit, still loud", 1e30f, true },
        { "NaN never enters the loop", quietNaN, false },
        { "infinity never enters the loop", inf, false },
        { "minus infinity never enters the loop", -inf, false },
        { "subnormal", std::numeric_limits<float>::denorm_min(), false },
    };
    for (auto set : availableSets())
        for (const auto& c : cases)
            for (int lane : { 0, 7, 15 })
                for (bool right : { false, true })
                {
                    // Quiet input around the loud sample: -130 dBFS noise, and 0s.
                    std::vector<float> in[2], out[2];
                    // Background noise stays within ±3e-7, below the 1e-6 threshold, and every
                    // third sample is exactly 0.
                    RandomSource random (static_cast<std::uint32_t> (lane + 1));
                    for (auto& channel : in)
                        for (int k = 0; k < blocks * n; ++k)
                            channel.push_back (k % 3 == 0 ? 0.0f : 3.0e-7f * (float) (random.nextUnit() * 2.0 - 1.0));
                    in[right ? 1 : 0][(size_t) (loudBlock * n + lane)] = c.sample;
                    for (int ch = 0; ch < 2; ++ch)
                        out[ch].assign ((size_t) (blocks * n), 12345.0f);

                    const float wet = 0.3f, dry = 0.95f;
                    const auto kernels = frameKernelsFor (set);
                    const int mixed = kernels.mixQuietBlocks (in[0].data(), in[1].data(), out[0].data(), out[1].data(),
                                                              blocks, wet, dry, threshold);

                    const std::string where = std::string (name (set)) + ", " + c.why + ", lane " + std::to_string (lane)
                                              + (right ? ", right" : ", left");
                    ASSERT_EQ (mixed, c.wakes ? loudBlock : blocks) << where;
                    for (int b = 0; b < blocks; ++b)
                    {
                        Block expectedLeft, expectedRight, silentLeft {}, silentRight {};
                        // While asleep the stage is silent, so the expected block is referenceMix
                        // with zeroed stages.
                        referenceMix (in[0].data() + b * n, in[1].data() + b * n, expectedLeft.data(), expectedRight.data(),
                                      silentLeft.data(), silentRight.data(), wet, dry);
                        Block left, right;
                        std::memcpy (left.data(), out[0].data() + b * n, sizeof (Block));
                        std::memcpy (right.data(), out[1].data() + b * n, sizeof (Block));
                        if (b < mixed)
                        {
                            EXPECT_TRUE (sameBits (left, expectedLeft)) << where << ", block " << b;
                            EXPECT_TRUE (sameBits (right, expectedRight)) << where << ", block " << b;
                        }
                        else
                        {
                            // Blocks from the returned count on belong to mixBlock; only their
                            // first sample is checked, to be sure it is still the marker.
                            EXPECT_EQ (left[0], 12345.0f) << where << ", block " << b << " is left for mixBlock";
                        }
                    }
                }
}

TEST (FrameKernels, InputStagesEqualTheirScalarSteps)
{
    const float gains[] = { 0.0001f, 0.5f, 1.0f };
    const float biases[] = { 1e-15f, -1e-15f };
    for (auto set : availableSets())
        for (float g : gains)
            for (float bias : biases)
            {
                const Block stageLeft = testBlock (1, false), stageRight = testBlock (2, false);
                const Block feedback1 = testBlock (3, false), feedback2 = testBlock (4, false);
                const auto kernels = frameKernelsFor (set);
                const std::string where = std::string (name (set)) + ", gain " + std::to_string (g) + ", bias " + std::to_string (bias);

                // The scalar steps are a multiply-add and then a separate bias add. Each rounds on
                // its own, and with a 1e-15 bias against 3e-15 samples the order shows in the
                // bits.
                Block expectedLeft, expectedRight, left, right;
                for (int k = 0; k < n; ++k)
                {
                    // The channels cross: left takes feedback2 and right takes feedback1, and the
                    // bias has opposite signs on the two sides.
                    expectedLeft[k] = feedback2[k] * g + stageLeft[k];
                    expectedRight[k] = feedback1[k] * g + stageRight[k];
                    expectedLeft[k] = expectedLeft[k] + bias;
                    expectedRight[k] = expectedRight[k] + -bias;
                }
                kernels.stereoInput (feedback2.data(), feedback1.data(), stageLeft.data(), stageRight.data(), left.data(),
                                     right.data(), g, bias, -bias);
                EXPECT_TRUE (sameBits (left, expectedLeft)) << "stereo, " << where;
                EXPECT_TRUE (sameBits (right, expectedRight)) << "stereo, " << where;

                for (int k = 0; k < n; ++k)
                {
                    // The right output holds half of the left stage, and the left output builds on
                    // it: half the right stage plus that, then bias, then feedback1 times gain.
                    expectedRight[k] = stageLeft[k] * 0.5f;
                    expectedLeft[k] = stageRight[k] * 0.5f + expectedRight[k];
                    expectedLeft[k] = expectedLeft[k] + bias;
                    expectedLeft[k] = feedback1[k] * g + expectedLeft[k];
                }
                kernels.monoInput (stageLeft.data(), stageRight.data(), feedback1.data(), left.data(), right.data(), g, bias);
                EXPECT_TRUE (sameBits (left, expectedLeft)) << "mono, " << where;
                EXPECT_TRUE (sameBits (right, expectedRight)) << "mono, " << where;
            }
}

TEST (FrameKernels, RotationAndSumEqualTheirScalarStepsInPlaceAndNot)
{
    const float rotationGain = 0.70710677f, sumGain = 0.7071f;
    for (auto set : availableSets())
        for (bool inPlace : { false, true })
        {
            const auto kernels = frameKernelsFor (set);
            const Block a = testBlock (1, false), b = testBlock (2, false);
            Block expectedX, expectedY, temp;
            // temp rounds a * gain first; x then adds b * gain and y adds b * -gain, so the kernel
            // must round in this same order.
            for (int k = 0; k < n; ++k)
                temp[k] = a[k] * rotationGain;
            for (int k = 0; k < n; ++k)
                expectedX[k] = b[k] * rotationGain + temp[k];
            for (int k = 0; k < n; ++k)
                expectedY[k] = b[k] * -rotationGain + temp[k];

            Block x = a, y = b, separateX {}, separateY {};
            // In place, the outputs are the inputs, so the kernel must read a sample from both
            // blocks before writing either.
            Block& outX = inPlace ? x : separateX;
            Block& outY = inPlace ? y : separateY;
            kernels.rotate (x.data(), y.data(), outX.data(), outY.data(), rotationGain);
            EXPECT_TRUE (sameBits (outX, expectedX)) << name (set) << (inPlace ? ", in place" : "");
            EXPECT_TRUE (sameBits (outY, expectedY)) << name (set) << (inPlace ? ", in place" : "");

            Block expectedSum, sum = a;
            for (int k = 0; k < n; ++k)
                temp[k] = a[k] * sumGain;
            for (int k = 0; k < n; ++k)
                expectedSum[k] = b[k] * sumGain + temp[k];
            // The sum is a * sumGain plus b * sumGain, written back into the first argument.
            kernels.sumInto (sum.data(), b.data(), sumGain);
            EXPECT_TRUE (sameBits (sum, expectedSum)) << name (set);
        }
}

TEST (FrameKernels, AllFiniteFindsAnyNonFiniteSampleInEitherBlock)
{
    for (auto set : availableSets())
    {
        const auto allFinite = frameKernelsFor (set).allFinite;
        Block a = testBlock (1, false), b = testBlock (2, false);
        // Maximum magnitudes and a subnormal are still finite, so this pair must pass.
        a[3] = std::numeric_limits<float>::max();
        b[7] = -std::numeric_limits<float>::max();
        b[9] = std::numeric_limits<float>::denorm_min();
        EXPECT_TRUE (allFinite (a.data(), b.data())) << name (set);

        // Every non-finite value is tried at every position of each block, so no lane or block can
        // go unchecked.
        for (float bad : { quietNaN, inf, -inf })
            for (int block = 0; block < 2; ++block)
                for (int k = 0; k < n; ++k)
                {
                    Block x = a, y = b;
                    (block == 0 ? x : y)[k] = bad;
                    EXPECT_FALSE (allFinite (x.data(), y.data())) << name (set) << ", " << bad << " in block " << block << " at " << k;
                }
    }
}
