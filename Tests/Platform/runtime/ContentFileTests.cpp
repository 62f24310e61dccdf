/*
 * Checks that opening, streaming and capped reading succeed only for a regular file, and that
 * every other path fails all three with one shared reason. On success the caller's problem string
 * is cleared; on failure the byte buffer is emptied. That lets each check compare reason and data
 * as a single concatenation. Problem lines are built from a subject, and a folder is reported once
 * however its path is spelt.
 */
#include "Platform/runtime/ContentFile.h"

#include "Support/NotAFile.h"
#include "Support/UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Plat::Runtime;

TEST(ContentFile, OnlyARegularFileIsOpenedAndNothingElseIsWaitedOnOrReadForEver)
{
    KilnTest::UniqueTempFolder folder("content");
    const fs::path file = folder.WriteFile("a.bin", "0123456789");
    std::string bytes, problem = "stale";
    ASSERT_TRUE(ReadContentFile(file, bytes, &problem, 10));   // the cap is what it may hold
    // An empty ContentFileProblem and the cleared "stale" text leave just the ten bytes, so
    // success both resets the reason and fills the buffer.
    EXPECT_EQ(ContentFileProblem(file) + problem + bytes, "0123456789");
    EXPECT_FALSE(ReadContentFile(file, bytes, &problem, 9));
    // Ten bytes against a cap of 9 fails, and bytes is emptied, so only the reason remains.
    EXPECT_EQ(problem + bytes, "is larger than 9 bytes");
    // Its descriptor blocks as any other and is not inherited; its stream reads to the end.
    const int fd = OpenContentFile(file);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDONLY);
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    ::close(fd);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(OpenContentStream(file), &std::fclose);
    char text[16] = {};
    EXPECT_EQ(stream ? std::fread(text, 1, sizeof(text), stream.get()) : 0u, 10u);

    fs::create_symlink("nowhere", folder / "dangling");
    fs::create_symlink(folder / "loop", folder / "loop");
    // Each fault pairs a path with the exact reason all three calls must give.
    std::vector<KilnTest::NotAFile> faults = KilnTest::MakeNotFiles(folder.GetPath(), "x", ".bin");
    faults.insert(faults.end(), {{folder / "missing.bin", "does not exist"},
                                 {folder / "dangling", "it is a symbolic link to \"nowhere\", which does not exist"},
                                 {folder / "loop", "it is a symbolic link loop"}});
    for (const auto& [path, reason] : faults)
    {
        std::string opened, read;
        EXPECT_TRUE(OpenContentFile(path, &opened) == -1 && OpenContentStream(path) == nullptr && !ReadContentFile(path, bytes, &read));
        EXPECT_EQ(ContentFileProblem(path) + "|" + opened + "|" + read + bytes, reason + "|" + reason + "|" + reason) << path;
    }
    // A line reads on from its subject with our reasons, and leads in to the system's.
    EXPECT_EQ(DescribeContentProblem("Font \"a\"", "is a FIFO, not a file"), "Font \"a\" is a FIFO, not a file");
    EXPECT_EQ(DescribeContentProblem("'b'", "Permission denied"), "'b' cannot be read: Permission denied");
}

TEST(ContentFile, AFolderIsNamedOnceHoweverItIsSpelt)
{
    KilnTest::UniqueTempFolder folder("named");
    fs::create_directories(folder / "a" / "b");
    EXPECT_TRUE(FirstReportOfFolder(folder / "a") && FirstReportOfFolder(folder / "a" / "b") && FirstReportOfFolder(folder / "gone"));
    // Both spellings name folders already reported, even the one that does not exist.
    EXPECT_FALSE(FirstReportOfFolder(folder / "a" / "b" / "..") || FirstReportOfFolder(folder / "gone" / "."));
}
