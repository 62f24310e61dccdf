/*
 * Runs the game's top-level state machine. Each frame, RunFrame records the state that input will
 * be judged against and pumps the input mapper. UpdateState then runs the screen for myState: the
 * splash screen, menus, cutscenes, the world or the step to the next level. Start-up loading runs
 * in time-sliced steps during the splash screen and is finished before any other screen runs.
 * Input reaches OnInput through the listener added in InitializeInput and is routed by state.
 * Handlers write myState directly, and UpdateState acts on the new state from the next frame on.
 */
#include "GameManager.h"

#include "AnimationLibrary.h"
#include "Cutscene.h"
#include "GameWorld.h"
#include "InputMapper.h"
#include "Levels.h"
#include "MenuButton.h"
#include "MenuManager.h"
#include "Message.h"
#include "PostMaster.h"
#include "SceneLoader.h"
#include "Sound.h"
#include "Splashscreen.h"
#include "StartupLoader.h"
#include "Timer.h"

#include "forge/engine/Engine.h"
#include "forge/scene/GameAssetsRoot.h"
#include "forge/text/TextService.h"
#include "forge/texture/TextureManager.h"

#include "Platform/runtime/Paths.h"

#include "Platform/runtime/Assert.h"
#include "Platform/runtime/Console.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <utility>
#include <variant>
#include <vector>

namespace
{
    // Start-up's share of a splash frame: read-ahead textures made, then steps run for
    // this long (a frame of the splash stays well under 33 ms).
    constexpr size_t STARTUP_BYTES_PER_FRAME = size_t(4) << 20;
    // Example: each splash frame gives start-up a budget of 4 MiB of textures and 8 ms of steps.
    constexpr double STARTUP_SECONDS_PER_FRAME = 0.008;

    // The game's bindings, in the order they are added: a code bound to several actions
    // raises them in this order (Esc: Back, then Pause).
    const std::pair<uint32_t, uint32_t> theBindings[] = {
        {104, Action::Move},
        {38, Action::Up},        {87, Action::Up},        {88, Action::Up},
        {40, Action::Down},      {83, Action::Down},      {89, Action::Down},
        {37, Action::Left},      {65, Action::Left},      {90, Action::Left},
        {39, Action::Right},     {68, Action::Right},     {91, Action::Right},
        {32, Action::Jump},      {38, Action::Jump},      {87, Action::Jump},      {88, Action::Jump},     {98, Action::Jump},
        {16, Action::Dash},      {17, Action::Dash},      {100, Action::Dash},
        {13, Action::Interact},  {69, Action::Interact},  {101, Action::Interact},
        {13, Action::Select},    {32, Action::Select},    {69, Action::Select},    {98, Action::Select},
        {27, Action::Back},      {93, Action::Back},      {99, Action::Back},
        {27, Action::Pause},     {92, Action::Pause},
        {106, Action::InputDeviceChanged},
    };
    // Adding or removing a binding must also change this count.
    static_assert(std::size(theBindings) == 34);
}

GameManager::GameManager() = default;

GameManager::~GameManager()
{
    // The listener captures this, so it is removed before the manager goes. An id of 0 means Init
    // never added one.
    if (myInputListenerId != 0)
        InputMapper::GetInstance().RemoveInputEventListener(myInputListenerId);
}

void GameManager::Init(const char* aScenePath)
{
    // A null path is stored as an empty string.
    myLevelPath = aScenePath ? aScenePath : "";
    myMenuManager = std::make_unique<MenuManager>();
    myStartup = std::make_unique<StartupLoader>();
    // In the order these once loaded before the first frame, so their messages keep it.
    StartupLoader& startup = *myStartup;
    // Steps that use textures wait on this check for the textures read ahead in BeginRun.
    const auto texturesReady = [&startup] { return startup.TexturesReady(); };
    startup.Add([] { Sound::GetInstance().FinishInit(); }, [] { return Sound::GetInstance().IsDecoded(); });
    // The buttons' fonts, built on worker threads, kept for the run: a font no text holds is
    // made again for every button of every page.
    for (const uint32_t size : MenuButton::LABEL_SIZES)
        startup.Add([this, size] { myMenuFonts.emplace_back(MenuButton::LABEL_FONT, size, 0); },
                    [size] {
                        Kiln::Engine* engine = Kiln::Engine::GetInstance();
                        Kiln::TextService* text = engine ? engine->GetTextService() : nullptr;
                        // Without a text service there is nothing to wait for, so the step counts
                        // as ready.
                        return text == nullptr || text->IsFontReady(MenuButton::LABEL_FONT, size, 0);
                    });
    startup.Add(
        [this] {
            if (Kiln::Engine* engine = Kiln::Engine::GetInstance())
                myMenuManager->Init(*engine, "mainmenu");
        },
        texturesReady);
    // Each step loads the next controller, so one step is added per path in CONTROLLER_PATHS.
    for (size_t i = 0; i < std::size(AnimationLibrary::CONTROLLER_PATHS); ++i)
        startup.Add([] { AnimationLibrary::LoadNextController(); }, texturesReady);
    startup.Add([this] { std::cout << myLevelPath << std::flush; });
    InitializeInput();
}

void GameManager::AddBindings(InputMapper& aMapper)
{
    for (const auto& [code, action] : theBindings)
        aMapper.AddInputToEventMapping(code, action);
}

void GameManager::InitializeInput()
{
    InputMapper& mapper = InputMapper::GetInstance();
    AddBindings(mapper);
    // The id is kept so that the destructor can remove the listener.
    myInputListenerId = mapper.AddInputEventListener([this](const InputEvent& anEvent) { OnInput(anEvent); });
}

void GameManager::OnInput(const InputEvent& anEvent)
{
    // myInputFrameState is set before the mapper raises this frame's events. Once a handler
    // changes myState, the rest of that frame's events are dropped. Example: Esc raises Back and
    // then Pause. If Back leaves the pause page, the Pause that follows cannot act on the new
    // screen.
    if (myState != myInputFrameState)
        return;
    switch (myState)
    {
    case State::MainMenu:
    case State::Paused:
    case State::Options:
    case State::Credits:
        if (myMenuManager)
            myMenuManager->OnInput(anEvent, myState, *this);
        break;
    case State::IntroVideo:
        if (myIntroCutscene)
            myIntroCutscene->OnInputIntro(anEvent);
        break;
    case State::Playing:
    {
        // Only a press of Pause counts. A release, or a value that is not a bool, is ignored.
        const bool* pressed = std::get_if<bool>(&anEvent.value);
        if (pressed && *pressed && anEvent.action == Action::Pause)
            myState = State::Paused;
        break;
    }
    case State::LevelSelect:
        if (myMenuManager)
            myMenuManager->OnInput(anEvent, myState, *this);
        // The menu writes Playing when a level is chosen, and the world is built here from
        // myLevelPath.
        if (myState == State::Playing)
            CreateWorld();
        break;
    case State::OutroVideo:
        if (myOutroCutscene)
            myOutroCutscene->OnInputOutro(anEvent);
        break;
    default: break;
    }
}

void GameManager::Run()
{
    BeginRun();
    Timer timer;
    Kiln::Engine* engine = Kiln::Engine::GetInstance();
    // If the first frame cannot begin, no frame runs, but start-up is still finished below.
    if (engine && engine->BeginFrame())
    {
        for (;;)
        {
            const bool goOn = RunFrame(timer.GetDeltaTime());
            // EndFrame is called for the last frame too, before the loop stops.
            engine->EndFrame();
            if (!goOn)
                break;
            timer.Update();
            if (!engine->BeginFrame())
                break;
        }
    }
    // A run that ends during the splash screen still loads what start-up would have: the
    // same messages, and bad content is still refused. Only the sounds still decoding are
    // cut short, so that a quit is answered at once.
    Sound::GetInstance().StopDecoding();
    FinishStartup();
}

void GameManager::BeginRun()
{
    myState = State::Splashscreen;
    mySplashscreen = std::make_unique<Splashscreen>();
    mySplashscreen->Init();

    Kiln::Engine* engine = Kiln::Engine::GetInstance();
    // Without an engine or a start-up loader (Init not called), no fonts or textures are read
    // ahead.
    if (engine == nullptr || !myStartup)
        return;
    if (Kiln::TextService* text = engine->GetTextService())
        for (const uint32_t size : MenuButton::LABEL_SIZES)
            text->PrefetchFont(MenuButton::LABEL_FONT, size, 0);
    Kiln::TextureManager* textures = engine->GetTextureManager();
    if (textures == nullptr)
        return;
    // The scene folders the start-up steps read: every menu page and every controller.
    std::vector<std::string> folders;
    const auto addFolder = [&](const char* aScenePath) {
        // Example: a scene path becomes the assets folder joined with that path, plus
        // ".leveldata", with its case resolved on disk.
        std::filesystem::path folder = Kiln::impl::GetGameAssetsPath() / Plat::Runtime::ToPortableSeparators(aScenePath);
        folder += ".leveldata";
        folders.push_back(Plat::Runtime::ResolveCase(folder).string());
    };
    for (const char* page : MenuManager::PAGE_PATHS)
        addFolder(page);
    for (const char* controller : AnimationLibrary::CONTROLLER_PATHS)
        addFolder(controller);
    myStartup->PrefetchTextures(*textures, folders, {std::begin(SceneLoader::LOADING_SCREEN_TEXTURES), std::end(SceneLoader::LOADING_SCREEN_TEXTURES)});
}

void GameManager::FinishStartup()
{
    // The IsDone check lets this be called every frame once loading is done.
    if (myStartup && !myStartup->IsDone())
        myStartup->Finish();
}

bool GameManager::RunFrame(float aDeltaTime)
{
    // Only the splash screen plays while start-up loads; every other screen needs it done.
    if (myState != State::Splashscreen)
        FinishStartup();
    myInputFrameState = myState;
    InputMapper::GetInstance().Update();
    return UpdateState(aDeltaTime);
}

bool GameManager::UpdateState(float aDeltaTime)
{
    switch (myState)
    {
    case State::Splashscreen:
        KILN_ASSERT(mySplashscreen != nullptr);
        if (!mySplashscreen)
            break;
        mySplashscreen->Update(aDeltaTime, myState);
        mySplashscreen->Render();
        // The splash screen writes MainMenu when it ends.
        if (myState == State::MainMenu)
        {
            // The menu answers keys from the next frame on: all of it is there by then.
            FinishStartup();
            mySplashscreen.reset();
            PostMaster::Send(MessageType::MainTheme);
        }
        else if (myStartup)
        {
            // Otherwise loading continues for one more budgeted slice.
            myStartup->Update(STARTUP_BYTES_PER_FRAME, STARTUP_SECONDS_PER_FRAME);
        }
        break;
    case State::MainMenu:
    case State::LevelSelect:
    case State::Options:
    case State::Credits:
        if (myMenuManager)
            myMenuManager->Render();
        break;
    case State::IntroVideo: UpdateIntro(aDeltaTime); break;
    case State::Playing:
        if (myWorld)
        {
            myWorld->Update(aDeltaTime);
            myWorld->Render();
        }
        break;
    case State::Paused:
        // The frozen world behind the pause page.
        if (myWorld)
            myWorld->Render();
        if (myMenuManager)
            myMenuManager->Render();
        break;
    case State::Reserved: AnimationLibrary::GetInstance(); break;
    // NextLevel is only a passing state: LoadNextLevel always writes Playing, OutroVideo or
    // MainMenu.
    case State::NextLevel: LoadNextLevel(); break;
    case State::OutroVideo: UpdateOutro(aDeltaTime); break;
    // Returning false ends the loop in Run after this frame's EndFrame.
    case State::Quit: return false;
    default:
        std::printf("Game crashed! Catastrophic error. Need to force shutdown and restart program.\n");
        std::fflush(stdout);
        Plat::Runtime::PauseConsole();
        break;
    }
    return true;
}

void GameManager::UpdateIntro(float aDeltaTime)
{
    // The cutscene is made on the first IntroVideo frame, after the music is stopped.
    if (!myIntroCutscene)
    {
        PostMaster::Send(MessageType::StopMusic);
        myIntroCutscene = std::make_unique<Cutscene>();
        myIntroCutscene->InitIntro();
    }
    myIntroCutscene->UpdateIntro(aDeltaTime, myState);
    myIntroCutscene->Render();
    if (myState == State::Playing)
    {
        // After the intro, the first level is loaded and the menu is set to its pause page. The
        // cutscene is dropped so that a later intro starts afresh.
        myLevelPath = Levels::First().myPath;
        CreateWorld();
        if (myMenuManager)
            myMenuManager->OpenPauseMenu();
        myIntroCutscene.reset();
    }
}

void GameManager::UpdateOutro(float aDeltaTime)
{
    if (!myOutroCutscene)
    {
        // The world is released when the outro begins.
        myWorld.reset();
        myOutroCutscene = std::make_unique<Cutscene>();
        myOutroCutscene->InitOutro();
    }
    myOutroCutscene->UpdateOutro(aDeltaTime, myState);
    myOutroCutscene->Render();
    if (myState == State::MainMenu)
    {
        if (myMenuManager)
            myMenuManager->OpenMainMenu();
        myOutroCutscene.reset();
    }
}

void GameManager::LoadNextLevel()
{
    // The path is copied because myLevelPath is replaced with the next level's path.
    const std::string finished = myLevelPath;
    myWorld.reset();

    const Levels::Level* level = Levels::Find(finished);
    // A path that no level matches returns to the main menu without stopping the music.
    if (level == nullptr)
    {
        myState = State::MainMenu;
        return;
    }
    PostMaster::Send(MessageType::StopMusic);
    const Levels::Level* next = Levels::Next(*level);
    // After the last level the outro plays. The music has already been stopped above.
    if (next == nullptr)
    {
        myState = State::OutroVideo;
        return;
    }
    myLevelPath = next->myPath;
    CreateWorld();
    myState = State::Playing;
}

void GameManager::CreateWorld()
{
    // A world left behind by the pause page's "3. Back" goes first.
    myWorld.reset();
    // Init receives myState by reference and may change it.
    myWorld = std::make_unique<GameWorld>();
    myWorld->Init(myLevelPath.c_str(), myState);
}
