/*
 * Checks that engines take the instruction set the test run asks for, and that every processing
 * flow gives bit-identical output with each available set. The first test compares a default-built
 * engine with the environment's choice, or with the best set when there is none. The second
 * renders each flow once with the plain set as the reference. It then compares every other
 * available set against that reference with memcmp.
 */
#include "EngineRig.h"
#include "support/InstructionSetFromEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace corvane;
using namespace corvane::test;

TEST (InstructionSets, EnginesAreBuiltWithTheChosenSet)
{
    // The test run chooses the set through the environment (see
    // InstructionSetFromEnvironment.cpp); without a choice, or with one this
    // machine does not run, the best one.
    const auto chosen = instructionSetFromEnvironment();
    // A chosen set that this machine cannot run does not count, so the engine falls back just as
    // it does with no choice at all.
    const auto expected = chosen && isAvailable (*chosen) ? *chosen : bestInstructionSet();
    EXPECT_EQ (ReverbEngine().getInstructionSet(), expected);
    EXPECT_EQ (ReverbEngine (InstructionSet::plain).getInstructionSet(), InstructionSet::plain);
}

TEST (InstructionSets, EveryFlowGivesTheSameBitsWithEverySet)
{
    const auto sets = availableInstructionSets();
    if (sets.size() < 2)
        GTEST_SKIP() << "only the plain set runs here";

    // Buffers of 37 samples put block edges everywhere; mid-stream changes
    // and a run past the modulators' first decision (7 s) cover the rest.
    const auto input = noiseBurst (4800, 8 * 48000);
    // Each render builds a fresh rig, so no state carries over between sets or flows and only the
    // set differs between reference and comparison.
    auto render = [&] (int index, InstructionSet set) {
        EngineRig rig (48000, 7, set);
        rig.selectFlow (index);
        rig->setParameter (feedbackIndex, 0.95f);
        rig->setParameter (shiftIndex, 0.3f);
        rig->setParameter (modDepthIndex, 1.0f);
        // The first 96000 samples (2 s at 48 kHz) run with the first parameters; size and
        // diffusion then change before the remaining 6 s.
        auto out = rig.process (Stereo { { input.left.begin(), input.left.begin() + 96000 }, { input.right.begin(), input.right.begin() + 96000 } }, 37);
        rig->setParameter (sizeIndex, 0.1f);
        rig->setParameter (diffusionIndex, 0.3f);
        const auto rest = rig.process (Stereo { { input.left.begin() + 96000, input.left.end() }, { input.right.begin() + 96000, input.right.end() } }, 37);
        out.left.insert (out.left.end(), rest.left.begin(), rest.left.end());
        out.right.insert (out.right.end(), rest.right.begin(), rest.right.end());
        return out;
    };

    for (int index = 0; index < FlowDescription::count; ++index)
    {
        const auto reference = render (index, InstructionSet::plain);
        for (size_t k = 1; k < sets.size(); ++k)
        {
            const auto out = render (index, sets[k]);
            // memcmp over raw floats demands identical bits, so even a NaN payload or a -0 against
            // +0 counts as a difference.
            EXPECT_EQ (std::memcmp (reference.left.data(), out.left.data(), out.left.size() * sizeof (float)), 0)
                << "flow " << index << " left, set " << (int) sets[k];
            EXPECT_EQ (std::memcmp (reference.right.data(), out.right.data(), out.right.size() * sizeof (float)), 0)
                << "flow " << index << " right, set " << (int) sets[k];
        }
    }
}
