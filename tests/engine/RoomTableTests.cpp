/*
 * Checks the static room tables for consistency. Every network shape must have between one and
 * DiffusionNetwork::maxStages stages with strictly rising delays. Each stereo room must name each
 * network at most once, end each side exactly once with none of that side's networks after its
 * end, and use distinct tap lines below four with targets inside delayTimesMs. The mono layout
 * must name as many distinct networks as there are shapes.
 */
#include "engine/RoomTables.h"
#include "engine/components/DiffusionNetwork.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvane;
using namespace corvane::RoomTables;

TEST (RoomTables, EveryNetworkHasRisingStageDelaysThatFitTheNetwork)
{
    for (size_t k = 0; k < networkShapes.size(); ++k)
    {
        const auto& shape = networkShapes[k];
        ASSERT_GT (shape.numStages, 0) << "network " << k;
        ASSERT_LE (shape.numStages, DiffusionNetwork::maxStages) << "network " << k;
        // Starting at 1 compares each stage with the one before it, so equal delays fail as well
        // as falling ones, and a one-stage network has nothing to compare.
        for (int i = 1; i < shape.numStages; ++i)
            EXPECT_GT (shape.stageMs[(size_t) i], shape.stageMs[(size_t) i - 1]) << "network " << k << ", stage " << i;
    }
}

TEST (RoomTables, EveryStereoRoomUsesEachNetworkAndLineOnceAndEndsEachSideOnce)
{
    struct Case { const char* name; ReverbMode mode; };
    const Case cases[] = {
        { "big", ReverbMode::bigStereo },
        { "medium", ReverbMode::mediumStereo },
        { "small", ReverbMode::smallStereo },
    };
    for (const auto& c : cases)
    {
        const StereoRoom& room = stereoRoom (c.mode);
        std::set<int> networks;
        int lastSeen[2] = { -1, -1 }; // chain position of each side's last network
        int ends[2] = { 0, 0 };
        int position = 0;
        // The check on ends[side] comes before the increment, so the stage that ends a side passes
        // and any later stage of that side fails.
        for (const auto& stage : room.networks)
        {
            const int side = stage.side == Side::left ? 0 : 1;
            EXPECT_TRUE (networks.insert (stage.network).second) << c.name << ": network " << stage.network << " twice";
            EXPECT_LT (stage.network, (int) networkShapes.size()) << c.name;
            EXPECT_EQ (ends[side], 0) << c.name << ": a network runs after the one that ends its side";
            if (stage.lastOfSide)
                ++ends[side];
            lastSeen[side] = position++;
        }
        EXPECT_EQ (ends[0], 1) << c.name << ": the left side ends once";
        EXPECT_EQ (ends[1], 1) << c.name << ": the right side ends once";
        // lastSeen stays at -1 for a side that no stage feeds.
        EXPECT_GE (lastSeen[0], 0) << c.name;
        EXPECT_GE (lastSeen[1], 0) << c.name;

        std::set<int> lines;
        // Lines are collected across both tap lists, so a line tapped once before and once after
        // the networks counts as a duplicate.
        for (const auto* taps : { &room.beforeTap, &room.afterTap })
            for (const auto& tap : *taps)
            {
                EXPECT_TRUE (lines.insert (tap.line).second) << c.name << ": line " << tap.line << " twice";
                EXPECT_LT (tap.line, 4) << c.name;
                EXPECT_LT (tap.target, (int) delayTimesMs.size()) << c.name;
            }
    }
}

TEST (RoomTables, MonoRunsSixDistinctNetworks)
{
    // The set drops repeats, so its size matches networkShapes.size() only when the series and
    // both outputs together name that many different networks.
    std::set<int> networks (mono.series.begin(), mono.series.end());
    networks.insert (mono.outputLeft);
    networks.insert (mono.outputRight);
    EXPECT_EQ (networks.size(), networkShapes.size());
    EXPECT_LT (mono.bypassLine, 4);
    EXPECT_LT (mono.bypassTarget, (int) delayTimesMs.size());
}
