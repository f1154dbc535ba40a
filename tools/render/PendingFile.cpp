#include "PendingFile.h"

#include "CommandFailure.h"
#include "MessageText.h"
#include "PathChecks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::render
{
namespace fs = std::filesystem;

namespace
{
// A name for the temporary file that no one else is using: hidden, beside
// the destination, with a random part. Created with O_EXCL, so an existing
// file is never taken over; the mode is the one a plain new file gets (the
// kernel applies the umask), unlike mkstemp's private 0600.
int createTemporary (const fs::path& directory, const std::string& stem, std::string& path)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[16];
        std::snprintf (suffix, sizeof (suffix), "%08x", entropy());
        path = (directory / ("." + stem + ".partial-" + suffix)).string();
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
} // namespace

std::unique_ptr<PendingFile> PendingFile::reserve (const std::string& destination)
{
    if (auto reason = whyUnwritable (destination); ! reason.empty())
        refuse ("cannot write " + inQuotes (destination) + ": " + reason);

    // A file that replaces another keeps the older one's permissions.
    std::optional<mode_t> existingMode;
    if (struct stat info {}; ::stat (destination.c_str(), &info) == 0)
        existingMode = info.st_mode & 07777;

    const fs::path path (destination);
    auto directory = path.parent_path();
    if (directory.empty())
        directory = ".";

    std::string temporary;
    const int fd = createTemporary (directory, path.filename().string(), temporary);
    if (fd < 0)
        refuse ("cannot write " + inQuotes (destination) + ": " + std::strerror (errno));
    if (existingMode)
        ::fchmod (fd, *existingMode);
    ::close (fd);

    return std::unique_ptr<PendingFile> (new PendingFile (destination, temporary));
}

PendingFile::PendingFile (std::string destinationPath, std::string temporary)
    : destination (std::move (destinationPath)), temporaryPath (std::move (temporary))
{
}

PendingFile::~PendingFile()
{
    if (! committed)
        ::unlink (temporaryPath.c_str());
}

void PendingFile::commit()
{
    if (::rename (temporaryPath.c_str(), destination.c_str()) != 0)
        failPartWay ("cannot move the finished file to " + inQuotes (destination) + ": " + std::strerror (errno));
    committed = true;
}

} // namespace corvane::render
