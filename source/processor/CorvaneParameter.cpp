/*
 * Exposes one parameter-table entry to the host: its identifier is the table's host id at version
 * 1, and value, default and writes all go to the owning processor by index. Text both ways uses
 * the locale-independent number helpers, and values are held to 0..1.
 */
#include "processor/CorvaneParameter.h"

#include "engine/ParameterTable.h"
#include "processor/NumberText.h"
#include "processor/TarnwickCorvane.h"

#include <cmath>

namespace corvane
{

namespace
{
    // Non-finite values become 0 rather than a bound, so +infinity shows as 0, not 1.
    float sanitised (float value) { return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f; }
} // namespace

CorvaneParameter::CorvaneParameter (TarnwickCorvane& ownerToUse, int parameterIndex)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { parameterTable[(size_t) parameterIndex].hostId, 1 },
                                           parameterTable[(size_t) parameterIndex].hostId),
      owner (ownerToUse),
      index (parameterIndex)
{
}

float CorvaneParameter::getValue() const { return owner.getParameter (index); }
void CorvaneParameter::setValue (float newValue) { owner.setParameter (index, newValue); }
float CorvaneParameter::getDefaultValue() const { return owner.getParameterDefaultValue (index); }

juce::String CorvaneParameter::getText (float value, int maximumStringLength) const
{
    // A negative maximum length gives an empty string; 0.125 with length 3 gives "0.1".
    return NumberText::twoDecimals (sanitised (value)).substring (0, juce::jmax (0, maximumStringLength));
}

float CorvaneParameter::getValueForText (const juce::String& text) const
{
    // Text that does not parse reads as 0.
    return sanitised ((float) NumberText::parseReal (text).value_or (0.0));
}

} // namespace corvane
