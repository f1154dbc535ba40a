/*
 * Turns a folder of inputs into one render job each and refuses the whole command before anything
 * is written. planFolder checks the directory, names each job after its input's stem while
 * catching two inputs with the same stem, then compares every planned output with every input by
 * FileIdentity. Only when all of that passes is the directory made, so a refused command leaves no
 * new directory behind.
 */
#include "FolderPlan.h"

#include "CommandFailure.h"
#include "MessageText.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::render
{
namespace
{
namespace fs = std::filesystem;

// Where a name leads: the file it is (device and inode) when it exists,
// else the absolute path it would have. Comparing these finds the same file
// behind links, ".." and other spellings, as isSameFile does, but for each
// name once rather than for every pair.
struct FileIdentity
{
    // When true, device and inode name the file and path stays empty; when false, only path is
    // set.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;

    explicit FileIdentity (const std::string& name)
    {
        // stat follows links, so a link and its target give the same device and inode.
        if (struct stat info {}; ::stat (name.c_str(), &info) == 0)
        {
            exists = true;
            device = info.st_dev;
            inode = info.st_ino;
            return;
        }
        std::error_code error;
        const auto absolute = fs::absolute (name, error);
        // weakly_canonical resolves links in the part of the path that exists; if either call
        // reports an error, the lexically normalised absolute form is used instead.
        const auto resolved = error ? fs::path (name) : fs::weakly_canonical (absolute, error);
        path = (error ? absolute.lexically_normal() : resolved).string();
    }

    // Because exists is compared first, an existing file never matches a missing one; two existing
    // names match on device and inode alone, their paths both being empty.
    bool operator< (const FileIdentity& other) const
    {
        return std::tie (exists, device, inode, path) < std::tie (other.exists, other.device, other.inode, other.path);
    }
};

void checkDirectory (const std::string& directory)
{
    std::error_code error;
    const auto status = fs::status (directory, error);
    // A missing directory passes here and is made later; an error from status also leaves it
    // looking missing, so it passes too.
    if (fs::exists (status) && ! fs::is_directory (status))
        refuse ("--out-dir " + inQuotes (directory) + " is not a directory");
}

// The last check, once nothing else can refuse the command.
void makeDirectory (const std::string& directory)
{
    std::error_code error;
    fs::create_directories (directory, error);
    // is_directory is checked as well, so a call that reports no error yet leaves no directory
    // still refuses.
    if (error || ! fs::is_directory (directory))
        refuse ("cannot make --out-dir " + inQuotes (directory) + ": " + (error ? error.message() : std::string ("it is not a directory")));
    // Creating files inside a directory needs both write and search permission; errno from access
    // gives the reason.
    if (::access (directory.c_str(), W_OK | X_OK) != 0)
        refuse ("cannot write into --out-dir " + inQuotes (directory) + ": " + std::strerror (errno));
}

std::string outputName (const std::string& input)
{
    // The stem drops the directory and only the last extension: 'a/take.1.wav' gives 'take.1', and
    // 'a/x.wav' and 'b/x.flac' both give 'x' and collide.
    return fs::path (input).stem().string();
}
} // namespace

std::vector<RenderJob> planFolder (const RenderOptions::Folder& folder, const RenderJob& common)
{
    // Checked first, so a --out-dir that names a file refuses before any input is looked at.
    checkDirectory (folder.directory);

    std::vector<RenderJob> jobs;
    // Both maps point at the strings inside folder.inputPaths, which outlive the loop and the
    // refusal messages built from them.
    std::map<std::string, const std::string*> inputByName;
    std::map<FileIdentity, const std::string*> inputByIdentity;
    for (const auto& input : folder.inputPaths)
    {
        const auto name = outputName (input);
        // emplace keeps the first input for a name, so the message quotes the earlier input
        // against the later one.
        if (const auto [earlier, isNew] = inputByName.emplace (name, &input); ! isNew)
            refuse (inQuotes (*earlier->second) + " and " + inQuotes (input) + " would both be rendered to "
                    + inQuotes ((fs::path (folder.directory) / (name + ".wav")).string()));
        // Of two inputs that are the same file, only the first is recorded, and it is the one a
        // later refusal names.
        inputByIdentity.emplace (FileIdentity (input), &input);

        auto job = common;
        const auto stem = (fs::path (folder.directory) / name).string();
        job.inputPath = input;
        job.outputPath = stem + ".wav";
        // An empty name means no picture or state; the overwrite check below skips empty names.
        job.spectrogramPath = folder.spectrograms ? stem + ".png" : std::string();
        job.saveStatePath = folder.states ? stem + ".state" : std::string();
        // A folder ends with one table (printFolderSummary) instead of a summary per render.
        job.printSummary = false;
        jobs.push_back (std::move (job));
    }

    // Runs only after every job exists, so an output can be matched against any input. Example:
    // --out-dir '.' with input 'song.wav' plans './song.wav', which has the input's own device and
    // inode, so the command is refused.
    for (const auto& job : jobs)
        for (const auto* output : { &job.outputPath, &job.spectrogramPath, &job.saveStatePath })
            if (! output->empty())
                if (const auto input = inputByIdentity.find (FileIdentity (*output)); input != inputByIdentity.end())
                    refuse ("--out-dir " + inQuotes (folder.directory) + " would write " + inQuotes (*output) + " over the input "
                            + inQuotes (*input->second));

    makeDirectory (folder.directory);
    return jobs;
}

} // namespace corvane::render
