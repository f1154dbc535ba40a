#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace juce
{
// The toolkit's own entry to its Linux event queue (its plug-in wrappers
// declare it the same way); returns false when nothing was waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The calling thread becomes the toolkit's message thread, as in a host.
// Kept for the whole run and never destroyed: the fuzzer leaves by exit().
static juce::ScopedJuceInitialiser_GUI* toolkit = nullptr;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    toolkit = new juce::ScopedJuceInitialiser_GUI();
    return 0;
}

namespace corvane::fuzz
{

void check (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "\n==== fuzz check failed: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

std::unique_ptr<TarnwickCorvane> makeProcessor()
{
    auto processor = std::make_unique<TarnwickCorvane>();
    processor->setClock ([] { return juce::uint32 (1000000); });
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

std::vector<std::uint8_t> savedState (TarnwickCorvane& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

void restore (TarnwickCorvane& processor, const std::vector<std::uint8_t>& state)
{
    processor.setStateInformation (state.data(), static_cast<int> (state.size()));
}

void deliverPendingMessages()
{
    // Bounded: a message that posts another must not keep us here.
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

bool parametersInRange (TarnwickCorvane& processor)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const float value = processor.getParameter (i);
        if (! (value >= 0.0f && value <= 1.0f))
            return false;
    }
    return true;
}

} // namespace corvane::fuzz
