// When the changes of --at and --ramp fall, in samples: times in their
// forms, ramps through the host buffer boundaries, changes at one sample in
// command-line order, and the times a render cannot reach.
#include "AutomationSchedule.h"
#include "CommandFailure.h"
#include "RenderOptions.h"
#include "RenderTestSupport.h"

#include "processor/TarnwickCorvane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::render
{
namespace
{
using Words = std::vector<std::string>;

const std::vector<ParameterFacts>& parameters() { return test::pluginParameterFacts(); }

// Treats the words as a whole command line, after two placeholder paths the parser needs, and
// returns its resolved automation. On a parse or resolve error the EXPECT fails the test and an
// empty list comes back, so the test goes on with no changes.
std::vector<ResolvedAutomation> automationOf (Words words)
{
    words.insert (words.end(), { "in.wav", "out.wav" });
    const auto parsed = parseRenderOptions (words);
    EXPECT_TRUE (parsed.options) << parsed.error;
    const auto resolved = parsed.options ? resolveNames (*parsed.options, {}, parameters()) : ResolveResult {};
    EXPECT_TRUE (resolved.settings) << resolved.error;
    return resolved.settings ? resolved.settings->automation : std::vector<ResolvedAutomation> {};
}

struct Point
{
    std::int64_t sample;
    std::vector<ParameterChange> changes;
};

// The whole schedule, walked as the player walks it.
std::vector<Point> walk (const AutomationSchedule& schedule)
{
    std::vector<Point> points;
    // nextChangeFrom counts its own argument as a candidate (a change at sample 0 is found from
    // 0). Each search therefore starts one past the point just found, or the walk would return
    // that point forever. The walk ends when no later change exists.
    for (auto sample = schedule.nextChangeFrom (0); sample; sample = schedule.nextChangeFrom (*sample + 1))
        points.push_back ({ *sample, schedule.changesAt (*sample) });
    return points;
}

std::vector<std::int64_t> samplesOf (const std::vector<Point>& points)
{
    std::vector<std::int64_t> samples;
    for (const auto& point : points)
        samples.push_back (point.sample);
    return samples;
}

constexpr double rate = 48000.0;
// 2^30 samples, about 6.2 hours at 48 kHz: an end that no time in these tests reaches.
constexpr std::int64_t farAway = 1 << 30;

// Each form is scaled by its rate and rounded to the nearest sample. At 44100 Hz, 250MS is 11025
// and 0.3333333 s is 14699.9985, giving 14700. At 48 kHz, 1e-5 s is 0.48 samples and gives 0, and
// 0.0000105 s is 0.504 and gives 1.
TEST (AutomationSchedule, EveryTimeFormLandsOnTheNearestSample)
{
    const struct
    {
        const char* time;
        double sampleRate;
        std::int64_t sample;
    } cases[] = {
        { "0.25", 48000, 12000 }, { "0.25s", 48000, 12000 }, { "250ms", 48000, 12000 }, { "12000smp", 48000, 12000 },
        { "12000SMP", 44100, 12000 }, { "250MS", 44100, 11025 }, { ".5", 8000, 4000 }, { "0", 48000, 0 },
        { "1e-5", 48000, 0 }, { "0.0000105", 48000, 1 }, { "0.3333333", 44100, 14700 }, { "1.5ms", 2000, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        const AutomationSchedule schedule (automationOf ({ "--at", c.time, "feedback=1" }), c.sampleRate, 512, farAway, "the end");
        EXPECT_EQ (schedule.nextChangeFrom (0), c.sample);
        EXPECT_EQ (schedule.lastChange(), c.sample);
    }
}

// A ramp stops at its first sample, at each multiple of the block size strictly inside it, and at
// its last; a boundary that is also an end appears once. For 1000..3000 with 512 that adds 1024 to
// 2560, as 3072 is past 3000; 0.5..0.52 s at 48 kHz is 24000..24960.
TEST (AutomationSchedule, RampsChangeAtTheirEndsAndAtEachHostBufferBoundaryBetween)
{
    const struct
    {
        const char* why;
        const char* times;
        int blockSize;
        std::vector<std::int64_t> samples;
    } cases[] = {
        { "across four boundaries", "1000smp..3000smp", 512, { 1000, 1024, 1536, 2048, 2560, 3000 } },
        { "starting and ending on boundaries", "1024smp..2048smp", 512, { 1024, 1536, 2048 } },
        { "inside one buffer", "1030smp..1040smp", 512, { 1030, 1040 } },
        { "one-sample buffers", "5smp..9smp", 1, { 5, 6, 7, 8, 9 } },
        { "in seconds", "0.5..0.52", 256, { 24000, 24064, 24320, 24576, 24832, 24960 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // The expectations below put -12st at 0 and +7st at 19/24: 7 - (-12) = 19 semitones out of
        // 24.
        const auto automation = automationOf ({ "--ramp", c.times, "shift=-12st..+7st" });
        const AutomationSchedule schedule (automation, rate, c.blockSize, farAway, "the end");
        const auto points = walk (schedule);
        ASSERT_EQ (samplesOf (points), c.samples);

        // From FROM to TO in a straight line, each point rounded once.
        const double from = 0.0, to = 19.0 / 24.0;
        const auto first = c.samples.front(), last = c.samples.back();
        for (const auto& point : points)
        {
            ASSERT_EQ (point.changes.size(), 1u);
            EXPECT_EQ (point.changes[0].index, shiftIndex);
            // Computed in double, cast to float once and compared exactly: at sample 1024 of
            // 1000..3000 it is 19/24 × 24/2000 = 0.0095. Stepping in float or rounding twice could
            // change the last bit.
            const auto expected = (float) (from + (to - from) * (double) (point.sample - first) / (double) (last - first));
            EXPECT_EQ (point.changes[0].value, expected) << "at sample " << point.sample;
        }
        EXPECT_EQ (points.front().changes[0].value, 0.0f);
        EXPECT_EQ (points.back().changes[0].value, (float) to);
        EXPECT_EQ (schedule.lastChange(), last);
    }
}

TEST (AutomationSchedule, ChangesAtOneSampleComeTogetherInCommandLineOrder)
{
    // At 500 come feedback=1, the ramp's start at 0, colorMode=dark and feedback=0.5, in the order
    // written. At 1000 the ramp's end comes before feedback=0, since the --ramp is written first.
    // With blocks of 4096 no boundary falls inside the ramp, so it adds only its ends. dark is
    // expected as the processor's value for item 1 of the colour mode.
    const auto automation = automationOf ({ "--at", "500smp", "feedback=1", "--ramp", "500smp..1000smp", "wetDry=0..1",
                                            "--at", "1000smp", "feedback=0", "--at", "500smp", "colorMode=dark",
                                            "--at", "500smp", "feedback=0.5" });
    const AutomationSchedule schedule (automation, rate, 4096, farAway, "the end");
    const auto points = walk (schedule);
    ASSERT_EQ (samplesOf (points), (std::vector<std::int64_t> { 500, 1000 }));

    using Changes = std::vector<std::pair<int, float>>;
    const auto pairsOf = [] (const std::vector<ParameterChange>& changes)
    {
        Changes pairs;
        for (const auto& change : changes)
            pairs.emplace_back (change.index, change.value);
        return pairs;
    };
    // The later of two changes to one parameter comes last, and so wins.
    EXPECT_EQ (pairsOf (points[0].changes), (Changes { { feedbackIndex, 1.0f }, { wetDryIndex, 0.0f },
                                                       { colourModeIndex, TarnwickCorvane::getValueForItem (colourModeIndex, 1) },
                                                       { feedbackIndex, 0.5f } }));
    EXPECT_EQ (pairsOf (points[1].changes), (Changes { { wetDryIndex, 1.0f }, { feedbackIndex, 0.0f } }));
}

// The end, 48000 samples or one second, is itself reachable, and a time is judged after rounding:
// 1.00001 s is 48000.48 and rounds to the end, while 1.001 s is 48048. A ramp needs at least one
// sample, and 0.5s..24000smp starts and ends at 24000.
TEST (AutomationSchedule, TimesTheRenderCannotReachAreRefused)
{
    const std::int64_t end = 48000; // the render's furthest sample
    const struct
    {
        const char* why;
        Words words;
        const char* message; // nullptr: taken
    } cases[] = {
        { "at the end itself", { "--at", "1", "feedback=1" }, nullptr },
        { "one sample past the end", { "--at", "48001smp", "feedback=1" }, "--at 48001smp feedback=1: 48001smp is past the end" },
        { "past the end in seconds", { "--at", "1.001", "feedback=1" }, "1.001 is past the end" },
        { "rounding to the end is not past it", { "--at", "1.00001", "feedback=1" }, nullptr },
        { "a time far past any end", { "--at", "1e300", "feedback=1" }, "1e300 is past the end" },
        { "a sample far past any end", { "--at", "4000000000000000000smp", "feedback=1" }, "is past the end" },
        { "a ramp that ends past the end", { "--ramp", "0.5..2", "wetDry=0..1" }, "--ramp 0.5..2 wetDry=0..1: 2 is past the end" },
        { "a ramp that runs backwards", { "--ramp", "0.5..0.25", "wetDry=0..1" }, "the ramp must end after it starts (24000 to 12000 samples at 48000 Hz)" },
        { "a ramp of no length", { "--ramp", "0.5s..24000smp", "wetDry=0..1" }, "the ramp must end after it starts" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        try
        {
            // The constructor does the checking and throws Failure. The message starts with the
            // option's words and names the offending time as it was typed.
            const AutomationSchedule schedule (automationOf (c.words), rate, 512, end, "the end of the render");
            EXPECT_EQ (c.message, nullptr) << "taken";
        }
        catch (const Failure& failure)
        {
            ASSERT_NE (c.message, nullptr) << failure.message;
            EXPECT_EQ (failure.status, exitRefused);
            EXPECT_NE (failure.message.find (c.message), std::string::npos) << failure.message;
            EXPECT_EQ (failure.message.find ('\n'), std::string::npos);
        }
    }
}

} // namespace
} // namespace corvane::render
