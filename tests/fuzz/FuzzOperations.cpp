// A host call sequence decoded from the bytes (see Operations.h): parameter
// writes of any float through setParameter and the parameter objects,
// program changes and renames, resets, rate changes (refused ones included),
// saves and restores, and audio blocks of 0 to 8192 samples with any input.
//
// After every block: no allocation happened inside processBlock (unless the
// host changed the rate without announcing it in prepareToPlay, which may
// reallocate in the first block after it); every output sample is finite
// unless the very input sample it mixes in (output = wet + dry * input) was
// not; every parameter still reads a value in 0..1. Bypassed blocks pass
// their input through unchanged.
#include "FuzzSupport.h"
#include "Operations.h"
#include "processor/CorvaneParameter.h"
#include "support/AllocationCounter.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace corvane;
using namespace corvane::fuzz;

namespace
{
// Sizes every session channel buffer once, and bounds each block: process reads a u16 and takes it
// modulo maxBlock + 1, so blocks run 0..8192 samples.
constexpr int maxBlock = 8192;
// Audio and rate changes per input are bounded so that one input runs in
// milliseconds, not seconds: the fuzzer gains more from many sequences.
constexpr int maxSamplesPerInput = 1 << 16;
// Counts prepare and unannouncedRate operations together. Once the count is spent, their bytes are
// still read but the call is skipped, so the rest of the input decodes the same way.
constexpr int maxRateChangesPerInput = 6;

// CORVANE_FUZZ_TRACE=1 prints every operation as it runs: to read a
// reproducer (fuzz_operations CRASH-FILE).
const bool tracing = std::getenv ("CORVANE_FUZZ_TRACE") != nullptr;

// The format attribute lets the compiler check each call's arguments against its printf-style
// format. The arguments are still evaluated when tracing is off; only the printing is skipped.
__attribute__ ((format (printf, 1, 2))) void trace (const char* format, ...)
{
    if (! tracing)
        return;
    va_list args;
    va_start (args, format);
    std::vfprintf (stderr, format, args);
    va_end (args);
}

// A volatile global makes the new and delete below observable, so the compiler cannot remove the
// allocation the probe counts on.
int* volatile escaped = nullptr;

// The counter has to see an allocation, or every check of it passes for nothing.
bool counterSeesAllocations()
{
    // The counter counts the allocations made while it exists. The one new below must count as
    // exactly one.
    test::ScopedAllocationCounter counter;
    escaped = new int (3);
    delete escaped;
    return counter.allocations() == 1;
}

struct Session
{
    Session()
    {
        // Being a function-local static, the probe runs once per process, on the first Session,
        // and not once per input.
        static const bool counterWorks = counterSeesAllocations();
        check (counterWorks, "the allocation counter does not see allocations");
        processor = makeProcessor();
        // The processor reads time only from now, which only advanceClock moves. Anything
        // time-dependent therefore replays the same way from the same bytes.
        processor->setClock ([this] { return now; });
        // Buffers get their full size here, outside any counted region. process only copies into
        // them and never resizes them while allocations are counted.
        for (auto& channel : input)
            channel.resize (maxBlock);
        for (auto& channel : output)
            channel.resize (maxBlock);
    }

    std::unique_ptr<TarnwickCorvane> processor;
    juce::uint32 now = 100000;
    // Four save slots, empty at first. restoreSaved on a slot never written does nothing.
    std::array<std::vector<std::uint8_t>, 4> saved;
    // Set by an unannouncedRate operation. Cleared by prepare or by a non-bypassed block, which is
    // the one block allowed to allocate.
    bool rateUnannounced = false;
    // Samples still allowed in this input. Blocks are clipped to it, and once it reaches zero
    // every block runs with 0 samples.
    int samplesLeft = maxSamplesPerInput;
    int rateChangesLeft = maxRateChangesPerInput;
    std::array<std::vector<float>, 2> input, output;
};

double readRate (ByteReader& in)
{
    // A byte below the table size picks a table rate. Any other byte reads the rate raw with f64,
    // so rates outside the table also reach the processor.
    const auto choice = in.u8();
    return choice < rateTable().size() ? rateTable()[choice] : in.f64();
}

juce::String readName (ByteReader& in)
{
    const auto bytes = in.bytes (in.u8());
    const std::string text (bytes.begin(), bytes.end());
    // The +1 includes the terminator in the check. Text with an embedded zero byte fails the find
    // and goes to the Latin-1 path, where zeros are dropped.
    if (juce::CharPointer_UTF8::isValidString (text.c_str(), (int) text.size() + 1) && text.find ('\0') == std::string::npos)
        return juce::String::fromUTF8 (text.c_str(), (int) text.size());
    // Not UTF-8: the bytes as Latin-1 characters, as a host's text would arrive.
    juce::String name;
    // Each nonzero byte becomes the code point of the same number. For example, bytes 0x41 0xE9
    // (not valid UTF-8) give "A" followed by U+00E9.
    for (auto b : bytes)
        if (b != 0)
            name << juce::String::charToString ((juce::juce_wchar) b);
    return name;
}

// Xorshift32 with shifts 13, 17, 5. A zero state stays zero forever, which is why every caller ORs
// its seed with 1.
std::uint32_t nextRandom (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Dividing by 2^32 maps the state to 0..1, which is then stretched to -1..1. For example,
// 0x80000000 gives 0.5 and then 0.0. Float rounding can make the largest states reach exactly 1.0.
float randomSample (std::uint32_t& state) { return (float) nextRandom (state) / 4294967296.0f * 2.0f - 1.0f; }

void fillInput (ByteReader& in, Session& s, int n)
{
    // The modulo keeps the value among the real fills, so Fill::count is never chosen here.
    const auto fill = static_cast<Fill> (in.u8() % static_cast<std::uint8_t> (Fill::count));
    trace (" fill %d", (int) fill);
    auto& left = s.input[0];
    auto& right = s.input[1];
    switch (fill)
    {
        case Fill::silence:
            // Only the first n samples are written. Later samples keep older contents, but process
            // never reads past n.
            std::fill (left.begin(), left.begin() + n, 0.0f);
            std::fill (right.begin(), right.begin() + n, 0.0f);
            break;
        case Fill::noise:
        {
            // The level is one of the table's entries, chosen by a byte modulo the table size.
            const float level = levelTable()[in.u8() % levelTable().size()];
            trace (" level %g", (double) level);
            // OR with 1 keeps the xorshift seed nonzero.
            std::uint32_t state = in.u32() | 1u;
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = level * randomSample (state);
                right[(size_t) i] = level * randomSample (state);
            }
            break;
        }
        case Fill::specials:
        {
            std::uint32_t state = in.u32() | 1u;
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = 0.5f * randomSample (state);
                right[(size_t) i] = 0.5f * randomSample (state);
            }
            // Up to 255 special values overwrite the noise. Their bytes are read even when n is 0,
            // so the stream stays aligned.
            const int count = in.u8();
            for (int k = 0; k < count; ++k)
            {
                const auto position = in.u16();
                auto& channel = (in.u8() & 1) ? right : left;
                const float value = specialTable()[in.u8() % specialTable().size()];
                // With an empty block there is no sample to overwrite, and position % 0 would be
                // undefined.
                if (n > 0)
                    channel[position % (size_t) n] = value;
                // A trace of -1 marks a special value that had no block to land in.
                trace (" [%d]=%g", n > 0 ? (int) (position % n) : -1, (double) value);
            }
            break;
        }
        case Fill::pattern:
        {
            std::array<float, 64> pattern {};
            // The pattern is 1..64 raw floats. Left takes the even steps and right the odd ones.
            // For example, with length 3, left plays p0 p2 p1 and right plays p1 p0 p2.
            const int length = 1 + in.u8() % 64;
            for (int k = 0; k < length; ++k)
                pattern[(size_t) k] = in.f32();
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = pattern[(size_t) ((2 * i) % length)];
                right[(size_t) i] = pattern[(size_t) ((2 * i + 1) % length)];
            }
            break;
        }
        // Fill::count shares the constant case so the switch covers every enumerator. The modulo
        // above never produces it.
        case Fill::constant:
        case Fill::count:
        {
            const float value = in.f32();
            trace (" value %g", (double) value);
            std::fill (left.begin(), left.begin() + n, value);
            std::fill (right.begin(), right.begin() + n, value);
            break;
        }
    }
}

void process (ByteReader& in, Session& s, bool bypassed)
{
    // The fill consumes bytes for this unclipped length. Clipping to the budget only after filling
    // keeps byte decoding independent of how much budget is left.
    int n = in.u16() % (maxBlock + 1);
    trace ("%s %d", bypassed ? "processBypassed" : "process", n);
    fillInput (in, s, n);
    n = std::min (n, s.samplesLeft);
    trace (" (%d run)\n", n);
    s.samplesLeft -= n;

    // Processing happens in place on output, which starts as a copy of input. input stays
    // untouched for the checks below.
    std::copy (s.input[0].begin(), s.input[0].begin() + n, s.output[0].begin());
    std::copy (s.input[1].begin(), s.input[1].begin() + n, s.output[1].begin());
    float* channels[] = { s.output[0].data(), s.output[1].data() };
    // The buffer refers to the session's channel memory and is built before the counter starts, so
    // only the processor's own call is counted.
    juce::AudioBuffer<float> buffer (channels, 2, n);
    juce::MidiBuffer midi;

    auto& processor = *s.processor;
    std::size_t allocations = 0;
    {
        // The counter's scope holds exactly one processor call. Its count is copied out before the
        // scope closes.
        test::ScopedAllocationCounter counter;
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        allocations = counter.allocations();
    }

    // A bypassed block leaves the engine alone: an unannounced rate still
    // waits for the next processBlock.
    check (allocations == 0 || (s.rateUnannounced && ! bypassed), "processBlock allocated");
    // Only a real block takes up the unannounced rate. After it, any further allocation fails the
    // check.
    if (! bypassed)
        s.rateUnannounced = false;

    // With one input channel both outputs carry the left input.
    const bool mono = processor.getTotalNumInputChannels() == 1;
    for (int c = 0; c < 2; ++c)
    {
        const auto& from = s.input[mono ? 0 : (size_t) c];
        const auto& to = s.output[(size_t) c];
        for (int i = 0; i < n; ++i)
        {
            // memcmp compares bits, so a NaN passed through counts as unchanged (NaN == NaN is
            // false), and 0.0 versus -0.0 counts as a change.
            if (bypassed)
                check (std::memcmp (&to[(size_t) i], &from[(size_t) i], sizeof (float)) == 0, "a bypassed block changed its input");
            else if (! std::isfinite (to[(size_t) i]) && std::isfinite (from[(size_t) i]))
            {
                // Before failing, prints the offending sample and every parameter at full
                // precision, so the case can be rebuilt.
                std::fprintf (stderr, "channel %d sample %d of %d: input %g, output %g; parameters", c, i, n, (double) from[(size_t) i], (double) to[(size_t) i]);
                for (int k = 0; k < numParameters; ++k)
                    std::fprintf (stderr, " %.9g", (double) processor.getParameter (k));
                std::fprintf (stderr, "\n");
                check (false, "an output sample is not finite though its input sample was");
            }
        }
    }
    check (parametersInRange (processor), "a parameter left 0..1");
}

void readTexts (ByteReader& in, TarnwickCorvane& processor)
{
    // A signed byte, so indices -128..127 reach the getters, most of them outside the parameter
    // and program counts.
    const int index = in.i8();
    const float value = in.f32();
    // May be negative. The text length is then bounded by max(0, maximumLength), that is, it must
    // be empty.
    const int maximumLength = in.i16();
    const auto text = readName (in);

    // Results are discarded. These calls only have to survive any index.
    processor.getParameterText (index);
    processor.getParameterName (index);
    processor.getProgramName (index);
    const float defaultValue = processor.getParameterDefaultValue (index);
    check (defaultValue >= 0.0f && defaultValue <= 1.0f, "a default value outside 0..1");

    // The unsigned cast maps a negative index into range: -1 becomes 4294967295 before the modulo.
    auto* parameter = processor.getParameters()[(int) ((unsigned) index % numParameters)];
    check (parameter->getText (value, maximumLength).length() <= std::max (0, maximumLength), "a parameter text longer than asked for");
    const float fromText = parameter->getValueForText (text);
    check (fromText >= 0.0f && fromText <= 1.0f, "a value read from text outside 0..1");
    // Exact float equality: the parameter object and the index-based getter must read the same
    // stored value.
    check (parameter->getValue() == processor.getParameter (parameter->getParameterIndex()), "a parameter object reads another value than its index");

    const auto range = TarnwickCorvane::getParameterRange (index);
    // An empty range must mean exactly that the index names no parameter.
    check (range.isEmpty() == (index < 0 || index >= numParameters), "a range for a parameter that is not there, or none for one that is");
    TarnwickCorvane::getParameterDisplayName (index);
    TarnwickCorvane::getParameterUnit (index);
    const float itemValue = TarnwickCorvane::getValueForItem (index, maximumLength);
    check (itemValue >= 0.0f && itemValue <= 1.0f, "an item's value outside 0..1");

    // Only parameters that have items carry a mode number, which must index one of those items.
    for (int i = 0; i < numParameters; ++i)
    {
        if (const int count = TarnwickCorvane::getParameterItems (i).size(); count > 0)
        {
            const int mode = processor.getModeNumber (i);
            check (mode >= 0 && mode < count, "a mode number outside its modes");
        }
    }
}

void run (ByteReader& in, Session& s)
{
    auto& processor = *s.processor;
    // The modulo keeps the opcode among the real operations. Op::count is never chosen.
    const auto op = static_cast<Op> (in.u8() % static_cast<std::uint8_t> (Op::count));
    switch (op)
    {
        case Op::setParameter:
        {
            // A signed byte, so negative and too-large indices reach setParameter. Values are any
            // float, NaN and infinities included.
            const int index = in.i8();
            const float value = in.f32();
            trace ("setParameter %d %g\n", index, (double) value);
            processor.setParameter (index, value);
            break;
        }
        case Op::setParameterObject:
        {
            // The u8 modulo always picks an existing parameter object.
            auto* parameter = processor.getParameters()[in.u8() % numParameters];
            const bool notifyHost = (in.u8() & 1) != 0;
            const float value = in.f32();
            trace ("parameter %d %s %g\n", parameter->getParameterIndex(), notifyHost ? "setValueNotifyingHost" : "setValue", (double) value);
            if (notifyHost)
                parameter->setValueNotifyingHost (value);
            else
                parameter->setValue (value);
            break;
        }
        case Op::setProgram:
        {
            const int index = in.i8();
            trace ("setCurrentProgram %d\n", index);
            processor.setCurrentProgram (index);
            break;
        }
        case Op::renameProgram:
        {
            const int index = in.i8();
            const auto name = readName (in);
            trace ("changeProgramName %d '%s'\n", index, name.toRawUTF8());
            processor.changeProgramName (index, name);
            // A rename is checked only for a valid index. Any other index just has to be survived.
            if (index >= 0 && index < TarnwickCorvane::numPrograms)
                check (processor.getProgramName (index) == name, "a program rename did not take");
            break;
        }
        case Op::reset:
            trace ("reset\n");
            processor.reset();
            break;
        case Op::prepare:
        case Op::unannouncedRate:
        {
            const double rate = readRate (in);
            const int blockEstimate = in.u16();
            // The low bit picks one or two input channels. Outputs are always two.
            const int inputs = (in.u8() & 1) ? 1 : 2;
            trace ("%s %g block %d inputs %d%s\n", op == Op::prepare ? "prepare" : "unannounced rate", rate, blockEstimate, inputs,
                   s.rateChangesLeft <= 0 ? " (skipped)" : "");
            // The post-decrement counts every attempt. The bytes above are read before the skip,
            // so later operations decode the same way either way.
            if (s.rateChangesLeft-- <= 0)
                break;
            if (op == Op::prepare)
            {
                // The layout and rate are announced before prepareToPlay, as a host would, which
                // clears any pending unannounced rate.
                processor.setPlayConfigDetails (inputs, 2, rate, blockEstimate);
                processor.prepareToPlay (rate, blockEstimate);
                s.rateUnannounced = false;
            }
            else
            {
                // Changes the rate without prepareToPlay, so the next processBlock may allocate,
                // and the flag allows it.
                processor.setRateAndBufferSizeDetails (rate, blockEstimate);
                s.rateUnannounced = true;
            }
            break;
        }
        case Op::saveState:
        {
            auto& slot = s.saved[in.u8() % s.saved.size()];
            trace ("save\n");
            slot = savedState (processor);
            // Whatever the processor saves, its own acceptance check must accept it.
            check (TarnwickCorvane::isAcceptableState (slot.data(), (int) slot.size()), "the processor refuses its own saved state");
            break;
        }
        case Op::restoreSaved:
        {
            const auto& slot = s.saved[in.u8() % s.saved.size()];
            trace ("restore saved%s\n", slot.empty() ? " (none)" : "");
            if (slot.empty())
                break;
            // Restoring and then saving again must give back the same bytes exactly.
            restore (processor, slot);
            const auto again = savedState (processor);
            if (again != slot)
                std::fprintf (stderr, "saved:    %.*s\nrestored: %.*s\n", (int) slot.size() - 9, (const char*) slot.data() + 8,
                              (int) again.size() - 9, (const char*) again.data() + 8);
            check (again == slot, "restoring a saved state does not bring back what was saved");
            break;
        }
        case Op::restoreBytes:
        {
            // Up to 2048 raw bytes, handed to the host-facing restore without any check first.
            const auto bytes = in.bytes (in.u16() % 2049);
            trace ("restore %d bytes\n", (int) bytes.size());
            processor.setStateInformation (bytes.data(), (int) bytes.size());
            break;
        }
        case Op::process:
            process (in, s, false);
            break;
        case Op::processBypassed:
            process (in, s, true);
            break;
        case Op::reseed:
        {
            const auto seed = in.u32();
            trace ("reseed %u\n", seed);
            processor.reseed (seed);
            break;
        }
        case Op::advanceClock:
        {
            // Up to 65535 ms per step, added to the clock the processor reads.
            const auto ms = in.u16();
            trace ("clock +%d ms\n", (int) ms);
            s.now += ms;
            break;
        }
        case Op::readTexts:
            trace ("read texts\n");
            readTexts (in, processor);
            break;
        case Op::tailLength:
        {
            const double seconds = processor.getTailLengthSeconds();
            trace ("tail %g s\n", seconds);
            // Infinite is an answer (the loop does not decay at full feedback); NaN or negative is not.
            check (seconds >= 0.0, "a tail length that is negative or NaN");
            break;
        }
        case Op::deliverMessages:
            trace ("deliver messages\n");
            deliverPendingMessages();
            break;
        case Op::releaseResources:
            trace ("releaseResources\n");
            processor.releaseResources();
            break;
        case Op::count:
            break;
    }
}
} // namespace

// The session's scope closes before the last delivery, so anything posted while the processor is
// destroyed is delivered too.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    ByteReader in (data, size);
    {
        Session session;
        while (! in.atEnd())
            run (in, session);
    }
    deliverPendingMessages();
    return 0;
}
