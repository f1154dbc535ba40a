#pragma once

// One render: the input through the plug-in into a stereo WAV, host buffer
// by host buffer, with the spectrogram and the saved state beside it when
// asked. Everything that can be refused is checked before any audio runs,
// and every file appears only once complete (PendingFile.h).

#include "Console.h"
#include "RenderOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::render
{

struct RenderJob
{
    // The files and playback settings the command line asks for; the state
    // and the names are resolved apart (HostSetup.h).
    static RenderJob fromOptions (const RenderOptions& options);

    std::string inputPath, outputPath, spectrogramPath, saveStatePath;
    const std::vector<char>* state = nullptr;
    ResolvedSettings settings;
    std::optional<std::uint32_t> seed;
    int blockSize = RenderOptions::defaultBlockSize;
    std::optional<double> tailSeconds;
    bool floatOutput = false;
    bool printSummary = true;
};

struct RenderSummary
{
    double sampleRate = 0.0;
    std::int64_t inputSamples = 0, outputSamples = 0;
    double peak = 0.0, rms = 0.0;
    std::int64_t parameterChanges = 0; // by --at and --ramp
    std::int64_t sleptSamples = 0;     // of the output, with the plug-in asleep
    // The demo compares presets, so its table counts each render alone; a
    // user of one render waits for the whole program, so the summary does.
    double wallSeconds = 0.0;
    double elapsedSeconds = 0.0; // since Console::started

    double inputSeconds() const { return (double) inputSamples / sampleRate; }
    double outputSeconds() const { return (double) outputSamples / sampleRate; }
    double tailSeconds() const { return (double) (outputSamples - inputSamples) / sampleRate; }
    double sleptPercent() const { return outputSamples > 0 ? 100.0 * (double) sleptSamples / (double) outputSamples : 0.0; }
    static double factor (double audio, double wall) { return wall > 0.0 ? audio / wall : 0.0; }
    double realtimeFactor() const { return factor (outputSeconds(), wallSeconds); }
    double elapsedRealtimeFactor() const { return factor (outputSeconds(), elapsedSeconds); }
};

// Failures end the command (CommandFailure.h); an interrupt from the
// console stops it with nothing written.
RenderSummary render (const RenderJob& job, const Console& console);

} // namespace corvane::render
