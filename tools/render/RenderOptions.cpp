/*
 * Turns the words after the program name into a RenderOptions value, or into a one-line refusal.
 * The line is read in stages: --help is looked for first, asksForFolder decides whether --out-dir
 * makes this a folder render, and withEmptyValuesApart reshapes empty and two-word values. A
 * CommandLine (CLI11 given optionTable's names) then splits the words into option occurrences and
 * leftover words. Each occurrence is replayed in command-line order through applyOption or
 * readAutomation, and only then are the final action, each option's fit with it and the file names
 * checked. resolveNames is the later step that needs the plug-in's program and parameter lists.
 */
#include "RenderOptions.h"

#include "CommandLineText.h"
#include "MessageText.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace corvane::render
{
namespace
{
using Action = RenderOptions::Action;

// Every option: its name, whether it takes a value, and the actions it
// means something to (an option that would do nothing is refused, so a
// mistyped command line never silently ignores part of what was asked).
enum ActionMask : unsigned
{
    // One bit per action. An option's actions field ORs the bits of every action it may be used
    // with, and maskOf gives the bits an action accepts.
    forRender = 1u << 0,
    forListParameters = 1u << 1,
    forDemo = 1u << 2,
    forListPresets = 1u << 3,
    forFolder = 1u << 4,
};

// What the parser knows of one option. takesValue decides whether CLI11 registers it as a value
// option or as a switch, and repeatable says whether a second occurrence is allowed. valueForm is
// the wording of the "needs ..." message when its value is missing.
struct OptionRule
{
    const char* name;
    bool takesValue;
    bool repeatable;
    unsigned actions;
    // 2 only for --at and --ramp: withEmptyValuesApart joins their two words into one value, and
    // the parse loop splits it again at the joint.
    int valueWords = 1;
    const char* valueForm = "a value";
};

// Every name here is registered with CLI11 by CommandLine and looked up by findOption. The names
// are unique, so the first match is the only one.
constexpr std::array<OptionRule, 16> optionTable { {
    { "--preset", true, false, forRender | forListParameters },
    { "--set", true, true, forRender | forListParameters | forDemo },
    { "--at", true, true, forRender, 2, "TIME and NAME=VALUE" },
    { "--ramp", true, true, forRender, 2, "T1..T2 and NAME=FROM..TO" },
    { "--state", true, false, forRender | forListParameters },
    { "--save-state", true, false, forRender },
    { "--block", true, false, forRender | forDemo },
    { "--tail", true, false, forRender | forDemo },
    { "--seed", true, false, forRender | forDemo },
    { "--float", false, false, forRender | forDemo },
    { "--spectrogram", true, false, forRender },
    { "--list-presets", false, false, forListPresets },
    { "--list-parameters", false, false, forListParameters },
    { "--demo", true, false, forDemo },
    { "--out-dir", true, false, forFolder },
    { "-j", true, false, forFolder },
} };

// Help is looked for before anything else is read (it wins over mistakes),
// so CLI11 meets it only given a value. "-h" stays unknown to CLI11: run
// together with other letters ("-hx") it is an unknown option, not help.
constexpr OptionRule helpOption { "--help", false, false, 0 };

// Exact comparison only: "--block=256" or "--block=" finds nothing, so callers strip a trailing
// '=' or the part after '=' themselves.
const OptionRule* findOption (const std::string& name)
{
    for (const auto& known : optionTable)
        if (name == known.name)
            return &known;
    return nullptr;
}

// A folder render names every output after its input, so these two become
// switches there: each render gets NAME.png and NAME.state beside it.
bool namesNoFileInFolder (const std::string& name) { return name == "--spectrogram" || name == "--save-state"; }

// Whether the option reads a value on this line. In a folder render --spectrogram and --save-state
// turn into switches, so the word after them is not swallowed: "--spectrogram x.png" normally
// takes x.png, but with --out-dir x.png is left as an input file and then refused by
// withFolderInputs.
bool takesValue (const OptionRule& rule, bool folder) { return rule.takesValue && ! (folder && namesNoFileInFolder (rule.name)); }

// Read the way CLI11 will read the line once it is known to be one: a value
// option takes the next word, --spectrogram and --save-state are switches.
bool asksForFolder (const std::vector<std::string>& arguments)
{
    // Steps over each value option's value, so "--state --out-dir IN OUT" reads --out-dir as the
    // state file's name and stays a single render. The folder reading of takesValue is used so
    // --spectrogram never hides the word after it. Words after "--" are files and are not scanned.
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& word = arguments[i];
        if (word == "--")
            break;
        if (word == "--out-dir" || word.rfind ("--out-dir=", 0) == 0)
            return true;
        if (const auto* known = findOption (word); known != nullptr && takesValue (*known, true))
            ++i;
    }
    return false;
}

// The option bits an action accepts. A folder render accepts every render option plus the folder
// ones; help accepts none, but help returns before this is consulted.
unsigned maskOf (Action action)
{
    switch (action)
    {
        case Action::render: return forRender;
        case Action::renderFolder: return forRender | forFolder;
        case Action::listParameters: return forListParameters;
        case Action::demo: return forDemo;
        case Action::listPresets: return forListPresets;
        case Action::help: return 0;
    }
    return 0;
}

// The name shown for an action in refusals. A plain render has no option of its own, so its
// messages read "... cannot be used with rendering".
const char* commandOption (Action action)
{
    switch (action)
    {
        case Action::listPresets: return "--list-presets";
        case Action::listParameters: return "--list-parameters";
        case Action::demo: return "--demo";
        case Action::help: return "--help";
        case Action::renderFolder: return "--out-dir";
        case Action::render: break;
    }
    return "rendering";
}

// A refused parse: no options, only the message.
ParseResult fail (std::string message)
{
    return { std::nullopt, std::move (message) };
}

// Reads one option's value into the options; an empty string means accepted.
std::string applyOption (RenderOptions& options, const std::string& name, const std::string& value, bool folder)
{
    // In a folder render --spectrogram and --save-state arrive here as switches with an empty
    // value and only set the matching folder flag. Every other name checks and stores its own
    // value, and a name matched by no branch is accepted and changes nothing.
    if (folder && namesNoFileInFolder (name))
        (name == "--spectrogram" ? options.folder.spectrograms : options.folder.states) = true;
    else if (name == "--preset")
    {
        if (value.empty())
            return "--preset needs a preset number or name";
        options.preset = value;
    }
    else if (name == "--set")
    {
        const auto equals = value.find ('=');
        // Splits at the first '=', so the value itself may hold another one. A missing '=' or an
        // empty NAME ("=0.5") is refused here; the name is checked against the plug-in only in
        // resolveNames.
        if (equals == std::string::npos || equals == 0)
            return "--set expects NAME=VALUE, got " + inQuotes (value);
        const auto parameter = value.substr (0, equals);
        const auto read = readValueText (value.substr (equals + 1));
        if (! read.value)
            return "--set " + parameter + ": " + read.error;
        options.settings.push_back ({ parameter, *read.value });
    }
    else if (name == "--block")
    {
        // parseWholeNumber is bounded by the maximum, and zero is refused separately, so the
        // accepted range is 1 to maxBlockSize.
        const auto size = parseWholeNumber (value, RenderOptions::maxBlockSize);
        if (! size || *size == 0)
            return "--block: " + inQuotes (value) + " is not a whole number from 1 to " + std::to_string (RenderOptions::maxBlockSize);
        options.blockSize = static_cast<int> (*size);
    }
    else if (name == "--tail")
    {
        // Zero is accepted and means no tail at all. Negative values and values past
        // maxTailSeconds are refused.
        const auto seconds = parseNumber (value);
        if (! seconds || *seconds < 0.0 || *seconds > RenderOptions::maxTailSeconds)
            return "--tail: " + inQuotes (value) + " is not a number of seconds from 0 to 600";
        options.tailSeconds = *seconds;
    }
    else if (name == "-j")
    {
        // Same rule as --block: 1 to maxJobs. Leaving -j out keeps folder.jobs empty, which means
        // one job per core.
        const auto jobs = parseWholeNumber (value, RenderOptions::maxJobs);
        if (! jobs || *jobs == 0)
            return "-j: " + inQuotes (value) + " is not a whole number from 1 to " + std::to_string (RenderOptions::maxJobs);
        options.folder.jobs = static_cast<int> (*jobs);
    }
    else if (name == "--out-dir")
    {
        // Giving --out-dir switches the action. The parse loop records it as a command, so it
        // cannot be combined with --demo or a listing.
        if (value.empty())
            return "--out-dir needs a directory";
        options.folder.directory = value;
        options.action = Action::renderFolder;
    }
    else if (name == "--seed")
    {
        // The whole uint32 range, 0 included, is a valid seed.
        const auto seed = parseWholeNumber (value, std::numeric_limits<std::uint32_t>::max());
        if (! seed)
            return "--seed: " + inQuotes (value) + " is not a whole number from 0 to 4294967295";
        options.seed = static_cast<std::uint32_t> (*seed);
    }
    else if (name == "--state" || name == "--save-state" || name == "--spectrogram" || name == "--demo")
    {
        if (value.empty())
            return name + " needs a " + (name == "--demo" ? "directory" : "file name");
        // Only the spectrogram's extension is checked here, letter case ignored. OUT's .wav ending
        // is checked later, together with the other file names.
        if (name == "--spectrogram" && ! endsWithIgnoringCase (value, ".png"))
            return "--spectrogram writes a PNG picture: give a file name ending in .png, not " + inQuotes (value);

        // Binds a reference to the member this option fills, so the single empty-value check above
        // serves all four options. --demo also switches the action.
        auto& target = name == "--state"        ? options.statePath
                       : name == "--save-state" ? options.saveStatePath
                       : name == "--demo"       ? options.demoDirectory
                                                : options.spectrogramPath;
        target = value;
        if (name == "--demo")
            options.action = Action::demo;
    }
    else if (name == "--float")
        options.floatOutput = true;
    else if (name == "--list-presets")
        options.action = Action::listPresets;
    else if (name == "--list-parameters")
        options.action = Action::listParameters;

    return {};
}

//==============================================================================
// The words of the command line go through CLI11, which knows the options'
// names and which of them take a value; the words it does not take (files,
// unknown options, the "--" that ends the options) it keeps in order, each
// with its kind, where an app that allows extras can read them.
class CommandLine : public CLI::App
{
public:
    // The folder flag must be known before construction, because it decides whether --spectrogram
    // and --save-state are registered as value options or as switches.
    explicit CommandLine (bool folderRender) : folder (folderRender)
    {
        // With no argument this removes CLI11's own help flag, so --help belongs to this table
        // alone.
        set_help_flag();
        // Unknown options, file names and "--" are kept rather than refused, so that
        // parseRenderOptions can sort them.
        allow_extras();
        for (const auto& rule : optionTable)
        {
            // Each occurrence is kept, in order: --set repeats, and the
            // others are refused below when they do, with our own message.
            auto* option = takesValue (rule, folder) ? add_option (rule.name)->take_all() : add_flag (rule.name)->disable_flag_override();
            rules[option] = &rule;
        }
        help = add_flag (helpOption.name)->disable_flag_override();
        rules[help] = &helpOption;
    }

    // Every option added in the constructor has an entry; map::at would throw for any other.
    const OptionRule& ruleOf (const CLI::Option* option) const { return *rules.at (option); }
    bool helpGiven() const { return help->count() > 0; }
    const bool folder;

    // CLI11's list of the words no option took, each paired with how CLI11 classified it.
    const missing_t& untakenWords() const { return missing_; }

private:
    // Maps CLI11's option objects back to their table rules, for the messages and for the checks
    // in the parse loop.
    std::map<const CLI::Option*, const OptionRule*> rules;
    CLI::Option* help = nullptr;
};

// An option of two words (--at TIME NAME=VALUE) reaches CLI11 as one value,
// its words joined by a zero byte, which no argument can hold.
constexpr char wordJoint = '\0';

// CLI11 reads "--name=" as "--name" without a value and takes the next word
// instead; spelled as two words, the empty value stays the option's (and is
// refused as empty). A value option always takes the word after it, as CLI11
// does, even when that is "--"; a two-word option the two after it (or the
// word after "=" and the next), joined.
std::vector<std::string> withEmptyValuesApart (const std::vector<std::string>& arguments, bool folder)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& word = arguments[i];
        if (word == "--")
        {
            words.insert (words.end(), arguments.begin() + (std::ptrdiff_t) i, arguments.end());
            break;
        }
        // Two-word options are recognised with or without '=': "--at=2s mix=0.5" and "--at 2s
        // mix=0.5" both become "--at" followed by "2s", the joint and "mix=0.5".
        const auto* pair = findOption (word.substr (0, word.find ('=')));
        if (pair != nullptr && pair->valueWords == 2)
        {
            words.push_back (pair->name);
            const bool valueInWord = word.find ('=') != std::string::npos;
            if (! valueInWord && i + 1 == arguments.size())
                break; // CLI11 finds the value missing
            auto joined = valueInWord ? word.substr (word.find ('=') + 1) : arguments[++i];
            // With only one word left the value gets no joint, so the parse loop refuses it with
            // the option's valueForm. For example, "--at 2s" at the end of the line gives "--at
            // needs TIME and NAME=VALUE".
            if (i + 1 < arguments.size())
                joined += wordJoint + arguments[++i];
            words.push_back (joined);
            continue;
        }
        // A trailing '=' is dropped for the lookup, so "--block=" is found as --block. Any other
        // '=' form, like "--block=256", passes through whole for CLI11 to split.
        const auto* known = findOption (word.empty() || word.back() != '=' ? word : word.substr (0, word.size() - 1));
        const bool valued = known != nullptr && takesValue (*known, folder);
        // "--block=" becomes "--block" and an empty word. The empty value therefore stays with
        // --block, and applyOption refuses it as empty instead of CLI11 taking the next word.
        if (valued && word.back() == '=')
        {
            words.push_back (known->name);
            words.emplace_back();
            continue;
        }
        words.push_back (word);
        // The next word is taken as the value even when it looks like an option: "--state --float"
        // names a state file called "--float".
        if (valued && i + 1 < arguments.size())
            words.push_back (arguments[++i]);
    }
    return words;
}

// The only parse errors our options can raise: a value option last on the
// line with no value, and a switch given one. CLI11's message starts with
// the option's name, with or without its dashes.
std::string messageFor (const CLI::ParseError& error, const CommandLine& commandLine)
{
    // Only ArgumentMismatch errors are matched to an option. Any other error, and a mismatch whose
    // culprit matches no option, becomes the generic message, with line breaks turned into spaces
    // so it stays on one line.
    const std::string what = error.what();
    // Cuts the text at the first colon or space and strips leading dashes, giving the form that
    // check_lname and check_sname compare against.
    auto culprit = what.substr (0, what.find_first_of (": "));
    culprit.erase (0, culprit.find_first_not_of ('-'));
    if (dynamic_cast<const CLI::ArgumentMismatch*> (&error) != nullptr)
        for (const auto* option : commandLine.get_options())
            if (option->check_lname (culprit) || option->check_sname (culprit))
            {
                const auto& rule = commandLine.ruleOf (option);
                // A folder switch given "=FILE" gets a message saying where its files go instead.
                if (commandLine.folder && namesNoFileInFolder (rule.name))
                    return std::string (rule.name) + " takes no file name with --out-dir: each render gets NAME"
                           + (rule.name == std::string ("--spectrogram") ? ".png" : ".state") + " beside it";
                return std::string (rule.name) + (takesValue (rule, commandLine.folder) ? std::string (" needs ") + rule.valueForm : " takes no value");
            }
    auto message = "cannot read the command line: " + what;
    std::replace (message.begin(), message.end(), '\n', ' ');
    return message;
}

// Takes the options by value and returns them with the input list added. At least one file is
// needed, and each must be a non-empty name that does not end in .png.
ParseResult withFolderInputs (RenderOptions options, const std::vector<std::string>& files)
{
    if (files.empty())
        return fail ("missing input files: corvane-render [options] IN... --out-dir DIR (see --help)");
    for (const auto& file : files)
    {
        if (file.empty())
            return fail ("empty file name");
        // Most likely meant for --spectrogram, which names no file here.
        if (endsWithIgnoringCase (file, ".png"))
            return fail (inQuotes (file) + " is a picture, not audio to render (with --out-dir, --spectrogram takes no file name)");
    }
    options.folder.inputPaths = files;
    return { options, {} };
}
} // namespace

ParseResult parseRenderOptions (const std::vector<std::string>& arguments)
{
    RenderOptions options;

    // --help wins over everything else on the line, mistakes included.
    for (const auto& argument : arguments)
    {
        // Words after "--" are file names, so a file called --help there does not ask for help.
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
        {
            options.action = Action::help;
            return { options, {} };
        }
    }

    // Decided before CLI11 sees the line, because it changes how CommandLine registers
    // --spectrogram and --save-state.
    const bool folder = asksForFolder (arguments);
    CommandLine commandLine (folder);
    auto words = withEmptyValuesApart (arguments, folder);
    std::reverse (words.begin(), words.end()); // CLI11 takes them from the back
    try
    {
        commandLine.parse (words);
    }
    catch (const CLI::ParseError& error)
    {
        return fail (messageFor (error, commandLine));
    }
    if (commandLine.helpGiven())
    {
        options.action = Action::help;
        return { options, {} };
    }

    std::vector<std::string> files;
    // CLI11 classifies plain words as NONE, and these become the files, in order. "--" comes back
    // as POSITIONAL_MARK and is dropped. Any other leftover is an unknown option, named without
    // its "=VALUE".
    for (const auto& [kind, word] : commandLine.untakenWords())
    {
        if (kind == CLI::detail::Classifier::NONE)
            files.push_back (word);
        else if (kind != CLI::detail::Classifier::POSITIONAL_MARK)
            return fail ("unknown option " + inQuotes (word.substr (0, word.find ('='))) + " (see --help)");
    }

    // The options in the order they came, each occurrence with its value.
    std::vector<const OptionRule*> given;
    // How many results of each option earlier occurrences have used. CLI11 keeps one result per
    // occurrence, in order, so "--set a=1 --block 64 --set b=2" gives --set's results 0 and 1 to
    // its two occurrences.
    std::map<const CLI::Option*, size_t> valuesTaken;
    std::vector<Action> commands;
    for (const auto* option : commandLine.parse_order())
    {
        const auto& rule = commandLine.ruleOf (option);
        const std::string name = rule.name;
        // A non-repeatable option is refused on its second occurrence with its own name, rather
        // than one of the values being kept.
        if (! rule.repeatable && std::find (given.begin(), given.end(), &rule) != given.end())
            return fail (name + " is given twice");
        given.push_back (&rule);

        const auto value = takesValue (rule, folder) ? option->results().at (valuesTaken[option]++) : std::string();
        const auto joint = value.find (wordJoint);
        // A two-word value must hold exactly one joint; having none means its second word was
        // missing.
        if (rule.valueWords == 2 && (joint == std::string::npos || value.find (wordJoint, joint + 1) != std::string::npos))
            return fail (name + " needs " + rule.valueForm);
        // Two-word options are read by readAutomation, which appends to options.automation in
        // command-line order. All other options go through applyOption.
        const auto error = rule.valueWords == 2 ? readAutomation (name, value.substr (0, joint), value.substr (joint + 1), options.automation)
                                                : applyOption (options, name, value, folder);
        if (! error.empty())
            return fail (error);
        // Records the action each command option leaves behind, so any two of them together are
        // refused, naming the first two in line order.
        if (name == "--list-presets" || name == "--list-parameters" || name == "--demo" || name == "--out-dir")
            commands.push_back (options.action);
    }

    if (commands.size() > 1)
        return fail (std::string (commandOption (commands[0])) + " and " + commandOption (commands[1]) + " cannot be combined");

    // Checked only after the loop, because a later --demo or --out-dir can change the action: in
    // "--block 64 --list-presets", --block is refused because --list-presets makes the action
    // listPresets. -j, whose only bit is forFolder, gets the hint about --out-dir on a plain
    // render.
    for (const auto* rule : given)
        if ((rule->actions & maskOf (options.action)) == 0)
            return fail (std::string (rule->name)
                         + (options.action == Action::render && rule->actions == forFolder ? " only applies to a folder render (--out-dir DIR)"
                                                                                            : " cannot be used with " + std::string (commandOption (options.action))));

    if (options.action == Action::renderFolder)
        return withFolderInputs (std::move (options), files);

    // Help, the listings and the demo take no files.
    if (options.action != Action::render)
    {
        if (! files.empty())
            return fail (std::string (commandOption (options.action)) + " takes no input or output file, got " + inQuotes (files.front()));
        return { options, {} };
    }

    // A plain render needs exactly two files, input then output. The output's name must end in
    // .wav, letter case ignored; the input's format is checked only when it is opened.
    if (files.empty())
        return fail ("missing input and output files: corvane-render [options] IN OUT (see --help)");
    if (files.size() == 1)
        return fail ("missing output file after " + inQuotes (files[0]));
    if (files.size() > 2)
        return fail ("too many files: " + inQuotes (files[2]) + " (give one input and one output)");
    if (files[0].empty() || files[1].empty())
        return fail ("empty file name");
    if (! endsWithIgnoringCase (files[1], ".wav"))
        return fail ("the output is a WAV file: give OUT a name ending in .wav, not " + inQuotes (files[1]));

    options.inputPath = files[0];
    options.outputPath = files[1];
    return { options, {} };
}

// Resolves in three steps and stops at the first refusal: the preset, then each --set in order,
// then each --at or --ramp in order.
ResolveResult resolveNames (const RenderOptions& options,
                            const std::vector<std::string>& programNames,
                            const std::vector<ParameterFacts>& parameters)
{
    ResolvedSettings resolved;

    if (options.preset)
    {
        const auto& preset = *options.preset;
        // All digits means a number: "3" is program 3 and "07" is 7. Anything else, "-1" included,
        // is looked up as a name.
        const bool isNumber = ! preset.empty() && std::all_of (preset.begin(), preset.end(), [] (char c) { return c >= '0' && c <= '9'; });
        if (isNumber)
        {
            const auto index = parseWholeNumber (preset, programNames.size());
            // With eight programs, "8" is refused with "presets are numbered 0 to 7".
            if (! index || *index >= programNames.size())
                return { std::nullopt, "unknown preset " + inQuotes (preset) + ": presets are numbered 0 to " + std::to_string ((int) programNames.size() - 1) };
            resolved.program = static_cast<int> (*index);
        }
        else
        {
            // The first program whose name equals the text, letter case ignored, wins.
            const auto match = std::find_if (programNames.begin(), programNames.end(),
                                             [&] (const std::string& name) { return equalsIgnoringCase (name, preset); });
            if (match == programNames.end())
                return { std::nullopt, "unknown preset " + inQuotes (preset) + " (see --list-presets)" };
            resolved.program = static_cast<int> (match - programNames.begin());
        }
    }

    for (const auto& setting : options.settings)
    {
        // findParameter gives a negative index for a name it does not know.
        const int index = findParameter (parameters, setting.name);
        if (index < 0)
            return { std::nullopt, "unknown parameter " + inQuotes (setting.name) + " in --set (see --list-parameters)" };
        // Converts the typed value into the parameter's normalised value; a value that cannot be
        // converted is refused with the converter's reason.
        const auto value = toNormalised (setting.value, parameters[(size_t) index]);
        if (! value.value)
            return { std::nullopt, "--set " + setting.name + ": " + value.error };
        // Stored in command-line order, so applySettings sets them in that order and a later --set
        // of the same parameter wins.
        resolved.values.emplace_back (index, static_cast<float> (*value.value));
    }

    for (const auto& request : options.automation)
    {
        // Each request is resolved against the same parameter list; the first one refused ends the
        // whole resolution with its error.
        auto automation = resolveAutomation (request, parameters);
        if (! automation.automation)
            return { std::nullopt, automation.error };
        resolved.automation.push_back (std::move (*automation.automation));
    }

    return { resolved, {} };
}

// The help text as one raw string, which runRenderer prints unchanged for --help.
std::string usageText()
{
    return R"(corvane-render: print the Tarnwick Corvane reverb onto an audio file.

Usage:
  corvane-render [options] IN OUT      render IN (WAV, AIFF or FLAC, mono or stereo,
                                       8000..384000 Hz) into OUT (stereo WAV)
  corvane-render [options] IN... --out-dir DIR [-j N]
                                       render each IN into DIR under its own name
                                       (NAME.wav), N files at once (default: one
                                       per core), and print a table of them all
  corvane-render --list-presets        the eight factory presets, by number and name
  corvane-render --list-parameters [--state FILE] [--preset P] [--set NAME=VALUE ...]
                                       each parameter's name, default and current value
                                       in its unit, normalised value and range
  corvane-render --demo OUTDIR         synthesise a short demo phrase and render it
                                       through every preset into OUTDIR (WAV + PNG each,
                                       seed 1 unless --seed; --set, --block, --tail
                                       and --float apply to every render)
  corvane-render --help

Options (applied in this order, before playback starts, as a host restoring a project):
  --state FILE          restore a state saved by the plug-in (or by --save-state)
  --preset N|NAME       factory preset, 0..7 or its name (letter case ignored)
  --set NAME=VALUE      set a parameter; repeatable, applied in order after the
                        preset. NAME as --list-parameters shows it or as the
                        editor captions it (mix, low cut), letter case and
                        spaces ignored. VALUE normalised 0..1 as hosts send it,
                        or in the parameter's unit: shift=+7st, highCut=6kHz,
                        lowCut=80Hz, wetDry=35% (the editor's value box times
                        100), or a mode by name: reverbMode=smallStereo.
                        A value outside the parameter's range is refused
  --seed N              start the modulation from seed N (0..4294967295), for
                        reproducible renders; without it the seed comes from
                        the clock, as in a host (the first random decision
                        falls about 334000 samples in: 7 s at 48 kHz)
  --block N             host buffer size in samples, 1..65536 (default 512)
  --tail SECONDS        silence appended after IN so the reverb can ring out
                        (default: until the output stays below -90 dBFS for
                        100 ms, at most 30 s)
  --float               write 32-bit float samples (default: 24-bit integer)
  --spectrogram FILE.png
                        also draw the output's spectrogram (time across,
                        logarithmic frequency up)
  --save-state FILE     save the plug-in's state as a host would, at the end of
                        the render (with the last values of --at and --ramp)
  --out-dir DIR         render every file given into DIR (made when missing);
                        --spectrogram and --save-state then take no file name
                        and write NAME.png and NAME.state beside each render
  -j N                  with --out-dir: render N files at once, 1..256
  --                    everything after this is a file name

Automation (while rendering, as a host with sample-accurate automation: the
host buffer is split there and the value set through the parameter between
the two processBlock calls; changes at one time reach the plug-in together):
  --at TIME NAME=VALUE  change a parameter at TIME into the input: seconds
                        (2.5, 2.5s, 250ms) or samples (12000smp); VALUE as for
                        --set; repeatable. TIME may lie in the tail: up to IN's
                        length + --tail, or + 30 s without --tail (the render
                        then goes on at least to the last change)
  --ramp T1..T2 NAME=FROM..TO
                        move a parameter linearly from FROM at T1 to TO at T2,
                        with a change at T1, at every host buffer boundary
                        between and at T2 (--ramp 1s..3s shift=0..+7st: a
                        unit after TO alone holds for FROM); not for modes

Options take their value as the next word or after '=' (--block=256).
OUT is written to a temporary file beside it and renamed when complete: a
failed render leaves no partial file and an existing OUT untouched.
With --out-dir, two inputs of the same NAME, or an output that would replace
an input, are refused before anything renders; a file that fails is listed
with its error in the table while the others complete.
Exit status: 0 done, 2 refused input or options (one-line message on stderr),
1 reading or writing failed part-way (or a file of a folder render failed),
130 interrupted.
)";
}

} // namespace corvane::render
