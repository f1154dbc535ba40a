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

void ReverbEngine::wipeSomeMemory (std::int64_t budget) noexcept
{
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

const ReverbEngine::SleepPlan& ReverbEngine::sleepPlanFor (const FlowDescription& callFlow) noexcept
{
    if (callFlow != sleepPlanFlow)
    {
        sleepPlan = makeSleepPlan (callFlow);
        sleepPlanFlow = callFlow;
    }
    return sleepPlan;
}

ReverbEngine::SleepPlan ReverbEngine::makeSleepPlan (const FlowDescription& callFlow) noexcept
{
    // The block steps' order of everything that keeps time (SignalFlows.cpp):
    // the networks in the order they begin, the input stage's square wave,
    // the free delays' glides, the shifters.
    SleepPlan plan;
    const bool bypass = callFlow.pitchFlow == PitchFlow::bypass;
    auto addGlide = [&plan] (int line, int target) { plan.glides[(size_t) plan.numGlides++] = { line, target }; };

    if (callFlow.reverbMode == ReverbMode::mono)
    {
        for (int network : { mono.series[0], mono.series[1], mono.series[2], mono.series[3], mono.outputLeft, mono.outputRight })
            plan.networks[(size_t) plan.numNetworks++] = network;
        if (bypass)
            addGlide (mono.bypassLine, mono.bypassTarget);
    }
    else
    {
        const StereoRoom& room = stereoRoom (callFlow.reverbMode);
        for (const ChainNetwork& stage : room.networks)
            plan.networks[(size_t) plan.numNetworks++] = stage.network;
        plan.stereo = true;
        for (const DelayTap& tap : room.beforeTap)
            addGlide (tap.line, tap.target);
        if (bypass || ! room.afterTapOnlyInBypass)
            for (const DelayTap& tap : room.afterTap)
                addGlide (tap.line, tap.target);
    }
    plan.numShifters = bypass ? 0 : callFlow.pitchFlow == PitchFlow::dual ? 2 : 1;
    return plan;
}

void ReverbEngine::skipNetworks (const SleepPlan& plan, int count) noexcept
{
    // The networks draw from one random source, block by block in the plan's
    // order. Between draws they are independent, so a run of blocks in which
    // none decides is skipped network by network.
    while (count > 0)
    {
        int run = count;
        for (int k = 0; k < plan.numNetworks && run > 1; ++k)
            run = std::min (run, networks[(size_t) plan.networks[(size_t) k]].blocksBeforeDecision());
        run = std::max (run, 1); // a block with a draw: one block, in order
        for (int k = 0; k < plan.numNetworks; ++k)
            networks[(size_t) plan.networks[(size_t) k]].skipBlocks (run);
        count -= run;
    }
}

void ReverbEngine::sleepBlocks (const FlowDescription& callFlow, int count) noexcept
{
    // Each of these keeps its own time; only the networks share a source of
    // random draws, so the rest steps block by block after them.
    const SleepPlan& plan = sleepPlanFor (callFlow);
    skipNetworks (plan, count);
    for (int b = 0; b < count; ++b)
    {
        for (int g = 0; g < plan.numGlides; ++g)
        {
            const auto [line, target] = plan.glides[(size_t) g];
            delayTimeSmoothers[(size_t) line].smoothTowards (delayTimeTargets[(size_t) target], delayTimeSmoothing);
        }
        for (int k = 0; k < plan.numShifters; ++k)
            pitchShifters[(size_t) k].skip (blockLength);
    }
    // A square wave of period two blocks.
    if (count % 2 != 0)
    {
        denormalBiasLeft = -denormalBiasLeft;
        if (plan.stereo)
            denormalBiasRight = -denormalBiasRight;
    }

    wipeSomeMemory (wipeSamplesPerBlock * count);
    blockCount += static_cast<std::uint64_t> (count);
    sleptSamples += static_cast<std::uint64_t> (count) * blockLength;
}

void ReverbEngine::sleepBlockStep (const FlowDescription& callFlow) noexcept
{
    // The staged input (below the threshold) never enters the loop: the
    // next block mixes a silent wet signal.
    stageLeft.samples.fill (0.0f);
    stageRight.samples.fill (0.0f);
    sleepBlocks (callFlow, 1);
}

} // namespace corvane
