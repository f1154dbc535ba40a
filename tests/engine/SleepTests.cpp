// Asleep while silent: the engine stops its flow once input and loop have
// stayed below -120 dBFS long enough, keeps time exactly as running would,
// wakes on the first loud block, and is then not heard to have slept.
#include "EngineRig.h"
#include "support/AllocationCounter.h"

#include "engine/components/DiffusionNetwork.h"
#include "engine/components/PitchShifter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace
{
constexpr float threshold = ReverbEngine::sleepThreshold;
constexpr float audibleBound = 1.0e-5f; // -100 dBFS

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Bit for bit, so that -0 and +0 or two NaNs are told apart as running would.
#define EXPECT_SAME_BITS(a, b, what) EXPECT_EQ (bitsOf (a), bitsOf (b)) << what << ": " << (a) << " vs " << (b)

void expectSameShifterState (const PitchShifter& a, const PitchShifter& b, const std::string& what)
{
    const auto& va = a.getVoice();
    const auto& vb = b.getVoice();
    for (int g = 0; g < 2; ++g)
    {
        EXPECT_SAME_BITS (va.grainPhase[(size_t) g], vb.grainPhase[(size_t) g], what + " grain phase " + std::to_string (g));
        EXPECT_SAME_BITS (va.grainOffset[(size_t) g], vb.grainOffset[(size_t) g], what + " grain offset " + std::to_string (g));
    }
    EXPECT_SAME_BITS (va.windowSmoother.getValue(), vb.windowSmoother.getValue(), what + " window glide");
    EXPECT_SAME_BITS (va.delaySmoother.getValue(), vb.delaySmoother.getValue(), what + " delay glide");
    EXPECT_EQ (a.getSeed(), b.getSeed()) << what << " offset generator";
}

void expectSameNetworkState (const DiffusionNetwork& a, const DiffusionNetwork& b, const std::string& what)
{
    EXPECT_SAME_BITS (a.getSmoothedSize(), b.getSmoothedSize(), what + " size glide");
    EXPECT_SAME_BITS (a.getSmoothedDiffusion(), b.getSmoothedDiffusion(), what + " diffusion glide");
    EXPECT_SAME_BITS (a.getSmoothedDepth(), b.getSmoothedDepth(), what + " depth glide");
    for (int i = 0; i < a.getNumStages(); ++i)
    {
        const auto& ma = a.getModulator (i);
        const auto& mb = b.getModulator (i);
        const std::string stage = what + " stage " + std::to_string (i);
        EXPECT_SAME_BITS (ma.getPosition(), mb.getPosition(), stage + " position");
        EXPECT_SAME_BITS (ma.getStep(), mb.getStep(), stage + " step");
        EXPECT_EQ (ma.getCountdown(), mb.getCountdown()) << stage << " countdown";
    }
}

// Everything of an engine that keeps time while it sleeps.
void expectSameClocks (const ReverbEngine& a, const ReverbEngine& b, const std::string& what)
{
    for (int k = 0; k < 6; ++k)
        expectSameNetworkState (a.getNetwork (k), b.getNetwork (k), what + ", network " + std::to_string (k));
    for (int k = 0; k < 2; ++k)
        expectSameShifterState (a.getPitchShifter (k), b.getPitchShifter (k), what + ", shifter " + std::to_string (k));
    for (int line = 0; line < 4; ++line)
        EXPECT_SAME_BITS (a.getDelayTime (line), b.getDelayTime (line), what + ", delay glide " + std::to_string (line));
    EXPECT_EQ (a.getBlockCount(), b.getBlockCount()) << what;
    EXPECT_EQ (a.getBlockPosition(), b.getBlockPosition()) << what;
}

Stereo silenceOf (size_t length) { return { std::vector<float> (length), std::vector<float> (length) }; }

Stereo concatenate (std::initializer_list<Stereo> parts)
{
    Stereo all;
    for (const auto& p : parts)
    {
        all.left.insert (all.left.end(), p.left.begin(), p.left.end());
        all.right.insert (all.right.end(), p.right.begin(), p.right.end());
    }
    return all;
}

size_t seconds (double s, int rate) { return (size_t) (s * rate); }

// These tests run minutes of audio per case. Under the sanitizers the engine
// runs some thirty times slower, so that build takes every fourth case of
// each table (still every path: flows of each room and shift mode, the
// lowest and highest rates); the optimised build takes them all.
bool runsInThisBuild (int caseIndex)
{
#if CORVANE_SANITIZED
    return caseIndex % 4 == 0;
#else
    (void) caseIndex;
    return true;
#endif
}

// Runs `input` in host buffers of `bufferSize`, noting the first sample
// whose buffer ends with the engine asleep.
struct Watched
{
    Stereo out;
    std::int64_t firstAsleep = -1;
};

Watched processWatching (EngineRig& rig, const Stereo& input, int bufferSize)
{
    Watched w { silenceOf (input.size()) };
    for (size_t start = 0; start < input.size(); start += (size_t) bufferSize)
    {
        const int n = (int) std::min ((size_t) bufferSize, input.size() - start);
        rig->processSamples (input.left.data() + start, input.right.data() + start, w.out.left.data() + start,
                             w.out.right.data() + start, n);
        if (rig->isAsleep() && w.firstAsleep < 0)
            w.firstAsleep = (std::int64_t) (start + (size_t) n);
    }
    return w;
}
} // namespace

//==============================================================================
// Fast-forward equals running, component by component.

TEST (Sleep, ShifterSkipDrawsAndStepsExactlyAsProcessing)
{
    // Calls of odd lengths, longer than the shifter's chunk and shorter than
    // a block; shifts far enough that the grains jump and draw offsets often.
    struct Case
    {
        int samplesPerCall, calls;
        float semitones;
        bool reverse;
    };
    const Case cases[] = {
        { 16, 3000, 7.0f, true }, { 1, 20000, -12.0f, true }, { 15, 2000, 12.0f, false },
        { 17, 2000, -5.0f, false }, { 128, 400, 3.0f, true }, { 129, 300, -9.0f, false },
        { 333, 150, 12.0f, true }, { 16, 1, 0.0f, true },
    };
    for (const Case& c : cases)
    {
        PitchShifter running, skipping;
        for (PitchShifter* s : { &running, &skipping })
        {
            s->setSampleRate (48000.0f);
            s->setBlockSize (16);
            s->setReverse (c.reverse);
            s->setBufferLength (16384);
            s->setJitter (3.0f);
            s->setSmoothingTime (200.0f);
            s->setWindowLength (149.25f);
            s->setShift (c.semitones);
        }
        std::vector<float> output ((size_t) c.samplesPerCall);
        for (int k = 0; k < c.calls; ++k)
        {
            running.process (output.data(), c.samplesPerCall);
            skipping.skip (c.samplesPerCall);
        }
        const std::string what = std::to_string (c.calls) + " calls of " + std::to_string (c.samplesPerCall);
        expectSameShifterState (running, skipping, what);
        EXPECT_NE (running.getSeed(), 1235) << what << ": no offset was drawn, the case proves little";
    }
}

TEST (Sleep, NetworkSkipDrawsAndStepsExactlyAsProcessing)
{
    // Block counts around the modulators' first decision (20869 blocks) and
    // odd ones; a fast rate makes later decisions frequent, and glides are
    // under way (the targets change after construction).
    const int blockCounts[] = { 1, 7, 255, 20868, 20869, 20870, 33333 };
    for (int blocks : blockCounts)
        for (int stages : { 4, 8 })
        {
            RandomSource randomA (99), randomB (99);
            DiffusionNetwork running (randomA), skipping (randomB);
            const float delaysMs[8] = { 10.0f, 11.0f, 12.5f, 14.0f, 15.0f, 17.0f, 19.0f, 23.0f };
            for (DiffusionNetwork* n : { &running, &skipping })
            {
                n->setSampleRate (44100.0f);
                n->setBlockSize (16);
                n->setNumStages (stages);
                n->setDelayTimes (delaysMs);
                n->setSizeImmediate (0.5f);
                n->setModRate (0.5f);
                n->setRateSpread (1.05f);
                n->setModDepth (2.0f);
                n->setSize (0.9f);
                n->setDiffusion (0.7f);
            }
            std::array<float, 16> block {};
            for (int b = 0; b < blocks; ++b)
            {
                running.processBlock (block.data(), block.data(), 16);
                if (b == 100)
                    running.setModRate (6.0f); // decisions every few dozen blocks from here
            }
            // Skipped in uneven runs: the count per call must not matter.
            auto skipInRuns = [&] (int count) {
                for (int done = 0, run = 1; done < count; run = run % 13 + 3)
                {
                    const int c = std::min (run, count - done);
                    skipping.skipBlocks (c);
                    done += c;
                }
            };
            skipInRuns (std::min (blocks, 101));
            if (blocks >= 101)
                skipping.setModRate (6.0f);
            skipInRuns (blocks - std::min (blocks, 101));
            const std::string what = std::to_string (blocks) + " blocks, " + std::to_string (stages) + " stages";
            expectSameNetworkState (running, skipping, what);
            EXPECT_EQ (randomA.getState(), randomB.getState()) << what << ": random draws";
        }
}

//==============================================================================
// The engine: asleep, its clocks run on as an engine's that never sleeps.

TEST (Sleep, AnEngineThatSleptKeepsTheClocksOfOneThatRan)
{
    // Every flow, a burst, then silence of odd lengths in odd host buffers;
    // controls move while asleep. Afterwards every modulator, glide and grain
    // is where the never-sleeping engine's is, bit for bit.
    struct Case
    {
        double silenceSeconds;
        int bufferSize;
    };
    const Case cases[] = { { 5.3, 333 }, { 9.1, 17 }, { 6.0, 512 } };
    for (int flowIndex = 0; flowIndex < FlowDescription::count; ++flowIndex)
        for (const Case& c : cases)
        {
            if (! runsInThisBuild (flowIndex * 3 + (int) (&c - cases)))
                continue;
            const int rate = 44100;
            EngineRig sleeping (rate), running (rate);
            running->setSleepingAllowed (false);
            for (EngineRig* rig : { &sleeping, &running })
            {
                rig->selectFlow (flowIndex);
                (*rig)->setParameter (feedbackIndex, 0.2f);
                (*rig)->setParameter (shiftIndex, 0.8f);
            }
            // A quiet burst (-100 dBFS) lets the tail fall below the threshold within seconds.
            const auto burst = noiseBurst (seconds (0.2, rate), seconds (0.2, rate) + 1, 5, 1.0e-5f);
            const auto silence = silenceOf (seconds (c.silenceSeconds, rate) + 7);
            for (EngineRig* rig : { &sleeping, &running })
            {
                rig->process (burst, c.bufferSize);
                rig->process (silence, c.bufferSize);
                (*rig)->setParameter (sizeIndex, 0.9f);
                (*rig)->setParameter (modRateIndex, 0.7f);
                (*rig)->setParameter (shiftIndex, 0.3f);
                rig->process (silence, c.bufferSize);
            }
            const std::string what = "flow " + std::to_string (flowIndex) + ", " + std::to_string (c.silenceSeconds)
                                     + " s in buffers of " + std::to_string (c.bufferSize);
            EXPECT_TRUE (sleeping->isAsleep()) << what;
            EXPECT_GT (sleeping->getSleptSamples(), 0u) << what;
            EXPECT_EQ (running->getSleptSamples(), 0u) << what;
            expectSameClocks (*sleeping, *running, what);
        }
}

//==============================================================================
// When it sleeps and when it wakes.

TEST (Sleep, FallsAsleepOnlyAfterHalfASecondOfQuietAndWakesOnTheFirstBlockThatReachesTheThreshold)
{
    int caseIndex = 0;
    for (int rate : { 16000, 44100, 96000, 384000 })
        for (int flowIndex : { 0, 4, 8, 11, 13, 23 })
        {
            if (! runsInThisBuild (caseIndex++))
                continue;
            EngineRig rig (rate);
            rig.selectFlow (flowIndex);
            rig->setParameter (wetDryIndex, 1.0f); // the output is the wet block, scaled by 1
            rig->setParameter (diffusionIndex, 0.5f); // tails of seconds, not tens of seconds
            const std::string what = "flow " + std::to_string (flowIndex) + " at " + std::to_string (rate);

            const auto input = concatenate ({ noiseBurst (seconds (0.3, rate), seconds (0.3, rate), 5, 0.01f),
                                              silenceOf (seconds (20.0, rate)) });
            const auto w = processWatching (rig, input, ReverbEngine::blockLength);
            ASSERT_GE (w.firstAsleep, 0) << what << ": never fell asleep";

            // The last output sample at the threshold came at least half a
            // second (and the longest read) before sleep.
            std::int64_t lastLoud = 0;
            for (size_t i = 0; i < input.size(); ++i)
                if (std::abs (w.out.left[i]) >= threshold || std::abs (w.out.right[i]) >= threshold)
                    lastLoud = (std::int64_t) i;
            // (The wet block is heard one block after it is made.)
            EXPECT_GE (w.firstAsleep - lastLoud, (std::int64_t) (0.5 * rate) - ReverbEngine::blockLength) << what;
            EXPECT_GE (rig->getQuietBlocksToSleep() * ReverbEngine::blockLength, rig->longestReadSamples()) << what;

            // Below the threshold it sleeps on; one sample at it wakes the
            // engine in the block that holds it, wherever it sits.
            for (const int position : { 0, 5, 15 })
            {
                // Onto the block grid, so that each buffer below is one block step.
                rig.process (silenceOf ((size_t) (ReverbEngine::blockLength - rig->getBlockPosition()) % ReverbEngine::blockLength));
                Stereo whisper = silenceOf (ReverbEngine::blockLength);
                whisper.right[(size_t) position] = -0.99f * threshold;
                rig.process (whisper, ReverbEngine::blockLength);
                EXPECT_TRUE (rig->isAsleep()) << what << ": woken below the threshold";

                Stereo touch = silenceOf (ReverbEngine::blockLength);
                touch.left[(size_t) position] = threshold;
                const auto before = rig->getSleptSamples();
                rig.process (touch, ReverbEngine::blockLength);
                EXPECT_FALSE (rig->isAsleep()) << what << ": not woken by a sample at the threshold at " << position;
                EXPECT_EQ (rig->getSleptSamples(), before) << what;
                rig.process (silenceOf (seconds (1.0, rate)), 64);
                EXPECT_TRUE (rig->isAsleep()) << what << ": a touch kept it awake";
            }
        }
}

TEST (Sleep, TheMemoriesALineCanReadAreBelowTheThresholdWhenItFallsAsleep)
{
    // Full size and depth make every line reach its farthest; at each rate
    // and size the quiet time must cover what the lines still hold. Checked
    // at the first asleep moment, before any memory is silenced.
    int caseIndex = 0;
    for (int rate : { 16000, 22050, 44100, 96000, 192000, 384000 })
        for (float size : { 0.0f, 1.0f })
            for (int flowIndex : { 0, 1, 4, 8, 11, 15, 22 })
            {
                if (! runsInThisBuild (caseIndex++))
                    continue;
                EngineRig rig (rate);
                rig.selectFlow (flowIndex);
                rig->setParameter (sizeIndex, size);
                rig->setParameter (modDepthIndex, 1.0f);
                rig->setParameter (feedbackIndex, 0.5f);
                rig->setParameter (diffusionIndex, 0.5f);
                const std::string what = "flow " + std::to_string (flowIndex) + " at " + std::to_string (rate) + ", size "
                                         + std::to_string (size);
                rig.process (noiseBurst (seconds (0.3, rate), seconds (0.3, rate), 5, 0.01f), 512);
                Stereo block = silenceOf (ReverbEngine::blockLength);
                int blocks = 0;
                while (! rig->isAsleep() && blocks++ < 60 * rate / ReverbEngine::blockLength)
                    rig.process (block, ReverbEngine::blockLength);
                ASSERT_TRUE (rig->isAsleep()) << what;

                const std::int64_t reach = rig->longestReadSamples();
                float loudest = 0.0f;
                // The newest sample sits just above the write position (at
                // it, the oldest, about to be overwritten).
                auto scan = [&] (const DelayLine& line) {
                    for (std::int64_t k = 1; k <= std::min (reach, line.getLength() - 1); ++k)
                        loudest = std::max (loudest, std::abs (line.data()[(line.getWriteIndex() + k) & line.getMask()]));
                };
                for (int k = 0; k < 4; ++k)
                    scan (rig->getDelayLine (k));
                for (int k = 0; k < 2; ++k)
                    scan (rig->getPitchShifter (k).getInputLine());
                for (int k = 0; k < 6; ++k)
                    for (int i = 0; i < rig->getNetwork (k).getNumStages(); ++i)
                        scan (rig->getNetwork (k).getStage (i));
                EXPECT_LT (loudest, threshold) << what;
            }
}

TEST (Sleep, WhileAsleepTheMemoriesAreSilencedAndNothingIsAllocated)
{
    EngineRig rig (48000);
    rig.selectFlow (1); // big stereo, dual: the most memory
    rig->setParameter (feedbackIndex, 0.3f);
    rig.process (noiseBurst (seconds (0.3, 48000), seconds (0.3, 48000), 5, 1.0e-5f), 512);
    const auto silence = silenceOf (seconds (2.0, 48000));
    auto out = silence;
    auto processSilence = [&] (int samples) {
        rig->processSamples (silence.left.data(), silence.right.data(), out.left.data(), out.right.data(), samples);
    };
    for (int blocks = 0; ! rig->isAsleep() && blocks < 48000; ++blocks)
        processSilence (ReverbEngine::blockLength);
    ASSERT_TRUE (rig->isAsleep());
    processSilence (100 * ReverbEngine::blockLength);
    EXPECT_FALSE (rig->isMemoryWiped()) << "the whole memory silenced in 100 blocks: a costly block";

    {
        ScopedAllocationCounter counter;
        processSilence ((int) silence.size());
        EXPECT_EQ (counter.allocations(), 0u);
    }
    ASSERT_TRUE (rig->isMemoryWiped());
    auto silent = [] (const DelayLine& line) {
        for (std::int64_t k = 0; k < line.getLength(); ++k)
            if (line.data()[k] != 0.0f)
                return false;
        return true;
    };
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (silent (rig->getDelayLine (k))) << "delay line " << k;
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE (silent (rig->getPitchShifter (k).getInputLine())) << "shifter " << k;
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < rig->getNetwork (k).getNumStages(); ++i)
            EXPECT_TRUE (silent (rig->getNetwork (k).getStage (i))) << "network " << k << " stage " << i;
}

TEST (Sleep, AFrozenRingingTailStaysAwake)
{
    // At feedback 1 these loops keep their tail: the wet signal never falls
    // below the threshold, so the engine never sleeps, and after a minute the
    // tail is as loud as ever.
    for (int flowIndex = 0; flowIndex < 12; ++flowIndex)
    {
        if (! runsInThisBuild (flowIndex))
            continue;
        EngineRig rig (48000);
        rig.selectFlow (flowIndex);
        rig->setParameter (feedbackIndex, 1.0f);
        rig->setParameter (shiftIndex, 0.5f); // no shift
        rig->setParameter (modDepthIndex, 0.0f);
        const std::string what = "flow " + std::to_string (flowIndex);
        rig.process (noiseBurst (seconds (0.5, 48000), seconds (0.5, 48000)), 512);
        const auto tail = rig.silence (seconds (30.0, 48000));
        const float lastSecond = std::max (peak (tail.left, seconds (29.0, 48000)), peak (tail.right, seconds (29.0, 48000)));
        if (lastSecond < 1.0e-3f)
            continue; // this flow's loop loses energy: not a freeze
        EXPECT_FALSE (rig->isAsleep()) << what;
        EXPECT_EQ (rig->getSleptSamples(), 0u) << what << ", tail at " << lastSecond;
    }
}

//==============================================================================
// Waking is not heard.

TEST (Sleep, WakingIsNotHeardInAnyFlowAt44k1Or96k)
{
    // Bursts of noise and a click separated by silences long enough to
    // sleep, in odd host buffers; the shipped engine against one that never
    // sleeps, sample by sample.
    float largest = 0.0f;
    std::string largestWhere;
    for (int rate : { 44100, 96000 })
        for (int flowIndex = 0; flowIndex < FlowDescription::count; ++flowIndex)
        {
            if (! runsInThisBuild (flowIndex + (rate == 96000 ? 2 : 0)))
                continue;
            // The tails take 5 to 17 s to fall below the threshold at feedback 0.3.
            Stereo click = silenceOf (seconds (20.0, rate));
            click.left[0] = 0.9f;
            click.right[3] = -0.7f;
            const auto input = concatenate ({ silenceOf (seconds (0.7, rate)),
                                              noiseBurst (seconds (0.4, rate), seconds (20.0, rate), 11),
                                              click,
                                              noiseBurst (seconds (0.25, rate), seconds (1.0, rate), 12, 0.05f) });
            EngineRig sleeping (rate), running (rate);
            running->setSleepingAllowed (false);
            for (EngineRig* rig : { &sleeping, &running })
            {
                rig->selectFlow (flowIndex);
                (*rig)->setParameter (feedbackIndex, 0.3f);
                (*rig)->setParameter (diffusionIndex, 0.5f);
                (*rig)->setParameter (shiftIndex, flowIndex % 2 == 0 ? 0.8f : 0.3f);
                (*rig)->setParameter (wetDryIndex, 0.6f);
            }
            const auto a = sleeping.process (input, 441);
            const auto b = running.process (input, 441);
            const std::string what = "flow " + std::to_string (flowIndex) + " at " + std::to_string (rate);
            EXPECT_GT (sleeping->getSleptSamples(), (std::uint64_t) seconds (1.0, rate)) << what << ": hardly slept";

            float difference = 0.0f;
            for (size_t i = 0; i < input.size(); ++i)
                difference = std::max ({ difference, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
            EXPECT_LE (difference, audibleBound) << what;
            if (difference >= largest)
            {
                largest = difference;
                largestWhere = what;
            }
        }
    std::printf ("largest difference from never sleeping: %.3g (%.1f dBFS), %s\n", (double) largest,
                 largest > 0.0f ? 20.0 * std::log10 ((double) largest) : -999.0, largestWhere.c_str());
}
