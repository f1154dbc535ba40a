#pragma once

// The four rooms as data: the six diffusion networks' stage delays, the
// free delay lines' times, and how each room wires networks and delays into
// its flow. The block steps (SignalFlows.cpp) run these tables and the tail
// estimate (TailEstimate.cpp) measures them, so the two cannot disagree.

#include "engine/SignalFlow.h"

#include <array>
#include <initializer_list>

namespace corvane::RoomTables
{

//==============================================================================
// Networks 0..3 have four stages, 4 and 5 eight; stage delays in ms at full size.

constexpr int maxNetworkStages = 8;

struct NetworkShape
{
    int numStages = 0;
    std::array<float, maxNetworkStages> stageMs {};
};

// The small networks' stages are their base values doubled (in single precision).
constexpr NetworkShape smallNetwork (std::array<float, 4> baseMs)
{
    NetworkShape shape;
    shape.numStages = 4;
    for (int i = 0; i < 4; ++i)
        shape.stageMs[(size_t) i] = 2.0f * baseMs[(size_t) i];
    return shape;
}

constexpr NetworkShape largeNetwork (std::array<float, 8> stageMs) { return { 8, stageMs }; }

constexpr std::array<NetworkShape, 6> networkShapes {
    smallNetwork ({ 30.0f, 31.0f, 33.6f, 37.8f }),
    smallNetwork ({ 30.1f, 31.5f, 34.5f, 39.1f }),
    smallNetwork ({ 30.3f, 32.1f, 35.5f, 40.5f }),
    smallNetwork ({ 30.6f, 32.8f, 36.6f, 42.0f }),
    largeNetwork ({ 90.6f, 98.0f, 106.2f, 115.2f, 125.0f, 135.6f, 147.2f, 159.4f }),
    largeNetwork ({ 87.2f, 94.2f, 102.0f, 110.0f, 120.0f, 130.2f, 141.4f, 153.2f }),
};

//==============================================================================
// The free delays' times at full size in ms, by target: size scales them,
// and a delay line glides to its target's time.
constexpr std::array<float, 6> delayTimesMs { 37.8f, 39.1f, 43.6f, 45.3f, 83.056f, 86.3f };

//==============================================================================
// A short list of rows, written as a braced list in a constexpr table.
template <typename Row, int capacity>
struct Rows
{
    std::array<Row, capacity> rows {};
    int count = 0;

    constexpr Rows() = default;
    constexpr Rows (std::initializer_list<Row> list)
    {
        for (const Row& row : list)
            rows[(size_t) count++] = row;
    }

    constexpr const Row* begin() const { return rows.data(); }
    constexpr const Row* end() const { return rows.data() + count; }
};

enum class Side
{
    left,
    right
};

// One network of a stereo room, in the order the block step runs them.
struct ChainNetwork
{
    int network = 0;
    Side side = Side::left;
    bool linearWhenDark = true; // the dark colour reads its stages linearly
    bool lastOfSide = false;    // without shifters it writes the side's return

    constexpr ChainNetwork allpassEvenWhenDark() const
    {
        ChainNetwork n = *this;
        n.linearWhenDark = false;
        return n;
    }

    constexpr ChainNetwork lastOfItsSide() const
    {
        ChainNetwork n = *this;
        n.lastOfSide = true;
        return n;
    }
};

constexpr ChainNetwork leftNetwork (int network) { return { network, Side::left }; }
constexpr ChainNetwork rightNetwork (int network) { return { network, Side::right }; }

// One free delay line of a stereo room: `line` glides to delayTimesMs[target].
struct DelayTap
{
    int line = 0;
    int target = 0;
    Side side = Side::left;
};

constexpr DelayTap leftDelay (int line, int target) { return { line, target, Side::left }; }
constexpr DelayTap rightDelay (int line, int target) { return { line, target, Side::right }; }

struct StereoRoom
{
    Rows<ChainNetwork, 6> networks;
    Rows<DelayTap, 2> beforeTap; // heard in the wet output and fed back
    Rows<DelayTap, 2> afterTap;  // only in the feedback path
    bool afterTapOnlyInBypass = false;
    bool linearDelayReadsWhenDark = false;
};

// Three networks per channel; the long delays sit in the feedback path only.
constexpr StereoRoom bigStereo {
    /* networks */ { leftNetwork (0), leftNetwork (3), rightNetwork (1), rightNetwork (2),
                     leftNetwork (4).allpassEvenWhenDark().lastOfItsSide(),
                     rightNetwork (5).allpassEvenWhenDark().lastOfItsSide() },
    /* beforeTap */ {},
    /* afterTap */ { leftDelay (2, 4), rightDelay (3, 5) },
    /* afterTapOnlyInBypass */ false,
    /* linearDelayReadsWhenDark */ true,
};

// One eight-stage network per channel, short delays before the tap.
constexpr StereoRoom mediumStereo {
    /* networks */ { leftNetwork (4).lastOfItsSide(), rightNetwork (5).lastOfItsSide() },
    /* beforeTap */ { leftDelay (0, 0), rightDelay (1, 1) },
    /* afterTap */ { leftDelay (2, 2), rightDelay (3, 3) },
    /* afterTapOnlyInBypass */ true,
    /* linearDelayReadsWhenDark */ false,
};

// One four-stage network per channel, short delays before the tap.
constexpr StereoRoom smallStereo {
    /* networks */ { leftNetwork (0).lastOfItsSide(), rightNetwork (1).lastOfItsSide() },
    /* beforeTap */ { leftDelay (0, 2), rightDelay (1, 3) },
    /* afterTap */ {},
    /* afterTapOnlyInBypass */ false,
    /* linearDelayReadsWhenDark */ false,
};

constexpr const StereoRoom& stereoRoom (ReverbMode mode) noexcept
{
    return mode == ReverbMode::bigStereo ? bigStereo : mode == ReverbMode::mediumStereo ? mediumStereo : smallStereo;
}

// Four networks in series inside the loop, then two output networks with
// different stage delays make the two channels. Without shifters one free
// delay line carries the return.
struct MonoRoom
{
    std::array<int, 4> series;
    int outputLeft, outputRight;
    int bypassLine, bypassTarget;
};

constexpr MonoRoom mono {
    /* series */ { 0, 1, 2, 3 },
    /* outputLeft, outputRight */ 4, 5,
    /* bypassLine, bypassTarget */ 2, 4,
};

} // namespace corvane::RoomTables
