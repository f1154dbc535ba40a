/*
 * Builds the sound test cases for the processor and renders any one of them into a digest of its
 * output. renderCase plays a case's input through a fresh TarnwickCorvane in place, block by
 * block, applying each parameter change exactly at its sample and splitting blocks where needed.
 * It hashes every output sample, tracks the peak and can keep the samples. The case builders cross
 * the room, shift-mode and colour settings from everyConfiguration with fixed parameter values,
 * fixed noise seeds and, for changeCases, timed parameter moves.
 */
#include "SoundCases.h"

#include "DemoPhrase.h"
#include "engine/components/RandomSource.h"
#include "processor/TarnwickCorvane.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace corvane::test
{

namespace
{
constexpr std::uint32_t renderSeed = 1;

// The room, the shift mode and the colour as the host sets them.
struct Configuration
{
    const char* name;
    float reverbMode, shiftMode, colourMode;
};

// Each name array lines up index by index with its value array, and both are indexed by the loop
// counters in everyConfiguration.
constexpr const char* roomNames[] = { "mono", "big", "medium", "small" };
constexpr float roomValues[] = { 0.0f, 0.5f, 0.75f, 1.0f };
constexpr const char* shiftModeNames[] = { "single", "dual", "singleReverse", "dualReverse", "bypass" };
constexpr float shiftModeValues[] = { 0.0f, 0.4f, 0.6f, 0.8f, 1.0f };
constexpr const char* colourNames[] = { "bright", "dark" };

// Every room, shift mode and colour: the 24 flows, the shifting ones with
// their grains played both ways.
std::vector<Configuration> everyConfiguration()
{
    // The names are built completely before any pointer is taken, because push_back can move the
    // strings while the vector grows. The static vector keeps them alive after the function
    // returns.
    static std::vector<std::string> names;
    std::vector<Configuration> all;
    names.reserve (40);
    // Colour is the outermost loop and shift mode the innermost, giving 2 × 4 × 5 = 40 entries.
    // Index 0 is mono-single-bright and index 5 is big-single-bright.
    for (int colour = 0; colour < 2; ++colour)
        for (int room = 0; room < 4; ++room)
            for (int shift = 0; shift < 5; ++shift)
            {
                names.push_back (std::string (roomNames[room]) + "-" + shiftModeNames[shift] + "-" + colourNames[colour]);
                all.push_back ({ nullptr, roomValues[room], shiftModeValues[shift], (float) colour });
            }
    for (size_t i = 0; i < all.size(); ++i)
        all[i].name = names[i].c_str();
    return all;
}

// Maps -12..+12 semitones onto 0..1: -12 gives 0, 0 gives 0.5, and 7 gives 19/24 ≈ 0.792.
float semitones (float st) { return (float) ((st + 12.0) / 24.0); }

std::vector<ParameterChange> modes (const Configuration& c)
{
    return { { 0, reverbModeIndex, c.reverbMode }, { 0, shiftModeIndex, c.shiftMode }, { 0, colourModeIndex, c.colourMode } };
}

// Truncates toward zero, so 0.5 s at 48000 Hz is sample 24000.
std::int64_t at (double seconds, int sampleRate) { return (std::int64_t) (seconds * sampleRate); }

// A 64-bit FNV-1a hash over the exact bit pattern of each float, lowest byte first. Outputs that
// differ in any bit, such as 0.0 and -0.0, give different digests.
class Digest
{
public:
    void add (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }

    // Sixteen lowercase hex digits, zero-padded.
    std::string text() const
    {
        char s[17];
        std::snprintf (s, sizeof s, "%016" PRIx64, hash);
        return s;
    }

private:
    std::uint64_t hash = 0xcbf29ce484222325ull;
};
} // namespace

RenderResult renderCase (const SoundCase& c, int bufferSize, Sleeping sleeping, bool keepSamples)
{
    auto processor = std::make_unique<TarnwickCorvane>();
    processor->setSleepingAllowed (sleeping == Sleeping::asShipped);
    processor->setPlayConfigDetails (2, 2, c.sampleRate, bufferSize);
    processor->prepareToPlay (c.sampleRate, bufferSize);

    auto changes = c.changes;
    // A stable sort keeps changes at the same sample in their listed order. setParameter then
    // applies them in that order, so the last one listed for an index wins.
    std::stable_sort (changes.begin(), changes.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });
    auto nextChange = changes.begin();
    auto applyChangesUpTo = [&] (std::int64_t sample) {
        for (; nextChange != changes.end() && nextChange->sample <= sample; ++nextChange)
            processor->setParameter (nextChange->index, nextChange->value);
    };

    if (c.program >= 0)
        processor->setCurrentProgram (c.program);
    // Changes at sample 0 follow the program, so they override its values. Reseeding comes after
    // both, so every render starts from the same random state whatever those calls did.
    applyChangesUpTo (0);
    processor->reseed (renderSeed);

    auto input = c.input (c.sampleRate);
    const auto length = (std::int64_t) input.left.size();
    juce::MidiBuffer midi;
    Digest digest;
    RenderResult result;
    if (keepSamples)
        result.samples.reserve (2 * (size_t) length);

    for (std::int64_t start = 0; start < length;)
    {
        // Any change whose sample is at or before start has now been applied, so the next pending
        // change lies past start and n is never zero.
        applyChangesUpTo (start);
        std::int64_t end = std::min (start + bufferSize, length);
        // Blocks are cut short so the next change lands on its exact sample. With buffer size 512
        // and a change at 24003, the block from 23552 ends at 24003 after 451 samples. Changes at
        // or beyond the input's length are never applied.
        if (nextChange != changes.end())
            end = std::min (end, nextChange->sample);

        const int n = (int) (end - start);
        float* channels[] = { input.left.data() + start, input.right.data() + start };
        // The buffer wraps the input vectors' own memory, so channels point at the processed
        // output once processBlock returns.
        juce::AudioBuffer<float> buffer (channels, 2, n); // processed in place, as hosts do
        processor->processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            // Left and right are hashed and stored interleaved, one sample frame at a time.
            digest.add (channels[0][i]);
            digest.add (channels[1][i]);
            result.peak = std::max ({ result.peak, std::abs (channels[0][i]), std::abs (channels[1][i]) });
            if (keepSamples)
                result.samples.insert (result.samples.end(), { channels[0][i], channels[1][i] });
        }
        start = end;
    }

    result.digest = digest.text();
    result.sleptSamples = processor->getSleptSamples();
    return result;
}

StereoInput noiseBurst (int sampleRate, double burstSeconds, double totalSeconds, std::uint32_t seed)
{
    RandomSource random (seed);
    // The length truncates, and everything after the burst stays zero. The burst is clipped to the
    // total length.
    StereoInput s { std::vector<float> ((size_t) at (totalSeconds, sampleRate)), {} };
    s.right.resize (s.left.size());
    const auto burst = std::min ((size_t) at (burstSeconds, sampleRate), s.left.size());
    for (size_t i = 0; i < burst; ++i)
    {
        // Left and right draw alternately from one seeded generator, so the channels differ but
        // repeat exactly for the same seed.
        s.left[i] = 0.5f * (float) (random.nextUnit() * 2.0 - 1.0);
        s.right[i] = 0.5f * (float) (random.nextUnit() * 2.0 - 1.0);
    }
    return s;
}

std::vector<SoundCase> programCases()
{
    std::vector<SoundCase> cases;
    for (int p = 0; p < TarnwickCorvane::numPrograms; ++p)
    {
        SoundCase c;
        c.name = "program-" + std::to_string (p);
        c.program = p;
        // The case's rate is passed in so the phrase and its three seconds of padding are built at
        // that rate.
        c.input = [] (int rate) {
            const auto phrase = render::synthesiseDemoPhrase (rate);
            StereoInput s { phrase.left, phrase.right };
            s.left.resize (s.left.size() + (size_t) (3 * rate)); // and three seconds of tail
            s.right.resize (s.left.size());
            return s;
        };
        cases.push_back (std::move (c));
    }
    return cases;
}

std::vector<SoundCase> flowCases()
{
    // Eight seconds pass the modulators' first random decision at every rate
    // (it comes after 20869 blocks: 7.6 s at 44.1 kHz).
    std::vector<SoundCase> cases;
    // Three rates × 40 configurations give 120 cases. Bright shifts up 7 semitones and dark shifts
    // down 5.
    for (int rate : { 44100, 48000, 96000 })
        for (const auto& config : everyConfiguration())
        {
            SoundCase c;
            c.name = std::string ("flow-") + config.name + "-" + std::to_string (rate);
            c.sampleRate = rate;
            c.changes = modes (config);
            c.changes.push_back ({ 0, feedbackIndex, 0.9f });
            c.changes.push_back ({ 0, shiftIndex, semitones (config.colourMode == 0.0f ? 7.0f : -5.0f) });
            c.input = [] (int r) { return noiseBurst (r, 0.5, 8.0, 21); };
            cases.push_back (std::move (c));
        }
    return cases;
}

std::vector<SoundCase> bufferSizeCases()
{
    std::vector<SoundCase> cases;
    for (const auto& config : everyConfiguration())
    {
        SoundCase c;
        c.name = std::string ("buffers-") + config.name;
        // The same settings and input are rendered with the standard block size and with sizes of
        // 1, 16 and 17 samples.
        c.bufferSizes = { 512, 1, 16, 17 };
        c.changes = modes (config);
        c.changes.push_back ({ 0, feedbackIndex, 0.8f });
        c.changes.push_back ({ 0, shiftIndex, semitones (3.0f) });
        c.input = [] (int r) { return noiseBurst (r, 0.5, 2.0, 22); };
        cases.push_back (std::move (c));
    }
    return cases;
}

std::vector<SoundCase> changeCases()
{
    // Every kind of control moves while sound plays, at samples off the
    // 16-sample grid; the colour and shift mode swap flows without a reset,
    // the room changes last (it clears the loop).
    std::vector<SoundCase> cases;
    int k = 0;
    for (const auto& config : everyConfiguration())
    {
        // Change positions are computed from this 48 kHz value with at(). The three changes at 1.3
        // s + 7 share one sample and apply in the order listed.
        const int rate = 48000;
        SoundCase c;
        c.name = std::string ("changes-") + config.name;
        c.bufferSizes = { 17, 512, 1 };
        c.changes = modes (config);
        const float otherColour = 1.0f - config.colourMode;
        // k counts configurations, so these picks step through the room values and shift-mode
        // values cyclically, independent of the configuration's own room and shift mode.
        const float otherRoom = roomValues[(k + 1) % 4];
        c.changes.insert (c.changes.end(), {
            { 0, feedbackIndex, 0.85f },
            { 0, shiftIndex, semitones (5.0f) },
            { at (0.5, rate) + 3, sizeIndex, 0.2f },
            { at (0.9, rate) + 5, shiftIndex, semitones (-9.0f) },
            { at (1.3, rate) + 7, diffusionIndex, 0.5f },
            { at (1.3, rate) + 7, modDepthIndex, 1.0f },
            { at (1.3, rate) + 7, modRateIndex, 0.9f },
            { at (1.7, rate) + 9, feedbackIndex, 0.5f },
            { at (1.7, rate) + 9, lowCutIndex, 0.3f },
            { at (1.7, rate) + 9, highCutIndex, 0.4f },
            { at (2.1, rate) + 11, colourModeIndex, otherColour },
            { at (2.5, rate) + 13, shiftModeIndex, shiftModeValues[4 - k % 5] },
            { at (2.9, rate) + 1, shiftModeIndex, config.shiftMode },
            { at (3.3, rate) + 15, wetDryIndex, 0.3f },
            { at (3.6, rate) + 2, reverbModeIndex, otherRoom },
            { at (3.7, rate) + 4, sizeIndex, 0.9f },
        });
        // The noise lasts until 3.8 s, so every change, including the room change at 3.6 s,
        // happens while input is still playing.
        c.input = [] (int r) { return noiseBurst (r, 3.8, 5.0, 23); };
        cases.push_back (std::move (c));
        ++k;
    }
    return cases;
}

std::vector<SoundCase> freezeCases()
{
    // Feedback 1 holds the tail for ever; a minute shows it neither grows
    // nor fades. Mono with the grains played forwards and no shift gains on
    // every pass and is left out; its neighbours (a semitone away, the
    // grains backwards) are in.
    std::vector<SoundCase> cases;
    auto add = [&] (const Configuration& config, float shift) {
        SoundCase c;
        char name[96];
        // %+g always prints a sign, giving names such as ...-shift+0, ...-shift-12 and
        // ...-shift+1.
        std::snprintf (name, sizeof name, "freeze-%s-shift%+g", config.name, (double) shift);
        c.name = name;
        c.changes = modes (config);
        c.changes.push_back ({ 0, feedbackIndex, 1.0f });
        c.changes.push_back ({ 0, shiftIndex, semitones (shift) });
        c.input = [] (int r) { return noiseBurst (r, 0.5, 60.5, 24); };
        cases.push_back (std::move (c));
    };

    const float shifts[] = { -12.0f, 0.0f, 12.0f };
    int k = 0;
    for (const auto& config : everyConfiguration())
    {
        // Matches the mono room with shift-mode value 0.8, one configuration per colour. Each of
        // the two gets two cases, at -1 and +1 semitone.
        const bool monoForwardDual = config.reverbMode == roomValues[0] && config.shiftMode == shiftModeValues[3];
        if (monoForwardDual)
        {
            add (config, -1.0f);
            add (config, 1.0f);
        }
        else
        {
            // k advances only for the other 38 configurations, which cycle through -12, 0 and +12
            // semitones. That makes 42 freeze cases in all.
            add (config, shifts[k++ % 3]);
        }
    }
    return cases;
}

} // namespace corvane::test
