#include "Listings.h"

#include "HostSetup.h"
#include "OfflineHost.h"

#include "processor/NumberText.h"

#include <iomanip>

namespace corvane::render
{

void listPresets (const Console& console)
{
    OfflineHost host;
    const auto names = host.programNames();
    for (size_t i = 0; i < names.size(); ++i)
        console.out << i << "  " << names[i] << "\n";
}

void listParameters (const RenderOptions& options, const Console& console)
{
    OfflineHost host;
    const auto settings = resolveSettings (options, host);
    const auto state = loadState (options);
    host.applySettings (state ? &*state : nullptr, settings, std::nullopt);

    const auto names = host.parameterNames();
    size_t width = 4;
    for (const auto& name : names)
        width = std::max (width, name.size());

    console.out << std::left << std::setw ((int) width) << "name" << "  default  current\n";
    for (size_t i = 0; i < names.size(); ++i)
        console.out << std::left << std::setw ((int) width) << names[i] << "  " << std::setw (7)
                    << NumberText::twoDecimals (host.parameterDefault ((int) i)).toStdString() << "  "
                    << host.parameterText ((int) i) << "\n";
}

} // namespace corvane::render
