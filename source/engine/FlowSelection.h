#pragma once

// Setting an engine's three mode controls so that it runs one of its 24
// signal flows, for tests and benchmarks.
#include "engine/ReverbEngine.h"

namespace corvane
{

// The shift mode that runs a pitch flow with its grains played backwards:
// single, dual, bypass.
constexpr int backwardsShiftModeOf (PitchFlow p) noexcept
{
    return p == PitchFlow::single ? 0 : p == PitchFlow::dual ? 1 : 4;
}

// `shiftMode` must run the flow's pitch flow; by default the backwards one.
inline void selectFlow (ReverbEngine& engine, int flowIndex, int shiftMode = -1) noexcept
{
    const auto flow = FlowDescription::fromIndex (flowIndex);
    if (shiftMode < 0)
        shiftMode = backwardsShiftModeOf (flow.pitchFlow);
    engine.setParameter (reverbModeIndex, normalisedForMode (reverbModeIndex, static_cast<int> (flow.reverbMode)));
    engine.setParameter (shiftModeIndex, normalisedForMode (shiftModeIndex, shiftMode));
    engine.setParameter (colourModeIndex, normalisedForMode (colourModeIndex, static_cast<int> (flow.colour)));
}

} // namespace corvane
