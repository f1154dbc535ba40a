#pragma once

#include "engine/components/DelayKernels.h"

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

} // namespace corvane::detail
