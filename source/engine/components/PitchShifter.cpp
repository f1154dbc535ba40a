#include "engine/components/PitchShifter.h"

#include "engine/components/Coefficients.h"
#include "engine/components/GrainWindow.h"

#include <algorithm>
#include <cmath>

namespace corvane
{

namespace
{
    // ln 2 / 12: one semitone as a natural-log ratio (+12 gives 1.99995).
    constexpr float semitoneLog = 0.05776f;
    constexpr float twoToMinus31 = 1.0f / 2147483648.0f;

    // Moves floats only, so any set gives the same bits: the widest this
    // build always has.
#if CORVANE_HAS_SSE2
    using PackedFloat4 = SseFloat4;
#else
    using PackedFloat4 = PlainFloat4;
#endif

    // Samples from the write position to where the grain reads.
    inline float grainDelay (float phase, float offset, float top, float window) noexcept
    {
        return (top + offset) - phase * window;
    }

    // One sample of one grain, (1 - f) x[k] + f x[k + 1] at delay k + f from
    // write position p, wrapping around the ring.
    inline float readWrapping (const float* memory, std::int64_t mask, std::int64_t p, float d) noexcept
    {
        const std::int64_t k = static_cast<std::int64_t> (d);
        const float f = d - static_cast<float> (k);
        const std::int64_t a = (k + p) & mask;
        return (1.0f - f) * memory[a] + f * memory[(a + 1) & mask];
    }

    // Whether the first `count` samples of a steady grain (count a multiple
    // of four, above 0) read inside one pass of the ring, including the two
    // samples beyond each tap that a four-wide load brings along, and where
    // that pass starts: (k + p) & mask is then k + p - start. In a steady
    // grain the phases move one way and the offset stays, so the delays are
    // monotonic and the first and the last bound them all. Between +-2^31
    // the vector truncation agrees with the 64-bit conversion; a NaN fails.
    inline bool readsInOnePass (const float* phases, float offset, float top, float window, std::int64_t position,
                                std::int64_t mask, int count, std::int64_t& start) noexcept
    {
        const float first = grainDelay (phases[0], offset, top, window);
        const float last = grainDelay (phases[count - 1], offset, top, window);
        constexpr float limit = 2147483648.0f;
        if (! (first > -limit && first < limit && last > -limit && last < limit))
            return false;

        const std::int64_t lowestRead = static_cast<std::int64_t> (std::min (first, last)) + position - (count - 1);
        const std::int64_t highestRead = static_cast<std::int64_t> (std::max (first, last)) + position + 3;
        start = lowestRead & ~mask;
        return (highestRead & ~mask) == start;
    }
} // namespace

// Both grains across one block, per sample: phase and offset, then the
// window gain. A steady grain has neither ended a sweep nor drawn an offset.
struct PitchShifter::Sweep
{
    static constexpr int capacity = DelayLine::maxBlockLength;

    alignas (16) float phase[2][capacity];
    alignas (16) float offset[2][capacity];
    alignas (16) float gain[2][capacity];
    bool steady[2];
};

void PitchShifter::renderGrains (const Sweep& sweep, std::int64_t position, float top, float window, float* output,
                                 int n) const noexcept
{
    const float* const memory = inputLine.data();
    const std::int64_t mask = inputLine.getMask();

    // Each sum starts from +0, as when both grains were added into a cleared
    // block: 0 + g v turns a -0 into +0.
    int j = 0;
    const int vectorEnd = n & ~3;
    std::int64_t start[2] = { 0, 0 };
    auto inOnePass = [&] (int g) {
        return sweep.steady[g] && readsInOnePass (sweep.phase[g], sweep.offset[g][0], top, window, position, mask, vectorEnd, start[g]);
    };
    if (vectorEnd > 0 && inOnePass (0) && inOnePass (1))
    {
        const GrainReads::SteadyGrain grains[2] = {
            { sweep.phase[0], sweep.gain[0], top + sweep.offset[0][0], position - start[0] },
            { sweep.phase[1], sweep.gain[1], top + sweep.offset[1][0], position - start[1] },
        };
        steadyReads (memory, grains, window, output, vectorEnd);
        j = vectorEnd;
    }
    for (; j < n; ++j)
    {
        const std::int64_t p = (position - j) & mask;
        const float first = readWrapping (memory, mask, p, grainDelay (sweep.phase[0][j], sweep.offset[0][j], top, window));
        const float second = readWrapping (memory, mask, p, grainDelay (sweep.phase[1][j], sweep.offset[1][j], top, window));
        const float sum = 0.0f + sweep.gain[0][j] * first;
        output[j] = sum + sweep.gain[1][j] * second;
    }
}

PitchShifter::PitchShifter()
{
    voice.windowSamples = 4800.0f; // a placeholder until the owner sets the window
    voice.baseDelayMs = 5.0f;
    voice.jitterMs = 3.0f;
    voice.shiftSemitones = 0.05f;
    updateRate();
    updateSmoothing();
    setInstructionSet (bestInstructionSet());
}

void PitchShifter::updateRate() noexcept
{
    if (! (voice.windowSamples >= 1.0f))
    {
        // A window shorter than a sample cannot sweep: the grains stand still.
        voice.ratePerSecond = 0.0f;
        voice.phaseIncrement = 0.0f;
        return;
    }

    const float logRatio = semitoneLog * voice.shiftSemitones;
    const double sweepRatio = std::exp (static_cast<double> (logRatio)) * voice.direction - 1.0;
    voice.ratePerSecond = static_cast<float> (static_cast<double> (sampleRate) * sweepRatio / voice.windowSamples);
    voice.phaseIncrement = voice.ratePerSecond / sampleRate;
}

void PitchShifter::updateSmoothing() noexcept
{
    voice.smoothingCoefficient = smoothingCoefficient (smoothingMs, sampleRate / blockLength);
}

void PitchShifter::setSampleRate (float newSampleRate) noexcept
{
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    voice.windowSamples = std::floor (msToSamples (voice.windowMs));
    updateRate();
    voice.baseDelaySamples = msToSamples (voice.baseDelayMs);
    updateSmoothing();
}

void PitchShifter::setBlockSize (int n) noexcept
{
    if (static_cast<float> (n) == blockLength)
        return;

    blockLength = static_cast<float> (n);
    updateRate();
    updateSmoothing();
}

void PitchShifter::setReverse (bool playBackwards) noexcept
{
    voice.direction = playBackwards ? -1.0f : 1.0f;
    updateRate();
}

void PitchShifter::setShift (float semitones) noexcept
{
    voice.shiftSemitones = semitones;
    updateRate();
    voice.baseDelaySamples = msToSamples (voice.baseDelayMs);
}

void PitchShifter::setWindowLength (float ms) noexcept
{
    voice.windowMs = ms;
    voice.windowSamples = std::floor (msToSamples (ms));
    updateRate();
}

void PitchShifter::setJitter (float ms) noexcept
{
    voice.jitterMs = ms;
    voice.jitterSamples = msToSamples (ms);
}

void PitchShifter::setSmoothingTime (float ms) noexcept
{
    smoothingMs = ms;
    updateSmoothing();
}

void PitchShifter::clear() noexcept
{
    inputLine.clear();
    voice.grainPhase = { 0.0f, 0.5f };
}

float PitchShifter::nextOffset (float jitterSamples) noexcept
{
    // 32-bit linear congruential step; read as signed, the offset covers
    // -jitter .. +jitter.
    seed = static_cast<std::int32_t> (static_cast<std::uint32_t> (seed) * 214013u + 2531011u);
    return static_cast<float> (seed) * twoToMinus31 * jitterSamples;
}

void PitchShifter::setInstructionSet (InstructionSet set) noexcept
{
    steadyReads = GrainReads::steadyFor (set);
    windowGains = GrainWindow::gainsFor (set);
}

void PitchShifter::sweepGrains (int n, Sweep& sweep) noexcept
{
    // Both grains step through the block as if no sweep ended. Rounding keeps
    // each step monotonic, so when a grain's first and last phase lie in
    // [0, 1) every one does: the grain is steady and drew nothing.
    const float increment = voice.phaseIncrement;
    float phase0 = voice.grainPhase[0], phase1 = voice.grainPhase[1];
    const float offset0 = voice.grainOffset[0], offset1 = voice.grainOffset[1];
    int j = 0;
    // Four phases leave together: the window and the reads load them four
    // or eight at a time, which single stores still on their way to memory
    // would hold up.
    for (; j + 4 <= n; j += 4)
    {
        float a[4], b[4];
        for (int k = 0; k < 4; ++k)
        {
            phase0 = phase0 + increment;
            phase1 = phase1 + increment;
            a[k] = phase0;
            b[k] = phase1;
        }
        PackedFloat4::set (a[0], a[1], a[2], a[3]).store (sweep.phase[0] + j);
        PackedFloat4::set (b[0], b[1], b[2], b[3]).store (sweep.phase[1] + j);
        PackedFloat4::broadcast (offset0).store (sweep.offset[0] + j);
        PackedFloat4::broadcast (offset1).store (sweep.offset[1] + j);
    }
    for (; j < n; ++j)
    {
        phase0 = phase0 + increment;
        phase1 = phase1 + increment;
        sweep.phase[0][j] = phase0;
        sweep.phase[1][j] = phase1;
        sweep.offset[0][j] = offset0;
        sweep.offset[1][j] = offset1;
    }

    // A grain that left [0, 1) is swept again sample by sample, grain 0
    // before grain 1, so the offsets are drawn in the order of a sweep of
    // one whole grain after the other.
    auto inside = [] (float phase) { return phase >= 0.0f && phase < 1.0f; };
    for (int g = 0; g < 2; ++g)
    {
        sweep.steady[g] = inside (sweep.phase[g][0]) && inside (sweep.phase[g][n - 1]);
        if (sweep.steady[g])
            voice.grainPhase[g] = sweep.phase[g][n - 1];
        else
            sweepWithJumps (g, n, sweep);
    }
}

inline void PitchShifter::stepGrainClock (float& phase, float& offset, float increment) noexcept
{
    // One sample of a grain's clock: past either end it wraps and the grain
    // takes a new random offset.
    phase = phase + increment;
    if (phase >= 1.0f)
    {
        offset = nextOffset (voice.jitterSamples);
        phase = phase - 1.0f;
    }
    if (! (phase >= 0.0f))
    {
        offset = nextOffset (voice.jitterSamples);
        phase = phase + 1.0f;
    }
}

void PitchShifter::sweepWithJumps (int grain, int n, Sweep& sweep) noexcept
{
    const float increment = voice.phaseIncrement;
    float phase = voice.grainPhase[grain];
    float offset = voice.grainOffset[grain];

    for (int j = 0; j < n; ++j)
    {
        stepGrainClock (phase, offset, increment);
        sweep.phase[grain][j] = phase;
        sweep.offset[grain][j] = offset;
    }

    voice.grainPhase[grain] = phase;
    voice.grainOffset[grain] = offset;
}

void PitchShifter::advanceGrain (int grain, int n) noexcept
{
    // sweepWithJumps without the per-sample record. A steady grain in
    // sweepGrains takes the same steps and draws nothing, so this equals
    // both of its paths.
    const float increment = voice.phaseIncrement;
    float phase = voice.grainPhase[grain];
    if (const auto jumped = grainJumps[(size_t) grain].after (phase, increment, n))
    {
        // No wrap on the way, so no offset is drawn.
        voice.grainPhase[grain] = *jumped;
        return;
    }
    float offset = voice.grainOffset[grain];
    for (int j = 0; j < n; ++j)
    {
        stepGrainClock (phase, offset, increment);
    }
    voice.grainPhase[grain] = phase;
    voice.grainOffset[grain] = offset;
}

void PitchShifter::skip (int n) noexcept
{
    // The glides step once per call, as in process; grain 0 sweeps before
    // grain 1 within each of process's chunks, so the offsets are drawn in
    // the same order.
    voice.windowSmoother.smoothTowards (voice.windowSamples, voice.smoothingCoefficient);
    voice.delaySmoother.smoothTowards (voice.baseDelaySamples, voice.smoothingCoefficient);
    for (int start = 0; start < n; start += Sweep::capacity)
    {
        const int count = std::min (n - start, Sweep::capacity);
        advanceGrain (0, count);
        advanceGrain (1, count);
    }
}

void PitchShifter::process (float* output, int n) noexcept
{
    const float window = voice.windowSmoother.smoothTowards (voice.windowSamples, voice.smoothingCoefficient);
    const float baseDelay = voice.delaySmoother.smoothTowards (voice.baseDelaySamples, voice.smoothingCoefficient);
    const float top = baseDelay + window;

    for (int start = 0; start < n; start += Sweep::capacity)
    {
        const int count = std::min (n - start, Sweep::capacity);

        Sweep sweep;
        sweepGrains (count, sweep);
        windowGains (sweep.phase[0], sweep.gain[0], count);
        windowGains (sweep.phase[1], sweep.gain[1], count);
        renderGrains (sweep, (inputLine.getWriteIndex() - start) & inputLine.getMask(), top, window, output + start, count);
    }
}

} // namespace corvane
