/*
 * Implements the block kernels that FrameKernels declares, each as a template over a four-lane
 * float type V that walks a 16-sample block four samples at a time. makeKernels bundles one
 * instantiation of every kernel into a FrameKernels, and frameKernelsFor picks the type that
 * matches the instruction set. The kernels share no state: each works only on the pointers and
 * gains it is given.
 */
#include "engine/FrameKernels.h"

namespace corvane
{

namespace
{
    constexpr int blockLength = FrameKernels::blockLength;

    // The scalar loopInput lane by lane. Not finite becomes +0 first, so the
    // clamp only ever sees ordered values, where min-then-max picks what
    // std::clamp picks, -0 included.
    template <typename V>
    V loopInputs (V x) noexcept
    {
        return V::max (V::min (V::finiteOrZero (x), V::broadcast (loopInputLimit)), V::broadcast (-loopInputLimit));
    }

    template <typename V>
    void mixBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, float* stageLeft,
                   float* stageRight, float wetGain, float dryGain) noexcept
    {
        const V wet = V::broadcast (wetGain);
        const V dry = V::broadcast (dryGain);
        // Stepping by 4 takes four vector passes per 16-sample block, so blockLength must stay a
        // multiple of four.
        for (int k = 0; k < blockLength; k += 4)
        {
            const V inL = V::load (inLeft + k);
            const V inR = V::load (inRight + k);
            (wet * V::load (stageLeft + k) + dry * inL).store (outLeft + k);
            (wet * V::load (stageRight + k) + dry * inR).store (outRight + k);
            // The new input is staged only after the stage has been read for the mix, so the wet
            // part of this block is the previous block's staged input.
            loopInputs (inL).store (stageLeft + k);
            loopInputs (inR).store (stageRight + k);
        }
    }

    template <typename V>
    int mixQuietBlocks (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int blocks,
                        float wetGain, float dryGain, float threshold) noexcept
    {
        // The addend is the product mixBlock would form with a zero stage rather than a bare zero,
        // so the output keeps the same bits, signed zeros included.
        const V wetTimesSilence = V::broadcast (wetGain) * V::broadcast (0.0f);
        const V dry = V::broadcast (dryGain);
        const V zero = V::broadcast (0.0f);
        for (int b = 0; b < blocks; ++b, inLeft += blockLength, inRight += blockLength)
        {
            // The loudest magnitude of what the block would stage (finite,
            // so max and 0 - x order as magnitudes do).
            V loudest = zero;
            for (int k = 0; k < blockLength; k += 4)
            {
                const V l = loopInputs (V::load (inLeft + k));
                const V r = loopInputs (V::load (inRight + k));
                loudest = V::max (loudest, V::max (V::max (l, zero - l), V::max (r, zero - r)));
            }
            // Block b is left unmixed: blocks 0..b-1 are done. With blocks = 3 and the second
            // block loud, this returns 1 and the caller runs that block in full.
            if (V::anyAtLeast (loudest, threshold))
                return b;

            for (int k = 0; k < blockLength; k += 4)
            {
                const V inL = V::load (inLeft + k);
                const V inR = V::load (inRight + k);
                (wetTimesSilence + dry * inL).store (outLeft + k);
                (wetTimesSilence + dry * inR).store (outRight + k);
            }
            // The outputs advance only after the block is mixed, in step with the inputs that
            // advance in the loop header.
            outLeft += blockLength;
            outRight += blockLength;
        }
        // Every block was quiet and mixed.
        return blocks;
    }

    template <typename V>
    void stereoInput (const float* feedbackLeft, const float* feedbackRight, const float* stageLeft,
                      const float* stageRight, float* workLeft, float* workRight, float feedbackGain, float biasLeft,
                      float biasRight) noexcept
    {
        const V gain = V::broadcast (feedbackGain);
        const V bl = V::broadcast (biasLeft);
        const V br = V::broadcast (biasRight);
        // The parentheses fix the order of the two additions to match the scalar code, since a
        // different order can change the rounding.
        for (int k = 0; k < blockLength; k += 4)
        {
            ((V::load (feedbackLeft + k) * gain + V::load (stageLeft + k)) + bl).store (workLeft + k);
            ((V::load (feedbackRight + k) * gain + V::load (stageRight + k)) + br).store (workRight + k);
        }
    }

    template <typename V>
    void monoInput (const float* stageLeft, const float* stageRight, const float* feedback, float* workLeft,
                    float* workRight, float feedbackGain, float bias) noexcept
    {
        const V half = V::broadcast (0.5f);
        const V gain = V::broadcast (feedbackGain);
        const V b = V::broadcast (bias);
        for (int k = 0; k < blockLength; k += 4)
        {
            const V r = V::load (stageLeft + k) * half;
            r.store (workRight + k);
            // The left work sample is half the right stage plus half the left stage (the value
            // just written to workRight), then the bias, then the scaled feedback.
            const V l = (V::load (stageRight + k) * half + r) + b;
            (V::load (feedback + k) * gain + l).store (workLeft + k);
        }
    }

    template <typename V>
    void rotate (const float* a, const float* b, float* x, float* y, float gain) noexcept
    {
        const V g = V::broadcast (gain);
        const V minusG = V::broadcast (-gain);
        for (int k = 0; k < blockLength; k += 4)
        {
            // Both a and b are loaded before either store, so x may be a and y may be b. For
            // example, gain 0.5 with a = 1 and b = 1 gives x = 1 and y = 0.
            const V scaledA = V::load (a + k) * g;
            const V bk = V::load (b + k);
            (bk * g + scaledA).store (x + k);
            (bk * minusG + scaledA).store (y + k);
        }
    }

    template <typename V>
    void sumInto (float* sum, const float* other, float gain) noexcept
    {
        const V g = V::broadcast (gain);
        for (int k = 0; k < blockLength; k += 4)
        {
            // The old sum is read before it is overwritten, and both terms are scaled by the same
            // gain.
            const V scaledSum = V::load (sum + k) * g;
            (V::load (other + k) * g + scaledSum).store (sum + k);
        }
    }

    template <typename V>
    bool allFinite (const float* a, const float* b) noexcept
    {
        // x - x is +0 for every finite x and NaN for any other, and a NaN
        // stays in the sum.
        V sum = V::broadcast (0.0f);
        for (int k = 0; k < blockLength; k += 4)
        {
            const V x = V::load (a + k);
            const V y = V::load (b + k);
            sum = sum + (x - x) + (y - y);
        }
        // An infinite sample gives inf - inf = NaN, so one bad sample in any lane makes that
        // lane's sum compare unequal to zero.
        return sum[0] == 0.0f && sum[1] == 0.0f && sum[2] == 0.0f && sum[3] == 0.0f;
    }

    template <typename V>
    FrameKernels makeKernels() noexcept
    {
        // The order here must match the order of the pointer fields in FrameKernels, because the
        // aggregate initialisation fills them by position.
        return { mixBlock<V>, mixQuietBlocks<V>, stereoInput<V>, monoInput<V>, rotate<V>, sumInto<V>, allFinite<V> };
    }
} // namespace

FrameKernels frameKernelsFor (InstructionSet set) noexcept
{
    // The generic lambda is instantiated for each tag that withFloat4 may pass, and the tag's type
    // names the four-lane type it chose for set.
    return withFloat4 (set, [] (auto tag) { return makeKernels<typename decltype (tag)::type>(); });
}

} // namespace corvane
