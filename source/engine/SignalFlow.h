#pragma once

#include "engine/components/LoopCeiling.h"

#include <cstdint>

namespace corvane
{

enum class ReverbMode : std::int32_t
{
    mono = 0,     // four networks in series, two output networks make the stereo image
    bigStereo,    // three networks per channel, long delays in the feedback path only
    mediumStereo, // one eight-stage network per channel, short delays before the tap
    smallStereo,  // one four-stage network per channel, short delays before the tap
};

enum class PitchFlow : std::int32_t
{
    single = 0, // the sum (mid) is shifted
    dual,       // the sum is shifted up, the difference down (or the other way)
    bypass,     // plain delayed returns, no shifter
};

enum class Colour : std::int32_t
{
    bright = 0, // allpass-interpolated networks
    dark,       // linear interpolation: a little high-frequency loss on every pass
};

// What one of the 24 flows does; algorithmIndex = 12 colour + 3 reverb + pitch.
struct FlowDescription
{
    ReverbMode reverbMode;
    PitchFlow pitchFlow;
    Colour colour;

    static constexpr int count = 24;

    static constexpr FlowDescription fromIndex (int algorithmIndex) noexcept
    {
        return { static_cast<ReverbMode> ((algorithmIndex % 12) / 3),
                 static_cast<PitchFlow> (algorithmIndex % 3),
                 static_cast<Colour> (algorithmIndex / 12) };
    }

    constexpr int index() const noexcept
    {
        return 12 * static_cast<int> (colour) + 3 * static_cast<int> (reverbMode) + static_cast<int> (pitchFlow);
    }

    friend constexpr bool operator== (const FlowDescription& a, const FlowDescription& b) noexcept
    {
        return a.reverbMode == b.reverbMode && a.pitchFlow == b.pitchFlow && a.colour == b.colour;
    }
    friend constexpr bool operator!= (const FlowDescription& a, const FlowDescription& b) noexcept { return ! (a == b); }
};

// The ceilings of the returns. Only the mono room can gain on a pass: its
// two shifters read the same signal, so with little or no shift their grains
// add coherently, and from feedback 0.8 up the loop grows without end. Its
// knee lies above every mono return of the factory programs (on the demo
// phrase and on full-scale pink noise), of every mono flow at feedback 0.9
// after a -6 dBFS noise burst and of a minute of every stable mono setting at
// feedback 1, all at 48 kHz (the largest, +0.4 dBFS); its maximum holds a
// runaway loop to a sustain that peaks near +13 dBFS at the output.
// The stereo rooms' return stages keep the energy (rotations and shifters),
// so theirs is only a safety net, far above anything they produce.
constexpr LoopCeiling monoReturnCeiling { 1.25f, 1.45f };   // +1.9 dBFS knee, +3.2 dBFS maximum
constexpr LoopCeiling stereoReturnCeiling { 16.0f, 64.0f }; // +24 dBFS knee, +36 dBFS maximum

} // namespace corvane
