// The 24 signal flows: a conditioning chain (low cut, high cut,
// pre-emphasis), diffusion networks arranged by the reverb mode, de-emphasis,
// the wet tap with the room's short delays, and a return stage that rotates
// the channels into sum and difference and pitch-shifts them. The rooms are
// data (RoomTables.h); the steps are shared. Networks and shifters keep
// state and draw random numbers, so the order of calls below is part of the
// sound.
#include "engine/ReverbEngine.h"

#include "engine/RoomTables.h"
#include "engine/components/FilterChain.h"

#include <algorithm>
#include <array>

namespace corvane
{

namespace
{
    using namespace RoomTables;

    constexpr float rotationGain = 0.70710677f; // 1 / sqrt 2
    constexpr float monoDualGain = 0.7071f;     // a hair below 1 / sqrt 2
} // namespace

void ReverbEngine::beginNetworks (const NetworkRead* calls, int count, const DelayCall* taps, int numTaps,
                                  bool linearTaps) noexcept
{
    // Allpass reads fill the scratch from the front, linear ones from the back.
    BlockRead** const allpass = networkReads.data();
    BlockRead** const end = networkReads.data() + networkReads.size();
    int numAllpass = 0, numLinear = 0;
    for (int i = 0; i < count; ++i)
    {
        DiffusionNetwork& network = networks[(size_t) calls[i].network];
        if (calls[i].linear)
            numLinear += network.beginBlock (true, end - numLinear - network.getNumStages());
        else
            numAllpass += network.beginBlock (false, allpass + numAllpass);
    }

    // A tap's glide keeps no other state and draws nothing: stepping it
    // here rather than where the line runs gives the same delays.
    for (int i = 0; i < numTaps; ++i)
    {
        const DelayCall& call = taps[i];
        TapStep& step = tapSteps[(size_t) i];
        const float delay = delayTimeSmoothers[(size_t) call.line].smoothTowards (delayTimeTargets[(size_t) call.target], delayTimeSmoothing);
        DelayLine& line = delayLines[(size_t) call.line];
        step.early = line.tapReadPrecedesWrite (delay);
        step.read = line.tapRead (delay, linearTaps, step.early ? earlyTapReads[(size_t) i].data() : call.out->data());
        if (step.early && linearTaps)
            *(end - ++numLinear) = &step.read;
        else if (step.early)
            allpass[numAllpass++] = &step.read;
    }

    delayKernels.readAllpass (allpass, numAllpass);
    delayKernels.readLinear (end - numLinear, numLinear);
}

void ReverbEngine::runDelays (const DelayCall* calls, TapStep* steps, int count, bool linearRead) noexcept
{
    // Each block is written before it is read, so a delay shorter than a
    // block still reads exactly that far back. The lines are independent:
    // all writes, then all reads together.
    std::array<BlockRead*, maxTapsPerBlock> reads;
    int numReads = 0;
    for (int i = 0; i < count; ++i)
    {
        const DelayCall& call = calls[i];
        loudWrite = loudWrite || reachesSleepThreshold (call.in->data());
        delayLines[(size_t) call.line].writeBlock (call.in->data(), blockLength);
        if (! steps[i].early)
            reads[(size_t) numReads++] = &steps[i].read;
    }
    if (linearRead)
        delayKernels.readLinear (reads.data(), numReads);
    else
        delayKernels.readAllpass (reads.data(), numReads);
    for (int i = 0; i < count; ++i)
    {
        if (steps[i].early)
            std::copy (steps[i].read.out, steps[i].read.out + blockLength, calls[i].out->data());
        delayLines[(size_t) calls[i].line].advance (blockLength);
    }
}

void ReverbEngine::shiftStep (int shifter, const Block& in, Block& out) noexcept
{
    PitchShifter& s = pitchShifters[shifter];
    loudWrite = loudWrite || reachesSleepThreshold (in.data());
    s.getInputLine().writeBlock (in.data(), blockLength);
    s.process (out.data(), blockLength);
    s.getInputLine().advance (blockLength);
}

void ReverbEngine::rotate (const Block& a, const Block& b, Block& x, Block& y) noexcept
{
    kernels.rotate (a.data(), b.data(), x.data(), y.data(), rotationGain);
}

void ReverbEngine::stereoInputStage() noexcept
{
    // The returns cross over: the left return feeds the right input.
    // A tiny square wave at half the block rate keeps every recursion of the
    // loop out of subnormal numbers once the input falls silent.
    kernels.stereoInput (feedback2.data(), feedback1.data(), stageLeft.data(), stageRight.data(), workLeft.data(),
                         workRight.data(), feedbackGain, denormalBiasLeft, denormalBiasRight);
    denormalBiasLeft = -denormalBiasLeft;
    denormalBiasRight = -denormalBiasRight;
}

void ReverbEngine::monoInputStage() noexcept
{
    kernels.monoInput (stageLeft.data(), stageRight.data(), feedback1.data(), workLeft.data(), workRight.data(),
                       feedbackGain, denormalBiasLeft);
    denormalBiasLeft = -denormalBiasLeft;
}

// Low cut, high cut and pre-emphasis in one pass, both channels in one
// vector, so that the three recursions overlap.
template <typename V>
void ReverbEngine::stereoConditioningAsPair() noexcept
{
    runAsPair<V> (workLeft.data(), workRight.data(), blockLength,
                  FilterChain (FirstOrderSection::PairStepper<V> (lowCutLeft, lowCutRight),
                               OnePoleLowpass::PairStepper<V> (highCutLeft, highCutRight, highCutCoefficient),
                               FirstOrderSection::PairStepper<V> (preEmphasis[0], preEmphasis[1])));
}

template <typename V>
void ReverbEngine::stereoDeEmphasisAsPair (Block& left, Block& right) noexcept
{
    runAsPair<V> (left.data(), right.data(), blockLength, FirstOrderSection::PairStepper<V> (deEmphasis[0], deEmphasis[1]));
}

ReverbEngine::PairedFilters ReverbEngine::pairedFiltersFor (InstructionSet set) noexcept
{
    return withFloat4 (set, [] (auto tag) -> PairedFilters {
        using V = typename decltype (tag)::type;
        return { &ReverbEngine::stereoConditioningAsPair<V>, &ReverbEngine::stereoDeEmphasisAsPair<V> };
    });
}

void ReverbEngine::monoConditioning() noexcept
{
    runInPlace (workLeft.data(), blockLength,
                FilterChain (lowCutLeft.stepper(), highCutLeft.stepper (highCutCoefficient), preEmphasis[0].stepper()));
}

void ReverbEngine::stereoReturnStage (PitchFlow pitchFlow) noexcept
{
    if (pitchFlow == PitchFlow::bypass)
        return; // the returns already hold the delayed channels

    rotate (workLeft, workRight, workLeft, workRight); // sum, difference
    shiftStep (0, workLeft, workLeft);                 // sum by +Shift
    if (pitchFlow == PitchFlow::dual)
        shiftStep (1, workRight, workRight);           // difference by -Shift
    rotate (workLeft, workRight, feedback1, feedback2);
}

void ReverbEngine::stereoBlockStep (const FlowDescription& flow) noexcept
{
    const StereoRoom& room = stereoRoom (flow.reverbMode);
    const bool dark = flow.colour == Colour::dark;
    const bool bypass = flow.pitchFlow == PitchFlow::bypass;

    // Without shifters the channels continue in the return vectors.
    Block& left = bypass ? feedback1 : workLeft;
    Block& right = bypass ? feedback2 : workRight;
    auto channel = [&] (Side side) -> Block& { return side == Side::left ? left : right; };
    auto work = [&] (Side side) -> Block& { return side == Side::left ? workLeft : workRight; };

    std::array<NetworkRead, 6> networkCalls;
    int numCalls = 0;
    for (const ChainNetwork& stage : room.networks)
        networkCalls[(size_t) numCalls++] = { stage.network, dark && stage.linearWhenDark };

    // The taps before the wet tap, then those after it; each reads its side in place.
    std::array<DelayCall, maxTapsPerBlock> taps;
    int numTaps = 0;
    auto addTaps = [&] (const Rows<DelayTap, 2>& rows) {
        for (const DelayTap& tap : rows)
            taps[(size_t) numTaps++] = { tap.line, tap.target, &channel (tap.side), &channel (tap.side) };
    };
    addTaps (room.beforeTap);
    const int numBeforeTap = numTaps;
    if (bypass || ! room.afterTapOnlyInBypass)
        addTaps (room.afterTap);

    const bool linearReads = dark && room.linearDelayReadsWhenDark;
    beginNetworks (networkCalls.data(), numCalls, taps.data(), numTaps, linearReads);

    stereoInputStage();
    stereoConditioning();

    for (const ChainNetwork& stage : room.networks)
    {
        Block& in = work (stage.side);
        networks[(size_t) stage.network].endBlock (in.data(), (stage.lastOfSide ? channel (stage.side) : in).data());
    }

    stereoDeEmphasis (left, right);

    runDelays (taps.data(), tapSteps.data(), numBeforeTap, linearReads);
    stageLeft = left;
    stageRight = right;
    runDelays (taps.data() + numBeforeTap, tapSteps.data() + numBeforeTap, numTaps - numBeforeTap, linearReads);

    stereoReturnStage (flow.pitchFlow);
    stereoReturnCeiling.apply (feedback1.data(), blockLength);
    stereoReturnCeiling.apply (feedback2.data(), blockLength);
}

void ReverbEngine::monoBlockStep (const FlowDescription& flow) noexcept
{
    const bool dark = flow.colour == Colour::dark;
    Block& x = workLeft;

    const NetworkRead networkCalls[] = { { mono.series[0], dark }, { mono.series[1], dark }, { mono.series[2], dark },
                                         { mono.series[3], dark }, { mono.outputLeft, false }, { mono.outputRight, false } };
    const DelayCall bypassCall { mono.bypassLine, mono.bypassTarget, &x, &feedback1 };
    const bool bypass = flow.pitchFlow == PitchFlow::bypass;
    beginNetworks (networkCalls, 6, &bypassCall, bypass ? 1 : 0, false);

    monoInputStage();
    monoConditioning();

    for (int k : mono.series)
        networks[(size_t) k].endBlock (x.data(), x.data());

    // The return reads x de-emphasised, the output networks read it
    // emphasised again: one pass makes both, so that the two recursions
    // overlap, and workTemp holds the second until the return has read x.
    runAndBranch (x.data(), workTemp.data(), blockLength, deEmphasis[2].stepper(), preEmphasis[1].stepper());

    // The return leaves x itself unchanged; only feedback1 is fed back.
    switch (flow.pitchFlow)
    {
        case PitchFlow::single:
            shiftStep (0, x, feedback1);
            break;
        case PitchFlow::dual:
            shiftStep (0, x, feedback1);
            shiftStep (1, x, feedback2);
            kernels.sumInto (feedback1.data(), feedback2.data(), monoDualGain);
            break;
        case PitchFlow::bypass:
            runDelays (&bypassCall, tapSteps.data(), 1, false);
            break;
    }
    monoReturnCeiling.apply (feedback1.data(), blockLength);

    networks[(size_t) mono.outputLeft].endBlock (workTemp.data(), stageLeft.data());
    networks[(size_t) mono.outputRight].endBlock (workTemp.data(), stageRight.data());
    stereoDeEmphasis (stageLeft, stageRight);
}

} // namespace corvane
