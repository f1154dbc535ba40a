// The delay memories' kernels of every instruction set against the plain
// ones, bit for bit: any number of reads (the wider sets group them by four
// or eight and hand the rest on), reads and writes that wrap around their
// line, lines too short to hold a block, and chains of feeds.
#include "engine/components/DelayKernels.h"
#include "engine/components/RandomSource.h"
#include "support/InstructionSetFromEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace
{
constexpr int n = BlockRead::length;

struct Line
{
    std::vector<float> memory;
    // Length minus one. Lengths are powers of two, so index & mask wraps an index into the line.
    std::int64_t mask;
};

// Lines of 1 to 8192 samples filled with noise.
std::vector<Line> makeLines (int count, std::uint32_t seed)
{
    RandomSource random (seed);
    std::vector<Line> lines;
    for (int k = 0; k < count; ++k)
    {
        // A shift of 0 to 13 gives 1 to 8192 samples. A one-sample line has mask 0, so every index
        // maps to its only sample.
        const std::int64_t length = std::int64_t (1) << (random.next31() % 14);
        Line line { std::vector<float> ((size_t) length), length - 1 };
        for (auto& x : line.memory)
            x = (float) (random.nextUnit() * 2.0 - 1.0);
        lines.push_back (std::move (line));
    }
    return lines;
}

// Each read points into out and states. Both are sized before any pointer is set and never
// resized, so the pointers stay valid, even after r is moved out of makeReads.
struct Reads
{
    std::vector<BlockRead> reads;
    std::vector<std::array<float, n>> out;
    std::vector<float> states;

    // The reads by address, as the kernels take them.
    std::vector<BlockRead*> list()
    {
        std::vector<BlockRead*> addresses;
        for (BlockRead& read : reads)
            addresses.push_back (&read);
        return addresses;
    }
};

// The same reads for every set: positions anywhere, near both ends of a line included.
Reads makeReads (std::vector<Line>& lines, std::uint32_t seed, bool linear)
{
    RandomSource random (seed);
    Reads r;
    r.out.resize (lines.size());
    r.states.resize (lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
    {
        BlockRead read;
        read.memory = lines[k].memory.data();
        read.mask = lines[k].mask;
        // These are the start of the line, both sides of its mask and a point beyond it, so such
        // reads must wrap.
        const std::int64_t edges[] = { 0, 1, 14, 15, 16, lines[k].mask - 1, lines[k].mask, lines[k].mask + 7 };
        // About one read in three starts at an edge. The rest take any 31-bit position, which the
        // mask folds into the line.
        read.newest = random.next31() % 3 == 0 ? edges[random.next31() % 8] : (std::int64_t) random.next31();
        // Allpass coefficients come from a span 1.98 wide, centred on zero.
        read.coefficient = linear ? (float) random.nextUnit() : (float) (random.nextUnit() * 1.98 - 0.99);
        r.states[k] = (float) (random.nextUnit() - 0.5);
        r.reads.push_back (read);
    }
    for (size_t k = 0; k < lines.size(); ++k)
    {
        r.reads[k].state = &r.states[k];
        r.reads[k].out = r.out[k].data();
    }
    return r;
}
} // namespace

TEST (DelayKernels, ReadsOfEverySetMatchThePlainOnesForAnyCount)
{
    // Counts 0 to 45 give every remainder after groups of four and eight, for example 45 = 5 × 8 +
    // 5.
    for (bool linear : { false, true })
        for (int count = 0; count <= 45; ++count)
        {
            auto lines = makeLines (count, 100u + (unsigned) count);
            // The plain kernels produce the reference. Each set then gets freshly built reads from
            // the same seed, so its inputs match the reference bit for bit.
            auto reference = makeReads (lines, 7u + (unsigned) count, linear);
            const auto& plain = DelayKernels::forSet (InstructionSet::plain);
            (linear ? plain.readLinear : plain.readAllpass) (reference.list().data(), count);

            for (auto set : availableInstructionSets())
            {
                auto reads = makeReads (lines, 7u + (unsigned) count, linear);
                const auto& kernels = DelayKernels::forSet (set);
                (linear ? kernels.readLinear : kernels.readAllpass) (reads.list().data(), count);
                for (int k = 0; k < count; ++k)
                {
                    EXPECT_EQ (std::memcmp (reads.out[(size_t) k].data(), reference.out[(size_t) k].data(), sizeof (float) * n), 0)
                        << "set " << (int) set << (linear ? ", linear" : ", allpass") << ", " << count << " reads, read " << k;
                    EXPECT_EQ (std::memcmp (&reads.states[(size_t) k], &reference.states[(size_t) k], sizeof (float)), 0)
                        << "set " << (int) set << ", state of read " << k;
                }
            }
        }
}

TEST (DelayKernels, FeedsOfEverySetMatchThePlainOnesWrappingOrNot)
{
    // Up to nine stages are fed. The write indices sit at the start, around 16, mid-line and at
    // 4095, and each is folded into its line by the mask.
    for (int count = 0; count <= 9; ++count)
        for (std::int64_t writeIndex : { 0, 7, 14, 15, 16, 2000, 4095 })
        {
            // Each run rebuilds the lines, the delayed blocks and the input block from fixed
            // seeds, so every set starts from identical state.
            auto run = [&] (InstructionSet set) {
                auto lines = makeLines (count, 300u + (unsigned) count);
                RandomSource random (5);
                std::vector<std::array<float, n>> delayed ((size_t) count);
                std::vector<StageFeed> stages;
                for (int s = 0; s < count; ++s)
                {
                    for (auto& x : delayed[(size_t) s])
                        x = (float) (random.nextUnit() - 0.5);
                    auto& line = lines[(size_t) s];
                    // A stage's write position is the shared write index masked into that stage's
                    // line.
                    stages.push_back ({ line.memory.data(), line.mask, writeIndex & line.mask, delayed[(size_t) s].data() });
                }
                std::array<float, n> block;
                for (auto& x : block)
                    x = (float) (random.nextUnit() - 0.5);
                // The block is passed as both input and output, so the kernels run in place.
                DelayKernels::forSet (set).feedAllpassStages (stages.data(), count, block.data(), block.data(), 0.62f);

                // The result gathers the block and every line's memory, so both the output and
                // anything written into the lines are compared.
                std::vector<float> everything (block.begin(), block.end());
                for (const auto& line : lines)
                    everything.insert (everything.end(), line.memory.begin(), line.memory.end());
                return everything;
            };

            const auto reference = run (InstructionSet::plain);
            for (auto set : availableInstructionSets())
            {
                const auto result = run (set);
                ASSERT_EQ (result.size(), reference.size());
                EXPECT_EQ (std::memcmp (result.data(), reference.data(), result.size() * sizeof (float)), 0)
                    << "set " << (int) set << ", " << count << " stages, write index " << writeIndex;
            }
        }
}
