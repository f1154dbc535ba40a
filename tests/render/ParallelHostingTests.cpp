// The renderer's threads as a host keeps them: plug-ins made and destroyed
// on the message thread for renders on worker threads, while the message
// thread delivers the processors' timer callbacks. Run in the process (the
// test's main thread is the message thread, as in corvane-render), and
// built under ThreadSanitizer as well, where any data race fails the run.
#include "Commands.h"
#include "MessageThread.h"
#include "OfflineHost.h"
#include "RenderTestSupport.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace corvane::render::test
{
namespace
{
// Work on `count` worker threads while the calling thread serves messages.
void onWorkers (int count, const std::function<void (int)>& work)
{
    std::atomic<int> running { count };
    std::vector<std::thread> workers;
    for (int i = 0; i < count; ++i)
        workers.emplace_back ([&, i]
        {
            work (i);
            --running;
        });
    serveMessagesUntil ([&] { return running == 0; }, [] {});
    for (auto& worker : workers)
        worker.join();
}

// A plug-in hosted on the calling thread, through a preset and a seed, fed
// a burst and its ringing; the output of both channels, one after the other.
// With `paced`, each block waits a millisecond, as an audio thread waits for
// its device, so that the plug-in's timer fires while it plays.
std::vector<float> hostAndPlay (int blocks, bool paced)
{
    OfflineHost host;
    ResolvedSettings settings;
    settings.program = 7;
    settings.values = { { 0, 0.8f }, { 8, 1.0f } };
    host.setInputChannels (2);
    host.applySettings (nullptr, settings, 5u);
    host.prepare (48000.0, 256);

    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (3);
    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        if (block < 8)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
        host.process (buffer);
        if (paced)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        for (int c = 0; c < 2; ++c)
            output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 256);
    }
    return output;
}

TEST (ParallelHosting, WorkersHaveTheirWorkDoneOnTheMessageThread)
{
    constexpr int workers = 4, calls = 20;
    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 }, failuresBack { 0 };
    onWorkers (workers, [&] (int)
    {
        for (int k = 0; k < calls; ++k)
        {
            callOnMessageThread ([&] { ++(juce::MessageManager::getInstance()->isThisTheMessageThread() ? onMessageThread : elsewhere); });
            try
            {
                callOnMessageThread ([] { throw std::runtime_error ("thrown there"); });
            }
            catch (const std::runtime_error& error)
            {
                failuresBack += std::string (error.what()) == "thrown there" ? 1 : 0;
            }
        }
    });
    EXPECT_EQ (onMessageThread, workers * calls);
    EXPECT_EQ (elsewhere, 0);
    EXPECT_EQ (failuresBack, workers * calls) << "an exception on the message thread must reach the caller";

    // On the message thread itself the work runs at once, without a message.
    bool ran = false;
    callOnMessageThread ([&] { ran = true; });
    EXPECT_TRUE (ran);
}

TEST (ParallelHosting, APluginOnAWorkerIsMadeAndDestroyedByTheMessageThread)
{
    // While the message thread serves nothing, a worker's plug-in can be
    // neither made nor destroyed: the worker waits for it.
    enum Stage
    {
        starting,
        made,
        mayDestroy,
        destroyed
    };
    std::atomic<int> stage { starting };
    std::thread worker ([&]
    {
        {
            OfflineHost host;
            stage = made;
            while (stage != mayDestroy)
                std::this_thread::yield();
        }
        stage = destroyed;
    });
    const auto stillWaiting = [&] (Stage next)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        return stage.load() < next;
    };

    EXPECT_TRUE (stillWaiting (made)) << "the plug-in was made without the message thread";
    serveMessagesUntil ([&] { return stage >= made; }, [] {});
    stage = mayDestroy;
    EXPECT_TRUE (stillWaiting (destroyed)) << "the plug-in was destroyed without the message thread";
    serveMessagesUntil ([&] { return stage == destroyed; }, [] {});
    worker.join();
}

TEST (ParallelHosting, PluginsOnWorkersPlayAsOnTheMessageThread)
{
    // The workers play for at least 170 ms, long enough for each processor's
    // timer (30 Hz) to fire on the message thread several times meanwhile.
    constexpr int blocks = 170;
    const auto reference = hostAndPlay (blocks, false);
    ASSERT_GT (peakOf ({ reference }), 0.01);

    std::vector<std::vector<float>> outputs (3);
    onWorkers ((int) outputs.size(), [&] (int i) { outputs[(size_t) i] = hostAndPlay (blocks, true); });
    for (const auto& output : outputs)
        EXPECT_TRUE (output == reference) << "a plug-in on a worker played differently";
}

TEST (ParallelHosting, FolderRenderInTheProcessGivesTheFilesOfOneJob)
{
    ScratchDirectory dir;
    std::vector<std::string> inputs;
    const struct
    {
        const char* name;
        int rate;
        double seconds;
    } files[] = { { "a.wav", 48000, 0.5 }, { "b.wav", 44100, 0.3 }, { "c.flac", 32000, 0.4 } };
    for (const auto& file : files)
    {
        inputs.push_back (dir / file.name);
        if (fs::path (file.name).extension() == ".flac")
            writeAudioFile (juce::FlacAudioFormat(), inputs.back(), testPhrase (file.rate, file.seconds), file.rate);
        else
            writeFloatWav (inputs.back(), testPhrase (file.rate, file.seconds), (std::uint32_t) file.rate);
    }

    const auto renderFolder = [&] (const char* jobs, const std::string& folder)
    {
        std::vector<std::string> arguments { "--preset", "3", "--seed", "8", "--tail", "0.3", "--spectrogram", "--save-state", "-j", jobs, "--out-dir", folder };
        arguments.insert (arguments.end(), inputs.begin(), inputs.end());
        const auto parsed = parseRenderOptions (arguments);
        EXPECT_TRUE (parsed.options) << parsed.error;
        std::ostringstream out, err;
        std::atomic<bool> cancel { false };
        const Console console { out, err, true, &cancel };
        EXPECT_EQ (corvane::render::runRenderer (*parsed.options, console), 0) << err.str();
        EXPECT_NE (out.str().find ("3 files, 3 rendered into " + folder + ": "), std::string::npos) << out.str();
    };
    renderFolder ("3", dir / "parallel");
    renderFolder ("1", dir / "one-by-one");

    for (const auto& input : inputs)
        for (const char* extension : { ".wav", ".png", ".state" })
        {
            const auto name = fs::path (input).stem().string() + extension;
            SCOPED_TRACE (name);
            const auto parallel = readBytes (dir / ("parallel/" + name));
            EXPECT_FALSE (parallel.empty());
            EXPECT_TRUE (parallel == readBytes (dir / ("one-by-one/" + name)));
        }
}

} // namespace
} // namespace corvane::render::test
