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
