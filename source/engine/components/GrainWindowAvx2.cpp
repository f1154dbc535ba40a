// The grain window's gains four at a time, for processors with AVX2. The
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
// lanes, the two or three angles where the library's choice of polynomial
// depends on the sign, and phases outside 0..1 are left to cosf itself.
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

    // From this product on the library takes the sine polynomial; within two
    // of it, negative and positive angles may differ.
    constexpr double sineFrom = 0x1p+23;
    constexpr double sideUncertain = 2.0;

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

    // cos x from |x| (x within +-pi / 2), as the library computes it; sets
    // `unsure` where the choice of polynomial depends on the sign of x. A
    // grain's phase moves slowly, so four neighbouring lanes nearly always
    // take the same polynomial, and only that one is evaluated.
    CORVANE_AVX2 inline __m256d libraryCosine (__m256d magnitude, __m256d& unsure) noexcept
    {
        const __m256d scaled = _mm256_mul_pd (magnitude, broadcast (scaledTwoOverPi));
        const __m256d sineSide = _mm256_cmp_pd (scaled, broadcast (sineFrom), _CMP_GE_OQ);
        const __m256d fromEdge = _mm256_andnot_pd (broadcast (-0.0), _mm256_sub_pd (scaled, broadcast (sineFrom)));
        unsure = _mm256_cmp_pd (fromEdge, broadcast (sideUncertain), _CMP_LE_OQ);

        const __m256d r = _mm256_blendv_pd (magnitude, _mm256_sub_pd (magnitude, broadcast (halfPi)), sineSide);
        const __m256d r2 = _mm256_mul_pd (r, r);
        switch (_mm256_movemask_pd (sineSide))
        {
            case 0: return cosinePolynomial (r2);
            case 0xf: return sinePolynomial (r, r2);
            default: return _mm256_blendv_pd (cosinePolynomial (r2), sinePolynomial (r, r2), sineSide);
        }
    }

    // Four gains into out; returns the lanes (a bit each) left to cosf.
    CORVANE_AVX2 inline int fourGains (const float* phases, float* out) noexcept
    {
        const __m128 phase = _mm_loadu_ps (phases);
        const __m128 inRange = _mm_and_ps (_mm_cmpge_ps (phase, _mm_setzero_ps()), _mm_cmple_ps (phase, _mm_set1_ps (1.0f)));
        const __m128 x = _mm_mul_ps (_mm_sub_ps (phase, _mm_set1_ps (0.5f)), _mm_set1_ps (pi));
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x);

        __m256d unsureSide;
        const __m256d d = libraryCosine (_mm256_cvtps_pd (magnitude), unsureSide);
        _mm_storeu_ps (out, _mm256_cvtpd_ps (d));

        // The low 32 bits of each lane hold the 29 that rounding drops.
        const __m256i dropped = _mm256_and_si256 (_mm256_castpd_si256 (d), _mm256_set1_epi64x ((1 << 29) - 1));
        const __m128i lowHalves = _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (dropped, _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6)));
        const __m128 fromMiddle = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm_sub_ps (_mm_cvtepi32_ps (lowHalves), _mm_set1_ps (268435456.0f)));

        const int sure = _mm_movemask_ps (_mm_and_ps (inRange, _mm_cmpgt_ps (fromMiddle, _mm_set1_ps (nearMiddle))));
        return (~sure | _mm256_movemask_pd (unsureSide)) & 0xf;
    }
} // namespace

CORVANE_AVX2 void gainsAvx2 (const float* phases, float* gains, int n) noexcept
{
    // A lane to settle comes a few times in a million: the branch is
    // predicted.
    int j = 0;
    for (; j + 4 <= n; j += 4)
        if (const int unsure = fourGains (phases + j, gains + j))
            for (int lane = 0; lane < 4; ++lane)
                if ((unsure >> lane) & 1)
                    gains[j + lane] = gain (phases[j + lane]);
    for (; j < n; ++j)
        gains[j] = gain (phases[j]);
}

} // namespace corvane::GrainWindow::detail

#endif
