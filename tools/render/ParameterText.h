#pragma once

// A parameter as a musician writes it on the command line, and back: its
// name (the host's or the editor's caption) and its value, normalised 0..1
// as hosts send it, in the parameter's own unit ("+7st", "6kHz", "35%", the
// percentage being the editor's value box times 100), or a mode's name.
//
// A value in units becomes the normalised value exactly as the editor's
// knob computes it, (value - minimum) / (maximum - minimum) in double over
// the knob's range, rounded once to float where it is sent, so that
// "shift=+7st" sends the bits the shift knob at 7.00 sends. Nothing is held
// to the range: a value outside it is refused. Standard C++ only.

#include "ParameterFacts.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::render
{

// A value as typed, read for its form alone; what it means depends on the
// parameter it is given to (toNormalised).
struct ValueText
{
    enum class Form
    {
        normalised, // "0.35": the host's 0..1
        quantity,   // "35%", "+7st", "6kHz"
        item        // "smallStereo"
    };

    Form form = Form::normalised;
    double number = 0.0; // normalised: 0..1; quantity: in the parameter unit (hertz for kHz, a fraction for %)
    std::string unit;    // quantity: the parameter unit it is in ("semitones", "Hz", "" for a percentage)
    std::string suffix;  // quantity: as typed ("kHz")
    std::string text;    // as typed
};

struct ValueTextResult
{
    std::optional<ValueText> value;
    std::string error; // what is wrong with the text, to follow "--set NAME: "
};

ValueTextResult readValueText (const std::string& text);

// The index of the parameter `typed` names, by its host name or the editor's
// caption, letter case and spaces ignored; -1 when none.
int findParameter (const std::vector<ParameterFacts>& parameters, const std::string& typed);

struct NormalisedResult
{
    std::optional<double> value; // in double: the one rounding to float is the sender's
    std::string error;           // to follow "--set NAME: "
};

NormalisedResult toNormalised (const ValueText& value, const ParameterFacts& facts);

// For the listing, in forms that --set takes back.
// A normalised value in the parameter's own terms, to two decimals ("+7st",
// "6000Hz", "35%"), or the mode it selects ("dualReverse").
std::string inUnits (double normalised, const ParameterFacts& facts);
// "-12..+12st", "0..99%", "mono|bigStereo|mediumStereo|smallStereo".
std::string rangeInUnits (const ParameterFacts& facts);
// Nine significant digits: read back, the same float.
std::string normalisedText (float value);

} // namespace corvane::render
