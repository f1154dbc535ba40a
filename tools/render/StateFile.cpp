#include "StateFile.h"

#include "MessageText.h"
#include "PathChecks.h"

#include "processor/TarnwickCorvane.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace corvane::render
{

std::string checkStateData (const void* data, std::size_t size, const std::string& name)
{
    if (size == 0)
        return "state file " + inQuotes (name) + " is empty";
    if (size > maxStateFileBytes)
        return "state file " + inQuotes (name) + " is too large to be a saved state (over 1 MiB)";

    // Bytes that do not even open as our container are something else
    // altogether, which deserves its own message.
    if (! TarnwickCorvane::isStateContainer (data, size))
        return inQuotes (name) + " is not a TarnwickCorvane state file";

    if (! TarnwickCorvane::isAcceptableState (data, static_cast<int> (size)))
        return "state file " + inQuotes (name) + " is damaged or not from this plug-in: the plug-in refuses it";
    return {};
}

StateFileResult readStateFile (const std::string& path)
{
    if (auto reason = whyUnreadable (path); ! reason.empty())
        return { {}, "cannot read state file " + inQuotes (path) + ": " + reason };

    std::ifstream file (path, std::ios::binary);
    if (! file)
        return { {}, "cannot read state file " + inQuotes (path) + ": " + std::strerror (errno) };

    // One byte more than allowed, so that an oversized file is recognised
    // without reading all of it.
    std::vector<char> data (maxStateFileBytes + 1);
    file.read (data.data(), static_cast<std::streamsize> (data.size()));
    if (file.bad())
        return { {}, "cannot read state file " + inQuotes (path) };
    data.resize (static_cast<size_t> (file.gcount()));

    if (auto error = checkStateData (data.data(), data.size(), path); ! error.empty())
        return { {}, std::move (error) };
    return { std::move (data), {} };
}

} // namespace corvane::render
