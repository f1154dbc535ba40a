#pragma once

// The engine the flow benchmarks time: started as the plug-in starts it,
// running one of the 24 flows at feedback 0.7 with a fixed seed.

#include "engine/FlowSelection.h"
#include "engine/ReverbEngine.h"

#include <memory>

namespace corvane::bench
{

constexpr int sampleRate = 48000;

inline std::unique_ptr<ReverbEngine> makeFlowEngine (int flowIndex)
{
    auto engine = std::make_unique<ReverbEngine>();
    engine->startUp (sampleRate);
    selectFlow (*engine, flowIndex);
    engine->setParameter (feedbackIndex, 0.7f);
    engine->reseed (1);
    return engine;
}

} // namespace corvane::bench
