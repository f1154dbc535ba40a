/*
 * Builds the engine's per-control records from parameterTable and converts normalised values into
 * engine values and mode numbers. makeParameterTable copies each row's range, default and curve,
 * leaving value and normalised at their unset markers; mapNormalised, normalisedDefaultOf and
 * modeNumberOf then work from these records and rows.
 */
#include "engine/EngineParameters.h"

#include <cmath>

namespace corvane
{

std::array<EngineParameter, numParameters> makeParameterTable() noexcept
{
    std::array<EngineParameter, numParameters> records;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const ParameterInfo& row = parameterTable[i];
        records[i].min = static_cast<float> (row.min);
        records[i].max = static_cast<float> (row.max);
        records[i].defaultValue = static_cast<float> (row.defaultValue);
        records[i].curve = row.curve;
    }
    return records;
}

float mapNormalised (const EngineParameter& p, ParameterCurve curve, float n) noexcept
{
    // Span gives the range's width times n, without adding min: min 20, max 100, n 0.5 gives 40.
    if (curve == ParameterCurve::span)
        return (p.max - p.min) * n;
    return p.min + (p.max - p.min) * n;
}

float normalisedDefaultOf (const EngineParameter& p) noexcept
{
    return (p.defaultValue - p.min) / (p.max - p.min);
}

std::int32_t modeNumber (float normalised, int modeCount) noexcept
{
    // With five modes, n 0.5 gives ceil(2.5) - 1 = 2; n 0 gives -1, returned as mode 0.
    const float m = std::ceil (static_cast<float> (modeCount) * normalised) - 1.0f;
    // No upper bound in the mapping itself (callers treat large modes as the
    // last one); the clamp only keeps the conversion defined for huge values.
    if (! (m > 0.0f))
        return 0;
    return m < 1.0e9f ? static_cast<std::int32_t> (m) : 1000000000;
}

std::int32_t modeNumberOf (int index, float normalised) noexcept
{
    const bool valid = index >= 0 && index < numParameters;
    // Any other index passes a count of 0, so m is -1 and the result is 0.
    return modeNumber (normalised, valid ? parameterTable[(size_t) index].modeCount() : 0);
}

} // namespace corvane
