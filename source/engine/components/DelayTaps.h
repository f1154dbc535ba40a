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

// Runs run (batch, groups) over the reads (count > 0) in batches of up to
// maxGroups groups of `lanes`; lanes past the last read repeat it into a
// scratch output and state, so that every group is full.
template <int lanes, int maxGroups, typename Run>
inline void inFullGroups (BlockRead* const* reads, int count, Run&& run) noexcept
{
    float scratchOut[BlockRead::length];
    float scratchState = 0.0f;
    BlockRead padding = *reads[count - 1];
    padding.out = scratchOut;
    padding.state = &scratchState;

    for (int first = 0; first < count; first += lanes * maxGroups)
    {
        const int inBatch = std::min (count - first, lanes * maxGroups);
        const int groups = (inBatch + lanes - 1) / lanes;
        BlockRead* batch[lanes * maxGroups];
        for (int i = 0; i < inBatch; ++i)
            batch[i] = reads[first + i];
        for (int i = inBatch; i < lanes * groups; ++i)
            batch[i] = &padding;
        run (batch, groups);
    }
}

} // namespace corvane::detail
