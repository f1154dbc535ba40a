#pragma once

// --at TIME NAME=VALUE and --ramp T1..T2 NAME=FROM..TO: parameter changes
// during the render, as typed and then resolved against the plug-in's
// parameters. When they happen in samples is decided once the input's rate
// is known (AutomationSchedule.h). Standard C++ only.

#include "ParameterFacts.h"
#include "ParameterText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::render
{

// A time into the input: seconds ("2.5", "2.5s", "250ms") or samples
// ("12000smp").
struct TimeText
{
    double seconds = 0.0;
    std::optional<std::int64_t> samples; // when written in samples
    std::string text;                    // as typed

    // The nearest sample at `sampleRate`; absent when that lies beyond
    // `limit` (compared before rounding, so no time overflows).
    std::optional<std::int64_t> toSample (double sampleRate, std::int64_t limit) const;
};

// One --at or --ramp as typed; an --at starts and ends at one time with
// one value.
struct AutomationRequest
{
    bool ramp = false;
    TimeText start, end;
    std::string name;
    ValueText from, to;
    std::string words; // the option and its two words, for messages
};

// The same with the parameter found and the values normalised (in double:
// each point is rounded once to float where it is sent).
struct ResolvedAutomation
{
    bool ramp = false;
    TimeText start, end;
    int index = -1;
    double from = 0.0, to = 0.0;
    std::string words;
};

// Reads "--at" or "--ramp" with its two words; an empty string when taken,
// otherwise the one-line refusal.
std::string readAutomation (const std::string& option, const std::string& time, const std::string& assignment,
                            std::vector<AutomationRequest>& requests);

struct ResolvedAutomationResult
{
    std::optional<ResolvedAutomation> automation;
    std::string error;
};

ResolvedAutomationResult resolveAutomation (const AutomationRequest& request, const std::vector<ParameterFacts>& parameters);

} // namespace corvane::render
