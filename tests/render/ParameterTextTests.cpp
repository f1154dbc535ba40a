// Parameter values as a musician writes them (units, percentages, mode
// names, the editor's captions), checked against the plug-in itself: the
// bits the editor's knobs send, the modes the processor runs, and the
// listing's values read back.
#include "RenderOptions.h"
#include "RenderTestSupport.h"

#include "processor/TarnwickCorvane.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvane::render
{
namespace
{
// Every index in these tests is a position in this list, the same list that resolveNames and
// findParameter are given, so a resolved index can be checked against it directly.
const std::vector<ParameterFacts>& parameters() { return test::pluginParameterFacts(); }

// One --set read through both stages, parsing and name resolution. On a refusal at either stage,
// index is -1, value is 0 and error holds the message; otherwise error is empty.
struct Setting
{
    int index = -1;
    float value = 0.0f;
    std::string error;
};

// `assignment` as --set reads and resolves it.
Setting resolveSet (const std::string& assignment)
{
    // The two file names are here only because parseRenderOptions refuses a command line without
    // an input and an output; nothing here opens them.
    const auto parsed = parseRenderOptions ({ "--set", assignment, "in.wav", "out.wav" });
    if (! parsed.options)
        return { -1, 0.0f, parsed.error };
    // No preset names are passed, since only the parameter name and the value of the --set need
    // resolving.
    const auto resolved = resolveNames (*parsed.options, {}, parameters());
    if (! resolved.settings)
        return { -1, 0.0f, resolved.error };
    // With a single --set, the first resolved pair is the parameter index and the normalised value
    // of this assignment.
    return { resolved.settings->values.at (0).first, resolved.settings->values.at (0).second, {} };
}

// Floats are compared by their bits, not with ==. That way 0.0f and -0.0f, which == calls equal,
// count as different, and any rounding difference between two spellings shows up.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Each case pairs a form under test with a plainer spelling of the same setting; both must reach
// the same parameter and the same float bits. Plain numbers are normalised. Shift's -12..+12st
// maps onto 0..1, so 0st is 0.5. HighCut's 100..15000Hz maps linearly, so 0.5 is 100 + 0.5 × 14900
// = 7550Hz.
TEST (ParameterText, EachFormMeansWhatItsEquivalentMeansToTheBit)
{
    // why names the case in the failure trace; typed and equivalent are whole NAME=VALUE
    // assignments, as --set takes them.
    const struct
    {
        const char* why;
        const char* typed;
        const char* equivalent;
    } cases[] = {
        { "semitones: the bottom of the range", "shift=-12st", "shift=0" },
        { "semitones: the top, with a plus", "shift=+12st", "shift=1" },
        { "semitones: the middle", "shift=0st", "shift=0.5" },
        { "semitones: minus zero is zero", "shift=-0st", "shift=0.5" },
        { "a unit in capitals", "shift=+7ST", "shift=7st" },
        { "kilohertz is a thousand hertz", "highCut=6kHz", "highCut=6000Hz" },
        { "kilohertz in any case, with decimals", "highCut=1.5KHZ", "highCut=1500hz" },
        { "an exponent before the unit", "highCut=6e3Hz", "highCut=6kHz" },
        { "hertz: the bottom of the range", "lowCut=10Hz", "lowCut=0" },
        { "hertz: the top of the range", "highCut=15kHz", "highCut=1" },
        { "mod rate in hertz", "modRate=2.5Hz", "modRate=0.5" },
        { "a percentage is the value box times 100", "wetDry=35%", "wetDry=0.35" },
        { "a percentage is a decimal, not a division by 100", "wetDry=33.3%", "wetDry=0.333" },
        { "a percentage with a plus and a point", "feedback=+12.5%", "feedback=.125" },
        { "diffusion's knob ends at 0.99, so 99% is its top", "diffusion=99%", "diffusion=1" },
        { "a mode by name", "reverbMode=smallStereo", "reverbMode=1" },
        { "the first mode sits at its item", "reverbMode=mono", "reverbMode=0.25" },
        { "a mode in another letter case", "shiftMode=DUALreverse", "shiftMode=0.8" },
        { "a mode's name with a space", "shiftMode=dual reverse", "shiftMode=dualReverse" },
        { "colour by name", "colorMode=dark", "colorMode=1" },
        { "the editor's caption", "mix=35%", "wetDry=35%" },
        { "a caption with its space", "low cut=80Hz", "lowCut=80Hz" },
        { "a caption run together, in any case", "ModDepth=30%", "modDepth=0.3" },
        { "a host name with a space", "high Cut=6kHz", "highCut=6kHz" },
        { "pitch mode is the shift mode", "Pitch Mode=bypass", "shiftMode=1" },
        { "a plain number is still normalised", "highCut=0.5", "highCut=7550Hz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.why) + ": " + c.typed);
        const auto typed = resolveSet (c.typed);
        const auto equivalent = resolveSet (c.equivalent);
        // ASSERT returns from the whole test, so one refused form stops the remaining cases
        // instead of comparing the -1 placeholders.
        ASSERT_TRUE (typed.error.empty()) << typed.error;
        ASSERT_TRUE (equivalent.error.empty()) << equivalent.error;
        EXPECT_EQ (typed.index, equivalent.index);
        // Exact bits: a percentage such as 33.3% must land on the very float that 0.333 does, not
        // merely one close to it.
        EXPECT_EQ (bitsOf (typed.value), bitsOf (equivalent.value));
    }
}

// Each refused value must produce a message that contains the given fragment, naming the
// parameter's range or its accepted forms, and the message must fit on one line.
TEST (ParameterText, ValuesTheParameterCannotTakeAreRefusedWithTheRange)
{
    const struct
    {
        const char* why;
        const char* typed;
        const char* message;
    } cases[] = {
        { "a hundredth above the top", "shift=+12.01st", "--set shift: +12.01st is outside -12..+12st" },
        { "below the bottom", "shift=-13st", "-13st is outside -12..+12st" },
        { "diffusion's knob ends at 0.99", "diffusion=100%", "--set diffusion: 100% is outside 0..99%" },
        { "below the lowest low cut", "lowCut=9Hz", "9Hz is outside 10..2000Hz" },
        { "above the highest high cut, in kilohertz", "highCut=15.1kHz", "15.1kHz is outside 100..15000Hz" },
        { "a negative percentage", "wetDry=-1%", "-1% is outside 0..100%" },
        { "more than all of it", "feedback=100.01%", "is outside 0..100%" },
        { "hertz for semitones", "shift=440Hz", "--set shift: 440Hz: shift takes -12..+12st or a normalised 0..1" },
        { "semitones for a fraction", "feedback=3st", "feedback takes 0..100% or a normalised 0..1" },
        { "a percentage for hertz", "highCut=50%", "highCut takes 100..15000Hz" },
        { "a unit for a mode", "reverbMode=50%", "reverbMode takes mono|bigStereo|mediumStereo|smallStereo or a normalised 0..1" },
        { "an unknown mode", "colorMode=grey", "--set colorMode: 'grey' is not one of bright|dark" },
        { "another mode parameter's mode", "colorMode=mono", "'mono' is not one of bright|dark" },
        { "a word for a control", "size=big", "--set size: 'big' is not a number: size takes 0..100%" },
        { "a mode's name for a control", "shift=dual", "'dual' is not a number" },
        { "infinity in hertz reads as a name", "highCut=infHz", "--set highCut: 'infHz' is not a number" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        const auto result = resolveSet (c.typed);
        // The fragment may sit anywhere in the message, so cases that give only its tail leave the
        // "--set NAME:" prefix unchecked.
        EXPECT_NE (result.error.find (c.message), std::string::npos) << "message: " << result.error;
        EXPECT_EQ (result.error.find ('\n'), std::string::npos);
    }
}

// findParameter matches host names and editor captions while ignoring letter case, runs of spaces
// and spaces at either end. It returns -1 for anything else, including prefixes, an empty name and
// other spellings.
TEST (ParameterText, NamesAreTheHostsOrTheEditorsCaptions)
{
    const std::pair<const char*, const char*> names[] = {
        { "mix", "wetDry" },        { "MIX", "wetDry" },          { "low cut", "lowCut" },     { "LowCut", "lowCut" },
        { "low  cut", "lowCut" },   { "high cut", "highCut" },    { "mod rate", "modRate" },   { "mod depth", "modDepth" },
        { "reverb mode", "reverbMode" }, { "pitch mode", "shiftMode" }, { "color mode", "colorMode" }, { " shift ", "shift" },
    };
    for (const auto& [typed, host] : names)
    {
        SCOPED_TRACE (typed);
        const int index = findParameter (parameters(), typed);
        ASSERT_GE (index, 0);
        // The ASSERT above rules out -1 before the index is cast to size_t.
        EXPECT_EQ (parameters()[(size_t) index].name, host);
    }
    for (const char* unknown : { "", "m", "mixx", "lo cut", "pitch", "colour mode", "wet dry mix" })
        EXPECT_EQ (findParameter (parameters(), unknown), -1) << unknown;
}

//==============================================================================
// "+7.00" as a value box shows a knob value, moved two places for a
// percentage: "0.618" becomes "61.8".
std::string percentOf (const juce::String& boxText)
{
    const auto text = boxText.toStdString();
    // This is npos when the box shows a whole number such as "7", which then becomes "700".
    const auto point = text.find ('.');
    auto fraction = point == std::string::npos ? std::string() : text.substr (point + 1);
    // Pads the fraction to at least two digits, so a box of "0.5" still moves two places and gives
    // "50".
    fraction.resize (std::max<size_t> (fraction.size(), 2), '0');
    // The first two fraction digits join the whole part: "0.618" gives "061".
    auto whole = text.substr (0, point) + fraction.substr (0, 2);
    // Leading zeros are dropped, but the min keeps at least the last character: "061" becomes
    // "61", and the "000" from "0.00" becomes "0".
    whole.erase (0, std::min (whole.find_first_not_of ('0'), whole.size() - 1));
    // Digits beyond the second stay after a point: "0.001" gives whole "0" and fraction "001", so
    // "0.1". With exactly two digits no point is written, so "0.35" gives "35".
    return fraction.size() > 2 ? whole + "." + fraction.substr (2) : whole;
}

// Pins percentOf on box texts, including trailing zeros that must survive ("0.990" to "99.0") and
// leading zeros that must not ("0.05" to "5").
TEST (ParameterText, PercentagesMoveTheValueBoxTwoPlaces)
{
    const std::pair<const char*, const char*> cases[] = { { "0.618", "61.8" }, { "0.35", "35" }, { "0.00", "0" }, { "1.00", "100" },
                                                          { "0.990", "99.0" }, { "0.001", "0.1" }, { "0.05", "5" } };
    for (const auto& [box, percent] : cases)
        EXPECT_EQ (percentOf (box), percent) << box;
}

// Every position of every knob, through the editor itself: the value its box
// shows, typed with the unit (or as a percentage), resolves to the bits the
// knob sent the processor; and the listing's way of writing that value
// reads back to the same bits.
TEST (ParameterText, UnitsSendTheBitsTheEditorsKnobSendsAtEveryPosition)
{
    // A real processor and its editor, so the box texts and the values sent are the plug-in's own.
    TarnwickCorvane processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    int knobsSeen = 0;
    for (int index = 0; index < (int) parameters().size(); ++index)
    {
        const auto& facts = parameters()[(size_t) index];
        // Mode parameters are skipped here; the modes test below covers them.
        if (facts.isMode())
            continue;
        // The knobs sit in the editor's content component, which the zoom scales.
        juce::Slider* knob = nullptr;
        // Searches two levels down, through the editor's children and their children, for a
        // control named with the parameter's index. The last match wins, and a match that is no
        // Slider leaves knob null and fails the next check.
        for (auto* child : editor->getChildren())
            for (auto* control : child->getChildren())
                if (control->getName() == juce::String (index))
                    knob = dynamic_cast<juce::Slider*> (control);
        ASSERT_NE (knob, nullptr) << facts.name;
        ++knobsSeen;

        // This counts the positions on the knob's interval grid. For a knob from 0 to 1 in steps
        // of 0.01 it is 100, so 101 positions are visited.
        const auto steps = juce::roundToInt ((knob->getMaximum() - knob->getMinimum()) / knob->getInterval());
        for (int step = 0; step <= steps; ++step)
        {
            const double wanted = knob->getMinimum() + step * knob->getInterval();
            // The knob first moves to the other end because a Slider sends no notification when
            // set to the value it already holds. Without this step the processor would keep the
            // value from an earlier step.
            knob->setValue (wanted == knob->getMinimum() ? knob->getMaximum() : knob->getMinimum(), juce::sendNotificationSync);
            knob->setValue (wanted, juce::sendNotificationSync);
            const auto box = knob->getTextFromValue (knob->getValue());
            // A unitless parameter is typed as a percentage and semitones as "st"; any other unit
            // is appended as the facts spell it.
            const auto typed = facts.name + "="
                               + (facts.unit.empty() ? percentOf (box) + "%" : box.toStdString() + (facts.unit == "semitones" ? "st" : facts.unit));
            SCOPED_TRACE (typed);

            const auto setting = resolveSet (typed);
            ASSERT_TRUE (setting.error.empty()) << setting.error;
            ASSERT_EQ (setting.index, index);
            // getParameter reports what the knob's notification delivered, so the typed text must
            // resolve to exactly the value the editor sent.
            ASSERT_EQ (bitsOf (setting.value), bitsOf (processor.getParameter (index))) << "the knob sent " << processor.getParameter (index);

            // inUnits writes the value the way the listing does, and reading that text back
            // through --set must give the same bits.
            const auto listed = resolveSet (facts.name + "=" + inUnits (setting.value, facts));
            ASSERT_EQ (bitsOf (listed.value), bitsOf (setting.value)) << "listed as " << inUnits (setting.value, facts);
        }
    }
    // Nine non-mode parameters each had to be found as a knob, since a missing knob stops the test
    // at its ASSERT.
    EXPECT_EQ (knobsSeen, 9);
}

// For each mode parameter, the name inUnits gives for the stored value must be the item the
// processor runs, as getModeNumber reports it. This is checked across a 0.001 grid of 0..1 and at
// each item's value and the floats on either side of it.
TEST (ParameterText, ModesAreNamedAsTheProcessorRunsThem)
{
    TarnwickCorvane processor;
    for (int index = 0; index < (int) parameters().size(); ++index)
    {
        const auto& facts = parameters()[(size_t) index];
        if (! facts.isMode())
            continue;
        std::vector<float> values;
        // 1001 evenly spaced values, with 0 and 1 included.
        for (int i = 0; i <= 1000; ++i)
            values.push_back ((float) i / 1000.0f);
        for (const float item : facts.itemValues)
            values.insert (values.end(), { std::nextafter (item, 0.0f), item, std::nextafter (item, 1.0f) });

        for (const float value : values)
        {
            // The name comes from getParameter, not from value, so it describes whatever the
            // processor stored after setParameter.
            processor.setParameter (index, value);
            ASSERT_EQ (inUnits (processor.getParameter (index), facts), facts.items.at ((size_t) processor.getModeNumber (index)))
                << facts.name << " at " << value;
        }
    }
}

// normalisedText must write each float with enough digits that readValueText, reading into a
// double, gives back the same float bits after the cast.
TEST (ParameterText, NormalisedValuesAreListedWithDigitsEnoughToReadBackTheSameBits)
{
    // Edge values: both ends, the float just below 1, the smallest positive subnormal from
    // nextafter (0, 1), and the smallest normal float.
    std::vector<float> values { 0.0f, 1.0f, 0.5f, 0.8f, 0.1f, 1.0e-7f, std::nextafter (1.0f, 0.0f), std::nextafter (0.0f, 1.0f),
                                std::numeric_limits<float>::min() };
    // A fixed seed keeps the 20000 random values the same on every run, so a failure can be
    // reproduced.
    juce::Random random (3);
    for (int i = 0; i < 20000; ++i)
        values.push_back (random.nextFloat());

    for (const float value : values)
    {
        const auto text = normalisedText (value);
        const auto read = readValueText (text);
        ASSERT_TRUE (read.value) << text << ": " << read.error;
        EXPECT_EQ (bitsOf ((float) read.value->number), bitsOf (value)) << text;
    }
}

} // namespace
} // namespace corvane::render
