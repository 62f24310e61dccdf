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
    EXPECT_EQ(ContentFileProblem(file), "");
    ASSERT_TRUE(ReadContentFile(file, bytes, &problem));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(problem, "");
    // A regular file reads as any other: its descriptor blocks, its stream reads to the end.
    const int fd = OpenContentFile(file);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDONLY);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    std::FILE* stream = OpenContentStream(file);
    ASSERT_NE(stream, nullptr);
    char read[16] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof(read), stream), 10u);
    std::fclose(stream);
    // The cap is what the file may hold, not one byte less.
    EXPECT_TRUE(ReadContentFile(file, bytes, &problem, 10));
    EXPECT_FALSE(ReadContentFile(file, bytes, &problem, 9));
    EXPECT_EQ(problem, "is larger than 9 bytes");
    EXPECT_EQ(bytes, "");

    fs::create_symlink("nowhere", folder / "dangling");
    fs::create_symlink(folder / "loop", folder / "loop");
    std::vector<KilnTest::NotAFile> faults = KilnTest::MakeNotFiles(folder.GetPath(), "x", ".bin");
    faults.push_back({folder / "missing.bin", "does not exist"});
    faults.push_back({folder / "dangling", "it is a symbolic link to \"nowhere\", which does not exist"});
    faults.push_back({folder / "loop", "it is a symbolic link loop"});
    for (const auto& [path, reason] : faults)
    {
        EXPECT_EQ(ContentFileProblem(path), reason);
        problem.clear();
        EXPECT_EQ(OpenContentFile(path, &problem), -1);
        EXPECT_EQ(problem, reason);
        EXPECT_EQ(OpenContentStream(path), nullptr);
        bytes = "stale";
        EXPECT_FALSE(ReadContentFile(path, bytes, &problem));
        EXPECT_EQ(problem + bytes, reason) << path;
    }

    // A line reads on from its subject with our reasons, and leads in to the system's.
    EXPECT_EQ(DescribeContentProblem("Font \"a\"", "is a FIFO, not a file"), "Font \"a\" is a FIFO, not a file");
    EXPECT_EQ(DescribeContentProblem("'b'", "does not exist"), "'b' does not exist");
    EXPECT_EQ(DescribeContentProblem("'b'", "Permission denied"), "'b' cannot be read: Permission denied");
}

TEST(ContentFile, AFolderIsNamedOnceHoweverItIsSpelt)
{
    KilnTest::UniqueTempFolder folder("named");
    fs::create_directories(folder / "a" / "b");
    EXPECT_TRUE(FirstReportOfFolder(folder / "a"));
    EXPECT_FALSE(FirstReportOfFolder(folder / "a"));
    EXPECT_FALSE(FirstReportOfFolder(folder / "a" / "b" / ".."));
    EXPECT_TRUE(FirstReportOfFolder(folder / "a" / "b"));
    EXPECT_TRUE(FirstReportOfFolder(folder / "gone"));
    EXPECT_FALSE(FirstReportOfFolder(folder / "gone" / "."));
}
