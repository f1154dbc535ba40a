#include "engine/components/DelayKernels.h"

#include "engine/components/DelayTaps.h"

namespace corvane
{

namespace
{
    constexpr int blockLength = BlockRead::length;
    constexpr int chunks = blockLength / 4;

    // Four reads in the lanes of a vector: t[j] holds sample j of each. A
    // chunk loaded from memory runs backwards in time, so after the
    // transpose its rows are the columns of four samples, newest last.
    template <typename V>
    struct Lanes
    {
        V t[blockLength + 1];
        V coefficient;
        V y; // the interpolators' states
    };

    template <typename V>
    CORVANE_ALWAYS_INLINE void loadLanes (BlockRead* const* reads, Lanes<V>& lanes) noexcept
    {
        float local[4][blockLength + 1];
        const float* const p[4] = { detail::tapsOf (*reads[0], local[0]), detail::tapsOf (*reads[1], local[1]), detail::tapsOf (*reads[2], local[2]),
                                    detail::tapsOf (*reads[3], local[3]) };
        for (int c = 0; c < chunks; ++c)
        {
            const int oldest = 4 * c + 3; // the chunk's first address holds t[oldest]
            V r0 = V::load (p[0] + 1 - oldest), r1 = V::load (p[1] + 1 - oldest), r2 = V::load (p[2] + 1 - oldest),
              r3 = V::load (p[3] + 1 - oldest);
            V::transpose (r0, r1, r2, r3);
            lanes.t[oldest] = r0;
            lanes.t[oldest - 1] = r1;
            lanes.t[oldest - 2] = r2;
            lanes.t[oldest - 3] = r3;
        }
        lanes.t[blockLength] = V::set (p[0][1 - blockLength], p[1][1 - blockLength], p[2][1 - blockLength], p[3][1 - blockLength]);
        lanes.coefficient = V::set (reads[0]->coefficient, reads[1]->coefficient, reads[2]->coefficient, reads[3]->coefficient);
        lanes.y = V::set (*reads[0]->state, *reads[1]->state, *reads[2]->state, *reads[3]->state);
    }

    template <typename V>
    CORVANE_ALWAYS_INLINE void storeLanes (BlockRead* const* reads, Lanes<V>& lanes) noexcept
    {
        // The outputs went back into t[0..15]; turn the columns into rows again.
        for (int c = 0; c < chunks; ++c)
        {
            V r0 = lanes.t[4 * c], r1 = lanes.t[4 * c + 1], r2 = lanes.t[4 * c + 2], r3 = lanes.t[4 * c + 3];
            V::transpose (r0, r1, r2, r3);
            r0.store (reads[0]->out + 4 * c);
            r1.store (reads[1]->out + 4 * c);
            r2.store (reads[2]->out + 4 * c);
            r3.store (reads[3]->out + 4 * c);
        }
        for (int l = 0; l < 4; ++l)
            *reads[l]->state = lanes.y[l];
    }

    // Groups of four reads run their recursions in one loop: each group's
    // chain waits on every step, the groups side by side do not. Up to
    // maxLoose reads left over run loose beside them (DelayTaps.h).
    constexpr int maxLoose = 2;

    template <typename V, int groups, int numLoose>
    void readAllpassGroups (BlockRead* const* reads, BlockRead* const* looseReads) noexcept
    {
        Lanes<V> lanes[groups > 0 ? groups : 1];
        for (int g = 0; g < groups; ++g)
            loadLanes (reads + 4 * g, lanes[g]);
        typename detail::LooseReads<numLoose>::Copies copies;
        detail::LooseReads<numLoose> loose (looseReads, copies);

#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC unroll 16
#endif
        for (int i = 0; i < blockLength; ++i)
        {
            for (int g = 0; g < groups; ++g)
            {
                // y = (x[newest - i] - y) * coefficient + x[newest + 1 - i]; t[i] is done with, so it takes y.
                lanes[g].y = (lanes[g].t[i + 1] - lanes[g].y) * lanes[g].coefficient + lanes[g].t[i];
                lanes[g].t[i] = lanes[g].y;
            }
            loose.step (i);
        }

        for (int g = 0; g < groups; ++g)
            storeLanes (reads + 4 * g, lanes[g]);
        loose.finish (looseReads);
    }

    template <typename V, int groups>
    void readAllpassGroups (BlockRead* const* reads, BlockRead* const* looseReads, int numLoose) noexcept
    {
        static_assert (maxLoose == 2);
        switch (numLoose)
        {
            case 0: readAllpassGroups<V, groups, 0> (reads, looseReads); break;
            case 1: readAllpassGroups<V, groups, 1> (reads, looseReads); break;
            default: readAllpassGroups<V, groups, 2> (reads, looseReads); break;
        }
    }

    template <typename V>
    void readAllpass (BlockRead* const* reads, int count) noexcept
    {
        constexpr int maxGroups = 4;
        if (count <= 0)
            return;
        if (count <= maxLoose)
        {
            readAllpassGroups<V, 0> (reads, reads, count);
            return;
        }

        detail::inFullGroups<4, maxGroups, maxLoose> (reads, count, [] (BlockRead* const* batch, int groups, BlockRead* const* loose, int numLoose) {
            switch (groups)
            {
                case 1: readAllpassGroups<V, 1> (batch, loose, numLoose); break;
                case 2: readAllpassGroups<V, 2> (batch, loose, numLoose); break;
                case 3: readAllpassGroups<V, 3> (batch, loose, numLoose); break;
                default: readAllpassGroups<V, 4> (batch, loose, numLoose); break;
            }
        });
    }

    template <typename V>
    void readLinear (BlockRead* const* reads, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const BlockRead& r = *reads[k];
            float local[blockLength + 1];
            const float* const p = detail::tapsOf (r, local);
            const V fraction = V::broadcast (r.coefficient);
            const V newerWeight = V::broadcast (1.0f - r.coefficient);
            for (int c = 0; c < chunks; ++c)
            {
                // Samples 4c..4c+3 between t[j] = p[1 - j] and t[j + 1],
                // computed in memory order and reversed on the way out.
                const V newer = newerWeight * V::load (p - 3 - 4 * c);
                (fraction * V::load (p - 2 - 4 * c) + newer).storeReversed (r.out + 4 * c);
            }
        }
    }

    // One stage: x becomes its output y = delayed - g x, and x + g y goes
    // into its memory, sample i at writeIndex - i (a chunk lands reversed).
    template <typename V>
    CORVANE_ALWAYS_INLINE void feedStage (const StageFeed& stage, V gain, V (&x)[chunks]) noexcept
    {
        V w[chunks];
        for (int c = 0; c < chunks; ++c)
        {
            const V y = V::load (stage.delayed + 4 * c) - gain * x[c];
            w[c] = x[c] + gain * y;
            x[c] = y;
        }

        if (stage.writeIndex >= blockLength - 1 && stage.writeIndex <= stage.mask)
        {
            for (int c = 0; c < chunks; ++c)
                w[c].storeReversed (stage.memory + stage.writeIndex - 3 - 4 * c);
            return;
        }

        float fed[blockLength];
        for (int c = 0; c < chunks; ++c)
            w[c].store (fed + 4 * c);
        for (int i = 0; i < blockLength; ++i)
            stage.memory[(stage.writeIndex - i) & stage.mask] = fed[i];
    }

    template <typename V>
    void feedAllpassStages (const StageFeed* stages, int count, const float* in, float* out, float g) noexcept
    {
        // The block stays in registers from stage to stage.
        const V gain = V::broadcast (g);
        V x[chunks];
        for (int c = 0; c < chunks; ++c)
            x[c] = V::load (in + 4 * c);

        for (int s = 0; s < count; ++s)
            feedStage (stages[s], gain, x);

        for (int c = 0; c < chunks; ++c)
            x[c].store (out + 4 * c);
    }

    template <typename V>
    const DelayKernels kernelsFor { &readAllpass<V>, &readLinear<V>, &feedAllpassStages<V> };
} // namespace

const DelayKernels& DelayKernels::forSet (InstructionSet set) noexcept
{
#if CORVANE_HAS_AVX2_KERNELS
    if (set == InstructionSet::avx2)
        return detail::avx2DelayKernels();
#endif
    return withFloat4 (set, [] (auto tag) -> const DelayKernels& { return kernelsFor<typename decltype (tag)::type>; });
}

} // namespace corvane
