// An open editor beside a running audio thread. Plug-in wrappers hold the
// processor's callback lock around every processBlock, so any lock of it on
// the message thread would make the host's audio wait for the user interface.

#include "EditorRig.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/SystemCallWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test
{
namespace
{
// Counts the refreshes and every lock they take on the message thread.
class LockCountingEditor : public TarnwickCorvaneEditor
{
public:
    using TarnwickCorvaneEditor::TarnwickCorvaneEditor;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        ScopedLockCounter counter;
        TarnwickCorvaneEditor::changeListenerCallback (source);
        locks += counter.locks();
        ++refreshes;
    }

    std::size_t refreshes = 0, locks = 0;
};

// processBlock on the watched stand-in audio thread, as a wrapper calls it,
// block after block until stopped; what the blocks cost is summed up.
class RunningAudio
{
public:
    explicit RunningAudio (TarnwickCorvane& p) : processor (p)
    {
        driver = std::thread ([this] { run(); });
    }

    ~RunningAudio() { stop(); }

    void stop()
    {
        running = false;
        if (driver.joinable())
            driver.join();
    }

    SystemCallWatch audioThread;
    std::atomic<int> blocks { 0 };
    std::size_t allocations = 0, locks = 0, systemCalls = 0; // read after stop()
    std::string systemCallNumbers;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (11);

        while (running)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            std::size_t blockAllocations = 0, blockLocks = 0;
            // The system calls include taking the wrapper's lock: it only
            // enters the kernel when someone else holds it.
            const auto calls = audioThread.call ([&] {
                const juce::ScopedLock wrapperLock (processor.getCallbackLock());
                ScopedAllocationCounter allocationCounter;
                ScopedLockCounter lockCounter;
                processor.processBlock (buffer, midi);
                blockAllocations = allocationCounter.allocations();
                blockLocks = lockCounter.locks();
            });

            allocations += blockAllocations;
            locks += blockLocks;
            systemCalls += calls.count;
            if (calls.count > 0 && systemCallNumbers.empty())
                systemCallNumbers = calls.numbers;
            ++blocks;
        }
    }

    TarnwickCorvane& processor;
    std::atomic<bool> running { true };
    std::thread driver;
};

TEST (EditorRealtime, RefreshesWhileAudioRunsTakeNoLockAndTheAudioThreadWaitsForNothing)
{
    TarnwickCorvane processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    OpenEditor editor (processor, false, [] (TarnwickCorvane& p) { return new LockCountingEditor (p); });
    auto& counting = dynamic_cast<LockCountingEditor&> (*editor);

    RunningAudio audio (processor);
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocks.load() > 10; }));
    if (! audio.audioThread.watching())
        std::cout << "note: no system-call listener here; allocations and locks are still counted\n";

    // What comes back to the editor while audio plays: the echo of each of
    // the user's own edits, and a host restoring the project it has just
    // saved. Each arrives as a change message, and the editor reads every
    // control's value from the processor again. The values are the ones the
    // editor already shows, so no control changes and the toolkit posts
    // nothing: a lock counted here is one taken to read the values.
    std::vector<std::pair<std::string, std::function<void()>>> actions;
    for (int round = 0; round < 4; ++round)
    {
        for (int i = 0; i < TarnwickCorvaneEditor::numKnobs; ++i)
            actions.push_back ({ "knob " + std::to_string (i), [&, i] {
                                    auto& k = knob (*editor, i);
                                    const double moved = std::fmod (k.valueToProportionOfLength (k.getValue()) + 0.37, 1.0);
                                    k.setValue (k.proportionOfLengthToValue (moved), juce::sendNotificationSync);
                                } });
        for (const char* name : { "reverbModeComboBox", "pitchModeComboBox", "colorModeComboBox" })
            actions.push_back ({ name, [&, name] {
                                    auto& box = childNamed<juce::ComboBox> (*editor, name);
                                    box.setSelectedId (box.getSelectedId() % box.getNumItems() + 1);
                                } });
        actions.push_back ({ "a restore", [&] {
                                juce::MemoryBlock saved;
                                processor.getStateInformation (saved);
                                processor.setStateInformation (saved.getData(), (int) saved.getSize());
                            } });
    }

    for (const auto& [what, action] : actions)
    {
        SCOPED_TRACE (what);
        const auto refreshesBefore = counting.refreshes;
        const int blocksBefore = audio.blocks.load();
        action();
        EXPECT_TRUE (pumpUntil ([&] { return counting.refreshes > refreshesBefore; }));
        // Audio runs on between the refreshes, so that the two overlap.
        EXPECT_TRUE (pumpUntil ([&] { return audio.blocks.load() > blocksBefore + 2; }));
    }
    pumpFor (50);
    audio.stop();

    EXPECT_GE (counting.refreshes, actions.size());
    if (ScopedLockCounter::available())
    {
        EXPECT_EQ (counting.locks, 0u) << "locks taken on the message thread in " << counting.refreshes << " refreshes";
        EXPECT_EQ (audio.locks, 0u) << "locks in " << audio.blocks.load() << " blocks";
    }
    EXPECT_EQ (audio.allocations, 0u) << "allocations in " << audio.blocks.load() << " blocks";
    if (audio.audioThread.watching())
    {
        EXPECT_EQ (audio.systemCalls, 0u) << "system calls " << audio.systemCallNumbers;
    }
}

} // namespace
} // namespace corvane::test
