/*
 * Opens a stream on the temporary path and hands it to a stereo WAV writer; either failure is
 * reported through failPartWay, naming the destination.
 */
#include "WavOutput.h"

#include "CommandFailure.h"
#include "MessageText.h"

namespace corvane::render
{

std::unique_ptr<juce::AudioFormatWriter> createWavWriter (const std::string& temporaryPath, const std::string& destination,
                                                          double sampleRate, int bitsPerSample)
{
    auto stream = std::make_unique<juce::FileOutputStream> (juce::File (temporaryPath));
    if (! stream->openedOk())
        failPartWay ("cannot write " + inQuotes (destination) + ": " + stream->getStatus().getErrorMessage().toStdString());
    juce::WavAudioFormat wav;
    // The writer is asked for stereo output with no metadata and quality option 0.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, bitsPerSample, {}, 0));
    if (writer == nullptr)
        failPartWay ("cannot write " + inQuotes (destination) + " as a " + std::to_string (bitsPerSample) + "-bit WAV");
    stream.release(); // the writer owns it now
    return writer;
}

} // namespace corvane::render
