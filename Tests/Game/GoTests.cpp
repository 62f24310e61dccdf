#include "Go.h"
#include "Timer.h"

#include "forge/audio/AudioOut.h"
#include "forge/engine/Engine.h"
#include "forge/scene/GameAssetsRoot.h"

#include "Support/Polling.h"
#include "Support/ScopedEngine.h"
#include "Support/SoundFixtures.h"
#include "Support/UniqueTempFolder.h"

#include "Platform/gpu/Adapter.h"
#include "Platform/runtime/Assert.h"
#include "Platform/runtime/Paths.h"
#include "Platform/window/MessageQueue.h"
#include "Platform/window/Window.h"
#include "Support/WindowQueue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace W = Plat::Window;
namespace fs = std::filesystem;

namespace
{
    // The process's threads: id and name.
    std::map<std::string, std::string> Threads()
    {
        std::map<std::string, std::string> threads;
        std::error_code error;
        for (fs::directory_iterator task("/proc/self/task", error); !error && task != fs::directory_iterator(); task.increment(error))
        {
            std::ifstream comm(task->path() / "comm");
            std::getline(comm, threads[task->path().filename().string()]);
        }
        return threads;
    }

    // What Go threw as a Failure, or "" when it returned.
    template <typename Failure = std::exception>
    std::string ThrownBy(const char* aScenePath)
    {
        try
        {
            Go(aScenePath);
        }
        catch (const Failure& error)
        {
            return error.what();
        }
        return {};
    }

    // Runs Go twice, each time after aSetUp, and names (after aWayOut) what a run threw that
    // anExpected refuses and what it left: the engine, the sound output, and after the second
    // run any thread that was not there before it. The first run lets Mesa and SDL make the
    // threads they keep for the process (Mesa leaves some unnamed, as ours are). A thread
    // just joined may show a moment longer: only one that stays counts.
    std::string LeftBehind(const std::string& aWayOut, const std::function<void()>& aSetUp,
                           const std::function<bool(const std::string&)>& anExpected)
    {
        std::string left;
        for (const bool second : {false, true})
        {
            const std::string run = aWayOut + (second ? ", second run: " : ", first run: ");
            const std::map<std::string, std::string> before = Threads();
            aSetUp();
            const std::string thrown = ThrownBy("scene.ksc");
            if (!anExpected(thrown))
                left += run + "threw \"" + thrown + "\"\n";
            std::map<std::string, std::string> added;
            const auto noneAdded = [&] {
                added.clear();
                for (const auto& thread : Threads())
                    if (before.count(thread.first) == 0 || before.at(thread.first) != thread.second)
                        added.insert(thread);
                return added.empty();
            };
            if (second && !KilnTest::PollUntil([] {}, noneAdded))
                for (const auto& [id, name] : added)
                    left += run + "thread " + id + " (" + name + ")\n";
            // Whatever is left goes, so that every run starts alike.
            left += Kiln::Engine::GetInstance() != nullptr ? run + "the engine\n" : "";
            left += Kiln::AudioOut::GetInstance() != nullptr ? run + "the sound output\n" : "";
            Kiln::Engine::DestroyInstance();
            delete Kiln::AudioOut::GetInstance();
        }
        return left;
    }

    fs::path theGameAssets;

    // Go on content refused during the run, on a failed start and after a quit during the
    // splash screen: what each leaves behind, and any throw other than its own.
    std::string LeftBehindByEveryWayOut()
    {
        std::string left;
        {
            // A main page's button cut short, in a copy of the game's scenes and definitions.
            KilnTest::UniqueTempFolder assets("go");
            const fs::path game = Plat::Runtime::ExecutableDirectory() / "assets" / "game";
            fs::copy(game / "scenes", assets / "scenes", fs::copy_options::recursive);
            fs::copy(game / "objectdefinitions", assets / "objectdefinitions", fs::copy_options::recursive);
            const fs::path broken = assets.WriteFile("scenes/mainmenu.ksc.leveldata/1a2b3c4d-0000-4000-8000-0000000000b3",
                                                     R"({"name": "Broken", "object-definition": "Button", "properties": [)");
            theGameAssets = assets.GetPath();
            Kiln::impl::gGameAssetsPathSource = [] { return theGameAssets; };
            left += LeftBehind("broken content", [] {}, [&](const std::string& aThrown) { return aThrown.find(broken.string()) != std::string::npos; });
            Kiln::impl::gGameAssetsPathSource = nullptr;
        }
        Plat::Gpu::SetAdapterEnumerator([] { return std::vector<Plat::Gpu::AdapterDesc>{}; });
        left += LeftBehind("failed start", [] {}, [](const std::string& aThrown) {
            return aThrown == "the engine did not start: the graphics device could not be made";
        });
        Plat::Gpu::SetAdapterEnumerator({});
        // The quit comes while a sound decodes that ends only when told to: the run neither
        // waits for it (the alarm would end the process) nor names it.
        TestSupport::HoldJumpUntilDecodingStops(true);
        alarm(120);
        testing::internal::CaptureStderr();
        left += LeftBehind("quit during the splash screen", [] { W::PostQuitMessage(0); }, [](const std::string& aThrown) { return aThrown.empty(); });
        const std::string lines = testing::internal::GetCapturedStderr();
        left += lines.find("Sound \"") != std::string::npos ? "quit during the splash screen: a sound named\n" + lines : "";
        alarm(0);
        TestSupport::HoldJumpUntilDecodingStops(false);
        return left;
    }
}

TEST(Go, TheWindowIsBorderlessAndTheDesktopsSizeWhereverTheDesktopLiesWithOnlyTheFileWatcherAndAHookThatQuitsOnWmDestroy)
{
    // A primary display right of another, one left of and above the origin, and one at it.
    const std::pair<W::Rect, Kiln::Vector2<uint32_t>> cases[] = {
        {{1920, 0, 3840, 1080}, {1920, 1080}}, {{-1280, -200, 0, 520}, {1280, 720}}, {{0, 0, 1024, 600}, {1024, 600}}};
    for (const auto& [desktop, size] : cases)
    {
        Kiln::EngineConfiguration config;
        config.myWindowSize = config.myRenderSize = {800, 450};
        config.myBorderless = false;
        config.myDebugFeatures = Kiln::DebugFeature::Fps;
        ConfigureForTheDesktop(config, desktop);
        EXPECT_EQ(config.myWindowSize, size) << desktop.left;
        EXPECT_EQ(config.myWindowPosition, Kiln::Vector2<int32_t>(desktop.left, desktop.top)) << "on the desktop's display";
        EXPECT_EQ(config.myRenderSize, size) << desktop.left;
        EXPECT_TRUE(config.myBorderless);
        EXPECT_EQ(config.myDebugFeatures, Kiln::DebugFeature::Filewatcher);
        // Go's hook: it always returns 0 and posts the quit message on WM_DESTROY only.
        KilnTest::TakeQuit();
        ASSERT_TRUE(config.myWinProcCallback);
        EXPECT_EQ(config.myWinProcCallback(nullptr, W::WM_KEYDOWN, 'A', 0), 0);
        EXPECT_EQ(config.myWinProcCallback(nullptr, W::WM_CLOSE, 0, 0), 0);
        EXPECT_FALSE(KilnTest::TakeQuit());
        EXPECT_EQ(config.myWinProcCallback(nullptr, W::WM_DESTROY, 0, 0), 0);
        EXPECT_TRUE(KilnTest::TakeQuit());
    }
}

TEST(Go, TheSettingsLoadPutsBackTheAssertionHandlerItFound)
{
    KilnTest::ScopedEngine engine; // already running: Go's own start fails right after the settings load
    ASSERT_TRUE(engine.Started());
    Kiln::Engine* const running = Kiln::Engine::GetInstance();
    int reports = 0;
    const auto previous = Plat::Runtime::SetAssertionHandler([&](const Plat::Runtime::AssertionReport&) { ++reports; });
    EXPECT_EQ(ThrownBy<EngineStartFailure>("scene.ksc"), "the engine did not start: an engine is already running");
    EXPECT_EQ(Kiln::Engine::GetInstance(), running) << "the running engine is its owner's";
    KILN_ASSERT(reports < 0);
    Plat::Runtime::SetAssertionHandler(previous);
    EXPECT_EQ(reports, 1) << "the caller's handler no longer listens";
}

TEST(Go, EveryWayOutLeavesNoEngineNoSoundOutputAndNoThreadOfOurs)
{
    // Go is a process's whole run: it leaves the sound bank and the bindings as a run's end
    // would, so the runs go in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string left = LeftBehindByEveryWayOut();
            std::fprintf(stderr, "left behind:\n%s", left.c_str());
            std::exit(left.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "left behind:");
}

TEST(GoWindowMessageHook, ClosingTheWindowEndsTheEngineLoop)
{
    KilnTest::ScopedEngine engine([](Kiln::EngineConfiguration& aConfig) {
        aConfig.myWinProcCallback = [](Kiln::HWND aWindow, W::UINT aMessage, W::WPARAM aWParam, W::LPARAM aLParam) {
            return GoWindowMessageHook(aWindow, aMessage, aWParam, aLParam);
        };
    });
    ASSERT_TRUE(engine.Started());
    int frames = 0;
    while (engine->BeginFrame())
    {
        engine->EndFrame();
        if (++frames == 3)
            W::PostMessage(engine.Window(), W::WM_CLOSE, 0, 0);
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(W::IsWindow(engine.Window()));
    EXPECT_FALSE(engine->BeginFrame());
}

TEST(Timer, DeltaIsZeroBeforeTheFirstUpdateThenTheLastFramesLength)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration aDuration) { return std::chrono::duration<double>(aDuration).count(); };

    Timer timer;
    EXPECT_EQ(timer.GetDeltaTime(), 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto firstBefore = Clock::now();
    timer.Update();
    const auto firstAfter = Clock::now();
    EXPECT_GE(timer.GetDeltaTime(), 0.019f);

    // The next delta spans the two updates only, not the time since construction:
    // bracketed by clock reads taken around both calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto secondBefore = Clock::now();
    timer.Update();
    const auto secondAfter = Clock::now();
    EXPECT_GE(timer.GetDeltaTime(), seconds(secondBefore - firstAfter) - 1e-6);
    EXPECT_LE(timer.GetDeltaTime(), seconds(secondAfter - firstBefore) + 1e-6);
}
