#pragma once

#include "engine/components/Float4.h"

#include <cstdint>

namespace corvane
{

// One 16-sample read from a delay memory, described so that the reads of
// many lines can run side by side: an allpass-interpolated read is a
// recursion over its 16 samples, and one line's recursion waits on every
// step, while four lines in the lanes of a vector (and several vectors at
// once) keep the processor busy.
//
// Sample i of the block is interpolated between memory[(newest - i) & mask]
// and the sample one step older in time, memory[(newest + 1 - i) & mask].
struct BlockRead
{
    static constexpr int length = 16;

    const float* memory = nullptr;
    std::int64_t mask = 0;
    std::int64_t newest = 0;
    float coefficient = 0.0f; // allpass: the interpolator's coefficient; linear: the fraction
    float* state = nullptr;   // allpass: the interpolator's last output, carried to the next block
    float* out = nullptr;     // 16 samples
};

// One Schroeder allpass stage of a chain, for a 16-sample block whose delayed
// signal has been read already (see DelayKernels::feedAllpassStages).
struct StageFeed
{
    float* memory;
    std::int64_t mask;
    std::int64_t writeIndex;
    const float* delayed; // 16 samples
};

// The engine's vector kernels for delay memories, one set per instruction
// set, all giving the same bits as the scalar operations of DelayLine.
struct DelayKernels
{
    // y = (x[newest - i] - y) * coefficient + x[newest + 1 - i], per read.
    // The reads are listed by address, so that each stays where its owner
    // keeps it from block to block.
    void (*readAllpass) (BlockRead* const* reads, int count) noexcept;
    // fraction * x[newest + 1 - i] + (1 - fraction) * x[newest - i], per read.
    void (*readLinear) (BlockRead* const* reads, int count) noexcept;
    // Allpass stages in series over 16 samples: each stage's output is
    // y = delayed - g x for its input x, and x + g y goes into its memory at
    // writeIndex - i; the last stage's output goes to `out`, which may be `in`.
    void (*feedAllpassStages) (const StageFeed* stages, int count, const float* in, float* out, float g) noexcept;

    static const DelayKernels& forSet (InstructionSet set) noexcept;
};

namespace detail
{
    // Eight lines to a register for the allpass reads, eight samples at a
    // time for the linear reads and the feeds (DelayKernelsAvx2.cpp; only
    // where the processor has AVX2).
    const DelayKernels& avx2DelayKernels() noexcept;
} // namespace detail

} // namespace corvane
