// Linked into the test programs that render audio: CORVANE_INSTRUCTION_SET
// (plain or sse2) chooses the vector kernels of every engine they build, so
// that ctest runs the same tests and digests on each set.
#include "engine/ReverbEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const bool chosen = [] {
    const char* name = std::getenv ("CORVANE_INSTRUCTION_SET");
    if (name == nullptr)
        return false;
    if (std::strcmp (name, "plain") == 0)
        corvane::ReverbEngine::setDefaultInstructionSet (corvane::InstructionSet::plain);
    else if (std::strcmp (name, "sse2") == 0 && corvane::isAvailable (corvane::InstructionSet::sse2))
        corvane::ReverbEngine::setDefaultInstructionSet (corvane::InstructionSet::sse2);
    else
    {
        std::fprintf (stderr, "CORVANE_INSTRUCTION_SET=%s is not a set this machine runs\n", name);
        std::exit (2);
    }
    return true;
}();
} // namespace
