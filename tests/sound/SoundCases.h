#pragma once

// Fixed-seed renders through the plug-in's processor, driven as a host
// drives it: prepared for the rate, settings made before the first block,
// host buffers of a chosen size, and automation that splits a buffer at the
// sample where it happens and reaches the processor between two calls.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane::test
{

struct StereoInput
{
    std::vector<float> left, right;
};

// A parameter change at `sample` into the render (0: before the first block).
struct ParameterChange
{
    std::int64_t sample;
    int index;
    float value;
};

struct SoundCase
{
    std::string name;
    int sampleRate = 48000;
    // The first size gives the digest; every other size must give the same samples.
    std::vector<int> bufferSizes { 512 };
    int program = -1; // a factory program selected before the settings, or none
    std::vector<ParameterChange> changes;
    std::function<StereoInput (int sampleRate)> input;
};

struct RenderResult
{
    std::string digest; // FNV-1a, 64 bits, of every output sample's bits, left and right interleaved
    float peak = 0.0f;
    std::int64_t sleptSamples = 0; // as the processor reports them
    std::vector<float> samples;    // left and right interleaved, when asked for
};

// As shipped the engine sleeps through silence; `never` keeps it running.
enum class Sleeping
{
    asShipped,
    never
};

RenderResult renderCase (const SoundCase& c, int bufferSize, Sleeping sleeping = Sleeping::asShipped,
                         bool keepSamples = false);

// -6 dBFS uniform noise in both channels for `burstSeconds`, then silence.
StereoInput noiseBurst (int sampleRate, double burstSeconds, double totalSeconds, std::uint32_t seed);

// The case groups of the sound contract.
std::vector<SoundCase> programCases();
std::vector<SoundCase> flowCases();
std::vector<SoundCase> bufferSizeCases();
std::vector<SoundCase> changeCases();
std::vector<SoundCase> freezeCases();

} // namespace corvane::test
