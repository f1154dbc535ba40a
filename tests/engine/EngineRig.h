/*
 * Wraps one ReverbEngine on the heap, started at a sample rate and then reseeded, so that every
 * run of a test hears the same engine. Tests pick modes and a flow through it and push whole
 * Stereo signals through process, which cuts them into host-sized buffers. The free functions
 * build seeded noise bursts and measure RMS, peak and finiteness over sample ranges. The
 * constructor calls startUp before reseed.
 */
#pragma once

// An engine started the way the plug-in starts it (every control at its
// default), with a fixed random seed, plus signal helpers.

#include "engine/FlowSelection.h"
#include "engine/ReverbEngine.h"
#include "engine/components/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace corvane::test
{

// size() reads only the left channel, so both vectors must have the same length: process and
// allFinite index the right channel with that size.
struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// Normalised values that select each mode.
namespace modes
{
    // Each constant is normalisedForMode applied to a mode number within one mode parameter. Being
    // constexpr, they can be passed straight to setModes.
    constexpr float mono = normalisedForMode (reverbModeIndex, 0), bigStereo = normalisedForMode (reverbModeIndex, 1),
                    mediumStereo = normalisedForMode (reverbModeIndex, 2), smallStereo = normalisedForMode (reverbModeIndex, 3);
    constexpr float single = normalisedForMode (shiftModeIndex, 0), dual = normalisedForMode (shiftModeIndex, 1),
                    singleReverse = normalisedForMode (shiftModeIndex, 2), dualReverse = normalisedForMode (shiftModeIndex, 3),
                    bypass = normalisedForMode (shiftModeIndex, 4);
    constexpr float bright = normalisedForMode (colourModeIndex, 0), dark = normalisedForMode (colourModeIndex, 1);
} // namespace modes

class EngineRig
{
public:
    explicit EngineRig (int sampleRate = 48000, std::uint32_t seed = 1,
                        InstructionSet instructionSet = ReverbEngine::defaultInstructionSet())
        : engine (std::make_unique<ReverbEngine> (instructionSet))
    {
        engine->startUp (sampleRate);
        engine->reseed (seed);
    }

    ReverbEngine& operator*() { return *engine; }
    ReverbEngine* operator->() { return engine.get(); }

    // The three parameters are set in this order: reverb, shift, colour. The values are meant to
    // come from the modes namespace.
    void setModes (float reverb, float shift, float colour)
    {
        engine->setParameter (reverbModeIndex, reverb);
        engine->setParameter (shiftModeIndex, shift);
        engine->setParameter (colourModeIndex, colour);
    }

    // Flow `index` in FlowDescription's numbering.
    void selectFlow (int index) { corvane::selectFlow (*engine, index); }

    // Runs `input` through in host buffers of `bufferSize` samples.
    Stereo process (const Stereo& input, int bufferSize = 512)
    {
        // Output is zero-filled to the input's length, and each buffer writes to the same offset
        // it reads from.
        Stereo out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
        // The last buffer is whatever remains. For example, 1000 samples at 512 give buffers of
        // 512 and 488.
        for (size_t start = 0; start < input.size(); start += (size_t) bufferSize)
        {
            const int n = (int) std::min ((size_t) bufferSize, input.size() - start);
            engine->processSamples (input.left.data() + start, input.right.data() + start,
                                    out.left.data() + start, out.right.data() + start, n);
        }
        return out;
    }

    // Feeds zeros, so the result is only what the engine still produces from earlier input, such
    // as a tail.
    Stereo silence (size_t length) { return process (Stereo { std::vector<float> (length), std::vector<float> (length) }); }

private:
    std::unique_ptr<ReverbEngine> engine; // large: keep it off the stack
};

// Only the first burstLength samples are noise, scaled by level; the rest stay zero. A burst
// longer than totalLength is cut off there. The fixed default seed makes every call with the same
// arguments return the same burst.
inline Stereo noiseBurst (size_t burstLength, size_t totalLength, std::uint32_t seed = 5, float level = 0.5f)
{
    RandomSource r (seed);
    Stereo s { std::vector<float> (totalLength), std::vector<float> (totalLength) };
    for (size_t i = 0; i < burstLength && i < totalLength; ++i)
    {
        s.left[i] = level * (float) (r.nextUnit() * 2.0 - 1.0);
        s.right[i] = level * (float) (r.nextUnit() * 2.0 - 1.0);
    }
    return s;
}

// Covers the half-open range [from, to), with to clamped to the vector's size, so the default
// covers everything. The sum is kept in double. An empty or reversed range returns 0 instead of
// dividing by zero.
inline double rms (const std::vector<float>& s, size_t from = 0, size_t to = (size_t) -1)
{
    to = std::min (to, s.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * s[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

// Returns 0 on an empty range. A NaN sample never raises p, because std::max (p, NaN) keeps p; use
// allFinite to catch NaNs.
inline float peak (const std::vector<float>& s, size_t from = 0, size_t to = (size_t) -1)
{
    to = std::min (to, s.size());
    float p = 0.0f;
    for (size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (s[i]));
    return p;
}

// Stops at the first NaN or infinity in either channel.
inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

} // namespace corvane::test
