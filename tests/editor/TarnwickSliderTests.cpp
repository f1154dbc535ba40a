// The knob's position over its range and its normalised-value conversion.

#include "EditorRig.h"

#include <gtest/gtest.h>


namespace corvane::test
{
namespace
{
TEST (TarnwickSlider, PositionIsLinearOverTheRange)
{
    struct Case
    {
        const char* why;
        double minimum, maximum;
        double proportion, value;
    };

    // Each value is the minimum plus the proportion times the span: 10 + 0.25 × 1990 = 507.5, and
    // -12 + 0.75 × 24 = 6.
    const Case cases[] = {
        { "low cut: a quarter of the way", 10, 2000, 0.25, 507.5 },
        { "low cut: the start is the minimum", 10, 2000, 0.0, 10 },
        { "low cut: the end is the maximum", 10, 2000, 1.0, 2000 },
        { "shift: the middle is zero", -12, 12, 0.5, 0 },
        { "shift: above the middle", -12, 12, 0.75, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        TarnwickSlider slider ("knob");
        // A step of zero leaves the range continuous, so values such as 507.5 are not rounded.
        slider.setRange (c.minimum, c.maximum, 0.0);

        EXPECT_NEAR (slider.proportionOfLengthToValue (c.proportion), c.value, 1e-9);
        EXPECT_NEAR (slider.valueToProportionOfLength (c.value), c.proportion, 1e-9);
    }
}

TEST (TarnwickSlider, NormalisedValuesMapLinearlyAndSnapToTheStep)
{
    struct Case
    {
        const char* why;
        double minimum, maximum, step, skewFactor;
        double normalised, value;
    };

    // Each value is the minimum plus the normalised value times the span, then snapped to the
    // step: 10 + 0.03 × 1990 = 69.7 becomes 70, and 0 + 1.5 × 1 lies above the maximum and is held
    // at 1.
    const Case cases[] = {
        { "low cut: 69.7 Hz snaps to 70", 10, 2000, 10, 1.0, 0.03, 70 },
        { "a range from 0.1: 0.1 + 4.9 × 0.1", 0.1, 5, 0.01, 1.0, 0.1, 0.59 },
        { "shift: the middle is 0", -12, 12, 0.01, 1.0, 0.5, 0 },
        { "linear whatever the skew", 0, 1, 0.0, 3.0, 0.25, 0.25 },
        { "above the range: held at the maximum", 0, 1, 0.01, 1.0, 1.5, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        TarnwickSlider slider ("knob");
        slider.setRange (c.minimum, c.maximum, c.step);
        // The skew is set yet expected to change nothing: 0.25 on a 0 to 1 range with skew 3 still
        // gives 0.25.
        slider.setSkewFactor (c.skewFactor);
        slider.setNormalisedValue (c.normalised, false);
        EXPECT_NEAR (slider.getValue(), c.value, 1e-9);
        // The normalised value read back is that of the snapped value, so the low cut case expects
        // 60 / 1990 rather than 0.03.
        EXPECT_NEAR (slider.getNormalisedValue(), (c.value - c.minimum) / (c.maximum - c.minimum), 1e-12);
    }
}

struct CountingListener : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    int changes = 0;
};

TEST (TarnwickSlider, NotifiesListenersOnlyWhenAsked)
{
    TarnwickSlider slider ("5");
    slider.setRange (10, 2000, 10);
    CountingListener listener;
    slider.addListener (&listener);

    slider.setNormalisedValue (0.03, false);
    pumpFor (30);
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (slider.getValue(), 70);

    // 0.5 gives 10 + 995 = 1005, halfway between steps, and is expected to land on 1010. The count
    // is polled until it reaches one, so a notification that arrives after the call returns also
    // passes.
    slider.setNormalisedValue (0.5, true);
    EXPECT_TRUE (pumpUntil ([&] { return listener.changes == 1; }));
    EXPECT_EQ (slider.getValue(), 1010);

    slider.removeListener (&listener);
}

} // namespace
} // namespace corvane::test
