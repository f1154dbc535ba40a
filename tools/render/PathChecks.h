#pragma once

// What the file system says about the names on the command line, checked
// before any audio runs, so that a render is refused with the reason instead
// of failing part-way. Each check gives a short reason ("it is a directory",
// the system's own words) for the caller to put after the file's name, or
// an empty string when the name will do.

#include <string>

namespace corvane::render
{

// Why `path` cannot be opened and read as a file.
std::string whyUnreadable (const std::string& path);

// Why a file cannot be written (or replaced) at `path`: a directory or
// device there, no permission, no such directory.
std::string whyUnwritable (const std::string& path);

// True when both names lead to the same file (through links, "..", another
// spelling), or would once created.
bool isSameFile (const std::string& a, const std::string& b);

} // namespace corvane::render
