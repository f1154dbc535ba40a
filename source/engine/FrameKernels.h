#pragma once

// The vector kernels of the block frame and of the flows' glue, over one
// 16-sample block per channel. Each does per lane exactly the scalar
// arithmetic of the per-sample code it replaces, in the same order, so the
// bits do not depend on the instruction set. An engine takes the
// instantiation for its set once, when it is built.

#include "engine/components/Float4.h"

#include <algorithm>
#include <cmath>

namespace corvane
{

struct FrameKernels
{
    static constexpr int blockLength = 16;

    // One whole block of the frame: out = wet * stage + dry * in, then the
    // input, held to the loop's limits, is staged. Both inputs are read
    // before the outputs are written, so outputs may be the inputs.
    void (*mixBlock) (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                      float* stageLeft, float* stageRight, float wetGain, float dryGain) noexcept;

    // mixBlock over `blocks` whole blocks while the stages are silent:
    // out = wet * 0 + dry * in, the same bits. Stops before the first block
    // whose input, held to the loop's limits, reaches `threshold` anywhere,
    // and returns how many blocks it mixed.
    int (*mixQuietBlocks) (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int blocks,
                           float wetGain, float dryGain, float threshold) noexcept;

    // work = (feedback * gain + stage) + bias, the returns crossed over by the caller.
    void (*stereoInput) (const float* feedbackLeft, const float* feedbackRight, const float* stageLeft,
                         const float* stageRight, float* workLeft, float* workRight, float feedbackGain,
                         float biasLeft, float biasRight) noexcept;

    // workRight = stageLeft * 0.5; workLeft = feedback * gain + ((stageRight * 0.5 + workRight) + bias).
    void (*monoInput) (const float* stageLeft, const float* stageRight, const float* feedback, float* workLeft,
                       float* workRight, float feedbackGain, float bias) noexcept;

    // x = b * gain + a * gain, y = b * -gain + a * gain. x may be a and y may be b.
    void (*rotate) (const float* a, const float* b, float* x, float* y, float gain) noexcept;

    // sum = other * gain + sum * gain.
    void (*sumInto) (float* sum, const float* other, float gain) noexcept;

    // True when every sample of both blocks is finite.
    bool (*allFinite) (const float* a, const float* b) noexcept;
};

// The kernels of `set`, which must be available here.
FrameKernels frameKernelsFor (InstructionSet set) noexcept;

// What enters the loop is held to +96 dBFS. No signal comes near it, and it
// keeps every sum inside the loop and the wet output far below the float
// limit: an input near 3.4e38 would otherwise overflow the wet block to
// infinity. A sample that is not finite never enters.
constexpr float loopInputLimit = 65536.0f;

inline float loopInput (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -loopInputLimit, loopInputLimit) : 0.0f;
}

} // namespace corvane
