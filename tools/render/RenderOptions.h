#pragma once

// The renderer's command line, read into plain values (the words by CLI11,
// the values by our own checks). Pure functions: no file is touched,
// nothing is printed, nothing exits; every refusal comes back as a one-line
// message. Names of presets and parameters, and what values mean for
// them, are checked later against the plug-in's own lists (resolveNames).

#include "AutomationRequest.h"
#include "ParameterFacts.h"
#include "ParameterText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::render
{

struct ParameterSetting
{
    std::string name; // as typed; matched without regard to letter case and spaces
    ValueText value;
};

struct RenderOptions
{
    enum class Action
    {
        render,         // IN OUT
        renderFolder,   // IN... --out-dir DIR
        help,           // --help
        listPresets,    // --list-presets
        listParameters, // --list-parameters
        demo            // --demo OUTDIR
    };

    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 65536;
    static constexpr double maxTailSeconds = 600.0;
    static constexpr int maxJobs = 256;

    Action action = Action::render;
    std::string inputPath, outputPath;
    std::string demoDirectory;

    std::optional<std::string> preset; // number or name, as typed
    std::vector<ParameterSetting> settings;
    std::vector<AutomationRequest> automation; // --at and --ramp, in command-line order
    int blockSize = defaultBlockSize;
    std::optional<double> tailSeconds; // absent: until the tail has died away
    std::optional<std::uint32_t> seed;
    std::string statePath, saveStatePath, spectrogramPath;
    bool floatOutput = false;

    // A folder render: every file on the line is an input, rendered into
    // the directory under its own name. There --spectrogram and --save-state
    // name no file: each render gets NAME.png and NAME.state beside it.
    struct Folder
    {
        std::vector<std::string> inputPaths;
        std::string directory;
        std::optional<int> jobs; // -j; absent: one per core
        bool spectrograms = false, states = false;
    };
    Folder folder;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    std::string error; // set when options is absent
};

// `arguments` are the words after the program name.
ParseResult parseRenderOptions (const std::vector<std::string>& arguments);

// The options with names replaced by indices.
struct ResolvedSettings
{
    std::optional<int> program;
    std::vector<std::pair<int, float>> values; // parameter index, normalised value, in command-line order
    std::vector<ResolvedAutomation> automation;
};

struct ResolveResult
{
    std::optional<ResolvedSettings> settings;
    std::string error;
};

// Matches --preset (a program number, or a name regardless of letter case)
// and the names of --set, --at and --ramp against the plug-in's programs and
// parameters, and turns their values into normalised ones.
ResolveResult resolveNames (const RenderOptions& options,
                            const std::vector<std::string>& programNames,
                            const std::vector<ParameterFacts>& parameters);

// The text of --help.
std::string usageText();

} // namespace corvane::render
