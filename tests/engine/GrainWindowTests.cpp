#include "engine/components/GrainWindow.h"
#include "support/InstructionSetFromEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace corvane;
using corvane::test::availableInstructionSets;

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float floatOf (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// How many of `phases` get a gain from `gains` that differs in any bit from
// cosf's; the first of them in `first`.
size_t countDisagreements (GrainWindow::Gains gains, const std::vector<float>& phases, float& first)
{
    std::vector<float> out (phases.size());
    gains (phases.data(), out.data(), (int) phases.size());
    size_t differing = 0;
    for (size_t i = 0; i < phases.size(); ++i)
        if (bitsOf (out[i]) != bitsOf (GrainWindow::gain (phases[i])) && differing++ == 0)
            first = phases[i];
    return differing;
}
} // namespace

#if CORVANE_HAS_AVX2_KERNELS
// A grain's phase lies in 0..1, so these are all the gains the loop can ask
// for: every float from +0 to 1 (a sample of them in the sanitized build)
// through the AVX2 kernel, which must give cosf's bits for each; and the
// shifter then takes it.
TEST (GrainWindow, EveryPhaseFromZeroToOneGetsTheBitsOfCosfFromTheVectorKernel)
{
    if (! isAvailable (InstructionSet::avx2))
        GTEST_SKIP() << "no AVX2 here";
#if CORVANE_SANITIZED
    constexpr std::uint32_t stride = 4099;
#else
    constexpr std::uint32_t stride = 1;
#endif
    const std::uint32_t last = bitsOf (1.0f);
    constexpr size_t chunk = 1 << 16;
    std::vector<float> phases;
    phases.reserve (chunk);
    std::uint64_t checked = 0, differing = 0;
    float first = 0.0f;
    for (std::uint64_t b = 0; b <= last; b += stride)
    {
        phases.push_back (floatOf ((std::uint32_t) b));
        if (phases.size() == chunk || b + stride > last)
        {
            float firstHere = 0.0f;
            const size_t wrong = countDisagreements (&GrainWindow::detail::gainsAvx2, phases, firstHere);
            if (wrong > 0 && differing == 0)
                first = firstHere;
            differing += wrong;
            checked += phases.size();
            phases.clear();
        }
    }
    EXPECT_EQ (differing, 0u) << "of " << checked << " phases; the first at " << first;
    EXPECT_EQ (checked, (std::uint64_t) last / stride + 1);
    EXPECT_EQ (GrainWindow::gainsFor (InstructionSet::avx2), &GrainWindow::detail::gainsAvx2);
}
#endif

// Outside 0..1 (a malformed sweep) and at the edges cosf answers; and every
// count of samples, whole vectors or not, on every set.
TEST (GrainWindow, OddPhasesAndCountsGetTheBitsOfCosf)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> odd { -0.0f, 0.0f, 1.0f, std::nextafter (1.0f, 2.0f), -1e-45f, 1e-45f, -0.25f, 1.5f,
                                   2.0f, 7.75f, -1e30f, 1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                                   0.5f, 0.25f, 0.75f };
    for (auto set : availableInstructionSets())
    {
        const auto gains = GrainWindow::gainsFor (set);
        float first = 0.0f;
        EXPECT_EQ (countDisagreements (gains, odd, first), 0u) << "set " << (int) set << ", first at " << first;

        for (int n : { 1, 3, 4, 7, 16, 17, 128, 131 })
        {
            std::vector<float> phases ((size_t) n);
            for (int j = 0; j < n; ++j)
                phases[(size_t) j] = odd[(size_t) j % odd.size()] * 0.5f + 0.001f * (float) j;
            EXPECT_EQ (countDisagreements (gains, phases, first), 0u) << "set " << (int) set << ", " << n << " samples";
        }
    }
}
