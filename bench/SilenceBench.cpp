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
#include "BenchEngine.h"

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
using bench::sampleRate;
constexpr int hostBuffer = 512;

enum Phase
{
    before = 0,
    during = 1,
    after = 2
};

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
    std::unique_ptr<ReverbEngine> engines[] = { bench::makeFlowEngine (flowIndex), bench::makeFlowEngine (flowIndex),
                                                bench::makeFlowEngine (flowIndex) };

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

// The cost of a block asleep and of the block that wakes the engine, against
// a playing block of the same flow, at 48 kHz, in nanoseconds per 16-sample
// block:
//
//   play_ns:    fed noise, in host buffers of 512 samples (cost / 32)
//   asleep_ns:  long silent (asleep), the same buffers; asleep_pct is its
//               share of play_ns (the goal: at most 10)
//   play16_ns:  fed noise in host buffers of one block, each timed alone
//               (median), the same way as
//   wake16_ns:  the block that wakes a sleeping engine (median of 100 wakes;
//               wake_max16_ns the largest), so wake_vs_play compares two
//               single blocks timed alike (the goal: at most 1)
//   wake_buffer_vs_play: a host buffer of 512 samples that wakes the engine
//               in its 17th block (median of 100), against the median
//               playing buffer of 512 samples
namespace
{
double medianOf (std::vector<double> v)
{
    std::nth_element (v.begin(), v.begin() + (std::ptrdiff_t) (v.size() / 2), v.end());
    return v[v.size() / 2];
}

void sleepCost (benchmark::State& state)
{
    const int flowIndex = static_cast<int> (state.range (0));
    auto playing = bench::makeFlowEngine (flowIndex);
    auto asleep = bench::makeFlowEngine (flowIndex);
    auto waking = bench::makeFlowEngine (flowIndex);
    asleep->setParameter (feedbackIndex, 0.0f);
    waking->setParameter (feedbackIndex, 0.0f);

    Block out, silence;
    RandomSource random (7);
    std::vector<Block> noise (16);
    for (auto& block : noise)
        fillNoise (block, random);

    // Asleep from the start: a fresh engine's wet is silent.
    for (int b = 0; b < sampleRate / hostBuffer && ! asleep->isAsleep(); ++b)
        asleep->processSamples (silence.left.data(), silence.right.data(), out.left.data(), out.right.data(), hostBuffer);

    using Clock = std::chrono::steady_clock;
    auto nanoseconds = [] (Clock::duration d) { return std::chrono::duration<double, std::nano> (d).count(); };
    constexpr int blockLength = ReverbEngine::blockLength;
    constexpr int blocksPerBuffer = hostBuffer / blockLength;

    double playNs = 0.0, asleepNs = 0.0;
    std::vector<double> play16, wake16, play512, wake512;
    std::int64_t buffers = 0;
    // A quiet wake (-100 dBFS) puts the engine back to sleep within a
    // second or two; its tail is fed in untimed.
    Block whisper, lateWhisper;
    for (int i = 0; i < hostBuffer; ++i)
        whisper.left[(size_t) i] = whisper.right[(size_t) i] = 1.0e-5f * noise[0].left[(size_t) i];
    for (int i = hostBuffer / 2; i < hostBuffer; ++i)
        lateWhisper.left[(size_t) i] = lateWhisper.right[(size_t) i] = whisper.left[(size_t) i];

    for (auto _ : state)
    {
        for (int round = 0; round < 200; ++round)
        {
            for (int k = 0; k < 8; ++k, ++buffers)
            {
                const Block& in = noise[(size_t) buffers % noise.size()];
                auto start = Clock::now();
                playing->processSamples (in.left.data(), in.right.data(), out.left.data(), out.right.data(), hostBuffer);

                const double ns = nanoseconds (Clock::now() - start);
                playNs += ns;
                if (k == 0)
                    play512.push_back (ns);

                start = Clock::now();
                asleep->processSamples (silence.left.data(), silence.right.data(), out.left.data(), out.right.data(), hostBuffer);
                asleepNs += nanoseconds (Clock::now() - start);
                benchmark::DoNotOptimize (out.left.data());
            }

            const Block& in = noise[(size_t) round % noise.size()];
            auto start = Clock::now();
            playing->processSamples (in.left.data(), in.right.data(), out.left.data(), out.right.data(), blockLength);
            play16.push_back (nanoseconds (Clock::now() - start));
            playing->processSamples (in.left.data(), in.right.data(), out.left.data(), out.right.data(), hostBuffer - blockLength);

            // Back to sleep, on the block grid, then the waking block alone.
            for (int b = 0; b < 60 * sampleRate / blockLength && ! waking->isAsleep(); ++b)
                waking->processSamples (silence.left.data(), silence.right.data(), out.left.data(), out.right.data(), blockLength);
            start = Clock::now();
            if (round % 2 == 0)
            {
                waking->processSamples (whisper.left.data(), whisper.right.data(), out.left.data(), out.right.data(), blockLength);
                wake16.push_back (nanoseconds (Clock::now() - start));
            }
            else
            {
                waking->processSamples (lateWhisper.left.data(), lateWhisper.right.data(), out.left.data(), out.right.data(), hostBuffer);
                wake512.push_back (nanoseconds (Clock::now() - start));
            }
            if (waking->isAsleep())
                state.SkipWithError ("the engine did not wake");
        }
    }

    const double perBlock = 1.0 / (static_cast<double> (std::max<std::int64_t> (buffers, 1)) * blocksPerBuffer);
    state.counters["play_ns"] = playNs * perBlock;
    state.counters["asleep_ns"] = asleepNs * perBlock;
    state.counters["asleep_pct"] = 100.0 * asleepNs / playNs;
    state.counters["play16_ns"] = medianOf (play16);
    state.counters["wake16_ns"] = medianOf (wake16);
    state.counters["wake_max16_ns"] = *std::max_element (wake16.begin(), wake16.end());
    state.counters["wake_vs_play"] = medianOf (wake16) / medianOf (play16);
    state.counters["wake_buffer_vs_play"] = medianOf (wake512) / medianOf (play512);
    state.SetLabel ("flow " + std::to_string (flowIndex));
}
} // namespace

BENCHMARK (sleepCost)->DenseRange (0, FlowDescription::count - 1)->ArgName ("flow")->Iterations (1)->Unit (benchmark::kMillisecond);

// The asleep share of sleepCost at other host buffer sizes: the asleep and
// the playing engine fed alternately in buffers of `buffer` samples (1 s of
// audio each time, best of 5), in nanoseconds per 16-sample block.
namespace
{
void sleepCostByBuffer (benchmark::State& state)
{
    const int flowIndex = static_cast<int> (state.range (0));
    const int buffer = static_cast<int> (state.range (1));
    auto playing = bench::makeFlowEngine (flowIndex);
    auto asleep = bench::makeFlowEngine (flowIndex);
    asleep->setParameter (feedbackIndex, 0.0f);

    Block out, silence, in;
    RandomSource random (7);
    fillNoise (in, random);
    for (int b = 0; b < sampleRate / hostBuffer && ! asleep->isAsleep(); ++b)
        asleep->processSamples (silence.left.data(), silence.right.data(), out.left.data(), out.right.data(), hostBuffer);

    using Clock = std::chrono::steady_clock;
    auto timeSecond = [&] (ReverbEngine& engine, const Block& input) {
        const auto start = Clock::now();
        for (int done = 0; done + buffer <= sampleRate; done += buffer)
            engine.processSamples (input.left.data(), input.right.data(), out.left.data(), out.right.data(), buffer);
        benchmark::DoNotOptimize (out.left.data());
        return std::chrono::duration<double, std::nano> (Clock::now() - start).count();
    };
    double playNs = 1e300, asleepNs = 1e300;
    for (auto _ : state)
        for (int round = 0; round < 5; ++round)
        {
            playNs = std::min (playNs, timeSecond (*playing, in));
            asleepNs = std::min (asleepNs, timeSecond (*asleep, silence));
        }
    if (! asleep->isAsleep())
        state.SkipWithError ("the engine woke");

    const double blocks = (double) (sampleRate / buffer * buffer) / ReverbEngine::blockLength;
    state.counters["play_ns"] = playNs / blocks;
    state.counters["asleep_ns"] = asleepNs / blocks;
    state.counters["asleep_pct"] = 100.0 * asleepNs / playNs;
    state.SetLabel ("flow " + std::to_string (flowIndex) + ", buffers of " + std::to_string (buffer));
}
} // namespace

BENCHMARK (sleepCostByBuffer)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, FlowDescription::count - 1, 1), { 16, 17, 32, 64, 512 } })
    ->ArgNames ({ "flow", "buffer" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
