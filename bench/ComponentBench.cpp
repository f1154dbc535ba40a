// Cost of each component's block operation, per 16-sample block.
#include "engine/components/DelayLine.h"
#include "engine/components/DiffusionNetwork.h"
#include "engine/components/PitchShifter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace corvane;

namespace
{
// Every benchmark in this file times blocks of exactly this length, and each block function below
// is called with it.
constexpr int blockLength = 16;

// Seed 99 is fixed, so every benchmark and every run gets the same input. One block is made once
// and then fed again on each iteration.
std::vector<float> noiseBlock()
{
    RandomSource r (99);
    std::vector<float> v (blockLength);
    for (auto& x : v)
        x = static_cast<float> (r.nextUnit() - 0.5);
    return v;
}

// The delay of 3000.37 samples has a fractional part, so the interpolating read is exercised, not
// a whole-sample one. It fits inside the 4096-sample line. `linear` picks allpassBlockLinear
// instead of allpassBlock.
void delayLineAllpassStage (benchmark::State& state, bool linear)
{
    DelayLine line (4096);
    auto in = noiseBlock();
    std::vector<float> out (blockLength);
    for (auto _ : state)
    {
        if (linear)
            line.allpassBlockLinear (in.data(), out.data(), blockLength, 3000.37f, 0.7f);
        else
            line.allpassBlock (in.data(), out.data(), blockLength, 3000.37f, 0.7f);
        // Moves the line on by one block per iteration, as a caller does between blocks, so
        // iterations do not keep working at the same position.
        line.advance (blockLength);
        // Stops the compiler from dropping the block work because its output is never read.
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations());
}

// Eight delay times are given, enough for the eight-stage captures below. The four-stage captures
// run the same settings with `stages` set to 4.
void diffusionNetwork (benchmark::State& state, int stages, bool linear)
{
    const float delaysMs[] = { 90.6f, 98.0f, 106.2f, 115.2f, 125.0f, 135.6f, 147.2f, 159.4f };
    RandomSource random;
    DiffusionNetwork network (random);
    network.setSampleRate (48000.0f);
    network.setNumStages (stages);
    network.setDelayTimes (delaysMs);
    network.setSizeImmediate (0.55f);
    network.setDiffusion (0.91f);
    network.setModRate (0.5f);
    network.setRateSpread (1.0491f);
    network.setModDepth (0.9f);
    auto in = noiseBlock();
    std::vector<float> out (blockLength);
    for (auto _ : state)
    {
        if (linear)
            network.processBlockLinear (in.data(), out.data(), blockLength);
        else
            network.processBlock (in.data(), out.data(), blockLength);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations());
}

// Each block is written into the shifter's input line before process() and the line is advanced
// only afterwards. The loop keeps this order on every iteration.
void pitchShifterVoice (benchmark::State& state)
{
    PitchShifter shifter;
    shifter.setSampleRate (48000.0f);
    shifter.setBufferLength (16300);
    shifter.setJitter (3.0f);
    shifter.setWindowLength (149.25f);
    shifter.setShift (7.0f);
    auto in = noiseBlock();
    std::vector<float> out (blockLength);
    for (auto _ : state)
    {
        shifter.getInputLine().writeBlock (in.data(), blockLength);
        shifter.process (out.data(), blockLength);
        shifter.getInputLine().advance (blockLength);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations());
}
} // namespace

// Items are 16-sample blocks: time per iteration is the cost of one block.
BENCHMARK_CAPTURE (delayLineAllpassStage, allpassInterpolated, false);
// BENCHMARK_CAPTURE passes its trailing arguments to the function and appends the given name.
// Interpolated and linear variants therefore sit side by side under one function name.
BENCHMARK_CAPTURE (delayLineAllpassStage, linear, true);
BENCHMARK_CAPTURE (diffusionNetwork, fourStages, 4, false);
BENCHMARK_CAPTURE (diffusionNetwork, fourStagesLinear, 4, true);
BENCHMARK_CAPTURE (diffusionNetwork, eightStages, 8, false);
BENCHMARK_CAPTURE (diffusionNetwork, eightStagesLinear, 8, true);
BENCHMARK (pitchShifterVoice);
