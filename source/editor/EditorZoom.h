#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// The editor's zoom: the steps it can be shown at, the window size of each,
// and the user's preferred step, kept in a small settings file shared by
// every instance of the plug-in (it is a preference of the user, not of a
// project: the plug-in's saved state never holds it).
//
// Sizes are z · uiWidth × z · uiHeight, with uiWidth × uiHeight the unscaled
// size the processor holds (694 × 275 unless a restored state says otherwise).
namespace corvane::zoom
{

constexpr std::array<int, 5> stepsPercent { 100, 125, 150, 175, 200 };
constexpr int smallestPercent = stepsPercent.front();
constexpr int largestPercent = stepsPercent.back();

bool isStep (int percent) noexcept;

// The step nearest to a scale factor (1.0 is 100 %), held to 100..200 %.
int nearestStep (double scale) noexcept;

// The window at a step: the unscaled size times the step, to whole pixels.
juce::Point<int> windowSize (int percent, int uiWidth, int uiHeight) noexcept;

// The step whose window is nearest to a requested size (the mean of the
// width's and the height's ratio, so a drag along either edge counts).
int nearestStepForSize (int width, int height, int uiWidth, int uiHeight) noexcept;

// The largest step whose window fits inside the size (the smallest step if none does).
int largestStepWithin (int width, int height, int uiWidth, int uiHeight) noexcept;

// The step the primary display's scale asks for (100 % without a display).
int displayStep();

// The user's zoom, one entry of a properties file. Anything that is not a
// readable file of ours holding a step (no file, a folder in its place,
// garbage bytes, another program's file, a value that is no step) reads as
// nothing, and the editor opens at the display's step.
class Preference
{
public:
    // $XDG_CONFIG_HOME (or ~/.config)/TarnwickCorvane/TarnwickCorvane.settings
    // on Linux; the platform's application-data folder elsewhere.
    static juce::File defaultFile();

    explicit Preference (juce::File settingsFile = defaultFile());

    std::optional<int> read() const;
    // Keeps any other entries of the file; false if it could not be written.
    bool write (int percent) const;

    // The saved step, or the display's.
    int stepToOpenAt() const;

    const juce::File& getFile() const noexcept { return file; }

    static constexpr const char* key = "editorZoomPercent";

private:
    juce::PropertiesFile::Options options() const;

    juce::File file;
};

} // namespace corvane::zoom
