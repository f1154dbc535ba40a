/*
 * Scalar delay line: a power-of-two circular buffer written backwards in time, read at fractional
 * delays through a first-order allpass or linear interpolator, plus the Schroeder allpass stage
 * built from such a read followed by a feed into the memory. Every read and feed positions itself
 * from writeIndex, which only setLength and advance change. The allpass interpolator's last output
 * carries from call to call in tapState, which setLength, clear and clearSpan reset.
 */
#include "engine/components/DelayLine.h"

#include <algorithm>

namespace corvane
{

namespace
{
    // Smallest power of two not below the request, e.g. 1000 gives 1024; any request of 1 or less
    // gives 1.
    std::int64_t nextPowerOfTwo (std::int64_t requested) noexcept
    {
        std::int64_t length = 1;
        while (length < requested)
            length <<= 1;
        return length;
    }
} // namespace

DelayLine::DelayLine (std::int64_t initialLength)
{
    setLength (initialLength);
}

void DelayLine::setLength (std::int64_t requested)
{
    const std::int64_t newLength = nextPowerOfTwo (requested);
    if (newLength == length)
        return;

    // Swapping with a fresh vector releases the old storage instead of keeping its capacity.
    std::vector<float> (static_cast<size_t> (newLength), 0.0f).swap (buffer);
    length = newLength;
    mask = newLength - 1;
    writeIndex = 0;
    tapState = 0.0f;
}

std::int64_t DelayLine::clearSpan (std::int64_t start, std::int64_t count) noexcept
{
    // Only a span starting at index 0 resets the interpolator, so a clear spread over calls resets
    // it once.
    if (start <= 0)
        tapState = 0.0f;
    start = std::clamp<std::int64_t> (start, 0, length);
    // E.g. length 1024, start 1000, count 100: 24 samples are silenced and 24 returned.
    count = std::clamp<std::int64_t> (count, 0, length - start);
    std::fill (buffer.begin() + start, buffer.begin() + start + count, 0.0f);
    return count;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    tapState = 0.0f;
}

void DelayLine::writeBlock (const float* x, int n) noexcept
{
    float* const mem = buffer.data();
    // writeIndex - (n - 1) >= 0, so no index wraps; e.g. n = 16, writeIndex 15 fills 15 down to 0.
    if (writeIndex >= n - 1)
    {
        // No wrap: the block lands reversed, side by side.
        float* const newest = mem + writeIndex;
        for (int i = 0; i < n; ++i)
            newest[-i] = x[i];
        return;
    }
    for (int i = 0; i < n; ++i)
        mem[(writeIndex - i) & mask] = x[i];
}

void DelayLine::allpassRead (std::int64_t start, float fraction, float* out, int n) noexcept
{
    const float eta = allpassCoefficient (fraction);
    const float* const mem = buffer.data();
    std::int64_t a = start & mask;
    // b is the sample one step older than a; each step both move one sample newer.
    std::int64_t b = (a + 1) & mask;
    float y = tapState;
    for (int i = 0; i < n; ++i)
    {
        y = (mem[a] - y) * eta + mem[b];
        out[i] = y;
        b = a;
        a = (a - 1) & mask;
    }
    tapState = y;
}

void DelayLine::linearRead (std::int64_t start, float fraction, float* out, int n) const noexcept
{
    const float* const mem = buffer.data();
    // Fraction 0 gives exactly mem[a]; fraction weights the older sample at a + 1.
    const float g = 1.0f - fraction;
    std::int64_t a = start & mask;
    for (int i = 0; i < n; ++i)
    {
        const float newer = g * mem[a];
        out[i] = fraction * mem[(a + 1) & mask] + newer;
        a = (a - 1) & mask;
    }
}

void DelayLine::readAllpassInterpolated (float d, float* out, int n) noexcept
{
    const std::int64_t k = wholeSamples (d);
    // E.g. d = 3.25: k = 3, read from writeIndex + 3 with fraction 0.25.
    allpassRead (writeIndex + k, d - static_cast<float> (k), out, n);
}

void DelayLine::readLinear (float d, float* out, int n) noexcept
{
    const std::int64_t k = wholeSamples (d);
    linearRead (writeIndex + k, d - static_cast<float> (k), out, n);
}

void DelayLine::feedAllpassStage (const float* input, float* output, float* v, int n, float g) noexcept
{
    // y = v - g x is the stage output; w = x + g y feeds the memory, written
    // at the block's positions (writeIndex - i) as writeBlock would.
    float* const mem = buffer.data();
    for (int i = 0; i < n; ++i)
    {
        const float x = input[i];
        const float y = v[i] - g * x;
        // Written at the block's positions without moving writeIndex; the caller's advance
        // completes the block.
        mem[(writeIndex - i) & mask] = x + g * y;
        v[i] = y;
    }
    std::copy (v, v + n, output);
}

void DelayLine::allpassBlock (const float* input, float* output, int n, float delay, float g) noexcept
{
    float v[maxBlockLength];
    const std::int64_t k = wholeSamples (delay);
    // Sample i is read near writeIndex + k - n - i and fed at writeIndex - i. The read fills v
    // completely before any feed, and output is written only from v at the end, so input and
    // output may alias.
    allpassRead (writeIndex + k - n, delay - static_cast<float> (k), v, n);
    feedAllpassStage (input, output, v, n, g);
}

void DelayLine::allpassBlockLinear (const float* input, float* output, int n, float delay, float g) noexcept
{
    float v[maxBlockLength];
    const std::int64_t k = wholeSamples (delay);
    linearRead (writeIndex + k - n, delay - static_cast<float> (k), v, n);
    feedAllpassStage (input, output, v, n, g);
}

} // namespace corvane
