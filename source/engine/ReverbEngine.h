#pragma once

#include "engine/EngineParameters.h"
#include "engine/FrameKernels.h"
#include "engine/SignalFlow.h"
#include "engine/components/DelayLine.h"
#include "engine/components/DiffusionNetwork.h"
#include "engine/components/Float4.h"
#include "engine/components/FirstOrderFilter.h"
#include "engine/components/OnePoleLowpass.h"
#include "engine/components/PitchShifter.h"
#include "engine/components/RandomSource.h"
#include "engine/components/SmoothedValue.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace corvane
{

// The reverb: twelve controls, the 16-sample block frame with the
// equal-power wet/dry mix, and 24 signal flows that share one set of
// components. Pitch shifters sit in the feedback path, so every pass through
// the loop shifts and filters the tail once more.
//
// Single-threaded: the owner serialises parameter changes, rate changes and
// processing. Memory is obtained at construction and at rate changes only.
class ReverbEngine
{
public:
    static constexpr int blockLength = 16;
    static_assert (blockLength == FrameKernels::blockLength);
    static constexpr int minSampleRate = 8000;
    static constexpr int maxSampleRate = 384000;

    // One audio block of one channel, aligned for four-wide arithmetic.
    struct alignas (16) Block
    {
        std::array<float, blockLength> samples {};
        float* data() noexcept { return samples.data(); }
        const float* data() const noexcept { return samples.data(); }
        float& operator[] (int i) noexcept { return samples[i]; }
        float operator[] (int i) const noexcept { return samples[i]; }
    };

    // The engine runs its vector kernels with `instructionSet`, chosen once
    // here; every set gives the same bits.
    explicit ReverbEngine (InstructionSet instructionSet = defaultInstructionSet());
    ReverbEngine (const ReverbEngine&) = delete;
    ReverbEngine& operator= (const ReverbEngine&) = delete;

    // The set engines are built with unless told otherwise: the best this
    // processor runs. Tests set another to compare the sets' output.
    static InstructionSet defaultInstructionSet() noexcept;
    static void setDefaultInstructionSet (InstructionSet set) noexcept;

    InstructionSet getInstructionSet() const noexcept { return instructionSet; }

    //==============================================================================
    // Controls, in normalised values 0..1.

    float getParameter (int index) const noexcept;
    void setParameter (int index, float normalised) noexcept;
    float normalisedDefault (int index) const noexcept;

    //==============================================================================
    // Start-up, rate and reset.

    // The rate the plug-in starts at, before the host's.
    static constexpr int startUpRate = 48000;

    // Brings a new engine to the plug-in's starting state: every control at
    // its default at startUpRate, then `rate` as any later rate change, so an
    // engine started at a rate is the one the plug-in runs at that rate.
    // Until then the engine runs its own starting values at 44.1 kHz.
    void startUp (int rate = startUpRate);

    // Hz. Rates outside 8 kHz .. 384 kHz are ignored. A new rate clears the audio state.
    void setSampleRate (int rate);
    // Silences every delay, filter, network and shifter; settings, the block
    // grid and the gliding delay times carry on.
    void clear() noexcept;
    // Restarts the modulators' random decisions from `seed` and the shifters'
    // grain offsets from their fixed start, for reproducible renders: after
    // it, an engine that has run draws what a fresh one draws.
    void reseed (std::uint32_t seed) noexcept;

    //==============================================================================
    // Audio. Any output pointer may equal any input pointer. The wet signal
    // trails the dry by 16 samples.
    void processSamples (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    //==============================================================================
    // Sleep (EngineSleep.cpp). Once the input and the loop's signals (the wet
    // block before the mix and the returns) have all stayed below
    // sleepThreshold for quietSecondsToSleep, and for at least the longest
    // delay any line can be read at, the engine falls asleep: the mix goes on
    // with a silent wet signal, the networks, shifters, delays and filters
    // stop, and each block only steps what keeps time (modulators and their
    // random decisions, glides, grain clocks and offset draws) exactly as
    // running would, and silences a bounded share of the delay memories.
    // The first block whose input reaches the threshold wakes it, and that
    // block runs the flow as if it had never stopped.
    static constexpr float sleepThreshold = 1.0e-6f; // -120 dBFS
    static constexpr double quietSecondsToSleep = 0.5;
    // Memory silenced per block while asleep: a small fraction of a playing
    // block's cost (the whole memory takes about a third of a second at 48 kHz).
    static constexpr std::int64_t wipeSamplesPerBlock = 256;

    // On by default; tests switch it off to compare with an engine that never sleeps.
    void setSleepingAllowed (bool allowed) noexcept { sleepingAllowed = allowed; }
    bool isSleepingAllowed() const noexcept { return sleepingAllowed; }
    bool isAsleep() const noexcept { return asleep; }
    // Samples output asleep since construction.
    std::uint64_t getSleptSamples() const noexcept { return sleptSamples; }
    // Quiet blocks in a row needed to fall asleep at this rate, and the ones counted.
    std::int64_t getQuietBlocksToSleep() const noexcept { return quietBlocksToSleep; }
    std::int64_t getQuietBlocks() const noexcept { return quietBlocks; }
    // The farthest back, in samples, any line of any flow can read at this
    // rate (at full size, deepest modulation and widest jitter).
    std::int64_t longestReadSamples() const noexcept;
    // Whether the delay memories are silent again since the engine fell asleep.
    bool isMemoryWiped() const noexcept { return wipeLine >= numMemoryLines; }

    //==============================================================================
    // State, for the owner and for tests.

    const FlowDescription& getFlow() const noexcept { return flow; }
    int getAlgorithmIndex() const noexcept { return algorithmIndex; }
    std::int32_t getReverbMode() const noexcept { return reverbMode; }
    std::int32_t getShiftMode() const noexcept { return shiftMode; }
    std::int32_t getColourMode() const noexcept { return colourMode; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getLowCutFloor() const noexcept { return lowCutFloor; }
    float getWetGain() const noexcept { return wetGain; }
    float getDryGain() const noexcept { return dryGain; }
    float getFeedbackGain() const noexcept { return feedbackGain; }
    float getHighCutCoefficient() const noexcept { return highCutCoefficient; }
    const FirstOrderDesign& getLowCutDesign() const noexcept { return lowCutDesign; }
    const EngineParameter& getRecord (int index) const noexcept { return parameters[index]; }
    int getBlockPosition() const noexcept { return blockPos; }
    float getDelayTimeTarget (int t) const noexcept { return delayTimeTargets[t]; }
    float getDelayTime (int line) const noexcept { return delayTimeSmoothers[line].getValue(); }
    const PitchShifter& getPitchShifter (int k) const noexcept { return pitchShifters[k]; }
    const DiffusionNetwork& getNetwork (int k) const noexcept { return networks[k]; }
    const DelayLine& getDelayLine (int k) const noexcept { return delayLines[k]; }
    const FirstOrderSection& getEmphasis (int k) const noexcept { return preEmphasis[k]; }
    const FirstOrderSection& getLowCut (int channel) const noexcept { return channel == 0 ? lowCutLeft : lowCutRight; }
    const OnePoleLowpass& getHighCut (int channel) const noexcept { return channel == 0 ? highCutLeft : highCutRight; }
    const Block& getReturn (int k) const noexcept { return k == 0 ? feedback1 : feedback2; }
    // Block steps run since construction.
    std::uint64_t getBlockCount() const noexcept { return blockCount; }
    // Number of times a return that was not finite made the engine clear itself.
    std::uint32_t getNonFiniteClears() const noexcept { return nonFiniteClears; }

private:
    // Controls to settings (ControlSettings.cpp): what a control's new engine
    // value sets, and the flow the modes choose.
    void parameterChanged (int index) noexcept;
    void selectAlgorithm() noexcept;
    void updateDelayTimeTargets() noexcept;

    // The block frame (BlockFrame.cpp) and the flows' composable steps (SignalFlows.cpp).
    void mixSamples (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count) noexcept;
    void runBlockStep (const FlowDescription& flow) noexcept;
    void stereoBlockStep (const FlowDescription& flow) noexcept;
    void monoBlockStep (const FlowDescription& flow) noexcept;
    void stereoInputStage() noexcept;
    void monoInputStage() noexcept;
    void stereoConditioning() noexcept { (this->*pairedFilters.conditioning)(); }
    void monoConditioning() noexcept;
    void stereoDeEmphasis (Block& left, Block& right) noexcept { (this->*pairedFilters.deEmphasis) (left, right); }
    // The left and right channels' filters run as the two lanes of a vector,
    // instantiated for the engine's set.
    struct PairedFilters
    {
        void (ReverbEngine::*conditioning)() noexcept;
        void (ReverbEngine::*deEmphasis) (Block& left, Block& right) noexcept;
    };
    static PairedFilters pairedFiltersFor (InstructionSet set) noexcept;
    template <typename V>
    void stereoConditioningAsPair() noexcept;
    template <typename V>
    void stereoDeEmphasisAsPair (Block& left, Block& right) noexcept;
    // A network the block step runs, and whether its stages read linearly.
    struct NetworkRead
    {
        int network;
        bool linear;
    };
    // A free delay line's step: `line` glides to target `target`, is written
    // from `in` and read into `out`.
    struct DelayCall
    {
        int line;
        int target;
        const Block* in;
        Block* out;
    };
    // A free delay line's read of the block. Where the line's delay is at
    // least a block long, the read does not wait for the block's write: it
    // runs early, with the networks' reads, into a block of its own.
    struct TapStep
    {
        BlockRead read;
        bool early = false;
    };
    static constexpr int maxTapsPerBlock = 4;
    // Steps the glides and modulators of the networks and the delay times of
    // the taps, and runs every read that depends on earlier blocks only.
    void beginNetworks (const NetworkRead* calls, int count, const DelayCall* taps, int numTaps, bool linearTaps) noexcept;
    // The taps' writes, then the reads beginNetworks left (steps[i] is
    // calls[i]'s step there).
    void runDelays (const DelayCall* calls, TapStep* steps, int count, bool linearRead) noexcept;
    void shiftStep (int shifter, const Block& in, Block& out) noexcept;
    void rotate (const Block& a, const Block& b, Block& x, Block& y) noexcept;
    void stereoReturnStage (PitchFlow pitchFlow) noexcept;
    void clearIfNotFinite() noexcept;

    // Longest read of a shifter: 163.1 ms window + 5 ms base delay (+ jitter);
    // longest free delay: 86.3 ms. The lines are sized for them, and the
    // quiet time before sleep covers them.
    static constexpr double longestShifterReadSeconds = 0.1681;
    static constexpr double longestFreeDelaySeconds = 0.0863;

    // Sleep (EngineSleep.cpp).
    // Whether any sample of a block reaches sleepThreshold (a NaN does).
    // Compared as integers, so that the loop runs several samples at a time.
    static bool reachesSleepThreshold (const float* block) noexcept
    {
        std::uint32_t threshold, reached = 0;
        std::memcpy (&threshold, &sleepThreshold, sizeof threshold);
        for (int i = 0; i < blockLength; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, block + i, sizeof bits);
            reached |= (bits & 0x7fffffffu) >= threshold ? 1u : 0u;
        }
        return reached != 0;
    }
    static constexpr int numMemoryLines = 4 + 2 + 6 * DiffusionNetwork::maxStages;
    bool stagedInputReachesThreshold() const noexcept;
    bool wakes() const noexcept;
    // What keeps time in a flow, in the order its block step runs it: the
    // networks, the free delays' glides (line, target), the shifters.
    struct SleepPlan
    {
        std::array<int, 6> networks {};
        int numNetworks = 0;
        std::array<std::array<int, 2>, 4> glides {};
        int numGlides = 0;
        int numShifters = 0;
        bool stereo = false; // both square waves flip, not only the left
    };
    static SleepPlan makeSleepPlan (const FlowDescription& flow) noexcept;
    const SleepPlan& sleepPlanFor (const FlowDescription& flow) noexcept; // kept while the flow stays
    void sleepBlockStep (const FlowDescription& flow) noexcept;
    void sleepBlocks (const FlowDescription& flow, int count) noexcept;
    void skipNetworks (const SleepPlan& plan, int count) noexcept;
    void countQuietBlock (bool inputReached) noexcept;
    void fallAsleep() noexcept;
    void wipeSomeMemory (std::int64_t budget) noexcept;
    DelayLine* memoryLine (int index) noexcept;
    void updateQuietBlocksToSleep() noexcept;

    void sizeLinesForRate();

    // Members in construction order.
    InstructionSet instructionSet;
    FrameKernels kernels = frameKernelsFor (instructionSet); // the frame's and the glue's, for instructionSet
    PairedFilters pairedFilters = pairedFiltersFor (instructionSet);
    std::array<EngineParameter, numParameters> parameters;
    FirstOrderSection lowCutLeft, lowCutRight;
    std::array<PitchShifter, 2> pitchShifters;
    OnePoleLowpass highCutLeft, highCutRight;
    std::array<FirstOrderSection, 4> preEmphasis;
    std::array<FirstOrderSection, 4> deEmphasis;
    RandomSource random;
    std::array<DiffusionNetwork, 6> networks;
    std::array<DelayLine, 4> delayLines;
    std::array<SmoothedValue, 4> delayTimeSmoothers;
    const DelayKernels& delayKernels;
    // The delayed reads of every network a block runs, between beginNetworks and their endBlock.
    std::array<BlockRead*, 6 * DiffusionNetwork::maxStages + maxTapsPerBlock> networkReads;
    std::array<TapStep, maxTapsPerBlock> tapSteps;
    std::array<Block, maxTapsPerBlock> earlyTapReads;
    float denormalBiasLeft = 1e-15f;
    float denormalBiasRight = 1e-15f;
    Block stageLeft, stageRight, workLeft, workRight, feedback1, feedback2, workTemp;

    float sampleRate = 44100.0f;
    float smoothingTimeMs = 200.0f;
    float lowCutFloor = 30.0f;
    float delayTimeSmoothing = 0.0f;
    std::array<float, 6> delayTimeTargets {};
    FlowDescription flow = FlowDescription::fromIndex (0);
    std::int32_t algorithmIndex = 0; // flow's index, as reported
    std::int32_t reverbMode = 0, shiftMode = 0, colourMode = 0;
    std::int32_t blockPos = 0;
    float wetGain = 0.0f, dryGain = 1.0f, feedbackGain = 0.0001f;
    float highCutCoefficient = 1.0f;
    FirstOrderDesign lowCutDesign;
    std::uint64_t blockCount = 0;
    std::uint32_t nonFiniteClears = 0;

    bool sleepingAllowed = true;
    bool asleep = false;
    bool loudWrite = false; // this block wrote a sample at the threshold into a delay or shifter memory
    std::int64_t quietBlocks = 0;
    std::int64_t quietBlocksToSleep = 0;
    // Where the wipe of the delay memories goes on: line (memoryLine's
    // numbering) and sample. Past the last line, every memory is silent.
    int wipeLine = numMemoryLines;
    std::int64_t wipeSample = 0;
    std::uint64_t sleptSamples = 0;
    FlowDescription sleepPlanFlow = flow;
    SleepPlan sleepPlan = makeSleepPlan (flow);
};

} // namespace corvane
