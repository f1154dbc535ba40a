// The command line, read without running anything: what each argument list
// becomes, and the one-line refusal for each mistake.
#include "RenderOptions.h"
#include "RenderTestSupport.h"

#include "processor/TarnwickCorvane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace corvane::render
{
namespace
{
using Action = RenderOptions::Action;
using Words = std::vector<std::string>;

// One command line that parseRenderOptions must refuse, with why naming it in the failure trace.
struct Refusal
{
    const char* why;
    Words arguments;
    const char* message; // a part of the expected message
};

// Each entry fails on its own, with in.wav and out.wav or an --out-dir supplied wherever the
// mistake under test is not about the files. The entries cover file counts, unknown options,
// values that are missing or given to switches, out-of-range numbers, options that exclude each
// other, automation words and folder-render rules. Several messages are checked by a fragment
// only; "--block: '65537'", for example, leaves the range text unchecked.
const Refusal refusals[] = {
    { "nothing given", {}, "missing input and output files" },
    { "only an input", { "in.wav" }, "missing output file after 'in.wav'" },
    { "three files", { "a.wav", "b.wav", "c.wav" }, "too many files: 'c.wav'" },
    { "unknown long option", { "--reverb", "in.wav", "out.wav" }, "unknown option '--reverb'" },
    { "unknown short option", { "-x", "in.wav", "out.wav" }, "unknown option '-x'" },
    { "unknown option with a value", { "--bogus=3", "in.wav", "out.wav" }, "unknown option '--bogus'" },
    { "value missing at the end", { "in.wav", "out.wav", "--preset" }, "--preset needs a value" },
    { "switch given a value", { "--float=yes", "in.wav", "out.wav" }, "--float takes no value" },
    { "preset twice", { "--preset", "1", "--preset", "2", "in.wav", "out.wav" }, "--preset is given twice" },
    { "empty preset", { "--preset=", "in.wav", "out.wav" }, "--preset needs a preset number or name" },
    { "set without equals", { "--set", "shift", "in.wav", "out.wav" }, "--set expects NAME=VALUE, got 'shift'" },
    { "set without a name", { "--set", "=0.5", "in.wav", "out.wav" }, "--set expects NAME=VALUE" },
    { "set to nothing", { "--set", "shift=", "in.wav", "out.wav" }, "'' is not a number" },
    { "set to NaN", { "--set", "shift=nan", "in.wav", "out.wav" }, "'nan' is not a number" },
    { "set to infinity", { "--set", "shift=inf", "in.wav", "out.wav" }, "'inf' is not a number" },
    { "decimal comma", { "--set", "shift=0,5", "in.wav", "out.wav" }, "'0,5' is not a number" },
    { "trailing letters", { "--set", "shift=0.5x", "in.wav", "out.wav" }, "'0.5x' is not a number" },
    { "a unit of no parameter", { "--set", "shift=7dB", "in.wav", "out.wav" }, "--set shift: '7dB' is not a number" },
    { "a unit apart from its number", { "--set", "shift=7 st", "in.wav", "out.wav" }, "'7 st' is not a number" },
    { "a unit alone", { "--set", "wetDry=%", "in.wav", "out.wav" }, "'%' is not a number" },
    { "a unit twice", { "--set", "wetDry=35%%", "in.wav", "out.wav" }, "'35%%' is not a number" },
    { "an exponent too long to mean anything", { "--set", "highCut=1e9999999Hz", "in.wav", "out.wav" }, "is not a number" },
    { "spelled infinity", { "--set", "shift=Infinity", "in.wav", "out.wav" }, "'Infinity' is not a number" },
    { "two signs", { "--set", "shift=+-1", "in.wav", "out.wav" }, "'+-1' is not a number" },
    { "above one", { "--set", "shift=1.5", "in.wav", "out.wav" }, "--set shift: 1.5 is outside 0..1 (a number without a unit is normalised)" },
    { "below zero", { "--set", "shift=-0.1", "in.wav", "out.wav" }, "-0.1 is outside 0..1" },
    { "just above one", { "--set", "shift=1.0000001", "in.wav", "out.wav" }, "is outside 0..1" },
    { "block zero", { "--block", "0", "in.wav", "out.wav" }, "--block: '0' is not a whole number from 1 to 65536" },
    { "block too large", { "--block", "65537", "in.wav", "out.wav" }, "--block: '65537'" },
    { "block negative", { "--block", "-1", "in.wav", "out.wav" }, "--block: '-1'" },
    { "block fractional", { "--block", "1.5", "in.wav", "out.wav" }, "--block: '1.5'" },
    { "block huge", { "--block", "99999999999999999999999", "in.wav", "out.wav" }, "--block: '99999999999999999999999'" },
    { "tail negative", { "--tail", "-1", "in.wav", "out.wav" }, "--tail: '-1' is not a number of seconds from 0 to 600" },
    { "tail too long", { "--tail", "601", "in.wav", "out.wav" }, "--tail: '601'" },
    { "tail a word", { "--tail", "long", "in.wav", "out.wav" }, "--tail: 'long'" },
    { "seed beyond 32 bits", { "--seed", "4294967296", "in.wav", "out.wav" }, "--seed: '4294967296' is not a whole number" },
    { "seed negative", { "--seed", "-1", "in.wav", "out.wav" }, "--seed: '-1'" },
    { "empty state name", { "--state", "", "in.wav", "out.wav" }, "--state needs a file name" },
    { "picture not a PNG", { "--spectrogram", "s.jpg", "in.wav", "out.wav" }, "give a file name ending in .png, not 's.jpg'" },
    { "output not a WAV", { "in.wav", "out.flac" }, "give OUT a name ending in .wav, not 'out.flac'" },
    { "listing with files", { "--list-presets", "in.wav" }, "--list-presets takes no input or output file, got 'in.wav'" },
    { "two commands", { "--list-presets", "--demo", "d" }, "--list-presets and --demo cannot be combined" },
    { "switch that would do nothing", { "--list-presets", "--float" }, "--float cannot be used with --list-presets" },
    { "preset in the demo", { "--demo", "d", "--preset", "1" }, "--preset cannot be used with --demo" },
    { "saving state from a listing", { "--list-parameters", "--save-state", "s.bin" }, "--save-state cannot be used with --list-parameters" },
    { "demo without a directory", { "--demo", "" }, "--demo needs a directory" },
    { "jobs without a folder", { "-j", "2", "in.wav", "out.wav" }, "-j only applies to a folder render (--out-dir DIR)" },
    { "jobs zero", { "-j", "0", "a.wav", "--out-dir", "d" }, "-j: '0' is not a whole number from 1 to 256" },
    { "jobs too many", { "-j", "257", "a.wav", "--out-dir", "d" }, "-j: '257'" },
    { "jobs a word", { "-j", "all", "a.wav", "--out-dir", "d" }, "-j: 'all'" },
    { "jobs last with no value", { "a.wav", "--out-dir", "d", "-j" }, "-j needs a value" },
    { "jobs in a listing", { "--list-presets", "-j", "2" }, "-j cannot be used with --list-presets" },
    { "folder without inputs", { "--out-dir", "d" }, "missing input files: corvane-render [options] IN... --out-dir DIR" },
    { "folder with an empty name", { "--out-dir=", "a.wav" }, "--out-dir needs a directory" },
    { "folder twice", { "--out-dir", "d", "--out-dir", "e", "a.wav" }, "--out-dir is given twice" },
    { "folder and demo", { "--out-dir", "d", "--demo", "e" }, "--out-dir and --demo cannot be combined" },
    { "folder with an empty input", { "a.wav", "", "--out-dir", "d" }, "empty file name" },
    { "folder picture named apart", { "--spectrogram", "s.png", "a.wav", "--out-dir", "d" }, "'s.png' is a picture, not audio to render" },
    { "folder picture named after '='", { "--spectrogram=s.png", "a.wav", "--out-dir", "d" },
      "--spectrogram takes no file name with --out-dir: each render gets NAME.png beside it" },
    { "folder state named after '='", { "--out-dir", "d", "--save-state=s.bin", "a.wav" },
      "--save-state takes no file name with --out-dir: each render gets NAME.state beside it" },
    { "at without its words", { "in.wav", "out.wav", "--at" }, "--at needs TIME and NAME=VALUE" },
    { "at with one word", { "in.wav", "out.wav", "--at", "2" }, "--at needs TIME and NAME=VALUE" },
    { "ramp without its words", { "in.wav", "out.wav", "--ramp" }, "--ramp needs T1..T2 and NAME=FROM..TO" },
    { "at a negative time", { "--at", "-1", "shift=0", "in.wav", "out.wav" }, "--at: '-1' is not a time" },
    { "at a time in minutes", { "--at", "2min", "shift=0", "in.wav", "out.wav" }, "--at: '2min' is not a time" },
    { "at part of a sample", { "--at", "1.5smp", "shift=0", "in.wav", "out.wav" }, "--at: '1.5smp' is not a time" },
    { "at a negative sample", { "--at", "-1smp", "shift=0", "in.wav", "out.wav" }, "'-1smp' is not a time" },
    { "at no time", { "--at", "", "shift=0", "in.wav", "out.wav" }, "--at: '' is not a time" },
    { "at without a value", { "--at", "2", "shift", "in.wav", "out.wav" }, "--at 2 expects NAME=VALUE, got 'shift'" },
    { "at without a name", { "--at", "2", "=0.5", "in.wav", "out.wav" }, "--at 2 expects NAME=VALUE" },
    { "at a value that is no number", { "--at", "2", "shift=0,5", "in.wav", "out.wav" }, "--at 2 shift: '0,5' is not a number" },
    { "at a range", { "--at", "2", "shift=0..1", "in.wav", "out.wav" }, "--at 2 shift: '0..1' is not a number" },
    { "at a normalised value above one", { "--at", "2", "feedback=2", "in.wav", "out.wav" }, "--at 2 feedback: 2 is outside 0..1" },
    { "ramp over one time", { "--ramp", "1", "shift=0..1", "in.wav", "out.wav" }, "--ramp: '1' is not T1..T2" },
    { "ramp with a bad end", { "--ramp", "1..x", "shift=0..1", "in.wav", "out.wav" }, "--ramp: '1..x' is not T1..T2" },
    { "ramp to one value", { "--ramp", "1..2", "shift=0.5", "in.wav", "out.wav" }, "--ramp 1..2 expects NAME=FROM..TO, got 'shift=0.5'" },
    { "ramp from no number", { "--ramp", "1..2", "shift=x%..5%", "in.wav", "out.wav" }, "--ramp 1..2 shift: 'x%' is not a number" },
    { "at in the demo", { "--demo", "d", "--at", "1", "wetDry=0" }, "--at cannot be used with --demo" },
    { "ramp in a listing", { "--list-parameters", "--ramp", "0..1", "wetDry=0..1" }, "--ramp cannot be used with --list-parameters" },
};

// parseRenderOptions only reads words. On a mistake it returns no options and an error text, which
// must contain the expected fragment and fit on one line.
TEST (RenderOptions, EachMistakeGetsItsOwnOneLineMessage)
{
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.why);
        const auto result = parseRenderOptions (refusal.arguments);
        EXPECT_FALSE (result.options.has_value());
        EXPECT_NE (result.error.find (refusal.message), std::string::npos) << "message: " << result.error;
        EXPECT_EQ (result.error.find ('\n'), std::string::npos);
    }
}

// Two words make a plain render: block size 512, no preset, tail or seed, no --set, no float
// output, and empty state, saved-state and spectrogram paths.
TEST (RenderOptions, PlainRenderTakesTheDefaults)
{
    const auto result = parseRenderOptions ({ "in.wav", "out.wav" });
    ASSERT_TRUE (result.options) << result.error;
    const auto& o = *result.options;
    EXPECT_EQ (o.action, Action::render);
    EXPECT_EQ (o.inputPath, "in.wav");
    EXPECT_EQ (o.outputPath, "out.wav");
    EXPECT_EQ (o.blockSize, 512);
    // preset, tailSeconds and seed each test false when their option is not given, so absence is
    // told apart from a given zero.
    EXPECT_FALSE (o.preset || o.tailSeconds || o.seed);
    EXPECT_TRUE (o.settings.empty());
    EXPECT_FALSE (o.floatOutput);
    EXPECT_TRUE (o.statePath.empty() && o.saveStatePath.empty() && o.spectrogramPath.empty());
}

// Options placed before, between and after the two files all reach their fields. --set=Feedback=1
// splits at the first '=' only, and the name keeps its case because names are matched later by
// resolveNames. Extensions are accepted in capitals ("s.PNG", "out.WAV"), and the input may be a
// FLAC.
TEST (RenderOptions, EveryOptionReachesItsField)
{
    const auto result = parseRenderOptions ({ "--preset", "OctaveUpDown", "--set", "shift=0.25", "in.flac", "--set=Feedback=1",
                                              "--block=64", "--tail", "2.5", "--seed", "4294967295", "--float", "--spectrogram",
                                              "s.PNG", "--state", "a.bin", "--save-state", "b.bin", "out.WAV" });
    ASSERT_TRUE (result.options) << result.error;
    const auto& o = *result.options;
    EXPECT_EQ (o.action, Action::render);
    EXPECT_EQ (o.inputPath, "in.flac");
    EXPECT_EQ (o.outputPath, "out.WAV");
    EXPECT_EQ (o.preset, "OctaveUpDown");
    ASSERT_EQ (o.settings.size(), 2u);
    EXPECT_EQ (o.settings[0].name, "shift");
    EXPECT_EQ (o.settings[0].value.form, ValueText::Form::normalised);
    // A number with no unit is marked as normalised and kept as the number typed.
    EXPECT_EQ (o.settings[0].value.number, 0.25);
    EXPECT_EQ (o.settings[1].name, "Feedback");
    EXPECT_EQ (o.settings[1].value.number, 1.0);
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_EQ (o.tailSeconds, 2.5);
    // 4294967295, which is 2 to the 32 minus 1, is accepted here, while 4294967296 is refused in
    // the table above: the seed must fit in 32 bits.
    EXPECT_EQ (o.seed, 4294967295u);
    EXPECT_TRUE (o.floatOutput);
    EXPECT_EQ (o.spectrogramPath, "s.PNG");
    EXPECT_EQ (o.statePath, "a.bin");
    EXPECT_EQ (o.saveStatePath, "b.bin");
}

// Numbers are read to the value they name whatever their spelling, and a minus zero is stored as
// plus zero, which signbit checks below.
TEST (RenderOptions, NumbersAreReadAsWrittenWhateverTheirSpelling)
{
    const std::pair<const char*, float> values[] = { { "x=.5", 0.5f }, { "x=1e-1", 0.1f }, { "x=0", 0.0f }, { "x=-0", 0.0f },
                                                     { "x=+1", 1.0f }, { "x=1.000", 1.0f }, { "x=0.333333343", 0.333333343f } };
    for (const auto& [text, expected] : values)
    {
        SCOPED_TRACE (text);
        const auto result = parseRenderOptions ({ "--set", text, "in.wav", "out.wav" });
        ASSERT_TRUE (result.options) << result.error;
        // number is a double; the cast compares it with the float that the same spelling gives.
        EXPECT_EQ ((float) result.options->settings.at (0).value.number, expected);
        EXPECT_FALSE (std::signbit (result.options->settings.at (0).value.number));
    }
}

// After "--" every word is a file name, even one that starts with dashes or looks like --help.
TEST (RenderOptions, DoubleDashEndsTheOptions)
{
    const auto result = parseRenderOptions ({ "--block", "16", "--", "-in.wav", "--help.wav" });
    ASSERT_TRUE (result.options) << result.error;
    EXPECT_EQ (result.options->action, Action::render);
    EXPECT_EQ (result.options->inputPath, "-in.wav");
    EXPECT_EQ (result.options->outputPath, "--help.wav");
}

// Listings, the demo and help are actions of their own. Options that an action uses are accepted
// with it: --state, --preset and --set with --list-parameters, and --seed, --block and --float
// with --demo.
TEST (RenderOptions, CommandsOtherThanRendering)
{
    const struct
    {
        Words arguments;
        Action action;
    } cases[] = {
        { { "--list-presets" }, Action::listPresets },
        { { "--list-parameters", "--state", "s.bin", "--preset", "3", "--set", "size=0" }, Action::listParameters },
        { { "--seed", "1", "--demo", "out", "--block", "256", "--float" }, Action::demo },
        { { "-h" }, Action::help },
        // Help wins over mistakes elsewhere on the line.
        { { "--reverb", "--block", "0", "--help" }, Action::help },
    };
    for (const auto& c : cases)
    {
        const auto result = parseRenderOptions (c.arguments);
        ASSERT_TRUE (result.options) << result.error;
        EXPECT_EQ (result.options->action, c.action);
    }
    // --demo takes the next word as its directory, kept as typed.
    EXPECT_EQ (parseRenderOptions ({ "--demo", "out" }).options->demoDirectory, "out");
}

// With --out-dir, every file word is an input, kept in order, and the action becomes renderFolder;
// a case with no inputs expects a plain IN OUT render instead. In a folder render, --spectrogram
// and --save-state take no value and only set flags, and -j may be joined to its number.
TEST (RenderOptions, FolderRenderTakesEveryFileAsAnInput)
{
    const struct
    {
        const char* why;
        Words arguments;
        Words inputs;
        std::string directory;
        // Empty when -j is not given, rather than holding a default count.
        std::optional<int> jobs;
        bool spectrograms, states;
    } cases[] = {
        { "directory last", { "a.wav", "b.flac", "--out-dir", "out" }, { "a.wav", "b.flac" }, "out", std::nullopt, false, false },
        { "directory first, after '='", { "--out-dir=out", "a.wav" }, { "a.wav" }, "out", std::nullopt, false, false },
        { "jobs apart", { "-j", "3", "a.wav", "--out-dir", "o" }, { "a.wav" }, "o", 3, false, false },
        { "jobs joined", { "-j256", "a.wav", "--out-dir", "o" }, { "a.wav" }, "o", 256, false, false },
        // In a folder render these are switches: the word after is an input.
        { "switches before inputs", { "--spectrogram", "a.wav", "--save-state", "b.aiff", "--out-dir", "o" }, { "a.wav", "b.aiff" }, "o",
          std::nullopt, true, true },
        { "switch last", { "a.wav", "--out-dir", "o", "--save-state" }, { "a.wav" }, "o", std::nullopt, false, true },
        { "names after --", { "--out-dir", "o", "--", "-a.wav", "--out-dir" }, { "-a.wav", "--out-dir" }, "o", std::nullopt, false, false },
        // Only a value, not an option: no folder render, and IN OUT as ever.
        { "--out-dir in a file name", { "in.wav", "--", "--out-dir=x.wav" }, {}, "", std::nullopt, false, false },
        { "--out-dir as a preset", { "--preset", "--out-dir", "in.wav", "out.wav" }, {}, "", std::nullopt, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        const auto result = parseRenderOptions (c.arguments);
        ASSERT_TRUE (result.options) << result.error;
        const auto& o = *result.options;
        // The action follows from whether the case expects folder inputs.
        EXPECT_EQ (o.action, c.inputs.empty() ? Action::render : Action::renderFolder);
        EXPECT_EQ (o.folder.inputPaths, c.inputs);
        EXPECT_EQ (o.folder.directory, c.directory);
        EXPECT_EQ (o.folder.jobs, c.jobs);
        EXPECT_EQ (o.folder.spectrograms, c.spectrograms);
        EXPECT_EQ (o.folder.states, c.states);
        // In every case here the single-file picture and state paths stay empty; a folder render
        // records those two switches only as flags.
        EXPECT_TRUE (o.spectrogramPath.empty() && o.saveStatePath.empty());
        // inputPath is set only for a plain render; a folder render keeps its inputs in
        // folder.inputPaths alone.
        EXPECT_EQ (o.inputPath.empty(), ! c.inputs.empty());
    }
}

// The options a single render takes still reach their fields when the render is a folder render.
TEST (RenderOptions, FolderRenderKeepsEveryRenderOption)
{
    const auto result = parseRenderOptions ({ "--preset", "ConcertHall", "--set", "size=0.5", "--state", "s.bin", "--block", "64", "--tail", "1",
                                              "--seed", "9", "--float", "a.wav", "--out-dir", "o" });
    ASSERT_TRUE (result.options) << result.error;
    const auto& o = *result.options;
    EXPECT_EQ (o.preset, "ConcertHall");
    ASSERT_EQ (o.settings.size(), 1u);
    EXPECT_EQ (o.statePath, "s.bin");
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_EQ (o.tailSeconds, 1.0);
    EXPECT_EQ (o.seed, 9u);
    EXPECT_TRUE (o.floatOutput);
}

//==============================================================================
const std::vector<std::string> programs { "RadavErir", "ConcertHall", "BrightHall", "DeepBlueDay",
                                          "Chorus", "BigReverse", "TajMahal", "OctaveUpDown" };

// resolveNames below checks --set, --at and --ramp names against this list, and --preset against
// programs.
const std::vector<ParameterFacts>& parameters() { return test::pluginParameterFacts(); }

// Parses and then resolves, in that order. A parse failure is recorded by EXPECT_TRUE but still
// returned as a result with no settings, so the caller's own checks run against it.
ResolveResult resolve (const Words& arguments)
{
    const auto parsed = parseRenderOptions (arguments);
    EXPECT_TRUE (parsed.options) << parsed.error;
    if (! parsed.options)
        return { std::nullopt, parsed.error };
    // Presets resolve against these eight names, numbered 0 to 7 in this order.
    return resolveNames (*parsed.options, programs, parameters());
}

// A preset is found by its number, with leading zeros allowed ("007" is 7), or by its whole name
// in any letter case; program holds the index.
TEST (RenderOptions, PresetsByNumberOrByNameInAnyCase)
{
    const std::pair<const char*, int> presets[] = { { "0", 0 }, { "7", 7 }, { "007", 7 }, { "OctaveUpDown", 7 },
                                                    { "octaveupdown", 7 }, { "CONCERTHALL", 1 } };
    for (const auto& [text, index] : presets)
    {
        SCOPED_TRACE (text);
        const auto result = resolve ({ "--preset", text, "in.wav", "out.wav" });
        ASSERT_TRUE (result.settings) << result.error;
        EXPECT_EQ (result.settings->program, index);
    }
    // Without --preset the program stays empty rather than defaulting to 0.
    EXPECT_FALSE (resolve ({ "in.wav", "out.wav" }).settings->program.has_value());
}

// These refusals come from resolveNames after a successful parse, and the error names the unknown
// word and the option it came with. Numbers past 7, however long, and negative numbers are
// refused, and partial names and hyphenated captions are not matched.
TEST (RenderOptions, UnknownPresetsAndParametersAreNamedInTheMessage)
{
    const Refusal cases[] = {
        { "number past the last", { "--preset", "8", "in.wav", "out.wav" }, "unknown preset '8': presets are numbered 0 to 7" },
        { "enormous number", { "--preset", "99999999999999999999999", "in.wav", "out.wav" }, "presets are numbered 0 to 7" },
        { "part of a name", { "--preset", "Octave", "in.wav", "out.wav" }, "unknown preset 'Octave' (see --list-presets)" },
        { "negative number", { "--preset", "-1", "in.wav", "out.wav" }, "unknown preset '-1'" },
        { "unknown parameter", { "--set", "decay=0.5", "in.wav", "out.wav" }, "unknown parameter 'decay' in --set" },
        { "a word for a number", { "--set", "shift=lots", "in.wav", "out.wav" }, "--set shift: 'lots' is not a number" },
        { "part of a caption", { "--set", "low=0.5", "in.wav", "out.wav" }, "unknown parameter 'low' in --set" },
        { "a caption with a hyphen", { "--set", "mod-depth=0.5", "in.wav", "out.wav" }, "unknown parameter 'mod-depth'" },
        { "unknown parameter at a time", { "--at", "1", "decay=0.5", "in.wav", "out.wav" }, "unknown parameter 'decay' in --at" },
        { "unknown parameter in a ramp", { "--ramp", "0..1", "decay=0..1", "in.wav", "out.wav" }, "unknown parameter 'decay' in --ramp" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        const auto result = resolve (c.arguments);
        EXPECT_FALSE (result.settings);
        EXPECT_NE (result.error.find (c.message), std::string::npos) << "message: " << result.error;
    }
}

TEST (RenderOptions, SettingsKeepTheirCommandLineOrder)
{
    const auto result = resolve ({ "--set", "SHIFT=0.1", "--set", "wetdry=0.2", "--set", "shift=0.3", "--set", "colorMode=1", "in.wav", "out.wav" });
    ASSERT_TRUE (result.settings) << result.error;
    // Each --set stays a separate entry in the order given, even shift given twice, as a pair of
    // parameter index and normalised value. Shift is index 1, wetDry 0 and colorMode 11 in the
    // parameter list, and colorMode=1 is a plain normalised 1.
    const std::vector<std::pair<int, float>> expected { { 1, 0.1f }, { 0, 0.2f }, { 1, 0.3f }, { 11, 1.0f } };
    EXPECT_EQ (result.settings->values, expected);
}

TEST (RenderOptions, AutomationKeepsItsWordsTimesAndOrder)
{
    // --ramp, --at and --at= become automation entries in command-line order, with times in
    // seconds, milliseconds or samples, while --set goes to values.
    const auto result = resolve ({ "--ramp", "1s..1500ms", "Mod Rate=1..2Hz", "in.wav", "--at", "12000smp", "colorMode=dark",
                                   "--set", "size=0.5", "--at=0.25", "mix=35%", "out.wav" });
    ASSERT_TRUE (result.settings) << result.error;
    const auto& automation = result.settings->automation;
    ASSERT_EQ (automation.size(), 3u);
    ASSERT_EQ (result.settings->values.size(), 1u) << "--set stays apart from the automation";

    EXPECT_TRUE (automation[0].ramp);
    // The caption "Mod Rate" resolves to the mod rate parameter.
    EXPECT_EQ (automation[0].index, modRateIndex);
    EXPECT_EQ (automation[0].start.seconds, 1.0);
    // 1500ms is read as 1.5 seconds.
    EXPECT_EQ (automation[0].end.seconds, 1.5);
    EXPECT_EQ (automation[0].from, 0.2) << "a unit after TO alone holds for FROM";
    // 1Hz and 2Hz become the normalised 0.2 and 0.4 of the mod rate, the same mapping that puts
    // 2.5Hz at 0.5.
    EXPECT_EQ (automation[0].to, 0.4);
    // words rejoins the option and its two words with single spaces, keeping the caption as typed.
    EXPECT_EQ (automation[0].words, "--ramp 1s..1500ms Mod Rate=1..2Hz");

    EXPECT_FALSE (automation[1].ramp);
    EXPECT_EQ (automation[1].index, colourModeIndex);
    // A time in smp is kept as a sample count, not converted to seconds.
    EXPECT_EQ (automation[1].start.samples, 12000);
    // A mode name in an --at becomes the normalised value of its item, here dark, item 1 of
    // colorMode, and an --at has the same from and to.
    EXPECT_EQ (automation[1].from, (double) TarnwickCorvane::getValueForItem (colourModeIndex, 1));
    EXPECT_EQ (automation[1].to, automation[1].from);

    EXPECT_EQ (automation[2].index, wetDryIndex);
    EXPECT_EQ (automation[2].start.seconds, 0.25);
    // mix is the caption for wetDry, and 35% is the normalised 0.35.
    EXPECT_EQ (automation[2].from, 0.35);
}

} // namespace
} // namespace corvane::render
