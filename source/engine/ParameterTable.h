#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane
{

// Parameter indices, shared by the engine, the processor, the program bank
// and the saved state.
enum ParameterIndex : int
{
    wetDryIndex = 0,
    shiftIndex,
    feedbackIndex,
    diffusionIndex,
    sizeIndex,
    lowCutIndex,
    highCutIndex,
    modRateIndex,
    modDepthIndex,
    reverbModeIndex,
    shiftModeIndex,
    colourModeIndex,
    numParameters
};

// How a normalised value n (0..1) becomes the engine value.
enum class ParameterCurve : std::int32_t
{
    linear = 0, // min + (max - min) n
    span = 1,   // (max - min) n, no offset
};

// Everything the plug-in states about one parameter. The host ID and the
// bank attribute are stored in users' projects and program banks: they keep
// their historical spellings, however odd, forever.
struct ParameterInfo
{
    static constexpr int maxModes = 5;

    ParameterIndex index;
    const char* hostId;
    const char* displayName;   // as the editor captions it
    const char* unit;          // of the engine value; empty for fractions and modes
    // Engine range and default, in doubles so that a knob shows 0.99 as
    // written; the engine runs the nearest floats.
    double min, max;
    double defaultValue;       // engine value of a fresh plug-in
    ParameterCurve curve;
    const char* bankAttribute; // in program-bank documents
    float bankDefault;         // normalised value of a program that lacks the attribute
    std::array<const char*, maxModes> modeNames {}; // mode controls only, in mode order

    constexpr int modeCount() const noexcept
    {
        int count = 0;
        while (count < maxModes && modeNames[(std::size_t) count] != nullptr)
            ++count;
        return count;
    }

    constexpr bool isMode() const noexcept { return modeCount() > 0; }
};

namespace parameter_rows
{
    constexpr ParameterInfo control (ParameterIndex index, const char* hostId, const char* displayName, const char* unit,
                                     double min, double max, double defaultValue,
                                     const char* bankAttribute, float bankDefault) noexcept
    {
        return { index, hostId, displayName, unit, min, max, defaultValue, ParameterCurve::linear, bankAttribute, bankDefault, {} };
    }

    // A mode control's engine value counts the modes from 1; it starts at
    // the first. Only the mode number derived from it is used.
    constexpr ParameterInfo modes (ParameterIndex index, const char* hostId, const char* displayName,
                                   const char* bankAttribute, float bankDefault,
                                   std::array<const char*, ParameterInfo::maxModes> names) noexcept
    {
        ParameterInfo row { index, hostId, displayName, "", 1.0, 1.0, 1.0, ParameterCurve::span, bankAttribute, bankDefault, names };
        row.max = row.modeCount();
        return row;
    }
} // namespace parameter_rows

// In index order. No factory program stores a mix, so every one takes the
// mix's bank default of 0.8.
inline constexpr std::array<ParameterInfo, numParameters> parameterTable = [] {
    using namespace parameter_rows;
    return std::array<ParameterInfo, numParameters> { {
        //       index           host ID      display name unit         min    max      default bank attribute bank default
        control (wetDryIndex,    "wetDry",    "mix",       "",          0.0,   1.0,     0.5,    "mix",         0.8f),
        control (shiftIndex,     "shift",     "shift",     "semitones", -12.0, 12.0,    12.0,   "shift",       1.0f),
        control (feedbackIndex,  "feedback",  "feedback",  "",          0.0,   1.0,     0.0,    "feedback",    0.0f),
        control (diffusionIndex, "diffusion", "diffusion", "",          0.0,   0.99,    0.91,   "diffusion",   0.915f),
        control (sizeIndex,      "size",      "size",      "",          0.0,   1.0,     0.5,    "size",        0.5f),
        control (lowCutIndex,    "lowCut",    "low cut",   "Hz",        10.0,  2000.0,  10.0,   "lowcut",      0.03f),
        control (highCutIndex,   "highCut",   "high cut",  "Hz",        100.0, 15000.0, 8000.0, "highcut",     0.7f),
        control (modRateIndex,   "modRate",   "mod rate",  "Hz",        0.0,   5.0,     0.5,    "modrate",     0.1f),
        control (modDepthIndex,  "modDepth",  "mod depth", "",          0.0,   1.0,     0.3,    "moddepth",    0.25f),
        //     index            host ID       display name   bank attribute bank default, mode names
        modes (reverbModeIndex, "reverbMode", "reverb mode", "reverbmode", 0.0f, { "mono", "bigStereo", "mediumStereo", "smallStereo" }),
        modes (shiftModeIndex,  "shiftMode",  "pitch mode",  "shiftmode",  0.0f, { "single", "dual", "singleReverse", "dualReverse", "bypass" }),
        modes (colourModeIndex, "colorMode",  "color mode",  "colormode",  0.0f, { "bright", "dark" }),
    } };
}();

static_assert ([] {
    for (int i = 0; i < numParameters; ++i)
        if (parameterTable[(std::size_t) i].index != i)
            return false;
    return true;
}(), "the rows are in index order");

} // namespace corvane
