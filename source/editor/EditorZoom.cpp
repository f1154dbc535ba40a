#include "editor/EditorZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace corvane::zoom
{

bool isStep (int percent) noexcept
{
    return std::find (stepsPercent.begin(), stepsPercent.end(), percent) != stepsPercent.end();
}

int nearestStep (double scale) noexcept
{
    if (! std::isfinite (scale))
        return smallestPercent;

    const auto percent = scale * 100.0;
    int best = smallestPercent;

    // Ties go to the smaller step (112.5 % is 100 %): the window is then never
    // larger than the display asked for.
    for (const auto step : stepsPercent)
        if (std::abs (percent - step) < std::abs (percent - best))
            best = step;

    return best;
}

juce::Point<int> windowSize (int percent, int uiWidth, int uiHeight) noexcept
{
    return { (int) std::lround (uiWidth * percent / 100.0), (int) std::lround (uiHeight * percent / 100.0) };
}

int nearestStepForSize (int width, int height, int uiWidth, int uiHeight) noexcept
{
    if (uiWidth <= 0 || uiHeight <= 0)
        return smallestPercent;

    return nearestStep (0.5 * ((double) width / uiWidth + (double) height / uiHeight));
}

int largestStepWithin (int width, int height, int uiWidth, int uiHeight) noexcept
{
    int best = smallestPercent;

    for (const auto step : stepsPercent)
    {
        const auto size = windowSize (step, uiWidth, uiHeight);
        if (size.x <= width && size.y <= height)
            best = step;
    }

    return best;
}

int displayStep()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return nearestStep (display->scale);

    return smallestPercent;
}

//==============================================================================
juce::File Preference::defaultFile()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE's own default on Linux is a folder in the home folder itself; the
    // user's configuration folder is where such settings belong: as the XDG
    // base directory rules say, $XDG_CONFIG_HOME when it is an absolute path,
    // else ~/.config (JUCE's userApplicationDataDirectory does not read the
    // variable).
    const auto* configHome = std::getenv ("XDG_CONFIG_HOME");
    const auto folder = configHome != nullptr && juce::File::isAbsolutePath (configHome) ? juce::File (configHome)
                                                                                         : juce::File ("~/.config");
    return folder.getChildFile ("TarnwickCorvane").getChildFile ("TarnwickCorvane.settings");
   #else
    juce::PropertiesFile::Options defaults;
    defaults.applicationName = "TarnwickCorvane";
    defaults.folderName = "TarnwickCorvane";
    defaults.filenameSuffix = ".settings";
    defaults.osxLibrarySubFolder = "Application Support";
    return defaults.getDefaultFile();
   #endif
}

Preference::Preference (juce::File settingsFile) : file (std::move (settingsFile)) {}

juce::PropertiesFile::Options Preference::options() const
{
    juce::PropertiesFile::Options o;
    o.applicationName = "TarnwickCorvane";
    o.folderName = "TarnwickCorvane";
    o.filenameSuffix = ".settings";
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // Written when asked, never from a timer of its own.
    o.millisecondsBeforeSaving = -1;
    return o;
}

std::optional<int> Preference::read() const
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::PropertiesFile properties (file, options());

    if (! properties.isValidFile() || ! properties.containsKey (key))
        return std::nullopt;

    // Digits only: "150" is a step, "150abc", "1.5e2" or " 150" are not ours.
    const auto text = properties.getValue (key);
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return std::nullopt;

    const auto percent = text.getIntValue();
    return isStep (percent) ? std::optional<int> (percent) : std::nullopt;
}

bool Preference::write (int percent) const
{
    if (! isStep (percent) || file.isDirectory())
        return false;

    juce::PropertiesFile properties (file, options());
    properties.setValue (key, percent);
    return properties.save();
}

int Preference::stepToOpenAt() const
{
    if (const auto saved = read())
        return *saved;

    return displayStep();
}

} // namespace corvane::zoom
