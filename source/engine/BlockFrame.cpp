// The 16-sample frame around every signal flow: per sample, the output mixes
// the dry input with the wet result of the previous block while the input is
// staged; every 16th sample the flow's block step turns the staged input into
// the next wet block.
#include "engine/ReverbEngine.h"

#include <algorithm>
#include <cmath>

namespace corvane
{

namespace
{
    // What enters the loop is held to +96 dBFS. No signal comes near it, and
    // it keeps every sum inside the loop and the wet output far below the
    // float limit: an input near 3.4e38 would otherwise overflow the wet
    // block to infinity.
    constexpr float loopInputLimit = 65536.0f;

    float loopInput (float x) noexcept
    {
        return std::isfinite (x) ? std::clamp (x, -loopInputLimit, loopInputLimit) : 0.0f;
    }

    bool allFinite (const ReverbEngine::Block& block) noexcept
    {
        bool ok = true;
        for (float x : block.samples)
            ok &= std::isfinite (x);
        return ok;
    }
} // namespace

void ReverbEngine::processSamples (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                   int numSamples) noexcept
{
    // The flow is chosen once per call, so it never changes inside a host buffer.
    const FlowDescription flow = FlowDescription::fromIndex (algorithmIndex);

    for (int i = 0; i < numSamples; ++i)
    {
        // Read both inputs before writing: outputs may alias inputs.
        const float inL = inLeft[i];
        const float inR = inRight[i];

        outLeft[i] = wetGain * stageLeft[blockPos] + dryGain * inL;
        outRight[i] = wetGain * stageRight[blockPos] + dryGain * inR;

        // A sample that is not finite never enters the loop, nor one beyond
        // the loop's input limit; the dry path still carries it as it came.
        stageLeft[blockPos] = loopInput (inL);
        stageRight[blockPos] = loopInput (inR);

        if (++blockPos == blockLength)
        {
            blockPos = 0;
            runBlockStep (flow);
        }
    }
}

void ReverbEngine::runBlockStep (const FlowDescription& flow) noexcept
{
    if (flow.reverbMode == ReverbMode::mono)
        monoBlockStep (flow);
    else
        stereoBlockStep (flow);

    ++blockCount;
    clearIfNotFinite();
}

void ReverbEngine::clearIfNotFinite() noexcept
{
    // The returns' ceiling holds every finite value; only one that is not
    // finite can still poison the loop, and then nothing of it is kept.
    if (allFinite (feedback1) && allFinite (feedback2))
        return;

    ++nonFiniteClears;
    clear(); // discards the wet block just made as well
}

void ReverbEngine::stereoInputStage() noexcept
{
    // The returns cross over: the left return feeds the right input.
    for (int k = 0; k < blockLength; ++k)
    {
        workLeft[k] = feedback2[k] * feedbackGain + stageLeft[k];
        workRight[k] = feedback1[k] * feedbackGain + stageRight[k];
    }

    // A tiny square wave at half the block rate keeps every recursion of the
    // loop out of subnormal numbers once the input falls silent.
    for (int k = 0; k < blockLength; ++k)
        workLeft[k] = workLeft[k] + denormalBiasLeft;
    denormalBiasLeft = -denormalBiasLeft;
    for (int k = 0; k < blockLength; ++k)
        workRight[k] = workRight[k] + denormalBiasRight;
    denormalBiasRight = -denormalBiasRight;
}

void ReverbEngine::monoInputStage() noexcept
{
    for (int k = 0; k < blockLength; ++k)
    {
        workRight[k] = stageLeft[k] * 0.5f;
        workLeft[k] = stageRight[k] * 0.5f + workRight[k];
    }
    for (int k = 0; k < blockLength; ++k)
        workLeft[k] = workLeft[k] + denormalBiasLeft;
    denormalBiasLeft = -denormalBiasLeft;
    for (int k = 0; k < blockLength; ++k)
        workLeft[k] = feedback1[k] * feedbackGain + workLeft[k];
}

} // namespace corvane
