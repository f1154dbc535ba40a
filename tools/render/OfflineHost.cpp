/*
 * Wraps one TarnwickCorvane for the renderer. Its making and destruction are sent to the message
 * thread, and every other call goes to the processor directly on the caller's thread. The host
 * owns the processor's clock, a counter it advances only when a state is restored. A render sets
 * the layout and settings, prepares, then processes buffers, with automate between blocks.
 */
#include "OfflineHost.h"

#include "CommandFailure.h"
#include "MessageThread.h"

#include "processor/TarnwickCorvane.h"

// The plug-in's factory, as every format wrapper calls it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace corvane::render
{

OfflineHost::OfflineHost()
{
    callOnMessageThread ([this]
    {
        // The factory's pointer is held while it is checked, so it is freed if it is not a
        // TarnwickCorvane.
        std::unique_ptr<juce::AudioProcessor> made (createPluginFilter());
        processor.reset (dynamic_cast<TarnwickCorvane*> (made.get()));
        if (processor == nullptr)
            failPartWay ("the plug-in factory did not make a TarnwickCorvane");
        // Ownership passes to processor once the cast has succeeded; release drops the second
        // owner.
        made.release();
    });

    // The program-change guard after a restore protects a project from a
    // host re-selecting programs; our own --preset after --state is the
    // user's wish, so the renderer owns the clock and moves it past the guard.
    processor->setClock ([this] { return now; });
}

OfflineHost::~OfflineHost()
{
    if (processor == nullptr)
        return;
    const auto release = [this]
    {
        processor->releaseResources();
        processor.reset();
    };
    // The Failure here comes from callOnMessageThread when the message thread did not take the
    // call.
    try
    {
        callOnMessageThread (release);
    }
    catch (const Failure&)
    {
        // The message queue is gone, and with it any timer callback.
        release();
    }
}

std::vector<std::string> OfflineHost::programNames()
{
    std::vector<std::string> names;
    // The count is asked each round; programs are numbered 0 to count - 1.
    for (int i = 0; i < processor->getNumPrograms(); ++i)
        names.push_back (processor->getProgramName (i).toStdString());
    return names;
}

std::vector<ParameterFacts> OfflineHost::parameterFacts() const { return readParameterFacts (*processor); }

float OfflineHost::parameterDefault (int index) const { return processor->getParameterDefaultValue (index); }

float OfflineHost::parameterValue (int index) const { return processor->getParameter (index); }

void OfflineHost::setInputChannels (int numChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    // Anything but one channel asks for stereo in, so 0 or 6 channels get a stereo input bus too.
    layout.inputBuses.add (numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // A refused layout ends the render instead of playing through a layout the plug-in did not
    // accept.
    if (! processor->setBusesLayout (layout))
        failPartWay ("the plug-in refused a " + std::string (numChannels == 1 ? "mono" : "stereo") + "-in, stereo-out layout");
}

void OfflineHost::applySettings (const std::vector<char>* state, const ResolvedSettings& settings, std::optional<std::uint32_t> seed)
{
    if (state != nullptr)
    {
        processor->setStateInformation (state->data(), (int) state->size());
        // Each restore moves the clock on by the whole guard, so a program set right after it is
        // taken.
        now += TarnwickCorvane::programChangeGuardMs;
    }
    if (settings.program)
        processor->setCurrentProgram (*settings.program);
    // Applied in order, so a parameter given twice keeps the last value.
    for (const auto& [index, value] : settings.values)
        processor->setParameter (index, value);
    if (seed)
        processor->reseed (*seed);
}

void OfflineHost::prepare (double sampleRate, int blockSize)
{
    // Set before prepareToPlay, so preparation already runs in non-realtime mode.
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

// One MIDI buffer serves every block; the host puts nothing in it.
void OfflineHost::process (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); }

// Unlike setParameter in applySettings, this goes through the parameter object, so the change
// reaches the plug-in as a host's automation would.
void OfflineHost::automate (int index, float value) { processor->getParameters()[index]->setValueNotifyingHost (value); }

std::int64_t OfflineHost::sleptSamples() const
{
    return processor->getSleptSamples();
}

juce::MemoryBlock OfflineHost::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}

} // namespace corvane::render
