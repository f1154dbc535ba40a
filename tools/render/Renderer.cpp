/*
 * Carries out the parsed action against a plug-in instance made by the plug-in's own factory:
 * listing presets or parameters, rendering one file, or rendering a synthesised phrase through
 * every program. render is the core. It opens and checks the input, reserves each requested output
 * as a PendingFile, and sets up an OfflineHost in layout, state, preset, settings, seed and
 * prepare order. It then feeds whole host buffers through the plug-in chunk by chunk, writing the
 * WAV, feeding the spectrogram and accumulating peak and RMS. Outputs are committed only after all
 * writing and a size check pass, and every refusal or failure is thrown as a Failure that
 * runRenderer alone turns into a stderr line and an exit status.
 */
#include "Renderer.h"

#include "DemoPhrase.h"
#include "MessageText.h"
#include "PathChecks.h"
#include "PendingFile.h"
#include "Spectrogram.h"
#include "StateFile.h"

#include "processor/NumberText.h"
#include "processor/TarnwickCorvane.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

// The plug-in's factory, through which OfflineHost makes its instance the way a host would.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace corvane::render
{
namespace
{
namespace fs = std::filesystem;

// Thrown to end a command with a message; caught once, in runRenderer.
struct Failure
{
    // The process exit status this failure ends with, returned by runRenderer.
    int status;
    std::string message;
};

// refuse ends with the refused status, for input or options found wrong before audio runs.
// failPartWay ends with the part-way status, for reading or writing that fails once under way.
[[noreturn]] void refuse (std::string message) { throw Failure { exitRefused, std::move (message) }; }
[[noreturn]] void failPartWay (std::string message) { throw Failure { exitFailedPartWay, std::move (message) }; }

// The auto tail ends once the output has stayed below -90 dBFS for 100 ms,
// and after 30 s whatever happens (feedback at 1 rings for ever).
constexpr double silenceThreshold = 3.1622776e-5; // -90 dBFS
// At 48000 Hz this is 4800 samples in a row, and the 30 s cap below is 1440000 samples past the
// input.
constexpr double silenceSeconds = 0.1;
constexpr double maxAutoTailSeconds = 30.0;

// Audio is read and written in chunks of about this many samples, whatever
// the host buffer size, so that tiny buffers do not mean tiny file accesses.
constexpr int chunkSamples = 16384;

// A console without a cancel flag is never interrupted.
bool cancelled (const Console& console) { return console.cancel != nullptr && console.cancel->load(); }

//==============================================================================
// The plug-in as a host holds it: made by the plug-in's own factory, its
// bus layout chosen for the input, restored and set up before playback.
class OfflineHost
{
public:
    OfflineHost()
    {
        // made keeps ownership until the cast has succeeded, so a factory result of another type
        // is deleted as the throw unwinds. release comes only once processor holds the object, so
        // exactly one pointer deletes it.
        std::unique_ptr<juce::AudioProcessor> made (createPluginFilter());
        processor.reset (dynamic_cast<TarnwickCorvane*> (made.get()));
        if (processor == nullptr)
            throw Failure { exitFailedPartWay, "the plug-in factory did not make a TarnwickCorvane" };
        made.release();

        // The program-change guard after a restore protects a project from a
        // host re-selecting programs; our own --preset after --state is the
        // user's wish, so the renderer owns the clock and moves it past the guard.
        processor->setClock ([this] { return now; });
    }

    TarnwickCorvane& plugin() { return *processor; }

    // Indexed as --preset numbers them, in the order the listings print them.
    std::vector<std::string> programNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < processor->getNumPrograms(); ++i)
            names.push_back (processor->getProgramName (i).toStdString());
        return names;
    }

    std::vector<std::string> parameterNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < processor->getParameters().size(); ++i)
            names.push_back (processor->getParameterName (i).toStdString());
        return names;
    }

    // Mono or stereo in, always stereo out. A layout the plug-in refuses ends the command as a
    // part-way failure.
    void setInputChannels (int numChannels)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        if (! processor->setBusesLayout (layout))
            throw Failure { exitFailedPartWay, "the plug-in refused a " + std::string (numChannels == 1 ? "mono" : "stereo") + "-in, stereo-out layout" };
    }

    // State first, then the preset, then the settings in order, as asked.
    void applySettings (const std::vector<char>* state, const ResolvedSettings& settings, std::optional<std::uint32_t> seed)
    {
        if (state != nullptr)
        {
            processor->setStateInformation (state->data(), (int) state->size());
            // Advances the clock by the guard's length; this is the only place where now changes.
            now += TarnwickCorvane::programChangeGuardMs;
        }
        if (settings.program)
            processor->setCurrentProgram (*settings.program);
        // Settings go through setParameter one by one in command-line order, so a later value for
        // the same index replaces an earlier one.
        for (const auto& [index, value] : settings.values)
            processor->setParameter (index, value);
        // Reseeding comes after the state, the preset and the settings.
        if (seed)
            processor->reseed (*seed);
    }

    void prepare (double sampleRate, int blockSize)
    {
        // Marks the processor as non-realtime and records the rate and block size before
        // prepareToPlay, as a host does before playback.
        processor->setNonRealtime (true);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // Always called with the same empty MIDI buffer, kept as a member.
    void process (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); }

    ~OfflineHost()
    {
        // Runs even for hosts that were never prepared, such as the listings' instances.
        if (processor != nullptr)
            processor->releaseResources();
    }

private:
    std::unique_ptr<TarnwickCorvane> processor;
    juce::MidiBuffer midi;
    juce::uint32 now = 0;
};

//==============================================================================
struct InputFile
{
    // The reader stays open for the whole render, which reads the input through it chunk by chunk.
    std::unique_ptr<juce::AudioFormatReader> reader;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 length = 0;
};

InputFile openInput (const std::string& path)
{
    const auto name = inQuotes (path);
    // whyUnreadable is asked first, so a missing or unreadable path gets its own reason instead of
    // the generic format message below.
    if (auto reason = whyUnreadable (path); ! reason.empty())
        refuse ("cannot read " + name + ": " + reason);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    InputFile input;
    // A relative path is resolved against the current working directory.
    input.reader.reset (formats.createReaderFor (juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (path))));
    if (input.reader == nullptr)
        refuse (name + " is not a WAV, AIFF or FLAC file that can be read (unsupported or damaged)");

    input.numChannels = (int) input.reader->numChannels;
    input.sampleRate = input.reader->sampleRate;
    input.length = input.reader->lengthInSamples;
    if (input.numChannels < 1 || input.numChannels > 2)
        refuse (name + " has " + std::to_string (input.numChannels) + " channels: only mono and stereo files can be rendered");
    // Written as a negated range test so that a NaN rate, which fails every comparison, is refused
    // too.
    if (! (input.sampleRate >= TarnwickCorvane::minSampleRate && input.sampleRate <= TarnwickCorvane::maxSampleRate))
        refuse (name + " has a sample rate of " + rateText (input.sampleRate) + " Hz: the plug-in runs at "
                + std::to_string (TarnwickCorvane::minSampleRate) + " to " + std::to_string (TarnwickCorvane::maxSampleRate) + " Hz");
    if (input.length < 0)
        refuse (name + " is damaged: it gives a negative length");
    return input;
}

//==============================================================================
struct RenderJob
{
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
    juce::int64 inputSamples = 0, outputSamples = 0;
    double peak = 0.0, rms = 0.0;
    // The demo compares presets, so its table counts each render alone; a
    // user of one render waits for the whole program, so the summary does.
    double wallSeconds = 0.0;
    double elapsedSeconds = 0.0; // since Console::started

    double inputSeconds() const { return (double) inputSamples / sampleRate; }
    double outputSeconds() const { return (double) outputSamples / sampleRate; }
    double tailSeconds() const { return (double) (outputSamples - inputSamples) / sampleRate; }
    static double factor (double audio, double wall) { return wall > 0.0 ? audio / wall : 0.0; }
    double realtimeFactor() const { return factor (outputSeconds(), wallSeconds); }
    double elapsedRealtimeFactor() const { return factor (outputSeconds(), elapsedSeconds); }
};

// Draws one self-overwriting line on stderr while a render runs. The percentage is of the input's
// length, and the tail is shown as seconds past it.
class Progress
{
public:
    Progress (const Console& c, double total) : console (c), totalSeconds (total) {}

    void update (double doneSeconds, bool inTail)
    {
        if (! console.showProgress)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Short renders stay quiet; long ones update a few times a second.
        if (now - start < std::chrono::milliseconds (500) || now - lastShown < std::chrono::milliseconds (200))
            return;
        lastShown = now;
        shown = true;
        // Past the input the percentage would exceed 100, so the tail shows seconds beyond the
        // input instead. totalSeconds is floored at 1e-9 to keep an empty input from dividing by
        // zero.
        if (inTail)
            console.err << "\rrendering: tail " << fixed (doneSeconds - totalSeconds, 1) << " s\033[K" << std::flush;
        else
            console.err << "\rrendering: " << (int) (100.0 * doneSeconds / std::max (totalSeconds, 1e-9)) << "% ("
                        << fixed (doneSeconds, 1) << " of " << fixed (totalSeconds, 1) << " s)\033[K" << std::flush;
    }

    // Clears the progress line, so that what follows starts on a clean one.
    void finish()
    {
        // "\r" returns to the line's start and "\033[K" erases to its end.
        if (shown)
            console.err << "\r\033[K" << std::flush;
        shown = false;
    }

    // Also runs while a Failure unwinds, before runRenderer prints the message, so the message
    // starts on a clean line.
    ~Progress() { finish(); }

private:
    const Console& console;
    double totalSeconds;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), lastShown {};
    bool shown = false;
};

// An output that cannot be reserved is a refusal, since nothing has rendered yet.
std::unique_ptr<PendingFile> reserve (const std::string& path)
{
    std::string error;
    auto file = PendingFile::create (path, error);
    if (file == nullptr)
        refuse (error);
    return file;
}

// Refuses any two of input, output, spectrogram and saved state that name one file, asking
// isSameFile rather than comparing the strings. Empty optional paths are skipped.
void checkDistinct (const RenderJob& job)
{
    if (isSameFile (job.inputPath, job.outputPath))
        refuse ("OUT " + inQuotes (job.outputPath) + " is the input file: rendering would overwrite it");

    const std::vector<std::pair<const char*, std::string>> others { { "--spectrogram", job.spectrogramPath },
                                                                    { "--save-state", job.saveStatePath } };
    for (const auto& [option, path] : others)
    {
        if (path.empty())
            continue;
        if (isSameFile (path, job.inputPath))
            refuse (std::string (option) + " " + inQuotes (path) + " is the input file");
        if (isSameFile (path, job.outputPath))
            refuse (std::string (option) + " " + inQuotes (path) + " is the output file");
    }
    if (! job.spectrogramPath.empty() && ! job.saveStatePath.empty() && isSameFile (job.spectrogramPath, job.saveStatePath))
        refuse ("--spectrogram and --save-state name the same file");
}

RenderSummary render (const RenderJob& job, const Console& console)
{
    // Everything that can be refused is checked before any audio runs.
    auto input = openInput (job.inputPath);
    checkDistinct (job);

    // Reserved after the refusal checks and before the host is built; the named files appear only
    // when committed at the end.
    auto pendingOutput = reserve (job.outputPath);
    auto pendingPicture = job.spectrogramPath.empty() ? nullptr : reserve (job.spectrogramPath);
    auto pendingState = job.saveStatePath.empty() ? nullptr : reserve (job.saveStatePath);

    // Set up in the order a host uses: bus layout, then state, preset, settings and seed, then
    // prepare at the input's rate.
    OfflineHost host;
    host.setInputChannels (input.numChannels);
    host.applySettings (job.state, job.settings, job.seed);
    host.prepare (input.sampleRate, job.blockSize);

    // Wall time counts from here, so it excludes opening the input and preparing the plug-in.
    const auto startTime = std::chrono::steady_clock::now();

    // The state is taken once the settings are applied and written to its temporary path; it
    // becomes the named file only in the commits at the end.
    if (pendingState != nullptr)
    {
        juce::MemoryBlock state;
        host.plugin().getStateInformation (state);
        std::ofstream file (pendingState->getTemporaryPath(), std::ios::binary | std::ios::trunc);
        file.write (static_cast<const char*> (state.getData()), (std::streamsize) state.getSize());
        file.close();
        if (! file)
            failPartWay ("cannot write " + inQuotes (job.saveStatePath));
    }

    const int bitsPerSample = job.floatOutput ? 32 : 24;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        // If the writer cannot be made, stream still owns the file stream and closes it as the
        // failure unwinds. release happens only once the writer holds it.
        auto stream = std::make_unique<juce::FileOutputStream> (juce::File (pendingOutput->getTemporaryPath()));
        if (! stream->openedOk())
            failPartWay ("cannot write " + inQuotes (job.outputPath) + ": " + stream->getStatus().getErrorMessage().toStdString());
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), input.sampleRate, 2, bitsPerSample, {}, 0));
        if (writer == nullptr)
            failPartWay ("cannot write " + inQuotes (job.outputPath) + " as a " + std::to_string (bitsPerSample) + "-bit WAV");
        stream.release(); // the writer owns it now
    }

    std::optional<Spectrogram> spectrogram;
    if (pendingPicture != nullptr)
        spectrogram.emplace (input.sampleRate);

    const int blockSize = job.blockSize;
    // A whole number of host buffers near chunkSamples: a block of 512 gives 32 buffers (16384
    // samples), 1000 gives 16000, and 65536, being above chunkSamples, gives one buffer of 65536.
    const int chunk = std::max (1, chunkSamples / blockSize) * blockSize;
    juce::AudioBuffer<float> inputChunk (input.numChannels, chunk);
    juce::AudioBuffer<float> outputChunk (2, chunk);
    juce::AudioBuffer<float> hostBuffer (2, blockSize);

    const auto inputLength = input.length;
    // -1 marks an automatic tail; --tail 2.5 at 44100 Hz gives 110250 samples.
    const auto explicitTail = job.tailSeconds ? (juce::int64) std::llround (*job.tailSeconds * input.sampleRate) : -1;
    const auto maxTail = (juce::int64) std::llround (maxAutoTailSeconds * input.sampleRate);
    const auto quietNeeded = (juce::int64) std::llround (silenceSeconds * input.sampleRate);
    // The length is known in advance with --tail; otherwise the tail decides.
    juce::int64 endSample = explicitTail >= 0 ? inputLength + explicitTail : inputLength + maxTail;
    juce::int64 quietRun = 0;

    RenderSummary summary;
    summary.sampleRate = input.sampleRate;
    summary.inputSamples = inputLength;
    double sumOfSquares = 0.0;
    Progress progress (console, (double) inputLength / input.sampleRate);

    for (juce::int64 position = 0; position < endSample;)
    {
        // Checked once per chunk; throwing here leaves the pending files uncommitted.
        if (cancelled (console))
            throw Failure { exitInterrupted, "interrupted: the unfinished output was discarded" };

        // Whole host buffers always: the last one of the input is padded
        // with silence and the output cut where the render ends.
        inputChunk.clear();
        // Only the part of the chunk still inside the input is read. The rest, and every chunk
        // past the input, stays cleared, which makes the silent tail.
        if (position < inputLength
            && ! input.reader->read (&inputChunk, 0, (int) std::min<juce::int64> (chunk, inputLength - position), position, true, true))
            failPartWay ("reading " + inQuotes (job.inputPath) + " failed part-way");

        int produced = 0;
        // Stops early once endSample is reached, so the last chunk may hold fewer buffers.
        for (int offset = 0; offset < chunk && position + produced < endSample; offset += blockSize)
        {
            hostBuffer.clear();
            // Only the input's channels are copied. For a mono input channel 1 stays cleared; the
            // buffer has two channels for the stereo output.
            for (int c = 0; c < input.numChannels; ++c)
                hostBuffer.copyFrom (c, 0, inputChunk, c, offset, blockSize);
            host.process (hostBuffer);

            const float* left = hostBuffer.getReadPointer (0);
            const float* right = hostBuffer.getReadPointer (1);
            // Cuts the last buffer at the render's end: with endSample 1000, position 0 and
            // produced 512, 488 of the 512 samples are kept.
            int keep = (int) std::min<juce::int64> (blockSize, endSample - (position + produced));
            for (int i = 0; i < keep; ++i)
            {
                const juce::int64 sample = position + produced + i;
                const double l = left[i], r = right[i];
                const double magnitude = std::max (std::abs (l), std::abs (r));
                summary.peak = std::max (summary.peak, magnitude);
                // Both channels go into one sum, so the RMS below is taken over 2 × outputSamples
                // values.
                sumOfSquares += l * l + r * r;

                // After the input, the output is the reverb's alone.
                if (explicitTail < 0 && sample >= inputLength)
                {
                    // Counts consecutive tail samples below the threshold and resets on any louder
                    // one; this applies to the automatic tail only.
                    quietRun = magnitude < silenceThreshold ? quietRun + 1 : 0;
                    if (quietRun >= quietNeeded)
                    {
                        // The render ends on the sample that completes the quiet run: at 48000 Hz
                        // the 4800th quiet sample in a row is the last one written. Shrinking
                        // endSample also stops the buffer loop above.
                        endSample = sample + 1;
                        keep = i + 1;
                        break;
                    }
                }
            }
            outputChunk.copyFrom (0, produced, hostBuffer, 0, 0, keep);
            outputChunk.copyFrom (1, produced, hostBuffer, 1, 0, keep);
            produced += keep;
        }

        // Only the produced samples are written, so a short last chunk leaves no stale samples in
        // the file.
        if (! writer->writeFromAudioSampleBuffer (outputChunk, 0, produced))
            failPartWay ("writing " + inQuotes (job.outputPath) + " failed (is the disk full?)");
        if (spectrogram)
            spectrogram->addSamples (outputChunk.getReadPointer (0), outputChunk.getReadPointer (1), produced);

        position += produced;
        summary.outputSamples = position;
        // Reported as tail only once position is past the input.
        progress.update ((double) position / input.sampleRate, position > inputLength);
    }

    progress.finish();
    writer.reset(); // completes the header and closes the file
    // The WAV's sample data alone: 48000 stereo samples at 24 bits are 288000 bytes, so a smaller
    // file was cut short. file_size returns its largest value on error, which would pass the size
    // test, so sizeError is tested as well.
    const auto expectedBytes = (std::uintmax_t) summary.outputSamples * 2 * (std::uintmax_t) (bitsPerSample / 8);
    std::error_code sizeError;
    if (fs::file_size (pendingOutput->getTemporaryPath(), sizeError) < expectedBytes || sizeError)
        failPartWay ("writing " + inQuotes (job.outputPath) + " failed (is the disk full?)");

    if (spectrogram)
        if (const auto error = writePng (spectrogram->createImage(), pendingPicture->getTemporaryPath()); ! error.empty())
            failPartWay ("cannot write " + inQuotes (job.spectrogramPath) + ": " + error);

    // Checked again after the last writes, so an interrupt that arrived while the file or picture
    // was being finished still leaves nothing committed.
    if (cancelled (console))
        throw Failure { exitInterrupted, "interrupted: the unfinished output was discarded" };

    // The WAV is committed last, after the picture and the state.
    for (auto* pending : { pendingPicture.get(), pendingState.get(), pendingOutput.get() })
        if (pending != nullptr)
            if (const auto error = pending->commit(); ! error.empty())
                failPartWay (error);

    // Root mean square over both channels: a sumOfSquares of 96 over 48 stereo samples gives
    // sqrt(96 / 96) = 1. No output gives 0.
    summary.rms = summary.outputSamples > 0 ? std::sqrt (sumOfSquares / (2.0 * (double) summary.outputSamples)) : 0.0;
    const auto finished = std::chrono::steady_clock::now();
    summary.wallSeconds = std::chrono::duration<double> (finished - startTime).count();
    summary.elapsedSeconds = std::chrono::duration<double> (finished - console.started).count();

    // Only the integer format clips; 32-bit float keeps values above full scale.
    if (summary.peak > 1.0 && ! job.floatOutput)
        console.err << "warning: the output peaks at " << formatDb (summary.peak) << " and was clipped in 24 bits; --float keeps it\n";

    // The demo turns this off and prints its own table from the returned summary.
    if (job.printSummary)
        console.out << job.outputPath << ": " << fixed (summary.outputSeconds(), 2) << " s (" << fixed (summary.inputSeconds(), 2)
                    << " s input + " << fixed (summary.tailSeconds(), 2) << " s tail) at " << rateText (input.sampleRate)
                    << " Hz, " << (job.floatOutput ? "32-bit float" : "24-bit") << ", peak " << formatDb (summary.peak) << ", RMS "
                    << formatDb (summary.rms) << ", " << fixed (summary.elapsedRealtimeFactor(), 1)
                    << "x realtime (wall clock, program start to output written)\n";
    return summary;
}

//==============================================================================
ResolvedSettings resolve (const RenderOptions& options, OfflineHost& host)
{
    // Names are resolved against a host instance's own program and parameter lists, and a failure
    // is a refusal.
    auto result = resolveNames (options, host.programNames(), host.parameterNames());
    if (! result.settings)
        refuse (result.error);
    return *result.settings;
}

// Absent without --state; otherwise the file's bytes, with any read error turned into a refusal.
std::optional<std::vector<char>> loadState (const RenderOptions& options)
{
    if (options.statePath.empty())
        return std::nullopt;
    auto result = readStateFile (options.statePath);
    if (! result.error.empty())
        refuse (result.error);
    return std::move (result.data);
}

void listPresets (Console& console)
{
    OfflineHost host;
    const auto names = host.programNames();
    // Each index is the number --preset accepts.
    for (size_t i = 0; i < names.size(); ++i)
        console.out << i << "  " << names[i] << "\n";
}

// Shows the values as they stand after state, preset and settings, with no seed and no audio. The
// name column is as wide as the longest name, and at least the four letters of its heading.
void listParameters (const RenderOptions& options, Console& console)
{
    OfflineHost host;
    const auto settings = resolve (options, host);
    const auto state = loadState (options);
    host.applySettings (state ? &*state : nullptr, settings, std::nullopt);

    auto& plugin = host.plugin();
    const auto names = host.parameterNames();
    size_t width = 4;
    for (const auto& name : names)
        width = std::max (width, name.size());

    console.out << std::left << std::setw ((int) width) << "name" << "  default  current\n";
    for (size_t i = 0; i < names.size(); ++i)
        console.out << std::left << std::setw ((int) width) << names[i] << "  " << std::setw (7)
                    << NumberText::twoDecimals (plugin.getParameterDefaultValue ((int) i)).toStdString() << "  "
                    << plugin.getParameterText ((int) i).toStdString() << "\n";
}

// Written through a PendingFile as 32-bit float. The inner block destroys the writer, which
// finishes and closes the file, before the commit makes it visible.
void writeDemoPhrase (const StereoSignal& phrase, const std::string& path)
{
    auto pending = reserve (path);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (juce::File (pending->getTemporaryPath()));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (stream->openedOk() ? wav.createWriterFor (stream.get(), phrase.sampleRate, 2, 32, {}, 0) : nullptr);
        if (writer == nullptr)
            failPartWay ("cannot write " + inQuotes (path));
        stream.release();
        const float* channels[] = { phrase.left.data(), phrase.right.data() };
        if (! writer->writeFromFloatArrays (channels, 2, (int) phrase.left.size()))
            failPartWay ("writing " + inQuotes (path) + " failed (is the disk full?)");
    }
    if (const auto error = pending->commit(); ! error.empty())
        failPartWay (error);
}

// Writes the phrase once, then renders it through each program in turn, that program replacing any
// --preset. Each render has its own host and spectrogram, and --state is not applied.
void runDemo (const RenderOptions& options, Console& console)
{
    constexpr int demoRate = 48000;
    const fs::path directory (options.demoDirectory);
    std::error_code ec;
    // Its error is reported only when the path is still not a directory afterwards, so an existing
    // directory is fine.
    fs::create_directories (directory, ec);
    if (! fs::is_directory (directory))
        refuse ("cannot use " + inQuotes (options.demoDirectory) + " for the demo: "
                + (ec ? ec.message() : std::string ("it is not a directory")));

    // Used only for the program names and to resolve --set; each render makes its own host.
    OfflineHost names;
    const auto programNames = names.programNames();
    auto settings = resolve (options, names);

    const auto phrasePath = (directory / "demo-phrase.wav").string();
    writeDemoPhrase (synthesiseDemoPhrase (demoRate), phrasePath);
    console.out << "demo phrase: " << phrasePath << "\n\n";

    size_t nameWidth = 6;
    for (const auto& name : programNames)
        nameWidth = std::max (nameWidth, name.size() + 3);
    console.out << std::left << std::setw ((int) nameWidth) << "preset" << std::right << std::setw (11) << "peak dBFS"
                << std::setw (11) << "RMS dBFS" << std::setw (9) << "tail s" << std::setw (11) << "realtime" << "\n";

    for (size_t p = 0; p < programNames.size(); ++p)
    {
        // Each render is named after its number and program name, as NUMBER-NAME.wav and
        // NUMBER-NAME.png in the directory.
        const auto stem = (directory / (std::to_string (p) + "-" + programNames[p])).string();
        RenderJob job;
        job.inputPath = phrasePath;
        job.outputPath = stem + ".wav";
        job.spectrogramPath = stem + ".png";
        job.settings = settings;
        job.settings.program = (int) p;
        // A fixed seed unless asked otherwise, so the demo is the same every time.
        job.seed = options.seed.value_or (1);
        job.blockSize = options.blockSize;
        job.tailSeconds = options.tailSeconds;
        job.floatOutput = options.floatOutput;
        job.printSummary = false;
        const auto summary = render (job, console);

        // The realtime column is 10 wide plus its "x", matching the heading's width of 11.
        console.out << std::left << std::setw ((int) nameWidth) << (std::to_string (p) + "  " + programNames[p]) << std::right
                    << std::setw (11) << fixed (toDb (summary.peak), 1) << std::setw (11) << fixed (toDb (summary.rms), 1)
                    << std::setw (9) << fixed (summary.tailSeconds(), 2) << std::setw (10) << fixed (summary.realtimeFactor(), 0) << "x\n";
    }
    console.out << "\nrenders and spectrograms in " << options.demoDirectory << "\n";
}

void renderFile (const RenderOptions& options, Console& console)
{
    OfflineHost names;
    RenderJob job;
    job.settings = resolve (options, names);
    const auto state = loadState (options);
    // Points into state, which outlives the render because both live until this function returns.
    job.state = state ? &*state : nullptr;
    job.inputPath = options.inputPath;
    job.outputPath = options.outputPath;
    job.spectrogramPath = options.spectrogramPath;
    job.saveStatePath = options.saveStatePath;
    job.seed = options.seed;
    job.blockSize = options.blockSize;
    job.tailSeconds = options.tailSeconds;
    job.floatOutput = options.floatOutput;
    render (job, console);
}
} // namespace

// Every Failure thrown by the actions is caught here: its message is printed on stderr after the
// program's name, and its status is returned.
int runRenderer (const RenderOptions& options, Console& console)
{
    try
    {
        switch (options.action)
        {
            case RenderOptions::Action::help: console.out << usageText(); break;
            case RenderOptions::Action::listPresets: listPresets (console); break;
            case RenderOptions::Action::listParameters: listParameters (options, console); break;
            case RenderOptions::Action::demo: runDemo (options, console); break;
            case RenderOptions::Action::render: renderFile (options, console); break;
        }
    }
    catch (const Failure& failure)
    {
        console.err << "corvane-render: " << failure.message << "\n";
        return failure.status;
    }
    return exitDone;
}

} // namespace corvane::render
