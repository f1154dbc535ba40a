#include "engine/components/GrainWindow.h"

#include <cstring>

namespace corvane::GrainWindow
{

namespace
{
    void gainsOneByOne (const float* phases, float* gains, int n) noexcept
    {
        for (int j = 0; j < n; ++j)
            gains[j] = gain (phases[j]);
    }

#if CORVANE_HAS_AVX2_KERNELS
    // The vector kernel follows the cosf of the C library it was written
    // for. Where another library computes cosf otherwise, a sample of phases
    // across 0..1 shows it (the tests check every phase), and the window
    // stays with cosf.
    bool kernelAgreesWithThisCosf() noexcept
    {
        constexpr int count = 1 << 16;
        constexpr int chunk = 256;
        for (int first = 0; first < count; first += chunk)
        {
            float phases[chunk], gains[chunk];
            for (int i = 0; i < chunk; ++i)
                phases[i] = (static_cast<float> (first + i) + 0.37f) / static_cast<float> (count);
            detail::gainsAvx2 (phases, gains, chunk);
            for (int i = 0; i < chunk; ++i)
            {
                const float expected = gain (phases[i]);
                if (std::memcmp (&gains[i], &expected, sizeof expected) != 0)
                    return false;
            }
        }
        return true;
    }
#endif
} // namespace

Gains gainsFor (InstructionSet set) noexcept
{
#if CORVANE_HAS_AVX2_KERNELS
    static const bool kernelHolds = isAvailable (InstructionSet::avx2) && kernelAgreesWithThisCosf();
    if (set == InstructionSet::avx2 && kernelHolds)
        return &detail::gainsAvx2;
#endif
    (void) set;
    return &gainsOneByOne;
}

} // namespace corvane::GrainWindow
