// Audio on one thread while parameters, programs and states change on
// others. Built under ThreadSanitizer as well, where any race fails the run.
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

using namespace corvane;
using namespace corvane::test;

namespace
{
using Clock = std::chrono::steady_clock;

// Two threads that meet here leave within a fraction of a microsecond of
// each other, close enough for their stores to interleave. They spin rather
// than sleep; on a crowded machine they yield after a while.
class Meeting
{
public:
    void attend (int& attended)
    {
        const int everyone = 2 * ++attended;
        arrivals.fetch_add (1);
        for (int spins = 0; arrivals.load() < everyone; ++spins)
            if (spins > 4000)
                std::this_thread::yield();
    }

private:
    std::atomic<int> arrivals { 0 };
};

Clock::duration durationOf (const std::function<void()>& action)
{
    constexpr int calls = 50;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        action();
    return (Clock::now() - start) / calls;
}
} // namespace

TEST (ProcessorConcurrency, AudioRunsWhileEverythingElseChanges)
{
    ProcessorRig rig;
    const auto state = rig.state();
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (running)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            const juce::ScopedLock lock (rig->getCallbackLock());
            rig->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            ++blocks;
        }
    });

    std::atomic<bool> changing { true };
    auto automation = [&] (unsigned seed) {
        juce::Random random ((juce::int64) seed);
        while (changing)
        {
            rig->getParameters()[random.nextInt (numParameters)]->setValue (random.nextFloat());
            (void) rig->getParameter (random.nextInt (numParameters));
        }
    };
    std::thread hostA (automation, 1u), hostB (automation, 2u);

    for (int i = 0; i < 200; ++i)
    {
        rig.now += 500;
        rig->setCurrentProgram (i % 8);
        juce::MemoryBlock saved;
        rig->getStateInformation (saved);
        const auto& blob = i % 3 == 0 ? state : saved;
        rig->setStateInformation (blob.getData(), (int) blob.getSize());
        rig->changeProgramName (i % 8, "p" + juce::String (i));
        (void) rig->getProgramName (i % 8);
        (void) rig->getTailLengthSeconds();
        if (i % 50 == 0)
            rig->reset();
    }

    while (blocks < 200)
        std::this_thread::yield();
    changing = false;
    hostA.join();
    hostB.join();
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}

TEST (ProcessorConcurrency, TwoWritersOfOneIndexLeaveSlotHostAndEngineAgreeing)
{
    // The host automates one index on the audio thread while another thread
    // writes the same index: the editor, a program switch or a restore. Round
    // after round the other thread makes one call while the host keeps
    // writing and stops at a random moment within that call, so their last
    // stores meet in every order. One block later the slot, the host's view
    // and the engine must hold one value.
    enum class Writer { editor, programSwitch, restore };
    struct Case { const char* why; int index; Writer other; };
    const Case cases[] = {
        { "the editor writes it too", sizeIndex, Writer::editor },
        { "program switches write it", colourModeIndex, Writer::programSwitch },
        { "program switches carry the mix over", wetDryIndex, Writer::programSwitch },
        { "restores write it", colourModeIndex, Writer::restore },
    };
    // Only a few rounds in a thousand end in a dangerous order: enough rounds
    // that every case meets some in every run (fewer under ThreadSanitizer,
    // where a round takes ten times as long and the orders vary more).
#if CORVANE_THREAD_SANITIZER
    constexpr int rounds = 1500;
#else
    constexpr int rounds = 20000;
#endif

    // Every write differs from the one before: the host's values lie in
    // 0.05..0.45, the editor's and the restores' in 0.55..0.95.
    auto valueFor = [] (int step, float low) { return low + 0.4f * (float) (step % 101) / 101.0f; };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        auto* hostParameter = rig->getParameters()[c.index];

        std::array<juce::MemoryBlock, 2> states;
        for (size_t s = 0; s < states.size(); ++s)
        {
            rig->setParameter (c.index, valueFor ((int) s, 0.55f));
            states[s] = rig.state();
        }

        std::function<void (int)> other;
        switch (c.other)
        {
            case Writer::editor:
                other = [&] (int round) { rig->setParameter (c.index, valueFor (round, 0.55f)); };
                break;
            case Writer::programSwitch:
                other = [&] (int round) { rig->setCurrentProgram (round % 2 == 0 ? 2 : 5); };
                break;
            case Writer::restore:
                other = [&] (int round) { rig.restore (states[(size_t) round % 2]); };
                break;
        }
        const auto otherCall = durationOf ([&, round = 0]() mutable { other (round++); });

        Meeting meeting;
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 32);
            juce::MidiBuffer midi;
            juce::Random random (7);
            int attended = 0, step = 0;
            auto block = [&] {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, 0.1f * (random.nextFloat() - 0.5f));
                rig->processBlock (buffer, midi);
            };
            for (int round = 0; round < rounds; ++round)
            {
                meeting.attend (attended);
                const auto stop = Clock::now() + std::chrono::duration_cast<Clock::duration> (otherCall * (1.2 * random.nextDouble()));
                do
                    hostParameter->setValue (valueFor (step++, 0.05f));
                while (Clock::now() < stop);
                block();
                meeting.attend (attended);
                block(); // the one more block after both writers are done
                meeting.attend (attended);
            }
        });

        int attended = 0, disagreements = 0;
        std::ostringstream first;
        for (int round = 0; round < rounds; ++round)
        {
            meeting.attend (attended);
            other (round);
            meeting.attend (attended);
            meeting.attend (attended);

            const float slot = rig->getParameter (c.index);
            const float shown = hostParameter->getValue();
            const float engine = rig->getEngineValue (c.index);
            if (slot != engine || shown != engine)
                if (disagreements++ == 0)
                    first << "round " << round << ": slot " << slot << ", host sees " << shown << ", engine runs " << engine;
        }
        audio.join();

        EXPECT_EQ (disagreements, 0) << c.why << " (in " << rounds << " rounds; first: " << first.str() << ")";
    }
}
