#pragma once

// The built LV2 and VST3 bundles as JUCE's own hosting code finds them.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <optional>

namespace corvane::test
{

struct HostedFormat
{
    const char* formatName;
};

// Adds the LV2 and VST3 formats to `manager` and returns the description of
// the built plug-in in `formatName`; absent, with the test marked failed,
// when that bundle holds no such plug-in.
inline std::optional<juce::PluginDescription> findBuiltPlugin (juce::AudioPluginFormatManager& manager, const juce::String& formatName)
{
    manager.addFormat (new juce::LV2PluginFormat());
    manager.addFormat (new juce::VST3PluginFormat());

    for (auto* format : manager.getFormats())
    {
        if (format->getName() != formatName)
            continue;

        juce::String fileOrId (CORVANE_VST3_BUNDLE);
        if (format->getName() == "LV2")
        {
            format->searchPathsForPlugins (juce::FileSearchPath (juce::File (CORVANE_LV2_BUNDLE).getParentDirectory().getFullPathName()), true, false);
            fileOrId = "urn:tarnwick:corvane";
        }
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, fileOrId);
        if (types.size() == 1)
            return *types[0];
        ADD_FAILURE() << "no plug-in found for " << fileOrId;
        return std::nullopt;
    }
    ADD_FAILURE() << "no hosting format " << formatName;
    return std::nullopt;
}

} // namespace corvane::test
