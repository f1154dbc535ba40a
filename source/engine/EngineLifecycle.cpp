// Construction, rate changes, clearing and reseeding: where the engine gets
// its memory and its components their fixed settings.
#include "engine/ReverbEngine.h"

#include "engine/RoomTables.h"
#include "engine/components/Coefficients.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvane
{

namespace
{
    struct NetworkSettings
    {
        float modRateHz;
        float rateSpread; // stage i runs at rate * spread^i
    };
    constexpr NetworkSettings smallNetworkSettings { 0.7f, 1.047f };
    constexpr NetworkSettings largeNetworkSettings { 0.43f, 1.0491f };

    constexpr float shifterWindowMs[2] = { 149.25f, 163.1f };
    constexpr float shifterJitterMs = 3.0f;
    constexpr std::int64_t initialShifterLineRequest = 16300; // rounds up to 16384 samples
    constexpr std::int64_t initialFreeLineRequest = 20000;    // rounds up to 32768 samples

    // The lines are sized for their longest reads (ReverbEngine.h) plus a
    // block and the interpolator's neighbour, so that reads never wrap
    // around their lines at high rates.
    constexpr std::int64_t readSlackSamples = ReverbEngine::blockLength + 1;

    // Starting engine values of controls 0..8, before the owner sets defaults.
    constexpr float startingValues[9] = { 0.5f, 0.0f, 0.0f, 0.91f, 0.5f, 200.0f, 8000.0f, 0.5f, 0.3f };

} // namespace

namespace
{
    // Constant-initialised, so that a choice made while other files are
    // initialised (a test program's) is never overwritten: until a set is
    // chosen, engines take the best one.
    constexpr int noChoice = -1;
    std::atomic<int> chosenSet { noChoice };
}

InstructionSet ReverbEngine::defaultInstructionSet() noexcept
{
    const int chosen = chosenSet.load();
    return chosen == noChoice ? bestInstructionSet() : static_cast<InstructionSet> (chosen);
}

void ReverbEngine::setDefaultInstructionSet (InstructionSet set) noexcept
{
    if (isAvailable (set))
        chosenSet = static_cast<int> (set);
}

ReverbEngine::ReverbEngine (InstructionSet set)
    : instructionSet (isAvailable (set) ? set : InstructionSet::plain),
      parameters (makeParameterTable()),
      random (RandomSource::seedFromClock()),
      networks { { DiffusionNetwork (random, instructionSet), DiffusionNetwork (random, instructionSet),
                   DiffusionNetwork (random, instructionSet), DiffusionNetwork (random, instructionSet),
                   DiffusionNetwork (random, instructionSet), DiffusionNetwork (random, instructionSet) } },
      delayKernels (DelayKernels::forSet (instructionSet))
{
    sampleRate = 44100.0f;
    smoothingTimeMs = 200.0f;
    lowCutFloor = 30.0f;

    for (int k = 0; k < 2; ++k)
    {
        PitchShifter& shifter = pitchShifters[k];
        shifter.setInstructionSet (instructionSet);
        shifter.setSampleRate (sampleRate);
        shifter.setBlockSize (blockLength);
        shifter.setReverse (true);
        shifter.setBufferLength (initialShifterLineRequest);
        shifter.setJitter (shifterJitterMs);
        shifter.setSmoothingTime (smoothingTimeMs);
    }
    for (int k = 0; k < 2; ++k)
        pitchShifters[k].setWindowLength (shifterWindowMs[k]);

    for (auto& line : delayLines)
        line.setLength (initialFreeLineRequest);

    delayTimeSmoothing = smoothingCoefficient (smoothingTimeMs, sampleRate / blockLength);

    auto configureNetwork = [this] (DiffusionNetwork& network, const NetworkSettings& settings) {
        network.setSize (0.5f);
        network.setSizeImmediate (0.5f);
        network.setDiffusion (0.618f);
        network.setBlockSize (blockLength);
        network.setModRate (settings.modRateHz);
        network.setRateSpread (settings.rateSpread);
        network.setSmoothingTime (smoothingTimeMs);
    };

    for (size_t k = 0; k < networks.size(); ++k)
    {
        // The stage count first: the delay times are set for the active stages only.
        DiffusionNetwork& network = networks[k];
        const RoomTables::NetworkShape& shape = RoomTables::networkShapes[k];
        network.setSampleRate (sampleRate);
        network.setNumStages (shape.numStages);
        network.setDelayTimes (shape.stageMs.data());
        configureNetwork (network, k < 4 ? smallNetworkSettings : largeNetworkSettings);
    }

    // The 25 Hz emphasis pair is designed once, for 44.1 kHz, and never again.
    const float a = designAllpass (25.0f, 44100.0f).a1;
    for (auto& section : preEmphasis)
        section.setCoefficients (0.0f, a, 1.0f);
    for (auto& section : deEmphasis)
        section.setCoefficients (a, 1.0f, 0.0f);

    blockPos = 0;
    for (Block* v : { &stageLeft, &stageRight, &workLeft, &workRight, &feedback1, &feedback2, &workTemp })
        v->samples.fill (0.0f);

    for (int i = 0; i <= modDepthIndex; ++i)
    {
        parameters[i].value = startingValues[i];
        parameterChanged (i);
    }
    updateQuietBlocksToSleep();
}

void ReverbEngine::startUp (int rate)
{
    setSampleRate (startUpRate);
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, normalisedDefault (i));
    setSampleRate (rate);
}

void ReverbEngine::sizeLinesForRate()
{
    const double fs = sampleRate;
    for (auto& shifter : pitchShifters)
    {
        DelayLine& line = shifter.getInputLine();
        const auto needed = static_cast<std::int64_t> (std::ceil (longestShifterReadSeconds * fs + shifter.getVoice().jitterSamples))
                            + readSlackSamples;
        line.setLength (std::max ({ initialShifterLineRequest, needed, line.getLength() }));
    }
    for (auto& line : delayLines)
    {
        const auto needed = static_cast<std::int64_t> (std::ceil (longestFreeDelaySeconds * fs)) + readSlackSamples;
        line.setLength (std::max ({ initialFreeLineRequest, needed, line.getLength() }));
    }
}

void ReverbEngine::setSampleRate (int rate)
{
    if (rate < minSampleRate || rate > maxSampleRate)
        return;

    const float r = static_cast<float> (rate);
    if (r == sampleRate)
        return;

    sampleRate = r;
    sizeLinesForRate();
    clear();

    for (size_t k = 0; k < networks.size(); ++k)
    {
        networks[k].setSampleRate (r);
        networks[k].setDelayTimes (RoomTables::networkShapes[k].stageMs.data());
    }
    for (auto& shifter : pitchShifters)
        shifter.setSampleRate (r);

    updateDelayTimeTargets();
    parameterChanged (lowCutIndex);
    parameterChanged (highCutIndex);
    delayTimeSmoothing = smoothingCoefficient (smoothingTimeMs, r / blockLength);
    updateQuietBlocksToSleep();
}

void ReverbEngine::reseed (std::uint32_t seed) noexcept
{
    random.setSeed (seed);
    for (auto& shifter : pitchShifters)
        shifter.restartOffsets();
}

void ReverbEngine::clear() noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        (k == 0 ? lowCutLeft : lowCutRight).clearState();
        (k == 0 ? highCutLeft : highCutRight).clearState();
        pitchShifters[k].clear();
        networks[4 + k].clear();
    }
    for (int t = 0; t < 4; ++t)
    {
        preEmphasis[t].clearState();
        deEmphasis[t].clearState();
    }
    for (int k = 0; k < 4; ++k)
        networks[k].clear();
    for (auto& line : delayLines)
        line.clear();
    for (Block* v : { &workLeft, &workRight, &feedback1, &feedback2, &workTemp, &stageLeft, &stageRight })
        v->samples.fill (0.0f);
    wipeLine = numMemoryLines; // nothing left for a wipe in progress
}

} // namespace corvane
