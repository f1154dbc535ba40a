/*
 * Checks the ReverbEngine's life cycle: the values a fresh engine holds, how startUp and
 * setSampleRate combine, when a rate change clears the tail, how delays, networks and lines scale
 * with the rate, what clear keeps, and how reseed brings a played engine's pitch shifters back to
 * a fresh one's. Most tests drive the engine through an EngineRig, reaching the engine with -> and
 * feeding it with process and silence. noiseBurst builds the input signals, and rms and peak
 * measure the results.
 */
#include "EngineRig.h"
#include "engine/RoomTables.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST (EngineLifecycle, FreshEngineHoldsItsOwnStartingValues)
{
    auto engine = std::make_unique<ReverbEngine>();
    EXPECT_EQ (engine->getAlgorithmIndex(), 0);
    EXPECT_EQ (engine->getSampleRate(), 44100.0f);
    EXPECT_EQ (engine->getRecord (shiftIndex).value, 0.0f) << "its own start, not the +12 default";
    EXPECT_EQ (engine->getRecord (lowCutIndex).value, 200.0f);
    EXPECT_EQ (engine->getRecord (reverbModeIndex).value, EngineParameter::unsetValue);
    // On an engine that was never started, getParameter returns -1 for every index below
    // numParameters. The start-up test below shows that startUp replaces these with the normalised
    // defaults.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (engine->getParameter (i), -1.0f) << "index " << i << " not set yet";
}

TEST (EngineLifecycle, FreshEngineRunsEveryNetworkAtItsFullLength)
{
    // Used without a start-up or a rate change, at its own 44.1 kHz.
    auto engine = std::make_unique<ReverbEngine>();
    for (int k = 0; k < 6; ++k)
    {
        const auto& shape = RoomTables::networkShapes[(size_t) k];
        const auto& network = engine->getNetwork (k);
        ASSERT_EQ (network.getNumStages(), shape.numStages) << "network " << k;
        const float longestMs = shape.stageMs[(size_t) shape.numStages - 1];
        // This is the longest stage's time in samples, truncated: a 50.5 ms stage at 44100 Hz
        // gives 2227.05, so 2227.
        EXPECT_EQ (network.getMaxDelay(), (std::int32_t) ((44100.0f * longestMs) / 1000.0f)) << "network " << k;
        // The last stage's line must be at least the maximum delay so the longest delay fits.
        // DelayLine lengths round up to powers of two, so the line is often longer.
        EXPECT_GE (network.getStage (shape.numStages - 1).getLength(), network.getMaxDelay()) << "network " << k;
        // Stage ratios are each stage's time over the longest stage's, so stage 0's ratio is its
        // milliseconds divided by the last stage's.
        EXPECT_FLOAT_EQ (network.getStageRatio (0), shape.stageMs[0] / longestMs) << "network " << k;
    }
}

TEST (EngineLifecycle, StartUpAtARateSoundsAsTheStartUpMovedToThatRate)
{
    // The plug-in starts its engine at 48 kHz and later takes the host's
    // rate: startUp (rate) must be that engine, bit for bit.
    const int rates[] = { 8000, 44100, 48000, 96000, 192000 };
    const auto input = noiseBurst (4000, 20000, 9);
    for (int rate : rates)
        for (int index : { 0, 5, 7, 13, 22 })
        {
            auto started = std::make_unique<ReverbEngine>();
            auto moved = std::make_unique<ReverbEngine>();
            // One engine starts directly at the rate. The other starts with no argument and is
            // then moved to the rate. Their outputs must match sample for sample.
            started->startUp (rate);
            moved->startUp();
            moved->setSampleRate (rate);
            Stereo out[2];
            int which = 0;
            for (ReverbEngine* engine : { started.get(), moved.get() })
            {
                // Either kind of start-up leaves every control at its normalised default, unlike
                // the -1 of an engine that was never started.
                for (int i = 0; i < numParameters; ++i)
                    ASSERT_EQ (engine->getParameter (i), engine->normalisedDefault (i)) << "index " << i;
                selectFlow (*engine, index);
                engine->setParameter (feedbackIndex, 0.8f);
                // Both engines reseed with the same value, so their random draws start alike
                // before the burst is processed.
                engine->reseed (4);
                auto& o = out[which++];
                o = input;
                // Processing runs in place: the input and output pointers are the same buffers.
                engine->processSamples (o.left.data(), o.right.data(), o.left.data(), o.right.data(), (int) o.size());
            }
            EXPECT_EQ (out[0].left, out[1].left) << "flow " << index << " at " << rate << " Hz";
            EXPECT_EQ (out[0].right, out[1].right) << "flow " << index << " at " << rate << " Hz";
        }
}

TEST (EngineLifecycle, RepeatedRateClearsOnlyTheFirstTime)
{
    EngineRig rig (44100);
    rig->setParameter (feedbackIndex, 0.8f);
    rig.process (noiseBurst (4410, 8820));

    // Setting the rate the engine already has keeps its lines. Only a different rate clears them,
    // as the 48 kHz step shows.
    rig->setSampleRate (44100);
    EXPECT_GT (rms (rig.silence (4410).left), 1e-4) << "same rate: the tail carries on";

    rig->setSampleRate (48000);
    const auto after = rig.silence (4800);
    EXPECT_LT (peak (after.left), 1e-9f) << "new rate: the tail is gone";
}

TEST (EngineLifecycle, DoublingTheRateDoublesEveryDelay)
{
    EngineRig rig (48000);
    // The emphasis coefficient is read before the rate change so it can be compared afterwards.
    const float a = rig->getEmphasis (0).getB0();
    std::vector<float> targets48;
    for (int t = 0; t < 6; ++t)
        targets48.push_back (rig->getDelayTimeTarget (t));
    std::vector<std::int32_t> longest48;
    for (int k = 0; k < 6; ++k)
        longest48.push_back (rig->getNetwork (k).getMaxDelay());
    const float window48 = rig->getPitchShifter (1).getVoice().windowSamples;

    rig->setSampleRate (96000);
    for (int t = 0; t < 6; ++t)
        EXPECT_FLOAT_EQ (rig->getDelayTimeTarget (t), 2.0f * targets48[(size_t) t]) << "target " << t;
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR (rig->getNetwork (k).getMaxDelay(), 2 * longest48[(size_t) k], 1) << "network " << k;
    EXPECT_NEAR (rig->getPitchShifter (1).getVoice().windowSamples, 2.0f * window48, 1.0f);
    EXPECT_EQ (rig->getEmphasis (0).getB0(), a) << "the emphasis stays designed for 44.1 kHz";
    EXPECT_EQ (a, designAllpass (25.0f, 44100.0f).a1);
}

TEST (EngineLifecycle, ResetKeepsTheGridAndTheGlidingDelays)
{
    EngineRig rig;
    rig.setModes (modes::mediumStereo, modes::single, modes::bright);
    rig->setParameter (feedbackIndex, 0.9f);
    rig.process (noiseBurst (4800, 4805));
    const int position = rig->getBlockPosition();
    const float delay = rig->getDelayTime (0);
    ASSERT_GT (delay, 0.0f);

    // clear silences the lines but leaves the block grid and the current glided delay time where
    // they were.
    rig->clear();
    EXPECT_EQ (rig->getBlockPosition(), position);
    EXPECT_EQ (rig->getDelayTime (0), delay);
    EXPECT_LT (peak (rig.silence (48000).left), 1e-9f) << "silent until new input arrives";
}

TEST (EngineLifecycle, RatesOutsideTheSupportedRangeAreIgnored)
{
    EngineRig rig (48000);
    // Rates below 8000 or above 384000 leave the rate unchanged. Both limits themselves are
    // accepted.
    for (int bad : { 0, -44100, 7999, 384001, 2000000000 })
    {
        rig->setSampleRate (bad);
        EXPECT_EQ (rig->getSampleRate(), 48000.0f) << bad;
    }
    rig->setSampleRate (8000);
    EXPECT_EQ (rig->getSampleRate(), 8000.0f);
    rig->setSampleRate (384000);
    EXPECT_EQ (rig->getSampleRate(), 384000.0f);
}

TEST (EngineLifecycle, LinesGrowWithTheRateSoReadsNeverWrap)
{
    struct Case { int rate; std::int64_t shifterLine, freeLine; };
    const Case cases[] = {
        { 44100, 16384, 32768 }, { 96000, 16384, 32768 }, { 192000, 32768, 32768 }, { 384000, 65536, 65536 },
    };
    for (const auto& c : cases)
    {
        EngineRig rig (c.rate);
        EXPECT_EQ (rig->getPitchShifter (1).getInputLine().getLength(), c.shifterLine) << c.rate;
        EXPECT_EQ (rig->getDelayLine (3).getLength(), c.freeLine) << c.rate;
    }

    // Going back down keeps the longer lines: the glides still hold the old lengths.
    EngineRig rig (192000);
    rig->setSampleRate (48000);
    EXPECT_EQ (rig->getPitchShifter (0).getInputLine().getLength(), 32768);
}

TEST (EngineLifecycle, ReseedRestartsTheShiftersGrainOffsets)
{
    // A reproducible render may start on an engine that has played before:
    // after reseed its shifters must draw the offsets a fresh engine draws.
    // Both shifters run in the dual modes, their grains wrapping backwards or
    // forwards.
    struct Case { const char* why; float shiftMode; };
    const Case cases[] = {
        { "dual, grains backwards", modes::dual },
        { "dual reverse, grains forwards", modes::dualReverse },
    };
    for (const auto& c : cases)
    {
        EngineRig played, fresh;
        for (auto* rig : { &played, &fresh })
            rig->setModes (modes::mediumStereo, c.shiftMode, modes::bright);
        // A long burst makes both shifters draw grain offsets, so their seeds move away from the
        // untouched rig's.
        played.process (noiseBurst (24000, 96000));
        for (int k = 0; k < 2; ++k)
            ASSERT_NE (played->getPitchShifter (k).getSeed(), fresh->getPitchShifter (k).getSeed())
                << c.why << ": shifter " << k << " has drawn offsets";

        for (auto* rig : { &played, &fresh })
        {
            (*rig)->reseed (7);
            (*rig)->clear(); // grains from the same phases, so they wrap at the same moments
        }
        const auto input = noiseBurst (4800, 48000, 3);
        played.process (input);
        fresh.process (input);

        for (int k = 0; k < 2; ++k)
        {
            const auto& a = played->getPitchShifter (k);
            const auto& b = fresh->getPitchShifter (k);
            // After reseed and clear, both rigs process the same burst and must end with equal
            // seeds and equal offsets for both grains of both shifters.
            EXPECT_EQ (a.getSeed(), b.getSeed()) << c.why << ": shifter " << k;
            for (int g = 0; g < 2; ++g)
                EXPECT_EQ (a.getVoice().grainOffset[(size_t) g], b.getVoice().grainOffset[(size_t) g])
                    << c.why << ": shifter " << k << ", grain " << g;
        }
    }
}
