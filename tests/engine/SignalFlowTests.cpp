/*
 * Drives the whole engine through EngineRig with noise bursts and silence, and checks each signal
 * flow at its outputs. It covers finite ringing tails, which mode change clears the tail, crossing
 * from left to right through the return, full feedback holding without clipping, a self-gaining
 * mono loop held steady by its return ceiling, repeatable output for a fixed seed, and finiteness
 * at every sample rate. sustainAfterBurst feeds the engine one block at a time, so the return can
 * be read after each block.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corvane;
using namespace corvane::test;

namespace
{
// One second at 48 kHz. Tests that build the rig at another rate work out their lengths from that
// rate instead.
constexpr size_t second = 48000;

} // namespace

TEST (SignalFlows, EveryFlowRingsFiniteFromANoiseBurst)
{
    for (int index = 0; index < FlowDescription::count; ++index)
    {
        EngineRig rig;
        selectFlow (*rig, index);
        ASSERT_EQ (rig->getAlgorithmIndex(), index);
        rig->setParameter (feedbackIndex, 0.7f);
        // The burst lasts a tenth of a second out of two. The rms windows below cover only the
        // second half, so they measure the tail alone.
        const auto out = rig.process (noiseBurst (second / 10, 2 * second));
        EXPECT_TRUE (allFinite (out)) << "flow " << index;
        EXPECT_GT (rms (out.left, second, 2 * second), 1e-3) << "flow " << index << " left tail";
        EXPECT_GT (rms (out.right, second, 2 * second), 1e-3) << "flow " << index << " right tail";
        // The clear counter must stay at zero, so output that is finite only because non-finite
        // values were cleared still fails.
        EXPECT_EQ (rig->getNonFiniteClears(), 0u) << "flow " << index;
    }
}

TEST (SignalFlows, ReverbModeChangeSilencesTheTailOtherModesDoNot)
{
    struct Case { const char* why; int index; float value; bool silences; };
    const Case cases[] = {
        { "another room starts silent", reverbModeIndex, modes::smallStereo, true },
        { "another shift mode carries the tail on", shiftModeIndex, modes::dual, false },
        { "another colour carries the tail on", colourModeIndex, modes::dark, false },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        // Each case starts from the same modes and changes just one mode parameter, so any silence
        // comes from that change alone.
        rig.setModes (modes::bigStereo, modes::single, modes::bright);
        rig->setParameter (feedbackIndex, 0.8f);
        rig.process (noiseBurst (second / 10, second / 2));
        rig->setParameter (c.index, c.value);
        const auto tail = rig.silence (second / 10);
        // A peak under 1e-9 means nothing of the old tail is left. The other cases instead require
        // audible rms.
        if (c.silences)
            EXPECT_LT (peak (tail.left), 1e-9f) << c.why;
        else
            EXPECT_GT (rms (tail.left), 1e-3) << c.why;
    }
}

TEST (SignalFlows, BigRoomCrossesLeftIntoRightThroughTheReturn)
{
    EngineRig rig;
    rig.setModes (modes::bigStereo, modes::bypass, modes::bright);
    rig->setParameter (feedbackIndex, 0.8f);
    Stereo input = noiseBurst (second / 100, second);
    // With the right input zeroed, anything on the right output must have crossed over from the
    // left.
    std::fill (input.right.begin(), input.right.end(), 0.0f);

    const auto out = rig.process (input);
    // Nothing reaches the right channel until the left signal has come round
    // the loop: the 83 ms return delay plus the networks.
    EXPECT_LT (peak (out.right, 0, second * 8 / 100), 1e-9f);
    EXPECT_GT (rms (out.right, second / 2, second), 1e-3);
}

TEST (SignalFlows, FullFeedbackHoldsTheTail)
{
    struct Tail { float peak; double late; };
    auto render = [] (float feedback) {
        EngineRig rig;
        rig.setModes (modes::mediumStereo, modes::bypass, modes::bright);
        rig->setParameter (wetDryIndex, 1.0f);
        rig->setParameter (feedbackIndex, feedback);
        rig->setParameter (highCutIndex, 1.0f);
        // Full-scale noise for half a second, so a loop limited at 1.0 would show a peak at or
        // below it.
        const auto out = rig.process (noiseBurst (second / 2, 4 * second, 5, 1.0f));
        return Tail { peak (out.left), rms (out.left, 3 * second, 4 * second) };
    };
    const Tail full = render (1.0f), half = render (0.5f);
    EXPECT_GT (full.peak, 1.0f) << "nothing clips the loop at full scale";
    // The late rms from 3 to 4 s at feedback 1 must be more than three times the rms at 0.5.
    EXPECT_GT (full.late, 3.0 * half.late) << "the return is not turned down";
}

namespace
{
double toDb (double x) { return 20.0 * std::log10 (x); }

struct Sustain
{
    float outputPeak = 0.0f;
    float largestReturn = 0.0f;
    std::vector<double> rmsPerSecond;
};

// Half a second of noise, then silence, block by block so that every
// return the loop makes can be looked at.
Sustain sustainAfterBurst (EngineRig& rig, float level, int seconds)
{
    const auto input = noiseBurst (second / 2, second / 2 + (size_t) seconds * second, 5, level);
    Sustain result;
    std::vector<float> outLeft (input.size()), outRight (input.size());
    // Going block by block lets every return's samples be checked for the ceiling, not just the
    // last block's.
    for (size_t start = 0; start < input.size(); start += ReverbEngine::blockLength)
    {
        rig->processSamples (input.left.data() + start, input.right.data() + start, outLeft.data() + start,
                             outRight.data() + start, ReverbEngine::blockLength);
        for (float x : rig->getReturn (0).samples)
            result.largestReturn = std::max (result.largestReturn, std::abs (x));
    }
    result.outputPeak = std::max (peak (outLeft), peak (outRight));
    // One value per whole second, taking the louder channel. A leftover shorter than a second is
    // dropped, so 60.5 s of input gives 60 values.
    for (size_t s = 0; s + second <= input.size(); s += second)
        result.rmsPerSecond.push_back (std::max (rms (outLeft, s, s + second), rms (outRight, s, s + second)));
    return result;
}
} // namespace

TEST (SignalFlows, MonoLoopThatGainsSettlesIntoASteadySustain)
{
    // With no shift and the grains played forwards, the two shifters of the
    // mono dual flow read the same signal and add coherently: the loop gains
    // on every pass, also at feedback 0.8. The returns' ceiling must turn
    // that into a sustain that neither blasts nor pumps.
    struct Case { const char* why; float feedback, mix, level, colour, peakLimitDb; bool holds; };
    const Case cases[] = {
        { "frozen, half wet", 1.0f, 0.5f, 0.5f, modes::bright, 12.0f, true },
        { "frozen, all wet", 1.0f, 1.0f, 0.5f, modes::bright, 15.0f, true },
        { "frozen from full-scale noise", 1.0f, 1.0f, 1.0f, modes::bright, 15.0f, true },
        { "frozen, dark", 1.0f, 0.5f, 1.0f, modes::dark, 12.0f, true },
        { "feedback 0.8, half wet", 0.8f, 0.5f, 0.5f, modes::bright, 12.0f, false },
        { "feedback 0.8, all wet, full-scale noise", 0.8f, 1.0f, 1.0f, modes::dark, 15.0f, false },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.setModes (modes::mono, modes::dualReverse, c.colour);
        rig->setParameter (shiftIndex, 0.5f);
        rig->setParameter (feedbackIndex, c.feedback);
        rig->setParameter (wetDryIndex, c.mix);
        const auto sustain = sustainAfterBurst (rig, c.level, 60);

        EXPECT_LE (toDb (sustain.outputPeak), c.peakLimitDb) << c.why;
        EXPECT_LE (sustain.largestReturn, monoReturnCeiling.maximum) << c.why;
        EXPECT_EQ (rig->getNonFiniteClears(), 0u) << c.why;
        // The feedback 0.8 cases only need to stay within the peak limit, the ceiling and
        // finiteness. They are not required to hold.
        if (! c.holds)
            continue;

        // The first ten seconds are skipped as burst and build-up, leaving 50 seconds to judge.
        std::vector<double> late (sustain.rmsPerSecond.begin() + 10, sustain.rmsPerSecond.end());
        auto sorted = late;
        // nth_element only partly sorts the copy, placing the middle value at size/2. That is the
        // median for an odd count and the upper middle value for an even one.
        std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
        const double median = sorted[sorted.size() / 2];
        EXPECT_GT (toDb (median), -20.0) << c.why << ": the loop holds the sound";
        for (size_t s = 0; s < late.size(); ++s)
            EXPECT_NEAR (toDb (late[s]), toDb (median), 6.0) << c.why << ", second " << s + 10;
    }
}

TEST (SignalFlows, SameSeedSameOutputBeyondTheFirstRandomDecision)
{
    // The modulators' first decision comes after 20869 blocks (7 s at 48 kHz).
    auto render = [] (std::uint32_t seed) {
        EngineRig rig (48000, seed);
        rig.setModes (modes::mediumStereo, modes::dual, modes::bright);
        rig->setParameter (feedbackIndex, 0.95f);
        rig->setParameter (modRateIndex, 1.0f);
        rig->setParameter (modDepthIndex, 1.0f);
        return rig.process (noiseBurst (second, 9 * second));
    };
    // Two renders with the same seed must match exactly, and a third with another seed must
    // differ.
    const auto a = render (42), b = render (42), c = render (43);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_NE (a.left, c.left) << "the seed does reach the modulators";
}

TEST (SignalFlows, EveryRateRunsEveryFlowFinite)
{
    const int rates[] = { 8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    for (int rate : rates)
    {
        EngineRig rig (rate);
        ASSERT_EQ (rig->getSampleRate(), (float) rate);
        // The rig is reused across flows, so each flow starts from the state the previous one left
        // behind.
        const auto length = (size_t) rate / 4;
        for (int index = 0; index < FlowDescription::count; ++index)
        {
            selectFlow (*rig, index);
            rig->setParameter (feedbackIndex, 0.9f);
            // Shift alternates between 0 and 1 across flows, so both extremes run at every rate.
            rig->setParameter (shiftIndex, index % 2 == 0 ? 0.0f : 1.0f);
            // The flow index seeds the noise, so each flow gets a different burst.
            const auto out = rig.process (noiseBurst (length / 2, length, (std::uint32_t) index));
            ASSERT_TRUE (allFinite (out)) << "flow " << index << " at " << rate << " Hz";
        }
    }
}
