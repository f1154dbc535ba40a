#pragma once

// Where a render ends. With --tail the length is known in advance: the
// input and that much silence after it. Without, the reverb decides: the
// render ends once its output has stayed below -90 dBFS for 100 ms after the
// input, and 30 s after the input whatever happens (feedback at 1 rings for
// ever). Quiet passages inside the input never end it, nor those before the
// last automated change (keepUntil).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace corvane::render
{

class TailDetector
{
public:
    static constexpr double silenceThreshold = 3.1622776e-5; // -90 dBFS
    static constexpr double silenceSeconds = 0.1;
    static constexpr double maxAutoTailSeconds = 30.0;

    TailDetector (double sampleRate, std::int64_t inputSamples, std::optional<double> tailSeconds)
        : listenFrom (inputSamples),
          fixedLength (tailSeconds.has_value()),
          quietNeeded (std::llround (silenceSeconds * sampleRate)),
          end (inputSamples + std::llround ((fixedLength ? *tailSeconds : maxAutoTailSeconds) * sampleRate))
    {
    }

    // One past the last sample of the output, as far as known so far.
    std::int64_t getEnd() const noexcept { return end; }

    // Quiet before `sample` does not end the output: a change there (a
    // frozen tail let go) still has its say.
    void keepUntil (std::int64_t sample) noexcept { listenFrom = std::max (listenFrom, sample); }

    // Takes output sample `index` (its louder side's magnitude), in order;
    // true when the output ends with it.
    bool endsWith (std::int64_t index, double magnitude) noexcept
    {
        // After the input, the output is the reverb's alone.
        if (fixedLength || index < listenFrom)
            return false;
        quietRun = magnitude < silenceThreshold ? quietRun + 1 : 0;
        if (quietRun < quietNeeded)
            return false;
        end = index + 1;
        return true;
    }

private:
    std::int64_t listenFrom;
    bool fixedLength;
    std::int64_t quietNeeded;
    std::int64_t end;
    std::int64_t quietRun = 0;
};

} // namespace corvane::render
