// The grain window's gains eight at a time, for processors with AVX2. The
// build requires no more than SSE4.2: the functions here carry the target
// attribute themselves, and the shifter calls them only where the processor
// reports AVX2 and the kernel agrees with this cosf (GrainWindow.cpp).
//
// The GNU C library's cosf (x86-64) works in double precision: below pi / 4
// a polynomial of degree 8 in x, above it x - pi / 2 and a polynomial of
// degree 7 for the sine, rounded to float at the end. This kernel evaluates
// the same polynomials with the same constants in the same order, with a
// separate multiply and add where the library fuses them: its double lies
// within a few units in the double's last place of the library's. Rounded
// to float the two agree unless that double lies within 2^-17 of a float's
// spacing of the middle between two floats (a few phases in a million); such
// lanes and phases outside 0..1 are left to cosf itself.
#include "engine/components/GrainWindow.h"

#if CORVANE_HAS_AVX2_KERNELS

#include <immintrin.h>

#define CORVANE_AVX2 __attribute__ ((target ("avx2")))

namespace corvane::GrainWindow::detail
{

namespace
{
    // The library's constants: pi / 2 and 2^24 2 / pi, and the coefficients.
    constexpr double halfPi = 0x1.921fb54442d18p+0;
    constexpr double scaledTwoOverPi = 0x1.45f306dc9c883p+23;
    constexpr double c0 = 1.0, c1 = -0x1.ffffffd0c621cp-2, c2 = 0x1.55553e1068f19p-5, c3 = -0x1.6c087e89a359dp-10,
                     c4 = 0x1.99343027bf8c3p-16;
    constexpr double s1 = -0x1.555545995a603p-3, s2 = 0x1.1107605230bc4p-7, s3 = -0x1.994eb3774cf24p-13;

    // From this product of |x| and scaledTwoOverPi on, the library takes the
    // sine polynomial. (For x < 0 it decides on x, which can move one or two
    // angles next to pi / 4 to the other polynomial; both round to the same
    // float there, as the test over every phase shows.)
    constexpr double sineFrom = 0x1p+23;

    // Distance from the middle between two floats, in units of 2^-29 of
    // their spacing (the mantissa bits that rounding to float drops), below
    // which the library's fused operations might round the other way.
    constexpr float nearMiddle = 4096.0f;

    CORVANE_AVX2 inline __m256d mulAdd (__m256d a, __m256d b, __m256d c) noexcept
    {
        return _mm256_add_pd (_mm256_mul_pd (a, b), c);
    }

    CORVANE_AVX2 inline __m256d broadcast (double x) noexcept { return _mm256_set1_pd (x); }

    // c0 + c1 r^2 + c2 r^4 + (c3 + c4 r^2) r^6
    CORVANE_AVX2 inline __m256d cosinePolynomial (__m256d r2) noexcept
    {
        const __m256d r4 = _mm256_mul_pd (r2, r2);
        const __m256d r6 = _mm256_mul_pd (r2, r4);
        const __m256d low = mulAdd (r4, broadcast (c2), mulAdd (broadcast (c1), r2, broadcast (c0)));
        return mulAdd (mulAdd (broadcast (c4), r2, broadcast (c3)), r6, low);
    }

    // s + s1 s^3 + (s2 + s3 s^2) s^5 for s = -r
    CORVANE_AVX2 inline __m256d sinePolynomial (__m256d r, __m256d r2) noexcept
    {
        const __m256d s = _mm256_xor_pd (r, broadcast (-0.0));
        const __m256d s3r = _mm256_mul_pd (r2, s);
        const __m256d s5r = _mm256_mul_pd (r2, s3r);
        return mulAdd (mulAdd (broadcast (s3), r2, broadcast (s2)), s5r, mulAdd (s3r, broadcast (s1), s));
    }

    // cos x from |x| (x within +-pi / 2), as the library computes it. A
    // grain's phase moves slowly, so four neighbouring lanes nearly always
    // take the same polynomial, and only that one is evaluated.
    CORVANE_AVX2 inline __m256d libraryCosine (__m256d magnitude) noexcept
    {
        const __m256d scaled = _mm256_mul_pd (magnitude, broadcast (scaledTwoOverPi));
        const __m256d sineSide = _mm256_cmp_pd (scaled, broadcast (sineFrom), _CMP_GE_OQ);

        const __m256d r = _mm256_blendv_pd (magnitude, _mm256_sub_pd (magnitude, broadcast (halfPi)), sineSide);
        const __m256d r2 = _mm256_mul_pd (r, r);
        switch (_mm256_movemask_pd (sineSide))
        {
            case 0: return cosinePolynomial (r2);
            case 0xf: return sinePolynomial (r, r2);
            default: return _mm256_blendv_pd (cosinePolynomial (r2), sinePolynomial (r, r2), sineSide);
        }
    }

    // Eight gains into out; returns the lanes (a bit each) left to cosf.
    CORVANE_AVX2 inline int eightGains (const float* phases, float* out) noexcept
    {
        const __m256 signBit = _mm256_set1_ps (-0.0f);
        const __m256 phase = _mm256_loadu_ps (phases);
        const __m256 inRange = _mm256_and_ps (_mm256_cmp_ps (phase, _mm256_setzero_ps(), _CMP_GE_OQ),
                                              _mm256_cmp_ps (phase, _mm256_set1_ps (1.0f), _CMP_LE_OQ));
        const __m256 x = _mm256_mul_ps (_mm256_sub_ps (phase, _mm256_set1_ps (0.5f)), _mm256_set1_ps (pi));
        const __m256 magnitude = _mm256_andnot_ps (signBit, x);

        const __m256d low = libraryCosine (_mm256_cvtps_pd (_mm256_castps256_ps128 (magnitude)));
        const __m256d high = libraryCosine (_mm256_cvtps_pd (_mm256_extractf128_ps (magnitude, 1)));
        _mm256_storeu_ps (out, _mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low)));

        // The low 32 bits of each double hold the 29 that rounding drops;
        // gathered in lane order, they are compared as floats.
        const __m256i droppedMask = _mm256_set1_epi64x ((1 << 29) - 1);
        const __m256 lowDropped = _mm256_castsi256_ps (_mm256_and_si256 (_mm256_castpd_si256 (low), droppedMask));
        const __m256 highDropped = _mm256_castsi256_ps (_mm256_and_si256 (_mm256_castpd_si256 (high), droppedMask));
        const __m256i interleaved = _mm256_castps_si256 (_mm256_shuffle_ps (lowDropped, highDropped, _MM_SHUFFLE (2, 0, 2, 0)));
        const __m256i dropped = _mm256_permute4x64_epi64 (interleaved, _MM_SHUFFLE (3, 1, 2, 0));
        const __m256 fromMiddle = _mm256_andnot_ps (signBit, _mm256_sub_ps (_mm256_cvtepi32_ps (dropped), _mm256_set1_ps (268435456.0f)));

        const __m256 sure = _mm256_and_ps (inRange, _mm256_cmp_ps (fromMiddle, _mm256_set1_ps (nearMiddle), _CMP_GT_OQ));
        return ~_mm256_movemask_ps (sure) & 0xff;
    }
} // namespace

CORVANE_AVX2 void gainsAvx2 (const float* phases, float* gains, int n) noexcept
{
    // A lane to settle comes a few times in a million: the branch is
    // predicted.
    int j = 0;
    for (; j + 8 <= n; j += 8)
        if (const int unsure = eightGains (phases + j, gains + j))
            for (int lane = 0; lane < 8; ++lane)
                if ((unsure >> lane) & 1)
                    gains[j + lane] = gain (phases[j + lane]);
    for (; j < n; ++j)
        gains[j] = gain (phases[j]);
}

} // namespace corvane::GrainWindow::detail

#endif
