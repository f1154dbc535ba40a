/*
 * Tests the saved-state format and how it is restored. The saved block has four bytes "VC2!", then
 * a 32-bit little-endian length, then the UTF-8 XML text, then one zero byte. The tests build such
 * blocks with wrapText, wrapRaw and bytes and feed them to rig.restore or setStateInformation.
 * Saved values must read back bit for bit, missing values fall back to the restored program's own,
 * and outside values are clamped or ignored. A malformed block must leave the state, the change
 * messages and the restore time untouched, and must be rejected quickly. After a restore, program
 * changes are ignored for 200 units of rig.now.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace corvane;
using namespace corvane::test;

namespace
{
// Attributes follow index order, and each float is written as its exact decimal expansion to at
// most 20 places, with trailing zeros dropped (0.5, 1, 0); 694×275 is the fresh editor size.
const juce::String freshStateText =
    "<MYPLUGINSETTINGS pluginVersion=\"1\" currentProgram=\"0\" parameter0=\"0.5\" parameter1=\"1\" parameter2=\"0\" "
    "parameter3=\"0.91919195652008056641\" parameter4=\"0.5\" parameter5=\"0\" parameter6=\"0.53020131587982177734\" "
    "parameter7=\"0.10000000149011611938\" parameter8=\"0.30000001192092895508\" parameter9=\"0\" parameter10=\"0\" "
    "parameter11=\"0\" uiWidth=\"694\" uiHeight=\"275\"/>";

// Collects every value in index order so two processors can be compared with a single vector
// equality.
std::vector<float> valuesOf (TarnwickCorvane& p)
{
    std::vector<float> v;
    for (int i = 0; i < numParameters; ++i)
        v.push_back (p.getParameter (i));
    return v;
}

// The container around raw bytes, valid text or not.
juce::MemoryBlock wrapRaw (const std::string& text)
{
    // The magic, the length from writeInt (which MemoryOutputStream writes little-endian), the
    // bytes unchecked and the terminating zero, so invalid UTF-8 reaches the reader as is.
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock bytes (std::initializer_list<int> list)
{
    juce::MemoryBlock b;
    // Appends the first byte in memory of each int, which is its low byte on a little-endian
    // machine.
    for (int x : list)
        b.append (&x, 1);
    return b;
}
} // namespace

TEST (SavedState, FreshInstanceSavesExactlyTheseBytes)
{
    ProcessorRig rig;
    const auto state = rig.state();
    const auto expectedLength = (size_t) freshStateText.getNumBytesAsUTF8();

    // 9 = 4 magic bytes + 4 length bytes + 1 terminating zero.
    ASSERT_EQ (state.getSize(), expectedLength + 9);
    const auto* b = static_cast<const juce::uint8*> (state.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b, 4), "VC2!");
    // The length counts only the text, not the trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 4), (juce::uint32) expectedLength);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) b + 8, (int) expectedLength), freshStateText);
    EXPECT_EQ (b[8 + expectedLength], 0);
}

TEST (SavedState, RoundTripReproducesEveryValueBitForBit)
{
    ProcessorRig source;
    // There is one value per parameter, including near-zero and near-one values, to catch any loss
    // in printing or reading.
    const float odd[] = { 0.123456789f, 0.999999f, 1e-7f, 0.333333343f, 0.0f, 1.0f, 0.8f, 0.01f, 0.70000005f, 0.5f, 0.9f, 0.51f };
    for (int i = 0; i < numParameters; ++i)
        source->setParameter (i, odd[i]);
    // The state then holds both a program selection and an edit made after it.
    source->setCurrentProgram (5);
    source->setParameter (2, 0.424242f);

    ProcessorRig copy;
    copy.restore (source.state());
    EXPECT_EQ (copy->getCurrentProgram(), 5);
    EXPECT_EQ (valuesOf (*copy), valuesOf (*source));
    // A byte-identical second save shows that a restore adds no drift.
    EXPECT_EQ (copy.state(), source.state());
}

TEST (SavedState, NegativeZeroIsStoredAsZero)
{
    // A -0 from a host would be saved as "-0"; it is held to plain 0 so every
    // state reads back to exactly the values it was saved from.
    ProcessorRig rig;
    // This step is needed because -0 compares equal to 0, so setting it straight from 0 could be
    // skipped as no change.
    rig->setParameter (feedbackIndex, 0.5f);
    rig->setParameter (feedbackIndex, -0.0f);
    EXPECT_FALSE (std::signbit (rig->getParameter (feedbackIndex)));
    const auto state = rig.state();
    const auto text = StateContainer::unwrap (state.getData(), state.getSize());
    ASSERT_TRUE (text.has_value());
    EXPECT_TRUE (text->toString().contains ("parameter2=\"0\""));
}

TEST (SavedState, RestoreSelectsTheProgramAndTakesEveryValue)
{
    ProcessorRig source;
    source->setCurrentProgram (3);
    // Every value must be applied, even one equal to its default.
    source->setParameter (wetDryIndex, 0.5f); // equal to the default: must still be restored
    ProcessorRig copy;
    copy.restore (source.state());
    EXPECT_EQ (copy->getCurrentProgram(), 3);
    EXPECT_EQ (valuesOf (*copy), valuesOf (*source));

    // A program change right after a restore is a host re-selecting: ignored.
    copy->setCurrentProgram (6);
    EXPECT_EQ (copy->getCurrentProgram(), 3);
    copy.now += 199;
    copy->setCurrentProgram (6);
    EXPECT_EQ (copy->getCurrentProgram(), 3);
    copy.now += 1;
    copy->setCurrentProgram (6);
    EXPECT_EQ (copy->getCurrentProgram(), 6);
}

TEST (SavedState, MissingValueTakesTheRestoredProgramsOwn)
{
    ProcessorRig rig;
    rig->setCurrentProgram (3);
    const float slot3LowCut = rig->getParameter (lowCutIndex);
    rig.now += 1000;
    rig->setCurrentProgram (0);
    ASSERT_NE (rig->getParameter (lowCutIndex), slot3LowCut + 0.5f);

    // The lowercase tag is accepted; only parameter0 and the editor size are given, so low cut
    // must come from program 3's slot.
    rig.restore (wrapText ("<mypluginsettings currentProgram=\"3\" parameter0=\"0.25\" uiWidth=\"800\" uiHeight=\"300\"/>"));
    EXPECT_EQ (rig->getCurrentProgram(), 3) << "the tag is accepted in any letter case";
    EXPECT_EQ (rig->getParameter (wetDryIndex), 0.25f);
    EXPECT_EQ (rig->getParameter (lowCutIndex), slot3LowCut);
    EXPECT_EQ (rig->getUiWidth(), 800);
    EXPECT_EQ (rig->getUiHeight(), 300);
}

TEST (SavedState, AcceptsTheToolkitsOwnFormat)
{
    // A state written by the toolkit: a declaration and shortest round-trip numbers.
    ProcessorRig rig;
    juce::XmlElement xml ("MYPLUGINSETTINGS");
    xml.setAttribute ("currentProgram", 2);
    xml.setAttribute ("parameter2", (double) 0.7f);
    juce::MemoryBlock block;
    // The toolkit's block carries a declaration and prints (double) 0.7f with shortest round-trip
    // digits, which must read back to exactly 0.7f.
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    rig.restore (block);
    EXPECT_EQ (rig->getCurrentProgram(), 2);
    EXPECT_EQ (rig->getParameter (feedbackIndex), 0.7f);
}

TEST (SavedState, OutOfRangeContentIsHeldOrIgnored)
{
    // 694 is the fresh editor width, which stays when the saved width is rejected.
    struct Case { const char* why; juce::String xml; int program; float feedback; int width; };
    // Programs outside 0..7, including ones that overflow 32 bits, fall back to 0. Finite values
    // clamp to 0..1, while inf and unreadable exponents give 0. Editor widths outside the accepted
    // bounds are ignored. A number is read after leading blanks and up to the first non-digit, so
    // "  4xyz" gives 4.
    const Case cases[] = {
        { "program beyond the bank", "<MYPLUGINSETTINGS currentProgram=\"8\"/>", 0, 0.0f, 694 },
        { "negative program", "<MYPLUGINSETTINGS currentProgram=\"-1\"/>", 0, 0.0f, 694 },
        { "program beyond 32 bits", "<MYPLUGINSETTINGS currentProgram=\"4294967299\"/>", 0, 0.0f, 694 },
        { "value above 1 is held at 1", "<MYPLUGINSETTINGS parameter2=\"7.5\"/>", 0, 1.0f, 694 },
        { "negative value is held at 0", "<MYPLUGINSETTINGS parameter2=\"-3\"/>", 0, 0.0f, 694 },
        { "huge value", "<MYPLUGINSETTINGS parameter2=\"1e300\"/>", 0, 1.0f, 694 },
        { "not finite", "<MYPLUGINSETTINGS parameter2=\"inf\"/>", 0, 0.0f, 694 },
        { "exponent too long to read", "<MYPLUGINSETTINGS parameter2=\"1e99999999999\"/>", 0, 0.0f, 694 },
        { "tiny value", "<MYPLUGINSETTINGS parameter2=\"1e-99999\"/>", 0, 0.0f, 694 },
        { "editor too narrow", "<MYPLUGINSETTINGS uiWidth=\"5\"/>", 0, 0.0f, 694 },
        { "editor absurdly wide", "<MYPLUGINSETTINGS uiWidth=\"99999999\"/>", 0, 0.0f, 694 },
        { "leading blanks and trailing text", "<MYPLUGINSETTINGS currentProgram=\"  4xyz\"/>", 4, 0.0f, 694 },
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig;
        rig.restore (wrapText (c.xml));
        EXPECT_EQ (rig->getCurrentProgram(), c.program) << c.why;
        EXPECT_EQ (rig->getParameter (feedbackIndex), c.feedback) << c.why;
        EXPECT_EQ (rig->getUiWidth(), c.width) << c.why;
    }
}

TEST (SavedState, MalformedStatesChangeNothingAtAll)
{
    const juce::String valid = "<MYPLUGINSETTINGS currentProgram=\"4\" parameter2=\"0.9\"/>";
    const auto validBlock = wrapText (valid);
    juce::MemoryBlock longLength = validBlock;
    // Bits 32..63 are bytes 4..7, the length field, which is set here to claim 100000 bytes.
    longLength.setBitRange (32, 32, 100000);
    // Cutting 12 bytes drops the trailing zero and the end of the XML.
    juce::MemoryBlock truncated (validBlock.getData(), validBlock.getSize() - 12);
    juce::MemoryBlock wrongMagic = validBlock;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    juce::String deepNesting;
    // 30000 unclosed opening tags test the reader's nesting depth.
    for (int i = 0; i < 30000; ++i)
        deepNesting << "<a>";

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "eight bytes", bytes ({ 'V', 'C', '2', '!', 0, 0, 0, 0 }) },
        { "length zero", bytes ({ 'V', 'C', '2', '!', 0, 0, 0, 0, '<', 'a', '/', '>' }) },
        { "wrong magic", wrongMagic },
        { "truncated text", truncated },
        { "not XML", wrapText ("hello, world") },
        { "another element", wrapText ("<corvaneXML curprogram=\"4\"/>") },
        { "two elements", wrapText (valid + valid) },
        { "entity expansion", wrapText ("<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;\">]>"
                                        "<MYPLUGINSETTINGS currentProgram=\"&y;\"/>") },
        { "deep nesting", wrapText ("<MYPLUGINSETTINGS>" + deepNesting) },
        { "text over 64 KiB", wrapText ("<MYPLUGINSETTINGS currentProgram=\"4\" x=\"" + juce::String::repeatedString ("y", 70000) + "\"/>") },
        { "invalid UTF-8", wrapRaw ("<MYPLUGINSETTINGS currentProgram=\"4\" x=\"\xff\xfe\"/>") },
    };

    for (const auto& [why, block] : cases)
    {
        ProcessorRig rig;
        // A non-default value makes the before snapshot differ from a fresh state, so any reset
        // would show.
        rig->setParameter (feedbackIndex, 0.2f);
        const auto before = rig.state();
        const auto messages = rig->getChangeMessageCount();

        const auto started = std::chrono::steady_clock::now();
        rig->setStateInformation (block.getData(), (int) block.getSize());
        // Each rejection must take under a second, which bounds the work done on entity expansion,
        // deep nesting and long text.
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (1)) << why;

        EXPECT_EQ (rig.state(), before) << why;
        EXPECT_EQ (rig->getChangeMessageCount(), messages) << why;
        // The restore time stays 0, so no ignore window begins, which is why the switch to program
        // 2 below works at once.
        EXPECT_EQ (rig->getLastRestoreTime(), 0u) << why;
        rig->setCurrentProgram (2);
        EXPECT_EQ (rig->getCurrentProgram(), 2) << why << ": program changes stay possible";
    }

    // The length field claims more than there is: only the bytes present count.
    ProcessorRig rig;
    // A length field that claims too much is cut to the bytes present, and the text there still
    // restores program 4.
    rig.restore (longLength);
    EXPECT_EQ (rig->getCurrentProgram(), 4);
}
