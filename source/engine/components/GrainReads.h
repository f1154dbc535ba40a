#pragma once

#include "engine/components/Float4.h"

#include <cstdint>

namespace corvane
{

// The pitch shifter's reads while both of its grains are steady: every
// sample of each grain lies inside one pass of the input line's ring, so no
// read wraps and the grains' samples can be loaded side by side. Each
// sample is (1 - f) x[k] + f x[k + 1] at delay k + f, and the output
// 0 + g0 v0 + g1 v1, as the shifter's sample-by-sample path computes it.
namespace GrainReads
{
    struct SteadyGrain
    {
        const float* phase; // per sample
        const float* gain;  // per sample
        float top;          // delay at phase 0: the shifter's top plus the grain's offset
        // Sample j reads memory[index - j + k] and memory[index - j + k + 1].
        std::int64_t index;
    };

    // output[j] for j < count, a multiple of four; the delay of sample j is
    // top - phase[j] * window.
    using Steady = void (*) (const float* memory, const SteadyGrain (&grains)[2], float window, float* output,
                             int count) noexcept;
    Steady steadyFor (InstructionSet set) noexcept;

    namespace detail
    {
        // Only where the processor has AVX2.
        void steadyAvx2 (const float* memory, const SteadyGrain (&grains)[2], float window, float* output,
                         int count) noexcept;
    } // namespace detail
} // namespace GrainReads

} // namespace corvane
