#include "editor/TarnwickCorvaneEditor.h"

#include "editor/TarnwickCorvaneLookAndFeel.h"
#include "editor/TarnwickSlider.h"
#include "editor/Version.h"
#include "editor/assets/EditorAssets.h"
#include "processor/TarnwickCorvane.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using corvane::TarnwickCorvane;
namespace zoom = corvane::zoom;

namespace
{
//==============================================================================
// Layout, in unscaled editor pixels (the window at 100 %).

// What a knob adds to its parameter's facts: the step its value box rounds
// to (it shows as many decimals as the step has) and its hint. Knob i edits
// parameter i over the parameter's engine range, so that a value box shows
// what is heard (the mod rate in Hz, 0 standing still) and a typed value is
// the one the engine runs.
struct KnobSetting
{
    double step;
    const char* explanation;
    const char* secondHintLine = "use right mouse button to change knob behavior";
};

const KnobSetting knobSettings[TarnwickCorvaneEditor::numKnobs] = {
    { 0.01, "controls the balance of the input signal with the reverb" },
    { 0.01, "sets the amount of pitch shift in semitones" },
    { 0.001, "controls gain of output signal fed back into reverb" },
    { 0.001, "controls the initial echo density", "set diffusion to 0.618 for backwards reverb" },
    { 0.01, "sets the relative room size of the reverb" },
    { 10.0, "controls gain of low frequencies in the reverb" },
    { 10.0, "controls gain of high frequencies in the reverb" },
    { 0.01, "controls the chorusing rate within the reverb" },
    { 0.01, "controls the depth of chorusing within the reverb" },
};

// "name: explanation", as captions and hints begin.
juce::String named (int parameterIndex, const char* text)
{
    return TarnwickCorvane::getParameterDisplayName (parameterIndex) + ": " + text;
}

juce::Rectangle<int> knobLabelBounds (int i) { return { 5 + 75 * i, 75, 75, 20 }; }
juce::Rectangle<int> knobBounds (int i) { return { 10 + 75 * i, 95, 65, 85 }; }

// Knob names are darkest at both ends of the row and lightest in the middle;
// the discs fade from left to right.
float knobNameAlpha (int i) { return std::abs (0.07f * (float) i - 0.28f) + 0.72f; }
float knobDiscAlpha (int i) { return (0.28f - std::abs (0.07f * (float) i)) + 0.72f; }

juce::Colour blackWithAlpha (float alpha)
{
    return juce::Colour (0xff000000).withAlpha (TarnwickCorvaneLookAndFeel::alphaByte (alpha));
}

struct SelectorSetting
{
    int parameterIndex;
    int hoverState;
    const char* componentName;
    juce::Rectangle<int> captionBounds;
    juce::Justification captionJustification;
    juce::Rectangle<int> bounds;
    juce::Justification justification;
    const char* explanation;
};

const SelectorSetting selectorSettings[TarnwickCorvaneEditor::numSelectors] = {
    { corvane::reverbModeIndex, TarnwickCorvaneEditor::reverbModeHovered, "reverbModeComboBox",
      { 20, 195, 100, 20 }, juce::Justification::centredLeft, { 113, 195, 120, 20 }, juce::Justification::centredLeft,
      "selects the reverb algorithm to use" },
    { corvane::shiftModeIndex, TarnwickCorvaneEditor::pitchModeHovered, "pitchModeComboBox",
      { 250, 195, 100, 20 }, juce::Justification::centredRight, { 350, 195, 130, 20 }, juce::Justification::centredLeft,
      "selects the pitch algorithm to use" },
    { corvane::colourModeIndex, TarnwickCorvaneEditor::colourModeHovered, "colorModeComboBox",
      { 535, 195, 95, 20 }, juce::Justification::centredRight, { 600, 195, 90, 20 }, juce::Justification::centredRight,
      "changes the brightness of the reverb" },
};

// The selectors draw their text only: box, outline, button and arrow are
// the editor's blue at alpha zero, and so is the frame the toolkit draws
// around a selector that has the keyboard focus, which a click gives it.
const juce::Colour invisibleBlue (0x00466fb7);
const juce::Colour editorBlue (0xff466fb7);

const juce::Rectangle<int> hintArea { 20, 205, 580, 60 };
const juce::Rectangle<int> versionArea { 554, 235, 110, 30 };

// Shown in the hint line while no control is under the pointer.
const char* const idleHint = "";

// A host's size this close to a step's is that step, rounded by the host.
constexpr int maxHostRoundingPixels = 2;

// The one look and feel of the process: made by the first editor, installed
// by every editor, and never deleted, so that it stays the default for
// whatever the toolkit draws after an editor has closed.
TarnwickCorvaneLookAndFeel* sharedLookAndFeel = nullptr;

void installSharedLookAndFeel()
{
    if (sharedLookAndFeel == nullptr)
    {
        sharedLookAndFeel = new TarnwickCorvaneLookAndFeel();
        // Typefaces the toolkit resolved before are cached by name; drop them
        // so every font from now on resolves through the new look and feel.
        juce::Typeface::clearTypefaceCache();
    }

    juce::LookAndFeel::setDefaultLookAndFeel (sharedLookAndFeel);
}
} // namespace

//==============================================================================
TarnwickCorvaneEditor::TarnwickCorvaneEditor (TarnwickCorvane& ownerToUse)
    : juce::AudioProcessorEditor (ownerToUse), owner (ownerToUse)
{
    // First, so that every component made below, and every font, uses it.
    installSharedLookAndFeel();

    versionText = juce::String ("version ") + corvane::versionString;

    // Only the controls take clicks: a click on the content's empty parts
    // (and on the names and captions) reaches the editor and its zoom menu.
    content.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (content);

    for (int i = 0; i < numKnobs; ++i)
        makeKnob (i);
    for (int k = 0; k < numSelectors; ++k)
        makeSelector (k);

    hoveredControl = lastHoveredControl = 0;

    zoomPercent = settledPercent = zoomPreference.stepToOpenAt();
    updateConstrainer();
    setConstrainer (&zoomConstrainer);
    setResizable (true, true);

    // The window opens at the user's zoom of the size the processor holds
    // (694 x 275 unless a restored state said otherwise), so an editor opened
    // after a restore takes the restored size at once; later restores resize
    // it through changeListenerCallback.
    {
        const juce::ScopedValueSetter<bool> fromProcessor (sizingFromProcessor, true);
        sizeToZoom (zoomPercent);
    }

    owner.addChangeListener (this);
}

TarnwickCorvaneEditor::~TarnwickCorvaneEditor()
{
    owner.removeChangeListener (this);
    cancelPendingUpdate();
    content.deleteAllChildren();
}

void TarnwickCorvaneEditor::makeKnob (int i)
{
    const auto& setting = knobSettings[i];

    auto* label = new juce::Label ("hint", "label");
    content.addAndMakeVisible (label);
    label->setInterceptsMouseClicks (false, false);
    label->setText (TarnwickCorvane::getParameterDisplayName (i), juce::dontSendNotification);
    label->setFont (TarnwickCorvaneLookAndFeel::editorFont());
    label->setJustificationType (juce::Justification::horizontallyCentred);
    label->setColour (juce::Label::textColourId, blackWithAlpha (knobNameAlpha (i)));
    label->setBounds (knobLabelBounds (i));

    auto* knob = new TarnwickSlider (juce::String (i));
    knobs[(size_t) i] = knob;
    content.addAndMakeVisible (knob);
    const auto range = TarnwickCorvane::getParameterRange (i);
    knob->setRange (range.getStart(), range.getEnd(), setting.step);
    knob->setTooltip (named (i, setting.explanation) + " \n" + setting.secondHintLine);
    knob->addListener (this);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffffffff));
    knob->setColour (juce::Slider::rotarySliderOutlineColourId, blackWithAlpha (knobDiscAlpha (i)));
    knob->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff000000));
    knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
    knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    knob->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x00ffffff));
    // The right mouse button opens the knob-behaviour menu instead of dragging.
    knob->setPopupMenuEnabled (true);
    knob->setNormalisedValue (owner.getParameter (i), false);
    knob->setBounds (knobBounds (i));
}

void TarnwickCorvaneEditor::makeSelector (int k)
{
    const auto& setting = selectorSettings[k];
    const auto items = TarnwickCorvane::getParameterItems (setting.parameterIndex);

    auto* caption = new juce::Label ("hint", named (setting.parameterIndex, ""));
    content.addAndMakeVisible (caption);
    caption->setInterceptsMouseClicks (false, false);
    caption->setBounds (setting.captionBounds);
    caption->setFont (TarnwickCorvaneLookAndFeel::editorFont());
    caption->setJustificationType (setting.captionJustification);
    caption->setColour (juce::Label::textColourId, juce::Colour (0xff000000));

    auto* box = new juce::ComboBox (setting.componentName);
    selectors[(size_t) k] = box;
    content.addAndMakeVisible (box);
    box->setTooltip (named (setting.parameterIndex, setting.explanation));
    box->setBounds (setting.bounds);
    box->setJustificationType (setting.justification);
    for (const auto colourId : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId,
                                 juce::ComboBox::focusedOutlineColourId, juce::ComboBox::buttonColourId,
                                 juce::ComboBox::arrowColourId })
        box->setColour (colourId, invisibleBlue);
    box->setColour (juce::ComboBox::textColourId, juce::Colour (0xff000000));

    // Item ids count from 1: item id m + 1 is mode m.
    box->addItemList (items, 1);
    showModeOf (k);
    box->setTextWhenNothingSelected (items[0]);
    box->addListener (this);
}

void TarnwickCorvaneEditor::showModeOf (int k)
{
    // The mode the engine runs, from the processor's own mapping of the
    // normalised value (which rounds up), so that what is shown is what is heard.
    auto* box = selectors[(size_t) k];
    const int mode = owner.getModeNumber (selectorSettings[k].parameterIndex);
    box->setSelectedId (juce::jlimit (0, box->getNumItems() - 1, mode) + 1, juce::dontSendNotification);
}

int TarnwickCorvaneEditor::knobIndexOf (const juce::Slider* slider) const
{
    const auto found = std::find (knobs.begin(), knobs.end(), slider);
    return found != knobs.end() ? (int) std::distance (knobs.begin(), found) : -1;
}

juce::AudioProcessorParameter& TarnwickCorvaneEditor::parameter (int index) const
{
    return *owner.getParameters()[index];
}

//==============================================================================
void TarnwickCorvaneEditor::paint (juce::Graphics& g)
{
    // Shows only where the picture does not reach (a window larger than 694 × 300).
    g.fillAll (editorBlue);

    // Everything below in unscaled units, as the content's controls are.
    // At 100 % no transform at all, so every pixel stays as it always was.
    if (zoomPercent != zoom::smallestPercent)
        g.addTransform (zoomTransform());

    // Opaque black so the picture is drawn at full opacity. The image cache
    // decodes the PNG once and hands out the same image afterwards. Zoomed,
    // the picture made at twice the size goes into the same rectangle: at
    // 200 % the transform maps it pixel for pixel, at the steps between it
    // is scaled down, which keeps the title's edges sharp.
    g.setColour (juce::Colour (0xff000000));
    if (zoomPercent > zoom::smallestPercent)
    {
        const auto background = juce::ImageCache::getFromMemory (corvane::background2xImageData,
                                                                 corvane::background2xImageDataSize);
        g.drawImage (background, 0, 0, 694, 300, 0, 0, 2 * 694, 2 * 300, false);
    }
    else
    {
        const auto background = juce::ImageCache::getFromMemory (corvane::backgroundImageData,
                                                                 corvane::backgroundImageDataSize);
        g.drawImage (background, 0, 0, 694, 300, 0, 0, 694, 300, false);
    }

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (TarnwickCorvaneLookAndFeel::editorFont());

    updateHint();
    g.drawFittedText (hintText, hintArea.getX(), hintArea.getY(), hintArea.getWidth(), hintArea.getHeight(),
                      juce::Justification::bottomLeft, 2, 1.0f);

    // This paint may have been for a control's repaint alone, clipped to it:
    // the new hint is drawn by the repaint asked for here.
    if (hintChanged)
        repaint (zoomedArea (hintArea));

    g.drawFittedText (versionText, versionArea.getX(), versionArea.getY(), versionArea.getWidth(),
                      versionArea.getHeight(), juce::Justification::bottomRight, 1, 1.0f);
}

void TarnwickCorvaneEditor::updateHint()
{
    hintText = idleHint;
    hoveredControl = nothingHovered;

    // Only the control itself counts, not its children: a knob's value box
    // and a selector's text label (which covers all of the box except its 16
    // rightmost pixels and its one-pixel border) leave the hint idle.
    for (int i = 0; i < numKnobs; ++i)
    {
        if (knobs[(size_t) i]->isMouseOver (false))
        {
            hintText = knobs[(size_t) i]->getTooltip();
            hoveredControl = i;
        }
    }

    for (int k = 0; k < numSelectors; ++k)
    {
        if (selectors[(size_t) k]->isMouseOver (false))
        {
            hintText = selectors[(size_t) k]->getTooltip();
            hoveredControl = selectorSettings[k].hoverState;
        }
    }

    hintChanged = hoveredControl != lastHoveredControl;
    if (hintChanged)
        lastHoveredControl = hoveredControl;
}

//==============================================================================
void TarnwickCorvaneEditor::sliderDragStarted (juce::Slider* slider)
{
    if (const int index = knobIndexOf (slider); index >= 0)
        parameter (index).beginChangeGesture();
}

void TarnwickCorvaneEditor::sliderValueChanged (juce::Slider* slider)
{
    if (const int index = knobIndexOf (slider); index >= 0)
        parameter (index).setValueNotifyingHost ((float) knobs[(size_t) index]->getNormalisedValue());
}

void TarnwickCorvaneEditor::sliderDragEnded (juce::Slider* slider)
{
    if (const int index = knobIndexOf (slider); index >= 0)
        parameter (index).endChangeGesture();
}

void TarnwickCorvaneEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The values sit on the items' own positions, where the engine's
    // rounding up and the item ids agree.
    const auto found = std::find (selectors.begin(), selectors.end(), box);
    if (found == selectors.end())
        return;

    const int index = selectorSettings[std::distance (selectors.begin(), found)].parameterIndex;
    auto& target = parameter (index);
    target.beginChangeGesture();
    target.setValueNotifyingHost (TarnwickCorvane::getValueForItem (index, box->getSelectedId() - 1));
    target.endChangeGesture();
}

//==============================================================================
void TarnwickCorvaneEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The values are atomics, read without the processor's callback lock:
    // the plug-in wrappers hold that lock around every audio block, so taking
    // it here would make the host's audio thread wait for the window. A value
    // changed while this runs brings another change message.
    //
    // No notifications: nothing goes back to the processor or the host. A
    // knob being dragged is set to the value it already shows.
    for (int i = 0; i < numKnobs; ++i)
        knobs[(size_t) i]->setNormalisedValue (owner.getParameter (i), false);

    for (int k = 0; k < numSelectors; ++k)
        showModeOf (k);

    // A restored state may bring another unscaled size: the window keeps its zoom.
    updateConstrainer();
    const juce::ScopedValueSetter<bool> fromProcessor (sizingFromProcessor, true);
    sizeToZoom (zoomPercent);
}

//==============================================================================
// Zoom

void TarnwickCorvaneEditor::ZoomConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                          const juce::Rectangle<int>& previousBounds,
                                                          const juce::Rectangle<int>&, bool isStretchingTop,
                                                          bool isStretchingLeft, bool, bool)
{
    // No limits from the screen or the parent: the parent is the host's
    // window, which follows the editor, and a window larger than the screen
    // is still the size the user chose.
    const int uiWidth = editor.owner.getUiWidth(), uiHeight = editor.owner.getUiHeight();
    const auto step = zoom::nearestStepForSize (bounds.getWidth(), bounds.getHeight(), uiWidth, uiHeight);
    const auto size = zoom::windowSize (step, uiWidth, uiHeight);

    bounds = { isStretchingLeft ? previousBounds.getRight() - size.x : bounds.getX(),
               isStretchingTop ? previousBounds.getBottom() - size.y : bounds.getY(),
               size.x, size.y };
}

void TarnwickCorvaneEditor::updateConstrainer()
{
    const int uiWidth = owner.getUiWidth(), uiHeight = owner.getUiHeight();
    const auto smallest = zoom::windowSize (zoom::smallestPercent, uiWidth, uiHeight);
    const auto largest = zoom::windowSize (zoom::largestPercent, uiWidth, uiHeight);
    zoomConstrainer.setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    zoomConstrainer.setFixedAspectRatio ((double) uiWidth / (double) uiHeight);
}

juce::AffineTransform TarnwickCorvaneEditor::zoomTransform() const
{
    if (zoomPercent == zoom::smallestPercent)
        return {};

    // The window's whole pixels over the unscaled size: the content fills the
    // window to its last column and row at every step.
    const int uiWidth = owner.getUiWidth(), uiHeight = owner.getUiHeight();
    const auto size = zoom::windowSize (zoomPercent, uiWidth, uiHeight);
    return juce::AffineTransform::scale ((float) size.x / (float) uiWidth, (float) size.y / (float) uiHeight);
}

juce::Rectangle<int> TarnwickCorvaneEditor::zoomedArea (juce::Rectangle<int> unscaled) const
{
    return unscaled.toFloat().transformedBy (zoomTransform()).getSmallestIntegerContainer();
}

void TarnwickCorvaneEditor::sizeToZoom (int percent)
{
    const auto size = zoom::windowSize (percent, owner.getUiWidth(), owner.getUiHeight());
    setSize (size.x, size.y);
}

void TarnwickCorvaneEditor::showZoomAt (int percent)
{
    zoomPercent = percent;
    content.setBounds (0, 0, owner.getUiWidth(), owner.getUiHeight());
    content.setTransform (zoomTransform());
    repaint();
}

void TarnwickCorvaneEditor::setZoomPercent (int percent)
{
    if (zoom::isStep (percent))
        sizeToZoom (percent);
}

void TarnwickCorvaneEditor::resized()
{
    const int uiWidth = owner.getUiWidth(), uiHeight = owner.getUiHeight();
    const auto nearest = zoom::nearestStepForSize (getWidth(), getHeight(), uiWidth, uiHeight);
    const auto nearestSize = zoom::windowSize (nearest, uiWidth, uiHeight);
    const bool onStep = nearestSize == juce::Point<int> (getWidth(), getHeight());
    // Hosts that keep the aspect ratio themselves (VST3) round it their own
    // way and may miss a step's size by a pixel.
    const bool pixelOffStep = std::abs (nearestSize.x - getWidth()) <= maxHostRoundingPixels
                              && std::abs (nearestSize.y - getHeight()) <= maxHostRoundingPixels;

    // A size between steps (a host that sized the window itself) shows the
    // largest step that fits, never cropped; handleAsyncUpdate then asks
    // for exactly that step's size.
    showZoomAt (onStep || pixelOffStep ? nearest : zoom::largestStepWithin (getWidth(), getHeight(), uiWidth, uiHeight));

    if (onStep && zoomPercent != settledPercent)
    {
        settledPercent = zoomPercent;
        if (! sizingFromProcessor)
            zoomPreference.write (zoomPercent);
    }

    triggerAsyncUpdate();
}

void TarnwickCorvaneEditor::handleAsyncUpdate()
{
    const int uiWidth = owner.getUiWidth(), uiHeight = owner.getUiHeight();

    // Inside a host's window (the plug-in wrappers, the Standalone window) the
    // parent follows the editor's size at once. A parent that has not is a
    // host that refused the size: back to the largest step its window holds,
    // the one it showed before.
    if (auto* parent = getParentComponent(); parent != nullptr && ! parent->getLocalBounds().contains (getBoundsInParent()))
    {
        sizeToZoom (zoom::largestStepWithin (parent->getWidth() - getX(), parent->getHeight() - getY(), uiWidth, uiHeight));
        return;
    }

    if (const auto size = zoom::windowSize (zoomPercent, uiWidth, uiHeight); size != juce::Point<int> (getWidth(), getHeight()))
        setSize (size.x, size.y);
}

juce::PopupMenu TarnwickCorvaneEditor::makeZoomMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("zoom");
    for (const auto step : zoom::stepsPercent)
        menu.addItem (step, juce::String (step) + " %", true, step == zoomPercent);
    return menu;
}

void TarnwickCorvaneEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    // Aimed at the content, so the menu is drawn at the editor's zoom.
    makeZoomMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&content).withMousePosition(),
                                  [safe = juce::Component::SafePointer<TarnwickCorvaneEditor> (this)] (int chosen)
                                  {
                                      if (safe != nullptr && chosen != 0)
                                          safe->setZoomPercent (chosen);
                                  });
}
