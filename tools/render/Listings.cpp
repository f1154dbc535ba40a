/*
 * Prints the two listings, each from a host made only for it. The parameter listing first applies
 * --state, --preset and --set, so its current column shows what those leave. It then lays the rows
 * out in columns as wide as their longest cell.
 */
#include "Listings.h"

#include "CommandLineText.h"
#include "HostSetup.h"
#include "OfflineHost.h"
#include "ParameterText.h"

#include <array>
#include <iomanip>

namespace corvane::render
{

void listPresets (const Console& console)
{
    OfflineHost host;
    const auto names = host.programNames();
    // Numbered from zero, the index the plug-in's programs are read by.
    for (size_t i = 0; i < names.size(); ++i)
        console.out << i << "  " << names[i] << "\n";
}

void listParameters (const RenderOptions& options, const Console& console)
{
    OfflineHost host;
    const auto settings = resolveSettings (options, host);
    const auto state = loadState (options);
    // Applied as a render applies them, except that no seed is given.
    host.applySettings (state ? &*state : nullptr, settings, std::nullopt);

    // Every value in a form --set takes back; the editor's caption beside
    // the name where it is another word, since --set takes it too.
    using Row = std::array<std::string, 5>;
    // The header row is one of the rows, so it counts toward the column widths.
    std::vector<Row> rows { { "name", "default", "current", "normalised", "range" } };
    const auto parameters = host.parameterFacts();
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& facts = parameters[i];
        const float value = host.parameterValue ((int) i);
        // The value read back is normalised; inUnits and normalisedText show it in both forms.
        rows.push_back ({ sameName (facts.displayName, facts.name) ? facts.name : facts.name + " (" + facts.displayName + ")",
                          inUnits (host.parameterDefault ((int) i), facts), inUnits (value, facts), normalisedText (value),
                          rangeInUnits (facts) });
    }

    // Each width starts at zero and grows to the longest cell in its column, the header included.
    std::array<size_t, 5> widths {};
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max (widths[c], row[c].size());

    for (const auto& row : rows)
    {
        // The last column is not padded, so lines carry no trailing spaces.
        for (size_t c = 0; c + 1 < row.size(); ++c)
            console.out << std::left << std::setw ((int) widths[c]) << row[c] << "  ";
        console.out << row.back() << "\n";
    }
}

} // namespace corvane::render
