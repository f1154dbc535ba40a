#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace corvane;
using namespace corvane::test;

TEST (InstructionSets, EnginesAreBuiltWithTheChosenSet)
{
    // The test run chooses the set through the environment (see
    // InstructionSetFromEnvironment.cpp); without a choice, the best one.
    const char* chosen = std::getenv ("CORVANE_INSTRUCTION_SET");
    const auto expected = chosen != nullptr && std::strcmp (chosen, "plain") == 0 ? InstructionSet::plain : bestInstructionSet();
    EXPECT_EQ (ReverbEngine().getInstructionSet(), expected);
    EXPECT_EQ (ReverbEngine (InstructionSet::plain).getInstructionSet(), InstructionSet::plain);
}

TEST (InstructionSets, EveryFlowGivesTheSameBitsWithEverySet)
{
    if (! isAvailable (InstructionSet::sse2))
        GTEST_SKIP() << "only the plain set runs here";

    // Buffers of 37 samples put block edges everywhere; mid-stream changes
    // and a run past the modulators' first decision (7 s) cover the rest.
    const auto input = noiseBurst (4800, 8 * 48000);
    for (int index = 0; index < FlowDescription::count; ++index)
    {
        Stereo out[2];
        for (auto set : { InstructionSet::plain, InstructionSet::sse2 })
        {
            EngineRig rig (48000, 7, set);
            selectFlow (*rig, index);
            rig->setParameter (feedbackIndex, 0.95f);
            rig->setParameter (shiftIndex, 0.3f);
            rig->setParameter (modDepthIndex, 1.0f);
            auto& o = out[set == InstructionSet::sse2];
            o = rig.process (Stereo { { input.left.begin(), input.left.begin() + 96000 }, { input.right.begin(), input.right.begin() + 96000 } }, 37);
            rig->setParameter (sizeIndex, 0.1f);
            rig->setParameter (diffusionIndex, 0.3f);
            const auto rest = rig.process (Stereo { { input.left.begin() + 96000, input.left.end() }, { input.right.begin() + 96000, input.right.end() } }, 37);
            o.left.insert (o.left.end(), rest.left.begin(), rest.left.end());
            o.right.insert (o.right.end(), rest.right.begin(), rest.right.end());
        }
        EXPECT_EQ (std::memcmp (out[0].left.data(), out[1].left.data(), out[0].left.size() * sizeof (float)), 0) << "flow " << index << " left";
        EXPECT_EQ (std::memcmp (out[0].right.data(), out[1].right.data(), out[0].right.size() * sizeof (float)), 0) << "flow " << index << " right";
    }
}
