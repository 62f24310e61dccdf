#include "Go.h"

#include "GameManager.h"
#include "InputMapper.h"
#include "ParticleRegistry.h"
#include "Sound.h"
#include "Splashscreen.h"

#include "forge/audio/AudioOut.h"
#include "forge/engine/Engine.h"
#include "forge/input/InputManager.h"
#include "forge/input/XInput.h"
#include "forge/settings/Settings.h"

#include "Platform/runtime/Assert.h"
#include "Platform/window/Desktop.h"
#include "Platform/window/MessageQueue.h"
#include "Platform/window/Window.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace W = Plat::Window;

Kiln::InputManager* gInputManager = nullptr;

W::LRESULT GoWindowMessageHook(Kiln::HWND /*aWindow*/, W::UINT aMessage, W::WPARAM aWParam, W::LPARAM aLParam)
{
    // Every message goes to the input manager first, once it exists; WM_DESTROY is only
    // acted on when the input manager did not use it.
    const bool used = gInputManager && gInputManager->UpdateEvents(aMessage, aWParam, aLParam);
    if (!used && aMessage == W::WM_DESTROY)
        W::PostQuitMessage(0);
    return 0;
}

void ConfigureForTheDesktop(Kiln::EngineConfiguration& aConfig, const W::Rect& aDesktop)
{
    // The desktop's size, not its far corner: a primary display may lie right of or below
    // the screen origin.
    const auto extent = [](int32_t aLow, int32_t aHigh) {
        return static_cast<uint32_t>(std::max<int64_t>(0, int64_t{aHigh} - aLow));
    };
    aConfig.myWindowSize = {extent(aDesktop.left, aDesktop.right), extent(aDesktop.top, aDesktop.bottom)};
    aConfig.myWindowPosition = {aDesktop.left, aDesktop.top};
    aConfig.myRenderSize = aConfig.myWindowSize;
    aConfig.myBorderless = true;
    aConfig.myWinProcCallback = [](Kiln::HWND aWindow, W::UINT aMessage, W::WPARAM aWParam, W::LPARAM aLParam) {
        return GoWindowMessageHook(aWindow, aMessage, aWParam, aLParam);
    };
    aConfig.myDebugFeatures = Kiln::DebugFeature::Filewatcher;
}

void Go(const char* aScenePath)
{
    bool loaded = false;
    {
        // The settings' own assertion is held back: the exception below is the one line.
        struct QuietAssertions
        {
            QuietAssertions() : myPrevious(Plat::Runtime::SetAssertionHandler([](const Plat::Runtime::AssertionReport&) {})) {}
            ~QuietAssertions() { Plat::Runtime::SetAssertionHandler(std::move(myPrevious)); }
            Plat::Runtime::AssertionHandler myPrevious;
        } quiet;
        loaded = Kiln::LoadSettings("Game.json");
    }
    if (!loaded)
    {
        const std::filesystem::path file = Kiln::Settings::ExecutableDirectory() / "settings" / "Game.json";
        throw std::runtime_error("settings file \"" + file.string() + "\" could not be opened");
    }
    // Without its assets and shaders the game could only fail later, less clearly.
    Kiln::Settings::CheckGameFolders();

    W::Rect desktop;
    W::GetWindowRect(W::GetDesktopWindow(), desktop);
    ConfigureForTheDesktop(Kiln::Settings::EngineConfiguration(), desktop);
    // The splash's first frame shows the logo: it is read and made while the engine starts.
    Kiln::Settings::EngineConfiguration().myFirstFrameTextures = {Splashscreen::LOGO_PATH};

    // An engine already running is left to its owner. Start would refuse it without a
    // reason: that engine's own start failure speaks of its start, not of this one.
    if (Kiln::Engine::GetInstance() != nullptr)
        throw EngineStartFailure("the engine did not start: an engine is already running");
    // A failed start leaves its engine in place, holding the reason: it goes here, with any
    // worker thread it began (the splash logo's read).
    if (!Kiln::Engine::Start())
    {
        const std::string reason = Kiln::Engine::GetInstance()->GetStartFailure();
        Kiln::Engine::DestroyInstance();
        throw EngineStartFailure("the engine did not start: " + reason);
    }

    // The engine goes on every way out of this run, a refusal thrown anywhere included: its
    // worker threads (texture reads, font builds, the file watcher) are stopped and joined
    // while everything they use still exists. The readers outlive it, as the window's last
    // messages reach the input manager.
    std::optional<Kiln::InputManager> inputManager;
    Kiln::XInput gamepadReader;
    struct EngineShutdown
    {
        ~EngineShutdown()
        {
            Kiln::Engine::DestroyInstance();
            // The sound output goes too: its device's mixing thread is joined, not left to
            // run into the process's exit. Nothing plays after this run.
            delete Kiln::AudioOut::GetInstance();
            // Both readers end with this frame; nothing may reach them afterwards.
            gInputManager = nullptr;
            InputMapper::GetInstance().SetInputManagers(nullptr, nullptr);
        }
    } shutdown;

    Kiln::Engine* engine = Kiln::Engine::GetInstance();

    // Both readers keep their addresses for the whole run: the mapper and the hook hold them.
    inputManager.emplace(*engine->GetHWND());
    inputManager->HideCursor();
    gamepadReader.SetDeadZones(0.05f, 0.02f);
    InputMapper::GetInstance().SetInputManagers(&*inputManager, &gamepadReader);
    gInputManager = &*inputManager;

    // The clips decode from here on; the game manager loads them behind the splash screen.
    // A run that ends before that stops the decoding and waits for it before the sound
    // output goes.
    Sound::GetInstance().BeginInit();
    struct DecodingGuard
    {
        ~DecodingGuard()
        {
            Sound::GetInstance().StopDecoding();
            Sound::GetInstance().WaitForDecoding();
        }
    } decoding;
    engine->SetClearColor(Kiln::Color(0.0f, 0.0f, 0.0f, 0.0f));
    ParticleRegistry::GetInstance();

    GameManager gameManager;
    gameManager.Init(aScenePath);
    gameManager.Run();
}
