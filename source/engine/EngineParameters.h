#pragma once

#include "engine/ParameterTable.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane
{

// The engine's live record of one control, set up from its row of
// parameterTable. Engine values are in the row's unit.
struct EngineParameter
{
    // Markers of a record that has never been set: a normalised value of -1
    // never equals a real one, so the first set of every control takes effect.
    static constexpr float unsetValue = -10000.0f;
    static constexpr float unsetNormalised = -1.0f;

    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float value = unsetValue;
    float normalised = unsetNormalised;
    ParameterCurve curve = ParameterCurve::linear;
};

// The twelve records in index order, from parameterTable, not yet set.
std::array<EngineParameter, numParameters> makeParameterTable() noexcept;

// Engine value of a normalised value along `curve`.
float mapNormalised (const EngineParameter& p, ParameterCurve curve, float normalised) noexcept;

// The normalised value whose engine value is the record's default.
float normalisedDefaultOf (const EngineParameter& p) noexcept;

//==============================================================================
// Mode number <-> normalised value, for the mode controls.

// ceil(count n) - 1 in single precision for a control with `modeCount`
// modes (so 0.2, 0.4, ... land in the lower mode), at least 0.
std::int32_t modeNumber (float normalised, int modeCount) noexcept;

// The mode that `normalised` selects on mode control `index`; 0 for any
// other index.
std::int32_t modeNumberOf (int index, float normalised) noexcept;

// The value that selects `mode` on mode control `index`: (mode + 1) / count,
// the top of the mode's span, where a selector puts the mode's item.
constexpr float normalisedForMode (int index, int mode) noexcept
{
    return static_cast<float> (mode + 1) / static_cast<float> (parameterTable[(std::size_t) index].modeCount());
}

} // namespace corvane
