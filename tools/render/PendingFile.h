#pragma once

// A file written under a temporary name beside its destination and moved
// over it only when complete: a render that fails or is interrupted leaves
// neither a partial file nor a damaged older one behind. The rename is
// atomic on one file system, which is why the temporary file sits in the
// destination's own directory.

#include <memory>
#include <string>

namespace corvane::render
{

class PendingFile
{
public:
    // Creates the empty temporary file; refuses the command (CommandFailure.h)
    // when the destination cannot be written.
    static std::unique_ptr<PendingFile> reserve (const std::string& destination);

    ~PendingFile();
    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    const std::string& getTemporaryPath() const noexcept { return temporaryPath; }
    const std::string& getDestination() const noexcept { return destination; }

    // Moves the finished file over the destination; fails the command
    // part-way when it cannot.
    void commit();

private:
    PendingFile (std::string destination, std::string temporaryPath);

    std::string destination, temporaryPath;
    bool committed = false;
};

} // namespace corvane::render
