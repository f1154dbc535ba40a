#include "engine/components/RandomModulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane
{

void RandomModulator::init() noexcept
{
    position = 0.0f;
    speed = 0.001f;
    step = 0.001f;
    flipPeriod = initialFlipPeriod;
    countdown = initialFlipPeriod;
}

void RandomModulator::setRate (float rateHz, float blockRate) noexcept
{
    speed = 2.0f * rateHz / blockRate;
    step = step < 0.0f ? -speed : speed;
}

void RandomModulator::setFlipPeriod (float x, float blockRate) noexcept
{
    constexpr std::int32_t longest = std::numeric_limits<std::int32_t>::max();

    // A rate of 0 (or one so slow the period overflows) never decides; its
    // step is 0 anyway. Nothing infinite is ever converted to an integer.
    if (! (x > 0.0f))
    {
        flipPeriod = longest;
        return;
    }

    const float blocks = std::floor (blockRate / x);
    flipPeriod = blocks < 2147483648.0f ? static_cast<std::int32_t> (blocks) : longest;
}

template <typename V>
void RandomModulator::driftSideBySide (RandomModulator* modulators, int count, std::int32_t blocks) noexcept
{
    for (int first = 0; first < count; first += 8)
        driftEight<V> (modulators + first, std::min (8, count - first), blocks);
}

template <typename V>
void RandomModulator::driftEight (RandomModulator* modulators, int count, std::int32_t blocks) noexcept
{
    // walk, four lanes at a time, both groups in one pass so that their
    // additions overlap; lanes past `count` walk zeros never written back.
    // (Lanes are set from registers: stored one by one and loaded as a
    // vector, they would stall the load.)
    auto lane = [&] (int i, auto field) { return i < count ? field (modulators[i]) : 0.0f; };
    auto gather = [&] (int g, auto field) {
        return V::set (lane (4 * g, field), lane (4 * g + 1, field), lane (4 * g + 2, field), lane (4 * g + 3, field));
    };
    const V one = V::broadcast (1.0f), minusOne = V::broadcast (-1.0f);
    V position[2], step[2], speed[2], minusSpeed[2];
    for (int g = 0; g < 2; ++g)
    {
        position[g] = gather (g, [] (const RandomModulator& m) { return m.position; });
        step[g] = gather (g, [] (const RandomModulator& m) { return m.step; });
        speed[g] = gather (g, [] (const RandomModulator& m) { return m.speed; });
        minusSpeed[g] = gather (g, [] (const RandomModulator& m) { return -m.speed; });
    }
    // A triangle turns a few times a second: most blocks only add, and the
    // turns are looked at where a lane has left (-1, 1).
    for (std::int32_t b = 0; b < blocks; ++b)
        for (int g = 0; g < 2; ++g)
        {
            position[g] = position[g] + step[g];
            if (! V::allInside (position[g], -1.0f, 1.0f))
            {
                step[g] = V::selectAtLeast (position[g], one, minusSpeed[g], step[g]);
                step[g] = V::selectGreater (position[g], minusOne, step[g], speed[g]);
            }
        }
    float positions[8], steps[8];
    for (int g = 0; g < 2; ++g)
    {
        position[g].store (positions + 4 * g);
        step[g].store (steps + 4 * g);
    }
    for (int i = 0; i < count; ++i)
    {
        modulators[i].position = positions[i];
        modulators[i].step = steps[i];
        modulators[i].countdown -= blocks;
    }
}

RandomModulator::DriftSideBySide RandomModulator::driftSideBySideFor (InstructionSet set) noexcept
{
    return withFloat4 (set, [] (auto tag) -> DriftSideBySide { return driftSideBySide<typename decltype (tag)::type>; });
}

} // namespace corvane
