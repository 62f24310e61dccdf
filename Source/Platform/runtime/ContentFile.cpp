/*
 * Opens only regular files and turns each failure into a short reason worded to follow a subject's
 * name. ContentFileProblem checks the path with stat; OpenContentFile checks it, opens it
 * non-blocking, checks again through the descriptor, then restores blocking reads.
 * OpenContentStream and ReadContentFile build on that descriptor, the latter reading a whole file
 * up to a byte limit. DescribeContentProblem joins a subject and a reason, and FirstReportOfFolder
 * remembers folders across all threads so that each is reported once.
 */
#include "Platform/runtime/ContentFile.h"

#include "Platform/runtime/Paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Plat::Runtime
{
    namespace
    {
        // The reason for what fstat or stat found, empty for a regular file.
        std::string KindProblem(mode_t aMode)
        {
            if (S_ISREG(aMode))
                return {};
            if (S_ISDIR(aMode))
                return "is a folder, not a file";
            if (S_ISFIFO(aMode))
                return "is a FIFO, not a file";
            if (S_ISCHR(aMode) || S_ISBLK(aMode))
                return "is a device, not a file";
            if (S_ISSOCK(aMode))
                return "is a socket, not a file";
            // stat and fstat follow symbolic links, so no link reaches here; this covers any other
            // kind.
            return "is not a regular file";
        }

        std::string SystemProblem(const fs::path& aPath, int anErrno)
        {
            // ENOENT for a path that is itself a symlink means a dangling link, which gets the
            // general message rather than "does not exist".
            if (anErrno == ENOENT)
            {
                std::error_code ignored;
                if (!fs::is_symlink(fs::symlink_status(aPath, ignored)))
                    return "does not exist";
            }
            return OpenFailure(aPath, std::error_code(anErrno, std::generic_category()));
        }
    }

    std::string ContentFileProblem(const fs::path& aPath)
    {
        struct stat info{};
        if (::stat(aPath.c_str(), &info) != 0)
            return SystemProblem(aPath, errno);
        return KindProblem(info.st_mode);
    }

    int OpenContentFile(const fs::path& aPath, std::string* aProblem)
    {
        const auto fail = [aProblem](std::string aReason) {
            if (aProblem)
                *aProblem = std::move(aReason);
            return -1;
        };
        // Looked at before opening, so that no device is opened at all; looked at again
        // through the descriptor, since the path may change between the two.
        std::string problem = ContentFileProblem(aPath);
        if (!problem.empty())
            return fail(std::move(problem));
        // O_NONBLOCK keeps open from waiting for a writer if the path became a FIFO after the
        // check; O_NOCTTY keeps a terminal from becoming the controlling terminal.
        const int fd = ::open(aPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return fail(SystemProblem(aPath, errno));
        struct stat info{};
        if (::fstat(fd, &info) != 0 || !(problem = KindProblem(info.st_mode)).empty())
        {
            ::close(fd);
            // A failed fstat leaves problem empty and gives the generic reason.
            return fail(problem.empty() ? std::string("cannot be read") : problem);
        }
        // A regular file reads the same either way; blocking reads are what callers expect.
        const int flags = ::fcntl(fd, F_GETFL);
        // If F_GETFL fails the descriptor stays non-blocking, which for a regular file changes
        // nothing.
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // Success clears any reason an earlier call left in aProblem.
        if (aProblem)
            aProblem->clear();
        return fd;
    }

    std::FILE* OpenContentStream(const fs::path& aPath, std::string* aProblem)
    {
        const int fd = OpenContentFile(aPath, aProblem);
        if (fd < 0)
            return nullptr;
        std::FILE* stream = ::fdopen(fd, "rb");
        if (stream == nullptr)
        {
            const int error = errno;
            ::close(fd);
            if (aProblem)
                *aProblem = std::error_code(error, std::generic_category()).message();
            return nullptr;
        }
        // Unbuffered, so each stream read goes straight to the descriptor.
        std::setvbuf(stream, nullptr, _IONBF, 0);
        return stream;
    }

    std::string DescribeContentProblem(std::string_view aSubject, std::string_view aProblem)
    {
        // The reasons of ours read on from their subject; the system's need a lead-in.
        const bool followsSubject = aProblem.starts_with("is ") || aProblem.starts_with("does ");
        // E.g. "cover.png" with "is a folder, not a file" gives "cover.png is a folder, not a
        // file"; with "Permission denied" it gives "cover.png cannot be read: Permission denied".
        return std::string(aSubject) + (followsSubject ? " " : " cannot be read: ") + std::string(aProblem);
    }

    bool ReadContentFile(const fs::path& aPath, std::string& someBytes, std::string* aProblem, std::uint64_t aMaxBytes)
    {
        someBytes.clear();
        const int fd = OpenContentFile(aPath, aProblem);
        if (fd < 0)
            return false;
        struct stat info{};
        const bool sized = ::fstat(fd, &info) == 0;
        // A file over the limit by its stat size is refused before any read; the loop below still
        // enforces the limit when that size is wrong or the file grows.
        if (sized && static_cast<std::uint64_t>(info.st_size) > aMaxBytes)
        {
            ::close(fd);
            if (aProblem)
                *aProblem = "is larger than " + std::to_string(aMaxBytes) + " bytes";
            return false;
        }
        // Read to the real end: the size is a hint, a file may change while it is read.
        someBytes.resize(sized ? static_cast<size_t>(info.st_size) : 0);
        size_t used = 0;
        for (;;)
        {
            // A full buffer grows by 64 KiB up to aMaxBytes; e.g. with a limit of 100000 and a
            // stat size of 70000 it grows to 100000, and once full at the limit one more byte is
            // probed: end of file succeeds, any further byte means the file is too large.
            if (used == someBytes.size())
            {
                if (someBytes.size() >= aMaxBytes)
                {
                    char probe;
                    ssize_t more = 0;
                    while ((more = ::read(fd, &probe, 1)) < 0 && errno == EINTR)
                    {
                    }
                    if (more == 0)
                        break;
                    ::close(fd);
                    someBytes.clear();
                    if (aProblem)
                        *aProblem = more < 0 ? std::error_code(errno, std::generic_category()).message()
                                             : "is larger than " + std::to_string(aMaxBytes) + " bytes";
                    return false;
                }
                someBytes.resize(static_cast<size_t>(std::min<std::uint64_t>(aMaxBytes, someBytes.size() + 65536)));
            }
            const ssize_t got = ::read(fd, someBytes.data() + used, someBytes.size() - used);
            // An interrupted read retries without advancing.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                const int error = errno;
                ::close(fd);
                someBytes.clear();
                if (aProblem)
                    *aProblem = std::error_code(error, std::generic_category()).message();
                return false;
            }
            if (got == 0)
                break;
            used += static_cast<size_t>(got);
        }
        ::close(fd);
        // Trimmed to what was read, since a file shorter than its stat size or a grown buffer
        // leaves unused bytes.
        someBytes.resize(used);
        return true;
    }

    bool FirstReportOfFolder(const fs::path& aFolder)
    {
        static std::mutex lock;
        static std::set<std::string> named;
        std::error_code ignored;
        // weakly_canonical resolves the part that exists and keeps the rest as given; on error it
        // returns an empty path, and the lexical form is used instead.
        fs::path key = fs::weakly_canonical(aFolder, ignored);
        if (key.empty())
            key = aFolder.lexically_normal();
        // "x/." of a folder not there normalises to "x/": the same folder as "x".
        if (!key.has_filename() && key.has_relative_path())
            key = key.parent_path();
        const std::lock_guard guard(lock);
        // insert returns true only for a key not seen before in this process, so each folder is
        // reported at most once.
        return named.insert(key.string()).second;
    }
}
