#pragma once

#include "engine/components/DelayKernels.h"

#include <algorithm>

namespace corvane::detail
{

// The 17 samples a read interpolates between, t[j] = memory[(newest + 1 - j)
// & mask], are p[1 - j] for the pointer returned: into the memory itself when
// they lie side by side, else into `local`, a copy. Shared by the kernels of
// every instruction set.
inline const float* tapsOf (const BlockRead& r, float (&local)[BlockRead::length + 1]) noexcept
{
    constexpr int n = BlockRead::length;
    const std::int64_t a = r.newest & r.mask;
    if (a >= n - 1 && a + 1 <= r.mask)
        return r.memory + a;
    for (int k = 0; k <= n; ++k)
        local[k] = r.memory[(a + 1 - n + k) & r.mask];
    return local + n - 1;
}

// `count` reads run one by one beside a kernel's groups of lanes, a sample
// at a time straight from their taps: step (i) computes sample i of each, as
// a lane does, y = (t[i + 1] - y) * coefficient + t[i]. The count is fixed
// at compile time, so that the steps unroll into the groups' loop.
template <int count>
class LooseReads
{
public:
    // Taps that wrap around a line are copied into `copies` (kept apart
    // from the reads' state, so that the compiler keeps that in registers).
    using Copies = float[count > 0 ? count : 1][BlockRead::length + 1];

    LooseReads (BlockRead* const* reads, Copies& copies) noexcept
    {
        for (int r = 0; r < count; ++r)
        {
            taps[r] = tapsOf (*reads[r], copies[r]);
            out[r] = reads[r]->out;
            y[r] = *reads[r]->state;
            coefficient[r] = reads[r]->coefficient;
        }
    }

    void step (int i) noexcept
    {
        for (int r = 0; r < count; ++r)
        {
            // t[j] = taps[1 - j]
            y[r] = (taps[r][-i] - y[r]) * coefficient[r] + taps[r][1 - i];
            out[r][i] = y[r];
        }
    }

    void finish (BlockRead* const* reads) const noexcept
    {
        for (int r = 0; r < count; ++r)
            *reads[r]->state = y[r];
    }

private:
    static constexpr int slots = count > 0 ? count : 1;
    const float* taps[slots];
    float* out[slots];
    float y[slots], coefficient[slots];
};

// Runs run (batch, groups, loose, numLoose) over the reads (count > 0) in
// batches of up to maxGroups groups of `lanes`. Where no more than maxLoose
// reads are left over beyond the last full group, the last batch takes them
// as loose reads (loose[0..numLoose)), which the kernel runs one by one
// beside its groups. Otherwise lanes past the last read repeat it into a
// scratch output and state, so that every group is full.
template <int lanes, int maxGroups, int maxLoose, typename Run>
inline void inFullGroups (BlockRead* const* reads, int count, Run&& run) noexcept
{
    const int leftOver = count % lanes;
    const int numLoose = leftOver <= maxLoose && count > leftOver ? leftOver : 0;
    const int grouped = count - numLoose;

    float scratchOut[BlockRead::length];
    float scratchState = 0.0f;
    BlockRead padding = *reads[grouped - 1];
    padding.out = scratchOut;
    padding.state = &scratchState;

    for (int first = 0; first < grouped; first += lanes * maxGroups)
    {
        const int inBatch = std::min (grouped - first, lanes * maxGroups);
        const int groups = (inBatch + lanes - 1) / lanes;
        BlockRead* batch[lanes * maxGroups];
        for (int i = 0; i < inBatch; ++i)
            batch[i] = reads[first + i];
        for (int i = inBatch; i < lanes * groups; ++i)
            batch[i] = &padding;
        const bool last = first + inBatch == grouped;
        run (batch, groups, reads + grouped, last ? numLoose : 0);
    }
}

} // namespace corvane::detail
