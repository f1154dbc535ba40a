// Where a render ends: the length --tail asks for, or the first 100 ms of
// quiet after the input (and after the last automated change), or 30 s
// after the input at the latest.
#include "TailDetector.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::render
{
namespace
{
constexpr double rate = 1000.0; // 100 ms of quiet is 100 samples
constexpr double quiet = 1e-6, loud = 0.5;
constexpr double threshold = TailDetector::silenceThreshold;

struct TailCase
{
    const char* why;
    std::int64_t inputLength;
    std::optional<double> tailSeconds;
    std::function<double (std::int64_t)> magnitudeAt;
    std::int64_t expectedEnd;
    std::int64_t lastChange = 0; // the last automated change
};

// Runs the detector as the render loop does, sample by sample up to its end.
std::int64_t renderedLength (const TailCase& c)
{
    TailDetector tail (rate, c.inputLength, c.tailSeconds);
    tail.keepUntil (c.lastChange);
    std::int64_t index = 0;
    for (; index < tail.getEnd(); ++index)
        if (tail.endsWith (index, c.magnitudeAt (index)))
        {
            EXPECT_EQ (tail.getEnd(), index + 1) << "the end moved to somewhere else than the sample that ended it";
            return index + 1;
        }
    return index;
}

TEST (TailDetector, EndsWhereTheOptionsAndTheOutputSay)
{
    const auto silent = [] (std::int64_t) { return quiet; };
    const auto ringing = [] (std::int64_t) { return loud; };
    const TailCase cases[] = {
        { "--tail: the length asked for, silence or not", 50, 0.02, silent, 70 },
        { "--tail: a loud output does not lengthen it", 50, 0.02, ringing, 70 },
        { "--tail 0: the input alone", 50, 0.0, ringing, 50 },
        { "auto: 100 ms of quiet after the input", 50, std::nullopt, silent, 150 },
        { "auto: quiet inside the input does not count", 300, std::nullopt, silent, 400 },
        { "auto: a loud sample starts the quiet again", 50, std::nullopt, [] (std::int64_t i) { return i == 120 ? loud : quiet; }, 221 },
        { "auto: the threshold itself is not quiet", 50, std::nullopt, [] (std::int64_t i) { return i < 80 ? threshold : quiet; }, 180 },
        { "auto: just below the threshold is quiet", 50, std::nullopt, [] (std::int64_t) { return threshold * 0.999; }, 150 },
        { "auto: 30 s after the input at the latest", 50, std::nullopt, ringing, 50 + 30000 },
        { "auto: an empty input", 0, std::nullopt, silent, 100 },
        { "auto: quiet before the last change does not count", 50, std::nullopt, silent, 500, 400 },
        { "auto: a change inside the input changes nothing", 300, std::nullopt, silent, 400, 120 },
        { "auto: a change at the latest end", 50, std::nullopt, silent, 50 + 30000, 50 + 30000 },
        { "--tail: a change does not lengthen it", 50, 0.02, silent, 70, 70 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        EXPECT_EQ (renderedLength (c), c.expectedEnd);
    }
}

TEST (TailDetector, LengthsRoundToTheNearestSample)
{
    // 44.1 kHz: 100 ms is 4410 samples, 0.01 s of --tail 441, 1.23456 ms 54.4 -> 54.
    EXPECT_EQ (TailDetector (44100.0, 10, 0.01).getEnd(), 451);
    EXPECT_EQ (TailDetector (44100.0, 10, 0.00123456).getEnd(), 64);
    EXPECT_EQ (TailDetector (44100.0, 10, std::nullopt).getEnd(), 10 + 30 * 44100);
}

} // namespace
} // namespace corvane::render
