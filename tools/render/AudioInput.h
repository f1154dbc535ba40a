#pragma once

// The file to render, opened and checked before anything is written: a
// readable WAV, AIFF or FLAC, mono or stereo, at a rate the plug-in runs at.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>

namespace corvane::render
{

struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 length = 0;
};

// Refuses the command (CommandFailure.h) with the reason when the file will not do.
AudioInput openAudioInput (const std::string& path);

} // namespace corvane::render
