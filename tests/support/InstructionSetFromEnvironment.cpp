// Linked into the test programs that render audio: CORVANE_INSTRUCTION_SET
// (plain, sse2 or avx2) chooses the vector kernels of every engine they
// build, so that ctest runs the same tests and digests on each set. A set
// this machine does not run leaves the best one it runs, with a note.
#include "InstructionSetFromEnvironment.h"

#include "engine/ReverbEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvane::test
{

namespace
{
const struct
{
    const char* name;
    InstructionSet set;
} namedSets[] = { { "plain", InstructionSet::plain }, { "sse2", InstructionSet::sse2 }, { "avx2", InstructionSet::avx2 } };
} // namespace

const char* nameOf (InstructionSet set)
{
    for (const auto& s : namedSets)
        if (s.set == set)
            return s.name;
    return "?";
}

std::optional<InstructionSet> instructionSetFromEnvironment()
{
    const char* name = std::getenv ("CORVANE_INSTRUCTION_SET");
    if (name == nullptr)
        return std::nullopt;
    for (const auto& s : namedSets)
        if (std::strcmp (name, s.name) == 0)
            return s.set;
    std::fprintf (stderr, "CORVANE_INSTRUCTION_SET=%s names no instruction set (plain, sse2, avx2)\n", name);
    std::exit (2);
}

std::vector<InstructionSet> availableInstructionSets()
{
    std::vector<InstructionSet> sets;
    for (auto set : { InstructionSet::plain, InstructionSet::sse2, InstructionSet::avx2 })
        if (isAvailable (set))
            sets.push_back (set);
    return sets;
}

namespace
{
const bool chosen = [] {
    const auto set = instructionSetFromEnvironment();
    if (! set)
        return false;
    if (! isAvailable (*set))
    {
        std::fprintf (stderr, "note: this machine does not run CORVANE_INSTRUCTION_SET=%s; the best set it runs is used\n",
                      std::getenv ("CORVANE_INSTRUCTION_SET"));
        return false;
    }
    ReverbEngine::setDefaultInstructionSet (*set);
    return true;
}();
} // namespace

} // namespace corvane::test
