/*
 * Runs the demo. It writes a synthesised phrase as a 32-bit WAV in the demo directory, then
 * renders that phrase through each of the plug-in's programs in turn. Each program gets its own
 * WAV and spectrogram and one table row of peak, RMS, tail length and realtime factor. The
 * settings are resolved once and copied into every job, with only the program index changed.
 */
#include "Demo.h"

#include "CommandFailure.h"
#include "DemoPhrase.h"
#include "HostSetup.h"
#include "MessageText.h"
#include "OfflineHost.h"
#include "PendingFile.h"
#include "RenderLoop.h"
#include "WavOutput.h"

#include <filesystem>
#include <iomanip>

namespace corvane::render
{
namespace
{
namespace fs = std::filesystem;

constexpr int demoRate = 48000;

void writeDemoPhrase (const StereoSignal& phrase, const std::string& path)
{
    // The phrase is written to PendingFile's temporary path and moved into place by commit; a
    // failure before commit leaves no partial file.
    auto pending = PendingFile::reserve (path);
    {
        auto writer = createWavWriter (pending->getTemporaryPath(), path, phrase.sampleRate, 32);
        const float* channels[] = { phrase.left.data(), phrase.right.data() };
        if (! writer->writeFromFloatArrays (channels, 2, (int) phrase.left.size()))
            failPartWay ("writing " + inQuotes (path) + " failed (is the disk full?)");
    }
    pending->commit();
}
} // namespace

void runDemo (const RenderOptions& options, const Console& console)
{
    const fs::path directory (options.demoDirectory);
    std::error_code ec;
    // create_directories reports any failure through ec; is_directory then judges the outcome, so
    // an existing directory passes and a file at that path is refused.
    fs::create_directories (directory, ec);
    if (! fs::is_directory (directory))
        refuse ("cannot use " + inQuotes (options.demoDirectory) + " for the demo: "
                + (ec ? ec.message() : std::string ("it is not a directory")));

    OfflineHost names;
    const auto programNames = names.programNames();
    auto settings = resolveSettings (options, names);

    const auto phrasePath = (directory / "demo-phrase.wav").string();
    writeDemoPhrase (synthesiseDemoPhrase (demoRate), phrasePath);
    console.out << "demo phrase: " << phrasePath << "\n\n";

    // The name column is at least as wide as the word "preset".
    size_t nameWidth = 6;
    for (const auto& name : programNames)
        nameWidth = std::max (nameWidth, name.size() + 3);
    console.out << std::left << std::setw ((int) nameWidth) << "preset" << std::right << std::setw (11) << "peak dBFS"
                << std::setw (11) << "RMS dBFS" << std::setw (9) << "tail s" << std::setw (11) << "realtime" << "\n";

    for (size_t p = 0; p < programNames.size(); ++p)
    {
        // The index prefix keeps the files of two programs with the same name apart.
        const auto stem = (directory / (std::to_string (p) + "-" + programNames[p])).string();
        auto job = RenderJob::fromOptions (options);
        job.inputPath = phrasePath;
        job.outputPath = stem + ".wav";
        job.spectrogramPath = stem + ".png";
        job.settings = settings;
        job.settings.program = (int) p;
        // A fixed seed unless asked otherwise, so the demo is the same every time.
        job.seed = options.seed.value_or (1);
        // Each render's own summary is turned off; its figures go into the table row instead.
        job.printSummary = false;
        const auto summary = render (job, console);

        console.out << std::left << std::setw ((int) nameWidth) << (std::to_string (p) + "  " + programNames[p]) << std::right
                    << std::setw (11) << fixed (toDb (summary.peak), 1) << std::setw (11) << fixed (toDb (summary.rms), 1)
                    << std::setw (9) << fixed (summary.tailSeconds(), 2) << std::setw (10) << fixed (summary.realtimeFactor(), 0) << "x\n";
    }
    console.out << "\nrenders and spectrograms in " << options.demoDirectory << "\n";
}

} // namespace corvane::render
