// Writes the seed corpora of the fuzz targets into DIR/<target>/ (the
// committed ones live in tests/fuzz/corpus): saved states made by the
// processor itself, the factory program document, hand-written edge cases,
// command lines and host call sequences.
//
//     corvane_fuzz_seeds tests/fuzz/corpus
#include "FuzzSupport.h"
#include "Operations.h"
#include "processor/FactoryPrograms.h"
#include "processor/StateContainer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace corvane;
using namespace corvane::fuzz;

namespace
{
std::filesystem::path root;

void write (const std::string& target, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const auto dir = root / target;
    std::filesystem::create_directories (dir);
    std::ofstream file (dir / name, std::ios::binary);
    file.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    return { p, p + block.getSize() };
}

std::vector<std::uint8_t> bytesOf (const std::string& text) { return { text.begin(), text.end() }; }

// Converts the text from UTF-8 before StateContainer::wrap, so the accented and emoji seeds below
// reach the container as the same characters.
std::vector<std::uint8_t> wrapped (const std::string& xml) { return bytesOf (StateContainer::wrap (juce::String::fromUTF8 (xml.c_str()))); }

// Takes the vector by value, so the caller's bytes stay as they were; the render seeds use it to
// put 'S' in front of state bytes.
std::vector<std::uint8_t> withPrefix (char prefix, std::vector<std::uint8_t> bytes)
{
    bytes.insert (bytes.begin(), (std::uint8_t) prefix);
    return bytes;
}

// Builds one self-closing MYPLUGINSETTINGS element with pluginVersion="1" and the given
// attributes; an empty argument still leaves a trailing space before the slash.
std::string stateXml (const std::string& attributes) { return "<MYPLUGINSETTINGS pluginVersion=\"1\" " + attributes + "/>"; }

void stateSeeds()
{
    // One processor serves all the saves below, so each later seed also carries whatever the
    // earlier steps set on it.
    auto processor = makeProcessor();
    write ("fuzz_state", "fresh-instance", savedState (*processor));
    // Switches to each program from 1 through numPrograms - 1 and saves after each switch, e.g.
    // program-3 is the save taken right after setCurrentProgram (3).
    for (int program = 1; program < TarnwickCorvane::numPrograms; ++program)
    {
        processor->setCurrentProgram (program);
        write ("fuzz_state", "program-" + std::to_string (program), savedState (*processor));
    }
    // Edge values: shift at 0, feedback at 1, and wet/dry just above 0, so a very small number has
    // to pass through the saved text.
    processor->setParameter (shiftIndex, 0.0f);
    processor->setParameter (feedbackIndex, 1.0f);
    processor->setParameter (wetDryIndex, 1.0e-7f);
    write ("fuzz_state", "edge-values-saved", savedState (*processor));

    // Each entry is a seed file name and hand-written XML; every entry is wrapped before it is
    // written, so even the malformed ones arrive inside the container.
    const std::pair<const char*, std::string> texts[] = {
        { "values-not-finite", stateXml ("currentProgram=\"2\" parameter0=\"nan\" parameter1=\"inf\" parameter2=\"-inf\" parameter3=\"1e999\"") },
        { "values-outside", stateXml ("parameter0=\"-1\" parameter1=\"2\" parameter2=\"1.4e-45\" parameter3=\"0.99999999999\" parameter4=\"  0.5x\"") },
        { "program-outside", stateXml ("currentProgram=\"8\" parameter2=\"0.5\"") },
        { "program-negative", stateXml ("currentProgram=\"-1\"") },
        { "program-text", stateXml ("currentProgram=\" +7x\" parameter11=\"1\"") },
        { "program-huge", stateXml ("currentProgram=\"99999999999999999999\"") },
        { "ui-limits", stateXml ("uiWidth=\"99\" uiHeight=\"8193\"") },
        { "ui-edges", stateXml ("uiWidth=\"100\" uiHeight=\"8192\"") },
        { "attributes-missing", "<MYPLUGINSETTINGS/>" },
        { "tag-case", "<mypluginsettings PARAMETER0=\"0.25\" CurrentProgram=\"3\"/>" },
        { "declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + stateXml ("parameter5=\"0.125\"") },
        { "child-element", "<MYPLUGINSETTINGS parameter0=\"0.5\"><child a=\"1\"/></MYPLUGINSETTINGS>" },
        { "entity", "<MYPLUGINSETTINGS parameter0=\"&amp;&lt;&#x41;&#65;\"/>" },
        { "comment", "<!-- c --><MYPLUGINSETTINGS/>" },
        { "doctype", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><MYPLUGINSETTINGS parameter0=\"&a;\"/>" },
        { "two-elements", "<MYPLUGINSETTINGS/><MYPLUGINSETTINGS/>" },
        { "other-tag", "<OTHERSETTINGS parameter0=\"0.5\"/>" },
        { "deep", "<MYPLUGINSETTINGS><a><b><c><d><e><f><g><h><i/></h></g></f></e></d></c></b></a></MYPLUGINSETTINGS>" },
        { "unterminated", "<MYPLUGINSETTINGS parameter0=\"0.5" },
        { "utf8", stateXml ("name=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\"") },
        // A value that underflows to -0 must save and restore as 0.
        { "underflow-negative-zero", stateXml ("currentProgram=\"6\" parameter1=\"-01e-451\" parameter2=\"-0\"") },
        // Exponents too long for the toolkit's number reader (it overflowed an int on them).
        { "exponent-overlong", stateXml ("parameter2=\"1.4e-4500596046447753\" parameter3=\"1e+0000099999999999\" parameter4=\"5E0000000001\"") },
    };
    for (const auto& [name, xml] : texts)
        write ("fuzz_state", name, wrapped (xml));

    write ("fuzz_state", "factory-document", wrapped (factoryProgramsDocument));

    // A second, unchanged processor gives the base for the byte-level mutations, independent of
    // the edits made above.
    auto fresh = savedState (*makeProcessor());
    // Drops the first 8 bytes, the header that the mutations below treat as 4 bytes of magic
    // followed by a length in bytes 4 to 7, and keeps only the body.
    write ("fuzz_state", "raw-xml-unwrapped", bytesOf (std::string (fresh.begin() + 8, fresh.end())));
    auto longer = fresh;
    longer[4] = 0xff; // a length beyond the bytes present
    write ("fuzz_state", "length-beyond", longer);
    auto zero = fresh;
    // Sets all four length bytes to 0, so the header announces no body while the body is still
    // present.
    zero[4] = zero[5] = zero[6] = zero[7] = 0;
    write ("fuzz_state", "length-zero", zero);
    write ("fuzz_state", "header-only", std::vector<std::uint8_t> (fresh.begin(), fresh.begin() + 8));
    write ("fuzz_state", "magic-only", bytesOf (std::string ("VC2!")));
    // Keeps the first half, rounded down, e.g. a 101-byte save keeps 50 bytes; the cast to long
    // happens before the division.
    write ("fuzz_state", "truncated", std::vector<std::uint8_t> (fresh.begin(), fresh.begin() + (long) fresh.size() / 2));
}

// Builds a program-bank document: a declaration, a corvaneXML root with the given attributes, and
// a programs element around the given program elements.
std::string bankXml (const std::string& header, const std::string& programs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <corvaneXML " + header + "> <programs> " + programs + "</programs> </corvaneXML>";
}

void bankSeeds()
{
    const std::string factory = factoryProgramsDocument;
    write ("fuzz_program_bank", "factory-document", wrapped (factory));
    write ("fuzz_program_bank", "factory-unwrapped", bytesOf (factory));

    // Nine program elements; for i = 3 the element is programname="P3" feedback="0.3".
    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine += "<program programname=\"P" + std::to_string (i) + "\" feedback=\"0." + std::to_string (i) + "\"/> ";
    const std::pair<const char*, std::string> texts[] = {
        { "nine-programs", bankXml ("curprogram=\"7\" version=\"1\"", nine) },
        { "current-outside", bankXml ("curprogram=\"8\"", "<program programname=\"A\"/> ") },
        { "current-negative", bankXml ("curprogram=\"-1\"", "<program programname=\"A\"/> ") },
        { "values-not-finite", bankXml ("curprogram=\"0\"", "<program programname=\"N\" shift=\"nan\" feedback=\"inf\" diffusion=\"-inf\" size=\"1e999\" lowcut=\"-2\" highcut=\"3\"/> ") },
        { "no-programs", bankXml ("curprogram=\"0\"", "") },
        { "names", bankXml ("", "<program programname=\"\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5\"/> <program programname=\"\"/> <program/> ") },
        { "other-children", "<corvaneXML><other/><programs><program programname=\"X\" wetdry=\"0.3\" reverbmode=\"1\" shiftmode=\"0.6\" colormode=\"1\" modrate=\"1\" moddepth=\"0\"/></programs></corvaneXML>" },
        { "not-a-bank", "<programs><program programname=\"X\"/></programs>" },
    };
    for (const auto& [name, xml] : texts)
        write ("fuzz_program_bank", name, wrapped (xml));
    // A plain saved state given to the bank target: a container whose XML is not a bank.
    write ("fuzz_program_bank", "a-state", savedState (*makeProcessor()));
}

void renderSeeds()
{
    // Each seed is a command line with one argument per line, covering both the "--opt value" and
    // "--opt=value" forms, case variants of extensions and names, and out-of-range numbers.
    const std::pair<const char*, std::string> lines[] = {
        { "render", "in.wav\nout.wav" },
        { "render-options", "--preset\nTajMahal\n--set\nwetDry=0.4\nvocal.flac\nvocal-hall.wav" },
        { "render-all", "--state=s.bin\n--preset=7\n--set=feedback=1\n--set\nSHIFT=0\n--seed\n4294967295\n--block=65536\n--tail\n600\n--float\n--spectrogram\nx.PNG\n--save-state\nt.bin\nin.aiff\nOUT.WAV" },
        { "list-presets", "--list-presets" },
        { "list-parameters", "--list-parameters\n--preset\n7\n--set\nfeedback=0.9" },
        { "demo", "--demo\nout\n--seed=1\n--block=1" },
        { "help", "--bogus\n--help" },
        { "files-after-dashes", "--\n-x\ny.WAV" },
        { "numbers", "--tail\n1e3\n--set\na=+.5e-0\n--seed\n4294967296\na\nb.wav" },
        { "twice", "--block=0\n--block\n1\na\nb.wav" },
        { "combined", "--list-presets\n--demo\nd" },
        { "empty-names", "\n\n" },
    };
    for (const auto& [name, text] : lines)
        write ("fuzz_render_input", name, bytesOf (text));

    write ("fuzz_render_input", "state-fresh", withPrefix ('S', savedState (*makeProcessor())));
    write ("fuzz_render_input", "state-factory-document", withPrefix ('S', wrapped (factoryProgramsDocument)));
    // Seeds that carry the 'S' marker and then only the state magic, or a cut-off part of it.
    write ("fuzz_render_input", "state-magic-only", bytesOf (std::string ("SVC2!")));
    write ("fuzz_render_input", "state-short", bytesOf (std::string ("SVC")));
}

void operationSeeds()
{
    {
        // A session: play, automate, change program, save, restore, play on.
        ByteWriter w;
        // Prepare at rateTable index 1 (48000 Hz), a block estimate of 512 and inputs 0, which is
        // even and so stereo.
        w.op (Op::prepare).u8 (1).u16 (512).u8 (0);
        // 512 samples of noise at levelTable index 2 (0.5) with seed 7.
        w.op (Op::process).u16 (512).fill (Fill::noise).u8 (2).u32 (7);
        w.op (Op::setParameter).i8 (feedbackIndex).f32 (0.9f);
        // The second byte 1 selects setValueNotifyingHost; the shift goes to 0 through the
        // parameter object rather than through setParameter.
        w.op (Op::setParameterObject).u8 (shiftIndex).u8 (1).f32 (0.0f);
        w.op (Op::process).u16 (480).fill (Fill::silence);
        w.op (Op::saveState).u8 (0);
        // The clock moves only through advanceClock, so this is what separates the save from the
        // program change in time before the restore.
        w.op (Op::advanceClock).u16 (1000);
        w.op (Op::setProgram).i8 (4);
        w.op (Op::process).u16 (1024).fill (Fill::noise).u8 (3).u32 (9);
        w.op (Op::restoreSaved).u8 (0);
        w.op (Op::process).u16 (2048).fill (Fill::silence);
        w.op (Op::tailLength);
        write ("fuzz_operations", "session", w.bytes);
    }
    {
        // Every rate of the table announced in turn, a block at each.
        ByteWriter w;
        // Walks every rate index and reuses r as the inputs byte, so odd indices announce mono,
        // e.g. r = 3 prepares at 11025 Hz with one input; each block of 300 samples is longer than
        // its estimate of 256.
        for (std::uint8_t r = 0; r < rateTable().size(); ++r)
        {
            w.op (Op::prepare).u8 (r).u16 (256).u8 (r);
            w.op (Op::process).u16 (300).fill (Fill::noise).u8 (2).u32 (r + 1u);
        }
        write ("fuzz_operations", "rates", w.bytes);
    }
    {
        // Values that are no values, through both doors.
        ByteWriter w;
        // The i % 7 and (i + 3) % 7 picks give each parameter two different odd values through the
        // two entry points, e.g. parameter 0 gets NaN via setParameter and 1.0e30 via the object.
        const float odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e30f, -5.0f, 2.0f, std::numeric_limits<float>::denorm_min() };
        for (int i = 0; i < numParameters; ++i)
        {
            w.op (Op::setParameter).i8 ((std::int8_t) i).f32 (odd[i % 7]);
            w.op (Op::setParameterObject).u8 ((std::uint8_t) i).u8 (0).f32 (odd[(i + 3) % 7]);
        }
        // Indices -1 and 12 fall just outside the twelve parameters.
        w.op (Op::setParameter).i8 (-1).f32 (0.5f);
        w.op (Op::setParameter).i8 (12).f32 (0.5f);
        // Specials fill with seed 3 and four specials as (position, channel, table index): (10, 0,
        // NaN), (20, 1, +inf), (30, 0, float max), (40, 1, denorm_min).
        w.op (Op::process).u16 (8192).fill (Fill::specials).u32 (3).u8 (4).u16 (10).u8 (0).u8 (0).u16 (20).u8 (1).u8 (1).u16 (30).u8 (0).u8 (3).u16 (40).u8 (1).u8 (6);
        // Index 3, value NaN, a negative maximum length of -5, and the 3-byte text "1e9".
        w.op (Op::readTexts).i8 (3).f32 (std::numeric_limits<float>::quiet_NaN()).i16 (-5).u8 (3).raw ("1e9", 3);
        write ("fuzz_operations", "odd-values", w.bytes);
    }
    {
        // Programs, names, resets, block sizes 0, 1 and 8192.
        ByteWriter w;
        w.op (Op::renameProgram).i8 (2).u8 (6).raw ("Hall 2", 6);
        // Program index 9 is out of range, and the two-byte name is not valid UTF-8.
        w.op (Op::renameProgram).i8 (9).u8 (2).raw ("\xff\xfe", 2);
        w.op (Op::setProgram).i8 (2);
        // A zero-sample block, then a single sample of 1.0.
        w.op (Op::process).u16 (0).fill (Fill::silence);
        w.op (Op::process).u16 (1).fill (Fill::constant).f32 (1.0f);
        w.op (Op::reset);
        // Program indices -3 and 8 lie on either side of the valid ones.
        w.op (Op::setProgram).i8 (-3);
        w.op (Op::setProgram).i8 (8);
        // Pattern of length 3 (1, -1, 0) repeated across 8192 samples.
        w.op (Op::process).u16 (8192).fill (Fill::pattern).u8 (3).f32 (1.0f).f32 (-1.0f).f32 (0.0f);
        w.op (Op::deliverMessages);
        write ("fuzz_operations", "programs", w.bytes);
    }
    {
        // Mono in, bypass, an unannounced rate change, raw state bytes.
        ByteWriter w;
        // rateTable index 6 (96000 Hz), estimate 64, inputs 1, which is odd and so mono.
        w.op (Op::prepare).u8 (6).u16 (64).u8 (1);
        w.op (Op::process).u16 (64).fill (Fill::noise).u8 (3).u32 (5);
        w.op (Op::processBypassed).u16 (64).fill (Fill::noise).u8 (3).u32 (6);
        // Switches to index 0 (44100 Hz) without a prepare, then processes at the new rate.
        w.op (Op::unannouncedRate).u8 (0).u16 (64).u8 (0);
        w.op (Op::process).u16 (64).fill (Fill::noise).u8 (3).u32 (7);
        const auto state = savedState (*makeProcessor());
        // The state length goes first as a u16, then the raw state bytes.
        w.op (Op::restoreBytes).u16 ((std::uint16_t) state.size()).raw (state.data(), state.size());
        w.op (Op::process).u16 (64).fill (Fill::silence);
        write ("fuzz_operations", "mono-bypass-restore", w.bytes);
    }
    {
        // -0 from the host must restore as it was saved (it came back as 0).
        ByteWriter w;
        // -0.0 through setValue (how byte 0), saved to slot 1 and restored after a program change.
        w.op (Op::setParameterObject).u8 (shiftIndex).u8 (0).f32 (-0.0f);
        w.op (Op::saveState).u8 (1);
        w.op (Op::advanceClock).u16 (1000);
        w.op (Op::setProgram).i8 (4);
        w.op (Op::restoreSaved).u8 (1);
        write ("fuzz_operations", "negative-zero-round-trip", w.bytes);
    }
    {
        // Full feedback, huge input, shift at both ends.
        ByteWriter w;
        w.op (Op::setParameter).i8 (feedbackIndex).f32 (1.0f);
        w.op (Op::setParameter).i8 (shiftIndex).f32 (1.0f);
        // Feedback and shift both at 1 with noise at levelTable index 7 (3.0e38); the next block
        // uses shift 0 at index 6 (1.0e20), and the last feeds float max as a constant.
        w.op (Op::process).u16 (4096).fill (Fill::noise).u8 (7).u32 (11);
        w.op (Op::setParameter).i8 (shiftIndex).f32 (0.0f);
        w.op (Op::process).u16 (4096).fill (Fill::noise).u8 (6).u32 (12);
        w.op (Op::process).u16 (8192).fill (Fill::constant).f32 (std::numeric_limits<float>::max());
        write ("fuzz_operations", "full-feedback-huge-input", w.bytes);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Expects exactly one argument, the output directory; otherwise it prints usage and exits with
    // 2.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    root = argv[1];
    // The toolkit is initialised for the whole of main; deliverPendingMessages at the end drains
    // what the processors posted before it goes out of scope.
    juce::ScopedJuceInitialiser_GUI toolkit;
    stateSeeds();
    bankSeeds();
    renderSeeds();
    operationSeeds();
    deliverPendingMessages();
    return 0;
}
