#pragma once

#include "engine/components/Float4.h"

#include <cmath>

namespace corvane
{

// The pitch shifter's half-sine window: the gain cos ((phase - 0.5) pi) of a
// grain at `phase`, the product rounded to float before the cosine, as the C
// library's cosf computes it. Every instruction set gives cosf's bits; the
// AVX2 set computes them eight at a time (GrainWindowAvx2.cpp).
namespace GrainWindow
{
    constexpr float pi = 3.1415927f;

    inline float gain (float phase) noexcept { return std::cos ((phase - 0.5f) * pi); }

    // gains[j] = gain (phases[j]) for j < n.
    using Gains = void (*) (const float* phases, float* gains, int n) noexcept;
    Gains gainsFor (InstructionSet set) noexcept;

    namespace detail
    {
        // Only where the processor has AVX2.
        void gainsAvx2 (const float* phases, float* gains, int n) noexcept;
    } // namespace detail
} // namespace GrainWindow

} // namespace corvane
