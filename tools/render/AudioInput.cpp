/*
 * Opens the file named on the command line through the toolkit's basic format readers and checks
 * it before any render starts. The file must be readable, have one or two channels, have a sample
 * rate within the plug-in's range and have a non-negative length. Each failed check refuses the
 * command with a message that names the file in quotes. On success the open reader moves out
 * inside the returned AudioInput.
 */
#include "AudioInput.h"

#include "CommandFailure.h"
#include "MessageText.h"
#include "PathChecks.h"

#include "processor/TarnwickCorvane.h"

namespace corvane::render
{

AudioInput openAudioInput (const std::string& path)
{
    const auto name = inQuotes (path);
    if (auto reason = whyUnreadable (path); ! reason.empty())
        refuse ("cannot read " + name + ": " + reason);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    AudioInput input;
    // A relative path is taken from the current working directory; a null reader here means none
    // of the registered formats accepted the file.
    input.reader.reset (formats.createReaderFor (juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (path))));
    if (input.reader == nullptr)
        refuse (name + " is not a WAV, AIFF or FLAC file that can be read (unsupported or damaged)");

    input.numChannels = (int) input.reader->numChannels;
    input.sampleRate = input.reader->sampleRate;
    input.length = input.reader->lengthInSamples;
    if (input.numChannels < 1 || input.numChannels > 2)
        refuse (name + " has " + std::to_string (input.numChannels) + " channels: only mono and stereo files can be rendered");
    // Written as a negated range test so that a NaN rate, which fails both comparisons, is refused
    // as well.
    if (! (input.sampleRate >= TarnwickCorvane::minSampleRate && input.sampleRate <= TarnwickCorvane::maxSampleRate))
        refuse (name + " has a sample rate of " + rateText (input.sampleRate) + " Hz: the plug-in runs at "
                + std::to_string (TarnwickCorvane::minSampleRate) + " to " + std::to_string (TarnwickCorvane::maxSampleRate) + " Hz");
    if (input.length < 0)
        refuse (name + " is damaged: it gives a negative length");
    return input;
}

} // namespace corvane::render
