// The built LV2 and VST3 bundles' editors opened through JUCE's own hosting
// code on a virtual X display (with_display.sh), and resized from the host's
// side as a DAW resizes a plug-in window: each size asked for ends on one of
// the editor's zoom steps, with the editor's aspect ratio, and the host's
// window holds the whole editor.
#include <juce_audio_processors/juce_audio_processors.h>

#include "BuiltBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int uiWidth = 694, uiHeight = 275;
const int stepWidths[] = { 694, 868, 1041, 1215, 1388 };   // 100, 125, 150, 175, 200 %

bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 4000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

using corvane::test::HostedFormat;

class HostedEditor : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        // The zoom the user chose last (the other format's run may have set
        // it): gone, so the editor opens at the display's 100 %.
        const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        ASSERT_TRUE (configHome.startsWith ("/tmp/corvane-config-")) << configHome;
        juce::File (configHome).getChildFile ("TarnwickCorvane").deleteRecursively();

        const auto found = corvane::test::findBuiltPlugin (manager, GetParam().formatName);
        ASSERT_TRUE (found.has_value());

        juce::String error;
        plugin = manager.createPluginInstance (*found, 48000.0, 256, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        closeEditor();
        plugin = nullptr;
    }

    // JUCE's X embedding posts callbacks holding a raw pointer to itself
    // when X reports on the embedded window: they must run before the window
    // goes, so the message loop runs until X has nothing more to say first.
    void closeEditor()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        editor = nullptr;
    }

    juce::AudioPluginFormatManager manager;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

bool isStepSize (int width, int height)
{
    for (int i = 0; i < 5; ++i)
        if (width == stepWidths[i])
            return height == (int) std::lround (uiHeight * (100 + 25 * i) / 100.0);
    return false;
}

TEST_P (HostedEditor, HostResizesLandOnZoomStepsWithTheEditorsAspect)
{
    editor.reset (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // JUCE's X embedding posts callbacks that hold a raw pointer to the
    // embedding's current window; let them run before the window changes
    // with the move to the desktop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // The plug-in's view attaches and reports its size: 100 % on this display.
    EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == uiWidth && editor->getHeight() == uiHeight; }))
        << editor->getWidth() << " x " << editor->getHeight();

    struct Ask
    {
        int width, height;    // what the host's window is set to
        int expectedWidth;    // the step it ends at
        bool vst3Only;
    };

    // Exact steps, sizes between steps (the editor takes the largest step
    // that fits, so it is never cropped) and sizes beyond the range. A VST3
    // host asks the plug-in before it resizes (checkSizeConstraint) and gets
    // the limits; JUCE's LV2 host sets its window first and tells the
    // plug-in after, so a window larger than 200 % or smaller than 100 %
    // stays so there.
    const Ask asks[] = {
        { 1388, 550, 1388, false }, { 1000, 400, 868, false }, { 1215, 481, 1215, false }, { 1100, 480, 1041, false },
        { 3000, 1200, 1388, true }, { 300, 100, 694, true }, { 1041, 413, 1041, false },
    };

    for (const auto& ask : asks)
    {
        if (ask.vst3Only && juce::String (GetParam().formatName) != "VST3")
            continue;

        SCOPED_TRACE (juce::String (ask.width) + " x " + juce::String (ask.height));
        editor->setSize (ask.width, ask.height);
        EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == ask.expectedWidth && isStepSize (editor->getWidth(), editor->getHeight()); }))
            << "the host's window is " << editor->getWidth() << " x " << editor->getHeight();
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), (double) uiWidth / uiHeight, 0.004);
    }

    // Reopened, the editor comes back at the last step the user saw.
    closeEditor();
    editor.reset (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    editor->addToDesktop (0);
    editor->setVisible (true);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == 1041 && editor->getHeight() == 413; }))
        << editor->getWidth() << " x " << editor->getHeight();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (HostedFormat { "VST3" }, HostedFormat { "LV2" }),
                          [] (const auto& info) { return std::string (info.param.formatName); });
} // namespace
