// The built LV2 and VST3 bundles loaded through JUCE's own hosting code (a
// host implementation separate from the wrappers), as a DAW would load them.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "BuiltBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace
{
// The switch test sleeps this long plus 50 ms, so its program change arrives only after the
// plug-in's guard window has ended.
constexpr juce::uint32 TarnwickCorvaneProgramGuardMs = 200;
// Every instance here is created and prepared at this rate and block size, and the renderer test
// also hands blockSize to the command-line renderer, so both cut the audio into the same buffers.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Only these names are checked: a host may add parameters of its own, and lookups compare getName
// (100) against them.
const juce::StringArray parameterNames { "wetDry", "shift", "feedback", "diffusion", "size", "lowCut",
                                         "highCut", "modRate", "modDepth", "reverbMode", "shiftMode", "colorMode" };
// Normalised 0..1 values as the host reports them, checked within 1e-6 against both the default
// and a fresh instance's current value.
const std::map<juce::String, float> defaults { { "wetDry", 0.5f }, { "shift", 1.0f }, { "feedback", 0.0f },
                                               { "diffusion", 0.91919196f }, { "size", 0.5f }, { "lowCut", 0.0f },
                                               { "highCut", 0.53020132f }, { "modRate", 0.1f }, { "modDepth", 0.3f },
                                               { "reverbMode", 0.0f }, { "shiftMode", 0.0f }, { "colorMode", 0.0f } };

using corvane::test::HostedFormat;

class HostedPlugin : public ::testing::TestWithParam<HostedFormat>
{
protected:
    // findBuiltPlugin has already marked the test failed when the bundle yields nothing; a fatal
    // failure in SetUp makes GoogleTest skip the test body.
    void SetUp() override
    {
        const auto found = corvane::test::findBuiltPlugin (manager, GetParam().formatName);
        ASSERT_TRUE (found.has_value());
        // Kept so create() can make further instances of the same bundle; the state and renderer
        // tests each need a second one.
        description = *found;
        plugin = create();
        ASSERT_NE (plugin, nullptr);
    }

    // Uses EXPECT rather than ASSERT because ASSERT cannot return a value; callers assert on the
    // null pointer themselves.
    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = manager.createPluginInstance (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Linear search by name; returns null when nothing matches. Most tests dereference the result
    // directly; the names test asserts it first.
    static juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* candidate : p.getParameters())
            if (candidate->getName (100) == name)
                return candidate;
        return nullptr;
    }

    // Index of the first program with exactly this name, or -1 when none matches.
    static int programIndex (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (int i = 0; i < p.getNumPrograms(); ++i)
            if (p.getProgramName (i) == name)
                return i;
        return -1;
    }

    // Runs a block and the message loop, so that a host which learns values
    // from the plug-in's audio callback (LV2) or its messages hears of them.
    static void runSilentBlock (juce::AudioPluginInstance& p)
    {
        // Silent stereo input, so only the parameter traffic between host and plug-in matters
        // here, not the sound.
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        p.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::AudioPluginFormatManager manager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostedPlugin, TwelveParametersWithTheirNamesAndDefaults)
{
    juce::StringArray own;
    // Collecting only known names ignores host-added parameters; a duplicated or missing name
    // still changes the joined string and fails the comparison.
    for (auto* p : plugin->getParameters())
        if (parameterNames.contains (p->getName (100)))
            own.add (p->getName (100));
    own.sort (false); // LV2 hosts list parameters in their own order
    auto expected = parameterNames;
    expected.sort (false);
    EXPECT_EQ (own.joinIntoString (", "), expected.joinIntoString (", "));

    for (const auto& name : parameterNames)
    {
        auto* p = parameter (*plugin, name);
        // Stops at the first missing name, before the null pointer is used.
        ASSERT_NE (p, nullptr) << name;
        EXPECT_NEAR (p->getDefaultValue(), defaults.at (name), 1e-6f) << name;
        EXPECT_NEAR (p->getValue(), defaults.at (name), 1e-6f) << name;
    }
}

TEST_P (HostedPlugin, EightProgramsByName)
{
    juce::StringArray programs;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs.add (plugin->getProgramName (i));
    programs.sort (false); // LV2 hosts list presets in their own order
    // A program count other than eight, or any name that differs, changes the joined string.
    EXPECT_EQ (programs.joinIntoString ("|"), "BigReverse|BrightHall|Chorus|ConcertHall|DeepBlueDay|OctaveUpDown|RadavErir|TajMahal");
}

TEST_P (HostedPlugin, ProgramSwitchShowsInTheHostsParameterValues)
{
    plugin->prepareToPlay (sampleRate, blockSize);
    // An LV2 host re-instantiates the plug-in to prepare it and restores its
    // state; for 200 ms after a restore the plug-in ignores program changes
    // (hosts re-selecting a program would overwrite the restored values).
    juce::Thread::sleep ((int) TarnwickCorvaneProgramGuardMs + 50);
    const int octaveUpDown = programIndex (*plugin, "OctaveUpDown");
    ASSERT_GE (octaveUpDown, 0);
    // The result of runSilentBlock is what the host reports afterwards; an LV2 host only learns
    // the new values from the plug-in's later blocks.
    plugin->setCurrentProgram (octaveUpDown);
    runSilentBlock (*plugin);

    EXPECT_NEAR (parameter (*plugin, "shiftMode")->getValue(), 0.8f, 1e-6f);
    EXPECT_NEAR (parameter (*plugin, "reverbMode")->getValue(), 0.75f, 1e-6f);
    EXPECT_NEAR (parameter (*plugin, "colorMode")->getValue(), 1.0f, 1e-6f);
    EXPECT_NEAR (parameter (*plugin, "feedback")->getValue(), 0.800012f, 1e-6f);
}

TEST_P (HostedPlugin, StateSavedAndRestoredThroughTheHost)
{
    plugin->prepareToPlay (sampleRate, blockSize);
    // All four values are exact binary fractions, so float rounding cannot eat into the 1e-6
    // tolerance.
    const std::map<juce::String, float> edits { { "feedback", 0.625f }, { "size", 0.125f }, { "reverbMode", 0.5f }, { "shift", 0.25f } };
    for (const auto& [name, value] : edits)
        parameter (*plugin, name)->setValueNotifyingHost (value);
    runSilentBlock (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    // A second, independent instance of the same bundle, prepared before the restore, as a host
    // would do when reopening a session.
    auto restored = create();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (sampleRate, blockSize);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    runSilentBlock (*restored);

    // The first loop shows untouched parameters survive too; the second catches a state that
    // restored nothing, since both instances would then still agree.
    for (const auto& name : parameterNames)
        EXPECT_NEAR (parameter (*restored, name)->getValue(), parameter (*plugin, name)->getValue(), 1e-6f) << name;
    for (const auto& [name, value] : edits)
        EXPECT_NEAR (parameter (*restored, name)->getValue(), value, 1e-6f) << name;
}

#ifdef CORVANE_RENDERER
// The hosted plug-in and the command-line renderer, same settings and buffer
// size: the same sound. Kept under 6 s so the modulators' first random
// decision (after 20869 blocks) never comes and the seed does not matter.
TEST_P (HostedPlugin, RenderMatchesTheCommandLineRenderer)
{
    // createTempFile gives a unique path that does not exist yet; createDirectory turns it into a
    // folder.
    const auto dir = juce::File::createTempFile ("corvane-host");
    ASSERT_TRUE (dir.createDirectory());
    const auto input = dir.getChildFile ("in.wav");
    const auto output = dir.getChildFile ("out.wav");

    // 24064 is 94 blocks of 256; 96000 samples are the two seconds that "--tail 2" asks for at 48
    // kHz.
    constexpr int inputLength = 24064, tailLength = 96000; // whole buffers, as the renderer sends
    juce::AudioBuffer<float> source (2, inputLength);
    // A fixed seed gives the same input every run: the first 4800 samples are noise within ±0.25,
    // and the rest are silence.
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < inputLength; ++i)
            source.setSample (c, i, i < 4800 ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f);
    {
        juce::WavAudioFormat wav;
        // The inner scope destroys the writer, so the file is complete and closed before the
        // renderer reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (input), sampleRate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (source, 0, inputLength);
    }

    juce::ChildProcess renderer;
    const juce::StringArray command { CORVANE_RENDERER, "--preset", "DeepBlueDay", "--set", "feedback=0.7", "--block",
                                      juce::String (blockSize), "--tail", "2", "--float", "--seed", "3",
                                      input.getFullPathName(), output.getFullPathName() };
    ASSERT_TRUE (renderer.start (command));
    // Reads until the renderer exits; its output is shown if the exit code is non-zero.
    const auto log = renderer.readAllProcessOutput();
    ASSERT_EQ (renderer.getExitCode(), 0u) << log;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
    ASSERT_NE (reader, nullptr);
    // The output must be exactly input plus tail, or the comparison below would read past the
    // file.
    ASSERT_EQ ((int) reader->lengthInSamples, inputLength + tailLength);
    juce::AudioBuffer<float> expected (2, inputLength + tailLength);
    reader->read (&expected, 0, inputLength + tailLength, 0, true, true);

    // A fresh instance that has processed nothing, like the renderer's.
    plugin = create();
    ASSERT_NE (plugin, nullptr);
    // The program is chosen before feedback is set, so the program's own feedback cannot overwrite
    // the 0.7.
    plugin->setCurrentProgram (programIndex (*plugin, "DeepBlueDay"));
    plugin->prepareToPlay (sampleRate, blockSize);
    parameter (*plugin, "feedback")->setValueNotifyingHost (0.7f);

    juce::MidiBuffer midi;
    float largest = 0.0f;
    // 24064 + 96000 = 120064 samples, exactly 469 blocks, so every block is full; those past the
    // input are left silent.
    for (int start = 0; start < inputLength + tailLength; start += blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        for (int c = 0; c < 2; ++c)
            if (start < inputLength)
                block.copyFrom (c, 0, source, c, start, std::min (blockSize, inputLength - start));
        plugin->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < std::min (blockSize, inputLength + tailLength - start); ++i)
                largest = std::max (largest, std::abs (block.getSample (c, i) - expected.getSample (c, start + i)));
    }
    EXPECT_LT (largest, 1e-6f);
    dir.deleteRecursively();
}
#endif

// The name generator turns each format name into the test's suffix, giving, for example,
// Formats/HostedPlugin.EightProgramsByName/LV2.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values (HostedFormat { "LV2" }, HostedFormat { "VST3" }),
                          [] (const auto& info) { return std::string (info.param.formatName); });
} // namespace
