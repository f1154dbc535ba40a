/*
 * Turns the words of --at and --ramp into AutomationRequest records, then resolves those records
 * against the plug-in's parameter list. readAutomation checks only syntax: times, NAME=VALUE or
 * NAME=FROM..TO, and the value text. It appends to the caller's list and returns an error string
 * instead of throwing. resolveAutomation runs once the parameters are known: it finds the
 * parameter, forbids ramping a mode parameter and normalises both values. Times stay as typed
 * until toSample turns them into samples at a known rate.
 */
#include "AutomationRequest.h"

#include "CommandLineText.h"
#include "MessageText.h"

#include <cmath>
#include <limits>

namespace corvane::render
{
namespace
{
constexpr const char* rangeMark = "..";

// "ms" must be tested before "s", since "250ms" also ends in "s" and would otherwise be read as
// the number "250m".
std::optional<TimeText> readTime (const std::string& text)
{
    TimeText time;
    time.text = text;
    if (endsWithIgnoringCase (text, "smp"))
    {
        // The cap keeps any sample count typed at or below half the int64 maximum.
        const auto samples = parseWholeNumber (text.substr (0, text.size() - 3), (std::uint64_t) std::numeric_limits<std::int64_t>::max() / 2);
        if (! samples)
            return std::nullopt;
        time.samples = (std::int64_t) *samples;
        return time;
    }

    // Milliseconds go through parseScaledNumber, so "250ms" gives the double nearest 0.25 exactly,
    // as "0.25" would.
    auto seconds = endsWithIgnoringCase (text, "ms") ? parseScaledNumber (text.substr (0, text.size() - 2), -3)
                   : endsWithIgnoringCase (text, "s") ? parseNumber (text.substr (0, text.size() - 1))
                                                      : parseNumber (text);
    // Negative times are refused; "-0" passes, since parseNumber reads it as 0.
    if (! seconds || *seconds < 0.0)
        return std::nullopt;
    time.seconds = *seconds;
    return time;
}

// "A..B" as its two parts; absent without the mark.
std::optional<std::pair<std::string, std::string>> splitRange (const std::string& text)
{
    const auto mark = text.find (rangeMark);
    if (mark == std::string::npos)
        return std::nullopt;
    // Only the first ".." splits, so "1..2..3" leaves "2..3" as the second part, which readTime
    // then refuses.
    return std::make_pair (text.substr (0, mark), text.substr (mark + 2));
}

std::string notATime (const std::string& option, const std::string& text)
{
    return option + ": " + inQuotes (text) + " is not a time (seconds as 2.5, 2.5s or 250ms, or samples as 12000smp)";
}
} // namespace

std::optional<std::int64_t> TimeText::toSample (double sampleRate, std::int64_t limit) const
{
    if (samples)
        return *samples <= limit ? samples : std::nullopt;
    const double exact = seconds * sampleRate;
    // Checked before llround so that a huge time cannot overflow it. At 48000 Hz with limit
    // 480000, 10.00001 s gives 480000.48, which passes and rounds to 480000; 10.00002 s gives
    // 480000.96 and is refused.
    if (exact > (double) limit + 0.5)
        return std::nullopt;
    const auto sample = std::llround (exact);
    // An exact value of limit + 0.5 passes the first test but rounds away from zero to limit + 1,
    // and this test refuses it.
    return sample <= limit ? std::optional<std::int64_t> (sample) : std::nullopt;
}

std::string readAutomation (const std::string& option, const std::string& time, const std::string& assignment,
                            std::vector<AutomationRequest>& requests)
{
    AutomationRequest request;
    // Any option other than "--ramp" is read as an --at.
    request.ramp = option == "--ramp";
    request.words = option + " " + time + " " + assignment;

    if (request.ramp)
    {
        const auto times = splitRange (time);
        const auto start = times ? readTime (times->first) : std::nullopt;
        const auto end = times ? readTime (times->second) : std::nullopt;
        if (! start || ! end)
            return "--ramp: " + inQuotes (time) + " is not T1..T2 (times as 2.5, 2.5s, 250ms or 12000smp)";
        request.start = *start;
        request.end = *end;
    }
    else
    {
        const auto at = readTime (time);
        if (! at)
            return notATime (option, time);
        // An --at is kept as a ramp whose start and end are the same time.
        request.start = request.end = *at;
    }

    const auto equals = assignment.find ('=');
    const auto values = equals == std::string::npos ? std::nullopt : splitRange (assignment.substr (equals + 1));
    // An '=' at position 0 means an empty name, which is refused along with a missing '=' and a
    // ramp value without "..".
    if (equals == std::string::npos || equals == 0 || (request.ramp && ! values))
        return option + " " + time + " expects " + (request.ramp ? "NAME=FROM..TO" : "NAME=VALUE") + ", got " + inQuotes (assignment);
    request.name = assignment.substr (0, equals);

    const auto context = option + " " + time + " " + request.name + ": ";
    // For --at, everything after the first '=' is the value text.
    auto to = readValueText (request.ramp ? values->second : assignment.substr (equals + 1));
    if (! to.value)
        return context + to.error;
    request.to = *to.value;

    if (request.ramp)
    {
        // A unit written after TO alone holds for FROM as well: 0..7st.
        auto fromText = values->first;
        // Only a bare number as FROM borrows TO's suffix: "0..7st" reads FROM as "0st"; a FROM
        // with its own unit is left as typed.
        if (request.to.form == ValueText::Form::quantity && parseNumber (fromText))
            fromText += request.to.suffix;
        auto from = readValueText (fromText);
        if (! from.value)
            return context + from.error;
        request.from = *from.value;
    }
    else
        request.from = request.to;

    requests.push_back (request);
    return {};
}

ResolvedAutomationResult resolveAutomation (const AutomationRequest& request, const std::vector<ParameterFacts>& parameters)
{
    const auto option = request.ramp ? "--ramp" : "--at";
    // A negative index means no parameter matched the name.
    const int index = findParameter (parameters, request.name);
    if (index < 0)
        return { std::nullopt, "unknown parameter " + inQuotes (request.name) + " in " + option + " (see --list-parameters)" };

    const auto& facts = parameters[(size_t) index];
    // The times are shown as typed, so the message matches what the user wrote.
    const auto context = std::string (option) + " " + (request.ramp ? request.start.text + ".." + request.end.text : request.start.text)
                         + " " + request.name + ": ";
    if (request.ramp && facts.isMode())
        return { std::nullopt, context + "a mode parameter switches, it cannot ramp; use --at" };

    const auto from = toNormalised (request.from, facts);
    const auto to = toNormalised (request.to, facts);
    if (! from.value || ! to.value)
        return { std::nullopt, context + (from.value ? to.error : from.error) };

    ResolvedAutomation resolved;
    resolved.ramp = request.ramp;
    resolved.start = request.start;
    resolved.end = request.end;
    resolved.index = index;
    resolved.from = *from.value;
    resolved.to = *to.value;
    resolved.words = request.words;
    return { resolved, {} };
}

} // namespace corvane::render
