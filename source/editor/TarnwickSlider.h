#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's knob: a juce::Slider, positioned linearly over its range, with
// a conversion to and from the processor's normalised 0..1 parameter values.
class TarnwickSlider : public juce::Slider
{
public:
    explicit TarnwickSlider (const juce::String& componentName);
    ~TarnwickSlider() override;

    // Sets the knob from a normalised value, linearly over the range whatever
    // the skew; the slider then snaps to its step and limits to its range.
    void setNormalisedValue (double normalised, bool notify);
    double getNormalisedValue() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickSlider)
};
