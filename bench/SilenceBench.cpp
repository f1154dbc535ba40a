// Block cost before, during and long after a noise burst, per signal flow,
// at 48 kHz in host buffers of 512 samples, in microseconds per block. Once
// the tail has decayed to silence the cost must be what it was before the
// burst: a loop that settled on subnormal numbers would run several times
// slower there. The engine runs without flush-to-zero, as it would in a host
// that leaves the floating-point mode alone.
//
//   before: a fresh engine fed silence
//   during: fed noise throughout
//   after:  0.5 s of noise, then 60 s of silence, then timed on silence
//           (tail_dBFS: the output peak over the last second of those 60 s)
//
// after_vs_before is the ratio of the two costs on silence; the benchmark's
// own time column is the three blocks together.
#include "engine/FlowSelection.h"
#include "engine/ReverbEngine.h"
#include "engine/components/RandomSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace corvane;

namespace
{
constexpr int sampleRate = 48000;
constexpr int hostBuffer = 512;

enum Phase
{
    before = 0,
    during = 1,
    after = 2
};

std::unique_ptr<ReverbEngine> makeEngine (int flowIndex)
{
    auto engine = std::make_unique<ReverbEngine>();
    engine->setSampleRate (sampleRate);
    for (int i = 0; i < numParameters; ++i)
        engine->setParameter (i, engine->normalisedDefault (i));
    selectFlow (*engine, flowIndex);
    engine->setParameter (feedbackIndex, 0.7f);
    engine->reseed (1);
    return engine;
}

struct Block
{
    std::vector<float> left = std::vector<float> (hostBuffer), right = std::vector<float> (hostBuffer);
};

void fillNoise (Block& block, RandomSource& random)
{
    for (int i = 0; i < hostBuffer; ++i)
    {
        block.left[(size_t) i] = static_cast<float> (random.nextUnit() - 0.5);
        block.right[(size_t) i] = static_cast<float> (random.nextUnit() - 0.5);
    }
}

float peakOf (const Block& block)
{
    float peak = 0.0f;
    for (int i = 0; i < hostBuffer; ++i)
        peak = std::max ({ peak, std::abs (block.left[(size_t) i]), std::abs (block.right[(size_t) i]) });
    return peak;
}

void blockCostAroundBurst (benchmark::State& state)
{
    const int flowIndex = static_cast<int> (state.range (0));
    std::unique_ptr<ReverbEngine> engines[] = { makeEngine (flowIndex), makeEngine (flowIndex), makeEngine (flowIndex) };

    Block in, out, silence;
    RandomSource random (7);

    // The 'after' engine: the burst, then 60 s of silence.
    const int burstBlocks = sampleRate / 2 / hostBuffer;
    const int silentBlocks = 60 * sampleRate / hostBuffer;
    const int lastSecond = silentBlocks - sampleRate / hostBuffer;
    float tailPeak = 0.0f;
    for (int b = 0; b < burstBlocks + silentBlocks; ++b)
    {
        const bool burst = b < burstBlocks;
        if (burst)
            fillNoise (in, random);
        const Block& source = burst ? in : silence;
        engines[after]->processSamples (source.left.data(), source.right.data(), out.left.data(), out.right.data(), hostBuffer);
        if (b - burstBlocks >= lastSecond)
            tailPeak = std::max (tailPeak, peakOf (out));
    }

    // Noise for the 'during' engine is made before timing: a few blocks, reused.
    std::vector<Block> noise (16);
    for (auto& block : noise)
        fillNoise (block, random);

    // The three engines take turns block by block, each timed on its own, so
    // a machine that changes speed during the run changes all three alike.
    using Clock = std::chrono::steady_clock;
    Clock::duration spent[3] {};
    std::int64_t blocks = 0;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 3; ++turn)
        {
            const int phase = (turn + static_cast<int> (blocks % 3)) % 3;
            const Block& source = phase == during ? noise[(size_t) blocks % noise.size()] : silence;
            const auto start = Clock::now();
            engines[phase]->processSamples (source.left.data(), source.right.data(), out.left.data(), out.right.data(), hostBuffer);
            spent[phase] += Clock::now() - start;
            benchmark::DoNotOptimize (out.left.data());
            benchmark::DoNotOptimize (out.right.data());
        }
        ++blocks;
    }

    auto microsecondsPerBlock = [&] (int phase) {
        return std::chrono::duration<double, std::micro> (spent[phase]).count() / static_cast<double> (std::max<std::int64_t> (blocks, 1));
    };
    state.counters["before_us"] = microsecondsPerBlock (before);
    state.counters["during_us"] = microsecondsPerBlock (during);
    state.counters["after_us"] = microsecondsPerBlock (after);
    state.counters["after_vs_before"] = microsecondsPerBlock (after) / microsecondsPerBlock (before);
    state.counters["tail_dBFS"] = tailPeak > 0.0f ? 20.0 * std::log10 (tailPeak) : -999.0;
    state.SetLabel ("flow " + std::to_string (flowIndex));
}
} // namespace

BENCHMARK (blockCostAroundBurst)->DenseRange (0, FlowDescription::count - 1)->ArgName ("flow")->Unit (benchmark::kMicrosecond);
