/*
 * Checks how the engine's 16-sample block framing behaves when the host sends buffers of any size.
 * It covers where the block count and position land, that a zero count writes nothing, and that a
 * zero mix passes the input exactly. It also checks that the wet signal lags by one block and how
 * in-place, shared-input, non-finite and near-overflow input are handled. The bit-exact tests run
 * the same noise through fresh rigs with different buffer splits, so any state that depends on how
 * samples are grouped shows up as a difference.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace corvane;
using namespace corvane::test;

namespace
{
void processZeros (ReverbEngine& engine, int n)
{
    // Each buffer holds at least one sample, so data() points somewhere even when n is zero or
    // negative. n itself is passed on unchanged, and the outputs are discarded.
    std::vector<float> in ((size_t) std::max (n, 1)), l ((size_t) std::max (n, 1)), r ((size_t) std::max (n, 1));
    engine.processSamples (in.data(), in.data(), l.data(), r.data(), n);
}
} // namespace

TEST (BlockFrame, BlockStepRunsEverySixteenSamplesAcrossHostBuffers)
{
    // blocksAfter and positionAfter hold one expectation for each entry of buffers, checked after
    // that buffer is processed.
    struct Case { const char* why; std::vector<int> buffers; std::vector<std::uint64_t> blocksAfter; std::vector<int> positionAfter; };
    // In the single-sample case the position climbs 1, 2, 3. The 13 then brings it to 16, which
    // completes a block and resets the position to 0, and the last 1 starts the next block.
    const Case cases[] = {
        { "5 then 11: one block, after the 11th", { 5, 11 }, { 0, 1 }, { 5, 0 } },
        { "40 then 40: after 16 and 32, then 8, 24 and 40 of the second", { 40, 40 }, { 2, 5 }, { 8, 0 } },
        { "single samples", { 1, 1, 1, 13, 1 }, { 0, 0, 0, 1, 1 }, { 1, 2, 3, 0, 1 } },
        { "zero and negative counts touch nothing", { 7, 0, -3, 9 }, { 0, 0, 0, 1 }, { 7, 7, 7, 0 } },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        for (size_t i = 0; i < c.buffers.size(); ++i)
        {
            processZeros (*rig, c.buffers[i]);
            EXPECT_EQ (rig->getBlockCount(), c.blocksAfter[i]) << c.why << ", buffer " << i;
            EXPECT_EQ (rig->getBlockPosition(), c.positionAfter[i]) << c.why << ", buffer " << i;
        }
    }
}

TEST (BlockFrame, ZeroCountWritesNoOutput)
{
    EngineRig rig;
    float in = 1.0f, outL = 123.0f, outR = 456.0f;
    // With a count of zero, the sentinel outputs must come back untouched.
    rig->processSamples (&in, &in, &outL, &outR, 0);
    EXPECT_EQ (outL, 123.0f);
    EXPECT_EQ (outR, 456.0f);
}

TEST (BlockFrame, MixZeroReturnsTheInputExactly)
{
    EngineRig rig;
    rig->setParameter (wetDryIndex, 0.0f);
    // Even with full feedback, the output must equal the input exactly, not within a tolerance.
    rig->setParameter (feedbackIndex, 1.0f);
    const auto input = noiseBurst (20000, 20000);
    // 333 is not a multiple of 16, so block edges fall inside host buffers.
    const auto output = rig.process (input, 333);
    EXPECT_EQ (output.left, input.left);
    EXPECT_EQ (output.right, input.right);
}

TEST (BlockFrame, WetSignalTrailsByExactlyOneBlock)
{
    // With diffusion every allpass stage passes -g x at once, so the wet
    // block made from an impulse holds it at the same position: it is heard
    // exactly 16 samples after the impulse.
    EngineRig rig;
    rig->setParameter (wetDryIndex, 1.0f);
    rig.silence (48000); // let the diffusion glide settle

    // 48000 is a multiple of 16, so after the silence the block position is 0 and the impulse
    // lands at sample 3 of a block. The wet response is then expected at sample 19.
    const size_t offset = 48000 % 16 + 3;
    Stereo impulse { std::vector<float> (64), std::vector<float> (64) };
    impulse.left[offset] = impulse.right[offset] = 1.0f;
    const auto out = rig.process (impulse, 7);

    // Before it only the dry residue (cos of the single-precision pi/2, -4.4e-8) shows.
    for (size_t i = 0; i < offset + 16; ++i)
        EXPECT_LT (std::abs (out.left[i]), 1e-6f) << "sample " << i;
    EXPECT_GT (std::abs (out.left[offset + 16]), 0.05f);
}

TEST (BlockFrame, InPlaceAndMonoPointerPairingGiveTheSameResult)
{
    for (float reverb : { modes::mono, modes::bigStereo })
    {
        const auto input = noiseBurst (9600, 24000);
        EngineRig separate, inPlace;
        separate.setModes (reverb, modes::dual, modes::bright);
        inPlace.setModes (reverb, modes::dual, modes::bright);
        const auto expected = separate.process (input, 100);

        // A copy of the input that each call reads and then overwrites in the same place.
        Stereo buffers = input;
        for (size_t start = 0; start < buffers.size(); start += 100)
            inPlace->processSamples (buffers.left.data() + start, buffers.right.data() + start,
                                     buffers.left.data() + start, buffers.right.data() + start, 100);
        EXPECT_EQ (buffers.left, expected.left) << "reverb mode " << reverb;
        EXPECT_EQ (buffers.right, expected.right) << "reverb mode " << reverb;
    }

    // One input channel serving as both: the mono sum is the input itself.
    const auto input = noiseBurst (9600, 24000);
    EngineRig paired, duplicated;
    // The reference rig gets two separate copies of the left channel, while the other rig gets the
    // same pointer twice.
    Stereo twice { input.left, input.left };
    const auto expected = duplicated.process (twice, 64);
    Stereo out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    for (size_t start = 0; start < input.size(); start += 64)
        paired->processSamples (input.left.data() + start, input.left.data() + start, out.left.data() + start,
                                out.right.data() + start, 64);
    EXPECT_EQ (out.left, expected.left);
    EXPECT_EQ (out.right, expected.right);
}

TEST (BlockFrame, NonFiniteInputStaysOutOfTheLoop)
{
    EngineRig rig;
    rig->setParameter (feedbackIndex, 0.9f);
    auto input = noiseBurst (48000, 96000);
    input.left[1000] = std::numeric_limits<float>::quiet_NaN();
    input.right[2000] = std::numeric_limits<float>::infinity();
    input.left[30000] = -std::numeric_limits<float>::infinity();

    const auto out = rig.process (input, 256);
    for (size_t i = 0; i < out.size(); ++i)
    {
        // A non-finite output is allowed only where the input sample itself is non-finite, so bad
        // values pass through the dry path without spreading into later samples.
        EXPECT_EQ (std::isfinite (out.left[i]), std::isfinite (input.left[i])) << "left " << i;
        EXPECT_EQ (std::isfinite (out.right[i]), std::isfinite (input.right[i])) << "right " << i;
    }
    EXPECT_GT (rms (out.left, 60000), 1e-3) << "the tail carries on";
    // The engine's count of non-finite clears must stay at zero while the tail still rings.
    EXPECT_EQ (rig->getNonFiniteClears(), 0u);
}

TEST (BlockFrame, HugeFiniteInputCannotOverflowTheWetSignal)
{
    // What enters the loop is held to +96 dBFS; near the float limit the wet
    // block would otherwise overflow to infinity. The dry path is untouched.
    EngineRig rig;
    rig->setParameter (feedbackIndex, 1.0f);
    auto input = noiseBurst (4800, 48000);
    // Every seventh sample from 100 on becomes the largest float, signed by parity: sample 100 is
    // +max, 107 is -max and 114 is +max.
    for (size_t i = 100; i < 4800; i += 7)
        input.left[i] = (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max();

    const auto out = rig.process (input, 128);
    EXPECT_TRUE (allFinite (out));
    // Exact equality at sample 100 checks that the dry path carries the full-scale sample
    // unchanged, with no wet contribution expected there.
    EXPECT_EQ (out.left[100], rig->getDryGain() * input.left[100] + rig->getWetGain() * 0.0f);
}

TEST (BlockFrame, WholeBlocksGiveTheBitsOfSingleSamplesAcrossHostBuffers)
{
    // One sample per call takes the per-sample path for every sample; the
    // other splits take whole blocks wherever a buffer holds one on the grid,
    // single samples around them, and, last, the same in place.
    struct Split { const char* name; std::vector<int> sizes; bool inPlace; };
    const Split splits[] = {
        { "16", { 16 }, false }, { "512", { 512 }, false }, { "17", { 17 }, false }, { "15, 1", { 15, 1 }, false },
        { "3, 29, 64, 1, 100", { 3, 29, 64, 1, 100 }, false }, { "33, 31", { 33, 31 }, false },
        { "7, 41, 512 in place", { 7, 41, 512 }, true },
    };
    const auto input = noiseBurst (4800, 9600);
    // memcmp compares bits, so it also tells +0 from -0 and one NaN from another, which == would
    // not.
    auto sameBits = [] (const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    };

    for (float reverb : { modes::mono, modes::bigStereo, modes::mediumStereo, modes::smallStereo })
    {
        EngineRig single;
        single.setModes (reverb, modes::dual, modes::bright);
        single->setParameter (feedbackIndex, 0.9f);
        const auto expected = single.process (input, 1);

        for (const auto& split : splits)
        {
            EngineRig rig;
            rig.setModes (reverb, modes::dual, modes::bright);
            rig->setParameter (feedbackIndex, 0.9f);
            // In place, the buffers start as the input and are overwritten.
            Stereo target = split.inPlace ? input : Stereo { std::vector<float> (input.size()), std::vector<float> (input.size()) };
            size_t start = 0;
            // Sizes cycle through the split's list, and the last call is cut to what is left. For
            // "33, 31" the calls alternate 33 and 31, so the 16-sample edges fall at shifting
            // points inside each buffer.
            for (size_t i = 0; start < input.size(); ++i)
            {
                const int count = (int) std::min ((size_t) split.sizes[i % split.sizes.size()], input.size() - start);
                // In place, the input is read from the target, whose unprocessed part still holds
                // the input.
                const float* inL = split.inPlace ? target.left.data() + start : input.left.data() + start;
                const float* inR = split.inPlace ? target.right.data() + start : input.right.data() + start;
                rig->processSamples (inL, inR, target.left.data() + start, target.right.data() + start, count);
                start += (size_t) count;
            }
            EXPECT_TRUE (sameBits (target.left, expected.left)) << "reverb mode " << reverb << ", buffers " << split.name;
            EXPECT_TRUE (sameBits (target.right, expected.right)) << "reverb mode " << reverb << ", buffers " << split.name;
        }
    }
}
