/*
 * Shared helpers for the renderer's tests. Each test gets its own ScratchDirectory and writes its
 * inputs with writeFloatWav or writeAudioFile, usually from testPhrase. It runs the executable
 * through RendererProcess or runRenderer and reads the results back with readAudio or readBytes.
 * The child's stdout and stderr go to files in the system temp directory, outside any scratch
 * directory, so listing() never sees them. testPhrase is seeded, so equal arguments give equal
 * samples and renders can be compared byte for byte.
 */
#pragma once

// Shared by the renderer's tests: a scratch directory, test signals written
// as WAV files of any rate and channel count, the renderer run as a child
// process, and its output read back; the plug-in's parameter facts.

#include "ParameterFacts.h"

#include "processor/TarnwickCorvane.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvane::render::test
{
namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class ScratchDirectory
{
public:
    ScratchDirectory()
    {
        // One counter for every instance; together with the process id it keeps paths distinct
        // within this process and from other test processes running at the same time.
        static int counter = 0;
        path = fs::temp_directory_path() / ("corvane-render-test-" + std::to_string (::getpid()) + "-" + std::to_string (++counter));
        // Clears anything left under the same name by an earlier process that had the same id, so
        // each test starts with an empty directory.
        fs::remove_all (path);
        fs::create_directories (path);
    }
    ~ScratchDirectory() { fs::remove_all (path); }

    std::string operator/ (const std::string& name) const { return (path / name).string(); }
    const fs::path& get() const { return path; }

    // Every name below the directory, for "nothing appeared" checks.
    std::set<std::string> listing() const
    {
        std::set<std::string> names;
        // Names are relative to the directory, so a file in a subdirectory shows as e.g.
        // "out/0.wav", and the subdirectory itself as "out".
        for (const auto& entry : fs::recursive_directory_iterator (path))
            names.insert (fs::relative (entry.path(), path).string());
        return names;
    }

private:
    fs::path path;
};

using Channels = std::vector<std::vector<float>>;

// A WAV file of 32-bit float samples, written by hand so that any rate and
// channel count can be made (including the ones the renderer must refuse).
inline void writeFloatWav (const std::string& path, const Channels& channels, std::uint32_t sampleRate)
{
    // Every channel is taken to be as long as the first; with no channels the header describes
    // zero frames.
    const auto numChannels = (std::uint16_t) channels.size();
    const auto frames = (std::uint32_t) (channels.empty() ? 0 : channels[0].size());
    // Example: one second of stereo at 48000 Hz is 48000 frames × 2 channels × 4 bytes = 384000
    // data bytes.
    const std::uint32_t dataBytes = frames * numChannels * 4;

    std::ofstream out (path, std::ios::binary);
    // Both helpers write the least significant byte first, as RIFF requires.
    const auto u32 = [&] (std::uint32_t v) { for (int i = 0; i < 4; ++i) out.put ((char) ((v >> (8 * i)) & 0xff)); };
    const auto u16 = [&] (std::uint16_t v) { out.put ((char) (v & 0xff)); out.put ((char) (v >> 8)); };
    out.write ("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE" (4) + fmt chunk header and body (8
    // + 16) + data chunk header (8) = 36, plus the samples.
    u32 (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    u32 (16);
    u16 (3); // IEEE float
    u16 (numChannels);
    u32 (sampleRate);
    // Byte rate, then block align: for the stereo example, 384000 bytes per second and 8 bytes per
    // frame.
    u32 (sampleRate * numChannels * 4);
    u16 ((std::uint16_t) (numChannels * 4));
    u16 (32);
    out.write ("data", 4);
    u32 (dataBytes);
    // Samples are interleaved frame by frame, and each float is copied in the host's byte order.
    for (std::uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : channels)
            out.write (reinterpret_cast<const char*> (&channel[i]), 4);
}

// 24-bit samples in any container the toolkit writes (WAV, AIFF, FLAC).
inline void writeAudioFile (juce::AudioFormat&& format, const std::string& path, const Channels& channels, int sampleRate)
{
    auto stream = std::make_unique<juce::FileOutputStream> (juce::File (path));
    // A null writer means the format cannot take this rate or channel count; the ASSERT then
    // returns before release(), so the unique_ptr still deletes the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, (unsigned) channels.size(), 24, {}, 0));
    ASSERT_NE (writer, nullptr) << path;
    // A writer that was created owns its stream, so the unique_ptr must let go of it here or the
    // stream would be deleted twice.
    stream.release();
    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back (channel.data());
    // The length comes from the first channel, and the file is finished when the writer is
    // destroyed at the end of the function.
    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels.at (0).size()));
}

// One second of a test phrase: a decaying chord and a noise burst, with
// different material on the two sides.
inline Channels testPhrase (int sampleRate = 48000, double seconds = 1.0)
{
    const auto length = (size_t) (seconds * sampleRate);
    Channels channels (2, std::vector<float> (length));
    // A fixed seed makes every call produce identical noise, so inputs written separately can
    // still give byte-identical renders.
    juce::Random random (17);
    for (size_t i = 0; i < length; ++i)
    {
        const double t = (double) i / sampleRate;
        // Two partials at 220 and 277.2 Hz, each at most 0.2, fading by a factor of e^-3 each
        // second.
        const double chord = 0.2 * (std::sin (2 * M_PI * 220 * t) + std::sin (2 * M_PI * 277.2 * t)) * std::exp (-3 * t);
        // The burst lasts 20 ms, from 0.5 s to 0.52 s, which is 960 samples at 48 kHz, with noise
        // within ±0.25.
        const double burst = (t > 0.5 && t < 0.52) ? 0.5 : 0.0;
        // Each side draws its own random value on every sample, so the two bursts differ; outside
        // the burst the value is drawn anyway and multiplied by zero.
        channels[0][i] = (float) (chord + burst * (random.nextFloat() - 0.5f));
        channels[1][i] = (float) (0.7 * chord + burst * (random.nextFloat() - 0.5f));
    }
    return channels;
}

struct AudioFile
{
    int numChannels = 0, bitsPerSample = 0;
    bool isFloat = false;
    double sampleRate = 0.0;
    Channels channels;
    size_t length() const { return channels.empty() ? 0 : channels[0].size(); }
};

inline AudioFile readAudio (const std::string& path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
    AudioFile file;
    // The reader is null when no registered format recognises the file; the failure is recorded
    // without stopping the test, and an empty AudioFile of length 0 is returned.
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << path;
        return file;
    }
    file.numChannels = (int) reader->numChannels;
    file.bitsPerSample = (int) reader->bitsPerSample;
    file.isFloat = reader->usesFloatingPointData;
    file.sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> buffer (file.numChannels, (int) reader->lengthInSamples);
    // The whole file is read at once as float samples, whatever its bit depth.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    for (int c = 0; c < file.numChannels; ++c)
        file.channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return file;
}

inline std::string readBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    // A missing or unreadable file gives an empty string.
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

inline void writeBytes (const std::string& path, const std::string& bytes)
{
    std::ofstream out (path, std::ios::binary);
    out << bytes;
}

struct RunResult
{
    // Stays -1 unless a child was waited for; otherwise it holds the exit code, or 128 plus the
    // signal number.
    int status = -1;
    std::string out, err;
};

// The built corvane-render started with `arguments`, stdout and stderr going
// to files; finish() waits for it.
class RendererProcess
{
public:
    explicit RendererProcess (const std::vector<std::string>& arguments)
    {
        static int counter = 0;
        // Capture files live in the temp directory rather than a scratch directory, so they cannot
        // disturb "nothing appeared" checks.
        const auto base = fs::temp_directory_path() / ("corvane-render-run-" + std::to_string (::getpid()) + "-" + std::to_string (++counter));
        outPath = base.string() + ".out";
        errPath = base.string() + ".err";

        std::vector<std::string> words { CORVANE_RENDER_EXECUTABLE };
        words.insert (words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // argv points into `words`, which outlives the posix_spawn call.
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The path is used as given, with no PATH search. If the spawn fails, pid stays -1 and
        // finish() returns status -1.
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~RendererProcess()
    {
        // Reaps a child that was never finished so that no zombie remains; its output is read and
        // thrown away.
        if (pid > 0)
            finish();
    }

    pid_t getPid() const { return pid; }

    RunResult finish()
    {
        RunResult result;
        if (pid > 0)
        {
            int status = 0;
            ::waitpid (pid, &status, 0);
            // A child killed by SIGINT gives 128 + 2 = 130, the status a shell reports, which the
            // interrupt tests expect.
            result.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            pid = -1;
        }
        result.out = readBytes (outPath);
        result.err = readBytes (errPath);
        fs::remove (outPath);
        fs::remove (errPath);
        return result;
    }

private:
    pid_t pid = -1;
    std::string outPath, errPath;
};

inline RunResult runRenderer (const std::vector<std::string>& arguments)
{
    return RendererProcess (arguments).finish();
}

// The plug-in's own, made on first use (the processor needs the toolkit).
inline const std::vector<ParameterFacts>& pluginParameterFacts()
{
    // A static local, so it is built once on the first call and every later call returns the same
    // vector.
    static const auto facts = [] {
        TarnwickCorvane processor;
        return readParameterFacts (processor);
    }();
    return facts;
}

inline double peakOf (const Channels& channels)
{
    // The largest absolute sample over all channels; 0 when there are no samples.
    double peak = 0.0;
    for (const auto& channel : channels)
        for (const float s : channel)
            peak = std::max (peak, (double) std::abs (s));
    return peak;
}

} // namespace corvane::render::test
