/*
 * Exercises a file watcher whose worker thread polls registered files for new write times, while
 * callbacks run only when FlushChanges is called. Each test gets a fresh temporary folder and a
 * ScopedWatcherFeature held in an optional, so a test can switch the watcher feature off and back
 * on by re-emplacing it. Tests create files with MakeFile and move write times forward with
 * TouchAhead. They then either wait for a whole worker scan before one flush, or flush repeatedly
 * until a condition holds. Finally they check which callbacks ran, how often, in what order and on
 * which thread.
 */
#include "forge/filewatcher/FileWatcher.h"

#include "WatcherTestSetup.h"

#include "Support/Polling.h"
#include "Support/UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
    class FileWatcherTest : public ::testing::Test
    {
    protected:
        // Writes one byte so the file exists with a real write time; the temporary stream closes
        // at the end of the statement, before the path is returned.
        std::string MakeFile(const std::string& aName)
        {
            std::ofstream(myDir / aName) << "x";
            return (myDir / aName).string();
        }

        // Flushes once per simulated frame until aDone holds.
        static bool FlushUntil(Kiln::FileWatcher& aWatcher, const std::function<bool()>& aDone)
        {
            // Returns PollUntil's verdict so callers can ASSERT_TRUE on it and end the test when
            // the condition never holds.
            return KilnTest::PollUntil([&] { aWatcher.FlushChanges(); }, aDone);
        }

        // Constructed in place and switched on; emplace destroys the current scope before building
        // the next one, so later registrations see the new switch.
        std::optional<ScopedWatcherFeature> myFeature{std::in_place, true};
        const KilnTest::UniqueTempFolder myFolder{"watch"};
        // Built from myFolder, which is declared above and so constructed first; putting this
        // member before it would read an unconstructed folder.
        const fs::path myDir = myFolder.GetPath();
    };
}

TEST_F(FileWatcherTest, KeysReplaceBothSeparators)
{
    // Both '\\' and '/' map to '#', so two spellings of one path meet in one key.
    EXPECT_EQ(Kiln::FileWatcher::MakeKey("assets\\Textures/a.dds"), "assets#Textures#a.dds");
    EXPECT_EQ(Kiln::FileWatcher::MakeKey("plain"), "plain");
}

TEST_F(FileWatcherTest, MissingFilesAndTheFeatureSwitchedOffRegisterNothing)
{
    Kiln::FileWatcher watcher;
    // A missing file is refused, and a refusal does not start the worker; it starts on the first
    // accepted registration.
    EXPECT_FALSE(watcher.WatchFileChange((myDir / "missing.txt").string(), [] {}));
    EXPECT_FALSE(watcher.IsWorkerRunning());

    const std::string file = MakeFile("a.txt");
    // With the feature off, an existing file is refused too.
    myFeature.emplace(false);
    EXPECT_FALSE(watcher.WatchFileChange(file, [] {}));
    EXPECT_FALSE(watcher.IsWorkerRunning());
    myFeature.emplace(true);
    EXPECT_TRUE(watcher.WatchFileChange(file, [] {}));
    EXPECT_TRUE(watcher.IsWorkerRunning());
    // A missing file reports a write time of zero.
    EXPECT_EQ(Kiln::FileWatcher::GetLastWriteTime((myDir / "missing.txt").string()), 0u);
}

TEST_F(FileWatcherTest, WithoutAnEngineTheConfigurationsFilewatcherBitOrAllNineBitsSwitchItOn)
{
    const std::string file = MakeFile("a.txt");
    // With no engine the watcher reads this settings mask; each call writes it and builds a fresh
    // watcher, so the new value is the one consulted.
    uint32_t& features = Kiln::Settings::EngineConfiguration().myDebugFeatures;
    const auto watches = [&](uint32_t someFeatures) {
        features = someFeatures;
        Kiln::FileWatcher watcher;
        return watcher.WatchFileChange(file, [] {});
    };
    // 0x1FF sets all nine low bits; 0x3FF adds the tenth bit 0x200, which does not change the
    // outcome.
    EXPECT_TRUE(watches(0x1FF));
    EXPECT_TRUE(watches(0x3FF));
    EXPECT_TRUE(watches(Kiln::DebugFeature::Filewatcher | 0x200));
    // These are the two masks above with bit 0x20 cleared, so they no longer hold all nine low
    // bits, and both are refused.
    EXPECT_FALSE(watches(0x1DF));
    EXPECT_FALSE(watches(0x3DF));
    // The tenth bit alone switches nothing on.
    EXPECT_FALSE(watches(0x200));
}

TEST_F(FileWatcherTest, BothCallbacksOfAFileRunInOrderOnTheFlushingThreadOnly)
{
    Kiln::FileWatcher watcher;
    const std::string file = MakeFile("a.txt");
    std::vector<int> calls;
    std::vector<std::thread::id> threads;
    // Two callbacks on one file; each records its number and the thread it ran on.
    ASSERT_TRUE(watcher.WatchFileChange(file, [&] { calls.push_back(1); threads.push_back(std::this_thread::get_id()); }));
    ASSERT_TRUE(watcher.WatchFileChange(file, [&] { calls.push_back(2); threads.push_back(std::this_thread::get_id()); }));

    // Nothing changed: nothing runs.
    ASSERT_TRUE(KilnTest::WaitForAWholeScan(watcher));
    watcher.FlushChanges();
    EXPECT_TRUE(calls.empty());

    // Three changes, seen by two scans, inside one frame are delivered once.
    KilnTest::TouchAhead(file, 10);
    // Waiting for a scan here splits the three touches across two scans.
    ASSERT_TRUE(KilnTest::WaitForAWholeScan(watcher));
    KilnTest::TouchAhead(file, 20);
    KilnTest::TouchAhead(file, 30);
    ASSERT_TRUE(KilnTest::WaitForAWholeScan(watcher));
    // One flush delivers the pending change once: each callback runs once, in registration order.
    watcher.FlushChanges();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // Callbacks run on the thread that called FlushChanges, not on the worker.
    for (const auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    // No further change: no further calls. A later change is delivered again.
    ASSERT_TRUE(KilnTest::WaitForAWholeScan(watcher));
    watcher.FlushChanges();
    EXPECT_EQ(calls.size(), 2u);
    KilnTest::TouchAhead(file, 40);
    // Both callbacks run again, so four calls in all.
    ASSERT_TRUE(FlushUntil(watcher, [&] { return calls.size() >= 4; }));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(FileWatcherTest, SlashAndBackslashSpellingsShareOneListButArePolledTwice)
{
    Kiln::FileWatcher watcher;
    MakeFile("b.txt");
    // The same file spelled with '/' and with '\\'; MakeKey gives both spellings one key.
    const std::string slash = myDir.string() + "/b.txt";
    const std::string backslash = myDir.string() + "\\b.txt";
    std::vector<char> calls;
    ASSERT_TRUE(watcher.WatchFileChange(slash, [&] { calls.push_back('s'); }));
    ASSERT_TRUE(watcher.WatchFileChange(backslash, [&] { calls.push_back('b'); }));

    KilnTest::TouchAhead(slash, 10);
    // Each spelling is polled on its own, and each detected change runs the shared list of both
    // callbacks, giving four calls.
    ASSERT_TRUE(FlushUntil(watcher, [&] { return calls.size() >= 4; }));
    EXPECT_EQ(calls, (std::vector<char>{'s', 'b', 's', 'b'}));
}

TEST_F(FileWatcherTest, AFileThatDisappearsAndComesBackChangesTwice)
{
    Kiln::FileWatcher watcher;
    const std::string file = MakeFile("c.txt");
    int calls = 0;
    ASSERT_TRUE(watcher.WatchFileChange(file, [&] { ++calls; }));
    // Removing a watched file counts as a change.
    fs::remove(file);
    ASSERT_TRUE(FlushUntil(watcher, [&] { return calls == 1; }));
    MakeFile("c.txt");
    KilnTest::TouchAhead(file, 10);
    ASSERT_TRUE(FlushUntil(watcher, [&] { return calls == 2; }));
}

TEST_F(FileWatcherTest, ACallbackMayRegisterAnotherFile)
{
    Kiln::FileWatcher watcher;
    const std::string first = MakeFile("d.txt");
    const std::string second = MakeFile("e.txt");
    int secondCalls = 0;
    bool registered = false;
    // Registers from inside a callback during a flush; the flag makes only the first call
    // register.
    ASSERT_TRUE(watcher.WatchFileChange(first, [&] {
        if (!registered)
            registered = watcher.WatchFileChange(second, [&] { ++secondCalls; });
    }));
    KilnTest::TouchAhead(first, 10);
    ASSERT_TRUE(FlushUntil(watcher, [&] { return registered; }));
    // The file registered during the flush is polled like any other.
    KilnTest::TouchAhead(second, 10);
    ASSERT_TRUE(FlushUntil(watcher, [&] { return secondCalls == 1; }));
}

TEST_F(FileWatcherTest, DestructionStopsAndJoinsTheWorker)
{
    const std::string file = MakeFile("f.txt");
    for (int i = 0; i < 3; ++i)
    {
        // Held by unique_ptr so the destructor can be run, and timed, with reset.
        auto watcher = std::make_unique<Kiln::FileWatcher>();
        ASSERT_TRUE(watcher->WatchFileChange(file, [] {}));
        const auto start = std::chrono::steady_clock::now();
        watcher.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        // Returning is the check: a worker that never sees the stop hangs here. The bound
        // only flags one that stops after a long wait.
        EXPECT_LT(took, 30s);
    }
}

TEST_F(FileWatcherTest, AChangeMadeWhileCallbacksRunIsDeliveredByALaterFlush)
{
    Kiln::FileWatcher watcher;
    const std::string first = MakeFile("g.txt");
    const std::string second = MakeFile("h.txt");
    int firstCalls = 0;
    int secondCalls = 0;
    // Touches the second file and then keeps the flush busy, so the worker has time in which it
    // cannot scan.
    ASSERT_TRUE(watcher.WatchFileChange(first, [&] {
        ++firstCalls;
        // The worker cannot scan while callbacks run, so this change waits for its next scan.
        KilnTest::TouchAhead(second, 10);
        std::this_thread::sleep_for(100ms);
    }));
    ASSERT_TRUE(watcher.WatchFileChange(second, [&] { ++secondCalls; }));
    KilnTest::TouchAhead(first, 10);
    ASSERT_TRUE(FlushUntil(watcher, [&] { return firstCalls == 1; }));
    // The change made during the flush is not delivered by that same flush.
    EXPECT_EQ(secondCalls, 0);
    ASSERT_TRUE(FlushUntil(watcher, [&] { return secondCalls == 1; }));
    EXPECT_EQ(firstCalls, 1);
}
