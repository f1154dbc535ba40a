/*
 * Checks how normalised control values become engine state. It covers mode numbers from selector
 * values and back again, the fixed spellings in parameterTable, and the algorithm index of all 24
 * colour, reverb and shift mode combinations. It also covers derived gains, pitch-shifter
 * settings, the low-cut floor, rejected input, normalised defaults and the values each component
 * takes from the controls. Every test sets controls through setParameter on an EngineRig and reads
 * the results back through the engine's getters or the free mapping functions.
 */
#include "EngineRig.h"

#include "engine/components/Coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace corvane;
using namespace corvane::test;

TEST (EngineParameters, ModeNumbersFromNormalisedValues)
{
    struct Case { const char* why; int index; float n; std::int32_t mode; };
    // The cases follow ceil(n × modeCount) − 1, raised to 0. For example, 0.2f × 5 rounds to
    // exactly 1.0 in float and gives mode 0, while 0.20003 × 5 = 1.00015 gives mode 1.
    const Case cases[] = {
        { "0 gives mode 0 (ceil gives -1, raised to 0)", shiftModeIndex, 0.0f, 0 },
        { "0.2 as a float lands in the lower mode", shiftModeIndex, 0.2f, 0 },
        { "just above 0.2 is dual", shiftModeIndex, 0.20003f, 1 },
        { "1/3 is dual", shiftModeIndex, 0.333333343f, 1 },
        { "0.4 lands in the lower mode", shiftModeIndex, 0.4f, 1 },
        { "0.6 lands in the lower mode", shiftModeIndex, 0.6f, 2 },
        { "0.800000012 is the float 0.8: dualReverse, not bypass", shiftModeIndex, 0.800000012f, 3 },
        { "1 is bypass", shiftModeIndex, 1.0f, 4 },
        { "reverb 0.25 is mono", reverbModeIndex, 0.25f, 0 },
        { "reverb 0.5 is bigStereo", reverbModeIndex, 0.5f, 1 },
        { "reverb 0.75 is mediumStereo", reverbModeIndex, 0.75f, 2 },
        { "reverb 1 is smallStereo", reverbModeIndex, 1.0f, 3 },
        { "colour 0.5 is bright", colourModeIndex, 0.5f, 0 },
        { "colour 1 is dark", colourModeIndex, 1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        // Each case uses a fresh rig, so no earlier mode change affects what is read back.
        rig->setParameter (c.index, c.n);
        const std::int32_t mode = c.index == reverbModeIndex ? rig->getReverbMode()
                                  : c.index == shiftModeIndex ? rig->getShiftMode()
                                                              : rig->getColourMode();
        EXPECT_EQ (mode, c.mode) << c.why;
    }
}

TEST (EngineParameters, ModesAndTheirValuesBothWays)
{
    // The values a selector sends: the top of each mode's span.
    struct Case { int index; std::vector<float> values; };
    // Each mode's value is (mode + 1) / count, so the third of five shift modes is 0.6.
    const Case cases[] = {
        { reverbModeIndex, { 0.25f, 0.5f, 0.75f, 1.0f } },
        { shiftModeIndex, { 0.2f, 0.4f, 0.6f, 0.8f, 1.0f } },
        { colourModeIndex, { 0.5f, 1.0f } },
    };
    for (const auto& c : cases)
    {
        // modeCount must equal the number of values listed, so adding a mode without extending
        // this table fails here.
        ASSERT_EQ (parameterTable[(size_t) c.index].modeCount(), (int) c.values.size()) << "index " << c.index;
        for (int mode = 0; mode < (int) c.values.size(); ++mode)
        {
            EXPECT_EQ (normalisedForMode (c.index, mode), c.values[(size_t) mode]) << "index " << c.index << ", mode " << mode;
            EXPECT_EQ (modeNumberOf (c.index, c.values[(size_t) mode]), mode) << "index " << c.index << ", mode " << mode;
        }
    }
    EXPECT_EQ (modeNumberOf (feedbackIndex, 1.0f), 0) << "a control without modes";
    EXPECT_EQ (modeNumberOf (numParameters, 1.0f), 0) << "no control";
}

TEST (ParameterTable, SpellingsStoredInProjectsAndBanks)
{
    // Host IDs and bank attributes are in users' files: never to change.
    struct Row { const char* hostId; const char* bankAttribute; float bankDefault; const char* displayName; };
    // Strings are compared character by character with EXPECT_STREQ, and bank defaults are
    // compared exactly.
    const Row rows[numParameters] = {
        { "wetDry", "mix", 0.8f, "mix" },
        { "shift", "shift", 1.0f, "shift" },
        { "feedback", "feedback", 0.0f, "feedback" },
        { "diffusion", "diffusion", 0.915f, "diffusion" },
        { "size", "size", 0.5f, "size" },
        { "lowCut", "lowcut", 0.03f, "low cut" },
        { "highCut", "highcut", 0.7f, "high cut" },
        { "modRate", "modrate", 0.1f, "mod rate" },
        { "modDepth", "moddepth", 0.25f, "mod depth" },
        { "reverbMode", "reverbmode", 0.0f, "reverb mode" },
        { "shiftMode", "shiftmode", 0.0f, "pitch mode" },
        { "colorMode", "colormode", 0.0f, "color mode" },
    };
    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterInfo& row = parameterTable[(size_t) i];
        EXPECT_EQ (row.index, i);
        EXPECT_STREQ (row.hostId, rows[i].hostId) << "index " << i;
        EXPECT_STREQ (row.bankAttribute, rows[i].bankAttribute) << "index " << i;
        EXPECT_EQ (row.bankDefault, rows[i].bankDefault) << "index " << i;
        EXPECT_STREQ (row.displayName, rows[i].displayName) << "index " << i;
    }
}

TEST (EngineParameters, AlgorithmIndexOfAllTwentyFourFlows)
{
    struct Case { float colour, reverb, shift; int index; };
    using namespace modes;
    // The index is 12 for dark, plus 3 × the reverb mode, plus 0, 1 or 2 for single, dual or
    // bypass, whichever direction is chosen. For example, dark, mediumStereo, dual gives 12 + 6 +
    // 1 = 19.
    const Case cases[] = {
        { bright, mono, single, 0 },          { bright, mono, dual, 1 },          { bright, mono, bypass, 2 },
        { bright, bigStereo, single, 3 },     { bright, bigStereo, dual, 4 },     { bright, bigStereo, bypass, 5 },
        { bright, mediumStereo, single, 6 },  { bright, mediumStereo, dual, 7 },  { bright, mediumStereo, bypass, 8 },
        { bright, smallStereo, single, 9 },   { bright, smallStereo, dual, 10 },  { bright, smallStereo, bypass, 11 },
        { dark, mono, singleReverse, 12 },    { dark, mono, dualReverse, 13 },    { dark, mono, bypass, 14 },
        { dark, bigStereo, singleReverse, 15 }, { dark, bigStereo, dualReverse, 16 }, { dark, bigStereo, bypass, 17 },
        { dark, mediumStereo, single, 18 },   { dark, mediumStereo, dual, 19 },   { dark, mediumStereo, bypass, 20 },
        { dark, smallStereo, single, 21 },    { dark, smallStereo, dualReverse, 22 }, { dark, smallStereo, bypass, 23 },
    };
    // One rig serves every case, and each setModes call sets all three modes.
    EngineRig rig;
    for (const auto& c : cases)
    {
        rig.setModes (c.reverb, c.shift, c.colour);
        EXPECT_EQ (rig->getAlgorithmIndex(), c.index);
        EXPECT_EQ (rig->getFlow().index(), c.index) << "the flow that runs is the one reported";
        // fromIndex must give back a flow with the same index, so index and flow map both ways.
        EXPECT_EQ (FlowDescription::fromIndex (c.index).index(), c.index);
    }
}

TEST (EngineParameters, DerivedGains)
{
    EngineRig rig;
    rig->setParameter (feedbackIndex, 0.0f);
    EXPECT_EQ (rig->getFeedbackGain(), 0.0001f) << "the loop is never cut completely";
    rig->setParameter (feedbackIndex, 1.0f);
    EXPECT_EQ (rig->getFeedbackGain(), 1.0f);

    // Wet and dry follow an equal-power law: at 0.5 both are sqrt(0.5) ≈ 0.7071, so their squares
    // sum to 1.
    rig->setParameter (wetDryIndex, 0.0f);
    EXPECT_EQ (rig->getWetGain(), 0.0f);
    EXPECT_EQ (rig->getDryGain(), 1.0f);
    rig->setParameter (wetDryIndex, 1.0f);
    EXPECT_EQ (rig->getWetGain(), 1.0f);
    EXPECT_NEAR (rig->getDryGain(), -4.37e-8f, 1e-10f) << "cosine of the single-precision pi/2";
    rig->setParameter (wetDryIndex, 0.5f);
    EXPECT_FLOAT_EQ (rig->getWetGain(), std::sqrt (0.5f)) << "equal power";
    EXPECT_FLOAT_EQ (rig->getDryGain(), std::sqrt (0.5f));
}

TEST (EngineParameters, ShiftMovesTheShiftersInOppositeDirections)
{
    struct Case { float n; float first, second; };
    // Shift values 0, 0.5 and 1 give the first shifter −12, 0 and +12 semitones, and the second
    // shifter the mirror of these.
    const Case cases[] = { { 0.0f, -12.0f, 12.0f }, { 0.5f, 0.0f, 0.0f }, { 1.0f, 12.0f, -12.0f } };
    EngineRig rig;
    for (const auto& c : cases)
    {
        rig->setParameter (shiftIndex, c.n);
        EXPECT_EQ (rig->getPitchShifter (0).getVoice().shiftSemitones, c.first) << c.n;
        EXPECT_EQ (rig->getPitchShifter (1).getVoice().shiftSemitones, c.second) << c.n;
    }
}

TEST (EngineParameters, ShiftModeSetsGrainDirectionAndLowCutFloor)
{
    struct Case { const char* why; float shiftMode; float direction; float floor; };
    const Case cases[] = {
        { "single plays grains backwards", modes::single, -1.0f, 30.0f },
        { "dual plays grains backwards", modes::dual, -1.0f, 30.0f },
        { "singleReverse plays forwards", modes::singleReverse, 1.0f, 30.0f },
        { "dualReverse plays forwards", modes::dualReverse, 1.0f, 30.0f },
        { "bypass keeps the last direction", modes::bypass, 1.0f, 10.0f },
    };
    // The rig is reused in case order, so bypass follows dualReverse and keeps that mode's forward
    // direction of 1.
    EngineRig rig;
    for (const auto& c : cases)
    {
        rig->setParameter (shiftModeIndex, c.shiftMode);
        EXPECT_EQ (rig->getPitchShifter (0).getVoice().direction, c.direction) << c.why;
        EXPECT_EQ (rig->getPitchShifter (1).getVoice().direction, c.direction) << c.why;
        EXPECT_EQ (rig->getLowCutFloor(), c.floor) << c.why;
    }
}

TEST (EngineParameters, NewLowCutFloorWaitsForTheNextLowCutChange)
{
    EngineRig rig;
    // Low cut is 10 + 1990 × n Hz, so 0 asks for 10 Hz. The 30 Hz floor of the rig's starting
    // shift mode raises this to 30 Hz, designed at the default rig's 48000 Hz.
    rig->setParameter (lowCutIndex, 0.0f); // 10 Hz, below the 30 Hz floor
    const float at30 = designHighpass (30.0f, 48000.0f).a1;
    EXPECT_EQ (rig->getLowCutDesign().a1, at30);

    rig->setParameter (shiftModeIndex, modes::bypass);
    EXPECT_EQ (rig->getLowCutFloor(), 10.0f);
    EXPECT_EQ (rig->getLowCutDesign().a1, at30) << "not redesigned by the mode change";

    // 0.001 gives 11.99 Hz, which is above the new 10 Hz floor. This change therefore redesigns
    // the filter unclamped, and the filter on channel 1 takes the new coefficient.
    rig->setParameter (lowCutIndex, 0.001f);
    EXPECT_EQ (rig->getLowCutDesign().a1, designHighpass (10.0f + 1990.0f * 0.001f, 48000.0f).a1);
    EXPECT_EQ (rig->getLowCut (1).getA1(), rig->getLowCutDesign().a1);
}

TEST (EngineParameters, SettingTheSameValueAgainChangesNothing)
{
    // A reverb-mode change clears the tail; setting the same mode again must not.
    EngineRig rig;
    rig.setModes (modes::mediumStereo, modes::single, modes::bright);
    rig->setParameter (feedbackIndex, 0.8f);
    rig.process (noiseBurst (4800, 9600));
    rig->setParameter (reverbModeIndex, modes::mediumStereo);
    const auto tail = rig.silence (4800);
    // An rms above 1e-3 during silence shows that the tail survived setting the same mode again.
    EXPECT_GT (rms (tail.left), 1e-3);
}

TEST (EngineParameters, NonFiniteValuesAreIgnored)
{
    EngineRig rig;
    rig->setParameter (feedbackIndex, 0.25f);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        // NaN and both infinities leave the stored feedback value and the reverb mode as they
        // were.
        rig->setParameter (feedbackIndex, bad);
        EXPECT_EQ (rig->getParameter (feedbackIndex), 0.25f);
        rig->setParameter (reverbModeIndex, bad);
        EXPECT_EQ (rig->getReverbMode(), 0);
    }
    // Indexes outside 0 to numParameters − 1 are ignored. Reading one gives 0, unlike the −1 of a
    // valid control that was never set.
    rig->setParameter (99, 0.5f);
    rig->setParameter (-1, 0.5f);
    EXPECT_EQ (rig->getParameter (99), 0.0f);
}

TEST (EngineParameters, NormalisedDefaults)
{
    // Diffusion spans 0 to 0.99 and high cut spans 100 to 15000 Hz (see the rows below). Their
    // defaults of 0.91 and 8000 Hz therefore normalise to 0.91 / 0.99 and 7900 / 14900.
    const float expected[] = { 0.5f, 1.0f, 0.0f, 0.91f / 0.99f, 0.5f, 0.0f, 7900.0f / 14900.0f, 0.1f, 0.3f, 0.0f, 0.0f, 0.0f };
    EngineRig rig;
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (rig->normalisedDefault (i), expected[i]) << "index " << i;
    // Those two fractions are about 0.919192 and 0.530201.
    EXPECT_FLOAT_EQ (rig->normalisedDefault (diffusionIndex), 0.91919196f);
    EXPECT_FLOAT_EQ (rig->normalisedDefault (highCutIndex), 0.53020132f);
}

TEST (EngineParameters, ComponentRowsFollowTheControls)
{
    // Each row gives every control a different normalised value (0, 0.5, 1 and
    // two odd ones, rotated), so a row wired to the wrong control shows up.
    struct Control { float normalised, value; };
    struct Case { Control diffusion, size, highCutHz, modRateHz, modDepth; float sizeScale; };
    // From the rows: diffusion is 0.99n, size scale is 0.1 + 0.9n, high cut is 100 + 14900n Hz,
    // mod rate is 5n Hz and mod depth is n. For example, high cut 0.37 gives 100 + 5513 = 5613 Hz.
    const Case cases[] = {
        { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 15000.0f }, { 0.37f, 1.85f }, { 0.83f, 0.83f }, 0.55f },
        { { 0.5f, 0.495f }, { 1.0f, 1.0f }, { 0.37f, 5613.0f }, { 0.83f, 4.15f }, { 0.0f, 0.0f }, 1.0f },
        { { 1.0f, 0.99f }, { 0.37f, 0.37f }, { 0.83f, 12467.0f }, { 0.0f, 0.0f }, { 0.5f, 0.5f }, 0.433f },
        { { 0.37f, 0.3663f }, { 0.83f, 0.83f }, { 0.0f, 100.0f }, { 0.5f, 2.5f }, { 1.0f, 1.0f }, 0.847f },
        { { 0.83f, 0.8217f }, { 0.0f, 0.0f }, { 0.5f, 7550.0f }, { 1.0f, 5.0f }, { 0.37f, 0.37f }, 0.1f },
    };
    // Base delay times in milliseconds for the six delay targets, before the sample rate and size
    // scaling are applied.
    const float delayBaseMs[6] = { 37.8f, 39.1f, 43.6f, 45.3f, 83.056f, 86.3f };

    for (int rate : { 48000, 44100 })
    {
        // Each rate gets its own rig. Within it the cases run in turn, each setting all five
        // controls again.
        EngineRig rig (rate);
        const float fs = rig->getSampleRate();
        ASSERT_EQ (fs, static_cast<float> (rate));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << "fs " << fs << ", normalised diffusion " << c.diffusion.normalised
                                               << " size " << c.size.normalised << " high cut " << c.highCutHz.normalised
                                               << " mod rate " << c.modRateHz.normalised << " mod depth " << c.modDepth.normalised);
            const std::pair<int, Control> controls[] = { { diffusionIndex, c.diffusion }, { sizeIndex, c.size },
                                                         { highCutIndex, c.highCutHz }, { modRateIndex, c.modRateHz },
                                                         { modDepthIndex, c.modDepth } };
            // All five controls are set before any is checked, so a control that also moved
            // another would show up.
            for (const auto& [index, control] : controls)
                rig->setParameter (index, control.normalised);
            for (const auto& [index, control] : controls)
                EXPECT_FLOAT_EQ (rig->getRecord (index).value, control.value) << "engine value of index " << index;

            const float diffusion = rig->getRecord (diffusionIndex).value;
            const float highCut = rig->getRecord (highCutIndex).value;
            const float modRate = rig->getRecord (modRateIndex).value;
            const float modDepth = rig->getRecord (modDepthIndex).value;
            for (int k = 0; k < 6; ++k)
            {
                const DiffusionNetwork& network = rig->getNetwork (k);
                EXPECT_EQ (network.getDiffusionTarget(), diffusion) << "every network takes the diffusion, network " << k;
                EXPECT_FLOAT_EQ (network.getSize(), c.sizeScale) << "every network takes the size scale, network " << k;
                // Networks 0 to 3 step their rate up by a factor of 1.0673 each: at 2.5 Hz,
                // network 2 runs at 2.5 × 1.0673² ≈ 2.848 Hz. Networks 4 and 5 take the rate
                // unchanged.
                const float expectedRate = k < 4 ? modRate * powf (1.0673f, static_cast<float> (k)) : modRate;
                EXPECT_EQ (network.getModRate(), expectedRate) << "small networks spread their rates by 1.0673 each, network " << k;
                const float expectedDepthMs = k < 4 ? 2.0f * modDepth : 3.0f * modDepth;
                EXPECT_EQ (network.getModDepthMs(), expectedDepthMs) << "2 ms full depth for small networks, 3 ms for large, network " << k;
            }
            const float scale = rig->getNetwork (0).getSize();
            for (int t = 0; t < 6; ++t)
                EXPECT_EQ (rig->getDelayTimeTarget (t), ((fs * delayBaseMs[t]) / 1000.0f) * scale)
                    << "delay target " << t << " is its base time at this rate, scaled by the size";

            // The coefficient must equal onePoleCoefficient of the high-cut frequency at this
            // rate, bit for bit.
            EXPECT_EQ (rig->getHighCutCoefficient(), onePoleCoefficient (highCut, fs)) << "high cut designed at the control's frequency";
        }
    }
}
