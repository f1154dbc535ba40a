#pragma once

#include "engine/components/DelayKernels.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane
{

namespace detail
{
constexpr std::array<float, 256> makeAllpassCoefficientTable() noexcept
{
    std::array<float, 256> table {};
    for (int j = 0; j < 256; ++j)
    {
        const float x = static_cast<float> (j) / 256.0f;
        const float c = (1.0f - x) / (1.0f + x);
        table[static_cast<std::size_t> (j)] = c < 0.99f ? c : 0.99f;
    }
    return table;
}
} // namespace detail

// A power-of-two circular delay memory written backwards in time: sample i
// of a block goes to writeIndex - i, and the write index moves down by the
// block length afterwards, so larger positions hold older samples. Reads at
// fractional delays use first-order allpass or linear interpolation; the
// Schroeder allpass stage of the diffusion networks is built on it.
//
// Block operations take at most maxBlockLength samples and touch only memory
// obtained by the constructor or setLength.
class DelayLine
{
public:
    static constexpr int maxBlockLength = 128;
    static constexpr std::int64_t defaultLength = 32768;

    explicit DelayLine (std::int64_t initialLength = defaultLength);

    DelayLine (const DelayLine&) = delete;
    DelayLine& operator= (const DelayLine&) = delete;

    // Rounds the request up to a power of two (a request below 2 gives 1).
    // Keeps content, write position and interpolator state when the rounded
    // length is unchanged; otherwise reallocates a silent buffer.
    void setLength (std::int64_t requested);

    // Silences the memory and the interpolator; the write position survives.
    void clear() noexcept;
    // Silences `count` samples of the memory from index `start` on (held to
    // the memory), and the interpolator with the first: clear() spread over
    // several calls, each of a bounded cost. Returns the samples silenced.
    std::int64_t clearSpan (std::int64_t start, std::int64_t count) noexcept;

    void writeBlock (const float* x, int n) noexcept;
    void advance (int n) noexcept { writeIndex = (writeIndex - n) & mask; }

    // Reads n samples at a delay of d >= 0 samples relative to the block just
    // written. The allpass interpolator keeps its last output between calls.
    void readAllpassInterpolated (float d, float* out, int n) noexcept;
    void readLinear (float d, float* out, int n) noexcept;

    // One allpass stage (-g + z^-M) / (1 - g z^-M) with M = delay - n: the
    // whole block is read before any of it is written. Writes the feed signal
    // without moving the write position; input and output may alias.
    void allpassBlock (const float* input, float* output, int n, float delay, float g) noexcept;
    void allpassBlockLinear (const float* input, float* output, int n, float delay, float g) noexcept;

    // The same operations for a 16-sample block, split so that the reads of
    // many lines can run together (DelayKernels). tapRead is the read
    // readAllpassInterpolated or readLinear makes. A stage's read (the one
    // allpassBlock or allpassBlockLinear makes) and its feed, once the read
    // is done, are kept by their owner from block to block: bindStage fills
    // in what stays (the memory, the interpolator's state and where the
    // delayed signal goes; again after every setLength), aimStage what each
    // block changes.
    BlockRead tapRead (float delay, bool linear, float* out) noexcept
    {
        const std::int64_t k = wholeSamples (delay);
        return blockRead (writeIndex + k, delay - static_cast<float> (k), linear, out);
    }
    void bindStage (BlockRead& read, StageFeed& feed, float* delayed) noexcept
    {
        read.memory = buffer.data();
        read.mask = mask;
        read.state = &tapState;
        read.out = delayed;
        feed.memory = buffer.data();
        feed.mask = mask;
        feed.delayed = delayed;
    }
    void aimStage (float delay, bool linear, BlockRead& read, StageFeed& feed) const noexcept
    {
        const std::int64_t k = wholeSamples (delay);
        const float fraction = delay - static_cast<float> (k);
        read.newest = writeIndex + k - BlockRead::length;
        read.coefficient = linear ? fraction : allpassCoefficient (fraction);
        feed.writeIndex = writeIndex;
    }
    // Whether tapRead (delay) made before the block's writeBlock reads what
    // it reads after: none of the 17 samples it interpolates between lies
    // where the block is about to be written.
    bool tapReadPrecedesWrite (float delay) const noexcept
    {
        const std::int64_t k = wholeSamples (delay);
        return k >= BlockRead::length && k <= length - BlockRead::length - 1;
    }

    std::int64_t getLength() const noexcept { return length; }
    std::int64_t getMask() const noexcept { return mask; }
    std::int64_t getWriteIndex() const noexcept { return writeIndex; }
    float getTapState() const noexcept { return tapState; }

    // Direct access for the pitch shifter's own interpolated reads.
    const float* data() const noexcept { return buffer.data(); }

    // Entry j serves fractions j/256 .. (j+1)/256: (1 - j/256) / (1 + j/256),
    // capped at 0.99 so the interpolator's pole stays off the unit circle.
    // Computed by the compiler, with the same single-precision rounding.
    static const std::array<float, 256>& coefficientTable() noexcept { return coefficients; }

private:
    static constexpr std::array<float, 256> coefficients = detail::makeAllpassCoefficientTable();

    // Integer part of a delay, truncated towards zero.
    static std::int64_t wholeSamples (float d) noexcept { return static_cast<std::int64_t> (d); }

    static float allpassCoefficient (float fraction) noexcept
    {
        // For fractions in 0..1 the index is 0..255; the mask only keeps a
        // malformed delay from indexing outside the table.
        return coefficients[static_cast<std::size_t> (static_cast<int> (fraction * 256.0f) & 255)];
    }

    BlockRead blockRead (std::int64_t newest, float fraction, bool linear, float* out) noexcept
    {
        BlockRead read;
        read.memory = buffer.data();
        read.mask = mask;
        read.newest = newest;
        read.coefficient = linear ? fraction : allpassCoefficient (fraction);
        read.state = &tapState;
        read.out = out;
        return read;
    }

    // Reads n allpass-interpolated samples starting at position `start`,
    // continuing from tapState, and leaves the last value in tapState.
    void allpassRead (std::int64_t start, float fraction, float* out, int n) noexcept;
    void linearRead (std::int64_t start, float fraction, float* out, int n) const noexcept;
    void feedAllpassStage (const float* input, float* output, float* v, int n, float g) noexcept;

    std::vector<float> buffer;
    std::int64_t length = 0;
    std::int64_t mask = 0;
    std::int64_t writeIndex = 0;
    float tapState = 0.0f;
};

} // namespace corvane
