// The delay kernels with eight lines to a register, for processors with AVX2.
// The build requires no more than SSE4.2: every function here that uses AVX
// carries the target attribute itself, and the engine calls them only where
// the processor reports AVX2 (isAvailable). Each lane computes exactly what
// the four-lane kernels compute, so the bits are the same.
#include "engine/components/DelayKernels.h"

#include "engine/components/DelayTaps.h"

#if CORVANE_HAS_AVX2_KERNELS

#include <immintrin.h>

#define CORVANE_AVX2 __attribute__ ((target ("avx2")))

namespace corvane
{

namespace
{
    constexpr int blockLength = BlockRead::length;
    constexpr int chunks = blockLength / 4;

    // A 4x4 transpose in each 128-bit half: lanes 0..3 hold four reads,
    // lanes 4..7 four others.
    CORVANE_AVX2 inline void transposeHalves (__m256& r0, __m256& r1, __m256& r2, __m256& r3) noexcept
    {
        const __m256 t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
        r0 = _mm256_shuffle_ps (t0, t2, 0x44);
        r1 = _mm256_shuffle_ps (t0, t2, 0xee);
        r2 = _mm256_shuffle_ps (t1, t3, 0x44);
        r3 = _mm256_shuffle_ps (t1, t3, 0xee);
    }

    // Eight reads in the lanes of a register: t[j] holds sample j of each.
    struct Lanes
    {
        __m256 t[blockLength + 1];
        __m256 coefficient;
        __m256 y; // the interpolators' states
    };

    CORVANE_AVX2 inline void loadLanes (BlockRead* const* reads, Lanes& lanes) noexcept
    {
        float local[8][blockLength + 1];
        const float* p[8];
        for (int l = 0; l < 8; ++l)
            p[l] = detail::tapsOf (*reads[l], local[l]);

        // A chunk loaded from memory runs backwards in time: after the
        // transpose its rows are the columns of four samples, newest last.
        for (int c = 0; c < chunks; ++c)
        {
            const int oldest = 4 * c + 3;
            __m256 r[4];
            for (int m = 0; m < 4; ++m)
                r[m] = _mm256_set_m128 (_mm_loadu_ps (p[m + 4] + 1 - oldest), _mm_loadu_ps (p[m] + 1 - oldest));
            transposeHalves (r[0], r[1], r[2], r[3]);
            for (int m = 0; m < 4; ++m)
                lanes.t[oldest - m] = r[m];
        }
        // Lanes set from registers: stored one by one and loaded as a
        // vector, they would hold the load up until the stores are done.
        constexpr int o = 1 - blockLength;
        lanes.t[blockLength] = _mm256_setr_ps (p[0][o], p[1][o], p[2][o], p[3][o], p[4][o], p[5][o], p[6][o], p[7][o]);
        lanes.coefficient = _mm256_setr_ps (reads[0]->coefficient, reads[1]->coefficient, reads[2]->coefficient, reads[3]->coefficient,
                                            reads[4]->coefficient, reads[5]->coefficient, reads[6]->coefficient, reads[7]->coefficient);
        lanes.y = _mm256_setr_ps (*reads[0]->state, *reads[1]->state, *reads[2]->state, *reads[3]->state, *reads[4]->state,
                                  *reads[5]->state, *reads[6]->state, *reads[7]->state);
    }

    CORVANE_AVX2 inline void storeLanes (BlockRead* const* reads, const Lanes& lanes) noexcept
    {
        // Vector stores may alias anything, so pointers read from the reads
        // after the first store would be loaded again for every store.
        float* out[8];
        float* state[8];
        for (int l = 0; l < 8; ++l)
        {
            out[l] = reads[l]->out;
            state[l] = reads[l]->state;
        }

        // The outputs went back into t[0..15]; turn the columns into rows again.
        for (int c = 0; c < chunks; ++c)
        {
            __m256 r[4] = { lanes.t[4 * c], lanes.t[4 * c + 1], lanes.t[4 * c + 2], lanes.t[4 * c + 3] };
            transposeHalves (r[0], r[1], r[2], r[3]);
            for (int m = 0; m < 4; ++m)
            {
                _mm_storeu_ps (out[m] + 4 * c, _mm256_castps256_ps128 (r[m]));
                _mm_storeu_ps (out[m + 4] + 4 * c, _mm256_extractf128_ps (r[m], 1));
            }
        }
        alignas (32) float y[8];
        _mm256_store_ps (y, lanes.y);
        for (int l = 0; l < 8; ++l)
            *state[l] = y[l];
    }

    // Groups of eight reads run their recursions in one loop, side by side,
    // and up to four loose reads beside them: a group padded for them would
    // cost more (its transposes cost the same however few lanes it uses).
    constexpr int maxLoose = 4;

    template <int groups, int numLoose>
    CORVANE_AVX2 void readAllpassGroups (BlockRead* const* reads, BlockRead* const* looseReads) noexcept
    {
        Lanes lanes[groups > 0 ? groups : 1];
        for (int g = 0; g < groups; ++g)
            loadLanes (reads + 8 * g, lanes[g]);
        typename detail::LooseReads<numLoose>::Copies copies;
        detail::LooseReads<numLoose> loose (looseReads, copies);

        for (int i = 0; i < blockLength; ++i)
        {
            for (int g = 0; g < groups; ++g)
            {
                // y = (x[newest - i] - y) * coefficient + x[newest + 1 - i], as the four-lane kernel.
                lanes[g].y = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (lanes[g].t[i + 1], lanes[g].y), lanes[g].coefficient),
                                            lanes[g].t[i]);
                lanes[g].t[i] = lanes[g].y;
            }
            loose.step (i);
        }

        for (int g = 0; g < groups; ++g)
            storeLanes (reads + 8 * g, lanes[g]);
        loose.finish (looseReads);
    }

    template <int groups>
    CORVANE_AVX2 void readAllpassGroups (BlockRead* const* reads, BlockRead* const* looseReads, int numLoose) noexcept
    {
        static_assert (maxLoose == 4);
        switch (numLoose)
        {
            case 0: readAllpassGroups<groups, 0> (reads, looseReads); break;
            case 1: readAllpassGroups<groups, 1> (reads, looseReads); break;
            case 2: readAllpassGroups<groups, 2> (reads, looseReads); break;
            case 3: readAllpassGroups<groups, 3> (reads, looseReads); break;
            default: readAllpassGroups<groups, 4> (reads, looseReads); break;
        }
    }

    CORVANE_AVX2 void readAllpass (BlockRead* const* reads, int count) noexcept
    {
        // Each step of a recursion waits for the one before: up to five
        // groups in flight keep the adder and multiplier busy meanwhile.
        constexpr int maxGroups = 5;
        if (count <= 0)
            return;
        if (count <= maxLoose)
        {
            readAllpassGroups<0> (reads, reads, count);
            return;
        }

        detail::inFullGroups<8, maxGroups, maxLoose> (reads, count, [] (BlockRead* const* batch, int groups, BlockRead* const* loose, int numLoose) {
            switch (groups)
            {
                case 1: readAllpassGroups<1> (batch, loose, numLoose); break;
                case 2: readAllpassGroups<2> (batch, loose, numLoose); break;
                case 3: readAllpassGroups<3> (batch, loose, numLoose); break;
                case 4: readAllpassGroups<4> (batch, loose, numLoose); break;
                default: readAllpassGroups<5> (batch, loose, numLoose); break;
            }
        });
    }

    CORVANE_AVX2 void feedAllpassStages (const StageFeed* stages, int count, const float* in, float* out, float g) noexcept
    {
        // The block stays in two registers from stage to stage; sample i goes
        // to writeIndex - i, so a half lands reversed.
        const __m256 gain = _mm256_set1_ps (g);
        const __m256i reversed = _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0);
        __m256 x[2] = { _mm256_loadu_ps (in), _mm256_loadu_ps (in + 8) };
        for (int s = 0; s < count; ++s)
        {
            const StageFeed& stage = stages[s];
            __m256 w[2];
            for (int h = 0; h < 2; ++h)
            {
                const __m256 y = _mm256_sub_ps (_mm256_loadu_ps (stage.delayed + 8 * h), _mm256_mul_ps (gain, x[h]));
                w[h] = _mm256_add_ps (x[h], _mm256_mul_ps (gain, y));
                x[h] = y;
            }

            // Held apart from the stage: after the first vector store the
            // compiler would load them again.
            float* const memory = stage.memory;
            const std::int64_t writeIndex = stage.writeIndex;
            if (writeIndex >= blockLength - 1 && writeIndex <= stage.mask)
            {
                for (int h = 0; h < 2; ++h)
                    _mm256_storeu_ps (memory + writeIndex - 7 - 8 * h, _mm256_permutevar8x32_ps (w[h], reversed));
                continue;
            }

            float fed[blockLength];
            _mm256_storeu_ps (fed, w[0]);
            _mm256_storeu_ps (fed + 8, w[1]);
            for (int i = 0; i < blockLength; ++i)
                stage.memory[(stage.writeIndex - i) & stage.mask] = fed[i];
        }
        _mm256_storeu_ps (out, x[0]);
        _mm256_storeu_ps (out + 8, x[1]);
    }

    CORVANE_AVX2 void readLinear (BlockRead* const* reads, int count) noexcept
    {
        // No recursion: each read runs along its own samples, eight at a
        // time in memory order, reversed on the way out (as the four-lane
        // kernel computes them).
        const __m256i reversed = _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0);
        for (int k = 0; k < count; ++k)
        {
            const BlockRead& r = *reads[k];
            float local[blockLength + 1];
            const float* const p = detail::tapsOf (r, local);
            const __m256 fraction = _mm256_set1_ps (r.coefficient);
            const __m256 newerWeight = _mm256_set1_ps (1.0f - r.coefficient);
            for (int h = 0; h < 2; ++h)
            {
                // Samples 8h..8h+7 between t[j] = p[1 - j] and t[j + 1].
                const __m256 newer = _mm256_mul_ps (newerWeight, _mm256_loadu_ps (p - 7 - 8 * h));
                const __m256 y = _mm256_add_ps (_mm256_mul_ps (fraction, _mm256_loadu_ps (p - 6 - 8 * h)), newer);
                _mm256_storeu_ps (r.out + 8 * h, _mm256_permutevar8x32_ps (y, reversed));
            }
        }
    }
} // namespace

const DelayKernels& detail::avx2DelayKernels() noexcept
{
    static const DelayKernels kernels { &readAllpass, &readLinear, &feedAllpassStages };
    return kernels;
}

} // namespace corvane

#endif
