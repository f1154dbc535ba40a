/*
 * Builds a program bank from a parsed element tree. It checks the root tag and reads an optional
 * current-program index. It then takes at most eight program elements from the root's first child,
 * each with a name and one value per table parameter.
 */
#include "processor/ProgramBank.h"

#include "processor/NumberText.h"

#include <algorithm>

namespace corvane
{

namespace
{
    constexpr int bankSize = 8;

    float readValue (const XmlNode& program, const ParameterInfo& parameter)
    {
        // A missing attribute, unparseable text or a non-finite value falls back to the table's
        // bank default; otherwise "1.5" clamps to 1.
        if (const auto* text = program.findAttribute (parameter.bankAttribute))
            if (const auto value = NumberText::parseReal (*text))
                return static_cast<float> (std::clamp (*value, 0.0, 1.0));
        return parameter.bankDefault;
    }
} // namespace

std::optional<ProgramBankDocument> readProgramBank (const XmlNode& root)
{
    if (! root.hasTag ("corvaneXML"))
        return std::nullopt;

    ProgramBankDocument bank;
    // Non-numeric or out-of-range indices such as "8" or "-1" leave it unset.
    if (const auto* text = root.findAttribute ("curprogram"))
        if (const auto index = NumberText::parseInteger (*text); index && *index >= 0 && *index < bankSize)
            bank.currentProgram = *index;

    // Only the first child is looked at; a bank without it has no programs.
    if (root.children.empty() || ! root.children.front().hasTag ("programs"))
        return bank;

    for (const auto& child : root.children.front().children)
    {
        // Checked before the tag test, so a ninth program and anything after it are ignored.
        if ((int) bank.programs.size() == bankSize)
            break;
        if (! child.hasTag ("program"))
            continue;

        ProgramBankDocument::Program program;
        const auto* name = child.findAttribute ("programname");
        program.name = name != nullptr ? *name : juce::String ("Not Saved");
        for (int i = 0; i < numParameters; ++i)
            program.values[(size_t) i] = readValue (child, parameterTable[(size_t) i]);
        bank.programs.push_back (std::move (program));
    }
    return bank;
}

} // namespace corvane
