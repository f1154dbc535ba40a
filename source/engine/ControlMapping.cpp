// How the twelve controls reach the engine: normalised values mapped to
// engine values and mode numbers. What each value then sets is in
// ControlSettings.cpp.
#include "engine/ReverbEngine.h"

#include <cmath>

namespace corvane
{

namespace
{
    bool isValidIndex (int index) noexcept { return index >= 0 && index < numParameters; }
} // namespace

float ReverbEngine::getParameter (int index) const noexcept
{
    return isValidIndex (index) ? parameters[index].normalised : 0.0f;
}

float ReverbEngine::normalisedDefault (int index) const noexcept
{
    return isValidIndex (index) ? normalisedDefaultOf (parameters[index]) : 0.0f;
}

void ReverbEngine::setParameter (int index, float normalised) noexcept
{
    // A value that is not finite (a corrupt project, a host's bad automation)
    // would poison every derived coefficient: ignore it.
    if (! isValidIndex (index) || ! std::isfinite (normalised))
        return;

    EngineParameter& p = parameters[index];
    if (normalised == p.normalised)
        return;

    p.normalised = normalised;
    p.value = mapNormalised (p, p.curve, normalised);

    if (parameterTable[(size_t) index].isMode())
    {
        const std::int32_t mode = modeNumberOf (index, normalised);
        (index == reverbModeIndex ? reverbMode : index == shiftModeIndex ? shiftMode : colourMode) = mode;
    }

    parameterChanged (index);
}

} // namespace corvane
