// The fused filter loops against the components run one after another, as
// the engine ran them before: every output sample and every state must be
// the same to the bit, block after block, for every coefficient set.
#include "engine/components/FilterChain.h"
#include "engine/components/FirstOrderFilter.h"
#include "engine/components/OnePoleLowpass.h"
#include "engine/components/RandomSource.h"

#include "support/InstructionSetFromEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using namespace corvane;

namespace
{
// 40 blocks of 16 make 640-sample signals, so filter state has to carry across 39 block
// boundaries.
constexpr int blockLength = 16;
constexpr int numBlocks = 40;

// lowCut and emphasis are designs loaded into a FirstOrderSection. highCut is the coefficient
// handed to OnePoleLowpass on every call.
struct Coefficients
{
    const char* name;
    FirstOrderDesign lowCut;
    float highCut;
    FirstOrderDesign emphasis;
};

// The a1 of a 25 Hz allpass at 44.1 kHz, used as the middle field of the emphasis designs in the
// first two rows.
const float emphasisPole = designAllpass (25.0f, 44100.0f).a1;

// The rows span 8 kHz to 384 kHz, high-cut coefficients from 0 to 1, default-constructed designs
// and values no design function returns. Fused and separate code must agree on all of them, not
// only on sensible ones.
const Coefficients coefficientSets[] = {
    { "engine defaults at 48 kHz", designHighpass (30.0f, 48000.0f), 0.65f, { 0.0f, emphasisPole, 1.0f } },
    { "high corners at 8 kHz", designHighpass (1200.0f, 8000.0f), 0.01f, { 0.0f, emphasisPole, 1.0f } },
    { "low corners at 384 kHz", designHighpass (20.0f, 384000.0f), 1e-4f, designAllpass (3000.0f, 384000.0f) },
    { "identity sections, open low-pass", {}, 1.0f, {} },
    { "closed low-pass", designHighpass (200.0f, 44100.0f), 0.0f, designAllpass (100.0f, 44100.0f) },
    { "arbitrary values", { 0.3f, -1.7f, -0.99f }, 0.9999f, { -2.5f, 0.125f, 0.75f } },
};

// Noise whose level changes from block to block, with zeros, negative zeros,
// subnormals and large values among it.
std::vector<float> testSignal (std::uint32_t seed)
{
    // Each 16-sample block takes the next level in turn. For example, sample 100 is in block 6, 6
    // % 5 = 1, so its level is 1e-3.
    RandomSource random (seed);
    std::vector<float> s ((size_t) (numBlocks * blockLength));
    const float levels[] = { 1.0f, 1e-3f, 3e4f, 1e-30f, 0.5f };
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = levels[(i / blockLength) % 5] * (float) (random.nextUnit() * 2.0 - 1.0);
    // These overwrite samples 3 to 6 of the first block with +0, -0, the smallest subnormal and a
    // negative subnormal (min / 8), so both paths meet them right away.
    s[3] = 0.0f;
    s[4] = -0.0f;
    s[5] = std::numeric_limits<float>::denorm_min();
    s[6] = -std::numeric_limits<float>::min() / 8.0f;
    return s;
}

// Compares bytes rather than values, so +0 against -0, or NaNs with different payloads, count as
// different. Vectors of different sizes never match.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// One channel's conditioning: low cut, high cut, emphasis.
struct Channel
{
    // Each instance owns its state. The tests build separate and fused Channels from the same
    // Coefficients so they start identical.
    FirstOrderSection lowCut;
    OnePoleLowpass highCut;
    FirstOrderSection emphasis;

    // highCut loads nothing here, because its coefficient comes with each call.
    explicit Channel (const Coefficients& c)
    {
        lowCut.loadDesign (c.lowCut);
        emphasis.loadDesign (c.emphasis);
    }

    // The stages run in the order of the separate processBlock calls: low cut, high cut, emphasis.
    // The steppers are made anew on each call, so any state the fused run keeps must end up back
    // in the sections.
    auto chain (float c) { return FilterChain (lowCut.stepper(), highCut.stepper (c), emphasis.stepper()); }

    // Both channels' conditioning as the lanes of the vector type of `tag`.
    template <typename Tag>
    static auto pairChain (Tag, Channel& left, Channel& right, float c)
    {
        using V = typename Tag::type;
        // Each stage puts the left channel's section in one lane and the right's in the other.
        return FilterChain (FirstOrderSection::PairStepper<V> (left.lowCut, right.lowCut),
                            OnePoleLowpass::PairStepper<V> (left.highCut, right.highCut, c),
                            FirstOrderSection::PairStepper<V> (left.emphasis, right.emphasis));
    }

    // Final states are compared as well as outputs. A fused run that matched the samples but left
    // different state behind would only show up later.
    void expectSameStates (const Channel& other, const std::string& where) const
    {
        EXPECT_TRUE (sameBits (lowCut.getState(), other.lowCut.getState())) << where << ": low cut state";
        EXPECT_TRUE (sameBits (highCut.getState(), other.highCut.getState())) << where << ": high cut state";
        EXPECT_TRUE (sameBits (emphasis.getState(), other.emphasis.getState())) << where << ": emphasis state";
    }
};

// Runs a pair chain over left and right as the engine's set `set` does.
template <typename MakeChain>
void runAsPairIn (InstructionSet set, float* left, float* right, MakeChain makeChain)
{
    // withFloat4 calls the lambda with a tag for the set's vector type. The chain is built inside
    // the lambda through makeChain, because its type depends on that tag.
    withFloat4 (set, [&] (auto tag) {
        using V = typename decltype (tag)::type;
        runAsPair<V> (left, right, blockLength, makeChain (tag));
    });
}
} // namespace

TEST (FilterChain, TwoChannelsAsAPairEqualTheComponentsBlockByBlock)
{
    for (auto set : test::availableInstructionSets())
        for (const auto& c : coefficientSets)
        {
            // Four Channels from one row: two run stage by stage and two run fused as a pair.
            Channel separateLeft (c), separateRight (c), fusedLeft (c), fusedRight (c);
            // Different seeds per channel, so swapped lanes would change the output.
            auto expectedLeft = testSignal (1), expectedRight = testSignal (2);
            auto left = expectedLeft, right = expectedRight;

            // The separate path finishes each stage over the whole block before the next stage
            // starts. The fused path runs all three per sample, and its chain is rebuilt from the
            // Channels at every block.
            for (int b = 0; b < numBlocks; ++b)
            {
                float* el = expectedLeft.data() + b * blockLength;
                float* er = expectedRight.data() + b * blockLength;
                separateLeft.lowCut.processBlock (el, blockLength);
                separateRight.lowCut.processBlock (er, blockLength);
                separateLeft.highCut.processBlock (el, blockLength, c.highCut);
                separateRight.highCut.processBlock (er, blockLength, c.highCut);
                separateLeft.emphasis.processBlock (el, blockLength);
                separateRight.emphasis.processBlock (er, blockLength);

                runAsPairIn (set, left.data() + b * blockLength, right.data() + b * blockLength,
                             [&] (auto tag) { return Channel::pairChain (tag, fusedLeft, fusedRight, c.highCut); });
            }

            const std::string where = std::string (test::nameOf (set)) + ", " + c.name;
            EXPECT_TRUE (sameBits (left, expectedLeft)) << where << ": left";
            EXPECT_TRUE (sameBits (right, expectedRight)) << where << ": right";
            fusedLeft.expectSameStates (separateLeft, where + ", left");
            fusedRight.expectSameStates (separateRight, where + ", right");
        }
}

TEST (FilterChain, OneChannelInPlaceEqualsTheComponents)
{
    for (const auto& c : coefficientSets)
    {
        // Lengths 16, 1 and 7 run in place over the first 128 samples; length 0 checks that empty
        // calls change nothing.
        for (int length : { 16, 1, 7, 0 })
        {
            Channel separate (c), fused (c);
            auto expected = testSignal (3);
            auto signal = expected;
            // The step is max (length, 1), so length 0 makes 128 empty calls instead of looping
            // forever. With 7, starts run 0, 7, …, 126, giving 19 blocks and ending at sample 133.
            for (size_t start = 0; start + (size_t) length <= signal.size() && start < 8 * blockLength; start += (size_t) std::max (length, 1))
            {
                separate.lowCut.processBlock (expected.data() + start, length);
                separate.highCut.processBlock (expected.data() + start, length, c.highCut);
                separate.emphasis.processBlock (expected.data() + start, length);
                runInPlace (signal.data() + start, length, fused.chain (c.highCut));
            }
            const std::string where = std::string (c.name) + ", blocks of " + std::to_string (length);
            EXPECT_TRUE (sameBits (signal, expected)) << where;
            fused.expectSameStates (separate, where);
        }
    }
}

// As the de-emphasis runs: one section per channel.
TEST (FilterChain, SectionPairsEqualTheSectionsOneAfterTheOther)
{
    for (auto set : test::availableInstructionSets())
        for (const auto& c : coefficientSets)
        {
            // Different designs per lane (emphasis on the left, low cut on the right), so the pair
            // must keep coefficients per lane, not share them.
            FirstOrderSection separate[2], fused[2];
            // The braced list holds the two arrays as pointers, so one loop loads both.
            for (auto* pair : { separate, fused })
            {
                pair[0].loadDesign (c.emphasis);
                pair[1].loadDesign (c.lowCut);
            }
            auto expectedLeft = testSignal (4), expectedRight = testSignal (5);
            auto left = expectedLeft, right = expectedRight;

            for (int b = 0; b < numBlocks; ++b)
            {
                const int at = b * blockLength;
                separate[0].processBlock (expectedLeft.data() + at, blockLength);
                separate[1].processBlock (expectedRight.data() + at, blockLength);
                runAsPairIn (set, left.data() + at, right.data() + at, [&] (auto tag) {
                    return FirstOrderSection::PairStepper<typename decltype (tag)::type> (fused[0], fused[1]);
                });
            }

            const std::string where = std::string (test::nameOf (set)) + ", " + c.name;
            EXPECT_TRUE (sameBits (left, expectedLeft)) << where;
            EXPECT_TRUE (sameBits (right, expectedRight)) << where;
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE (sameBits (fused[i].getState(), separate[i].getState())) << where << ", section " << i;
        }
}

TEST (FilterChain, BranchEqualsACopyRunThroughTheSecondFilter)
{
    for (const auto& c : coefficientSets)
    {
        FirstOrderSection separate[2], fused[2];
        for (auto* pair : { separate, fused })
        {
            pair[0].loadDesign (c.emphasis);
            pair[1].loadDesign (c.lowCut);
        }
        // The first section filters the signal in place; the branch is a copy of that result,
        // filtered by the second section.
        auto expected = testSignal (6), signal = expected;
        std::vector<float> expectedBranch (expected.size()), branch (expected.size());

        for (int b = 0; b < numBlocks; ++b)
        {
            const int at = b * blockLength;
            separate[0].processBlock (expected.data() + at, blockLength);
            std::copy (expected.begin() + at, expected.begin() + at + blockLength, expectedBranch.begin() + at);
            separate[1].processBlock (expectedBranch.data() + at, blockLength);
            // runAndBranch must match filtering with the first section, copying, then filtering
            // the copy with the second, block by block.
            runAndBranch (signal.data() + at, branch.data() + at, blockLength, fused[0].stepper(), fused[1].stepper());
        }

        EXPECT_TRUE (sameBits (signal, expected)) << c.name;
        EXPECT_TRUE (sameBits (branch, expectedBranch)) << c.name;
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE (sameBits (fused[i].getState(), separate[i].getState())) << c.name << ", section " << i;
    }
}

TEST (FilterChain, NonFiniteSamplesTakeTheSamePathAsInTheComponents)
{
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() };
    for (float special : specials)
    {
        // Only the first row is used, and the special value sits at sample 20 in block 1 of the 4
        // blocks run.
        const Coefficients& c = coefficientSets[0];
        Channel separate (c), fused (c);
        auto expected = testSignal (7);
        expected[20] = special;
        auto signal = expected;
        for (int b = 0; b < 4; ++b)
        {
            float* e = expected.data() + b * blockLength;
            separate.lowCut.processBlock (e, blockLength);
            separate.highCut.processBlock (e, blockLength, c.highCut);
            separate.emphasis.processBlock (e, blockLength);
            runInPlace (signal.data() + b * blockLength, blockLength, fused.chain (c.highCut));
        }
        // Compared by bits, so a NaN has to come out of the fused path exactly as it does from the
        // components.
        EXPECT_TRUE (sameBits (signal, expected)) << special;
        fused.expectSameStates (separate, std::to_string (special));

        // The same channel as one lane of a pair, beside a finite one.
        for (auto set : test::availableInstructionSets())
        {
            Channel pairedLeft (c), pairedRight (c);
            // The right lane gets the same seed-7 signal and special value as expected; the left
            // lane is finite noise from seed 8.
            auto left = testSignal (8), right = testSignal (7);
            right[20] = special;
            for (int b = 0; b < 4; ++b)
                runAsPairIn (set, left.data() + b * blockLength, right.data() + b * blockLength,
                             [&] (auto tag) { return Channel::pairChain (tag, pairedLeft, pairedRight, c.highCut); });
            const std::string where = std::string (test::nameOf (set)) + ", " + std::to_string (special) + " in a pair";
            // Only the 64 samples processed are compared. The right lane's state must equal the
            // separate channel's, so the special value must not leak between lanes.
            EXPECT_TRUE (std::equal (right.begin(), right.begin() + 4 * blockLength, expected.begin(), [] (float x, float y) { return sameBits (x, y); })) << where;
            pairedRight.expectSameStates (separate, where);
        }
    }
}
