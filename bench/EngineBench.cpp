// Cost of every signal flow at 48 kHz stereo: nanoseconds per stereo sample
// and the realtime factor (seconds of audio per second of one core).
#include "engine/FlowSelection.h"
#include "engine/ReverbEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace corvane;

namespace
{
constexpr int sampleRate = 48000;
constexpr int hostBuffer = 512;

void signalFlow (benchmark::State& state)
{
    // The flow index comes from the DenseRange below, one benchmark per flow.
    const int index = static_cast<int> (state.range (0));

    auto engine = std::make_unique<ReverbEngine>();
    engine->setSampleRate (sampleRate);
    // Every parameter is set to its normalised default first, so the flow chosen next and the
    // feedback after it override those defaults.
    for (int i = 0; i < numParameters; ++i)
        engine->setParameter (i, engine->normalisedDefault (i));
    selectFlow (*engine, index);
    engine->setParameter (feedbackIndex, 0.7f);
    engine->reseed (1);

    RandomSource noise (3);
    std::vector<float> left (hostBuffer), right (hostBuffer);
    // The noise is made once, outside the timed loop, and the same 512-sample buffer is processed
    // on every iteration.
    for (int i = 0; i < hostBuffer; ++i)
    {
        left[(size_t) i] = static_cast<float> (noise.nextUnit() - 0.5) * 0.1f;
        right[(size_t) i] = static_cast<float> (noise.nextUnit() - 0.5) * 0.1f;
    }
    std::vector<float> outLeft (hostBuffer), outRight (hostBuffer);

    for (auto _ : state)
    {
        engine->processSamples (left.data(), right.data(), outLeft.data(), outRight.data(), hostBuffer);
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
    }

    const double samples = static_cast<double> (state.iterations()) * hostBuffer;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    // Dividing by time (kIsRate) and then inverting gives time divided by samples × 1e-9, which is
    // nanoseconds per sample. Example: 512 samples in 5.12 µs gives 5.12e-6 / 512e-9 = 10 ns.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio per second of measured time. Example: 48000 samples (1 s of audio)
    // processed in 0.01 s gives 100.
    state.counters["realtime_x"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    state.SetLabel (std::to_string (index));
}
} // namespace

// Registers flow indices 0 to FlowDescription::count − 1 inclusive.
BENCHMARK (signalFlow)->DenseRange (0, FlowDescription::count - 1)->Unit (benchmark::kMicrosecond);
