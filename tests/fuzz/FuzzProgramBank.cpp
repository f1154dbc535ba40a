// The program-bank loader on arbitrary bytes.
//
// Whatever the bytes, the processor stays consistent afterwards: eight
// readable names, a current program in 0..7, every program's values in 0..1,
// a saved state that restores, and a short block of audio per program that
// stays finite.
#include "FuzzSupport.h"

#include <cmath>
#include <cstring>

using namespace corvane;
using namespace corvane::fuzz;

namespace
{
bool isReadable (const juce::String& name)
{
    const auto* utf8 = name.toRawUTF8();
    return juce::CharPointer_UTF8::isValidString (utf8, (int) std::strlen (utf8) + 1)
           && name.toStdString().size() == (size_t) name.getNumBytesAsUTF8();
}

bool blockIsFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto processor = makeProcessor();
    processor->loadProgramBank (data, size);

    const int current = processor->getCurrentProgram();
    check (current >= 0 && current < TarnwickCorvane::numPrograms, "a bank left the current program outside 0..7");
    check (parametersInRange (*processor), "a bank left a parameter outside 0..1");

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int program = 0; program < TarnwickCorvane::numPrograms; ++program)
    {
        check (isReadable (processor->getProgramName (program)), "a bank left a program name that is not valid text");

        processor->setCurrentProgram (program);
        check (processor->getCurrentProgram() == program, "a program of a loaded bank cannot be selected");
        check (parametersInRange (*processor), "a program of a loaded bank has a value outside 0..1");

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, (i % 7 == 0) ? 0.5f : -0.25f);
        processor->processBlock (buffer, midi);
        check (blockIsFinite (buffer), "a program of a loaded bank produces output that is not finite");
    }

    // The values a bank brought in survive a save and restore.
    const auto state = savedState (*processor);
    check (TarnwickCorvane::isAcceptableState (state.data(), (int) state.size()),
           "the processor refuses its own state after loading a bank");
    processor->setCurrentProgram (0);
    restore (*processor, state);
    check (savedState (*processor) == state, "a state saved after loading a bank does not restore");

    deliverPendingMessages();
    return 0;
}
