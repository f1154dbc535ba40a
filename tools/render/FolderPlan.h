#pragma once

// What a folder render will write, worked out before anything renders: each
// input's render, picture and state named after it in the directory. The
// whole command is refused (CommandFailure.h) when two inputs would write
// the same name, when an output would replace an input, or when the
// directory will not do; only then is a missing directory made.

#include "RenderLoop.h"

#include <vector>

namespace corvane::render
{

// `common` holds what every render shares (settings, seed, state); its
// file names are replaced. The renders come in the order of the inputs.
std::vector<RenderJob> planFolder (const RenderOptions::Folder& folder, const RenderJob& common);

} // namespace corvane::render
