/*
 * Prepares every file a GameWorld reads, so a test can load a level, or hand single records to the
 * world's factories, and then inspect the result. SetUp writes the loading picture before the base
 * fixture starts the engine, then writes the controllers and all definitions and models. Each test
 * writes its scenes with Place and PlaceHero before MakeWorld or LoadWorld builds a world for that
 * path. GameWorldTestAccess reads and writes the world's owned containers and shake state, and
 * calls its creation steps directly; Record and AddModels feed those steps without a scene.
 * MODEL_KINDS decides both which model files are written and which keys each definition gets.
 */
#pragma once
// Levels for the game world's tests: a started engine whose game assets are the test's temp
// folder, holding object definitions with every key the factories read, small flat FBX
// models (one file per definition, model kind and level set, so a test can tell which one
// a factory picked), the floor-tile models the world loads by name, stand-in controllers
// for every actor, and writers for level scenes. A world is made for a level path and run
// frame by frame.
#include "ActorTestFixture.h"

#include "AnimatedWorldSprite.h"
#include "BreakablePot.h"
#include "BreakableWall.h"
#include "CheckPoints.h"
#include "ChasingHands.h"
#include "CollisionBox.h"
#include "CustomCamera.h"
#include "CustomSceneObject.h"
#include "Door.h"
#include "DoorButton.h"
#include "Enemy.h"
#include "GameWorld.h"
#include "InteractObject.h"
#include "LevelTransition.h"
#include "ParallaxBackground.h"
#include "ParticleEmitter.h"
#include "ParticleRegistry.h"
#include "PassiveEnemy.h"
#include "SceneLoader.h"
#include "StationaryEnemy.h"
#include "TutorialText.h"
#include "Upgrade.h"
#include "WorldSprite.h"

#include "Engine/drawers/RenderTestHelpers.h"
#include "Engine/model/FbxModelBuilder.h"

#include "forge/graphics/DX11.h"
#include "forge/model/ModelFactory.h"
#include "forge/stringRegistry/StringRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Reaches into a world to look at what its factories made and to drive single steps.
class GameWorldTestAccess
{
public:
    // Each accessor returns a reference or non-owning pointer into the world's own members, so a
    // test can inspect or change them in place. All of them become invalid when myWorld is reset
    // or replaced.
    static std::vector<std::unique_ptr<Enemy>>& Enemies(GameWorld& aWorld) { return aWorld.myEnemies; }
    static std::vector<std::unique_ptr<Door>>& Doors(GameWorld& aWorld) { return aWorld.myDoors; }
    static std::vector<std::unique_ptr<DoorButton>>& Buttons(GameWorld& aWorld) { return aWorld.myDoorButtons; }
    static std::vector<std::unique_ptr<BreakableWall>>& Walls(GameWorld& aWorld) { return aWorld.myBreakableWalls; }
    static std::vector<std::unique_ptr<BreakablePot>>& Pots(GameWorld& aWorld) { return aWorld.myBreakablePots; }
    static std::vector<std::unique_ptr<CheckPoints>>& CheckPointsOf(GameWorld& aWorld) { return aWorld.myCheckPoints; }
    static std::vector<std::unique_ptr<Upgrade>>& Upgrades(GameWorld& aWorld) { return aWorld.myUpgrades; }
    static std::vector<std::unique_ptr<WorldSprite>>& WorldSprites(GameWorld& aWorld) { return aWorld.myWorldSprites; }
    static std::vector<std::unique_ptr<CollisionBox>>& Boxes(GameWorld& aWorld) { return aWorld.myCollisionBoxes; }
    static std::vector<Kiln::ModelInstance>& Models(GameWorld& aWorld) { return aWorld.myModelInstances; }
    static std::vector<AnimatedModelRecord>& AnimatedModels(GameWorld& aWorld) { return aWorld.myAnimatedModels; }
    static std::vector<std::unique_ptr<ParticleEmitter>>& Emitters(GameWorld& aWorld) { return aWorld.myParticleEmitters; }
    static std::vector<std::unique_ptr<AnimatedWorldSprite>>& Decorations(GameWorld& aWorld) { return aWorld.myAnimatedWorldSprites; }
    static std::vector<std::unique_ptr<InteractObject>>& Prompts(GameWorld& aWorld) { return aWorld.myInteractObjects; }
    static std::vector<std::unique_ptr<TutorialText>>& Cards(GameWorld& aWorld) { return aWorld.myTutorialTexts; }
    static LevelTransition* Exit(GameWorld& aWorld) { return aWorld.myLevelTransition.get(); }
    static ParallaxBackground* Background(GameWorld& aWorld) { return aWorld.myParallaxBackground.get(); }
    static ChasingHands* Chase(GameWorld& aWorld) { return aWorld.myChasingHands.get(); }
    static SceneLoader* Loader(GameWorld& aWorld) { return aWorld.mySceneLoader.get(); }
    // The shake fields come back as writable references, so a test can set a shake's duration,
    // timer, offset or function directly.
    static float& ShakeDuration(GameWorld& aWorld) { return aWorld.myShakeDuration; }
    static float& ShakeTimer(GameWorld& aWorld) { return aWorld.myShakeTimer; }
    static Kiln::Vector3<float>& ShakeOffset(GameWorld& aWorld) { return aWorld.myShakeOffset; }
    static ChasingHands::ShakeFunction& ShakeFunction(GameWorld& aWorld) { return aWorld.myShakeFunction; }
    // Both skip scene loading. CreateObject runs the factories on one record, and LinkDoorButtons
    // runs the linking step over whatever doors and buttons are in the lists at that moment.
    static void CreateObject(GameWorld& aWorld, CustomSceneObject& anObject) { aWorld.CreateObject(anObject); }
    static void LinkDoorButtons(GameWorld& aWorld) { aWorld.LinkDoorButtons(); }
};

namespace WorldTest
{
    using Access = GameWorldTestAccess;
    using GameTest::DefinitionProperty;
    using GameTest::Json;
    using GameTest::ObjectProperty;
    using Vec2 = Kiln::Vector2<float>;
    using Vec3 = Kiln::Vector3<float>;

    // An enemy of a chosen kind that records what the world asks of it.
    class ProbeEnemy : public Enemy
    {
    public:
        // Sets the base fields directly, since Init is empty and applies no config. aDead lets a
        // test hand the world an enemy that is already dead.
        ProbeEnemy(const Vec3& aPosition, uint32_t aType, bool aDead = false)
        {
            myPosition = aPosition;
            myEnemyType = aType;
            myIsDead = aDead;
        }
        void Init(const EnemyConfig&) override {}
        // Each Update appends its delta time, so the number of entries is the number of updates
        // and each entry is the step the world used.
        void Update(float aDeltaTime) override { mySteps.push_back(aDeltaTime); }
        // Only counts the calls; nothing is drawn.
        void Render(Kiln::SpriteDrawer&) override { ++myRenders; }
        void OnCollision(ColliderPossessor&, const Vec2&, float) override {}

        std::vector<float> mySteps;
        int myRenders = 0;
    };

    // The per-level model keys of each definition (stem, then the set digit).
    struct ModelKind
    {
        // Each key is a stem with the set digit 1 to 3 appended, so "closedModelLevel" becomes
        // "closedModelLevel1" through "closedModelLevel3".
        const char* myDefinition;
        const char* myFirstKey;
        const char* mySecondKey;
    };
    // Key spellings are used as they stand, including the capitalised stems of KOB_BreakableVase.
    inline constexpr ModelKind MODEL_KINDS[] = {
        {"KOB_LockedDoor", "closedModelLevel", "openModelLevel"},
        {"KOB_Button", "unPressedModelLevel", "pressedModelLevel"},
        {"KOB_BreakableWall", "wholeModelLevel", "brokenModelLevel"},
        {"KOB_BreakableVase", "WholeModelLevel", "BrokenModelLevel"},
        {"KOB_Checkpoint", "offModelLevel", "onModelLevel"},
    };

    class WorldTest : public ActorTest::ActorTest
    {
    protected:
        void SetUp() override
        {
            // Before the engine starts: every scene load (the controllers' too) fetches the
            // loading picture, and a missing one would stay a placeholder.
            WriteTexture("sprites/UI/Menu BG/S_UI_Loading_BG.dds", 4, 4, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
            ::ActorTest::ActorTest::SetUp();
            // A fatal failure in the base SetUp leaves nothing to build on, so the writes below
            // are skipped.
            if (HasFatalFailure())
                return;
            // One controller for upgrades with two clips and one for the grass decoration; the
            // grass path is the one KOB_Grass_3_2 names below.
            WriteController(Upgrade::CONTROLLER_PATH, "textures/test/npc.dds", 0xFF808080u,
                            {Looping("Idle", 0, 1), Once("Fall", 2, 3)});
            WriteController("animations\\controllers\\Level 1\\Grass\\A_Grass_1.ksc", "textures/test/grass.dds", 0xFF00C000u,
                            {Looping("Idle", 0, 3)});
            WriteLevelDefinitions();
        }

        void TearDown() override
        {
            // The world is destroyed before the base fixture's teardown runs.
            myWorld.reset();
            ::ActorTest::ActorTest::TearDown();
        }

        // "models/<definition>_<key>.fbx": a flat quad 100 wide, as tall as the set's
        // number x 100 plus 10 for the second key, standing on its origin.
        std::string ModelPath(const std::string& aDefinition, const std::string& aKey) const
        {
            // ("KOB_Button", "pressedModelLevel2") gives
            // "models/KOB_Button_pressedModelLevel2.fbx". The path is relative, and WriteQuadModel
            // and AddModels prepend Root().
            return "models/" + aDefinition + "_" + aKey + ".fbx";
        }

        void WriteQuadModel(const std::string& aRelativePath, float aWidth, float aHeight) const
        {
            ModelTest::FbxModelSpec spec;
            // A left edge of -aWidth / 2 centres the quad on x = 0.
            spec.myMeshes.push_back(ModelTest::Quad("Quad", -aWidth / 2.0f, 0.0f, aWidth, aHeight));
            ModelTest::WriteFbx(Root() / aRelativePath, spec);
        }

        void WritePlayerDefinition() const
        {
            // Tuning values for a hero that can move and jump; all three ability flags are written
            // false.
            const auto f = [](const char* aName, double aValue) { return DefinitionProperty(aName, "Float", aValue); };
            const auto b = [](const char* aName) { return DefinitionProperty(aName, "Bool", false); };
            WriteDefinition("KOB_Player", {f("Ground Acceleration", 10000.0), f("Air Acceleration", 8000.0), f("Dash Velocity Impulse", 3000.0),
                                           f("Jump Velocity Impulse", 1800.0), f("Ground Dampening", 10.0), f("Air Dampening", 3.0),
                                           f("Dash Dampening", 8.0), f("Gravity Acceleration", 4000.0), f("Walkable Angle", 45.0),
                                           f("Minimum Dash Velocity", 800.0), f("Coyote Time Duration", 0.1), b("DoubleJump"), b("Dash"),
                                           b("DashAttack"), DefinitionProperty("Camera Offset", "Float3", Json::array({0, 150, -1300})),
                                           f("Camera Anchor Dampening", 5.0), f("View Leading Scale", 0.5), f("Camera Swing Speed", 0.5),
                                           f("Camera Swing Radius", 20.0)});
        }

        void WriteLevelDefinitions()
        {
            // Shared by every definition with a Sprite key below: two textures, 100 x 100, pivot
            // in the middle.
            const Json sprite = Json{{"textures", Json::array({"textures/test/sprite.dds", "textures/test/sprite2.dds"})},
                                     {"size", Json::array({100, 100})},
                                     {"pivot", Json::array({0.5, 0.5})}};
            WritePlayerDefinition();
            WriteDefinition("KOB_Level1_FloorTile",
                            {DefinitionProperty("collisionbox", "Sprite", Json{{"size", Json::array({100, 100})}, {"pivot", Json::array({0.5, 0.5})}})});
            WriteDefinition("KOB_EnemyHands", {});
            WriteDefinition("KOB_Enemy1", {});

            // Each kind gets six model files and six Model keys, two per set.
            for (const ModelKind& kind : MODEL_KINDS)
            {
                std::vector<Json> keys;
                for (int set = 1; set <= 3; ++set)
                {
                    for (const char* stem : {kind.myFirstKey, kind.mySecondKey})
                    {
                        const std::string key = stem + std::to_string(set);
                        const std::string path = ModelPath(kind.myDefinition, key);
                        // The comparison is between pointers, which holds because stem is taken
                        // from the pair itself. The heights make every file distinct: set 2 gives
                        // 200 for the first key and 210 for the second.
                        WriteQuadModel(path, 100.0f, 100.0f * static_cast<float>(set) + (stem == kind.mySecondKey ? 10.0f : 0.0f));
                        keys.push_back(DefinitionProperty(key, "Model", Json{{"path", path}}, false));
                    }
                }
                const std::string definition = kind.myDefinition;
                // Door and button both carry index 0; the wall also gets a single-texture sprite
                // for breakParticle.
                if (definition == "KOB_LockedDoor")
                {
                    keys.push_back(DefinitionProperty("doorIndex", "Int", 0));
                    keys.push_back(DefinitionProperty("openTimer", "Float", 4.0));
                    keys.push_back(DefinitionProperty("openSpeed", "Float", 150.0));
                }
                else if (definition == "KOB_Button")
                    keys.push_back(DefinitionProperty("buttonIndex", "Int", 0));
                else if (definition == "KOB_BreakableWall")
                    keys.push_back(DefinitionProperty("breakParticle", "Sprite", Json{{"textures", Json::array({"textures/test/debris.dds"})}}));
                WriteDefinition(kind.myDefinition, keys);
            }
            // The floor tiles for sets 1 to 3 are 100, 200 and 300 tall, so a test can tell from a
            // model's size which set was loaded.
            for (int set = 1; set <= 3; ++set)
                WriteQuadModel("models/environment assets/platform/SM_FloorTile_Level_" + std::to_string(set) + ".fbx", 100.0f,
                               100.0f * static_cast<float>(set));

            WriteDefinition("KOB_Upgrade", {DefinitionProperty("S_NPC", "Sprite", sprite), DefinitionProperty("upgradeType", "Int", 1)});
            WriteDefinition("KOB_ChaseScene", {DefinitionProperty("speed", "Float", 700.0)});
            // Writes a Float2 of [low, high]; every range below has equal bounds.
            const auto range = [](const char* aName, int aLow, int aHigh) { return DefinitionProperty(aName, "Float2", Json::array({aLow, aHigh})); };
            const Json white = Json::array({1, 1, 1, 1});
            // All ranges have equal bounds and both colours are white, so nothing about a particle
            // varies between spawns.
            WriteDefinition("KOB_ParticleEmitter",
                            {DefinitionProperty("particletexture", "Sprite", sprite), DefinitionProperty("emitterLifetime", "Float", 0.0),
                             DefinitionProperty("spawnAmount", "Int", 1), DefinitionProperty("spawnFrequency", "Float", 1.0),
                             range("lifetimeInterval", 2, 2), range("speedInterval", 100, 100), range("accelerationInterval", 0, 0),
                             range("angleInterval", 0, 0), DefinitionProperty("colorStart", "Color", white), DefinitionProperty("colorEnd", "Color", white),
                             range("xOffsetInterval", 0, 0), range("yOffsetInterval", 0, 0), range("accelAccelerationInterval", 0, 0),
                             DefinitionProperty("isAlphaBlend", "Bool", true), DefinitionProperty("scaleEnd", "Float", 1.0),
                             DefinitionProperty("sizeDynamic", "Bool", false)});
            WriteDefinition("KOB_ParallaxBackground",
                            {DefinitionProperty("sprite", "Sprite", sprite), DefinitionProperty("repetitionSize", "Float2", Json::array({1000, 500})),
                             DefinitionProperty("fadeBackgroundColor", "Color", Json::array({0.1, 0.2, 0.3, 1})),
                             DefinitionProperty("fadeForgroundColor", "Color", Json::array({0.7, 0.8, 0.9, 1}))});
            WriteDefinition("KOB_LevelTransition",
                            {DefinitionProperty("TransistionSprite", "Sprite",
                                                Json{{"size", Json::array({200, 800})}, {"pivot", Json::array({0.5, 1.0})}}),
                             DefinitionProperty("Duration", "Float", 1.5)});
            // Names the grass controller written in SetUp, so the decoration finds its animation.
            WriteDefinition("KOB_Grass_3_2", {DefinitionProperty("Animation", "StringId", "animations\\controllers\\Level 1\\Grass\\A_Grass_1.ksc")});
            WriteDefinition("KOB_Interact_Text",
                            {DefinitionProperty("controllersprite", "Sprite", sprite), DefinitionProperty("keyboardsprite", "Sprite", sprite)});
            WriteDefinition("KOB_Tutorial_Text",
                            {DefinitionProperty("controllersprite", "Sprite", sprite), DefinitionProperty("keyboardsprite", "Sprite", sprite)});
            WriteDefinition("KOB_Decal_Sprite", {DefinitionProperty("sprite", "Sprite", sprite)});
            // A 200 x 200 model, larger than every 100-wide quad above, for placed static models.
            WriteQuadModel("models/decoration.fbx", 200.0f, 200.0f);
            WriteDefinition("KOB_StaticModel", {DefinitionProperty("model", "Model", Json{{"path", "models/decoration.fbx"}})});
        }

        // Writes one object of aDefinition into the scene aLevel; numbers are given out in order.
        void Place(const std::string& aLevel, const std::string& aName, const std::string& aDefinition, const std::vector<Json>& someProperties = {},
                   const Vec3& aPosition = {}, const Vec3& aRotation = {}, const Vec3& aScale = {1.0f, 1.0f, 1.0f})
        {
            // Numbers start at 0 and rise across all levels of one test, so no two objects written
            // by Place share a guid.
            WriteObject(aLevel, myNextObject++, aName, aDefinition, someProperties, Json::array({aPosition.x, aPosition.y, aPosition.z}),
                        Json::array({aRotation.x, aRotation.y, aRotation.z}), Json::array({aScale.x, aScale.y, aScale.z}));
        }

        // The hero of a level whose test is about its other objects (a level without one
        // cannot be played): weightless and far to the left, so that nothing meets it or
        // wakes near it, with its camera held still at the origin looking along +z.
        void PlaceHero(const std::string& aLevel)
        {
            // Camera Offset is -x, that is 100000, the hero's distance from the origin along x.
            // Gravity, swing radius and view leading are zeroed.
            constexpr float x = -100000.0f;
            Place(aLevel, "Hero", "KOB_Player",
                  {ObjectProperty("Gravity Acceleration", "Float", 0.0), ObjectProperty("Camera Offset", "Float3", Json::array({-x, 0, 0})),
                   ObjectProperty("Camera Swing Radius", "Float", 0.0), ObjectProperty("View Leading Scale", "Float", 0.0)},
                  {x, 0.0f, 0.0f});
        }

        GameWorld& MakeWorld(const char* aLevelPath)
        {
            // The previous world is destroyed before the next one is created, so two worlds never
            // exist at once, and myState is set back to Playing each time.
            myWorld.reset();
            myState = State::Playing;
            myWorld = std::make_unique<GameWorld>();
            myWorld->Init(aLevelPath, myState);
            return *myWorld;
        }

        // Updates (and draws, when aRender) until the level is loaded; the frames it took.
        int LoadWorld(const char* aLevelPath, bool aRender = false)
        {
            GameWorld& world = MakeWorld(aLevelPath);
            int frames = 0;
            // The cap of 1000 frames at 1/60 second, about 16.7 simulated seconds, stops a level
            // that never loads. In that case the EXPECT fails and 1000 is returned; each frame
            // updates before it draws.
            while (!world.IsLevelLoaded() && frames < 1000)
            {
                ++frames;
                world.Update(1.0f / 60.0f);
                if (aRender)
                    DrawFrame();
            }
            EXPECT_TRUE(world.IsLevelLoaded());
            return frames;
        }

        // One frame of the world's drawing; the back buffer afterwards.
        SpriteTest::Image DrawFrame()
        {
            // The image is read before EndFrame, so it holds this frame's drawing; myWorld must
            // already be set.
            EXPECT_TRUE((*myEngine)->BeginFrame());
            myWorld->Render();
            SpriteTest::Image image = SpriteTest::ReadBackBuffer();
            (*myEngine)->EndFrame();
            return image;
        }

        // A converted record as the loader hands it to the factories.
        static CustomSceneObject Record(const std::string& aName, const char* aDefinition, const Vec3& aPosition = {})
        {
            CustomSceneObject record;
            record.myName = aName;
            // The definition name is registered as a string id, as the records the loader produces
            // hold it.
            record.myObjectDefinition = Kiln::StringRegistry::RegisterOrGetString(aDefinition);
            record.myPosition = aPosition;
            // Rotation and scale keep their defaults, so the transform only moves by aPosition;
            // every record claims to come from Level1.
            record.myTransform = CustomSceneObject::ComputeTransform(record.myRotation, record.myScale, record.myPosition);
            record.myScenePath = "levels\\Level1.ksc";
            return record;
        }

        // The record's model keys of a door or button for set 1, from this test's files.
        void AddModels(CustomSceneObject& aRecord, const ModelKind& aKind, int aSet = 1) const
        {
            // Works for any kind in MODEL_KINDS. With aSet 1, a door record gets closedModelLevel1
            // and openModelLevel1, each a model instance fetched by its absolute path under
            // Root().
            for (const char* stem : {aKind.myFirstKey, aKind.mySecondKey})
            {
                const std::string key = stem + std::to_string(aSet);
                const std::string path = (Root() / ModelPath(aKind.myDefinition, key)).string();
                aRecord.myProperties[key] = Kiln::ModelFactory::GetInstance().GetModelInstance(path);
            }
        }

        // Replaced by each MakeWorld and reset in TearDown before the base fixture.
        std::unique_ptr<GameWorld> myWorld;
        // Set to Playing by MakeWorld and handed to each world's Init.
        State myState = State::Playing;
        // The next number Place hands out; it starts at 0 for each test.
        int myNextObject = 0;
    };

    // The file name part of a model instance's path ("" without a model).
    inline std::string ModelName(const Kiln::ModelInstance& anInstance)
    {
        // A model at models/KOB_Button_pressedModelLevel1.fbx gives
        // "KOB_Button_pressedModelLevel1.fbx", which tells which key a factory chose.
        return anInstance.GetModel() ? std::filesystem::path(anInstance.GetModel()->GetPath()).filename().string() : "";
    }
}
