// setStateInformation on arbitrary bytes, then a save.
//
// A blob the processor refuses must leave it exactly as it was (same saved
// bytes before and after). A blob it takes must save back to a state that
// restores, in a fresh processor, to the same values, program and editor
// size, and that saves back to the very same bytes.
#include "FuzzSupport.h"

#include <climits>

using namespace corvane;
using namespace corvane::fuzz;

namespace
{
// Most inputs are refused, and a refused input must change nothing (which is
// checked): the processor is made anew only after one was taken. Making one
// costs far more than any check here.
std::unique_ptr<TarnwickCorvane> untouched;
std::vector<std::uint8_t> freshState;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    if (untouched == nullptr)
    {
        untouched = makeProcessor();
        if (freshState.empty())
            freshState = savedState (*untouched);
        check (savedState (*untouched) == freshState, "a new processor saves another state than the first one did");
    }

    const bool acceptable = TarnwickCorvane::isAcceptableState (data, static_cast<int> (size));
    untouched->setStateInformation (data, static_cast<int> (size));
    const auto after = savedState (*untouched);

    if (! acceptable)
    {
        check (after == freshState, "a refused state changed the processor");
        deliverPendingMessages();
        return 0;
    }

    auto restored = std::move (untouched);
    check (parametersInRange (*restored), "a restore left a parameter outside 0..1");
    check (restored->getCurrentProgram() >= 0 && restored->getCurrentProgram() < TarnwickCorvane::numPrograms,
           "a restore left the current program outside 0..7");
    check (TarnwickCorvane::isAcceptableState (after.data(), static_cast<int> (after.size())),
           "the processor refuses the state it saved itself");

    auto fresh = makeProcessor();
    restore (*fresh, after);
    for (int i = 0; i < numParameters; ++i)
        check (fresh->getParameter (i) == restored->getParameter (i), "a saved value does not restore to the same value");
    check (fresh->getCurrentProgram() == restored->getCurrentProgram(), "the saved program does not restore");
    check (fresh->getUiWidth() == restored->getUiWidth() && fresh->getUiHeight() == restored->getUiHeight(),
           "the saved editor size does not restore");
    check (savedState (*fresh) == after, "a restored state does not save back to the same bytes");

    deliverPendingMessages();
    return 0;
}
