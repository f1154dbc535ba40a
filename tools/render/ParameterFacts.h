#pragma once

// What the renderer knows of each parameter to read and show values as a
// musician writes them: its names, its range and unit as the editor's knob
// has them, and a mode parameter's modes. Plain values, so that the
// command-line parser uses them without the toolkit; the plug-in itself
// fills them in (readParameterFacts), as the editor reads them.

#include <string>
#include <vector>

namespace corvane
{
class TarnwickCorvane;
}

namespace corvane::render
{

struct ParameterFacts
{
    std::string name;        // the host's name, as --list-parameters shows it
    std::string displayName; // the editor's caption
    double minimum = 0.0, maximum = 1.0; // the knob's range
    std::string unit;        // of the knob's value: "semitones", "Hz", or "" for fractions and modes
    std::vector<std::string> items; // a mode parameter's modes, in mode order
    std::vector<float> itemValues;  // the normalised value that selects each, as the editor's selector sends it

    bool isMode() const { return ! items.empty(); }
};

// Index order, from the processor's public accessors.
std::vector<ParameterFacts> readParameterFacts (const TarnwickCorvane& processor);

} // namespace corvane::render
