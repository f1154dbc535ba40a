// The editor driven as a user and a host drive it: the pointer moving over a
// real window, knob drags and selector picks, and the processor's change
// messages, restored states and reopened windows.

#include "EditorRig.h"

#include "engine/ReverbEngine.h"
#include "processor/StateContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::test
{
namespace
{
using Event = ParameterRecorder::Event;

// Expected hint texts, compared whole with getHintText(). The diffusion and mod depth hints each
// hold a line break, which is why knob 3's hint is later checked as two separate lines of white
// text.
const juce::String diffusionHint ("diffusion: controls the initial echo density \nset diffusion to 0.618 for backwards reverb");
const juce::String modDepthHint ("mod depth: controls the depth of chorusing within the reverb \nuse right mouse button to change knob behavior");
const juce::String reverbModeHint ("reverb mode: selects the reverb algorithm to use");
const juce::String pitchModeHint ("pitch mode: selects the pitch algorithm to use");
const juce::String colorModeHint ("color mode: changes the brightness of the reverb");

// The hover state expected when the pointer is over no control. Knob indices and the editor's
// *Hovered constants are the other states used below.
constexpr int nothing = TarnwickCorvaneEditor::nothingHovered;

//==============================================================================
// Hover

TEST (EditorHover, HintFollowsThePointerOverKnobsAndTheSelectorsArrowEnds)
{
    TarnwickCorvane processor;
    // Every test that moves the pointer with hoverAt or mouseTo opens its editor with this second
    // argument set to true.
    OpenEditor editor (processor, true);

    // Knob 3 sits at x 235..299 with its 65 × 65 dial on top and its value
    // box in rows 160..179. Each selector's text label covers the box from
    // its second column to width + 3 - height; only the 16 columns right of
    // that (and the one-pixel frame) count as the selector.
    struct Step
    {
        // Label shown by SCOPED_TRACE when an expectation fails inside the loop.
        const char* what;
        // Pointer position in editor coordinates.
        juce::Point<int> at;
        // Hover state expected from getHoveredControl() once the pointer is at the position.
        int state;
        // Hint text expected at that position, empty when nothing is hovered.
        juce::String hint;
    };

    // The steps run in order, and each one is reached from the previous position, so every row
    // tests an enter or a leave transition. Worked boundary for pitch mode, whose box is at x 350
    // with width 130 and height 20: 130 + 3 - 20 = 113, so its text runs to x 463 and the arrow
    // end starts at 464. Reverb mode (113, 120 wide) ends its text at 216, and colour mode (600,
    // 90 wide) ends its text at 673.
    const Step steps[] = {
        { "empty background", { 660, 40 }, nothing, "" },
        { "knob 3's dial", { 267, 127 }, 3, diffusionHint },
        { "knob 3's value box", { 267, 170 }, nothing, "" },
        { "knob 3's dial again", { 267, 110 }, 3, diffusionHint },
        { "back to the background", { 660, 40 }, nothing, "" },
        { "pitch mode's right end", { 472, 205 }, TarnwickCorvaneEditor::pitchModeHovered, pitchModeHint },
        { "pitch mode's text", { 400, 205 }, nothing, "" },
        { "pitch mode's first arrow column", { 464, 205 }, TarnwickCorvaneEditor::pitchModeHovered, pitchModeHint },
        { "pitch mode's last text column", { 463, 205 }, nothing, "" },
        { "reverb mode's right end", { 226, 205 }, TarnwickCorvaneEditor::reverbModeHovered, reverbModeHint },
        { "reverb mode's text", { 150, 205 }, nothing, "" },
        { "color mode's right end", { 682, 205 }, TarnwickCorvaneEditor::colourModeHovered, colorModeHint },
        { "color mode's text", { 640, 205 }, nothing, "" },
        { "knob 8's dial", { 642, 127 }, 8, modDepthHint },
    };

    // Each step is checked twice: once through hover events alone, and once after an explicit
    // paint.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Through the toolkit alone: the control's own repaint on entering or
        // leaving runs the editor's paint, which updates the hint.
        EXPECT_TRUE (editor.hoverAt (step.at, step.state)) << "hover state " << editor->getHoveredControl();

        // And a full paint at the same pointer position agrees.
        editor->createComponentSnapshot ({ 0, 0, 1, 1 });
        // State and hint are read after the snapshot's paint, so they must match what paint
        // derives from the pointer position, not only what the enter and exit events left behind.
        EXPECT_EQ (editor->getHoveredControl(), step.state);
        EXPECT_EQ (editor->getHintText(), step.hint);
    }
}

// Pixels of the white hint text in rows [top, bottom), left of the version text.
int whiteHintPixels (const juce::Image& editorPicture, int top, int bottom)
{
    // Counts pixels whose red, green and blue are all at least 240, in columns 20..539. For an
    // 18-row text line, the tests below expect more than 100 such pixels.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 20; x < 540; ++x)
        {
            const auto c = editorPicture.getPixelAt (x, y);
            if (c.getRed() >= 240 && c.getGreen() >= 240 && c.getBlue() >= 240)
                ++count;
        }
    return count;
}

// The pixel halfway along a knob's pointer (21..30 pixels from the centre of
// its 65 × 65 dial), in a picture of the whole editor.
juce::Colour knobPointerPixel (const juce::Image& editorPicture, TarnwickSlider& k)
{
    // The pointer angle is interpolated between the rotary start and end angles by the value's
    // proportion of the knob's range, so any skew in the knob is taken into account.
    const auto rotary = k.getRotaryParameters();
    const double angle = rotary.startAngleRadians
                         + k.valueToProportionOfLength (k.getValue()) * (rotary.endAngleRadians - rotary.startAngleRadians);
    // 32.5 is half of the 65-pixel dial, measured from the knob's top-left corner, which sits on
    // the dial's top-left corner.
    const double centreX = k.getX() + 32.5, centreY = k.getY() + 32.5;
    // Angles run clockwise from twelve o'clock, so x adds the sine and y subtracts the cosine. At
    // angle 0 the sampled pixel is floor(32.5) = 32 columns across and floor(32.5 - 25.5) = 7 rows
    // down from the knob's corner, directly above the centre.
    return editorPicture.getPixelAt ((int) std::floor (centreX + 25.5 * std::sin (angle)),
                                     (int) std::floor (centreY - 25.5 * std::cos (angle)));
}

// Records the area and hover state of every paint of the window.
class RecordingEditor : public TarnwickCorvaneEditor
{
public:
    using TarnwickCorvaneEditor::TarnwickCorvaneEditor;

    // The base paint runs first, so the hover state recorded next to each clip area is the one
    // that paint itself has just computed.
    void paint (juce::Graphics& g) override
    {
        TarnwickCorvaneEditor::paint (g);
        // The clip bounds record which part of the window this paint call covers.
        paints.push_back ({ g.getClipBounds(), getHoveredControl() });
    }

    struct Paint
    {
        // Clip bounds of the paint call.
        juce::Rectangle<int> area;
        // Hover state read right after the base paint.
        int hovered;
    };
    // Grows with every paint and is only cleared by the test itself.
    std::vector<Paint> paints;
};

TEST (EditorHover, Knob3sHintIsDrawnAsTwoBottomAlignedLines)
{
    TarnwickCorvane processor;
    // The factory makes the rig open a RecordingEditor, so the dynamic_cast on the next line can
    // succeed.
    OpenEditor editor (processor, true, [] (TarnwickCorvane& p) { return new RecordingEditor (p); });
    auto& recording = dynamic_cast<RecordingEditor&> (*editor);
    // Start on the background so that moving onto the dial is an enter transition.
    ASSERT_TRUE (editor.hoverAt ({ 660, 40 }, nothing));
    // Drops the paints made while opening the editor and while reaching the background.
    recording.paints.clear();

    // The hint area is rows 205..264; two 18-pixel lines at its bottom fill
    // rows 229..246 and 247..264 (the background there is no lighter than
    // #caccd0, so white text stands out).
    ASSERT_TRUE (editor.hoverAt ({ 267, 127 }, 3));

    // On screen: the knob's repaint finds the new state, then the hint line
    // is painted again with it.
    ASSERT_FALSE (recording.paints.empty());
    // The first repaint after entering is the knob's own bounds. This is the repaint that first
    // finds the new hover state.
    EXPECT_EQ (recording.paints.front().area, knob (*editor, 3).getBounds());
    // Some later paint must cover the hint area (x 20..599, rows 205..264) with state 3 already
    // set, so the hint is redrawn with the new text.
    EXPECT_TRUE (std::any_of (recording.paints.begin(), recording.paints.end(), [] (const auto& p)
                              { return p.hovered == 3 && p.area.contains (juce::Rectangle<int> (20, 205, 580, 60)); }));

    const auto hovered = editor->createComponentSnapshot (editor->getLocalBounds());
    // Rows 205..228 stay free of white because the two lines are bottom-aligned.
    EXPECT_EQ (whiteHintPixels (hovered, 205, 229), 0);
    EXPECT_GT (whiteHintPixels (hovered, 229, 247), 100);
    EXPECT_GT (whiteHintPixels (hovered, 247, 265), 100);

    // Moving onto the value box must clear the hint again.
    ASSERT_TRUE (editor.hoverAt ({ 267, 170 }, nothing));
    const auto overValueBox = editor->createComponentSnapshot (editor->getLocalBounds());
    // No white text anywhere in the hint rows.
    EXPECT_EQ (whiteHintPixels (overValueBox, 205, 265), 0);

    // The knob's pointer is fully white only while the mouse is over the knob.
    EXPECT_EQ (knobPointerPixel (hovered, knob (*editor, 3)), juce::Colour (0xffffffff));
    // Away from the dial, the same pointer pixel has a red channel below 0xc0, so it is clearly
    // dimmer than pure white.
    EXPECT_LT (knobPointerPixel (overValueBox, knob (*editor, 3)).getRed(), 0xc0);
}

//==============================================================================
// Editor to processor

TEST (EditorEdits, KnobDragBracketsHostValuesWithGesturesOnTheKnobsIndex)
{
    TarnwickCorvane processor;
    // Set before the editor opens, so the knob starts at 0.3 without any editor-side edit.
    processor.setParameter (2, 0.3f);
    OpenEditor editor (processor, true);
    auto& feedback = knob (*editor, 2);
    ASSERT_EQ (valueBoxText (feedback), "0.300");

    // x = 10 + 150 + 32 = 192 is the middle column of knob 2's dial. Row 127 lies inside the dial
    // rows 95..159.
    const juce::Point<int> dial { 10 + 75 * 2 + 32, 127 };
    // Hovering first makes the knob see an enter before the button is pressed.
    ASSERT_TRUE (editor.hoverAt (dial, 2));

    // Created after the hover, so only the drag's notifications are recorded.
    ParameterRecorder recorder (processor);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // Pressing at the dial with the left button starts the drag.
    editor.mouseTo (dial, left);
    // Upwards raises the value: 250 pixels span the whole range.
    for (int dy = 10; dy <= 50; dy += 10)
        editor.mouseTo (dial - juce::Point<int> (0, dy), left);
    // A move with no buttons held releases the button, which must end the gesture.
    editor.mouseTo (dial - juce::Point<int> (0, 50));

    const auto events = recorder.events;
    // At least a begin, one value and an end.
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, Event::gestureBegin);
    EXPECT_EQ (events.back().kind, Event::gestureEnd);
    for (const auto& e : events)
        EXPECT_EQ (e.index, 2);
    for (size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ (events[i].kind, Event::value) << "event " << i;

    // 50 pixels out of the 250-pixel span is 0.2 of the range, so 0.3 becomes 0.5. The last value
    // sent is the second-to-last event.
    EXPECT_NEAR (events[events.size() - 2].newValue, 0.5f, 0.002f);
    // The processor holds exactly the last value the recorder saw.
    EXPECT_EQ (processor.getParameter (2), events[events.size() - 2].newValue);
    EXPECT_EQ (valueBoxText (feedback), "0.500");

    // The processor's change message comes back and sends nothing more.
    recorder.events.clear();
    // Lets the processor's asynchronous change message reach the editor. Refreshing from it must
    // not send anything back.
    pumpFor (100);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (valueBoxText (feedback), "0.500");
}

TEST (EditorEdits, SelectorPicksSendTheItemsPositionsInOneGesture)
{
    struct Pick
    {
        // Component name of the selector.
        const char* box;
        // Item text to pick.
        const char* item;
        // Parameter index the selector controls.
        int index;
        // Normalised value expected to be sent.
        float sent;
    };

    // Each sent value is the item's position divided by the selector's item count. Examples:
    // dualReverse is item 4 of 5, giving 0.8; mono is item 1 of 4, giving 0.25; dark is item 2 of
    // 2, giving 1.0.
    const Pick picks[] = {
        { "pitchModeComboBox", "dualReverse", 10, 0.8f },
        { "pitchModeComboBox", "single", 10, 0.2f },
        { "pitchModeComboBox", "bypass", 10, 1.0f },
        { "reverbModeComboBox", "smallStereo", 9, 1.0f },
        { "reverbModeComboBox", "mono", 9, 0.25f },
        { "colorModeComboBox", "dark", 11, 1.0f },
        { "colorModeComboBox", "bright", 11, 0.5f },
    };

    for (const auto& pick : picks)
    {
        SCOPED_TRACE (pick.item);
        TarnwickCorvane processor;
        OpenEditor editor (processor);
        auto& box = childNamed<juce::ComboBox> (*editor, pick.box);

        // Item IDs start at 1 (the layout test checks this), so 0 can only mean the item text was
        // not found.
        int id = 0;
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == pick.item)
                id = box.getItemId (i);
        ASSERT_NE (id, 0);

        // Start from another item, so that the pick is a change.
        processor.setParameter (pick.index, id == 1 ? 1.0f : 0.0f);
        // Waits for that processor change to reach the box. A selected ID of 0 would mean nothing
        // is selected yet.
        ASSERT_TRUE (pumpUntil ([&] { return box.getSelectedId() != id && box.getSelectedId() != 0; }));

        ParameterRecorder recorder (processor);
        // The box's change notification is not synchronous here, so the events are awaited with
        // pumpUntil rather than read at once.
        box.setSelectedId (id);   // as the item's menu entry does it
        ASSERT_TRUE (pumpUntil ([&] { return recorder.events.size() >= 3; }));

        // Exactly one begin, one value and one end: no duplicate sends.
        ASSERT_EQ (recorder.events.size(), 3u);
        EXPECT_EQ (recorder.events[0].kind, Event::gestureBegin);
        EXPECT_EQ (recorder.events[1].kind, Event::value);
        EXPECT_EQ (recorder.events[1].newValue, pick.sent);
        EXPECT_EQ (recorder.events[2].kind, Event::gestureEnd);
        for (const auto& e : recorder.events)
            EXPECT_EQ (e.index, pick.index);
        EXPECT_EQ (processor.getParameter (pick.index), pick.sent);

        // After a further pump, the echoed change message must leave the text unchanged and add no
        // events.
        pumpFor (60);
        EXPECT_EQ (box.getText(), pick.item);
        EXPECT_EQ (recorder.events.size(), 3u);
    }
}

//==============================================================================
// Processor to editor

TEST (EditorRefresh, ChangeMessageMovesEveryControlWithoutEchoingBack)
{
    struct Shown
    {
        // Parameter index 0..11; indices 9..11 are the selectors.
        int index;
        // Value set through the processor.
        float normalised;
        const char* text;   // value box or selector text
    };

    // Selectors show the mode the engine runs, which rounds up: 0.333333343
    // is "dual" and 0.6 "mediumStereo" and "dark", although truncating the
    // value would give the item before.
    const Shown table[] = {
        { 0, 0.25f, "0.25" },
        { 1, 0.5f, "0.00" },            // the middle of -12..12 semitones
        { 2, 0.25f, "0.250" },
        { 3, 0.1f, "0.099" },           // 0..0.99
        { 4, 0.6f, "0.60" },
        { 5, 0.03f, "70" },             // 10 + 59.7 Hz, to the step of 10
        { 6, 0.5f, "7550" },
        { 7, 0.1f, "0.50" },            // 0..5 Hz
        { 8, 0.35f, "0.35" },
        { 9, 0.6f, "mediumStereo" },
        { 10, 0.333333343f, "dual" },
        { 11, 0.6f, "dark" },
    };

    TarnwickCorvane processor;
    OpenEditor editor (processor);
    // Created before the processor calls, so the test also requires that these setParameter calls
    // themselves record no events.
    ParameterRecorder recorder (processor);

    for (const auto& row : table)
        processor.setParameter (row.index, row.normalised);

    // Listed in parameter order 9, 10, 11, so subtracting 9 from an index selects its name.
    const char* boxes[] = { "reverbModeComboBox", "pitchModeComboBox", "colorModeComboBox" };
    const auto shownText = [&] (int index) -> juce::String
    {
        // Indices below numKnobs are knobs, which show their value box text. The remaining indices
        // are selectors, which show their item text.
        if (index < TarnwickCorvaneEditor::numKnobs)
            return valueBoxText (knob (*editor, index));
        return childNamed<juce::ComboBox> (*editor, boxes[index - 9]).getText();
    };

    // Low cut showing 70 is taken as the sign that the refresh has arrived. The following pumpFor
    // gives any echo time to reach the recorder.
    pumpUntil ([&] { return shownText (5) == "70"; });
    pumpFor (60);

    for (const auto& row : table)
    {
        EXPECT_EQ (shownText (row.index), row.text) << "parameter " << row.index;
        // Nothing written back: not even the selectors' own item positions.
        EXPECT_EQ (processor.getParameter (row.index), row.normalised) << "parameter " << row.index;
    }
    EXPECT_TRUE (recorder.events.empty()) << recorder.events.size() << " parameter notifications";
}

TEST (EditorRefresh, RestoredStateWithAnotherSizeResizesTheEditor)
{
    struct Size
    {
        // Width and height in pixels.
        int width, height;
    };

    // One size larger and one smaller than the 694 × 300 picture, in both width and height.
    for (const auto size : { Size { 760, 330 }, Size { 640, 240 } })
    {
        SCOPED_TRACE (std::to_string (size.width) + " x " + std::to_string (size.height));
        TarnwickCorvane processor;
        OpenEditor editor (processor);
        // Captured before the restore: resizing must not move the controls.
        const auto knobBounds = knob (*editor, 8).getBounds();
        const auto boxBounds = childNamed<juce::ComboBox> (*editor, "colorModeComboBox").getBounds();

        const auto state = StateContainer::wrap ("<MYPLUGINSETTINGS uiWidth=\"" + juce::String (size.width)
                                                 + "\" uiHeight=\"" + juce::String (size.height) + "\"/>");
        // The restored state carries only the UI size attributes.
        processor.setStateInformation (state.getData(), (int) state.getSize());

        // The resize reaches the editor only after messages are pumped.
        EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == size.width; }));
        EXPECT_EQ (editor->getHeight(), size.height);
        EXPECT_EQ (knob (*editor, 8).getBounds(), knobBounds);
        EXPECT_EQ (childNamed<juce::ComboBox> (*editor, "colorModeComboBox").getBounds(), boxBounds);

        // Beyond the picture's 694 × 300 pixels the editor's blue shows.
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        // The editor's background blue, checked outside the picture.
        const juce::Colour blue (0xff466fb7);
        // The blue margins are checked only in directions where the editor is larger than the
        // picture.
        if (size.width > 694)
        {
            EXPECT_EQ (picture.getPixelAt (700, 100), blue);
            EXPECT_EQ (picture.getPixelAt (size.width - 1, size.height - 1), blue);
        }
        if (size.height > 300)
        {
            EXPECT_EQ (picture.getPixelAt (100, 310), blue);
        }
        // Both points lie inside the picture at either size, so they must show the picture rather
        // than the blue.
        EXPECT_NE (picture.getPixelAt (690, 10), blue);
        EXPECT_NE (picture.getPixelAt (100, 230), blue);
    }
}

TEST (EditorRefresh, EditorOpenedAfterARestoreTakesTheRestoredSize)
{
    TarnwickCorvane processor;
    const auto state = StateContainer::wrap ("<MYPLUGINSETTINGS uiWidth=\"760\" uiHeight=\"330\"/>");
    // Restored while no editor exists, so the editor must read the size when it opens.
    processor.setStateInformation (state.getData(), (int) state.getSize());

    OpenEditor editor (processor);
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 330);
}

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    // Comparing bounds first keeps the pixel loop within both images.
    if (a.getBounds() != b.getBounds())
        return false;
    // Returns false at the first pixel that differs.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (EditorLifecycle, ReopenedEditorShowsTheSameLookAndTheCurrentValues)
{
    TarnwickCorvane processor;
    // Declared outside the first editor's scope so the values outlive that editor.
    juce::Image firstPicture;
    // Compared only by address after the first editor is gone; it is never dereferenced.
    juce::LookAndFeel* firstLook = nullptr;

    {
        OpenEditor first (processor);
        // ID 2 is "dark". The box sends the change only once messages are pumped.
        childNamed<juce::ComboBox> (*first, "colorModeComboBox").setSelectedId (2);
        processor.setParameter (0, 0.8f);
        // The pumping here also delivers the selector pick to the processor.
        ASSERT_TRUE (pumpUntil ([&] { return valueBoxText (knob (*first, 0)) == "0.80"; }));
        // Mode number 1 corresponds to the selector's item ID 2, so the processor's mode number is
        // one less than the selected ID.
        ASSERT_EQ (processor.getModeNumber (11), 1);
        firstPicture = first->createComponentSnapshot (first->getLocalBounds());
        firstLook = &first->getLookAndFeel();
    }

    {
        OpenEditor second (processor);
        // The second editor must use the same look-and-feel object, which must also be the global
        // default.
        EXPECT_EQ (&second->getLookAndFeel(), firstLook);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), firstLook);
        // Nothing has changed between the two editors, so the pictures must match pixel for pixel.
        EXPECT_TRUE (samePicture (second->createComponentSnapshot (second->getLocalBounds()), firstPicture));
    }

    // Changed while no editor is open.
    processor.setParameter (5, 0.03f);
    // The value the refresh test maps to "dual".
    processor.setParameter (10, 0.333333343f);
    // Runs any pending messages before the next editor opens.
    pumpFor (60);

    // The third editor must read the processor's current values when it is built.
    OpenEditor third (processor);
    EXPECT_EQ (valueBoxText (knob (*third, 0)), "0.80");
    EXPECT_EQ (valueBoxText (knob (*third, 5)), "70");
    EXPECT_EQ (childNamed<juce::ComboBox> (*third, "pitchModeComboBox").getText(), "dual");
    EXPECT_EQ (childNamed<juce::ComboBox> (*third, "colorModeComboBox").getText(), "dark");
    // Low cut and pitch mode differ from the first picture's state, so the pictures must differ.
    EXPECT_FALSE (samePicture (third->createComponentSnapshot (third->getLocalBounds()), firstPicture));
}

//==============================================================================
// Layout

TEST (EditorLayout, KnobRowHasItsNamesRangesAndShades)
{
    struct Row
    {
        // Label text, which is also the tooltip prefix.
        const char* name;
        // Knob range and interval in displayed units.
        double minimum, maximum, step;
        // ARGB of the label text and of the knob's rotary outline.
        juce::uint32 nameColour, discColour;
    };

    // Names darkest at both ends, discs fading from left to right.
    const Row rows[TarnwickCorvaneEditor::numKnobs] = {
        { "mix", 0, 1, 0.01, 0xff000000, 0xff000000 },
        { "shift", -12, 12, 0.01, 0xee000000, 0xee000000 },
        { "feedback", 0, 1, 0.001, 0xdc000000, 0xdc000000 },
        { "diffusion", 0, 0.99, 0.001, 0xca000000, 0xca000000 },
        { "size", 0, 1, 0.01, 0xb8000000, 0xb8000000 },
        { "low cut", 10, 2000, 10, 0xca000000, 0xa6000000 },
        { "high cut", 100, 15000, 10, 0xdc000000, 0x94000000 },
        { "mod rate", 0, 5, 0.01, 0xee000000, 0x82000000 },
        { "mod depth", 0, 1, 0.01, 0xff000000, 0x70000000 },
    };

    TarnwickCorvane processor;
    OpenEditor editor (processor);

    std::vector<juce::Label*> names;
    // Name labels are told apart from other labels by their y of 75 and kept in child order. The
    // test relies on that order matching the knob order.
    for (auto* child : editor->getContent().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getY() == 75)
            names.push_back (label);
    // One name per knob.
    ASSERT_EQ (names.size(), 9u);

    for (int i = 0; i < TarnwickCorvaneEditor::numKnobs; ++i)
    {
        SCOPED_TRACE (rows[i].name);
        const auto& name = *names[(size_t) i];
        EXPECT_EQ (name.getText(), rows[i].name);
        // The 75-wide label at 5 + 75i and the 65-wide knob at 10 + 75i share the centre column
        // 42.5 + 75i.
        EXPECT_EQ (name.getBounds(), juce::Rectangle<int> (5 + 75 * i, 75, 75, 20));
        EXPECT_EQ (name.findColour (juce::Label::textColourId).getARGB(), rows[i].nameColour);

        auto& k = knob (*editor, i);
        // 85 rows tall: the 65-pixel dial plus the 20-row value box.
        EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (10 + 75 * i, 95, 65, 85));
        EXPECT_EQ (k.getMinimum(), rows[i].minimum);
        EXPECT_EQ (k.getMaximum(), rows[i].maximum);
        EXPECT_EQ (k.getInterval(), rows[i].step);
        EXPECT_EQ (k.findColour (juce::Slider::rotarySliderOutlineColourId).getARGB(), rows[i].discColour);
        // Tooltips use the same "name: " form as the hint strings.
        EXPECT_TRUE (k.getTooltip().startsWith (juce::String (rows[i].name) + ": "));
        EXPECT_EQ (k.getSliderStyle(), juce::Slider::RotaryVerticalDrag) << "dragged up and down";
        EXPECT_FALSE (k.getWantsKeyboardFocus());
    }
}

TEST (EditorEdits, TypedValueIsSnappedAndSentInOneGesture)
{
    TarnwickCorvane processor;
    OpenEditor editor (processor);
    auto& feedback = knob (*editor, 2);
    auto* box = valueBox (feedback);
    ASSERT_NE (box, nullptr);

    ParameterRecorder recorder (processor);
    // Synchronous notification, so all the events have arrived when setText returns and no pumping
    // is needed.
    box->setText ("0.25049", juce::sendNotificationSync); // as if typed and confirmed

    const auto events = recorder.events;
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].kind, Event::gestureBegin);
    EXPECT_EQ (events[1].kind, Event::value);
    EXPECT_EQ (events[2].kind, Event::gestureEnd);
    for (const auto& e : events)
        EXPECT_EQ (e.index, 2);
    // 0.25049 rounds to 0.250 on the 0.001 interval. With a range of 0..1, the knob value and the
    // normalised value are the same.
    EXPECT_FLOAT_EQ (events[1].newValue, 0.25f) << "snapped to the knob's 0.001 step";
    EXPECT_FLOAT_EQ (processor.getParameter (2), 0.25f);
    EXPECT_EQ (valueBoxText (feedback), "0.250");
}

TEST (EditorEdits, ModRateKnobShowsAndSetsTheRateTheEngineRuns)
{
    TarnwickCorvane processor;
    OpenEditor editor (processor);
    // A knob whose range is 0..5 Hz, according to the layout table.
    auto& modRate = knob (*editor, modRateIndex);
    auto* box = valueBox (modRate);
    ASSERT_NE (box, nullptr);

    // The base rate of the engine's modulators for a normalised value, in Hz.
    ReverbEngine engine;
    // Uses a separate engine, so the rate is read without going through the processor. Only
    // network 0's base rate is compared.
    const auto engineRate = [&engine] (float normalised)
    {
        engine.setParameter (modRateIndex, normalised);
        return (double) engine.getNetwork (0).getModRate();
    };

    struct Shown
    {
        float normalised;
        const char* text;
    };

    // Shown text is the value times 5, rounded to two places. For example, 0.0755 × 5 = 0.3775,
    // which is shown as 0.38.
    const Shown shownRates[] = {
        { 0.0f, "0.00" },       // the modulation stands still
        { 0.1f, "0.50" },       // the default
        { 0.0755f, "0.38" },    // factory program 7
        { 0.5f, "2.50" },
        { 1.0f, "5.00" },
    };

    for (const auto& row : shownRates)
    {
        SCOPED_TRACE (row.text);
        processor.setParameter (modRateIndex, row.normalised);
        EXPECT_TRUE (pumpUntil ([&] { return valueBoxText (modRate) == row.text; })) << valueBoxText (modRate);
        // The knob's value must be the engine's rate to within half a step, which ties the display
        // to what the engine actually runs.
        EXPECT_NEAR (modRate.getValue(), engineRate (row.normalised), 0.005) << "within half the knob's 0.01 Hz step";
    }

    struct Typed
    {
        const char* text;
        double hz;
        const char* shown;
    };

    // Each differs from the one before, so that each is sent.
    const Typed typedRates[] = {
        { "0", 0.0, "0.00" },
        { "0.5", 0.5, "0.50" },
        { "2.37", 2.37, "2.37" },
        { "4.996", 5.0, "5.00" },    // to the step
        { "0.01", 0.01, "0.01" },
    };

    // Each typed text is confirmed synchronously and rounded to the 0.01 Hz interval, so 4.996
    // becomes 5.00.
    for (const auto& row : typedRates)
    {
        SCOPED_TRACE (row.text);
        box->setText (row.text, juce::sendNotificationSync);
        EXPECT_EQ (valueBoxText (modRate), juce::String (row.shown));
        // Converting the sent normalised value back through the engine must give the shown rate
        // almost exactly, not only within a step.
        EXPECT_NEAR (engineRate (processor.getParameter (modRateIndex)), row.hz, 1.0e-6)
            << "the engine runs the rate the knob shows";
    }
}

TEST (EditorLayout, SelectorsListTheirModesInOrder)
{
    struct Row
    {
        const char* box;
        juce::Rectangle<int> bounds;
        // Expected item texts in menu order.
        juce::StringArray items;
    };

    const Row rows[] = {
        { "reverbModeComboBox", { 113, 195, 120, 20 }, { "mono", "bigStereo", "mediumStereo", "smallStereo" } },
        { "pitchModeComboBox", { 350, 195, 130, 20 }, { "single", "dual", "singleReverse", "dualReverse", "bypass" } },
        { "colorModeComboBox", { 600, 195, 90, 20 }, { "bright", "dark" } },
    };

    TarnwickCorvane processor;
    OpenEditor editor (processor);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.box);
        auto& box = childNamed<juce::ComboBox> (*editor, row.box);
        EXPECT_EQ (box.getBounds(), row.bounds);
        // ASSERT stops this row before the item loop could index past row.items.
        ASSERT_EQ (box.getNumItems(), row.items.size());
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemText (i), row.items[i]);
            // IDs are the 1-based positions. The pick test's sent values, ID divided by item
            // count, depend on this.
            EXPECT_EQ (box.getItemId (i), i + 1);
        }
        // A fully transparent outline, so no frame is drawn.
        EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getAlpha(), 0);
        EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xff000000));
    }
}

TEST (EditorEdits, RightButtonOpensTheKnobMenuInsteadOfDragging)
{
    TarnwickCorvane processor;
    processor.setParameter (2, 0.3f);
    OpenEditor editor (processor, true);
    // The same dial point as in the drag test.
    const juce::Point<int> dial { 10 + 75 * 2 + 32, 127 };
    ASSERT_TRUE (editor.hoverAt (dial, 2));

    ParameterRecorder recorder (processor);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // Right button pressed, moved 40 pixels up, then released. With the left button, that drag
    // would add 0.16.
    editor.mouseTo (dial, right);
    editor.mouseTo (dial - juce::Point<int> (0, 40), right);
    editor.mouseTo (dial - juce::Point<int> (0, 40));
    // Gives a menu time to appear before it is checked.
    pumpFor (100);

    // Returns true only if some menu was open to dismiss, which also closes it before the test
    // ends.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";
    EXPECT_TRUE (recorder.events.empty()) << "no drag, no value sent";
    // Still exactly the value set before the editor opened.
    EXPECT_EQ (processor.getParameter (2), 0.3f);
}

} // namespace
} // namespace corvane::test
