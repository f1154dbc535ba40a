/*
 * Answers, from stat, access and std::filesystem, whether a named path can be read, written or
 * replaced, and whether two names lead to one file. The two why-functions return the system's
 * error text or a short reason, or an empty string when nothing is in the way. isSameFile compares
 * resolved names when a file does not exist yet.
 */
#include "PathChecks.h"

#include "MessageText.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::render
{
namespace fs = std::filesystem;

std::string whyUnreadable (const std::string& path)
{
    struct stat info {};
    if (::stat (path.c_str(), &info) != 0)
        return std::strerror (errno);
    if (S_ISDIR (info.st_mode))
        return "it is a directory";
    // stat succeeds without read permission, so opening the file is what tests that.
    if (std::ifstream probe (path, std::ios::binary); ! probe)
        return std::strerror (errno);
    return {};
}

std::string whyUnwritable (const std::string& path)
{
    std::error_code ec;
    const auto status = fs::status (path, ec);
    if (fs::exists (status))
    {
        if (fs::is_directory (status))
            return "it is a directory";
        // Renaming over a device or a pipe would replace it with a file.
        if (! fs::is_regular_file (status))
            return "it is not a regular file";
        if (::access (path.c_str(), W_OK) != 0)
            return std::strerror (errno);
    }

    auto directory = fs::path (path).parent_path();
    // A bare file name means the current directory.
    if (directory.empty())
        directory = ".";
    const auto directoryStatus = fs::status (directory, ec);
    if (! fs::is_directory (directoryStatus))
        return fs::exists (directoryStatus) ? inQuotes (directory.string()) + " is not a directory"
                                            : "directory " + inQuotes (directory.string()) + " does not exist";
    return {};
}

bool isSameFile (const std::string& a, const std::string& b)
{
    std::error_code ec;
    // When both names exist, equivalent compares the files themselves, so links and other
    // spellings of one file match.
    if (fs::exists (a, ec) && fs::exists (b, ec))
        return fs::equivalent (a, b, ec);

    // At least one does not exist yet: compare where the names would lead.
    const auto resolve = [] (const std::string& name)
    {
        std::error_code error;
        const auto absolute = fs::absolute (name, error);
        if (error)
            return fs::path (name).lexically_normal();
        // weakly_canonical resolves the part of the path that exists and normalises the rest, so
        // "out/../a.wav" and "a.wav" match before a.wav is created.
        const auto resolved = fs::weakly_canonical (absolute, error);
        return error ? absolute.lexically_normal() : resolved;
    };
    return resolve (a) == resolve (b);
}

} // namespace corvane::render
