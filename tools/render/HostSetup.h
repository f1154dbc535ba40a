#pragma once

// What the command line asks of the plug-in before playback: its names
// matched against the plug-in's own, and the state file read and checked.
// Either refuses the command (CommandFailure.h) with the reason.

#include "RenderOptions.h"

#include <optional>
#include <vector>

namespace corvane::render
{

class OfflineHost;

ResolvedSettings resolveSettings (const RenderOptions& options, OfflineHost& host);

// The bytes of --state, or nothing when it was not given.
std::optional<std::vector<char>> loadState (const RenderOptions& options);

} // namespace corvane::render
