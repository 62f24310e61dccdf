#pragma once
// Content files are untrusted: only a regular file is read as one. A FIFO would block its
// reader for ever, a device (/dev/zero) never ends, a socket or a folder is no file; each
// is refused with a reason a line can name, and never waited on.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace Plat::Runtime
{
    // Why aPath (links followed) cannot be read as a content file: "does not exist", "is a
    // folder, not a file", "is a FIFO, not a file", "is a device, not a file", "is a socket,
    // not a file", "it is a symbolic link loop", "it is a symbolic link to \"x\", which does
    // not exist", or the system's reason. Empty for a regular file.
    std::string ContentFileProblem(const std::filesystem::path& aPath);

    // Opens a regular file for reading (close-on-exec). Whatever aPath turns out to be when
    // opened, the open never blocks; anything but a regular file is closed again. -1, and
    // the reason in aProblem (when given), otherwise.
    int OpenContentFile(const std::filesystem::path& aPath, std::string* aProblem = nullptr);

    // OpenContentFile as an unbuffered stdio stream (a reader's own reads are its buffer);
    // nullptr, and the reason in aProblem, otherwise.
    std::FILE* OpenContentStream(const std::filesystem::path& aPath, std::string* aProblem = nullptr);

    // aSubject followed by aProblem, as a line says it: "<subject> is a FIFO, not a file",
    // "<subject> does not exist", "<subject> cannot be read: Permission denied".
    std::string DescribeContentProblem(std::string_view aSubject, std::string_view aProblem);

    // Reads a whole regular file of at most aMaxBytes into someBytes; false and the reason
    // ("is larger than N bytes" for a bigger one) otherwise.
    bool ReadContentFile(const std::filesystem::path& aPath, std::string& someBytes, std::string* aProblem = nullptr,
                         std::uint64_t aMaxBytes = std::uint64_t{1} << 31);

    // True the first time in this process that aFolder is named as unreadable: one fault is
    // one line, whichever reader meets the folder first. Thread-safe.
    bool FirstReportOfFolder(const std::filesystem::path& aFolder);
}
