// The renderer's two readers of user input: the command line and the state
// file given to --state.
//
// Input starting with 'S': the rest is a state file's content. The verdict
// of checkStateData must be the processor's own (it takes exactly what
// isAcceptableState takes, up to the 1 MiB limit), and readStateFile on a
// file holding these bytes must agree and return them unchanged.
//
// Anything else: one argument per line (a zero byte also ends one). Parsing
// gives either options or a one-line message; options hold only values in
// their documented ranges, and resolving their names and values against the
// plug-in's presets and parameters gives indices and normalised values in
// range, or a one-line message. A folder render (--out-dir) takes inputs and
// a directory but no output file names of its own.
#include "FuzzSupport.h"
#include "RenderOptions.h"
#include "StateFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace corvane;
using namespace corvane::fuzz;
using namespace corvane::render;

namespace
{
// An empty message does not count as one line, so a refusal that says nothing fails the check.
bool isOneLine (const std::string& message)
{
    return ! message.empty() && message.find ('\n') == std::string::npos;
}

// Compares case-insensitively, so "OUT.WAV" ends with ".wav". The casts to unsigned char keep
// tolower defined for bytes above 127.
bool endsWithIgnoringCase (const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal (suffix.begin(), suffix.end(), text.end() - (long) suffix.size(),
                       [] (char a, char b) { return std::tolower ((unsigned char) a) == std::tolower ((unsigned char) b); });
}

struct PluginNames
{
    std::vector<std::string> programs;
    std::vector<ParameterFacts> parameters;
};

const PluginNames& pluginNames()
{
    // Built once per process from a throwaway processor. Every input resolves against the same
    // program names and parameter facts.
    static const PluginNames names = [] {
        PluginNames n;
        auto processor = makeProcessor();
        for (int i = 0; i < TarnwickCorvane::numPrograms; ++i)
            n.programs.push_back (processor->getProgramName (i).toStdString());
        n.parameters = readParameterFacts (*processor);
        return n;
    }();
    return names;
}

const std::string& scratchFile()
{
    static const std::string path = [] {
        char name[] = "/tmp/corvane-fuzz-state-XXXXXX";
        // mkstemp replaces the X characters with a unique name and creates the file. The
        // descriptor is closed at once, because the file is reopened by name for each input.
        const int fd = ::mkstemp (name);
        check (fd >= 0, "cannot make a scratch file");
        ::close (fd);
        return std::string (name);
    }();
    // Registered once, through a static initialiser. The captureless lambda converts to the
    // function pointer that atexit takes.
    static const bool removedAtExit = std::atexit ([] { std::remove (scratchFile().c_str()); }) == 0;
    (void) removedAtExit;
    return path;
}

void checkStateFile (const std::uint8_t* data, std::size_t size)
{
    const auto verdict = checkStateData (data, size, "fuzzed");
    // The processor's side of the verdict: empty or oversized data is refused without asking it.
    // Checking the size first also keeps the int cast within range.
    const bool processorTakes = size > 0 && size <= maxStateFileBytes
                                && TarnwickCorvane::isAcceptableState (data, static_cast<int> (size));
    check (verdict.empty() == processorTakes, "the renderer's verdict on a state differs from the processor's");
    check (verdict.empty() || isOneLine (verdict), "a refused state file gets no one-line message");

    // Mode "wb" truncates, so a shorter input leaves none of the previous input's bytes in the
    // file.
    if (auto* file = std::fopen (scratchFile().c_str(), "wb"))
    {
        const auto written = std::fwrite (data, 1, size, file);
        std::fclose (file);
        check (written == size, "cannot write the scratch file");
    }
    else
        check (false, "cannot open the scratch file");

    const auto read = readStateFile (scratchFile());
    check (read.error.empty() == verdict.empty(), "reading a state file and checking its bytes disagree");
    if (read.error.empty())
        check (read.data.size() == size && std::equal (read.data.begin(), read.data.end(), reinterpret_cast<const char*> (data)),
               "a state file reads back other bytes than it holds");
    else
        check (isOneLine (read.error), "a refused state file gets no one-line message");
}

void checkOptions (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments;
    std::string current;
    // Each newline or zero ends an argument. For example, "a\n\nb" gives "a", "", "b", and "a\n"
    // gives "a", "".
    for (std::size_t i = 0; i < size; ++i)
    {
        // A real argv cannot hold a zero byte: it separates arguments too.
        if (data[i] == '\n' || data[i] == '\0')
        {
            arguments.push_back (current);
            current.clear();
        }
        else
            current.push_back (static_cast<char> (data[i]));
    }
    // A final argument is pushed even when it is empty. Empty input gives no arguments at all.
    if (size > 0)
        arguments.push_back (current);

    const auto parsed = parseRenderOptions (arguments);
    // Parsing must give exactly one of options or an error.
    check (parsed.options.has_value() != ! parsed.error.empty(), "parsing gives both options and an error, or neither");
    if (! parsed.options)
    {
        check (isOneLine (parsed.error), "a refused command line gets no one-line message");
        return;
    }

    const auto& o = *parsed.options;
    using Action = RenderOptions::Action;
    check (o.blockSize >= 1 && o.blockSize <= RenderOptions::maxBlockSize, "a block size outside 1..65536 was taken");
    check (! o.tailSeconds || (std::isfinite (*o.tailSeconds) && *o.tailSeconds >= 0.0 && *o.tailSeconds <= RenderOptions::maxTailSeconds),
           "a tail length outside 0..600 s was taken");
    const auto inZeroToOne = [] (double v) { return std::isfinite (v) && v >= 0.0 && v <= 1.0; };
    // Every value must be finite. A normalised value must lie in 0..1, and an item value must name
    // its item.
    const auto readable = [&] (const ValueText& value)
    {
        return std::isfinite (value.number) && (value.form != ValueText::Form::normalised || inZeroToOne (value.number))
               && (value.form != ValueText::Form::item || ! value.text.empty());
    };
    for (const auto& setting : o.settings)
        check (! setting.name.empty() && readable (setting.value), "a --set value outside 0..1 (or without a name) was taken");
    // Each time is given either in samples (0 or more) or in finite seconds (0 or more). An --at
    // that is not a ramp must have the same start and end text.
    for (const auto& a : o.automation)
        check (! a.name.empty() && readable (a.from) && readable (a.to)
                   && (a.start.samples ? *a.start.samples >= 0 : std::isfinite (a.start.seconds) && a.start.seconds >= 0.0)
                   && (a.end.samples ? *a.end.samples >= 0 : std::isfinite (a.end.seconds) && a.end.seconds >= 0.0)
                   && (a.ramp || a.start.text == a.end.text),
               "an --at or --ramp with no name, a value outside 0..1 or a time before the start was taken");
    check (o.spectrogramPath.empty() || endsWithIgnoringCase (o.spectrogramPath, ".png"), "a spectrogram name without .png was taken");
    if (o.action == Action::render)
        check (! o.inputPath.empty() && endsWithIgnoringCase (o.outputPath, ".wav"), "a render without IN, or with an OUT that is no .wav, was taken");
    const auto& folder = o.folder;
    // A folder render writes only into its directory, so the single-file output names must stay
    // empty.
    if (o.action == Action::renderFolder)
    {
        check (! folder.directory.empty() && ! folder.inputPaths.empty(), "a folder render without a directory or inputs was taken");
        for (const auto& input : folder.inputPaths)
            check (! input.empty() && ! endsWithIgnoringCase (input, ".png"), "an empty name or a picture was taken as a folder render's input");
        check (o.inputPath.empty() && o.outputPath.empty() && o.spectrogramPath.empty() && o.saveStatePath.empty(),
               "a folder render took a file name of its own for an output");
    }
    else
        check (folder.inputPaths.empty() && folder.directory.empty() && ! folder.jobs && ! folder.spectrograms && ! folder.states,
               "a folder render's option was taken without --out-dir");
    check (! folder.jobs || (*folder.jobs >= 1 && *folder.jobs <= RenderOptions::maxJobs), "-j outside 1..256 was taken");
    if (o.action == Action::demo)
        check (! o.demoDirectory.empty(), "--demo without a directory was taken");
    if (o.preset)
        check (! o.preset->empty(), "an empty --preset was taken");

    const auto& names = pluginNames();
    // Resolved against the real plug-in's names, gathered once by pluginNames.
    const auto resolved = resolveNames (o, names.programs, names.parameters);
    check (resolved.settings.has_value() != ! resolved.error.empty(), "resolving gives both settings and an error, or neither");
    if (! resolved.settings)
    {
        check (isOneLine (resolved.error), "an unknown name gets no one-line message");
        return;
    }
    const auto& s = *resolved.settings;
    check (s.program.has_value() == o.preset.has_value(), "a preset was lost or invented");
    check (! s.program || (*s.program >= 0 && *s.program < TarnwickCorvane::numPrograms), "a preset outside 0..7 was resolved");
    check (s.values.size() == o.settings.size(), "a --set was lost or invented");
    // Each resolved --set must name an existing parameter and carry a normalised value.
    for (const auto& [index, value] : s.values)
        check (index >= 0 && index < numParameters && value >= 0.0f && value <= 1.0f, "a --set resolved to no parameter or a value outside 0..1");
    check (s.automation.size() == o.automation.size(), "an --at or --ramp was lost or invented");
    // A ramp may not target a parameter with items, since modes take discrete values.
    for (const auto& a : s.automation)
        check (a.index >= 0 && a.index < numParameters && inZeroToOne (a.from) && inZeroToOne (a.to)
                   && ! (a.ramp && TarnwickCorvane::getParameterItems (a.index).size() > 0),
               "automation resolved to no parameter, a value outside 0..1, or a ramp of a mode");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A leading 'S' selects the state-file path, and that byte is dropped. An empty input takes
    // the command-line path with no arguments.
    if (size > 0 && data[0] == 'S')
        checkStateFile (data + 1, size - 1);
    else
        checkOptions (data, size);
    return 0;
}
