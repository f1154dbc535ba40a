// Soak: minutes of audio per signal flow at full feedback, shift -12, 0 and
// +12 semitones, from a half-second noise burst followed by silence. The
// shifting flows run with their grains both backwards and forwards (shift
// modes single/dual and singleReverse/dualReverse share a flow). Every
// output sample must be finite; the peak of each minute is printed, with the
// largest return the loop carried (what the next block feeds back), the
// output's peak and the number of times a return that was not finite made
// the engine clear itself. Exit status 1 when any output was not finite.
//
//   corvane_soak [--minutes M] [--rate HZ] [--flow N] [--jobs N]
//
// Defaults: 10 minutes, 48000 Hz, all 24 flows, one thread per core.
#include "engine/FlowSelection.h"
#include "engine/ReverbEngine.h"
#include "engine/components/RandomSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace corvane;

namespace
{
constexpr int hostBuffer = 512;
constexpr float burstLevel = 0.5f; // -6 dBFS uniform noise
constexpr double burstSeconds = 0.5;

struct Shift
{
    float normalised;
    const char* name;
};
constexpr Shift shifts[] = { { 0.0f, "-12" }, { 0.5f, "  0" }, { 1.0f, "+12" } };

struct Run
{
    int flow = 0;
    int shiftMode = 0;
    int shift = 0;
    std::vector<float> peakPerMinute;
    float largestReturn = 0.0f;
    bool finite = true;
    long long firstNonFinite = -1; // sample index
    std::uint32_t nonFiniteClears = 0;
};

const char* roomName (ReverbMode m)
{
    switch (m)
    {
        case ReverbMode::mono: return "mono";
        case ReverbMode::bigStereo: return "big stereo";
        case ReverbMode::mediumStereo: return "medium stereo";
        case ReverbMode::smallStereo: return "small stereo";
    }
    return "?";
}

const char* pitchName (PitchFlow p)
{
    switch (p)
    {
        case PitchFlow::single: return "single shift";
        case PitchFlow::dual: return "dual shift";
        case PitchFlow::bypass: return "no shift";
    }
    return "?";
}

std::string flowName (int index)
{
    const auto flow = FlowDescription::fromIndex (index);
    return std::string (flow.colour == Colour::dark ? "dark" : "bright") + ", " + roomName (flow.reverbMode) + ", "
           + pitchName (flow.pitchFlow);
}

// Mono feeds back only the first return.
float largestFedBackReturn (const ReverbEngine& engine, FlowDescription flow)
{
    float largest = 0.0f;
    for (int k = 0; k < (flow.reverbMode == ReverbMode::mono ? 1 : 2); ++k)
        for (float x : engine.getReturn (k).samples)
            largest = std::max (largest, std::abs (x));
    return largest;
}

void soak (Run& run, int minutes, int rate)
{
    const auto flow = FlowDescription::fromIndex (run.flow);
    auto engine = std::make_unique<ReverbEngine>();
    engine->startUp (rate);
    selectFlow (*engine, run.flow, run.shiftMode); // the flow's forward or backward grains
    engine->setParameter (feedbackIndex, 1.0f);
    engine->setParameter (shiftIndex, shifts[run.shift].normalised);
    engine->reseed (1);

    RandomSource noise (static_cast<std::uint32_t> (1 + run.flow * 15 + run.shiftMode * 3 + run.shift));
    std::vector<float> inLeft (hostBuffer), inRight (hostBuffer), outLeft (hostBuffer), outRight (hostBuffer);
    const long long samplesPerMinute = 60LL * rate;
    const long long burstSamples = static_cast<long long> (burstSeconds * rate);
    const long long total = samplesPerMinute * minutes;

    run.peakPerMinute.assign ((size_t) minutes, 0.0f);
    for (long long start = 0; start < total; start += hostBuffer)
    {
        const int n = static_cast<int> (std::min<long long> (hostBuffer, total - start));
        for (int i = 0; i < n; ++i)
        {
            const bool burst = start + i < burstSamples;
            inLeft[(size_t) i] = burst ? burstLevel * static_cast<float> (noise.nextUnit() * 2.0 - 1.0) : 0.0f;
            inRight[(size_t) i] = burst ? burstLevel * static_cast<float> (noise.nextUnit() * 2.0 - 1.0) : 0.0f;
        }
        // Block by block, so that every return can be looked at; the output
        // is the same whatever the call sizes.
        for (int b = 0; b < n; b += ReverbEngine::blockLength)
        {
            const int m = std::min (ReverbEngine::blockLength, n - b);
            engine->processSamples (inLeft.data() + b, inRight.data() + b, outLeft.data() + b, outRight.data() + b, m);
            run.largestReturn = std::max (run.largestReturn, largestFedBackReturn (*engine, flow));
        }

        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const float l = outLeft[(size_t) i], r = outRight[(size_t) i];
            if (! std::isfinite (l) || ! std::isfinite (r))
            {
                run.finite = false;
                run.firstNonFinite = start + i;
                run.nonFiniteClears = engine->getNonFiniteClears();
                return;
            }
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
        // Buffers straddle minute boundaries only at rates where 60 s is not
        // a whole number of buffers; the buffer then counts in the earlier minute.
        auto& minutePeak = run.peakPerMinute[(size_t) (start / samplesPerMinute)];
        minutePeak = std::max (minutePeak, peak);
    }
    run.nonFiniteClears = engine->getNonFiniteClears();
}

std::string dB (float peak)
{
    char text[16];
    if (peak <= 0.0f)
        return "  -inf";
    std::snprintf (text, sizeof (text), "%6.1f", 20.0 * std::log10 (peak));
    return text;
}

int argumentValue (int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], name) == 0)
            return std::atoi (argv[i + 1]);
    return fallback;
}
} // namespace

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::printf ("usage: corvane_soak [--minutes M] [--rate HZ] [--flow N] [--jobs N]\n");
            return 0;
        }

    const int minutes = std::max (1, argumentValue (argc, argv, "--minutes", 10));
    const int rate = argumentValue (argc, argv, "--rate", 48000);
    const int onlyFlow = argumentValue (argc, argv, "--flow", -1);
    const int cores = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    const int jobs = std::max (1, argumentValue (argc, argv, "--jobs", cores));
    if (rate < ReverbEngine::minSampleRate || rate > ReverbEngine::maxSampleRate)
    {
        std::fprintf (stderr, "corvane_soak: --rate must be 8000..384000\n");
        return 2;
    }

    // The shift modes that run each pitch flow: grains backwards, then (the
    // "Reverse" modes, two further on) forwards.
    auto shiftModesOf = [] (PitchFlow p) -> std::vector<int> {
        const int backwards = backwardsShiftModeOf (p);
        if (p == PitchFlow::bypass)
            return { backwards };
        return { backwards, backwards + 2 };
    };

    std::vector<Run> runs;
    for (int flow = 0; flow < FlowDescription::count; ++flow)
        if (onlyFlow < 0 || flow == onlyFlow)
            for (int mode : shiftModesOf (FlowDescription::fromIndex (flow).pitchFlow))
                for (int s = 0; s < 3; ++s)
                {
                    Run run;
                    run.flow = flow;
                    run.shiftMode = mode;
                    run.shift = s;
                    runs.push_back (run);
                }

    std::printf ("Soak: %d min per run at %d Hz, feedback 1, from %.1f s of noise at %.0f dBFS; %zu runs on %d threads\n",
                 minutes, rate, burstSeconds, 20.0 * std::log10 (burstLevel), runs.size(), jobs);
    std::fflush (stdout);

    const auto started = std::chrono::steady_clock::now();
    std::atomic<size_t> next { 0 };
    std::atomic<size_t> done { 0 };
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back ([&] {
            for (size_t k; (k = next++) < runs.size();)
            {
                soak (runs[k], minutes, rate);
                std::fprintf (stderr, "\r%zu/%zu runs done", ++done, runs.size());
            }
        });
    for (auto& w : workers)
        w.join();
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::fprintf (stderr, "\n");

    std::printf ("\nPeak per minute (dBFS), minutes 1..%d; largest return and output peak (dBFS); clears = returns not finite\n", minutes);
    int failures = 0;
    int previousFlow = -1;
    for (const auto& run : runs)
    {
        if (run.flow != previousFlow)
            std::printf ("flow %2d (%s)\n", run.flow, flowName (run.flow).c_str());
        previousFlow = run.flow;
        std::printf ("  %-13s shift %s:", parameterTable[shiftModeIndex].modeNames[(size_t) run.shiftMode], shifts[run.shift].name);
        for (float p : run.peakPerMinute)
            std::printf (" %s", dB (p).c_str());
        const float outputPeak = *std::max_element (run.peakPerMinute.begin(), run.peakPerMinute.end());
        std::printf ("  | return %s  output %s  | clears %u", dB (run.largestReturn).c_str(), dB (outputPeak).c_str(), run.nonFiniteClears);
        if (run.finite)
            std::printf ("  | finite\n");
        else
        {
            ++failures;
            std::printf ("  | NOT FINITE at sample %lld (%.3f s)\n", run.firstNonFinite, (double) run.firstNonFinite / rate);
        }
    }

    const double audioSeconds = 60.0 * minutes * (double) runs.size();
    std::printf ("\n%zu runs, %.0f s of audio in %.0f s (%.0fx realtime on %d threads): %s\n", runs.size(), audioSeconds, seconds,
                 audioSeconds / seconds, jobs, failures == 0 ? "all output finite" : "OUTPUT NOT FINITE");
    return failures == 0 ? 0 : 1;
}
