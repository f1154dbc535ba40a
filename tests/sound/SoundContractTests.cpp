// The sound contract: fixed-seed renders through the plug-in's processor,
// driven as a host drives it, reduced to a 64-bit digest of every output
// sample's bits and compared with the stored digests. Any change to any
// sample of any case fails. A digest proves nothing about the sound being
// right; it proves that a change meant to keep the sound kept it.
//
// Renders that must not depend on the host's buffer size are run at several
// sizes and must all give the stored digest.
//
// As shipped the engine sleeps where input and tail have stayed below
// -120 dBFS for half a second. A case that never lets it sleep must give its
// digest as shipped; a case where it slept gives its digest with sleeping
// switched off, and the shipped render may differ from that one by at most
// -100 dBFS at any sample.
//
// To accept a deliberate change of the sound, rewrite the stored digests:
//   CORVANE_UPDATE_DIGESTS=1 build/tests/sound/corvane_sound_tests
// and say in the commit why the sound changed.
#include "SoundCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

using namespace corvane;
using namespace corvane::test;

namespace
{
const std::string digestFile = std::string (CORVANE_SOUND_DATA_DIR) + "/digests.txt";

bool updating() { return std::getenv ("CORVANE_UPDATE_DIGESTS") != nullptr; }

std::map<std::string, std::string> readDigests()
{
    std::map<std::string, std::string> digests;
    std::ifstream in (digestFile);
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields (line);
        std::string name, digest;
        if (fields >> name >> digest)
            digests[name] = digest;
    }
    return digests;
}

// Cases of one group replace their lines; the other groups' lines stay.
void writeDigests (const std::map<std::string, std::string>& newDigests)
{
    static std::mutex fileLock;
    const std::lock_guard<std::mutex> lock (fileLock);
    auto digests = readDigests();
    for (const auto& [name, digest] : newDigests)
        digests[name] = digest;
    std::ofstream out (digestFile);
    out << "# case, then the FNV-1a digest of its output (see SoundContractTests.cpp)\n";
    for (const auto& [name, digest] : digests)
        out << name << ' ' << digest << '\n';
}

// -100 dBFS: how far waking from sleep may take the output from an engine that never slept.
constexpr float sleepBound = 1.0e-5f;

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

void checkGroup (const std::vector<SoundCase>& cases)
{
    ASSERT_FALSE (cases.empty());
    std::map<std::string, std::string> actual;
    int sleptCases = 0;
    float largestSleepDifference = 0.0f;
    for (const auto& c : cases)
    {
        // As shipped first; where the engine slept, the digest is the
        // never-sleeping render's and the shipped one stays within the bound.
        auto first = renderCase (c, c.bufferSizes.front(), Sleeping::asShipped, true);
        Sleeping sleeping = Sleeping::asShipped;
        if (first.sleptSamples > 0)
        {
            sleeping = Sleeping::never;
            const auto shipped = std::move (first);
            first = renderCase (c, c.bufferSizes.front(), Sleeping::never, true);
            EXPECT_EQ (first.sleptSamples, 0) << c.name;
            const float difference = largestDifference (shipped.samples, first.samples);
            EXPECT_LE (difference, sleepBound) << c.name << ": waking from sleep is heard";
            largestSleepDifference = std::max (largestSleepDifference, difference);
            ++sleptCases;
        }
        for (size_t k = 1; k < c.bufferSizes.size(); ++k)
            EXPECT_EQ (renderCase (c, c.bufferSizes[k], sleeping).digest, first.digest)
                << c.name << ": buffers of " << c.bufferSizes[k] << " samples sound different from " << c.bufferSizes.front();
        actual[c.name] = first.digest;
    }
    std::printf ("%d of %zu cases slept; largest difference from never sleeping %.3g (%.1f dBFS)\n", sleptCases,
                 cases.size(), (double) largestSleepDifference,
                 largestSleepDifference > 0.0f ? 20.0 * std::log10 ((double) largestSleepDifference) : -999.0);

    if (updating())
    {
        writeDigests (actual);
        GTEST_SKIP() << actual.size() << " digests rewritten in " << digestFile;
    }

    const auto stored = readDigests();
    for (const auto& [name, digest] : actual)
    {
        const auto found = stored.find (name);
        if (found == stored.end())
            ADD_FAILURE() << name << ": no stored digest in " << digestFile;
        else
            EXPECT_EQ (digest, found->second) << name << " sounds different from its stored render";
    }
}
} // namespace

TEST (SoundContract, EveryFactoryProgramOnTheDemoPhrase) { checkGroup (programCases()); }

TEST (SoundContract, EveryFlowAt44k1_48kAnd96kPastTheFirstRandomDecision) { checkGroup (flowCases()); }

TEST (SoundContract, EveryFlowGivesTheSameSamplesForHostBuffersOf1_16_17And512) { checkGroup (bufferSizeCases()); }

TEST (SoundContract, EveryFlowThroughParameterChangesMidStream) { checkGroup (changeCases()); }

TEST (SoundContract, StableFlowsFrozenAtFullFeedbackForAMinute) { checkGroup (freezeCases()); }
