// Asleep while silent: when nothing audible enters or circulates, the engine
// stops running its flow. What keeps time goes on block by block exactly as
// the flow would step it (the modulators and their random decisions in the
// networks' order, the glides, the shifters' grain clocks and offset draws),
// so that an engine that slept sounds, once woken, like one that never did,
// apart from what was below the threshold when it fell asleep. What holds
// signal (delay memories, filter states) is silenced instead: the filters at
// once, the memories a bounded share per asleep block.
#include "engine/ReverbEngine.h"

#include "engine/RoomTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace corvane
{

namespace
{
    using namespace RoomTables;

    // The deepest wander of a network stage: 3 ms at full depth (ControlSettings.cpp).
    constexpr double deepestWanderSeconds = 0.003;
} // namespace

std::int64_t ReverbEngine::longestReadSamples() const noexcept
{
    const double fs = sampleRate;
    const auto samples = [] (double x) { return static_cast<std::int64_t> (std::ceil (x)); };

    std::int64_t longest = 0;
    for (const auto& shifter : pitchShifters)
        longest = std::max (longest, samples (longestShifterReadSeconds * fs + shifter.getVoice().jitterSamples));
    longest = std::max (longest, samples (longestFreeDelaySeconds * fs));
    for (const auto& network : networks)
        longest = std::max (longest, network.getMaxDelay() + samples (deepestWanderSeconds * fs));
    // A block read reaches one block and the interpolator's neighbour further.
    return longest + blockLength + 1;
}

void ReverbEngine::updateQuietBlocksToSleep() noexcept
{
    const auto quietSamples = std::max (static_cast<std::int64_t> (std::ceil (quietSecondsToSleep * sampleRate)),
                                        longestReadSamples());
    quietBlocksToSleep = (quietSamples + blockLength - 1) / blockLength;
}

bool ReverbEngine::stagedInputReachesThreshold() const noexcept
{
    return reachesSleepThreshold (stageLeft.data()) || reachesSleepThreshold (stageRight.data());
}

bool ReverbEngine::wakes() const noexcept
{
    return ! sleepingAllowed || stagedInputReachesThreshold();
}

void ReverbEngine::countQuietBlock (bool inputReached) noexcept
{
    // The wet block before the mix, what the loop carries back (the returns;
    // in mono the second is only the dual flow's scratch), and what the block
    // wrote into the free delays' and the shifters' memories.
    const bool loud = inputReached || loudWrite || reachesSleepThreshold (stageLeft.data())
                      || reachesSleepThreshold (stageRight.data()) || reachesSleepThreshold (feedback1.data())
                      || (flow.reverbMode != ReverbMode::mono && reachesSleepThreshold (feedback2.data()));
    loudWrite = false;
    quietBlocks = loud ? 0 : quietBlocks + 1;
    if (sleepingAllowed && quietBlocks >= quietBlocksToSleep)
        fallAsleep();
}

void ReverbEngine::fallAsleep() noexcept
{
    asleep = true;

    // Everything here is below the threshold: the filters' states, the
    // loop's blocks and the wet block the next samples would mix.
    for (int k = 0; k < 2; ++k)
    {
        (k == 0 ? lowCutLeft : lowCutRight).clearState();
        (k == 0 ? highCutLeft : highCutRight).clearState();
    }
    for (int t = 0; t < 4; ++t)
    {
        preEmphasis[t].clearState();
        deEmphasis[t].clearState();
    }
    for (Block* v : { &workLeft, &workRight, &feedback1, &feedback2, &workTemp, &stageLeft, &stageRight })
        v->samples.fill (0.0f);

    // The memories are silenced over the asleep blocks that follow. Their
    // write positions stand still meanwhile, so what a line can read after a
    // wake is what it could read now: written while everything was quiet,
    // and silenced or below the threshold, however far the wipe has come.
    wipeLine = 0;
    wipeSample = 0;
}

DelayLine* ReverbEngine::memoryLine (int index) noexcept
{
    if (index < 4)
        return &delayLines[(size_t) index];
    if (index < 6)
        return &pitchShifters[(size_t) index - 4].getInputLine();
    index -= 6;
    DiffusionNetwork& network = networks[(size_t) (index / DiffusionNetwork::maxStages)];
    const int stage = index % DiffusionNetwork::maxStages;
    return stage < network.getNumStages() ? &network.getStage (stage) : nullptr;
}

void ReverbEngine::wipeSomeMemory() noexcept
{
    std::int64_t budget = wipeSamplesPerBlock;
    while (budget > 0 && wipeLine < numMemoryLines)
    {
        DelayLine* const line = memoryLine (wipeLine);
        if (line == nullptr || wipeSample >= line->getLength())
        {
            ++wipeLine;
            wipeSample = 0;
            continue;
        }
        const std::int64_t cleared = line->clearSpan (wipeSample, budget);
        wipeSample += cleared;
        budget -= cleared;
    }
}

void ReverbEngine::skipNetworks (const NetworkRead* calls, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        networks[(size_t) calls[i].network].skipBlocks (1);
}

void ReverbEngine::skipDelays (const DelayCall* calls, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        delayTimeSmoothers[(size_t) calls[i].line].smoothTowards (delayTimeTargets[(size_t) calls[i].target], delayTimeSmoothing);
}

void ReverbEngine::sleepBlockStep (const FlowDescription& callFlow) noexcept
{
    // The block steps' order of everything that keeps time (SignalFlows.cpp):
    // the networks in the order they begin, the input stage's square wave,
    // the free delays' glides, the shifters.
    if (callFlow.reverbMode == ReverbMode::mono)
    {
        const NetworkRead calls[] = { { mono.series[0], false }, { mono.series[1], false }, { mono.series[2], false },
                                      { mono.series[3], false }, { mono.outputLeft, false }, { mono.outputRight, false } };
        skipNetworks (calls, 6);
        denormalBiasLeft = -denormalBiasLeft;
        switch (callFlow.pitchFlow)
        {
            case PitchFlow::single:
                pitchShifters[0].skip (blockLength);
                break;
            case PitchFlow::dual:
                pitchShifters[0].skip (blockLength);
                pitchShifters[1].skip (blockLength);
                break;
            case PitchFlow::bypass:
            {
                const DelayCall call { mono.bypassLine, mono.bypassTarget, nullptr, nullptr };
                skipDelays (&call, 1);
                break;
            }
        }
    }
    else
    {
        const StereoRoom& room = stereoRoom (callFlow.reverbMode);
        const bool bypass = callFlow.pitchFlow == PitchFlow::bypass;

        std::array<NetworkRead, 6> networkCalls;
        int numCalls = 0;
        for (const ChainNetwork& stage : room.networks)
            networkCalls[(size_t) numCalls++] = { stage.network, false };
        skipNetworks (networkCalls.data(), numCalls);

        denormalBiasLeft = -denormalBiasLeft;
        denormalBiasRight = -denormalBiasRight;

        auto skipTaps = [&] (const Rows<DelayTap, 2>& taps) {
            std::array<DelayCall, 2> calls;
            int count = 0;
            for (const DelayTap& tap : taps)
                calls[(size_t) count++] = { tap.line, tap.target, nullptr, nullptr };
            skipDelays (calls.data(), count);
        };
        skipTaps (room.beforeTap);
        if (bypass || ! room.afterTapOnlyInBypass)
            skipTaps (room.afterTap);

        if (! bypass)
        {
            pitchShifters[0].skip (blockLength);
            if (callFlow.pitchFlow == PitchFlow::dual)
                pitchShifters[1].skip (blockLength);
        }
    }

    // The staged input (below the threshold) never enters the loop: the
    // next block mixes a silent wet signal.
    stageLeft.samples.fill (0.0f);
    stageRight.samples.fill (0.0f);
    wipeSomeMemory();
    sleptSamples += blockLength;
}

} // namespace corvane
