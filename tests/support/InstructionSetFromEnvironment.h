#pragma once

#include "engine/components/Float4.h"

#include <optional>
#include <vector>

namespace corvane::test
{

// The set CORVANE_INSTRUCTION_SET names (plain, sse2 or avx2), if any. The
// test programs that link InstructionSetFromEnvironment.cpp build every
// engine with it where this machine runs it, else with the best it runs.
std::optional<InstructionSet> instructionSetFromEnvironment();

// Every set this machine runs, plain first.
std::vector<InstructionSet> availableInstructionSets();

// plain, sse2 or avx2, as CORVANE_INSTRUCTION_SET names them.
const char* nameOf (InstructionSet set);

} // namespace corvane::test
