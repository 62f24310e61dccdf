/*
 * Gives each player test a fresh fixture on top of one engine kept for the whole suite.
 * SetUpTestSuite builds the engine once. SetUp checks that it started and installs the controller
 * scenes. TearDown drops the player and empties the particle registry singleton. Tests must call
 * MakePlayer before Press, Tap, Step or Run, since those dereference the player. The
 * CollisionManager stores each collider by address, so boxes, enemies and the player sit behind
 * unique_ptr to keep those addresses fixed. MessageLog subscribes itself to the test bus when it
 * is built, so each fixture records messages from its own start.
 */
#pragma once
// A small level for the player's tests: an engine (for the hurt shader and textures), the
// player's controller scenes (PlayerTestContent.h) installed for the test's length,
// solid boxes and enemies in a collision manager, and a log of the messages the player
// posts. A frame runs the world's order: player, particles, collision pass, camera.
#include "CollisionBox.h"
#include "CollisionManager.h"
#include "CustomCamera.h"
#include "Enemy.h"
#include "InputEvent.h"
#include "ParticleRegistry.h"
#include "Player.h"
#include "PlayerTestContent.h"
#include "TestBus.h"

#include "Support/ScopedEngine.h"

#include "forge/scene/ObjectDefinitionManager.h"
#include "forge/settings/Settings.h"
#include "forge/stringRegistry/StringRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PlayerTest
{
    // The tuning of the shipped "KOB_Player" definition, read from the game's assets.
    inline PlayerConfiguration ShippedTuning(Kiln::Vector3<float> aPosition = {0.0f, 50.0f, 0.0f})
    {
        // A fresh manager on each call loads the definitions under the game's asset path, so the
        // values come from the files on disk.
        Kiln::ObjectDefinitionManager definitions;
        definitions.LoadDefinitions(Kiln::Settings::GameAssetsPath().string().c_str());
        const Kiln::ObjectDefinition* player = definitions.GetObjectDefinition(Kiln::StringRegistry::RegisterOrGetString("KOB_Player"));
        PlayerConfiguration c;
        c.myPosition = aPosition;
        // Without the definition, the test records a non-fatal failure and goes on with the
        // configuration's own defaults plus the given position.
        if (player == nullptr)
        {
            ADD_FAILURE() << "no shipped player definition in " << Kiln::Settings::GameAssetsPath();
            return c;
        }
        using C = PlayerConfiguration;
        // Each entry pairs a property name in the definition with the float member it fills, so
        // one loop handles all eleven fields through pointers to members.
        const std::pair<const char*, float C::*> keys[] = {
            {"Ground Acceleration", &C::myGroundAcceleration},     {"Air Acceleration", &C::myAirAcceleration},
            {"Dash Velocity Impulse", &C::myDashVelocityImpulse},  {"Jump Velocity Impulse", &C::myJumpVelocityImpulse},
            {"Ground Dampening", &C::myGroundDampening},           {"Air Dampening", &C::myAirDampening},
            {"Dash Dampening", &C::myDashDampening},               {"Gravity Acceleration", &C::myGravityAcceleration},
            {"Walkable Angle", &C::myWalkableAngle},               {"Minimum Dash Velocity", &C::myMinimumDashVelocity},
            {"Coyote Time Duration", &C::myCoyoteTimeDuration}};
        for (const auto& [key, member] : keys)
        {
            // A linear search by name; the names compare as std::string, so the match is exact and
            // case-sensitive.
            const auto found = std::find_if(player->myProperties.begin(), player->myProperties.end(),
                                            [&](const auto& aProperty) { return aProperty.myName.GetString() == std::string(key); });
            // A missing property records a failure and leaves that member at its default; the
            // remaining keys are still read.
            if (found == player->myProperties.end())
                ADD_FAILURE() << "the shipped player definition has no " << key;
            else
                c.*member = found->myValue.template GetValue<float>();
        }
        return c;
    }

    // An enemy that stands still: kind 1 hurts, kind 2 (the hands) kills.
    class StandingEnemy : public Enemy
    {
    public:
        explicit StandingEnemy(uint32_t aKind) { myEnemyType = aKind; }
        void Init(const EnemyConfig& aConfig) override
        {
            myPosition = aConfig.myPosition;
            // The collider is placed once, at the configured x and y. Update does nothing, so
            // moving the enemy later means moving its collider by hand as well.
            myCollider.Init(this, {myPosition.x, myPosition.y}, aConfig.myBoxSize);
            SetCollisionLayer(CollisionLayer::Enemy);
            SetCollisionMask(CollisionLayer::Player);
        }
        void Update(float) override {}
        void OnCollision(ColliderPossessor& anOther, const Kiln::Vector2<float>& aPush, float aDeltaTime) override
        {
            // The push arrives as seen from this enemy; negating it hands the other possessor the
            // opposite vector through its enemy-contact handler.
            anOther.OnCollisionWithEnemy(*this, -aPush, aDeltaTime);
        }
        // Zero size takes the enemy out of later contacts while it stays registered with the
        // manager; the tests call it right after a hit so that only one hit lands.
        void SwitchOff() { myCollider.SetSize(0.0f, 0.0f); }
    };

    // Every message of the watched types, in order; footstep messages only when they change.
    class MessageLog : public Subscriber
    {
    public:
        void Receive(const Message& aMessage) override
        {
            // myLastFootsteps changes only on footstep messages, so a repeat is dropped even when
            // other messages came between: Start, Jump, Start logs Start, Jump.
            const bool footsteps = aMessage.type == MessageType::FootstepsStart || aMessage.type == MessageType::FootstepsStop;
            if (footsteps && myLastFootsteps == aMessage.type)
                return;
            if (footsteps)
                myLastFootsteps = aMessage.type;
            myTypes.push_back(aMessage.type);
        }
        size_t Count(MessageType aType) const { return static_cast<size_t>(std::ranges::count(myTypes, aType)); }
        std::vector<MessageType> myTypes;

    private:
        std::optional<MessageType> myLastFootsteps;
        // Declared last, so it is constructed after myTypes and myLastFootsteps, which Receive
        // writes, and destroyed before them. The list names eleven message types.
        TestBus::Subscription mySubscription{
            this,
            {MessageType::SaveState, MessageType::RestoreState, MessageType::Dash, MessageType::Jump, MessageType::Land,
             MessageType::DoubleJump, MessageType::PlayerDied, MessageType::PlayerHurt, MessageType::PlayerHealed,
             MessageType::FootstepsStart, MessageType::FootstepsStop}};
    };

    class PlayerWorld : public ::testing::Test
    {
    protected:
        // One sixtieth of a second is the default step; Run rounds durations to whole frames of
        // it.
        static constexpr float FRAME = 1.0f / 60.0f;

        static void SetUpTestSuite()
        {
            // Built once per test suite and deleted in TearDownTestSuite. The pointer is static,
            // so suites that run one after another reuse the same slot.
            theEngine = new KilnTest::ScopedEngine([](Kiln::EngineConfiguration& aConfig) {
                aConfig.myClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
            });
        }
        static void TearDownTestSuite()
        {
            delete theEngine;
            theEngine = nullptr;
        }

        void SetUp() override
        {
            // An ASSERT in SetUp stops the test before its body when the engine failed to start.
            ASSERT_TRUE(theEngine->Started());
            // mySheet is still null here, so the player's controller is built without a texture.
            myControllers.Install(Player::CONTROLLER_PATH, PlayerController(mySheet));
            // The three effect scenes are replaced with plain effect controllers for the test's
            // length.
            for (const char* effect : {"animations\\controllers\\A_Dash_VFX.ksc", "animations\\controllers\\A_Damage_Dash_VFX.ksc",
                                       "animations\\controllers\\A_Land_VFX.ksc"})
                myControllers.Install(effect, EffectController());
        }

        void TearDown() override
        {
            // The player goes first, then the registry singleton is emptied, so particles from
            // this test never reach the next.
            myPlayer.reset();
            ParticleRegistry::GetInstance().Clear();
        }

        Player& MakePlayer(const PlayerConfiguration& aConfiguration = DefaultTuning())
        {
            // Replaces any earlier player; its collider is added to the manager, which keeps only
            // its address.
            myPlayer = std::make_unique<Player>();
            myPlayer->Init(aConfiguration);
            myManager.AddCollider(&myPlayer->GetCollider());
            return *myPlayer;
        }

        CollisionBox& AddBox(Kiln::Vector2<float> aCenter, Kiln::Vector2<float> aSize, float aRotation = 0.0f,
                             uint32_t aLayer = CollisionLayer::Solid)
        {
            // Held by unique_ptr because the manager keeps the collider's address and the vector
            // may reallocate as boxes are added.
            myBoxes.push_back(std::make_unique<CollisionBox>());
            CollisionBox& box = *myBoxes.back();
            box.Init(aCenter, aSize, aRotation);
            box.SetCollisionLayer(aLayer);
            box.SetCollisionMask(0);
            myManager.AddCollider(&box.GetCollider());
            return box;
        }

        // A floor whose top is at y 0, from x -10000 to 10000.
        CollisionBox& AddFloor() { return AddBox({0.0f, -50.0f}, {20000.0f, 100.0f}); }

        StandingEnemy& AddEnemy(uint32_t aKind, Kiln::Vector3<float> aPosition, Kiln::Vector2<float> aSize = {100.0f, 100.0f})
        {
            // Held by unique_ptr for the same reason as the boxes: the manager keeps the
            // collider's address.
            myEnemies.push_back(std::make_unique<StandingEnemy>(aKind));
            StandingEnemy& enemy = *myEnemies.back();
            EnemyConfig config;
            config.myPosition = aPosition;
            config.myBoxSize = aSize;
            // Init reads only the position and box size from this config.
            enemy.Init(config);
            myManager.AddCollider(&enemy.GetCollider());
            return enemy;
        }

        // Sends a button event straight to the player, bypassing the input mapper.
        void Press(uint32_t anAction, bool aPressed = true) { myPlayer->HandleInput({anAction, aPressed}); }
        void Release(uint32_t anAction) { Press(anAction, false); }
        // Pressed for one frame, released after it.
        void Tap(uint32_t anAction) { Press(anAction); Step(); Release(anAction); }

        // One frame in the world's order.
        void Step(float aDeltaTime = FRAME)
        {
            myPlayer->Update(aDeltaTime);
            ParticleRegistry::GetInstance().Update(aDeltaTime);
            myManager.CollisionPass(aDeltaTime);
            // Runs only when a test has set myCamera; the camera then follows the position the
            // collision pass has just settled.
            if (myCamera)
            {
                myCamera->SetTarget(myPlayer->GetPosition());
                myCamera->Update(aDeltaTime);
            }
        }
        void Run(float aSeconds, float aDeltaTime = FRAME)
        {
            // Rounds to the nearest frame count so float error cannot lose a frame. For 0.2 s the
            // quotient is about 12, and adding 0.5 before truncating still yields 12 when it lands
            // just under.
            const int frames = static_cast<int>(aSeconds / aDeltaTime + 0.5f);
            for (int i = 0; i < frames; ++i)
                Step(aDeltaTime);
        }

        // Static because the bus is global. The zero and null fill the send's other arguments.
        static void Post(MessageType aType, Kiln::Vector3<float> aPosition = {}) { TestBus::Send(aType, 0.0f, nullptr, aPosition); }

        static inline KilnTest::ScopedEngine* theEngine = nullptr;
        Kiln::Texture* mySheet = nullptr;
        ControllerOverride myControllers;
        MessageLog myLog;
        CollisionManager myManager;
        std::vector<std::unique_ptr<CollisionBox>> myBoxes;
        std::vector<std::unique_ptr<StandingEnemy>> myEnemies;
        std::unique_ptr<CustomCamera> myCamera;
        // Declared last, so among the members it is destroyed first, before the manager and the
        // boxes its collider works with.
        std::unique_ptr<Player> myPlayer;
    };
}
