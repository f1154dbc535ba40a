// Whole renders through the executable, checked against each other and
// against what the options promise. Each render is a second of audio.
#include "RenderTestSupport.h"

#include "processor/TarnwickCorvane.h"

#include <regex>

namespace corvane::render::test
{
namespace
{
// Each test gets a fresh scratch directory with three one-second 48 kHz float inputs, all made
// from the same phrase.
class RendererEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        phrase = testPhrase();
        writeFloatWav (dir / "stereo.wav", phrase, 48000);
        // mono.wav carries only the left side; doubled.wav puts that same left side in both
        // channels.
        writeFloatWav (dir / "mono.wav", { phrase[0] }, 48000);
        writeFloatWav (dir / "doubled.wav", { phrase[0], phrase[0] }, 48000);
    }

    // Renders and returns the output file's bytes; fails the test on an error.
    std::string render (std::vector<std::string> arguments, const std::string& input, const std::string& output)
    {
        // The input and output paths go after all options.
        arguments.push_back (dir / input);
        arguments.push_back (dir / output);
        const auto result = runRenderer (arguments);
        // This check does not stop the test; on failure it goes on with whatever bytes exist,
        // which is an empty string if nothing was written.
        EXPECT_EQ (result.status, 0) << result.err;
        // Stdout is kept for the tests that parse the summary line.
        lastSummary = result.out;
        return readBytes (dir / output);
    }

    std::vector<std::string> listParameters (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), "--list-parameters");
        const auto result = runRenderer (arguments);
        EXPECT_EQ (result.status, 0) << result.err;
        std::vector<std::string> lines;
        std::istringstream text (result.out);
        for (std::string line; std::getline (text, line);)
            lines.push_back (line);
        return lines;
    }

    ScratchDirectory dir;
    Channels phrase;
    std::string lastSummary;
};

TEST_F (RendererEndToEnd, SameSeedSameBitsInBothFormats)
{
    // Seed, tail and settings are all pinned, so the two renders in each pass must agree byte for
    // byte.
    const std::vector<std::string> options { "--preset", "OctaveUpDown", "--set", "wetDry=0.6", "--set", "modDepth=0.9", "--seed", "7", "--tail", "0.5" };
    for (const bool asFloat : { false, true })
    {
        SCOPED_TRACE (asFloat ? "float" : "24-bit");
        auto arguments = options;
        if (asFloat)
            arguments.push_back ("--float");
        const auto first = render (arguments, "stereo.wav", "a.wav");
        const auto second = render (arguments, "stereo.wav", "b.wav");
        EXPECT_FALSE (first.empty());
        EXPECT_TRUE (first == second) << "two renders with the same seed differ";

        const auto out = readAudio (dir / "a.wav");
        EXPECT_EQ (out.numChannels, 2);
        EXPECT_EQ (out.sampleRate, 48000.0);
        EXPECT_EQ (out.bitsPerSample, asFloat ? 32 : 24);
        EXPECT_EQ (out.isFloat, asFloat);
        // 24000 = 0.5 s × 48000 Hz, so the one-second phrase gives 72000 frames.
        EXPECT_EQ (out.length(), phrase[0].size() + 24000) << "input plus exactly --tail 0.5 s";
    }

    // The 24-bit file is the float render, quantised.
    const auto fixedPoint = readAudio (dir / "a.wav");
    render ([&] { auto a = options; a.push_back ("--float"); return a; }(), "stereo.wav", "f.wav");
    const auto floating = readAudio (dir / "f.wav");
    ASSERT_EQ (fixedPoint.length(), floating.length());
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < floating.length(); ++i)
            worst = std::max (worst, (double) std::abs (fixedPoint.channels[(size_t) c][i] - floating.channels[(size_t) c][i]));
    // One 24-bit step is 2 / 2^24 = 1 / 2^23 of full scale, so no sample may differ by more than
    // one step.
    EXPECT_LE (worst, 1.0 / (1 << 23));
    // Rules out a silent render, which would pass the comparison trivially.
    EXPECT_GT (peakOf (floating.channels), 0.01);
}

TEST_F (RendererEndToEnd, WavAiffAndFlacInputsGiveTheSameRender)
{
    // The same 24-bit samples in each container (AIFF is big-endian, FLAC
    // compressed): the reverb must hear the same signal from all three.
    writeAudioFile (juce::WavAudioFormat(), dir / "in24.wav", phrase, 48000);
    writeAudioFile (juce::AiffAudioFormat(), dir / "in24.aiff", phrase, 48000);
    writeAudioFile (juce::FlacAudioFormat(), dir / "in24.flac", phrase, 48000);

    // The output is float, so the comparison sees the reverb's samples without a second
    // quantisation.
    const std::vector<std::string> options { "--preset", "2", "--seed", "1", "--tail", "0.3", "--float" };
    const auto fromWav = render (options, "in24.wav", "w.wav");
    // Comparing bytes works because all three outputs are float WAV files at the same rate.
    EXPECT_TRUE (render (options, "in24.aiff", "a.wav") == fromWav);
    EXPECT_TRUE (render (options, "in24.flac", "f.wav") == fromWav);
    // 14400 = 0.3 s × 48000 Hz of tail after the 48000 input frames.
    EXPECT_EQ (readAudio (dir / "f.wav").length(), phrase[0].size() + 14400);
}

TEST_F (RendererEndToEnd, SeedDecidesTheModulation)
{
    // The modulators make their first random decision after 20869 blocks of
    // 16 samples (about 7 s at 48 kHz): before it the seed cannot show, so
    // this render runs a little past it, on the ringing of a long tail.
    const auto decision = (size_t) 20869 * 16;
    // The render is 48000 + 6.8 × 48000 = 374400 samples, more than the 333904 + 4800 that the
    // assertion below needs.
    const std::vector<std::string> options { "--preset", "OctaveUpDown", "--set", "modDepth=1", "--tail", "6.8", "--float" };
    const auto withSeed = [&] (const char* seed, const char* name)
    {
        auto arguments = options;
        arguments.insert (arguments.end(), { "--seed", seed });
        return render (arguments, "stereo.wav", name);
    };
    // The same seed must give identical bytes before different seeds are compared.
    EXPECT_TRUE (withSeed ("5", "a.wav") == withSeed ("5", "b.wav"));
    withSeed ("6", "c.wav");

    const auto a = readAudio (dir / "a.wav"), c = readAudio (dir / "c.wav");
    ASSERT_GT (a.length(), decision + 4800);
    ASSERT_EQ (a.length(), c.length());
    size_t firstDifference = a.length();
    // Stops at the first frame where either side differs, and stays at length() if the renders
    // match throughout.
    for (size_t i = 0; i < a.length() && firstDifference == a.length(); ++i)
        if (a.channels[0][i] != c.channels[0][i] || a.channels[1][i] != c.channels[1][i])
            firstDifference = i;
    // Nothing before the modulators' first decision may depend on the seed.
    EXPECT_GE (firstDifference, decision);
    EXPECT_LT (firstDifference, a.length()) << "seeds 5 and 6 gave the same render";
}

TEST_F (RendererEndToEnd, MonoInputRunsAsAMonoBusNotAsStereoWithASilentSide)
{
    const std::vector<std::string> options { "--preset", "3", "--seed", "3", "--tail", "0.5", "--float" };
    const auto mono = render (options, "mono.wav", "mono-out.wav");
    const auto doubled = render (options, "doubled.wav", "doubled-out.wav");
    // Identical bytes: mono input must come out exactly like stereo input with the same signal on
    // both sides.
    EXPECT_TRUE (mono == doubled);

    // And the stereo input's right side does reach the output.
    const auto stereo = render (options, "stereo.wav", "stereo-out.wav");
    // Without this, a renderer that dropped the right side would also pass the check above.
    EXPECT_FALSE (stereo == doubled);
}

TEST_F (RendererEndToEnd, PresetByNumberOrNameAndSettingsInOrder)
{
    const auto byNumber = render ({ "--preset", "6", "--tail", "0.3", "--float" }, "stereo.wav", "n.wav");
    const auto byName = render ({ "--preset", "tajmahal", "--tail", "0.3", "--float" }, "stereo.wav", "t.wav");
    const auto noPreset = render ({ "--tail", "0.3", "--float" }, "stereo.wav", "d.wav");
    // Preset 6 chosen by number or by name must give the same bytes.
    EXPECT_TRUE (byNumber == byName);
    EXPECT_FALSE (byNumber == noPreset);

    // Later settings win over earlier ones and over the preset.
    const auto overridden = render ({ "--preset", "6", "--set", "size=0.2", "--set", "size=0.9", "--tail", "0.3", "--float" }, "stereo.wav", "o.wav");
    const auto direct = render ({ "--preset", "6", "--set", "size=0.9", "--tail", "0.3", "--float" }, "stereo.wav", "p.wav");
    EXPECT_TRUE (overridden == direct);
    // The setting must really change the sound, or the equality above would prove nothing.
    EXPECT_FALSE (overridden == byNumber);
}

TEST_F (RendererEndToEnd, SettingsAreInPlaceBeforeTheFirstBuffer)
{
    // Fully dry from the first sample: a setting applied after playback
    // started would let the default mix through while it glides.
    render ({ "--set", "wetDry=0", "--tail", "0", "--float" }, "stereo.wav", "dry.wav");
    const auto out = readAudio (dir / "dry.wav");
    // With no tail the output is exactly as long as the input, 48000 frames.
    ASSERT_EQ (out.length(), phrase[0].size());
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < out.length(); ++i)
            worst = std::max (worst, (double) std::abs (out.channels[(size_t) c][i] - phrase[(size_t) c][i]));
    // 1e-6 leaves room only for float rounding of the dry signal.
    EXPECT_LT (worst, 1e-6);
}

TEST_F (RendererEndToEnd, HostBufferSizeDoesNotChangeTheSound)
{
    // Sizes that divide neither the read chunks nor the input length.
    const std::vector<std::string> options { "--preset", "1", "--seed", "9", "--tail", "0.4", "--float" };
    const auto reference = render (options, "stereo.wav", "ref.wav");
    for (const char* block : { "7", "1000", "4096" })
    {
        SCOPED_TRACE (block);
        auto arguments = options;
        arguments.insert (arguments.end(), { "--block", block });
        // Each block size must reproduce the reference bytes; b.wav is overwritten on every pass.
        EXPECT_TRUE (render (arguments, "stereo.wav", "b.wav") == reference);
    }
}

TEST_F (RendererEndToEnd, AutomaticTailEndsAtTheFirst100MsBelowMinus90Dbfs)
{
    // With no --tail, the renderer decides where the tail ends.
    render ({ "--preset", "ConcertHall", "--float" }, "stereo.wav", "tail.wav");
    const auto out = readAudio (dir / "tail.wav");
    // 4800 samples is 100 ms at 48 kHz.
    const size_t input = phrase[0].size(), quiet = 4800; // 100 ms
    ASSERT_GT (out.length(), input + quiet);
    // The automatic tail may run at most 30 s past the input.
    EXPECT_LE (out.length(), input + 30 * 48000);

    // A frame's loudness is the larger absolute value of its two sides.
    const auto loudness = [&] (size_t i) { return std::max (std::abs (out.channels[0][i]), std::abs (out.channels[1][i])); };
    // -90 dBFS as an amplitude: 10^(-90/20) ≈ 3.162e-5.
    const float threshold = 3.1622776e-5f;
    for (size_t i = out.length() - quiet; i < out.length(); ++i)
        ASSERT_LT (loudness (i), threshold) << "sample " << i << " of the final 100 ms";
    // The frame just before the last 100 ms must still be loud, which shows the render stops at
    // the first quiet stretch and not a later one.
    EXPECT_GE (loudness (out.length() - quiet - 1), threshold) << "the tail went on after 100 ms of quiet";

    // The summary tells the same story.
    const std::regex summary (R"(tail\.wav: ([0-9.]+) s \(1\.00 s input \+ ([0-9.]+) s tail\) at 48000 Hz, 32-bit float, peak (-?[0-9.]+) dBFS, RMS (-?[0-9.]+) dBFS, slept ([0-9]+)%, ([0-9.]+)x realtime \(wall clock, program start to output written\)\n)");
    std::smatch match;
    ASSERT_TRUE (std::regex_search (lastSummary, match, summary)) << lastSummary;
    // The tolerances allow for the rounding of the printed figures.
    EXPECT_NEAR (std::stod (match[1]), out.length() / 48000.0, 0.006);
    EXPECT_NEAR (std::stod (match[3]), 20.0 * std::log10 (peakOf (out.channels)), 0.051);
    EXPECT_LE (std::stoi (match[5]), 100);
    EXPECT_GT (std::stod (match[6]), 0.0);
}

TEST_F (RendererEndToEnd, SavedStateRestoresTheSameRender)
{
    // The restore below repeats only --seed and --tail, so the state alone must bring back preset
    // 3 and both settings.
    const auto original = render ({ "--preset", "3", "--set", "size=0.3", "--set", "wetDry=0.4", "--seed", "5", "--tail", "0.5",
                                    "--save-state", dir / "s.bin", "--float" },
                                  "stereo.wav", "original.wav");
    const auto state = readBytes (dir / "s.bin");
    // The plug-in's own check accepts the saved bytes as a state.
    ASSERT_TRUE (TarnwickCorvane::isAcceptableState (state.data(), (int) state.size()));

    const auto restored = render ({ "--state", dir / "s.bin", "--seed", "5", "--tail", "0.5", "--float" }, "stereo.wav", "restored.wav");
    EXPECT_TRUE (restored == original);

    const auto fromState = listParameters ({ "--state", dir / "s.bin" });
    // The restored listing equals the one from the settings that made it and differs from the bare
    // preset, so the settings were stored.
    EXPECT_EQ (fromState, listParameters ({ "--preset", "3", "--set", "size=0.3", "--set", "wetDry=0.4" }));
    EXPECT_NE (fromState, listParameters ({ "--preset", "3" }));
    ASSERT_EQ (fromState.size(), 13u) << "a header and twelve parameters";
}

TEST_F (RendererEndToEnd, PresetAndSettingsAfterAStateApplyAtOnce)
{
    // Straight after a restore the plug-in ignores program changes for a
    // while (hosts re-select programs); the renderer's own --preset must not be.
    render ({ "--preset", "3", "--set", "wetDry=0.4", "--tail", "0", "--save-state", dir / "s.bin" }, "stereo.wav", "x.wav");
    // The state holds preset 3 with wetDry 0.4. OctaveUpDown is preset 7, as the preset listing
    // shows.
    const auto combined = listParameters ({ "--state", dir / "s.bin", "--preset", "OctaveUpDown", "--set", "lowCut=0.2" });
    // A program switch keeps the mix in effect.
    EXPECT_EQ (combined, listParameters ({ "--set", "wetDry=0.4", "--preset", "7", "--set", "lowCut=0.2" }));
    // It differs from the state alone, so the later preset and setting were not ignored.
    EXPECT_NE (combined, listParameters ({ "--state", dir / "s.bin" }));
}

TEST_F (RendererEndToEnd, ListingsShowPresetsAndParameters)
{
    const auto presets = runRenderer ({ "--list-presets" });
    EXPECT_EQ (presets.status, 0);
    // Presets are listed one per line as number, two spaces, name.
    EXPECT_NE (presets.out.find ("0  RadavErir\n"), std::string::npos) << presets.out;
    EXPECT_NE (presets.out.find ("7  OctaveUpDown\n"), std::string::npos) << presets.out;

    const auto lines = listParameters ({ "--preset", "7" });
    ASSERT_EQ (lines.size(), 13u);
    // The first line is a header beginning with "name"; the other twelve are parameters.
    EXPECT_EQ (lines[0].substr (0, 4), "name");
    // Default and current in the parameter's own terms, the current value
    // normalised, the range; the editor's caption beside the name.
    const std::regex shiftMode (R"(shiftMode \(pitch mode\) +single +dualReverse +0\.800000012 +single\|dual\|singleReverse\|dualReverse\|bypass)");
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const std::string& l) { return std::regex_match (l, shiftMode); }));
    const std::regex highCut (R"(highCut +8000Hz +[0-9]+Hz +0\.[0-9]+ +100\.\.15000Hz)");
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const std::string& l) { return std::regex_match (l, highCut); }));
}

TEST_F (RendererEndToEnd, ListedValuesPastedBackGiveTheSameSettings)
{
    // Each listed value set again through --set on a fresh plug-in: the
    // normalised one gives the same bits, so the same listing; the one in
    // units (two decimals) lists the same again.
    const auto original = listParameters ({ "--preset", "5", "--set", "shift=-5st", "--set", "mix=33.3%", "--set", "highCut=0.123456789" });
    ASSERT_EQ (original.size(), 13u);

    struct Row
    {
        std::string name, current, normalised;
    };
    const auto rowsOf = [] (const std::vector<std::string>& lines)
    {
        std::vector<Row> rows;
        // Starts at 1 to skip the header.
        for (size_t i = 1; i < lines.size(); ++i)
        {
            std::istringstream words (lines[i]);
            Row row;
            std::string caption, defaultValue;
            words >> row.name;
            // Only rows with a caption contain '('; getline consumes everything up to and
            // including the ')'.
            if (lines[i].find ('(') != std::string::npos)
                std::getline (words, caption, ')');
            // The range column is never read.
            words >> defaultValue >> row.current >> row.normalised;
            rows.push_back (row);
        }
        return rows;
    };

    std::vector<std::string> inUnits, normalised;
    for (const auto& row : rowsOf (original))
    {
        inUnits.insert (inUnits.end(), { "--set", row.name + "=" + row.current });
        normalised.insert (normalised.end(), { "--set", row.name + "=" + row.normalised });
    }
    // Normalised values pasted back must reproduce the listing exactly, normalised column
    // included.
    EXPECT_EQ (listParameters (normalised), original);

    const auto again = rowsOf (listParameters (inUnits));
    const auto first = rowsOf (original);
    ASSERT_EQ (again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ (again[i].current, first[i].current) << first[i].name;
}

TEST_F (RendererEndToEnd, SpectrogramPictureAccompaniesTheRender)
{
    // Mono input and the default 24-bit output, with a picture written beside it.
    render ({ "--preset", "7", "--tail", "0.5", "--spectrogram", dir / "s.png" }, "mono.wav", "out.wav");
    const auto image = juce::ImageFileFormat::loadFrom (juce::File (dir / "s.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_GE (image.getWidth(), 640);
    // Only the three inputs, the render and the picture may be there: no temporary file is left
    // behind.
    EXPECT_EQ (dir.listing(), (std::set<std::string> { "doubled.wav", "mono.wav", "out.wav", "s.png", "stereo.wav" }));
}

TEST_F (RendererEndToEnd, SummarySaysHowMuchOfTheRenderThePluginSlept)
{
    // Without a tail the input keeps it awake; a long fixed tail lets the
    // reverb fall below -120 dBFS and sleep through most of the silence.
    const std::regex slept (R"(, slept ([0-9]+)%, )");
    std::smatch match;
    render ({ "--tail", "0", "--float" }, "stereo.wav", "awake.wav");
    ASSERT_TRUE (std::regex_search (lastSummary, match, slept)) << lastSummary;
    EXPECT_EQ (std::stoi (match[1]), 0) << lastSummary;

    // A fixed --tail of 40 s is accepted even though the automatic tail stops at 30 s; with no
    // feedback, most of that time is silence.
    render ({ "--set", "diffusion=0.3", "--set", "feedback=0", "--tail", "40", "--float" }, "stereo.wav", "asleep.wav");
    ASSERT_TRUE (std::regex_search (lastSummary, match, slept)) << lastSummary;
    EXPECT_GE (std::stoi (match[1]), 30) << lastSummary;
    // Below 100%: the plug-in must stay awake while the input plays.
    EXPECT_LT (std::stoi (match[1]), 100) << lastSummary;
}

} // namespace
} // namespace corvane::render::test
