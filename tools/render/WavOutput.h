#pragma once

// A stereo WAV writer on a pending file's temporary path (PendingFile.h):
// 24-bit integer or 32-bit float samples.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>

namespace corvane::render
{

// `destination` names the file in messages; fails the command part-way
// (CommandFailure.h) when the writer cannot be made.
std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const std::string& temporaryPath, const std::string& destination,
                                                          double sampleRate, int bitsPerSample);

} // namespace corvane::render
