#pragma once

// The plug-in as a host holds it: made by the plug-in's own factory, its bus
// layout chosen for the input, restored and set up before playback, then
// fed whole host buffers. Everything the renderer learns about the plug-in
// (programs, parameter names and values) comes through here, by the
// processor's public interface, as a host would learn it. It may be used on
// any one thread; the processor is made and destroyed on the message thread
// all the same (MessageThread.h).

#include "ParameterFacts.h"
#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane
{
class TarnwickCorvane;
}

namespace corvane::render
{

class OfflineHost
{
public:
    OfflineHost();
    ~OfflineHost();

    std::vector<std::string> programNames();
    std::vector<ParameterFacts> parameterFacts() const;

    // A parameter's default and current value, normalised.
    float parameterDefault (int index) const;
    float parameterValue (int index) const;

    void setInputChannels (int numChannels);

    // State first, then the preset, then the settings in order, as asked.
    void applySettings (const std::vector<char>* state, const ResolvedSettings& settings, std::optional<std::uint32_t> seed);

    void prepare (double sampleRate, int blockSize);
    void process (juce::AudioBuffer<float>& buffer);
    // Between two process calls, as a host's automation reaches the plug-in:
    // through the parameter object.
    void automate (int index, float value);

    // The bytes a host would keep in its project.
    juce::MemoryBlock saveState();

    // Samples the plug-in spent asleep (input and tail below -120 dBFS) so far.
    std::int64_t sleptSamples() const;

private:
    std::unique_ptr<TarnwickCorvane> processor;
    juce::MidiBuffer midi;
    juce::uint32 now = 0;
};

} // namespace corvane::render
