/*
 * Runs one offline render. It opens the input, refuses names that overlap, plans the tail and the
 * automation against each other, and reserves every output as a PendingFile. It then feeds the
 * host whole buffers, one chunk at a time, writing the WAV and the spectrogram and measuring peak
 * and RMS as it goes. Nothing is written under a destination's name before the commits at the end.
 */
#include "RenderLoop.h"

#include "AudioInput.h"
#include "AutomationPlayer.h"
#include "AutomationSchedule.h"
#include "CommandFailure.h"
#include "MessageText.h"
#include "OfflineHost.h"
#include "PathChecks.h"
#include "PendingFile.h"
#include "ProgressLine.h"
#include "Spectrogram.h"
#include "SpectrogramPicture.h"
#include "TailDetector.h"
#include "WavOutput.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace corvane::render
{
namespace
{
// Audio is read and written in chunks of about this many samples, whatever
// the host buffer size, so that tiny buffers do not mean tiny file accesses.
constexpr int chunkSamples = 16384;

// Each extra output is checked against the input, the output and the other extra output, so that
// no two of the named files are one file.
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

std::unique_ptr<PendingFile> reserveIfNamed (const std::string& path)
{
    return path.empty() ? nullptr : PendingFile::reserve (path);
}

void writeState (const juce::MemoryBlock& state, const PendingFile& file)
{
    std::ofstream out (file.getTemporaryPath(), std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (state.getData()), (std::streamsize) state.getSize());
    // Closing first flushes the stream, so a write that fails only at the flush is still caught by
    // the check.
    out.close();
    if (! out)
        failPartWay ("cannot write " + inQuotes (file.getDestination()));
}

// Where automation may reach, for the message that refuses a time past it.
std::string renderEndText (const AudioInput& input, const RenderJob& job, std::int64_t end)
{
    const auto seconds = [&] (double s) { return fixed (s, 2) + " s"; };
    // Example: with end at 576000 samples, an input of 480000 samples at 48000 Hz and --tail 2,
    // the text reads "12.00 s (10.00 s input + 2.00 s --tail)".
    return "the end of the render at " + seconds ((double) end / input.sampleRate) + " (" + seconds ((double) input.length / input.sampleRate)
           + " input + " + (job.tailSeconds ? seconds (*job.tailSeconds) + " --tail)" : "at most " + seconds (TailDetector::maxAutoTailSeconds) + " tail)");
}

void printSummary (const RenderJob& job, const RenderSummary& summary, const Console& console)
{
    console.out << job.outputPath << ": " << fixed (summary.outputSeconds(), 2) << " s (" << fixed (summary.inputSeconds(), 2)
                << " s input + " << fixed (summary.tailSeconds(), 2) << " s tail) at " << rateText (summary.sampleRate)
                << " Hz, " << (job.floatOutput ? "32-bit float" : "24-bit") << ", peak " << formatDb (summary.peak) << ", RMS "
                << formatDb (summary.rms) << ", slept " << fixed (summary.sleptPercent(), 0) << "%, ";
    // The count of parameter changes is printed only when automation was given.
    if (! job.settings.automation.empty())
        console.out << summary.parameterChanges << (summary.parameterChanges == 1 ? " parameter change" : " parameter changes") << " applied, ";
    console.out << fixed (summary.elapsedRealtimeFactor(), 1)
                << "x realtime (wall clock, program start to output written)\n";
}
} // namespace

// Only the fields copied here come from the options. state, settings and printSummary are not set
// here.
RenderJob RenderJob::fromOptions (const RenderOptions& options)
{
    RenderJob job;
    job.inputPath = options.inputPath;
    job.outputPath = options.outputPath;
    job.spectrogramPath = options.spectrogramPath;
    job.saveStatePath = options.saveStatePath;
    job.seed = options.seed;
    job.blockSize = options.blockSize;
    job.tailSeconds = options.tailSeconds;
    job.floatOutput = options.floatOutput;
    return job;
}

RenderSummary render (const RenderJob& job, const Console& console)
{
    auto input = openAudioInput (job.inputPath);
    // The names are compared before any PendingFile is reserved, so a refused job creates no
    // temporary file.
    checkDistinct (job);

    const auto inputLength = input.length;
    TailDetector tail (input.sampleRate, inputLength, job.tailSeconds);
    // The tail's end bounds where automation may be scheduled. The tail is then told to keep going
    // until the last scheduled change.
    const AutomationSchedule automation (job.settings.automation, input.sampleRate, job.blockSize, tail.getEnd(),
                                         renderEndText (input, job, tail.getEnd()));
    tail.keepUntil (automation.lastChange());

    // Every output is reserved before the host is built, so a destination that cannot be written
    // is refused before any audio runs.
    auto pendingOutput = PendingFile::reserve (job.outputPath);
    auto pendingPicture = reserveIfNamed (job.spectrogramPath);
    auto pendingState = reserveIfNamed (job.saveStatePath);

    OfflineHost host;
    host.setInputChannels (input.numChannels);
    host.applySettings (job.state, job.settings, job.seed);
    host.prepare (input.sampleRate, job.blockSize);
    AutomationPlayer player (automation, host);

    const auto startTime = std::chrono::steady_clock::now();

    const int bitsPerSample = job.floatOutput ? 32 : 24;
    auto writer = createWavWriter (pendingOutput->getTemporaryPath(), job.outputPath, input.sampleRate, bitsPerSample);

    std::optional<Spectrogram> spectrogram;
    if (pendingPicture != nullptr)
        spectrogram.emplace (input.sampleRate);

    const int blockSize = job.blockSize;
    // The chunk is a whole number of host buffers, at least one. With 512-sample buffers that is
    // 32 × 512 = 16384 samples, with 5000-sample buffers 3 × 5000 = 15000, and with 20000-sample
    // buffers a single buffer of 20000.
    const int chunk = std::max (1, chunkSamples / blockSize) * blockSize;
    juce::AudioBuffer<float> inputChunk (input.numChannels, chunk);
    juce::AudioBuffer<float> outputChunk (2, chunk);
    juce::AudioBuffer<float> hostBuffer (2, blockSize);

    RenderSummary summary;
    summary.sampleRate = input.sampleRate;
    summary.inputSamples = inputLength;
    double sumOfSquares = 0.0;
    ProgressLine progress (console, (double) inputLength / input.sampleRate);

    for (juce::int64 position = 0; position < tail.getEnd();)
    {
        if (console.cancelled())
            stopInterrupted();

        // Whole host buffers always: the last one of the input is padded
        // with silence and the output cut where the render ends.
        inputChunk.clear();
        // Past the end of the input the read is skipped and the chunk stays silent, which feeds
        // the tail. The read length is clipped to what remains, so the rest of the last input
        // chunk is silence.
        if (position < inputLength
            && ! input.reader->read (&inputChunk, 0, (int) std::min<juce::int64> (chunk, inputLength - position), position, true, true))
            failPartWay ("reading " + inQuotes (job.inputPath) + " failed part-way");

        int produced = 0;
        for (int offset = 0; offset < chunk && position + produced < tail.getEnd(); offset += blockSize)
        {
            hostBuffer.clear();
            // The host buffer always has two channels, so a mono input leaves the second one
            // silent.
            for (int c = 0; c < input.numChannels; ++c)
                hostBuffer.copyFrom (c, 0, inputChunk, c, offset, blockSize);
            player.process (hostBuffer, position + produced);

            const float* left = hostBuffer.getReadPointer (0);
            const float* right = hostBuffer.getReadPointer (1);
            // keep trims the last buffer to the render's end: with 300 samples left and 512-sample
            // buffers, only 300 samples are measured and written.
            int keep = (int) std::min<juce::int64> (blockSize, tail.getEnd() - (position + produced));
            for (int i = 0; i < keep; ++i)
            {
                const double l = left[i], r = right[i];
                const double magnitude = std::max (std::abs (l), std::abs (r));
                summary.peak = std::max (summary.peak, magnitude);
                sumOfSquares += l * l + r * r;
                // The sample at which endsWith reports the end is the last one kept, and it is
                // counted in the peak and the RMS.
                if (tail.endsWith (position + produced + i, magnitude))
                {
                    keep = i + 1;
                    break;
                }
            }
            // Kept samples are packed one after another, so a trimmed buffer leaves no gap in
            // outputChunk.
            outputChunk.copyFrom (0, produced, hostBuffer, 0, 0, keep);
            outputChunk.copyFrom (1, produced, hostBuffer, 1, 0, keep);
            produced += keep;
        }

        if (! writer->writeFromAudioSampleBuffer (outputChunk, 0, produced))
            failPartWay ("writing " + inQuotes (job.outputPath) + " failed (is the disk full?)");
        if (spectrogram)
            spectrogram->addSamples (outputChunk.getReadPointer (0), outputChunk.getReadPointer (1), produced);

        position += produced;
        summary.outputSamples = position;
        // Past the input, the progress line shows time into the tail instead of a percentage.
        progress.update ((double) position / input.sampleRate, position > inputLength);
    }

    progress.finish();
    player.finish();
    summary.parameterChanges = player.getChangesApplied();
    summary.sleptSamples = host.sleptSamples();
    if (pendingState != nullptr)
        writeState (host.saveState(), *pendingState);
    writer.reset(); // completes the header and closes the file
    // Example: 48000 samples of 24-bit stereo need at least 48000 × 2 × 3 = 288000 bytes of sample
    // data, so a smaller file means writes were lost.
    const auto expectedBytes = (std::uintmax_t) summary.outputSamples * 2 * (std::uintmax_t) (bitsPerSample / 8);
    std::error_code sizeError;
    // On error, file_size returns the largest uintmax_t value, so the size test alone would pass;
    // sizeError is checked as well for that reason.
    if (std::filesystem::file_size (pendingOutput->getTemporaryPath(), sizeError) < expectedBytes || sizeError)
        failPartWay ("writing " + inQuotes (job.outputPath) + " failed (is the disk full?)");

    if (spectrogram)
        if (const auto error = writePng (drawSpectrogram (*spectrogram), pendingPicture->getTemporaryPath()); ! error.empty())
            failPartWay ("cannot write " + inQuotes (job.spectrogramPath) + ": " + error);

    // A cancel during the final writes still stops the render before any commit.
    if (console.cancelled())
        stopInterrupted();

    for (auto* pending : { pendingPicture.get(), pendingState.get(), pendingOutput.get() })
        if (pending != nullptr)
            pending->commit();

    // The RMS covers both channels together: the sum of squares holds 2 × outputSamples values,
    // and an empty render gives 0 instead of dividing by zero.
    summary.rms = summary.outputSamples > 0 ? std::sqrt (sumOfSquares / (2.0 * (double) summary.outputSamples)) : 0.0;
    const auto finished = std::chrono::steady_clock::now();
    summary.wallSeconds = std::chrono::duration<double> (finished - startTime).count();
    // Elapsed time counts from the console's start, so it includes everything before the render
    // loop.
    summary.elapsedSeconds = std::chrono::duration<double> (finished - console.started).count();

    // Float output keeps samples above 1.0, so only 24-bit output gets this warning.
    if (summary.peak > 1.0 && ! job.floatOutput)
        console.err << "warning: the output peaks at " << formatDb (summary.peak) << " and was clipped in 24 bits; --float keeps it\n";

    if (job.printSummary)
        printSummary (job, summary, console);
    return summary;
}

} // namespace corvane::render
