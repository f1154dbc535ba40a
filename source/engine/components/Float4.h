#pragma once

// Four floats side by side, the engine's only vector type. Every operation
// rounds each lane exactly as the scalar operation would (no fused multiply
// and add, no reassociation), so the plain version and the SSE version give
// the same bits; the plain one is the reference and the fallback on every
// other processor. Code that uses them is a template over the type and is
// instantiated once per instruction set; the engine chooses one when it is
// built.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__GNUC__)
    #define CORVANE_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
    #define CORVANE_ALWAYS_INLINE inline
#endif

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define CORVANE_HAS_SSE2 1
#else
    #define CORVANE_HAS_SSE2 0
#endif

// The AVX2 kernels are compiled (for use only where the processor has it)
// with GCC or Clang on x86-64.
#if CORVANE_HAS_SSE2 && defined(__x86_64__) && defined(__GNUC__)
    #define CORVANE_HAS_AVX2_KERNELS 1
#else
    #define CORVANE_HAS_AVX2_KERNELS 0
#endif

namespace corvane
{

enum class InstructionSet
{
    plain, // standard C++, four scalar operations per vector operation
    sse2,  // one SSE instruction per vector operation
    avx2,  // SSE2, and eight delay lines to a register where that pays (DelayKernels)
};

// True when this build can run `set` on this processor. AVX2 is asked of
// the processor at run time: the build itself requires no more than SSE4.2.
inline bool isAvailable (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::plain: return true;
        case InstructionSet::sse2: return CORVANE_HAS_SSE2;
        case InstructionSet::avx2:
#if CORVANE_HAS_AVX2_KERNELS
            return __builtin_cpu_supports ("avx2");
#else
            return false;
#endif
    }
    return false;
}

// The best set this processor runs.
inline InstructionSet bestInstructionSet() noexcept
{
    if (isAvailable (InstructionSet::avx2))
        return InstructionSet::avx2;
    return isAvailable (InstructionSet::sse2) ? InstructionSet::sse2 : InstructionSet::plain;
}

struct PlainFloat4
{
    float lane[4];

    static PlainFloat4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    // p[3], p[2], p[1], p[0]: four samples of a delay memory, newest first.
    static PlainFloat4 loadReversed (const float* p) noexcept { return { { p[3], p[2], p[1], p[0] } }; }
    static PlainFloat4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static PlainFloat4 set (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    // Lanes a, b, 0, 0: a value of each of two channels.
    static PlainFloat4 pair (float a, float b) noexcept { return { { a, b, 0.0f, 0.0f } }; }
    static PlainFloat4 pair (const float* a, const float* b) noexcept { return pair (*a, *b); }

    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = lane[i];
    }
    void storeReversed (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[3 - i] = lane[i];
    }
    // The two low lanes back to their channels.
    void storePair (float* a, float* b) const noexcept
    {
        *a = lane[0];
        *b = lane[1];
    }
    float operator[] (int i) const noexcept { return lane[i]; }

    friend PlainFloat4 operator+ (PlainFloat4 a, PlainFloat4 b) noexcept { return apply (a, b, [] (float x, float y) { return x + y; }); }
    friend PlainFloat4 operator- (PlainFloat4 a, PlainFloat4 b) noexcept { return apply (a, b, [] (float x, float y) { return x - y; }); }
    friend PlainFloat4 operator* (PlainFloat4 a, PlainFloat4 b) noexcept { return apply (a, b, [] (float x, float y) { return x * y; }); }

    // Lane-wise min and max as SSE defines them: the second operand when the
    // lanes compare unordered or equal, so both versions agree on NaN and on -0.
    // Whether any lane is at least x (NaN lanes are not).
    static bool anyAtLeast (PlainFloat4 a, float x) noexcept { return a.lane[0] >= x || a.lane[1] >= x || a.lane[2] >= x || a.lane[3] >= x; }
    // Whether every lane lies strictly between low and high (a NaN lane does not).
    static bool allInside (PlainFloat4 a, float low, float high) noexcept
    {
        bool inside = true;
        for (float x : a.lane)
            inside = inside && x > low && x < high;
        return inside;
    }
    // Each lane: a >= b ? t : f, and a > b ? t : f (false where a lane is NaN).
    static PlainFloat4 selectAtLeast (PlainFloat4 a, PlainFloat4 b, PlainFloat4 t, PlainFloat4 f) noexcept
    {
        PlainFloat4 r;
        for (int i = 0; i < 4; ++i)
            r.lane[i] = a.lane[i] >= b.lane[i] ? t.lane[i] : f.lane[i];
        return r;
    }
    static PlainFloat4 selectGreater (PlainFloat4 a, PlainFloat4 b, PlainFloat4 t, PlainFloat4 f) noexcept
    {
        PlainFloat4 r;
        for (int i = 0; i < 4; ++i)
            r.lane[i] = a.lane[i] > b.lane[i] ? t.lane[i] : f.lane[i];
        return r;
    }
    static PlainFloat4 min (PlainFloat4 a, PlainFloat4 b) noexcept { return apply (a, b, [] (float x, float y) { return x < y ? x : y; }); }
    static PlainFloat4 max (PlainFloat4 a, PlainFloat4 b) noexcept { return apply (a, b, [] (float x, float y) { return x > y ? x : y; }); }

    // Each lane rounded towards zero to a whole number, through a 32-bit
    // integer as SSE converts: lanes of magnitude 2^31 or more and NaN give
    // -2^31 in both versions.
    static PlainFloat4 truncate (PlainFloat4 a) noexcept
    {
        return apply (a, a, [] (float x, float) { return std::abs (x) < 2147483648.0f ? static_cast<float> (static_cast<std::int32_t> (x)) : -2147483648.0f; });
    }

    // Each lane: finite ? x : 0.
    static PlainFloat4 finiteOrZero (PlainFloat4 a) noexcept
    {
        return apply (a, a, [] (float x, float) { return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f; });
    }

    // 4x4 transpose: lane j of row i becomes lane i of row j.
    static void transpose (PlainFloat4& r0, PlainFloat4& r1, PlainFloat4& r2, PlainFloat4& r3) noexcept
    {
        PlainFloat4* rows[] = { &r0, &r1, &r2, &r3 };
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
            {
                const float t = rows[i]->lane[j];
                rows[i]->lane[j] = rows[j]->lane[i];
                rows[j]->lane[i] = t;
            }
    }

private:
    template <typename Op>
    static PlainFloat4 apply (PlainFloat4 a, PlainFloat4 b, Op op) noexcept
    {
        PlainFloat4 r;
        for (int i = 0; i < 4; ++i)
            r.lane[i] = op (a.lane[i], b.lane[i]);
        return r;
    }
};

#if CORVANE_HAS_SSE2
struct SseFloat4
{
    __m128 v;

    static SseFloat4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    static SseFloat4 loadReversed (const float* p) noexcept { return { _mm_shuffle_ps (_mm_loadu_ps (p), _mm_loadu_ps (p), _MM_SHUFFLE (0, 1, 2, 3)) }; }
    static SseFloat4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static SseFloat4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static SseFloat4 pair (float a, float b) noexcept { return set (a, b, 0.0f, 0.0f); }
    static SseFloat4 pair (const float* a, const float* b) noexcept { return { _mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b)) }; }

    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    void storeReversed (float* p) const noexcept { _mm_storeu_ps (p, _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3))); }
    void storePair (float* a, float* b) const noexcept
    {
        _mm_store_ss (a, v);
        _mm_store_ss (b, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    float operator[] (int i) const noexcept
    {
        float lanes[4];
        _mm_storeu_ps (lanes, v);
        return lanes[i];
    }

    friend SseFloat4 operator+ (SseFloat4 a, SseFloat4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend SseFloat4 operator- (SseFloat4 a, SseFloat4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend SseFloat4 operator* (SseFloat4 a, SseFloat4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    static bool anyAtLeast (SseFloat4 a, float x) noexcept { return _mm_movemask_ps (_mm_cmpge_ps (a.v, _mm_set1_ps (x))) != 0; }
    static bool allInside (SseFloat4 a, float low, float high) noexcept
    {
        const __m128 inside = _mm_and_ps (_mm_cmpgt_ps (a.v, _mm_set1_ps (low)), _mm_cmplt_ps (a.v, _mm_set1_ps (high)));
        return _mm_movemask_ps (inside) == 0xf;
    }
    static SseFloat4 selectAtLeast (SseFloat4 a, SseFloat4 b, SseFloat4 t, SseFloat4 f) noexcept { return blend (_mm_cmpge_ps (a.v, b.v), t, f); }
    static SseFloat4 selectGreater (SseFloat4 a, SseFloat4 b, SseFloat4 t, SseFloat4 f) noexcept { return blend (_mm_cmpgt_ps (a.v, b.v), t, f); }
    static SseFloat4 min (SseFloat4 a, SseFloat4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    static SseFloat4 max (SseFloat4 a, SseFloat4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }

    static SseFloat4 truncate (SseFloat4 a) noexcept { return { _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v)) }; }

    static SseFloat4 finiteOrZero (SseFloat4 a) noexcept
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v);
        const __m128 finite = _mm_cmple_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::max()));
        return { _mm_and_ps (finite, a.v) };
    }

    static void transpose (SseFloat4& r0, SseFloat4& r1, SseFloat4& r2, SseFloat4& r3) noexcept
    {
        _MM_TRANSPOSE4_PS (r0.v, r1.v, r2.v, r3.v);
    }

private:
    static SseFloat4 blend (__m128 mask, SseFloat4 t, SseFloat4 f) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (mask, t.v), _mm_andnot_ps (mask, f.v)) };
    }
};
#endif

template <typename V>
struct Float4Tag
{
    using type = V;
};

// Calls f (Float4Tag<V>()) with the vector type V of `set`: the one place
// where an instruction set turns into code. Used once, when a component is
// built, to pick the instantiation of its kernels. The AVX2 set runs the SSE
// kernels wherever it has none of its own.
template <typename Function>
decltype (auto) withFloat4 (InstructionSet set, Function&& f)
{
#if CORVANE_HAS_SSE2
    if (set == InstructionSet::sse2 || set == InstructionSet::avx2)
        return f (Float4Tag<SseFloat4>());
#endif
    return f (Float4Tag<PlainFloat4>());
}

} // namespace corvane
