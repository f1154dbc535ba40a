#pragma once

#include "editor/EditorZoom.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace corvane
{
class TarnwickCorvane;
}
class TarnwickSlider;

// The plug-in's window, 694 × 275: nine knobs with their names, the three
// mode selectors with captions, a two-line hint explaining the control under
// the mouse pointer, and the version, over the embedded background.
//
// Zoom: the window can be shown at 100, 125, 150, 175 and 200 % of that size
// (of the processor's uiWidth × uiHeight), chosen from the menu of a right
// click on the background or by dragging the bottom-right corner, which snaps
// to those steps. Every control lives in one content component laid out in
// unscaled units and scaled by its transform, so pictures, knobs, texts and
// hit areas scale together; the editor paints its background and texts
// through the same transform, from a picture made at twice the size above
// 100 %. The zoom is the user's preference (see EditorZoom.h), never part of
// the plug-in's state.
//
// The editor keeps no audio state. It writes parameters through the
// processor's parameter objects, bracketed by change gestures, and follows
// every change on the processor side through the processor's change
// messages, refreshing its controls without sending anything back.
class TarnwickCorvaneEditor : public juce::AudioProcessorEditor,
                              public juce::ChangeListener,
                              public juce::Slider::Listener,
                              public juce::ComboBox::Listener,
                              private juce::AsyncUpdater
{
public:
    static constexpr int numKnobs = 9;
    static constexpr int numSelectors = 3;

    // Hover states: knob i is i, the selectors are these.
    static constexpr int reverbModeHovered = 10;
    static constexpr int pitchModeHovered = 11;
    static constexpr int colourModeHovered = 12;
    static constexpr int nothingHovered = -1;

    explicit TarnwickCorvaneEditor (corvane::TarnwickCorvane& owner);
    ~TarnwickCorvaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // A right click on the background opens the zoom menu.
    void mouseDown (const juce::MouseEvent&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // What the latest paint found under the pointer and shows in the hint line.
    int getHoveredControl() const noexcept { return hoveredControl; }
    const juce::String& getHintText() const noexcept { return hintText; }

    // The step the window shows now, in percent.
    int getZoomPercent() const noexcept { return zoomPercent; }
    // As the zoom menu does: sizes the window to the step (the host may
    // refuse; see handleAsyncUpdate) and so makes it the user's preference.
    void setZoomPercent (int percent);
    // The zoom menu: one item per step, its id the step in percent.
    juce::PopupMenu makeZoomMenu() const;

    // Holds every control, in unscaled units.
    juce::Component& getContent() noexcept { return content; }

private:
    // Snaps every size asked of the editor (its corner, the Standalone
    // window, an LV2 host) to the nearest step, keeping the edges that are
    // not dragged in place; hosts that read only the limits and the aspect
    // ratio (VST3) get those of the steps.
    class ZoomConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit ZoomConstrainer (TarnwickCorvaneEditor& e) : editor (e) {}
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

    private:
        TarnwickCorvaneEditor& editor;
    };

    // After a resize: sizes a host chose itself become a step's size, and a
    // host that did not follow a size the editor asked for gets the largest
    // step that fits its window.
    void handleAsyncUpdate() override;
    void showZoomAt (int percent);
    void sizeToZoom (int percent);
    void updateConstrainer();
    juce::AffineTransform zoomTransform() const;
    juce::Rectangle<int> zoomedArea (juce::Rectangle<int> unscaled) const;

    void makeKnob (int index);
    void makeSelector (int selector);
    void updateHint();
    void showModeOf (int selector);
    // The parameter a knob edits (knob i edits parameter i), or -1.
    int knobIndexOf (const juce::Slider* slider) const;
    juce::AudioProcessorParameter& parameter (int index) const;

    corvane::TarnwickCorvane& owner;

    juce::Component content;
    ZoomConstrainer zoomConstrainer { *this };
    corvane::zoom::Preference zoomPreference;
    int zoomPercent = corvane::zoom::smallestPercent;
    // The last step the window settled at, as saved in the preference.
    int settledPercent = corvane::zoom::smallestPercent;
    // While the window takes the size the editor opens at or a restored
    // state's: not a choice of the user's, so not saved.
    bool sizingFromProcessor = false;

    // The content's children, owned by the component tree and deleted by the destructor.
    std::array<TarnwickSlider*, numKnobs> knobs {};
    std::array<juce::ComboBox*, numSelectors> selectors {};

    int hoveredControl = 0;
    int lastHoveredControl = 0;
    bool hintChanged = false;
    juce::String hintText;
    juce::String versionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickCorvaneEditor)
};
