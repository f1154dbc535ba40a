#pragma once

#include "engine/components/DelayKernels.h"
#include "engine/components/DelayLine.h"
#include "engine/components/RandomModulator.h"
#include "engine/components/RandomSource.h"
#include "engine/components/SmoothedValue.h"

#include <array>
#include <cstdint>

namespace corvane
{

// A chain of Schroeder allpass stages in series. Each stage's delay is its
// share of the longest stage, scaled by a gliding size, plus a slow random
// wander; all stages share one gliding allpass coefficient (the diffusion).
// Size, diffusion and depth glide with one-pole smoothers stepped per block.
class DiffusionNetwork
{
public:
    static constexpr int maxStages = 32;

    explicit DiffusionNetwork (RandomSource& randomSource, InstructionSet instructionSet = bestInstructionSet());

    DiffusionNetwork (const DiffusionNetwork&) = delete;
    DiffusionNetwork& operator= (const DiffusionNetwork&) = delete;

    void setSampleRate (float newSampleRate);
    void setBlockSize (int n) noexcept;
    void setNumStages (int n);
    // Stage delays in ms for the active stages; resizes their lines.
    void setDelayTimes (const float* delaysMs);
    void setSize (float s) noexcept;
    void setSizeImmediate (float s) noexcept;
    void setDiffusion (float g) noexcept { diffusionTarget = g; }
    void setModDepth (float ms) noexcept;
    void setModRate (float rateHz) noexcept;
    void setRateSpread (float spread) noexcept;
    void setSmoothingTime (float ms) noexcept;

    // Silences the lines (write positions survive) and snaps the size to its
    // target; modulators and the diffusion and depth glides carry on.
    void clear() noexcept;

    // One block, allpass- or linear-interpolated stages. Input and output may
    // be the same vector; otherwise the input is left unchanged.
    void processBlock (const float* input, float* output, int n) noexcept;
    void processBlockLinear (const float* input, float* output, int n) noexcept;

    // The same for a 16-sample block in two halves, so that the delayed
    // reads of several networks can run together. Every stage reads its line
    // before any stage writes, so the reads depend only on earlier blocks.
    // beginBlock steps the glides and the modulators (which draw random
    // numbers: call it in the order the networks would run) and describes
    // each stage's read in `reads`; it returns their number (the lines'
    // positions move on here). Once the caller has run the reads
    // (kernels().readAllpass, or readLinear when `linear`), endBlock feeds
    // the stages in series from input to output.
    int beginBlock (bool linear, BlockRead** reads) noexcept;

    // What `count` blocks do to the glides and the modulators, without the
    // lines: the same values and the same random draws in the same order,
    // for an owner that does not run the lines while they are silent.
    void skipBlocks (int count) noexcept;
    // Blocks to come before one of the modulators decides at random (draws
    // from the shared source); until then, skipping this network and others
    // in any order gives the same values.
    int blocksBeforeDecision() noexcept;
    void endBlock (const float* input, float* output) noexcept;
    const DelayKernels& kernels() const noexcept { return *delayKernels; }

    int getNumStages() const noexcept { return numStages; }
    std::int32_t getMaxDelay() const noexcept { return maxDelay; }
    float getStageRatio (int i) const noexcept { return stageRatio[i]; }
    float getSize() const noexcept { return size; }
    float getSizeTarget() const noexcept { return sizeTarget; }
    float getDiffusionTarget() const noexcept { return diffusionTarget; }
    float getModRate() const noexcept { return modRate; }
    float getModDepthMs() const noexcept { return modDepthMs; }
    float getSmoothedSize() const noexcept { return sizeSmoother.getValue(); }
    float getSmoothedDiffusion() const noexcept { return diffusionSmoother.getValue(); }
    float getSmoothedDepth() const noexcept { return depthSmoother.getValue(); }
    float getModDepthSamples() const noexcept { return modDepthSamples; }
    float getSmoothingCoefficient() const noexcept { return smoothingCoefficientPerBlock; }
    const DelayLine& getStage (int i) const noexcept { return stages[i]; }
    DelayLine& getStage (int i) noexcept { return stages[i]; }
    const RandomModulator& getModulator (int i) const noexcept { return modulators[i]; }

private:
    float blockRate() const noexcept { return sampleRate / blockLength; }
    void updateModulators() noexcept;
    void updateSmoothingCoefficient() noexcept;
    void resizeLines();
    void bindStages() noexcept;
    void clearActiveLines() noexcept;
    void snapSizeToTarget() noexcept;

    template <bool linear>
    void process (const float* input, float* output, int n) noexcept;
    void stepGlidesAndModulators (float& s, float& g, std::array<float, maxStages>& wander) noexcept;

    RandomSource& random;
    const DelayKernels* delayKernels;

    float sampleRate = 48000.0f;
    float blockLength = 16.0f;
    int numStages = 0;
    float modRate = 0.0f;          // Hz, stage 0; stage i runs at modRate * rateSpread^i
    float modDepthMs = 0.0f;
    float modDepthSamples = 0.0f;
    float rateSpread = 0.0f;
    float diffusionTarget = 0.0f;
    float size = 0.0f;             // fraction of the table delays, 0.1 .. 1
    float sizeTarget = 0.0f;       // samples: maxDelay * size
    std::int32_t maxDelay = 0;     // longest stage delay, samples
    float smoothingMs = 200.0f;
    float smoothingCoefficientPerBlock = 0.0f;

    std::array<float, maxStages> stageRatio {};
    std::array<float, maxStages> stageDelayMs {};
    std::array<DelayLine, maxStages> stages;
    std::array<RandomModulator, maxStages> modulators {};

    SmoothedValue sizeSmoother, diffusionSmoother, depthSmoother;

    // Between beginBlock and endBlock: the diffusion of the block, every
    // stage's read, its delayed signal and where the stage writes. The
    // reads and feeds stay bound to their lines (bindStages) from block to
    // block; only where they point moves.
    float blockDiffusion = 0.0f;
    alignas (16) std::array<std::array<float, BlockRead::length>, maxStages> delayed {};
    std::array<BlockRead, maxStages> stageReads {};
    std::array<StageFeed, maxStages> feeds {};

    // Skipping blocks while the owner sleeps.
    RandomModulator::DriftSideBySide driftModulators;
    std::int32_t decisionFreeBlocks = 0; // blocksBeforeDecision's bound; 0: look again
};

} // namespace corvane
