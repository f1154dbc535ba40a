/*
 * Tests the granular pitch shifter, starting with how it turns milliseconds and semitones into
 * window, jitter, base delay and phase increment. It also checks the pitch of a shifted sine, the
 * offset generator and the effect of clear. Finally, blocks from every available instruction set
 * must match a plain per-sample rewrite of the shifter's formulas bit for bit. Each block is
 * driven in the same order: write the input into the shifter's delay line, call process, then
 * advance the line. ReferenceShifter copies the voice and seed once, after configuration, and
 * evolves that copy alongside the shifter so that phases, offsets and seed can be compared at the
 * end.
 */
#include "engine/components/PitchShifter.h"
#include "engine/components/RandomSource.h"
#include "support/InstructionSetFromEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace corvane;

namespace
{
// Default block length; configure sets it, and shift() steps through its input in blocks of this
// size.
constexpr int n = 16;

// The reverb's configuration of its two shifters (window 149.25 or 163.1 ms).
void configure (PitchShifter& shifter, float sampleRate, float windowMs)
{
    shifter.setSampleRate (sampleRate);
    shifter.setBlockSize (n);
    shifter.setReverse (true);
    // 16300 samples become a ring of 16384, as the first test checks; reads wrap through the
    // line's mask.
    shifter.setBufferLength (16300);
    shifter.setJitter (3.0f);
    shifter.setSmoothingTime (200.0f);
    shifter.setWindowLength (windowMs);
}

// Runs the shifter the way the reverb does: write, process, advance.
std::vector<float> shift (PitchShifter& shifter, const std::vector<float>& input)
{
    std::vector<float> output (input.size());
    // Only whole blocks are processed; a tail shorter than n stays zero in the output.
    for (size_t start = 0; start + n <= input.size(); start += n)
    {
        // Process reads relative to the write index of the block just written, so advance must
        // come after it, moving the position for the next block.
        shifter.getInputLine().writeBlock (input.data() + start, n);
        shifter.process (output.data() + start, n);
        shifter.getInputLine().advance (n);
    }
    return output;
}

std::vector<float> sine (float frequency, float sampleRate, size_t length)
{
    std::vector<float> s (length);
    for (size_t i = 0; i < length; ++i)
        s[i] = (float) std::sin (2.0 * M_PI * frequency * (double) i / sampleRate);
    return s;
}

// Frequency from the spacing of upward zero crossings, ignoring the few
// crossings that a grain boundary adds or removes.
float estimateFrequency (const std::vector<float>& s, size_t from, float sampleRate)
{
    size_t crossings = 0, first = 0, last = 0;
    for (size_t i = from + 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    // With c crossings, last - first spans c - 1 periods; e.g. 401 crossings over 19200 samples at
    // 48 kHz give 400 * 48000 / 19200 = 1000 Hz.
    return crossings < 2 ? 0.0f : (float) (crossings - 1) * sampleRate / (float) (last - first);
}

// The shifter's per-sample formulas written out plainly on a copy of its
// state: grain 0 over the whole block, then grain 1, each sample read from
// the ring at masked positions and added into a cleared block. Blocks longer
// than the line's maxBlockLength go in pieces of that length.
class ReferenceShifter
{
public:
    explicit ReferenceShifter (const PitchShifter& s)
        : voice (s.getVoice()), seed (s.getSeed()) {}

    void render (const DelayLine& line, float* output, int n)
    {
        // Window and base delay are smoothed once per block, not per sample, and both grains share
        // the resulting top of the sweep.
        const float window = voice.windowSmoother.smoothTowards (voice.windowSamples, voice.smoothingCoefficient);
        const float baseDelay = voice.delaySmoother.smoothTowards (voice.baseDelaySamples, voice.smoothingCoefficient);
        const float top = baseDelay + window;
        // Sample j of the block reads from a base of writeIndex - j, so a piece beginning at start
        // begins at writeIndex - start and counts down from there.
        for (int start = 0; start < n; start += DelayLine::maxBlockLength)
        {
            const int count = std::min (n - start, DelayLine::maxBlockLength);
            std::fill (output + start, output + start + count, 0.0f);
            // Grain 0 covers the whole piece before grain 1, and both draw from one seed, so this
            // order fixes which grain gets which offset.
            for (int grain = 0; grain < 2; ++grain)
                renderGrain (line, grain, output + start, count, (line.getWriteIndex() - start) & line.getMask(), top, window);
        }
    }

    PitchShifter::Voice voice;
    std::int32_t seed;

private:
    float nextOffset()
    {
        // Linear congruential step done in unsigned 32-bit arithmetic so that the wraparound is
        // defined before the result is read back as signed.
        seed = (std::int32_t) ((std::uint32_t) seed * 214013u + 2531011u);
        // The signed seed over 2^31 lies in [-1, 1), so the offset spans plus or minus
        // jitterSamples, e.g. 144 samples for 3 ms at 48 kHz.
        return (float) seed * (1.0f / 2147483648.0f) * voice.jitterSamples;
    }

    void renderGrain (const DelayLine& line, int grain, float* output, int n, std::int64_t p, float top, float window)
    {
        const float* memory = line.data();
        const std::int64_t mask = line.getMask();
        float& phase = voice.grainPhase[(size_t) grain];
        float& offset = voice.grainOffset[(size_t) grain];
        for (int j = 0; j < n; ++j)
        {
            phase = phase + voice.phaseIncrement;
            // Forward sweeps wrap at 1 and reversed sweeps below 0; each wrap draws a fresh offset
            // for this grain only.
            if (phase >= 1.0f)
            {
                offset = nextOffset();
                phase = phase - 1.0f;
            }
            // Written as a negated >= so that a NaN phase takes this branch too.
            if (! (phase >= 0.0f))
            {
                offset = nextOffset();
                phase = phase + 1.0f;
            }
            // Delay in samples: the sweep runs from top + offset at phase 0 down to top + offset -
            // window at phase 1.
            const float d = (top + offset) - phase * window;
            // Truncates through 64 bits, so delays beyond 2^31 samples, as some cases use, still
            // convert.
            const std::int64_t k = (std::int64_t) d;
            const float f = d - (float) k;
            // Wrapping through the mask lets delays longer than the ring read around it again.
            const std::int64_t a = (k + p) & mask;
            // Linear interpolation between the ring position at the integer delay and the next
            // position, weighted by the fractional part f.
            const float value = (1.0f - f) * memory[a] + f * memory[(a + 1) & mask];
            // Cosine window over the phase: near zero at phases 0 and 1 and unity at 0.5, so
            // grains half a cycle apart cross-fade.
            output[j] = output[j] + std::cos ((phase - 0.5f) * 3.1415927f) * value;
            // Each following sample's read base moves one position back in the ring.
            p = (p - 1) & mask;
        }
    }
};

std::vector<InstructionSet> availableSets() { return corvane::test::availableInstructionSets(); }
using corvane::test::nameOf;
} // namespace

TEST (PitchShifter, WindowJitterAndBaseDelayInSamples)
{
    struct Case { const char* why; float rate; float windowMs; float window, jitter, baseDelay; };
    // The window is truncated to whole samples (149.25 ms at 44.1 kHz is 6581.925, giving 6581),
    // while jitter (3 ms) and base delay (5 ms) stay fractional.
    const Case cases[] = {
        { "shifter 0 at 44.1 kHz", 44100.0f, 149.25f, 6581.0f, 132.3f, 220.5f },
        { "shifter 1 at 44.1 kHz", 44100.0f, 163.1f, 7192.0f, 132.3f, 220.5f },
        { "shifter 0 configured at 48 kHz", 48000.0f, 149.25f, 7164.0f, 144.0f, 240.0f },
        { "shifter 1 configured at 48 kHz", 48000.0f, 163.1f, 7828.0f, 144.0f, 240.0f },
    };
    for (const auto& c : cases)
    {
        PitchShifter shifter;
        configure (shifter, c.rate, c.windowMs);
        shifter.setShift (12.0f);
        const auto& voice = shifter.getVoice();
        EXPECT_EQ (voice.windowSamples, c.window) << c.why;
        EXPECT_NEAR (voice.jitterSamples, c.jitter, 1e-4f) << c.why;
        EXPECT_NEAR (voice.baseDelaySamples, c.baseDelay, 1e-4f) << c.why;
        EXPECT_EQ (shifter.getInputLine().getLength(), 16384) << c.why;
    }

    // The reverb configures its shifters at 44.1 kHz; a later rate change
    // recomputes window and base delay, but the jitter keeps its samples.
    PitchShifter shifter;
    configure (shifter, 44100.0f, 149.25f);
    // Jitter keeps its 44.1 kHz count of 132.3 samples because a rate change recomputes only
    // window and base delay.
    shifter.setSampleRate (48000.0f);
    EXPECT_EQ (shifter.getVoice().windowSamples, 7164.0f);
    EXPECT_NEAR (shifter.getVoice().baseDelaySamples, 240.0f, 1e-4f);
    EXPECT_NEAR (shifter.getVoice().jitterSamples, 132.3f, 1e-4f);
}

TEST (PitchShifter, PhaseIncrementPerDirectionAndInterval)
{
    struct Case { const char* why; float semitones; bool reverse; float incrementTimesWindow; };
    // With ratio = 2^(semitones / 12), increment times window is about ratio - 1 forward and -(1 +
    // ratio) reversed: an octave down gives -0.5 and -1.5.
    const Case cases[] = {
        { "octave up forward reads two samples per sample", 12.0f, false, 0.99995f },
        { "octave down forward", -12.0f, false, -0.499986f },
        { "no shift forward stands still", 0.0f, false, 0.0f },
        { "no shift reversed plays backwards at normal speed", 0.0f, true, -2.0f },
        { "octave down reversed", -12.0f, true, -1.500014f },
    };
    for (const auto& c : cases)
    {
        PitchShifter shifter;
        configure (shifter, 48000.0f, 149.25f);
        shifter.setReverse (c.reverse);
        shifter.setShift (c.semitones);
        const auto& voice = shifter.getVoice();
        EXPECT_NEAR (voice.phaseIncrement * voice.windowSamples, c.incrementTimesWindow, 2e-5f) << c.why;
    }
}

TEST (PitchShifter, ShiftsASineByTheRequestedInterval)
{
    struct Case { const char* why; float semitones; bool reverse; float expectedHz; };
    // 500 Hz raised by 7 semitones is 500 * 2^(7/12), about 749.2 Hz, within the 1% tolerance of
    // 749.1.
    const Case cases[] = {
        { "octave up", 12.0f, false, 1000.0f },
        { "octave down", -12.0f, false, 250.0f },
        { "fifth up", 7.0f, false, 749.1f },
        { "reversed grains keep the pitch at 0", 0.0f, true, 500.0f },
    };
    const float rate = 48000.0f;
    const auto input = sine (500.0f, rate, 48000 * 4);
    for (const auto& c : cases)
    {
        PitchShifter shifter;
        configure (shifter, rate, 149.25f);
        shifter.setReverse (c.reverse);
        shifter.setShift (c.semitones);
        const auto output = shift (shifter, input);
        // Measures from 2 s on, past the start of the output, with a tolerance of 1% of the
        // expected frequency.
        EXPECT_NEAR (estimateFrequency (output, 48000 * 2, rate), c.expectedHz, c.expectedHz * 0.01f) << c.why;
    }
}

TEST (PitchShifter, AtZeroShiftTheGrainsStandStill)
{
    PitchShifter shifter;
    configure (shifter, 48000.0f, 149.25f);
    shifter.setReverse (false);
    shifter.setShift (0.0f);
    shifter.clear();

    // A constant input: grain 0 sits at phase 0 (silent), grain 1 at 0.5 (full level).
    const auto output = shift (shifter, std::vector<float> (48000, 0.75f));
    EXPECT_EQ (shifter.getVoice().grainPhase[0], 0.0f);
    EXPECT_EQ (shifter.getVoice().grainPhase[1], 0.5f);
    // 1235 is the seed the shifter starts from, as the next test's name says; it changes only when
    // a sweep wraps.
    EXPECT_EQ (shifter.getSeed(), 1235) << "no sweep ends, so no offsets are drawn";
    EXPECT_NEAR (output.back(), 0.75f, 1e-6f);
}

TEST (PitchShifter, OffsetsFollowTheGeneratorFromSeed1235)
{
    // Both grains and both shifters start from the same seed; wraps draw the
    // next offset in the order they happen.
    PitchShifter a, b;
    configure (a, 48000.0f, 149.25f);
    configure (b, 48000.0f, 163.1f);
    for (auto* s : { &a, &b })
    {
        s->setReverse (false);
        s->setShift (12.0f);
    }

    // Successive seeds of the generator from 1235; both shifters start from the same seed, so a
    // and b must draw this same sequence despite their different windows.
    const std::int32_t expectedSeeds[] = { 266837066, 718369253, 2007112980, 3512199 };
    std::vector<float> silence (n, 0.0f), out (n);
    for (auto* s : { &a, &b })
    {
        std::vector<float> offsets;
        std::vector<std::int32_t> seeds;
        float lastOffset[2] = { 0.0f, 0.0f };
        // Runs silent blocks until four offset changes are seen, recording each new offset with
        // the seed right after it.
        while (seeds.size() < 4)
        {
            s->getInputLine().writeBlock (silence.data(), n);
            s->process (out.data(), n);
            s->getInputLine().advance (n);
            for (int g = 0; g < 2; ++g)
                if (s->getVoice().grainOffset[(size_t) g] != lastOffset[g])
                {
                    lastOffset[g] = s->getVoice().grainOffset[(size_t) g];
                    offsets.push_back (lastOffset[g]);
                    seeds.push_back (s->getSeed());
                }
        }
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (seeds[i], expectedSeeds[i]);
            // Same mapping as nextOffset, with jitterSamples = 3 ms * 48 kHz = 144.
            EXPECT_FLOAT_EQ (offsets[i], (float) expectedSeeds[i] / 2147483648.0f * 144.0f)
                << "offset " << i << " spans +-144 samples at 48 kHz";
        }
    }
}

TEST (PitchShifter, ProcessLeavesTheWritePositionAndClearKeepsIt)
{
    PitchShifter shifter;
    configure (shifter, 48000.0f, 149.25f);
    shifter.setShift (5.0f);
    shift (shifter, sine (300.0f, 48000.0f, 4800));

    const auto position = shifter.getInputLine().getWriteIndex();
    std::vector<float> out (n);
    shifter.process (out.data(), n);
    // Only advance moves the write position; process must leave it where it was.
    EXPECT_EQ (shifter.getInputLine().getWriteIndex(), position);

    // clear puts the grains back at phases 0 and 0.5 without moving the write index, and the
    // silent run that follows gives exact zeros.
    shifter.clear();
    EXPECT_EQ (shifter.getInputLine().getWriteIndex(), position);
    EXPECT_EQ (shifter.getVoice().grainPhase[0], 0.0f);
    EXPECT_EQ (shifter.getVoice().grainPhase[1], 0.5f);
    const auto silent = shift (shifter, std::vector<float> (1600, 0.0f));
    for (float y : silent)
        ASSERT_EQ (y, 0.0f);
}

TEST (PitchShifter, EveryBlockMatchesThePlainFormulasBitForBit)
{
    struct Case
    {
        const char* why;
        float rate, windowMs, semitones;
        bool reverse;
        float jitterMs;
        std::int64_t lineLength;
        int blockSize, blocks;
        // Whether the seed should end up different from 1235.
        bool draws = true;           // the sweeps end, so offsets are drawn
        bool negativeZeros = false;  // input of -0 instead of noise
    };
    // Each case aims at one path: wrap direction, a ring shorter than the reads, delays beyond
    // 2^31 samples, or block lengths that leave samples over after groups of four or eight.
    const Case cases[] = {
        { "the reverb's setting: reversed grains wrap below 0", 48000.0f, 149.25f, 3.0f, true, 3.0f, 16300, 16, 3000 },
        { "forward octave up wraps at 1", 44100.0f, 163.1f, 12.0f, false, 3.0f, 16300, 16, 3000 },
        { "octave down, reversed, at 96 kHz: the longest delays exceed the ring", 96000.0f, 163.1f, -12.0f, true, 3.0f, 16300, 16, 3000 },
        { "no shift: the grains stand still", 48000.0f, 149.25f, 0.0f, false, 3.0f, 16300, 16, 500, false },
        { "input of -0 comes out as +0", 48000.0f, 149.25f, 3.0f, true, 3.0f, 16300, 16, 500, true, true },
        { "a short ring that the reads cross again and again", 48000.0f, 149.25f, 7.0f, true, 3.0f, 1024, 16, 3000 },
        { "windows shorter than a block: both grains jump in each block", 48000.0f, 0.3f, 3.0f, true, 3.0f, 16300, 16, 500 },
        { "a ring shorter than a block's reads", 48000.0f, 20.0f, 5.0f, false, 1.0f, 16, 16, 500 },
        { "wide jitter reads ahead of the write position", 48000.0f, 149.25f, 5.0f, true, 60.0f, 16300, 16, 2000 },
        { "steady grains at delays beyond 2^31 samples", 48000.0f, 1.0e8f, 12.0f, false, 3.0f, 16300, 16, 700, false },
        { "a grain jumping every sample at delays beyond 2^31", 48000.0f, 1.0e8f, 12.0f, true, 3.0f, 16300, 16, 700 },
        { "blocks of 17 leave a sample over", 48000.0f, 149.25f, 3.0f, true, 3.0f, 16300, 17, 2000 },
        { "blocks of 3 have no group of four", 48000.0f, 149.25f, 3.0f, true, 3.0f, 16300, 3, 4000 },
        { "blocks of 12 leave four after a group of eight", 48000.0f, 149.25f, 3.0f, true, 3.0f, 16300, 12, 3000 },
        { "the longest block", 48000.0f, 20.0f, 7.0f, true, 3.0f, 4096, 128, 300 },
        { "a block longer than the longest goes in pieces", 48000.0f, 20.0f, 7.0f, true, 3.0f, 4096, 300, 100 },
    };

    for (const auto set : availableSets())
        for (const auto& c : cases)
        {
            const std::string why = std::string (c.why) + " (" + nameOf (set) + ")";
            PitchShifter shifter;
            shifter.setInstructionSet (set);
            configure (shifter, c.rate, c.windowMs);
            shifter.setBlockSize (c.blockSize);
            shifter.setReverse (c.reverse);
            shifter.setShift (c.semitones);
            shifter.setJitter (c.jitterMs);
            shifter.setBufferLength (c.lineLength);
            // Built after all the setters, so it copies the final voice and seed; from then on it
            // evolves only its own copy.
            ReferenceShifter reference (shifter);

            RandomSource noise (7);
            std::vector<float> input ((size_t) c.blockSize), expected (input.size()), actual (input.size());
            int differingBlocks = 0;
            for (int b = 0; b < c.blocks; ++b)
            {
                for (auto& x : input)
                    x = c.negativeZeros ? -0.0f : (float) (noise.nextUnit() - 0.5);
                shifter.getInputLine().writeBlock (input.data(), c.blockSize);
                // The reference renders before process, while the ring holds the new block at the
                // same write position, so both read identical input.
                reference.render (shifter.getInputLine(), expected.data(), c.blockSize);
                shifter.process (actual.data(), c.blockSize);
                shifter.getInputLine().advance (c.blockSize);
                if (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)) != 0)
                    ++differingBlocks;
            }

            EXPECT_EQ (differingBlocks, 0) << why;
            const auto& voice = shifter.getVoice();
            for (size_t g = 0; g < 2; ++g)
            {
                EXPECT_EQ (voice.grainPhase[g], reference.voice.grainPhase[g]) << why << ", grain " << g;
                EXPECT_EQ (voice.grainOffset[g], reference.voice.grainOffset[g]) << why << ", grain " << g;
            }
            EXPECT_EQ (shifter.getSeed(), reference.seed) << why;
            // A seed still at 1235 means no sweep ended in any block.
            EXPECT_EQ (shifter.getSeed() != 1235, c.draws) << why << ": whether any sweep ended";
        }
}

TEST (PitchShifter, VectorTruncationMatchesTheScalarConversionInEverySet)
{
    // Rounds towards zero as the 64-bit conversion does wherever a 32-bit
    // integer holds the result; everywhere else each set gives -2^31.
    const float inRange[] = { 0.0f, -0.0f, 0.5f, -0.5f, 0.99999994f, -1.5f, 2.5f, 8388607.5f, -8388607.5f,
                              16777217.0f, 2147483520.0f, -2147483520.0f, -2147483648.0f };
    // Values a 32-bit integer cannot hold: 2^31, -2147483904 (the float just below -2^31), huge
    // magnitudes, the infinities and NaN.
    const float outOfRange[] = { 2147483648.0f, -2147483904.0f, 1.0e20f, -1.0e20f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };

    // Truncates a four-lane vector built from x, -x, x and 0 with the vector type withFloat4 picks
    // for the set, and returns element 0.
    auto truncateWith = [] (InstructionSet set, float x) {
        return withFloat4 (set, [x] (auto tag) {
            using V = typename decltype (tag)::type;
            return V::truncate (V::set (x, -x, x, 0.0f))[0];
        });
    };
    for (const auto set : availableSets())
    {
        for (float x : inRange)
        {
            // The 64-bit conversion is the scalar reference, and converting back to float is exact
            // for every in-range input listed here.
            const float expected = (float) (std::int64_t) x;
            const float actual = truncateWith (set, x);
            EXPECT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0) << x << " with " << nameOf (set);
        }
        for (float x : outOfRange)
            EXPECT_EQ (truncateWith (set, x), -2147483648.0f) << x << " with " << nameOf (set);
    }
}
