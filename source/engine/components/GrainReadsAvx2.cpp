// The steady grains' reads eight samples at a time, for processors with
// AVX2. The build requires no more than SSE4.2: the functions here carry the
// target attribute themselves, and the shifter calls them only where the
// processor reports AVX2. Each lane computes what the four-lane kernel
// computes, so the bits are the same.
#include "engine/components/GrainReads.h"

#if CORVANE_HAS_AVX2_KERNELS

#include <immintrin.h>

#define CORVANE_AVX2 __attribute__ ((target ("avx2")))

namespace corvane::GrainReads::detail
{

namespace
{
    // Eight samples of a steady grain from sample j on. The delays lie
    // within +-2^31 (the shifter checks), where the vector truncation agrees
    // with the 64-bit conversion.
    CORVANE_AVX2 inline __m256 readEight (const float* memory, const SteadyGrain& grain, __m256 window, int j) noexcept
    {
        const __m256 d = _mm256_sub_ps (_mm256_set1_ps (grain.top), _mm256_mul_ps (_mm256_loadu_ps (grain.phase + j), window));
        const __m256i whole = _mm256_cvttps_epi32 (d);
        alignas (32) std::int32_t k[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (k), whole);

        // Lane l reads the four samples from at - l + k[l] on; it needs the first two.
        const float* const at = memory + (grain.index - j);
        __m256 r[4];
        for (int m = 0; m < 4; ++m)
            r[m] = _mm256_set_m128 (_mm_loadu_ps (at - (m + 4) + k[m + 4]), _mm_loadu_ps (at - m + k[m]));
        const __m256 t0 = _mm256_unpacklo_ps (r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps (r[2], r[3]);
        const __m256 a = _mm256_shuffle_ps (t0, t2, 0x44); // the eight x[k]
        const __m256 b = _mm256_shuffle_ps (t0, t2, 0xee); // the eight x[k + 1]

        const __m256 f = _mm256_sub_ps (d, _mm256_cvtepi32_ps (whole));
        return _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (_mm256_set1_ps (1.0f), f), a), _mm256_mul_ps (f, b));
    }
} // namespace

CORVANE_AVX2 void steadyAvx2 (const float* memory, const SteadyGrain (&grains)[2], float window, float* output, int count) noexcept
{
    const __m256 w = _mm256_set1_ps (window);
    int j = 0;
    for (; j + 8 <= count; j += 8)
    {
        const __m256 first = readEight (memory, grains[0], w, j);
        const __m256 second = readEight (memory, grains[1], w, j);
        const __m256 sum = _mm256_add_ps (_mm256_setzero_ps(), _mm256_mul_ps (_mm256_loadu_ps (grains[0].gain + j), first));
        _mm256_storeu_ps (output + j, _mm256_add_ps (sum, _mm256_mul_ps (_mm256_loadu_ps (grains[1].gain + j), second)));
    }
    if (j < count)
    {
        // Four samples left: the four-lane kernel takes them.
        const SteadyGrain rest[2] = { { grains[0].phase + j, grains[0].gain + j, grains[0].top, grains[0].index - j },
                                      { grains[1].phase + j, grains[1].gain + j, grains[1].top, grains[1].index - j } };
        steadyFor (InstructionSet::sse2) (memory, rest, window, output + j, count - j);
    }
}

} // namespace corvane::GrainReads::detail

#endif
