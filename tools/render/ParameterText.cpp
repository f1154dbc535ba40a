/*
 * Turns typed parameter names and values into normalised 0..1 values, and normalised values back
 * into text for the listing. readValueText sorts the text by its form alone: a bare number, a
 * number with a unit suffix, or a name. findParameter picks the parameter, and toNormalised then
 * checks the value against that parameter's facts and maps it into 0..1. inUnits and rangeInUnits
 * write the other way from the same suffix table, in the forms --set is meant to read.
 */
#include "ParameterText.h"

#include "CommandLineText.h"
#include "MessageText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace corvane::render
{
namespace
{
// The unit suffixes a value may carry, longest first where one ends
// another. The listing writes each unit with its shown suffix.
struct Suffix
{
    const char* text;
    const char* unit;  // the parameter unit it writes
    int powerOfTen;    // the typed number times 10^powerOfTen is in that unit
    bool shown;
};

// kHz is checked before Hz because "6kHz" also ends in "Hz". Example: "6kHz" is 6 × 10^3 = 6000 in
// Hz, and "35%" is 35 × 10^-2 = 0.35.
constexpr std::array<Suffix, 4> suffixes { {
    { "kHz", "Hz", 3, false },
    { "Hz", "Hz", 0, true },
    { "st", "semitones", 0, true },
    { "%", "", -2, true },
} };

// Gives the first shown entry whose unit is the parameter's. Mode parameters and units outside the
// table get none. kHz is never shown, so hertz are always listed in Hz.
const Suffix* shownSuffixFor (const ParameterFacts& facts)
{
    if (facts.isMode())
        return nullptr;
    for (const auto& suffix : suffixes)
        if (suffix.shown && facts.unit == suffix.unit)
            return &suffix;
    return nullptr;
}

bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A mode's name: a letter first, then letters, digits and spaces.
bool looksLikeName (const std::string& text)
{
    return ! text.empty() && isLetter (text[0])
           && std::all_of (text.begin(), text.end(), [] (char c) { return isLetter (c) || (c >= '0' && c <= '9') || c == ' '; });
}

// "nan", "inf", "infinity": words, but numbers that are no value.
bool isNonFiniteNumber (const std::string& text)
{
    double value = 0.0;
    // The whole text must parse, so "nano", which starts like "nan", still counts as a name, while
    // "infinity" does not.
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value, std::chars_format::general);
    return error == std::errc() && end == text.data() + text.size() && ! std::isfinite (value);
}

// Two decimals at most, no trailing zeros; a + on ranges that go below 0,
// so that a shift reads as an interval.
std::string shortNumber (double value, bool withPlus)
{
    // Trailing zeros go first and then a lone point: "7.50" becomes "7.5", and "7.00" becomes "7."
    // and then "7". A negative value that rounds to zero, "-0", becomes "0".
    auto text = fixed (value, 2);
    text.erase (text.find_last_not_of ('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    return (withPlus && text != "0" && text[0] != '-') ? "+" + text : text;
}

std::string shownQuantity (double knobValue, const ParameterFacts& facts, const Suffix& suffix)
{
    // Dividing by 10^powerOfTen turns the parameter unit back into the typed number, so a fraction
    // of 0.35 shows as "35%". The plus sign appears only when the knob's range starts below 0.
    return shortNumber (knobValue * std::pow (10.0, -suffix.powerOfTen), facts.minimum < 0.0) + suffix.text;
}

std::string whatItTakes (const ParameterFacts& facts)
{
    return facts.name + " takes " + rangeInUnits (facts) + " or a normalised 0..1";
}
} // namespace

ValueTextResult readValueText (const std::string& text)
{
    ValueText value;
    value.text = text;

    // A bare number is always normalised, so "7" is refused here rather than read as 7 semitones.
    if (const auto number = parseNumber (text))
    {
        if (*number < 0.0 || *number > 1.0)
            return { std::nullopt, text + " is outside 0..1 (a number without a unit is normalised)" };
        value.number = *number;
        return { value, {} };
    }

    // Suffixes are tried in table order, with letter case ignored. When the part before a suffix
    // does not read as a number, the next suffix is tried.
    for (const auto& suffix : suffixes)
    {
        if (! endsWithIgnoringCase (text, suffix.text))
            continue;
        if (const auto number = parseScaledNumber (text.substr (0, text.size() - std::char_traits<char>::length (suffix.text)), suffix.powerOfTen))
        {
            value.form = ValueText::Form::quantity;
            value.number = *number;
            value.unit = suffix.unit;
            value.suffix = text.substr (text.size() - std::char_traits<char>::length (suffix.text));
            return { value, {} };
        }
    }

    // Any other text that starts with a letter is taken as a mode name, and only toNormalised
    // checks it against a parameter. "nan" and "inf" are refused here rather than taken as names.
    if (looksLikeName (text) && ! isNonFiniteNumber (text))
    {
        value.form = ValueText::Form::item;
        return { value, {} };
    }
    return { std::nullopt, inQuotes (text) + " is not a number" };
}

int findParameter (const std::vector<ParameterFacts>& parameters, const std::string& typed)
{
    // The first parameter in index order whose host name or caption matches wins.
    const auto match = std::find_if (parameters.begin(), parameters.end(), [&] (const ParameterFacts& facts)
                                     { return sameName (typed, facts.name) || sameName (typed, facts.displayName); });
    return match == parameters.end() ? -1 : (int) (match - parameters.begin());
}

NormalisedResult toNormalised (const ValueText& value, const ParameterFacts& facts)
{
    switch (value.form)
    {
        case ValueText::Form::normalised:
            return { value.number, {} };

        case ValueText::Form::item:
        {
            // A name given to a parameter that has no modes is refused, and the message says what
            // that parameter takes.
            if (! facts.isMode())
                return { std::nullopt, inQuotes (value.text) + " is not a number: " + whatItTakes (facts) };
            // The first mode whose name matches gives the float the editor's selector sends,
            // widened to double.
            for (size_t k = 0; k < facts.items.size(); ++k)
                if (sameName (value.text, facts.items[k]))
                    return { (double) facts.itemValues[k], {} };
            return { std::nullopt, inQuotes (value.text) + " is not one of " + rangeInUnits (facts) };
        }

        case ValueText::Form::quantity:
        {
            // A quantity is accepted only in the unit the parameter is listed in. "6kHz" and
            // "6000Hz" both carry Hz and fit a Hz parameter, while "35%" given to a semitone
            // parameter is refused.
            const auto* shown = shownSuffixFor (facts);
            if (shown == nullptr || value.unit != shown->unit)
                return { std::nullopt, value.text + ": " + whatItTakes (facts) };
            if (value.number < facts.minimum || value.number > facts.maximum)
                return { std::nullopt, value.text + " is outside " + rangeInUnits (facts) };
            // Example: +7st on a -12..+12 range gives (7 + 12) / 24 = 19/24, about 0.7917.
            return { (value.number - facts.minimum) / (facts.maximum - facts.minimum), {} };
        }
    }
    return { std::nullopt, "unreadable value" };
}

std::string inUnits (double normalised, const ParameterFacts& facts)
{
    if (facts.isMode())
    {
        // The selector's items sit at the top of their modes' spans, and
        // the plug-in rounds up between them.
        for (size_t k = 0; k < facts.items.size(); ++k)
            if (normalised <= facts.itemValues[k])
                return facts.items[k];
        // A value above the last item's value still names the last mode.
        return facts.items.back();
    }
    const auto* suffix = shownSuffixFor (facts);
    if (suffix == nullptr)
        return shortNumber (normalised, false);
    // Example: 0.5 on a -12..+12 semitone range gives -12 + 24 × 0.5 = 0, which is shown as "0st"
    // with no plus sign.
    return shownQuantity (facts.minimum + (facts.maximum - facts.minimum) * normalised, facts, *suffix);
}

std::string rangeInUnits (const ParameterFacts& facts)
{
    if (facts.isMode())
    {
        std::string names;
        for (const auto& item : facts.items)
            names += (names.empty() ? "" : "|") + item;
        return names;
    }
    const auto* suffix = shownSuffixFor (facts);
    if (suffix == nullptr)
        return "0..1";
    const auto minimum = shownQuantity (facts.minimum, facts, *suffix);
    // The minimum's suffix is cut, so the unit is written once: -12 and +12 semitones give
    // "-12..+12st".
    return minimum.substr (0, minimum.size() - std::char_traits<char>::length (suffix->text)) + ".."
           + shownQuantity (facts.maximum, facts, *suffix);
}

std::string normalisedText (float value)
{
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 9);
    return std::string (text, result.ptr);
}

} // namespace corvane::render
