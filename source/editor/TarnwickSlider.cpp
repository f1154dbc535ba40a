/*
 * Converts between the knob's own range and normalised 0..1 values, linearly.
 */
#include "editor/TarnwickSlider.h"

TarnwickSlider::TarnwickSlider (const juce::String& componentName)
    : juce::Slider (componentName)
{
}

TarnwickSlider::~TarnwickSlider() = default;

void TarnwickSlider::setNormalisedValue (double normalised, bool notify)
{
    // On a range of 20..100, a normalised value of 0.25 sets 40; with notify the change is
    // announced asynchronously, otherwise not at all.
    setValue (getMinimum() + (getMaximum() - getMinimum()) * normalised,
              notify ? juce::sendNotificationAsync : juce::dontSendNotification);
}

double TarnwickSlider::getNormalisedValue() const
{
    return (getValue() - getMinimum()) / (getMaximum() - getMinimum());
}
