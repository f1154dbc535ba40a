/*
 * Tests the program bank and parameter metadata of TarnwickCorvane through ProcessorRig, whose ->
 * reaches the processor and whose `now` field the tests advance as the clock it reads. The tests
 * check program names and contents, the text and metadata that tools and the editor use, and how
 * mode values map to items. They also check clamping of outside values, which program switches and
 * edits persist, and how many change messages each one sends. The last test checks that changes
 * made off the message thread reach listeners only later, from the processor's timer, on the
 * message thread.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace corvane;
using namespace corvane::test;

// Compares floats with EXPECT_EQ, so the defaults must match bit for bit.
TEST (Programs, FreshInstanceHasTheDefaultsInProgramZero)
{
    ProcessorRig rig;
    EXPECT_EQ (rig->getCurrentProgram(), 0);
    EXPECT_EQ (rig->getProgramName (0), "RadavErir");
    EXPECT_EQ (rig->getParameter (diffusionIndex), 0.91919196f);
    EXPECT_EQ (rig->getParameter (highCutIndex), 0.53020132f);
    EXPECT_EQ (rig->getParameter (lowCutIndex), 0.0f) << "the default, not the document's 0.03";
    EXPECT_EQ (rig->getParameter (modDepthIndex), 0.3f);
    // Every index, not only the four above, must equal its declared default, so program 0 holds
    // exactly the defaults.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (rig->getParameter (i), rig->getParameterDefaultValue (i)) << i;
}

TEST (Programs, NamesAndTextsOfTheBank)
{
    ProcessorRig rig;
    const char* names[] = { "RadavErir", "ConcertHall", "BrightHall", "DeepBlueDay", "Chorus", "BigReverse", "TajMahal", "OctaveUpDown" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (rig->getProgramName (i), names[i]);
    // Indices past either end of the eight-slot bank give "Invalid" instead of failing.
    for (int bad : { 8, 100, -1, -1000 })
        EXPECT_EQ (rig->getProgramName (bad), "Invalid") << bad;

    // Renaming slot 3 succeeds, while slots -2 and 8 are out of range and are ignored without
    // effect.
    rig->changeProgramName (3, "Mine");
    rig->changeProgramName (-2, "Nope");
    rig->changeProgramName (8, "Nope");
    EXPECT_EQ (rig->getProgramName (3), "Mine");
    // The temporary rig shows that renames belong to one instance.
    EXPECT_EQ (ProcessorRig()->getProgramName (3), "DeepBlueDay") << "a new instance starts from the factory bank";

    EXPECT_EQ (rig->getParameterName (0), "wetDry");
    EXPECT_EQ (rig->getParameterName (11), "colorMode");
    // Index 12 is one past the last of the twelve parameters and gives an empty name.
    EXPECT_EQ (rig->getParameterName (12), "");
}

TEST (Programs, WhatEachParameterIsForToolsAndTheEditor)
{
    // Continuous parameters have an empty items list; mode parameters list their choices in item
    // order.
    struct Row { const char* displayName; double min, max; const char* unit; std::vector<const char*> items; };
    const Row rows[numParameters] = {
        { "mix", 0.0, 1.0, "", {} },
        { "shift", -12.0, 12.0, "semitones", {} },
        { "feedback", 0.0, 1.0, "", {} },
        { "diffusion", 0.0, 0.99, "", {} },
        { "size", 0.0, 1.0, "", {} },
        { "low cut", 10.0, 2000.0, "Hz", {} },
        { "high cut", 100.0, 15000.0, "Hz", {} },
        { "mod rate", 0.0, 5.0, "Hz", {} },
        { "mod depth", 0.0, 1.0, "", {} },
        { "reverb mode", 1.0, 4.0, "", { "mono", "bigStereo", "mediumStereo", "smallStereo" } },
        { "pitch mode", 1.0, 5.0, "", { "single", "dual", "singleReverse", "dualReverse", "bypass" } },
        { "color mode", 1.0, 2.0, "", { "bright", "dark" } },
    };
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE (rows[i].displayName);
        EXPECT_EQ (TarnwickCorvane::getParameterDisplayName (i), rows[i].displayName);
        // Ranges are in the parameter's unit (shift runs from -12 to 12 semitones), while values
        // set on the processor are 0..1.
        EXPECT_EQ (TarnwickCorvane::getParameterRange (i), juce::Range<double> (rows[i].min, rows[i].max));
        EXPECT_EQ (TarnwickCorvane::getParameterUnit (i), rows[i].unit);
        const auto items = TarnwickCorvane::getParameterItems (i);
        // ASSERT ends the whole test on a mismatch, so the loop below never indexes past
        // rows[i].items.
        ASSERT_EQ (items.size(), (int) rows[i].items.size());
        for (int k = 0; k < items.size(); ++k)
            EXPECT_EQ (items[k], rows[i].items[(size_t) k]);
    }
    // Each accessor must give an empty result, and getValueForItem must give 0, for indices
    // outside 0..numParameters-1.
    for (int bad : { -1, (int) numParameters, 1000 })
    {
        EXPECT_EQ (TarnwickCorvane::getParameterDisplayName (bad), "") << bad;
        EXPECT_TRUE (TarnwickCorvane::getParameterRange (bad).isEmpty()) << bad;
        EXPECT_EQ (TarnwickCorvane::getParameterUnit (bad), "") << bad;
        EXPECT_TRUE (TarnwickCorvane::getParameterItems (bad).isEmpty()) << bad;
        EXPECT_EQ (TarnwickCorvane::getValueForItem (bad, 0), 0.0f) << bad;
    }
}

TEST (Programs, ItemValuesSelectTheirModes)
{
    struct Case { int index, item; float value; };
    // Item k of n items maps to (k+1)/n: reverb has 4 items, so 0→0.25 and 3→1.0; shift has 5, so
    // 0→0.2, 3→0.8 and 4→1.0; colour has 2, so 0→0.5. Item 7 clamps to 1.0, negative items give 0,
    // and a parameter without items gives 0.
    const Case cases[] = {
        { reverbModeIndex, 0, 0.25f }, { reverbModeIndex, 3, 1.0f },   { shiftModeIndex, 0, 0.2f },
        { shiftModeIndex, 3, 0.8f },   { shiftModeIndex, 4, 1.0f },    { colourModeIndex, 0, 0.5f },
        { colourModeIndex, 1, 1.0f },  { colourModeIndex, 7, 1.0f },   { reverbModeIndex, -1, 0.0f },
        { reverbModeIndex, -3, 0.0f },
        { feedbackIndex, 1, 0.0f },
    };
    ProcessorRig rig;
    for (const auto& c : cases)
    {
        EXPECT_EQ (TarnwickCorvane::getValueForItem (c.index, c.item), c.value) << c.index << ", item " << c.item;
        // Only mode parameters are set back: the mode selected is the item clamped into 0..size-1,
        // so 0.0 (from item -1) selects mode 0 and 1.0 (from item 7) selects the last.
        if (! TarnwickCorvane::getParameterItems (c.index).isEmpty())
        {
            rig->setParameter (c.index, c.value);
            EXPECT_EQ (rig->getModeNumber (c.index), juce::jlimit (0, TarnwickCorvane::getParameterItems (c.index).size() - 1, c.item));
        }
    }
}

TEST (Programs, TwoDecimalTexts)
{
    struct Case { float value; const char* text; };
    // Values are shown with two decimals: 0.125f is exact and gives "0.13", 0.005f stores just
    // under 0.005 and gives "0.00", and 0.995f stores just over and gives "1.00".
    const Case cases[] = { { 0.005f, "0.00" }, { 0.995f, "1.00" }, { 0.75f, "0.75" }, { 0.125f, "0.13" },
                           { 0.91919196f, "0.92" }, { 1.0f, "1.00" }, { 0.0f, "0.00" } };
    ProcessorRig rig;
    for (const auto& c : cases)
    {
        rig->setParameter (feedbackIndex, c.value);
        EXPECT_EQ (rig->getParameterText (feedbackIndex), c.text) << c.value;
        // The processor's text and the parameter object's getText (limited to 64 characters) must
        // agree for the same value.
        EXPECT_EQ (rig->getParameters()[feedbackIndex]->getText (c.value, 64), c.text) << c.value;
    }
}

TEST (Programs, OctaveUpDownRunsMediumDualReverseDark)
{
    ProcessorRig rig;
    // Mode numbers are zero-based: reverb 2 is mediumStereo, shift 3 is dualReverse and colour 1
    // is dark; 0.8 is getValueForItem for shift item 3.
    rig->setCurrentProgram (7);
    EXPECT_EQ (rig->getModeNumber (reverbModeIndex), 2);
    EXPECT_EQ (rig->getModeNumber (shiftModeIndex), 3);
    EXPECT_EQ (rig->getModeNumber (colourModeIndex), 1);
    EXPECT_EQ (rig->getParameter (shiftModeIndex), 0.8f);
}

TEST (Programs, SwitchKeepsTheMixAndEditsSurviveSwitchingBack)
{
    ProcessorRig rig;
    // A program switch leaves the mix in effect in place, and getParameter reports it.
    rig->setParameter (wetDryIndex, 0.3f);
    rig->setCurrentProgram (2);
    EXPECT_EQ (rig->getParameter (wetDryIndex), 0.3f) << "the mix in effect stays and is reported";

    // The edit is kept in slot 2, so leaving for slot 5 and coming back brings 0.123 back.
    rig->setParameter (sizeIndex, 0.123f);
    rig->setCurrentProgram (5);
    EXPECT_NE (rig->getParameter (sizeIndex), 0.123f);
    rig->setCurrentProgram (2);
    EXPECT_EQ (rig->getParameter (sizeIndex), 0.123f);
    EXPECT_EQ (rig->getProgramName (2), "BrightHall") << "editing never renames";

    // Program numbers outside 0..7 leave the current program unchanged.
    for (int bad : { 8, -1 })
    {
        rig->setCurrentProgram (bad);
        EXPECT_EQ (rig->getCurrentProgram(), 2);
    }
}

TEST (Programs, ChangeMessagesOnlyForValuesThatChange)
{
    ProcessorRig rig;
    auto messages = rig->getChangeMessageCount();
    // Writing the value already held sends no change message.
    rig->setParameter (feedbackIndex, 0.0f); // already 0
    EXPECT_EQ (rig->getChangeMessageCount(), messages);
    rig->setParameter (feedbackIndex, 0.5f);
    EXPECT_EQ (rig->getChangeMessageCount(), messages + 1);

    // Program 1 and program 2 differ only in high cut and colour: two values
    // change, plus the switch's own message.
    rig->setCurrentProgram (1);
    // Switching from 1 to 2 gives one message per changed value (high cut, colour) plus one for
    // the switch: 2 + 1 = 3.
    messages = rig->getChangeMessageCount();
    rig->setCurrentProgram (2);
    EXPECT_EQ (rig->getChangeMessageCount(), messages + 3);
}

TEST (Programs, ValuesFromOutsideAreHeldToTheirRange)
{
    ProcessorRig rig;
    // Values outside 0..1 are clamped and NaN becomes 0; indices 12 and -1 are ignored, and
    // reading index 12 gives 0.
    rig->setParameter (feedbackIndex, 5.0f);
    EXPECT_EQ (rig->getParameter (feedbackIndex), 1.0f);
    rig->setParameter (feedbackIndex, -2.0f);
    EXPECT_EQ (rig->getParameter (feedbackIndex), 0.0f);
    rig->setParameter (feedbackIndex, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (rig->getParameter (feedbackIndex), 0.0f);
    rig->setParameter (12, 0.5f);
    rig->setParameter (-1, 0.5f);
    EXPECT_EQ (rig->getParameter (12), 0.0f);

    auto* parameter = rig->getParameters()[sizeIndex];
    // Size has the range 0..1, so text "12" clamps to 1 and unparsable text gives 0.
    EXPECT_EQ (parameter->getValueForText ("0.25"), 0.25f);
    EXPECT_EQ (parameter->getValueForText ("12"), 1.0f);
    EXPECT_EQ (parameter->getValueForText ("rubbish"), 0.0f);
}

TEST (Programs, BankLoaderReadsDocumentsDefensively)
{
    // current, name0 and feedback0 are the expected program, slot-0 name and slot-0 feedback after
    // the load.
    struct Case { const char* why; juce::String xml; int current; const char* name0; float feedback0; };
    // A root element other than corvaneXML is ignored. A bank with no programs still applies
    // curprogram 3. curprogram 9 falls back to 0. Non-program children are skipped, and a program
    // with no attributes is named "Not Saved". A feedback of 3 is clamped to 1.
    const Case cases[] = {
        { "not a bank", "<other curprogram=\"3\"/>", 0, "RadavErir", 0.0f },
        { "bank without programs", "<corvaneXML curprogram=\"3\"/>", 3, "RadavErir", 0.0f },
        { "current program out of range", "<corvaneXML curprogram=\"9\"><programs/></corvaneXML>", 0, "RadavErir", 0.0f },
        { "program without name or values", "<corvaneXML><programs><junk/><program/></programs></corvaneXML>", 0, "Not Saved", 0.0f },
        { "value out of range", "<corvaneXML><programs><program programname=\"x\" feedback=\"3\"/></programs></corvaneXML>", 0, "x", 1.0f },
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig;
        const auto bank = wrapText (c.xml);
        rig->loadProgramBank (bank.getData(), bank.getSize());
        EXPECT_EQ (rig->getCurrentProgram(), c.current) << c.why;
        EXPECT_EQ (rig->getProgramName (0), c.name0) << c.why;
        // Advancing the clock keeps the switch to program 0 clear of any time window after a load
        // in which switches are ignored.
        rig.now += 1000;
        rig->setCurrentProgram (0);
        EXPECT_EQ (rig->getParameter (feedbackIndex), c.feedback0) << c.why;
    }
}

TEST (Programs, ChangesFromOtherThreadsReachListenersOnTheMessageThreadWithoutGestures)
{
    // The audio thread and a host's worker threads must not post messages
    // themselves; the processor's timer delivers their changes: the change
    // message to the editor and, after a program switch, each changed value
    // to the host.
    struct Listener : juce::ChangeListener, juce::AudioProcessorParameter::Listener
    {
        // Every callback counts itself and records whether it ran off the message thread.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; check(); }
        void parameterValueChanged (int index, float value) override { lastValue[index] = value; ++values; check(); }
        void parameterGestureChanged (int, bool) override { ++gestures; }
        void check()
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                offMessageThread = true;
        }

        // The counters are atomic because the test thread reads them after callbacks made on the
        // message thread.
        std::atomic<int> changes { 0 }, values { 0 }, gestures { 0 };
        std::atomic<bool> offMessageThread { false };
        std::map<int, float> lastValue;
    };

    ProcessorRig rig;
    Listener listener;
    rig->addChangeListener (&listener);
    for (auto* parameter : rig->getParameters())
        parameter->addListener (&listener);

    // The switch runs on a joined worker thread, so any synchronous delivery would already show in
    // the counts below.
    std::thread ([&] { rig->setCurrentProgram (7); }).join();
    EXPECT_EQ (listener.changes, 0) << "nothing is delivered on the calling thread";
    EXPECT_EQ (listener.values, 0);

    // Running the dispatch loop for 200 ms lets the processor's timer deliver what the switch
    // queued.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_GE (listener.changes, 1);
    EXPECT_GT (listener.values, 0);
    // 0.8 is shift item 3 of 5, dualReverse.
    EXPECT_FLOAT_EQ (listener.lastValue[shiftModeIndex], 0.8f) << "the host hears program 7's shift mode";
    EXPECT_EQ (listener.gestures, 0) << "a program switch is not a user gesture";
    EXPECT_FALSE (listener.offMessageThread);

    for (auto* parameter : rig->getParameters())
        parameter->removeListener (&listener);
    rig->removeChangeListener (&listener);
}
