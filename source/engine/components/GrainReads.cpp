/*
 * Reads both of the pitch shifter's steady grains four samples at a time and writes their
 * gain-weighted sum. steadyFor returns the AVX2 kernel when it is built and requested; otherwise
 * it returns the four-lane template for the vector type that withFloat4 gives for the set.
 */
#include "engine/components/GrainReads.h"

namespace corvane::GrainReads
{

namespace
{
    // Four samples of a steady grain from sample j on.
    template <typename V>
    inline V readFour (const float* memory, const SteadyGrain& grain, V window, int j) noexcept
    {
        const V d = V::broadcast (grain.top) - V::load (grain.phase + j) * window;
        float delays[4];
        d.store (delays);

        // Sample j + l reads from index - j - l + k, so lane l's load starts l floats below `at`.
        const float* const at = memory + (grain.index - j);
        V a = V::load (at + static_cast<std::int64_t> (delays[0]));
        V b = V::load (at - 1 + static_cast<std::int64_t> (delays[1]));
        V c = V::load (at - 2 + static_cast<std::int64_t> (delays[2]));
        V e = V::load (at - 3 + static_cast<std::int64_t> (delays[3]));
        V::transpose (a, b, c, e); // a now holds the four x[k], b the four x[k + 1]

        // For example, d = 12.25 gives k = 12 and f = 0.25, so the result is 0.75 x[12] + 0.25
        // x[13].
        const V f = d - V::truncate (d);
        return (V::broadcast (1.0f) - f) * a + f * b;
    }

    template <typename V>
    void steady (const float* memory, const SteadyGrain (&grains)[2], float window, float* output, int count) noexcept
    {
        const V w = V::broadcast (window);
        for (int j = 0; j < count; j += 4)
        {
            const V first = readFour<V> (memory, grains[0], w, j);
            const V second = readFour<V> (memory, grains[1], w, j);
            // Starting from +0 turns a -0 product into +0, as the sample-by-sample path does.
            const V sum = V::broadcast (0.0f) + V::load (grains[0].gain + j) * first;
            (sum + V::load (grains[1].gain + j) * second).store (output + j);
        }
    }
} // namespace

Steady steadyFor (InstructionSet set) noexcept
{
#if CORVANE_HAS_AVX2_KERNELS
    if (set == InstructionSet::avx2)
        return &detail::steadyAvx2;
#endif
    return withFloat4 (set, [] (auto tag) -> Steady { return &steady<typename decltype (tag)::type>; });
}

} // namespace corvane::GrainReads
