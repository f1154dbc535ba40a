#pragma once

#include "engine/components/DelayLine.h"
#include "engine/components/Float4.h"
#include "engine/components/GrainReads.h"
#include "engine/components/GrainWindow.h"
#include "engine/components/PhaseJump.h"
#include "engine/components/SmoothedValue.h"

#include <array>
#include <cstdint>

namespace corvane
{

// Delay-line granular pitch shifter. The input is written into its own line;
// two grains, half a sweep apart, read it back through a delay that slides
// across a window of about 150 ms at the speed giving the requested ratio,
// each faded with a half-sine window (their squares sum to 1). At the end of
// a sweep a grain jumps back and takes a new random offset. Run with the
// sweep inverted, each grain plays its material backwards.
class PitchShifter
{
public:
    PitchShifter();

    PitchShifter (const PitchShifter&) = delete;
    PitchShifter& operator= (const PitchShifter&) = delete;

    void setSampleRate (float newSampleRate) noexcept;
    void setBlockSize (int n) noexcept;
    void setReverse (bool playBackwards) noexcept;
    void setShift (float semitones) noexcept;
    void setWindowLength (float ms) noexcept;
    void setJitter (float ms) noexcept;
    void setSmoothingTime (float ms) noexcept;
    void setBufferLength (std::int64_t n) { inputLine.setLength (n); }
    // Chooses the vector kernels; every set gives the same bits. Until told,
    // the shifter runs the best set of this processor.
    void setInstructionSet (InstructionSet set) noexcept;

    // Silences the input and restarts the grains at phases 0 and 0.5; the
    // offsets, the generator and the glides carry on.
    void clear() noexcept;
    // Puts the grain-offset generator back where construction leaves it, so
    // that reproducible renders draw the same offsets however long the
    // shifter has run before.
    void restartOffsets() noexcept { seed = initialSeed; }

    // n samples into output. Reads the input line but neither
    // writes it nor moves its write position: the caller writes the block
    // first and advances afterwards. Blocks longer than the line's
    // maxBlockLength are rendered as consecutive blocks of that length.
    void process (float* output, int n) noexcept;

    // What process (output, n) does to the glides, the grains' phases and
    // offsets and the offset generator, without reading the line or writing
    // any output: the same values and draws, at a fraction of the cost.
    void skip (int n) noexcept;

    DelayLine& getInputLine() noexcept { return inputLine; }
    const DelayLine& getInputLine() const noexcept { return inputLine; }

    // The grains' settings and state.
    struct Voice
    {
        float jitterMs = 0.0f, jitterSamples = 0.0f;
        float baseDelayMs = 0.0f, baseDelaySamples = 0.0f;
        float shiftSemitones = 0.0f;
        float windowMs = 0.0f;
        float windowSamples = 0.0f;
        float direction = 1.0f;          // +1 forward grains, -1 reversed
        float ratePerSecond = 0.0f;
        float phaseIncrement = 0.0f;     // per sample
        float smoothingCoefficient = 0.0f;
        std::array<float, 2> grainPhase { 0.0f, 0.5f };
        std::array<float, 2> grainOffset { 0.0f, 0.0f }; // samples
        SmoothedValue windowSmoother, delaySmoother;
    };

    const Voice& getVoice() const noexcept { return voice; }
    std::int32_t getSeed() const noexcept { return seed; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    struct Sweep;

    void renderGrains (const Sweep&, std::int64_t position, float top, float window, float* output, int n) const noexcept;

    void updateRate() noexcept;
    void updateSmoothing() noexcept;
    float msToSamples (float ms) const noexcept { return ms * sampleRate * 0.001f; }
    float nextOffset (float jitterSamples) noexcept;
    void sweepGrains (int n, Sweep& sweep) noexcept;
    void stepGrainClock (float& phase, float& offset, float increment) noexcept;
    void sweepWithJumps (int grain, int n, Sweep& sweep) noexcept;
    void advanceGrain (int grain, int n) noexcept;

    float sampleRate = 22000.0f;
    float blockLength = 16.0f;
    float smoothingMs = 200.0f;
    static constexpr std::int32_t initialSeed = 1235;
    std::int32_t seed = initialSeed;
    Voice voice;
    // The grain clocks' one-step jumps while the engine sleeps.
    std::array<PhaseJump, 2> grainJumps;
    DelayLine inputLine { 8192 };
    GrainReads::Steady steadyReads = nullptr;
    GrainWindow::Gains windowGains = nullptr;
};

} // namespace corvane
