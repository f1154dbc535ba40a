// The audio callback never allocates, never takes a lock and never enters the
// kernel, whatever the host does around it: parameter changes, mode and
// program changes, restores, resets and announced rate changes.
#include "ProcessorRig.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/SystemCallWatch.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace
{
struct CallbackCost
{
    std::size_t allocations = 0, locks = 0;
    SystemCallWatch::Calls systemCalls;
};

// processBlock on the watched thread, as a host's audio thread would call it,
// after whatever the host does on that thread right before it.
CallbackCost processCounting (SystemCallWatch& audioThread, TarnwickCorvane& processor, juce::AudioBuffer<float>& buffer,
                              const std::function<void()>& beforeTheBlock = {})
{
    CallbackCost cost;
    cost.systemCalls = audioThread.call ([&] {
        juce::MidiBuffer midi;
        ScopedAllocationCounter allocations;
        ScopedLockCounter locks;
        if (beforeTheBlock)
            beforeTheBlock();
        processor.processBlock (buffer, midi);
        cost.allocations = allocations.allocations();
        cost.locks = locks.locks();
    });
    return cost;
}

void expectRealtimeSafe (const CallbackCost& cost, const SystemCallWatch& audioThread, const std::string& why)
{
    EXPECT_EQ (cost.allocations, 0u) << why;
    if (ScopedLockCounter::available())
    {
        EXPECT_EQ (cost.locks, 0u) << why;
    }
    if (audioThread.watching())
    {
        EXPECT_EQ (cost.systemCalls.count, 0u) << why << ": system calls " << cost.systemCalls.numbers;
    }
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksNorEntersTheKernel)
{
    ProcessorRig rig;
    SystemCallWatch audioThread;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);
    const auto saved = rig.state();

    using Change = std::function<void()>;
    std::vector<std::pair<std::string, Change>> changes = {
        { "nothing", [] {} },
        { "every parameter", [&] { for (int i = 0; i < numParameters; ++i) rig->setParameter (i, random.nextFloat()); } },
        { "a program", [&] { rig.now += 1000; rig->setCurrentProgram (6); } },
        { "a restore", [&] { rig.restore (saved); } },
        { "a reset", [&] { rig->reset(); } },
        { "an announced rate change", [&] { rig->setPlayConfigDetails (2, 2, 96000.0, 512); rig->prepareToPlay (96000.0, 512); } },
        { "automation from another thread", [&] { std::thread ([&] { rig->getParameters()[2]->setValue (0.3f); }).join(); } },
    };
    // Every flow, each shift mode (reversed ones included) and both colours;
    // a reverb-mode change also clears the engine.
    const auto modeCount = [] (int index) { return TarnwickCorvane::getParameterItems (index).size(); };
    for (int colour = 0; colour < modeCount (colourModeIndex); ++colour)
        for (int reverb = 0; reverb < modeCount (reverbModeIndex); ++reverb)
            for (int shift = 0; shift < modeCount (shiftModeIndex); ++shift)
                changes.push_back ({ "modes " + std::to_string (reverb) + "/" + std::to_string (shift) + "/" + std::to_string (colour),
                                     [&rig, colour, reverb, shift] {
                                         rig->setParameter (reverbModeIndex, TarnwickCorvane::getValueForItem (reverbModeIndex, reverb));
                                         rig->setParameter (shiftModeIndex, TarnwickCorvane::getValueForItem (shiftModeIndex, shift));
                                         rig->setParameter (colourModeIndex, TarnwickCorvane::getValueForItem (colourModeIndex, colour));
                                     } });

    if (! audioThread.watching())
        std::cout << "note: no system-call listener here; allocations and locks are still counted\n";

    for (const auto& [why, change] : changes)
    {
        change();
        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            expectRealtimeSafe (processCounting (audioThread, *rig, buffer), audioThread, "after " + why);
        }
    }
}

TEST (RealtimeSafety, AutomationOnTheAudioThreadNeitherAllocatesNorLocksNorEntersTheKernel)
{
    // Hosts write automated values from the audio thread, right before the
    // block that plays them.
    ProcessorRig rig;
    SystemCallWatch audioThread;
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::Random random (5);
    for (int round = 0; round < 40; ++round)
    {
        const int index = round % numParameters;
        const float value = random.nextFloat();
        const auto cost = processCounting (audioThread, *rig, buffer, [&] { rig->getParameters()[index]->setValue (value); });
        expectRealtimeSafe (cost, audioThread, "parameter " + std::to_string (index));
        EXPECT_EQ (rig->getParameter (index), value);
    }
}

int* volatile escaped = nullptr;

TEST (RealtimeSafety, TheCountersSeeWhatTheyCount)
{
    juce::CriticalSection section;
    auto lockOnce = [&] { const juce::ScopedLock lock (section); };
    lockOnce(); // first use resolves the interposed functions

    ScopedAllocationCounter allocations;
    ScopedLockCounter locks;
    escaped = new int (3);
    delete escaped;
    lockOnce();
    EXPECT_EQ (allocations.allocations(), 1u);
    if (ScopedLockCounter::available())
    {
        EXPECT_EQ (locks.locks(), 1u);
    }
}

TEST (RealtimeSafety, TheSystemCallWatchSeesEveryCallOfTheAudioThreadOnly)
{
    SystemCallWatch audioThread;
    if (! audioThread.watching())
        GTEST_SKIP() << "this kernel or build offers no system-call listener";

    const auto quiet = audioThread.call ([] { volatile int x = 0; x = x + 1; });
    EXPECT_EQ (quiet.count, 0u) << quiet.numbers;

    const auto writes = audioThread.call ([] {
        const char nothing = 0;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (::write (-1, &nothing, 1), -1);
    });
    EXPECT_EQ (writes.count, 3u);
    EXPECT_EQ (writes.numbers, "1, 1, 1"); // write

    // Calls made by a thread the task starts are that thread's, not the task's.
    const auto startsAThread = audioThread.call ([] {
        std::thread ([] {
            for (int i = 0; i < 100; ++i)
                (void) ::getppid();
        }).join();
    });
    EXPECT_GT (startsAThread.count, 0u); // starting and joining it enter the kernel themselves
    EXPECT_LT (startsAThread.count, 100u);
}
