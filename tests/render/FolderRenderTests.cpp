// Folder renders through the executable: each file the same, bit for bit,
// as a render of it alone with the same options and seed, however many run
// at once; a file that fails is listed with its error while the others
// complete; and the closing table tells what was written.
#include "RenderTestSupport.h"

#include <map>
#include <regex>
#include <sstream>

namespace corvane::render::test
{
namespace
{
using Words = std::vector<std::string>;

// Splits text at newlines; getline drops each newline, and a final newline adds no empty line, so
// the counts below are of printed lines.
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream (text);
    for (std::string line; std::getline (stream, line);)
        lines.push_back (line);
    return lines;
}

// The file name without its folder or last extension: in/packed.flac gives packed, the name its
// outputs take.
std::string stemOf (const std::string& path) { return fs::path (path).stem().string(); }

// Each test gets a fresh ScratchDirectory with four inputs that differ in channel count, sample
// rate and format.
class FolderRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto phrase = testPhrase (48000, 0.6);
        fs::create_directory (dir / "in");
        writeFloatWav (dir / "in/stereo.wav", phrase, 48000);
        writeFloatWav (dir / "in/mono.wav", { phrase[1] }, 48000);
        writeFloatWav (dir / "in/slow.wav", testPhrase (22050, 0.8), 22050);
        writeAudioFile (juce::FlacAudioFormat(), dir / "in/packed.flac", testPhrase (44100, 0.5), 44100);
        goodInputs = { dir / "in/stereo.wav", dir / "in/mono.wav", dir / "in/slow.wav", dir / "in/packed.flac" };
    }

    // Each input rendered alone into `folder`, under the names a folder
    // render gives its files.
    void renderEachAlone (const Words& options, const Words& inputs, const std::string& folder, bool pictures, bool states)
    {
        fs::create_directories (folder);
        for (const auto& input : inputs)
        {
            auto arguments = options;
            const auto stem = (fs::path (folder) / stemOf (input)).string();
            if (pictures)
                arguments.insert (arguments.end(), { "--spectrogram", stem + ".png" });
            if (states)
                arguments.insert (arguments.end(), { "--save-state", stem + ".state" });
            arguments.insert (arguments.end(), { input, stem + ".wav" });
            const auto result = runRenderer (arguments);
            // ASSERT returns only from this helper; the calling test goes on, and the missing
            // output shows up in its comparison.
            ASSERT_EQ (result.status, 0) << result.err;
        }
    }

    // Options are taken by value, so the caller's list is untouched. In folder mode --spectrogram
    // and --save-state take no paths, and each output is named from its input's stem. All inputs
    // follow the options.
    static RunResult renderFolder (Words options, const Words& inputs, const std::string& folder, const char* jobs,
                                   bool pictures = false, bool states = false)
    {
        options.insert (options.end(), { "-j", jobs, "--out-dir", folder });
        if (pictures)
            options.push_back ("--spectrogram");
        if (states)
            options.push_back ("--save-state");
        options.insert (options.end(), inputs.begin(), inputs.end());
        return runRenderer (options);
    }

    // Maps the file name to its bytes for each entry directly in the folder, without descending
    // into subfolders. A directory is recorded as (not a file), so it matches only a directory of
    // the same name in the reference.
    static std::map<std::string, std::string> contentsOf (const std::string& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator (folder))
            files[entry.path().filename().string()] = entry.is_regular_file() ? readBytes (entry.path().string()) : "(not a file)";
        return files;
    }

    // Names are compared as sets first, so a missing or extra file shows as one clear failure. The
    // ASSERT stops the check before at() could throw for a name absent from the folder.
    static void expectSameFiles (const std::string& folder, const std::string& reference)
    {
        const auto actual = contentsOf (folder), expected = contentsOf (reference);
        std::set<std::string> actualNames, expectedNames;
        for (const auto& [name, bytes] : actual)
            actualNames.insert (name);
        for (const auto& [name, bytes] : expected)
            expectedNames.insert (name);
        ASSERT_EQ (actualNames, expectedNames);
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE (actual.at (name) == bytes) << name << " differs from its render alone";
    }

    ScratchDirectory dir;
    Words goodInputs;
};

TEST_F (FolderRender, EachFileIsTheSameAsRenderedAloneWhateverTheJobs)
{
    // A state to restore, shared by every render of the folder.
    ASSERT_EQ (runRenderer ({ "--preset", "5", "--set", "feedback=0.3", "--tail", "0", "--save-state", dir / "s.bin", goodInputs[0], dir / "x.wav" }).status, 0);

    const struct
    {
        const char* why;
        Words options;
        bool pictures, states;
    } cases[] = {
        { "preset, fixed tail, float, with pictures and states", { "--preset", "OctaveUpDown", "--seed", "7", "--tail", "0.4", "--float" }, true, true },
        { "settings, tail until quiet, odd buffers", { "--set", "wetDry=0.7", "--set", "size=0.1", "--seed", "2", "--block", "100" }, false, false },
        { "a restored state and a picture", { "--state", dir / "s.bin", "--seed", "4294967295", "--tail", "0.3" }, true, false },
    };
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // Each case and job count writes to its own folder, numbered by round, so files left by an
        // earlier case cannot make a later comparison pass.
        const auto alone = dir / ("alone-" + std::to_string (++round));
        renderEachAlone (c.options, goodInputs, alone, c.pictures, c.states);
        // With one job the files run in turn; with four, all four inputs may run at once.
        for (const char* jobs : { "1", "4" })
        {
            SCOPED_TRACE (std::string ("-j ") + jobs);
            const auto folder = dir / ("folder-" + std::to_string (round) + "-j" + jobs);
            const auto result = renderFolder (c.options, goodInputs, folder, jobs, c.pictures, c.states);
            ASSERT_EQ (result.status, 0) << result.err;
            EXPECT_EQ (result.err, "");
            expectSameFiles (folder, alone);
        }
    }
}

TEST_F (FolderRender, AFileThatFailsIsListedAndTheOthersComplete)
{
    const struct
    {
        const char* why;
        std::function<std::string (const ScratchDirectory&)> input;
        const char* error;
    } failures[] = {
        { "missing", [] (const ScratchDirectory& d) { return d / "in/missing.wav"; }, "cannot read '" },
        { "not audio", [] (const ScratchDirectory& d) { writeBytes (d / "in/notes.wav", "a note, not a sound"); return d / "in/notes.wav"; },
          "notes.wav' is not a WAV, AIFF or FLAC file" },
        { "a directory", [] (const ScratchDirectory& d) { fs::create_directory (d / "in/takes.wav"); return d / "in/takes.wav"; },
          "takes.wav': it is a directory" },
        { "three channels", [] (const ScratchDirectory& d)
          {
              auto phrase = testPhrase (48000, 0.2);
              phrase.push_back (phrase[0]);
              writeFloatWav (d / "in/surround.wav", phrase, 48000);
              return d / "in/surround.wav";
          },
          "surround.wav' has 3 channels" },
        { "its output taken by a directory", [] (const ScratchDirectory& d)
          {
              writeFloatWav (d / "in/blocked.wav", testPhrase (48000, 0.2), 48000);
              // A directory made in advance where blocked.wav's output would go, so the render of
              // this file cannot write it.
              fs::create_directories (d / "out/blocked.wav");
              return d / "in/blocked.wav";
          },
          "out/blocked.wav': it is a directory" },
    };

    // Failures between good files, so that renders before and after them run.
    Words inputs, failing;
    // Interleaves failure 0, good 0, failure 1, and so on up to good 3 and failure 4. That gives
    // nine inputs with five failing, the 5 of 9 in the summary, and every good file sits between
    // failures.
    for (size_t i = 0; i < std::size (failures); ++i)
    {
        failing.push_back (failures[i].input (dir));
        inputs.push_back (failing.back());
        if (i < goodInputs.size())
            inputs.push_back (goodInputs[i]);
    }
    const Words options { "--preset", "2", "--seed", "11", "--tail", "0.2" };
    renderEachAlone (options, goodInputs, dir / "alone", false, false);
    // The blocked case leaves its directory in out, which contentsOf records as (not a file). The
    // reference needs the same entry for the two folders to match.
    fs::create_directory (dir / "alone/blocked.wav");

    const auto result = renderFolder (options, inputs, dir / "out", "2");
    EXPECT_EQ (result.status, 1);
    expectSameFiles (dir / "out", dir / "alone");

    const auto table = linesOf (result.out);
    const auto errors = linesOf (result.err);
    ASSERT_FALSE (errors.empty());
    EXPECT_EQ (errors.back(), "corvane-render: 5 of 9 files failed");
    for (size_t i = 0; i < std::size (failures); ++i)
    {
        const auto& failure = failures[i];
        const auto& input = failing[i];
        SCOPED_TRACE (failure.why);
        // rfind from position 0 is a prefix test: it finds the row that starts with the input path
        // and a space.
        const auto row = std::find_if (table.begin(), table.end(), [&] (const std::string& line) { return line.rfind (input + " ", 0) == 0; });
        ASSERT_NE (row, table.end()) << result.out;
        EXPECT_NE (row->find ("  failed: "), std::string::npos) << *row;
        EXPECT_NE (row->find (failure.error), std::string::npos) << *row;
        const auto reported = std::find_if (errors.begin(), errors.end(), [&] (const std::string& line)
                                            { return line.rfind ("corvane-render: " + input + ": ", 0) == 0; });
        ASSERT_NE (reported, errors.end()) << result.err;
        EXPECT_NE (reported->find (failure.error), std::string::npos) << *reported;
    }
    // Exactly one line per failure plus the summary; the good files add nothing to stderr.
    EXPECT_EQ (errors.size(), std::size (failures) + 1) << result.err;
}

TEST_F (FolderRender, TheTableShowsEachFileAndTheTotals)
{
    auto inputs = goodInputs;
    // A missing file goes second: five inputs, four rendered, one failed.
    inputs.insert (inputs.begin() + 1, dir / "in/absent.flac");
    const auto result = renderFolder ({ "--preset", "1", "--seed", "5", "--float" }, inputs, dir / "out", "3");
    EXPECT_EQ (result.status, 1);
    const auto table = linesOf (result.out);
    ASSERT_EQ (table.size(), inputs.size() + 2) << result.out;

    // The file column is as wide as the longest name.
    size_t width = 0;
    for (const auto& input : inputs)
        width = std::max (width, input.size());
    // The header is file padded with width - 4 spaces out to the longest name, then at least one
    // more space before duration. With a longest path of 40 characters, that is file and 36
    // spaces, then the gap.
    EXPECT_TRUE (std::regex_match (table[0], std::regex ("file {" + std::to_string (width - 4) + "} +duration +peak dBFS +RMS dBFS +realtime")))
        << table[0];

    double totalSeconds = 0.0;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        SCOPED_TRACE (inputs[i]);
        const auto& row = table[i + 1];
        // Rows keep the order of the inputs, even with three jobs.
        ASSERT_EQ (row.rfind (inputs[i], 0), 0u) << "rows come in the order of the inputs: " << row;
        if (i == 1)
        {
            EXPECT_NE (row.find ("  failed: cannot read '" + inputs[i] + "'"), std::string::npos) << row;
            continue;
        }
        std::smatch match;
        const auto rest = row.substr (inputs[i].size());
        // Duration in seconds with two decimals, peak and RMS in dBFS with one decimal and a
        // possible minus sign, then a whole realtime factor.
        ASSERT_TRUE (std::regex_match (rest, match, std::regex (R"( +([0-9]+\.[0-9]{2}) s +(-?[0-9]+\.[0-9]) +(-?[0-9]+\.[0-9]) +([0-9]+)x)"))) << row;

        const auto out = readAudio (dir / ("out/" + stemOf (inputs[i]) + ".wav"));
        double sumOfSquares = 0.0;
        for (const auto& channel : out.channels)
            for (const float s : channel)
                sumOfSquares += (double) s * s;
        // The mean is over 2 × length samples, that is, two channels for every frame.
        const auto rms = std::sqrt (sumOfSquares / (2.0 * (double) out.length()));
        // The tolerances allow for the printed rounding: 0.006 covers a duration rounded to 0.01
        // s, and 0.051 a level rounded to 0.1 dB.
        EXPECT_NEAR (std::stod (match[1]), (double) out.length() / out.sampleRate, 0.006);
        EXPECT_NEAR (std::stod (match[2]), 20.0 * std::log10 (peakOf (out.channels)), 0.051);
        EXPECT_NEAR (std::stod (match[3]), 20.0 * std::log10 (rms), 0.051);
        EXPECT_GT (std::stoi (match[4]), 0);
        totalSeconds += std::stod (match[1]);
    }

    std::smatch totals;
    ASSERT_TRUE (std::regex_match (table.back(), totals,
                                   std::regex ("5 files, 4 rendered into " + dir.get().string() + "/out, 1 failed: ([0-9.]+) s of audio in ([0-9.]+) s, "
                                               + R"(([0-9.]+)x realtime \(wall clock, program start to last output written\))")))
        << table.back();
    // Four durations, each rounded by up to 0.005 s, can together drift about 0.02 s from the
    // printed total.
    EXPECT_NEAR (std::stod (totals[1]), totalSeconds, 0.026);
    EXPECT_GT (std::stod (totals[3]), 0.0);
}

TEST_F (FolderRender, MakesItsDirectoryAndReplacesOnlyTheFilesItRenders)
{
    const Words options { "--seed", "3", "--tail", "0.1" };
    // Three levels of folders that do not exist yet, which the render has to create.
    const auto folder = dir / "renders/of/today";
    ASSERT_EQ (renderFolder (options, goodInputs, folder, "2").status, 0);
    const auto first = contentsOf (folder);
    // Only the four WAV outputs, since neither pictures nor states were asked for.
    EXPECT_EQ (first.size(), goodInputs.size());

    // A stale output to be overwritten and a foreign file to be left alone. With the same seed,
    // the second render reproduces the first byte for byte.
    writeBytes (folder + "/stereo.wav", "an older render, to be replaced");
    writeBytes (folder + "/notes.txt", "not ours, to be kept");
    const auto again = renderFolder (options, goodInputs, folder, "2");
    ASSERT_EQ (again.status, 0) << again.err;
    auto expected = first;
    expected["notes.txt"] = "not ours, to be kept";
    EXPECT_TRUE (contentsOf (folder) == expected);
}

} // namespace
} // namespace corvane::render::test
