#include "engine/components/DelayKernels.h"

#include <algorithm>

namespace corvane
{

namespace
{
    constexpr int blockLength = BlockRead::length;
    constexpr int chunks = blockLength / 4;

    // The 17 samples a read interpolates between, oldest-first in the
    // block's order: t[j] = memory[(newest + 1 - j) & mask], four to a
    // chunk, plus t[16] on its own.
    template <typename V>
    struct Taps
    {
        V chunk[chunks];
        float last;
    };

    template <typename V>
    Taps<V> gather (const BlockRead& r) noexcept
    {
        Taps<V> taps;
        const std::int64_t a = r.newest & r.mask;
        if (a >= blockLength - 1 && a + 1 <= r.mask)
        {
            // No wrap: memory[a + 1 - j] for j = 0..16 lie side by side, newest last.
            const float* p = r.memory + a;
            for (int c = 0; c < chunks; ++c)
                taps.chunk[c] = V::loadReversed (p - 2 - 4 * c);
            taps.last = p[1 - blockLength];
            return taps;
        }

        float t[blockLength + 1];
        for (int j = 0; j <= blockLength; ++j)
            t[j] = r.memory[(a + 1 - j) & r.mask];
        for (int c = 0; c < chunks; ++c)
            taps.chunk[c] = V::load (t + 4 * c);
        taps.last = t[blockLength];
        return taps;
    }

    // Four reads in the lanes of a vector: the columns of their taps.
    template <typename V>
    struct Lanes
    {
        V t[blockLength + 1]; // t[j] holds sample j of the four reads
        V coefficient;
        V y;                  // the interpolators' states
    };

    template <typename V>
    void loadLanes (BlockRead* const* reads, Lanes<V>& lanes) noexcept
    {
        const Taps<V> taps[4] = { gather<V> (*reads[0]), gather<V> (*reads[1]), gather<V> (*reads[2]), gather<V> (*reads[3]) };
        for (int c = 0; c < chunks; ++c)
        {
            V r0 = taps[0].chunk[c], r1 = taps[1].chunk[c], r2 = taps[2].chunk[c], r3 = taps[3].chunk[c];
            V::transpose (r0, r1, r2, r3);
            lanes.t[4 * c] = r0;
            lanes.t[4 * c + 1] = r1;
            lanes.t[4 * c + 2] = r2;
            lanes.t[4 * c + 3] = r3;
        }
        lanes.t[blockLength] = V::set (taps[0].last, taps[1].last, taps[2].last, taps[3].last);
        lanes.coefficient = V::set (reads[0]->coefficient, reads[1]->coefficient, reads[2]->coefficient, reads[3]->coefficient);
        lanes.y = V::set (*reads[0]->state, *reads[1]->state, *reads[2]->state, *reads[3]->state);
    }

    template <typename V>
    void storeLanes (BlockRead* const* reads, Lanes<V>& lanes) noexcept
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
    // chain waits on every step, the groups side by side do not.
    template <typename V, int groups>
    void readAllpassGroups (BlockRead* const* reads) noexcept
    {
        Lanes<V> lanes[groups];
        for (int g = 0; g < groups; ++g)
            loadLanes (reads + 4 * g, lanes[g]);

        for (int i = 0; i < blockLength; ++i)
            for (int g = 0; g < groups; ++g)
            {
                // y = (x[newest - i] - y) * coefficient + x[newest + 1 - i]; t[i] is done with, so it takes y.
                lanes[g].y = (lanes[g].t[i + 1] - lanes[g].y) * lanes[g].coefficient + lanes[g].t[i];
                lanes[g].t[i] = lanes[g].y;
            }

        for (int g = 0; g < groups; ++g)
            storeLanes (reads + 4 * g, lanes[g]);
    }

    template <typename V>
    void readAllpass (BlockRead* reads, int count) noexcept
    {
        constexpr int maxGroups = 4;
        if (count <= 0)
            return;

        // Lanes beyond the last read repeat it into scratch output and state.
        float scratchOut[blockLength];
        float scratchState = 0.0f;
        BlockRead padding = reads[count - 1];
        padding.out = scratchOut;
        padding.state = &scratchState;

        for (int first = 0; first < count; first += 4 * maxGroups)
        {
            BlockRead* batch[4 * maxGroups];
            const int inBatch = std::min (count - first, 4 * maxGroups);
            for (int i = 0; i < 4 * maxGroups; ++i)
                batch[i] = i < inBatch ? &reads[first + i] : &padding;

            switch ((inBatch + 3) / 4)
            {
                case 1: readAllpassGroups<V, 1> (batch); break;
                case 2: readAllpassGroups<V, 2> (batch); break;
                case 3: readAllpassGroups<V, 3> (batch); break;
                default: readAllpassGroups<V, 4> (batch); break;
            }
        }
    }

    template <typename V>
    void readLinear (BlockRead* reads, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const BlockRead& r = reads[k];
            // t[j] and t[j + 1] side by side: the chunks of taps starting one sample later.
            float t[blockLength + 4];
            const Taps<V> taps = gather<V> (r);
            for (int c = 0; c < chunks; ++c)
                taps.chunk[c].store (t + 4 * c);
            t[blockLength] = taps.last;

            const V fraction = V::broadcast (r.coefficient);
            const V newerWeight = V::broadcast (1.0f - r.coefficient);
            for (int c = 0; c < chunks; ++c)
            {
                const V newer = newerWeight * V::load (t + 4 * c + 1);
                (fraction * V::load (t + 4 * c) + newer).store (r.out + 4 * c);
            }
        }
    }

    template <typename V>
    void feedAllpassStage (float* memory, std::int64_t mask, std::int64_t writeIndex, const float* in, float* out,
                           const float* v, float g) noexcept
    {
        const V gain = V::broadcast (g);
        const bool contiguous = writeIndex >= blockLength - 1 && writeIndex <= mask;
        for (int c = 0; c < chunks; ++c)
        {
            const V x = V::load (in + 4 * c);
            const V y = V::load (v + 4 * c) - gain * x;
            const V w = x + gain * y;
            y.store (out + 4 * c);

            // Sample i goes to writeIndex - i: a chunk lands reversed.
            if (contiguous)
            {
                w.storeReversed (memory + writeIndex - 3 - 4 * c);
            }
            else
            {
                for (int m = 0; m < 4; ++m)
                    memory[(writeIndex - 4 * c - m) & mask] = w[m];
            }
        }
    }

    template <typename V>
    const DelayKernels kernelsFor { &readAllpass<V>, &readLinear<V>, &feedAllpassStage<V> };
} // namespace

const DelayKernels& DelayKernels::forSet (InstructionSet set) noexcept
{
    return withFloat4 (set, [] (auto tag) -> const DelayKernels& { return kernelsFor<typename decltype (tag)::type>; });
}

} // namespace corvane
