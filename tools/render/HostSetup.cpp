/*
 * Turns the command line's names and state file into what the plug-in takes, refusing the command
 * with the resolver's or the reader's own message when either fails.
 */
#include "HostSetup.h"

#include "CommandFailure.h"
#include "OfflineHost.h"
#include "StateFile.h"

namespace corvane::render
{

ResolvedSettings resolveSettings (const RenderOptions& options, OfflineHost& host)
{
    auto result = resolveNames (options, host.programNames(), host.parameterFacts());
    if (! result.settings)
        refuse (result.error);
    return *result.settings;
}

std::optional<std::vector<char>> loadState (const RenderOptions& options)
{
    // A missing --state is not an error: the caller then applies no state.
    if (options.statePath.empty())
        return std::nullopt;
    auto result = readStateFile (options.statePath);
    if (! result.error.empty())
        refuse (result.error);
    return std::move (result.data);
}

} // namespace corvane::render
