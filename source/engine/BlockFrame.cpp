// The 16-sample frame around every signal flow: per sample, the output mixes
// the dry input with the wet result of the previous block while the input is
// staged; every 16th sample the flow's block step turns the staged input into
// the next wet block.
#include "engine/ReverbEngine.h"

#include <algorithm>

namespace corvane
{

void ReverbEngine::processSamples (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                   int numSamples) noexcept
{
    // The flow is chosen once per call, so it never changes inside a host buffer.
    const FlowDescription callFlow = flow;

    int i = 0;
    while (i < numSamples)
    {
        // Asleep, the staged blocks are silent (fallAsleep and every asleep
        // block step leave them so): the whole blocks of the buffer mix that
        // silence at once, up to one whose input wakes the engine, and then
        // sleep on together. A single block gains nothing from it and takes
        // the way every block takes.
        if (asleep && sleepingAllowed && blockPos == 0 && numSamples - i >= 2 * blockLength)
        {
            const int blocks = (numSamples - i) / blockLength;
            const int quiet = kernels.mixQuietBlocks (inLeft + i, inRight + i, outLeft + i, outRight + i, blocks,
                                                      wetGain, dryGain, sleepThreshold);
            if (quiet > 0)
            {
                sleepBlocks (callFlow, quiet);
                i += quiet * blockLength;
                if (quiet == blocks)
                    continue;
            }
            // This block wakes the engine: it runs as any other.
        }

        // A whole block at once where the host buffer holds one on the grid;
        // single samples up to and after it. Both do the same arithmetic.
        if (blockPos == 0 && numSamples - i >= blockLength)
        {
            kernels.mixBlock (inLeft + i, inRight + i, outLeft + i, outRight + i, stageLeft.data(), stageRight.data(),
                              wetGain, dryGain);
            i += blockLength;
        }
        else
        {
            const int count = std::min (blockLength - blockPos, numSamples - i);
            mixSamples (inLeft + i, inRight + i, outLeft + i, outRight + i, count);
            i += count;
            blockPos += count;
            if (blockPos < blockLength)
                return; // the buffer ends inside the block
        }
        blockPos = 0;
        runBlockStep (callFlow);
    }
}

inline void ReverbEngine::mixSamples (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      int count) noexcept
{
    const float wet = wetGain;
    const float dry = dryGain;
    float* const stageL = stageLeft.data() + blockPos;
    float* const stageR = stageRight.data() + blockPos;
    for (int k = 0; k < count; ++k)
    {
        // Both inputs are read before the outputs are written: outputs may alias inputs.
        const float inL = inLeft[k];
        const float inR = inRight[k];
        outLeft[k] = wet * stageL[k] + dry * inL;
        outRight[k] = wet * stageR[k] + dry * inR;

        // A sample that is not finite never enters the loop, nor one beyond
        // the loop's input limit; the dry path still carries it as it came.
        stageL[k] = loopInput (inL);
        stageR[k] = loopInput (inR);
    }
}

void ReverbEngine::runBlockStep (const FlowDescription& flow) noexcept
{
    if (asleep)
    {
        if (! wakes())
        {
            sleepBlockStep (flow);
            return;
        }
        asleep = false; // this block runs the flow as if it had never stopped
    }

    // The staged input becomes the wet block in the step: look at it first.
    const bool inputReached = stagedInputReachesThreshold();
    if (flow.reverbMode == ReverbMode::mono)
        monoBlockStep (flow);
    else
        stereoBlockStep (flow);

    ++blockCount;
    clearIfNotFinite();
    countQuietBlock (inputReached);
}

void ReverbEngine::clearIfNotFinite() noexcept
{
    // The returns' ceiling holds every finite value; only one that is not
    // finite can still poison the loop, and then nothing of it is kept.
    if (kernels.allFinite (feedback1.data(), feedback2.data()))
        return;

    ++nonFiniteClears;
    clear(); // discards the wet block just made as well
}

} // namespace corvane
