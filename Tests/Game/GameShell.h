/*
 * Builds each test's game on its own engine and temporary assets, then lets the test step the real
 * GameManager one frame at a time. SetUp writes the pages, the hero definition and the levels
 * before the manager is created and initialised, because Init reads those files. TearDown undoes
 * this in reverse order. Keys pass through the window message path into a Kiln::InputManager. Both
 * the InputMapper and the global gInputManager point at that input manager, so the game sees a key
 * the next time Frame runs. MessageLog records bus traffic, and GameManagerTestAccess exposes the
 * manager's state, its owned screens and its single-frame entry points.
 */
#pragma once
// A started engine (320 x 200), the game's menu pages and levels of one hero in a game
// assets folder of the test's own, the sound bank, and a game manager driven frame by frame
// with keys fed to the input mapper through a real input manager.
#include "MenuPages.h"
#include "PlayerTestContent.h"

#include "AnimationLibrary.h"
#include "Go.h"
#include "Cutscene.h"
#include "GameManager.h"
#include "GameWorld.h"
#include "InputMapper.h"
#include "MenuManager.h"
#include "Player.h"
#include "Sound.h"
#include "Splashscreen.h"
#include "TestBus.h"

#include "forge/audio/AudioOut.h"
#include "forge/engine/Engine.h"
#include "forge/input/InputManager.h"
#include "forge/settings/Settings.h"

#include "Platform/runtime/Paths.h"
#include "Platform/window/Messages.h"
#include "Support/ScopedEngine.h"
#include "Support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Reaches into the manager to drive single frames and look at what it holds.
class GameManagerTestAccess
{
public:
    // Every accessor returns the manager's own member, either by reference or as a non-owning
    // pointer. What it returns is valid only while that manager exists, and it reflects changes
    // made by later frames.
    static State& StateOf(GameManager& aManager) { return aManager.myState; }
    static GameWorld* World(GameManager& aManager) { return aManager.myWorld.get(); }
    static MenuManager* Menus(GameManager& aManager) { return aManager.myMenuManager.get(); }
    static Splashscreen* Splash(GameManager& aManager) { return aManager.mySplashscreen.get(); }
    static Cutscene* Intro(GameManager& aManager) { return aManager.myIntroCutscene.get(); }
    static Cutscene* Outro(GameManager& aManager) { return aManager.myOutroCutscene.get(); }
    static void BeginRun(GameManager& aManager) { aManager.BeginRun(); }
    // Returns the manager's own result for the frame; Frame passes it on as the signal to keep
    // going.
    static bool RunFrame(GameManager& aManager, float aDeltaTime) { return aManager.RunFrame(aDeltaTime); }
};

namespace GameTest
{
    // Records the messages of the types the screens and menus send.
    class MessageLog : public Subscriber
    {
    public:
        struct Entry
        {
            MessageType type;
            std::string text;
            float value;
        };

        void Receive(const Message& aMessage) override
        {
            // A message without text is stored with an empty string, so Entry::text never holds
            // null and entries can be compared by value.
            myEntries.push_back({aMessage.type, aMessage.text ? aMessage.text : "", aMessage.value});
        }

        // Only the types, in arrival order, so a test can compare a whole sequence with one
        // equality check.
        std::vector<MessageType> Types() const
        {
            std::vector<MessageType> types;
            for (const Entry& entry : myEntries)
                types.push_back(entry.type);
            return types;
        }
        void Clear() { myEntries.clear(); }

        std::vector<Entry> myEntries;

    private:
        // Kept as a member constructed with this, so the subscription lasts exactly as long as the
        // log; the range arguments are passed as given.
        TestBus::Subscription mySubscription{this, TestBus::Types(19, 28)};
    };

    // Sends on the test bus; aValue defaults to 0 for messages that carry no amount.
    inline void Send(MessageType aType, float aValue = 0.0f) { TestBus::Send(aType, aValue); }

    // Channels of the sound bank's clip loaded from aPath.
    inline size_t ChannelsOf(const char* aPath)
    {
        // Returns 0 when there is no audio output. It also returns 0 when the path, resolved
        // against the asset root, matches no loaded sample, since FindSample's 0 is treated as not
        // found.
        Kiln::AudioOut* out = Kiln::AudioOut::GetInstance();
        if (!out)
            return 0;
        const uint32_t sample = out->FindSample(Kiln::Settings::ResolveAssetPath(aPath));
        return sample ? out->GetChannels(static_cast<int32_t>(sample)).size() : 0;
    }

    // Virtual-key codes.
    enum Key : uint32_t
    {
        Enter = 13,
        Esc = 27,
        Space = 32,
        Left = 37,
        Up = 38,
        Right = 39,
        Down = 40,
    };

    class GameShellTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Loaded before the engine is started below.
            TestSupport::LoadGameSoundBank();
            // The game's window hook, feeding the test's input manager once it exists.
            myEngine = std::make_unique<KilnTest::ScopedEngine>([](Kiln::EngineConfiguration& aConfig) {
                aConfig.myWinProcCallback = [](Kiln::HWND aWindow, Plat::Window::UINT aMessage, Plat::Window::WPARAM aWParam,
                                               Plat::Window::LPARAM aLParam) {
                    return GoWindowMessageHook(aWindow, aMessage, aWParam, aLParam);
                };
            });
            // On failure the rest of SetUp is skipped and gtest does not run the test body.
            ASSERT_TRUE(myEngine->Started());
            // The library loads once per process; from the shipped tree, not this test's.
            AnimationLibrary::GetInstance();
            myAssets = std::make_unique<MenuAssets>();
            myAssets->WriteGamePages();
            // A hero in each level (a level without one ends the game), with its own controllers.
            myControllers.Install(Player::CONTROLLER_PATH, PlayerTest::PlayerController(nullptr));
            for (const char* effect : {"animations\\controllers\\A_Dash_VFX.ksc", "animations\\controllers\\A_Damage_Dash_VFX.ksc",
                                       "animations\\controllers\\A_Land_VFX.ksc"})
                myControllers.Install(effect, PlayerTest::EffectController());
            // Every float tuning is 1.0 and every ability flag is false; only the camera offset
            // has a shaped value.
            std::vector<nlohmann::json> player{DefinitionKey("Camera Offset", "Float3", nlohmann::json::array({0, 150, -1300}))};
            for (const char* name : {"Ground Acceleration", "Air Acceleration", "Dash Velocity Impulse", "Jump Velocity Impulse", "Ground Dampening",
                                     "Air Dampening", "Dash Dampening", "Gravity Acceleration", "Walkable Angle", "Minimum Dash Velocity",
                                     "Coyote Time Duration", "Camera Anchor Dampening", "View Leading Scale", "Camera Swing Speed",
                                     "Camera Swing Radius"})
                player.push_back(DefinitionKey(name, "Float", 1.0));
            for (const char* name : {"DoubleJump", "Dash", "DashAttack"})
                player.push_back(DefinitionKey(name, "Bool", false));
            WriteDefinition("KOB_Player", player);
            // Each level gets object number 1. The guid repeats, but each level has its own
            // leveldata folder, so the files do not collide.
            for (const char* level : {"levels\\Level1.ksc", "levels\\Level2.ksc", "levels\\Level3.ksc", "levels\\Level_Outro.ksc"})
                WriteObject(level, 1, "Hero", "KOB_Player");
            ResetSound();

            // Mappings left by an earlier test are cleared before the new input manager is
            // attached. gInputManager is set before the manager is created, so the window hook can
            // reach input from the first frame.
            InputMapper::GetInstance().ClearInputToEventMappings();
            myInput = std::make_unique<Kiln::InputManager>(myEngine->Window());
            InputMapper::GetInstance().SetInputManagers(myInput.get(), nullptr);
            gInputManager = myInput.get();
            myManager = std::make_unique<GameManager>();
            // Must come after all the files above exist, because Init loads from the assets
            // folder.
            myManager->Init("scene.ksc");
        }

        void TearDown() override
        {
            // Reverse of SetUp: the manager goes first, while the input manager it may still use
            // is alive. The mapper is detached before that input manager is destroyed, and the
            // engine goes last.
            myManager.reset();
            InputMapper::GetInstance().SetInputManagers(nullptr, nullptr);
            InputMapper::GetInstance().ClearInputToEventMappings();
            gInputManager = nullptr;
            myInput.reset();
            ResetSound();
            myAssets.reset();
            myEngine.reset();
        }

        // Stops the music and both video sounds and puts both volumes back at 0.5. This keeps one
        // test's sound changes from carrying over to the next test that shares the Sound
        // singleton.
        static void ResetSound()
        {
            Send(MessageType::StopMusic);
            Sound::GetInstance().StopIntroVideoSound();
            Sound::GetInstance().StopOutroVideoSound();
            Send(MessageType::MusicVolume, 0.5f);
            Send(MessageType::SfxVolume, 0.5f);
        }

        static nlohmann::json DefinitionKey(const std::string& aName, const std::string& aType, const nlohmann::json& aValue)
        {
            // Keys are per instance and not dynamic, so a level object can override any of them.
            return {{"name", aName}, {"type", aType}, {"value", aValue}, {"is-dynamic", false}, {"is-per-instance", true}};
        }

        void WriteDefinition(const std::string& aName, const std::vector<nlohmann::json>& someKeys) const
        {
            Write("objectdefinitions/" + aName + ".kob", nlohmann::json{{"parent-object-definition", ""}, {"properties", someKeys}});
        }

        void WriteObject(const std::string& aLevel, int aNumber, const std::string& aName, const std::string& aDefinition,
                         const nlohmann::json& someProperties = nlohmann::json::array()) const
        {
            char guid[40];
            // The fixed prefix is 24 characters and the number is padded to 12 digits, which makes
            // 37 with the terminator and fits the 40-byte buffer. aNumber 1 gives a guid ending in
            // 000000000001.
            std::snprintf(guid, sizeof guid, "1e7e1000-0000-4000-8000-%012d", aNumber);
            // The object file goes in a folder named after the level path with portable separators
            // plus ".leveldata", one file per guid.
            Write(Plat::Runtime::ToPortableSeparators(aLevel) + ".leveldata/" + guid, {{"name", aName}, {"object-definition", aDefinition},
                  {"translation", {0, 0, 0}}, {"rotation", {0, 0, 0}}, {"scale", {1, 1, 1}}, {"properties", someProperties}});
        }

        void Write(const std::string& aRelativePath, const nlohmann::json& aDocument) const
        {
            const std::filesystem::path file = myAssets->Root() / aRelativePath;
            std::filesystem::create_directories(file.parent_path());
            // Parent folders are created first. The temporary stream is flushed and closed at the
            // end of the statement, so the file is complete before anything reads it. dump(1)
            // indents by one space.
            std::ofstream(file) << aDocument.dump(1);
        }

        State& CurrentState() { return GameManagerTestAccess::StateOf(*myManager); }
        MenuManager& Menus() { return *GameManagerTestAccess::Menus(*myManager); }

        // One frame as the manager's loop runs it; false once the game quits.
        bool Frame(float aDeltaTime = 0.016f)
        {
            // The back buffer is read between RunFrame and EndFrame, so myLastFrame holds exactly
            // what this frame drew.
            EXPECT_TRUE((*myEngine)->BeginFrame());
            const bool goOn = GameManagerTestAccess::RunFrame(*myManager, aDeltaTime);
            myLastFrame = myEngine->ReadBackBuffer();
            (*myEngine)->EndFrame();
            return goOn;
        }

        // lParam is 0, so only the key code reaches UpdateEvents.
        void KeyDown(uint32_t aKey) { myInput->UpdateEvents(Plat::Window::WM_KEYDOWN, aKey, 0); }
        void KeyUp(uint32_t aKey) { myInput->UpdateEvents(Plat::Window::WM_KEYUP, aKey, 0); }

        // Press in one frame, release in the next.
        bool Press(uint32_t aKey, float aDeltaTime = 0.016f)
        {
            // The release frame runs even if the press frame ended the game, because it is
            // evaluated before goOn. The result is false if either frame returned false.
            KeyDown(aKey);
            const bool goOn = Frame(aDeltaTime);
            KeyUp(aKey);
            return Frame(aDeltaTime) && goOn;
        }

        // Frames of aStep seconds until aSeconds have passed.
        void Advance(float aSeconds, float aStep = 0.25f)
        {
            // The time accumulates in float. Advance(10.0f, 0.5f) runs 20 frames and the default
            // 0.25 step over 1 second runs 4, both exact, but a step like 0.1 can round into one
            // extra frame.
            for (float t = 0.0f; t < aSeconds; t += aStep)
                Frame(aStep);
        }

        // Splash screen through to the main menu.
        void StartAtMainMenu()
        {
            // A zero-length first frame, then 20 frames of 0.5 seconds. The ASSERT only returns
            // from this helper, so a caller that goes on must check HasFatalFailure itself.
            GameManagerTestAccess::BeginRun(*myManager);
            Frame(0.0f);
            Advance(10.0f, 0.5f);
            ASSERT_EQ(CurrentState(), State::MainMenu);
        }

        // From the main menu: Down aIndex times, then Enter.
        void ChooseMainMenuButton(int aIndex)
        {
            // Each Press takes two frames, so aIndex 2 runs six frames in all.
            for (int i = 0; i < aIndex; ++i)
                Press(Down);
            Press(Enter);
        }

        // The back-buffer pixel (B, G, R, A) at client coordinates x right, y down.
        const uint8_t* Pixel(int aX, int aY) const { return &myLastFrame[static_cast<size_t>((aY * 320 + aX) * 4)]; }

        std::unique_ptr<KilnTest::ScopedEngine> myEngine;
        std::unique_ptr<MenuAssets> myAssets;
        std::unique_ptr<Kiln::InputManager> myInput;
        std::unique_ptr<GameManager> myManager;
        std::vector<uint8_t> myLastFrame;
        // Not reset in TearDown; it is destroyed with the fixture, after the engine is already
        // gone.
        PlayerTest::ControllerOverride myControllers;
    };
}
