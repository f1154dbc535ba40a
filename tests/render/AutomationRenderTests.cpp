// Renders with --at and --ramp through the executable, against a small
// host written here: it cuts its buffers at the changes' samples and sets
// the parameter objects between the processBlock calls, as a host with
// sample-accurate automation does. It works out every change itself, from
// the plug-in's public facts, and shares nothing with the renderer.
#include "RenderTestSupport.h"

#include "processor/TarnwickCorvane.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace corvane::render::test
{
namespace
{
constexpr int rate = 48000;

struct Change
{
    std::int64_t sample;
    int index;
    float value;
};

// Where the knob puts `value` (in the parameter's unit) on the host's 0..1.
double normalisedOf (int index, double value)
{
    const auto range = TarnwickCorvane::getParameterRange (index);
    return (value - range.getStart()) / range.getLength();
}

// A ramp's changes: its ends and the host buffer boundaries between.
std::vector<Change> rampOf (int index, std::int64_t first, std::int64_t last, double from, double to, int blockSize)
{
    std::vector<Change> changes { { first, index, (float) from } };
    for (auto boundary = (first / blockSize + 1) * blockSize; boundary < last; boundary += blockSize)
        changes.push_back ({ boundary, index, (float) (from + (to - from) * (double) (boundary - first) / (double) (last - first)) });
    changes.push_back ({ last, index, (float) to });
    return changes;
}

struct ReferenceResult
{
    Channels output;
    juce::MemoryBlock state; // at the end, after the last changes
};

// `changes` in the order the command line gives them; the plug-in gets
// those of one sample together, in that order.
ReferenceResult referenceRender (const Channels& input, int program, juce::uint32 seed, int blockSize, std::int64_t length,
                                 std::vector<Change> changes)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->setBusesLayout (layout));
    plugin->setCurrentProgram (program);
    dynamic_cast<TarnwickCorvane&> (*plugin).reseed (seed);
    plugin->setNonRealtime (true);
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);

    std::stable_sort (changes.begin(), changes.end(), [] (const Change& a, const Change& b) { return a.sample < b.sample; });

    // Every piece of audio the plug-in gets: from each buffer boundary or
    // change to the next, the last host buffer whole.
    const auto buffers = (length + blockSize - 1) / blockSize;
    std::set<std::int64_t> cuts;
    for (std::int64_t b = 0; b <= buffers; ++b)
        cuts.insert (b * blockSize);
    for (const auto& change : changes)
        if (change.sample < buffers * blockSize)
            cuts.insert (change.sample);

    ReferenceResult result;
    result.output.assign (2, std::vector<float> ((size_t) length));
    juce::MidiBuffer midi;
    auto change = changes.begin();
    for (auto cut = cuts.begin(); std::next (cut) != cuts.end(); ++cut)
    {
        const auto start = *cut, end = *std::next (cut);
        for (; change != changes.end() && change->sample == start; ++change)
            plugin->getParameters()[change->index]->setValueNotifyingHost (change->value);

        juce::AudioBuffer<float> piece (2, (int) (end - start));
        piece.clear();
        for (int c = 0; c < 2; ++c)
            for (auto i = start; i < end && i < (std::int64_t) input[(size_t) c].size(); ++i)
                piece.setSample (c, (int) (i - start), input[(size_t) c][(size_t) i]);
        plugin->processBlock (piece, midi);
        for (int c = 0; c < 2; ++c)
            for (auto i = start; i < end && i < length; ++i)
                result.output[(size_t) c][(size_t) i] = piece.getSample (c, (int) (i - start));
    }
    for (; change != changes.end(); ++change)
        plugin->getParameters()[change->index]->setValueNotifyingHost (change->value);

    plugin->getStateInformation (result.state);
    plugin->releaseResources();
    return result;
}

// The first sample where two renders differ, or their length.
size_t firstDifference (const Channels& a, const Channels& b)
{
    const auto length = std::min (a[0].size(), b[0].size());
    for (size_t i = 0; i < length; ++i)
        if (a[0][i] != b[0][i] || a[1][i] != b[1][i])
            return i;
    return length;
}

class AutomationRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        phrase = testPhrase (rate);
        writeFloatWav (dir / "in.wav", phrase, rate);
    }

    AudioFile render (std::vector<std::string> arguments, const std::string& output)
    {
        arguments.insert (arguments.end(), { dir / "in.wav", dir / output });
        const auto result = runRenderer (arguments);
        EXPECT_EQ (result.status, 0) << result.err;
        summary = result.out;
        return readAudio (dir / output);
    }

    ScratchDirectory dir;
    Channels phrase;
    std::string summary;
};

TEST_F (AutomationRender, ChangesReachThePluginAsFromAHostWithSampleAccurateAutomation)
{
    const std::int64_t length = rate + rate / 2; // 1 s of input and --tail 0.5
    const struct
    {
        const char* why;
        int blockSize;
    } cases[] = { { "the default buffer", 512 }, { "buffers that fit no change", 1000 }, { "tiny buffers", 7 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        const auto block = std::to_string (c.blockSize);
        const auto out = render ({ "--preset", "3", "--seed", "5", "--block", block, "--tail", "0.5", "--float",
                                   "--save-state", dir / "s.bin",
                                   "--at", "0.3", "feedback=1",
                                   "--at", "14400smp", "wetDry=70%",
                                   "--ramp", "0.5s..900ms", "shift=-12..+7st",
                                   "--at", "12345smp", "color mode=dark",
                                   "--at", "300ms", "feedback=0.9",
                                   "--at", "1.5", "modDepth=25%" },
                                 "automated.wav");

        std::vector<Change> changes {
            { 14400, feedbackIndex, 1.0f },
            { 14400, wetDryIndex, (float) normalisedOf (wetDryIndex, 0.7) },
        };
        for (const auto& point : rampOf (shiftIndex, 24000, 43200, normalisedOf (shiftIndex, -12.0), normalisedOf (shiftIndex, 7.0), c.blockSize))
            changes.push_back (point);
        changes.push_back ({ 12345, colourModeIndex, TarnwickCorvane::getValueForItem (colourModeIndex, 1) });
        changes.push_back ({ 14400, feedbackIndex, 0.9f });
        changes.push_back ({ length, modDepthIndex, (float) normalisedOf (modDepthIndex, 0.25) });

        const auto reference = referenceRender (phrase, 3, 5, c.blockSize, length, changes);
        ASSERT_EQ (out.length(), (size_t) length);
        EXPECT_EQ (firstDifference (out.channels, reference.output), (size_t) length) << "the render and the reference host differ";
        EXPECT_NE (summary.find (", " + std::to_string (changes.size()) + " parameter changes applied, "), std::string::npos) << summary;

        // The state is saved at the end: with the change at the very end in it.
        const auto saved = readBytes (dir / "s.bin");
        EXPECT_TRUE (saved == std::string (static_cast<const char*> (reference.state.getData()), reference.state.getSize()));
    }
}

TEST_F (AutomationRender, OutputIsUntouchedUpToTheChangeAndDiffersInTheSixteenSamplesAfterIt)
{
    const std::vector<std::string> options { "--preset", "3", "--seed", "5", "--tail", "0.2", "--float" };
    const auto plain = render (options, "plain.wav");

    const struct
    {
        const char* why;
        std::int64_t sample;
        const char* change;
    } cases[] = {
        { "the mix, inside a host buffer", 12000, "wetDry=0" },
        { "the mix, off the plug-in's 16-sample grid", 12007, "mix=10%" },
        { "the mix, on a host buffer boundary", 12288, "wetDry=100%" },
        { "the mix, in the tail", 50000, "wetDry=0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        auto arguments = options;
        arguments.insert (arguments.end(), { "--at", std::to_string (c.sample) + "smp", c.change });
        const auto automated = render (arguments, "automated.wav");
        ASSERT_EQ (automated.length(), plain.length());
        const auto difference = firstDifference (plain.channels, automated.channels);
        EXPECT_GE (difference, (size_t) c.sample) << "the change was heard before its time";
        EXPECT_LT (difference, (size_t) c.sample + 16) << "the change was not heard in the 16 samples after its time";
        EXPECT_NE (summary.find (", 1 parameter change applied, "), std::string::npos) << summary;
    }
}

TEST_F (AutomationRender, WithoutTailTheRenderRunsAtLeastToTheLastChange)
{
    // Preset 0 rings out well within 3 s of the input's end; the change at
    // 4 s lets a frozen tail go.
    const auto out = render ({ "--preset", "0", "--seed", "1", "--float", "--at", "0.9", "feedback=1", "--at", "4", "feedback=0" },
                             "long.wav");
    EXPECT_GT (out.length(), (size_t) 4 * rate + rate / 10);
    EXPECT_LT (out.length(), (size_t) 34 * rate) << "the tail ended, after the change, as it does without automation";
    EXPECT_NE (summary.find (", 2 parameter changes applied, "), std::string::npos) << summary;
}

TEST_F (AutomationRender, RendersWithoutAutomationKeepTheirSummaryAndTheirBits)
{
    const std::vector<std::string> options { "--preset", "2", "--seed", "4", "--tail", "0.3", "--float" };
    const auto plain = render (options, "plain.wav");
    EXPECT_EQ (summary.find ("parameter change"), std::string::npos) << summary;

    // A change to the value already in place sets nothing new.
    auto arguments = options;
    arguments.insert (arguments.end(), { "--at", "0.5", "wetDry=50%" });
    const auto same = render (arguments, "same.wav");
    EXPECT_EQ (firstDifference (plain.channels, same.channels), plain.length());
}

} // namespace
} // namespace corvane::render::test
