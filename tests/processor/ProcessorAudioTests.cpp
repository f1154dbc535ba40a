/*
 * Drives the processor through ProcessorRig and checks which bus layouts it accepts, how a mono
 * input and bypass are routed, and what rate changes, empty buffers, resets and bypass do to the
 * reverb tail. It also checks that the reported tail length follows feedback and that a
 * one-channel buffer is silenced. Each test builds its own rig. Tail checks share one pattern: set
 * feedback to 0.8, feed noise, then measure the RMS of following silence, where above a threshold
 * means the tail survived and below 1e-9 means it was cleared.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout of exactly one input bus and one output bus.
Layout layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    Layout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorAudio, OnlyMonoOrStereoInWithStereoOut)
{
    ProcessorRig rig;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (rig->checkBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_TRUE (rig->checkBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (rig->checkBusesLayoutSupported (layout (stereo, mono))) << "the right channel would have nowhere to go";
    EXPECT_FALSE (rig->checkBusesLayoutSupported (layout (mono, mono)));
    // A disabled input bus is refused as well.
    EXPECT_FALSE (rig->checkBusesLayoutSupported (layout (juce::AudioChannelSet::disabled(), stereo)));
    EXPECT_FALSE (rig->checkBusesLayoutSupported (layout (juce::AudioChannelSet::create5point1(), stereo)));
}

TEST (ProcessorAudio, MonoInputFeedsBothSidesOfTheEngine)
{
    ProcessorRig monoRig, stereoRig;
    // setBusesLayout returns false for a refused layout; the assert stops the test there.
    ASSERT_TRUE (monoRig->setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    monoRig->prepareToPlay (48000.0, 512);
    monoRig->reseed (1);

    const auto input = noise (24000, 1, 4800);
    auto monoBuffer = input;
    // Two channels: the mono input in the first and a zeroed second channel for the stereo output.
    monoBuffer.push_back (std::vector<float> (input[0].size(), 0.0f)); // the output-only channel
    const auto monoOut = monoRig.process (monoBuffer);
    // The stereo rig gets the left signal on both sides, so equal outputs show that the mono path
    // copies its one input into both engine inputs.
    const auto stereoOut = stereoRig.process ({ input[0], input[0] });
    EXPECT_EQ (monoOut[0], stereoOut[0]);
    EXPECT_EQ (monoOut[1], stereoOut[1]);

    // Bypassed, the left input goes to both outputs.
    const auto bypassed = monoRig.process (monoBuffer, 512, true);
    // The right output equals the mono input, so bypass copies the left input across.
    EXPECT_EQ (bypassed[1], input[0]);
}

TEST (ProcessorAudio, EmptyBuffersStillRunTheRateStep)
{
    // A rate change clears the tail. An empty buffer at another rate must
    // change the engine's rate (so coming back clears the tail twice over);
    // a rate the engine cannot run at must change nothing.
    struct Case { const char* why; double rate; bool tailSurvives; };
    const Case cases[] = {
        { "96 kHz taken from an empty buffer", 96000.0, false },
        { "NaN refused", std::numeric_limits<double>::quiet_NaN(), true },
        { "1e300 refused", 1e300, true },
        { "the same rate changes nothing", 44100.0, true },
        { "a fraction is truncated: 44100.9 is the rate already running", 44100.9, true },
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig (44100.0);
        rig->setParameter (feedbackIndex, 0.8f);
        rig.process (noise (9600, 2, 4800));

        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        // setPlayConfigDetails changes the rate without prepareToPlay. For 96 kHz, the empty block
        // moves the engine to 96000, and the next block moves it back to 44100, which clears the
        // tail. For 44100.9, truncation gives 44100, so the rate does not change and the tail
        // survives.
        rig->setPlayConfigDetails (2, 2, c.rate, 512);
        rig->processBlock (empty, midi);
        rig->setPlayConfigDetails (2, 2, 44100.0, 512);

        const auto tail = rig.process (silence (4800));
        if (c.tailSurvives)
            EXPECT_GT (rmsOf (tail[0]), 1e-3) << c.why;
        else
            EXPECT_LT (rmsOf (tail[0]), 1e-9) << c.why; // only the loop's anti-denormal bias is left
    }
}

TEST (ProcessorAudio, BypassPausesTheTailAndResumeContinuesIt)
{
    auto render = [] (int bypassBlocks) {
        ProcessorRig rig;
        rig->setParameter (feedbackIndex, 0.8f);
        rig.process (noise (9600, 2, 4800));
        if (bypassBlocks > 0)
        {
            const auto through = rig.process (noise (512 * bypassBlocks), 512, true);
            EXPECT_EQ (through, noise (512 * bypassBlocks)) << "bypassed buffers pass unchanged";
        }
        return rig.process (silence (9600));
    };
    // Equal outputs show the 20 bypassed blocks (10240 samples) did not advance the engine's
    // state.
    EXPECT_EQ (render (20), render (0)) << "the engine waits where it was";
}

TEST (ProcessorAudio, RateChangeBetweenCallsClearsTheTail)
{
    ProcessorRig rig;
    rig->setParameter (feedbackIndex, 0.8f);
    rig.process (noise (9600, 2, 4800));
    EXPECT_GT (rmsOf (rig.process (silence (2048))[0]), 1e-5);

    rig->setPlayConfigDetails (2, 2, 44100.0, 512); // a host that changes rate without preparing
    EXPECT_LT (rmsOf (rig.process (silence (2048))[0]), 1e-9);
}

TEST (ProcessorAudio, ResetFromAnyThreadTakesEffectAtTheNextBlock)
{
    // The non-resetting run shows a tail is present, so silence in the resetting run comes from
    // the reset alone.
    for (bool resetting : { false, true })
    {
        ProcessorRig rig;
        rig->setParameter (feedbackIndex, 0.8f);
        rig.process (noise (9600, 2, 4800));
        if (resetting)
            std::thread ([&] { rig->reset(); }).join();
        const double tail = rmsOf (rig.process (silence (2048))[0]);
        if (resetting)
            EXPECT_LT (tail, 1e-9);
        else
            EXPECT_GT (tail, 1e-5);
    }
}

TEST (ProcessorAudio, TailReportFollowsTheSettings)
{
    ProcessorRig rig;
    rig->setParameter (feedbackIndex, 0.0f);
    const double dry = rig->getTailLengthSeconds();
    rig->setParameter (feedbackIndex, 0.9f);
    const double long_ = rig->getTailLengthSeconds();
    rig->setParameter (feedbackIndex, 1.0f);
    // Even at zero feedback the reported tail exceeds 0.1 s; it grows with feedback and becomes
    // infinite at 1.0.
    EXPECT_GT (dry, 0.1);
    EXPECT_GT (long_, dry);
    EXPECT_EQ (rig->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
}

TEST (ProcessorAudio, ABufferWithoutARightChannelComesBackSilent)
{
    // Hosts negotiate stereo out, but a buffer that still arrives with one
    // channel must not be written beyond it.
    ProcessorRig rig;
    juce::AudioBuffer<float> mono (1, 512);
    for (int i = 0; i < 512; ++i)
        mono.setSample (0, i, 0.25f);
    juce::MidiBuffer midi;
    rig->processBlock (mono, midi);
    // Zero magnitude shows the processor cleared its one channel rather than passing the 0.25
    // input through.
    EXPECT_EQ (mono.getMagnitude (0, 0, 512), 0.0f);
}
