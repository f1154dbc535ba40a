#include "engine/TailEstimate.h"

#include "engine/RoomTables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace corvane
{

namespace
{
    constexpr double decadesFor90dB = 4.5;

    // Delay through one shifter: its base delay plus half a window, on average.
    constexpr double shifterDelayMs = 5.0 + 163.1 / 2.0;

    const RoomTables::NetworkShape& shapeOf (int network) { return RoomTables::networkShapes[(size_t) network]; }

    double networkPassMs (int network, double size)
    {
        const auto& shape = shapeOf (network);
        double sum = 0.0;
        for (int i = 0; i < shape.numStages; ++i)
            sum += shape.stageMs[(size_t) i];
        return sum * size;
    }

    // An allpass stage with coefficient g keeps ringing: its recirculation
    // falls by g per round trip of its delay. The longest stage rings longest.
    double networkRingMs (int network, double size, double g)
    {
        const auto& shape = shapeOf (network);
        const double longest = shape.stageMs[(size_t) shape.numStages - 1] * size;
        const double roundTrips = g > 1e-6 ? decadesFor90dB / -std::log10 (g) : 0.0;
        return longest * (1.0 + roundTrips);
    }

    struct Path
    {
        std::vector<int> loopNetworks;   // inside the feedback loop
        std::vector<int> outputNetworks; // after the tap, outside the loop
        double loopDelayMs = 0.0;        // free delays in the loop, at full size
    };

    Path monoPath (bool bypass)
    {
        using RoomTables::mono;
        Path path;
        path.loopNetworks.assign (mono.series.begin(), mono.series.end());
        path.outputNetworks = { mono.outputLeft };
        if (bypass)
            path.loopDelayMs = RoomTables::delayTimesMs[(size_t) mono.bypassTarget];
        return path;
    }

    // The returns cross over, so a sound takes turns on the two sides. One
    // pass counts the left side's networks and the right side's delays (in
    // every room the longer of the two sides' delays).
    Path stereoPath (const RoomTables::StereoRoom& room, bool bypass)
    {
        using RoomTables::Side;
        Path path;
        for (const auto& stage : room.networks)
            if (stage.side == Side::left)
                path.loopNetworks.push_back (stage.network);

        auto addDelays = [&] (const auto& taps) {
            for (const auto& tap : taps)
                if (tap.side == Side::right)
                    path.loopDelayMs += RoomTables::delayTimesMs[(size_t) tap.target];
        };
        addDelays (room.beforeTap);
        if (bypass || ! room.afterTapOnlyInBypass)
            addDelays (room.afterTap);
        return path;
    }

    Path pathOf (ReverbMode room, bool bypass)
    {
        return room == ReverbMode::mono ? monoPath (bypass) : stereoPath (RoomTables::stereoRoom (room), bypass);
    }
} // namespace

double estimateTailSeconds (const std::array<float, numParameters>& n) noexcept
{
    const auto table = makeParameterTable();
    auto value = [&] (int i) {
        const float v = std::isfinite (n[(size_t) i]) ? std::clamp (n[(size_t) i], 0.0f, 1.0f) : 0.0f;
        return static_cast<double> (mapNormalised (table[(size_t) i], ParameterCurve::linear, v));
    };

    const double loopGain = value (feedbackIndex) * 0.9999 + 0.0001;
    if (loopGain >= 1.0)
        return std::numeric_limits<double>::infinity();

    const double g = value (diffusionIndex);
    const double size = value (sizeIndex) * 0.9 + 0.1;
    const auto room = static_cast<ReverbMode> (std::min (modeNumberOf (reverbModeIndex, std::clamp (n[reverbModeIndex], 0.0f, 1.0f)), 3));
    const bool bypass = modeNumberOf (shiftModeIndex, std::clamp (n[shiftModeIndex], 0.0f, 1.0f)) >= 4;

    const Path path = pathOf (room, bypass);
    double passMs = path.loopDelayMs * size + (bypass ? 0.0 : shifterDelayMs);
    double ringMs = 0.0;
    for (int k : path.loopNetworks)
    {
        passMs += networkPassMs (k, size);
        ringMs += networkRingMs (k, size, g);
    }
    for (int k : path.outputNetworks)
        ringMs += networkRingMs (k, size, g);

    // The model runs close to measured decays; a margin keeps it on the long side.
    const double passes = decadesFor90dB / -std::log10 (loopGain);
    return (passes * passMs + ringMs) / 1000.0 * 1.1 + 0.25;
}

} // namespace corvane
