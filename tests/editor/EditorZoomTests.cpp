// The editor's zoom: its steps and window sizes, the user's preference file,
// the menu and the resize corner, hit areas and pictures at 200 %, a host
// that refuses a size, and the saved state, which the zoom never touches.
//
// The preference lives in $XDG_CONFIG_HOME, which the test program points at
// a temporary folder of its own (JuceTestMain.cpp); every test here starts
// and ends without a settings file.

#include "EditorRig.h"

#include "editor/EditorZoom.h"
#include "processor/StateContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace corvane::test
{
namespace
{
constexpr int uiWidth = TarnwickCorvane::defaultUiWidth;
constexpr int uiHeight = TarnwickCorvane::defaultUiHeight;

juce::Point<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

class EditorZoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Never the user's real configuration folder.
        const auto home = juce::File (std::getenv ("XDG_CONFIG_HOME") != nullptr ? std::getenv ("XDG_CONFIG_HOME") : "");
        ASSERT_TRUE (home.getFullPathName().startsWith ("/tmp/corvane-config-")) << home.getFullPathName();
        ASSERT_TRUE (settingsFile.getFullPathName().startsWith (home.getFullPathName()));
        settingsFile.getParentDirectory().deleteRecursively();
    }

    void TearDown() override { settingsFile.getParentDirectory().deleteRecursively(); }

    const juce::File settingsFile = zoom::Preference::defaultFile();
};

//==============================================================================
// Steps and sizes

TEST (ZoomSteps, DisplayScalesRoundToTheNearestStepWithin100To200)
{
    struct Row
    {
        double scale;
        int step;
    };

    const Row rows[] = {
        { 0.5, 100 }, { 1.0, 100 }, { 1.1, 100 }, { 1.125, 100 },   // a tie keeps the smaller window
        { 1.13, 125 }, { 1.25, 125 }, { 1.4, 150 }, { 1.5, 150 }, { 1.6, 150 }, { 1.7, 175 },
        { 1.8, 175 }, { 1.9, 200 }, { 2.0, 200 }, { 3.0, 200 }, { std::nan (""), 100 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (zoom::nearestStep (row.scale), row.step) << "scale " << row.scale;
}

TEST (ZoomSteps, WindowIsTheStepTimesTheUnscaledSizeInWholePixels)
{
    struct Row
    {
        int step, width, height;
    };

    // 694 × 275 times the step, rounded to the nearest pixel.
    const Row rows[] = {
        { 100, 694, 275 }, { 125, 868, 344 }, { 150, 1041, 413 }, { 175, 1215, 481 }, { 200, 1388, 550 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.step);
        const auto size = zoom::windowSize (row.step, uiWidth, uiHeight);
        EXPECT_EQ (size, juce::Point<int> (row.width, row.height));
        // Each step's own window, and sizes around it, snap back to it.
        EXPECT_EQ (zoom::nearestStepForSize (size.x, size.y, uiWidth, uiHeight), row.step);
        EXPECT_EQ (zoom::nearestStepForSize (size.x + 40, size.y + 10, uiWidth, uiHeight), row.step);
        EXPECT_EQ (zoom::nearestStepForSize (size.x - 40, size.y - 10, uiWidth, uiHeight), row.step);
        EXPECT_EQ (zoom::largestStepWithin (size.x, size.y, uiWidth, uiHeight), row.step);
        EXPECT_EQ (zoom::largestStepWithin (size.x + 100, size.y, uiWidth, uiHeight), row.step) << "the height limits";
        if (row.step > 100)
        {
            EXPECT_EQ (zoom::largestStepWithin (size.x - 1, size.y, uiWidth, uiHeight), row.step - 25);
        }
    }
}

//==============================================================================
// The preference file

TEST_F (EditorZoom, PreferenceIsWrittenReadBackAndKeepsOtherEntries)
{
    const zoom::Preference preference;
    EXPECT_EQ (preference.getFile(), settingsFile);
    EXPECT_FALSE (preference.read().has_value());
    EXPECT_EQ (preference.stepToOpenAt(), zoom::displayStep());

    // Another entry someone keeps in the same file survives our writes.
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile other (settingsFile, options);
        other.setValue ("somethingElse", "kept");
        ASSERT_TRUE (other.save());
    }

    for (const int step : { 150, 200, 125 })
    {
        ASSERT_TRUE (preference.write (step));
        EXPECT_EQ (zoom::Preference().read(), std::optional<int> (step));
        EXPECT_EQ (zoom::Preference().stepToOpenAt(), step);
    }

    EXPECT_FALSE (preference.write (130)) << "not a step";
    EXPECT_EQ (preference.read(), std::optional<int> (125));

    juce::PropertiesFile::Options options;
    juce::PropertiesFile reread (settingsFile, options);
    EXPECT_EQ (reread.getValue ("somethingElse"), "kept");
}

TEST_F (EditorZoom, UnreadableGarbageOrForeignSettingsAreIgnoredForTheDefault)
{
    struct Case
    {
        const char* what;
        std::string contents;   // the settings file's bytes
        bool folderInstead = false;
    };

    const auto ours = [] (const char* value)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"editorZoomPercent\" val=\"%\"/>\n</PROPERTIES>\n")
            .replace ("%", value).toStdString();
    };
    const Case cases[] = {
        { "empty file", "" },
        { "random bytes", std::string ("\x89\x01\xfe\xff garbage \x7f\x02 <<<>>>\0\x03", 24) },
        { "truncated XML", ours ("150").substr (0, ours ("150").size() - 20) },
        { "another program's XML", "<?xml version=\"1.0\"?>\n<settings><zoom>150</zoom></settings>\n" },
        { "a value that is no step", ours ("137") },
        { "a value out of range", ours ("400") },
        { "a value that is no number", ours ("large") },
        { "a number with more after it", ours ("150abc") },
        { "a negative number", ours ("-150") },
        { "a folder in the file's place", "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settingsFile.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
        if (c.folderInstead)
            ASSERT_TRUE (settingsFile.createDirectory());
        else
            ASSERT_TRUE (settingsFile.replaceWithData (c.contents.data(), c.contents.size()));

        EXPECT_FALSE (zoom::Preference().read().has_value());

        TarnwickCorvane processor;
        {
            OpenEditor editor (processor);
            EXPECT_EQ (editor->getZoomPercent(), zoom::displayStep());
            EXPECT_EQ (sizeOf (*editor), zoom::windowSize (zoom::displayStep(), uiWidth, uiHeight));

            // A choice replaces what was there with a file of ours, where it can.
            editor->setZoomPercent (175);
            EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1215, 481));
        }
        EXPECT_EQ (zoom::Preference().read(), c.folderInstead ? std::nullopt : std::optional<int> (175));
    }

    // The same file written correctly is read, so the cases above fail for their content.
    settingsFile.getParentDirectory().deleteRecursively();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText (ours ("150")));
    EXPECT_EQ (zoom::Preference().read(), std::optional<int> (150));
}

TEST_F (EditorZoom, ChosenZoomSurvivesClosingAndOpensInEveryInstance)
{
    {
        TarnwickCorvane processor;
        OpenEditor editor (processor);
        ASSERT_EQ (editor->getZoomPercent(), zoom::displayStep());
        editor->setZoomPercent (150);
        EXPECT_EQ (editor->getZoomPercent(), 150);
        EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1041, 413));
    }

    // Reopened on the same processor, and on another instance at once.
    TarnwickCorvane first, second;
    OpenEditor reopened (first);
    OpenEditor another (second);
    for (auto* editor : { &reopened, &another })
    {
        EXPECT_EQ ((*editor)->getZoomPercent(), 150);
        EXPECT_EQ (sizeOf (**editor), juce::Point<int> (1041, 413));
        EXPECT_EQ ((*editor)->getContent().getTransform(),
                   juce::AffineTransform::scale (1041.0f / 694.0f, 413.0f / 275.0f));
    }

    // Opening and restoring never write the preference: only a choice does.
    const auto written = settingsFile.getLastModificationTime();
    juce::Thread::sleep (20);
    TarnwickCorvane third;
    OpenEditor onceMore (third);
    const auto state = StateContainer::wrap ("<MYPLUGINSETTINGS uiWidth=\"760\" uiHeight=\"330\"/>");
    third.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (pumpUntil ([&] { return onceMore->getWidth() == 1140; }));
    EXPECT_EQ (onceMore->getHeight(), 495) << "the restored unscaled size at the user's zoom";
    EXPECT_EQ (settingsFile.getLastModificationTime(), written);
    EXPECT_EQ (zoom::Preference().read(), std::optional<int> (150));
}

//==============================================================================
// Menu and corner

// The open popup menu, entered modally by JUCE.
juce::Component* openMenu()
{
    return juce::Component::getCurrentlyModalComponent();
}

// Right-clicks the background at an unscaled position, picks the item
// `index` of the menu with the keyboard, as a user can.
bool pickFromZoomMenu (OpenEditor& editor, int index)
{
    const auto onBackground = juce::Point<float> (660.0f, 40.0f).transformedBy (editor->getContent().getTransform()).roundToInt();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    editor.mouseTo (onBackground, right);
    editor.mouseTo (onBackground);
    if (! pumpUntil ([] { return openMenu() != nullptr; }))
        return false;

    auto* menu = openMenu();
    for (int i = 0; i <= index; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    return pumpUntil ([] { return openMenu() == nullptr; });
}

juce::ResizableCornerComponent* cornerOf (TarnwickCorvaneEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}

// Drags the bottom-right corner by the given distance with the left button.
void dragCorner (OpenEditor& editor, juce::Point<int> by)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto start = juce::Point<int> (editor->getWidth() - 6, editor->getHeight() - 6);
    editor.mouseTo (start, left);
    editor.mouseTo (start + by / 2, left);
    editor.mouseTo (start + by, left);
    editor.mouseTo (start + by);
    pumpFor (30);
}

TEST_F (EditorZoom, MenuAndCornerGiveTheSameSteps)
{
    struct Row
    {
        int step;
        int menuItem;                // position in the menu, from the top
        juce::Point<int> overshoot;  // where the drag ends beyond the step's own size
    };

    // Up and down again, the drags ending short of or past each step's size.
    const Row rows[] = {
        { 150, 2, { 30, 5 } }, { 200, 4, { -25, -12 } }, { 125, 1, { 12, 20 } }, { 175, 3, { -40, 0 } },
        { 100, 0, { 8, -8 } },
    };

    TarnwickCorvane processor;
    OpenEditor editor (processor, true);
    ASSERT_EQ (editor->getZoomPercent(), 100);
    auto* corner = cornerOf (*editor);
    ASSERT_NE (corner, nullptr);
    EXPECT_TRUE (corner->isVisible());

    // The menu lists the steps, the current one ticked.
    const auto menu = editor->makeZoomMenu();
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSectionHeader)
            items.add (it.getItem().text + (it.getItem().isTicked ? " (ticked)" : "") + " #" + juce::String (it.getItem().itemID));
    EXPECT_EQ (items.joinIntoString (", "), "100 % (ticked) #100, 125 % #125, 150 % #150, 175 % #175, 200 % #200");

    juce::Point<int> fromCorner, fromMenu;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.step);
        const auto expected = zoom::windowSize (row.step, uiWidth, uiHeight);

        ASSERT_TRUE (pickFromZoomMenu (editor, row.menuItem));
        EXPECT_TRUE (pumpUntil ([&] { return editor->getZoomPercent() == row.step; }));
        fromMenu = sizeOf (*editor);
        EXPECT_EQ (fromMenu, expected);
        EXPECT_EQ (zoom::Preference().read(), std::optional<int> (row.step));

        // Back to the previous step with the menu's neighbour, then the corner to this one.
        const int other = row.step == 100 ? 125 : 100;
        editor->setZoomPercent (other);
        ASSERT_EQ (editor->getZoomPercent(), other);
        dragCorner (editor, expected + row.overshoot - sizeOf (*editor));
        fromCorner = sizeOf (*editor);
        EXPECT_EQ (fromCorner, fromMenu);
        EXPECT_EQ (editor->getZoomPercent(), row.step);
        EXPECT_EQ (zoom::Preference().read(), std::optional<int> (row.step));
        // The aspect ratio holds to the pixel's rounding.
        EXPECT_NEAR ((double) fromCorner.x / fromCorner.y, (double) uiWidth / uiHeight, 0.004);
    }
}

TEST_F (EditorZoom, RightClickOnAKnobOpensTheKnobsMenuNotTheZoomMenu)
{
    TarnwickCorvane processor;
    OpenEditor editor (processor, true);
    editor->setZoomPercent (150);

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto dial = juce::Point<float> (10 + 75 * 2 + 32, 127).transformedBy (editor->getContent().getTransform()).roundToInt();
    editor.mouseTo (dial, right);
    editor.mouseTo (dial);
    ASSERT_TRUE (pumpUntil ([] { return openMenu() != nullptr; }));

    // The knob's menu: its first item is no zoom step, and picking it leaves the zoom.
    auto* menu = openMenu();
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([] { return openMenu() == nullptr; });
    pumpFor (50);
    EXPECT_EQ (editor->getZoomPercent(), 150);
    juce::PopupMenu::dismissAllActiveMenus();
}

//==============================================================================
// Hit areas at 200 %

TEST_F (EditorZoom, DragAtAKnobsScaledPositionMovesThatKnobsParameter)
{
    TarnwickCorvane processor;
    processor.setParameter (2, 0.3f);
    OpenEditor editor (processor, true);
    editor->setZoomPercent (200);
    ASSERT_EQ (sizeOf (*editor), juce::Point<int> (1388, 550));

    // Where knob 2's dial was at 100 % is now the background above the knob names.
    const juce::Point<int> unscaledDial { 10 + 75 * 2 + 32, 127 };
    ASSERT_TRUE (editor.hoverAt (unscaledDial, TarnwickCorvaneEditor::nothingHovered));

    ParameterRecorder recorder (processor);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    editor.mouseTo (unscaledDial, left);
    editor.mouseTo (unscaledDial - juce::Point<int> (0, 60), left);
    editor.mouseTo (unscaledDial - juce::Point<int> (0, 60));
    pumpFor (50);
    EXPECT_TRUE (recorder.events.empty()) << "a drag off every control moved something";

    // Its scaled position: hover shows its hint, and a drag upwards of 100
    // window pixels is 50 unscaled ones, a fifth of the knob's 250.
    const auto dial = unscaledDial * 2;
    ASSERT_TRUE (editor.hoverAt (dial, 2));
    editor.mouseTo (dial, left);
    for (int dy = 20; dy <= 100; dy += 20)
        editor.mouseTo (dial - juce::Point<int> (0, dy), left);
    editor.mouseTo (dial - juce::Point<int> (0, 100));

    ASSERT_GE (recorder.events.size(), 3u);
    EXPECT_EQ (recorder.events.front().kind, ParameterRecorder::Event::gestureBegin);
    EXPECT_EQ (recorder.events.back().kind, ParameterRecorder::Event::gestureEnd);
    for (const auto& e : recorder.events)
        EXPECT_EQ (e.index, 2);
    EXPECT_NEAR (processor.getParameter (2), 0.5f, 0.002f);
    EXPECT_EQ (valueBoxText (knob (*editor, 2)), "0.500");

    // The selectors' hit areas scale too: pitch mode's arrow end, scaled.
    EXPECT_TRUE (editor.hoverAt ({ 472 * 2, 205 * 2 }, TarnwickCorvaneEditor::pitchModeHovered));
}

//==============================================================================
// A host that refuses or chooses a size

// A host's window holding the editor: follows the editor's size, or not.
class HostWindow : public juce::Component
{
public:
    HostWindow (TarnwickCorvaneEditor& e, bool follows) : editor (e), followsEditor (follows)
    {
        setSize (e.getWidth(), e.getHeight());
        addAndMakeVisible (editor);
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (followsEditor && child == &editor)
            setSize (editor.getWidth(), editor.getHeight());
    }

private:
    TarnwickCorvaneEditor& editor;
    bool followsEditor;
};

TEST_F (EditorZoom, HostThatRefusesASizeKeepsThePreviousZoomUncropped)
{
    for (const bool follows : { true, false })
    {
        SCOPED_TRACE (follows ? "host follows" : "host refuses");
        TarnwickCorvane processor;
        OpenEditor editor (processor);
        editor->setZoomPercent (125);
        HostWindow host (*editor, follows);

        editor->setZoomPercent (200);
        pumpFor (50);

        const auto expected = follows ? 200 : 125;
        EXPECT_EQ (editor->getZoomPercent(), expected);
        EXPECT_EQ (sizeOf (*editor), zoom::windowSize (expected, uiWidth, uiHeight));
        EXPECT_TRUE (host.getLocalBounds().contains (editor->getBoundsInParent())) << "cropped";
        EXPECT_EQ (zoom::Preference().read(), std::optional<int> (expected));
    }
}

TEST_F (EditorZoom, SizeBetweenStepsFromAHostShowsTheLargestStepThatFitsThenTakesItsSize)
{
    struct Row
    {
        int width, height, step;
    };

    const Row rows[] = { { 1000, 400, 125 }, { 1387, 600, 175 }, { 2000, 900, 200 }, { 700, 280, 100 }, { 1100, 413, 150 } };

    TarnwickCorvane processor;
    OpenEditor editor (processor);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height));
        editor->setBounds (0, 0, row.width, row.height);   // as the VST3 wrapper does after the host's onSize
        EXPECT_EQ (editor->getZoomPercent(), row.step) << "at once, before the editor's own resize";
        const auto expected = zoom::windowSize (row.step, uiWidth, uiHeight);
        EXPECT_TRUE (pumpUntil ([&] { return sizeOf (*editor) == expected; }));
        EXPECT_EQ (editor->getZoomPercent(), row.step);
    }
}

//==============================================================================
// Saved state

TEST_F (EditorZoom, SavedStateIsTheSameBytesAtEveryZoom)
{
    TarnwickCorvane processor;
    processor.setParameter (4, 0.25f);
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    OpenEditor editor (processor, true);
    for (const int step : zoom::stepsPercent)
    {
        SCOPED_TRACE (step);
        editor->setZoomPercent (step);
        pumpFor (20);
        juce::MemoryBlock now;
        processor.getStateInformation (now);
        EXPECT_EQ (now, before);
        EXPECT_EQ (processor.getUiWidth(), uiWidth);
        EXPECT_EQ (processor.getUiHeight(), uiHeight);
    }

    dragCorner (editor, { -300, -100 });
    juce::MemoryBlock afterDrag;
    processor.getStateInformation (afterDrag);
    EXPECT_EQ (afterDrag, before);
}

//==============================================================================
// Pictures

juce::Image snapshotAt (TarnwickCorvane& processor, int step)
{
    OpenEditor editor (processor);
    editor->setZoomPercent (step);
    EXPECT_EQ (editor->getZoomPercent(), step);
    return editor->createComponentSnapshot (editor->getLocalBounds());
}

float luminance (juce::Colour c) { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

// Mean squared difference of neighbouring pixels' luminance: how much fine
// detail (sharp edges) a picture holds.
double edgeEnergy (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y + 1 < image.getHeight(); ++y)
        for (int x = 0; x + 1 < image.getWidth(); ++x)
        {
            const auto here = luminance (image.getPixelAt (x, y));
            const auto right = luminance (image.getPixelAt (x + 1, y)) - here;
            const auto below = luminance (image.getPixelAt (x, y + 1)) - here;
            sum += right * right + below * below;
        }
    return sum / ((image.getWidth() - 1) * (image.getHeight() - 1));
}

TEST_F (EditorZoom, At200PercentDownscaledItMatches100PercentAndIsSharperThanItEnlarged)
{
    TarnwickCorvane processor;
    const auto at100 = snapshotAt (processor, 100);
    const auto at200 = snapshotAt (processor, 200);
    ASSERT_EQ (at200.getWidth(), 2 * at100.getWidth());
    ASSERT_EQ (at200.getHeight(), 2 * at100.getHeight());

    const auto snapshots = juce::File (CORVANE_EDITOR_SNAPSHOT_DIR);
    snapshots.createDirectory();
    for (const auto& [image, name] : { std::pair { at200, "editor-zoom-200.png" }, std::pair { at100, "editor-zoom-100.png" } })
    {
        snapshots.getChildFile (name).deleteFile();
        juce::FileOutputStream out (snapshots.getChildFile (name));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Each 2 × 2 block averaged against the 100 % pixel.
    double totalDifference = 0.0;
    int farOff = 0;
    for (int y = 0; y < at100.getHeight(); ++y)
        for (int x = 0; x < at100.getWidth(); ++x)
        {
            float block = 0.0f;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    block += 0.25f * luminance (at200.getPixelAt (2 * x + dx, 2 * y + dy));
            const auto d = std::abs (block - luminance (at100.getPixelAt (x, y)));
            totalDifference += d;
            if (d > 48.0f)
                ++farOff;
        }
    const auto pixels = at100.getWidth() * at100.getHeight();
    const auto meanDifference = totalDifference / pixels;
    EXPECT_LT (meanDifference, 2.0) << "levels of luminance on average";
    // Only the edges of texts, rasterised at another resolution, differ that much.
    EXPECT_LT (farOff, pixels / 60) << "pixels more than 48 levels off";

    // The same editor enlarged from its 100 % picture, as a zoom without
    // the 2x picture and vector drawing would look.
    const auto enlarged = at100.rescaled (at200.getWidth(), at200.getHeight(), juce::Graphics::mediumResamplingQuality);
    const auto sharp = edgeEnergy (at200), blurred = edgeEnergy (enlarged);
    std::cout << "edge energy at 200 %: " << sharp << ", 100 % enlarged: " << blurred
              << ", mean difference downscaled: " << meanDifference << std::endl;
    EXPECT_GT (sharp, 1.3 * blurred);
}

// Dark pixels of the title's second word (#3d3f44 and its edges) in its band.
int titleInk (const juce::Image& picture, double scale)
{
    int count = 0;
    for (int y = (int) (20 * scale); y < (int) (57 * scale); ++y)
        for (int x = (int) (360 * scale); x < (int) (675 * scale); ++x)
            if (luminance (picture.getPixelAt (x, y)) < 100.0f)
                ++count;
    return count;
}

TEST_F (EditorZoom, EveryStepFillsItsWindowToTheLastPixel)
{
    TarnwickCorvane processor;
    const juce::Colour blue (0xff466fb7);
    const auto inkAt100 = titleInk (snapshotAt (processor, 100), 1.0);
    ASSERT_GT (inkAt100, 500);

    for (const int step : zoom::stepsPercent)
    {
        SCOPED_TRACE (step);
        const auto picture = snapshotAt (processor, step);
        ASSERT_EQ (juce::Point<int> (picture.getWidth(), picture.getHeight()), zoom::windowSize (step, uiWidth, uiHeight));
        for (const auto corner : { juce::Point<int> (picture.getWidth() - 1, 0), juce::Point<int> (picture.getWidth() - 1, picture.getHeight() - 1),
                                   juce::Point<int> (0, picture.getHeight() - 1) })
            EXPECT_NE (picture.getPixelAt (corner.x, corner.y), blue) << corner.toString();

        // The title in its scaled place, its ink growing with the area.
        const auto scale = step / 100.0;
        // (sharper edges leave fewer half-inked pixels under the threshold at the larger steps)
        EXPECT_NEAR (titleInk (picture, scale) / (scale * scale), inkAt100, 0.15 * inkAt100);
    }
}

} // namespace
} // namespace corvane::test
