/*
 * Runs one level: Update feeds the scene loader one batch per frame through LoadLevel until the
 * whole scene is built and checked, and only after that does it step play. A play frame moves the
 * player, then the enemies and music near it, the prompts, particles, chase scene and shake. It
 * resolves collisions once and then points the camera at the shaken player position. Render
 * follows the same loaded flag. It draws the background without depth, then the chase, culled
 * models, level objects, player, nearby enemies and particles under the level camera, then the
 * light pass, with the prompts last.
 */
#include "GameWorld.h"

#include "AnimatedWorldSprite.h"
#include "BreakablePot.h"
#include "BreakableWall.h"
#include "CheckPoints.h"
#include "CollisionBox.h"
#include "ContentError.h"
#include "CustomCamera.h"
#include "CustomSceneObject.h"
#include "Door.h"
#include "DoorButton.h"
#include "EngineAccess.h"
#include "Enemy.h"
#include "InteractObject.h"
#include "LevelTransition.h"
#include "Message.h"
#include "ParallaxBackground.h"
#include "ParticleEmitter.h"
#include "ParticleEmitterSettings.h"
#include "ParticleRegistry.h"
#include "Player.h"
#include "PostMaster.h"
#include "SceneLoader.h"
#include "Sound.h"
#include "TutorialText.h"
#include "Upgrade.h"
#include "WorldSprite.h"

#include "forge/drawers/ModelDrawer.h"
#include "forge/drawers/SpriteDrawer.h"
#include "forge/engine/Engine.h"
#include "forge/graphics/DX11.h"
#include "forge/graphics/GraphicsEngine.h"
#include "forge/graphics/GraphicsStateStack.h"
#include "forge/shaders/SpriteShader.h"
#include "forge/stringRegistry/StringRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The level-wide drift of motes around the player.
    constexpr const char* MOTE_TEXTURE = "sprites/particles/S_Darktangle.dds";

    // The model's bounding sphere in model space: the sphere around the box of all its
    // meshes' bounds. False for an instance without a model or meshes.
    bool GetModelSphere(const std::shared_ptr<Kiln::Model>& aModel, Kiln::Vector3<float>& aCenter, float& aRadius)
    {
        // An empty mesh list has no bounds to build a sphere from, so the caller treats the model
        // as out of view.
        if (aModel == nullptr || aModel->GetMeshes().empty())
            return false;
        const std::vector<Kiln::MeshData>& meshes = aModel->GetMeshes();
        // A single mesh keeps its own sphere, which can be tighter than the sphere around its box.
        if (meshes.size() == 1)
        {
            aCenter = meshes[0].myBounds.myCenter;
            aRadius = meshes[0].myBounds.myRadius;
            return true;
        }
        Kiln::Vector3<float> low = meshes[0].myBounds.myCenter - meshes[0].myBounds.myHalfExtents;
        Kiln::Vector3<float> high = meshes[0].myBounds.myCenter + meshes[0].myBounds.myHalfExtents;
        // Starting from mesh 0 and visiting it again leaves the box unchanged, so the union holds
        // for any count above one.
        for (const Kiln::MeshData& mesh : meshes)
        {
            const Kiln::Vector3<float> meshLow = mesh.myBounds.myCenter - mesh.myBounds.myHalfExtents;
            const Kiln::Vector3<float> meshHigh = mesh.myBounds.myCenter + mesh.myBounds.myHalfExtents;
            low = {std::min(low.x, meshLow.x), std::min(low.y, meshLow.y), std::min(low.z, meshLow.z)};
            high = {std::max(high.x, meshHigh.x), std::max(high.y, meshHigh.y), std::max(high.z, meshHigh.z)};
        }
        // Union example: mesh A at (0,0,0) and mesh B at (4,0,0), both with half extents (1,1,1),
        // give low (-1,-1,-1) and high (5,1,1). That makes the centre (2,0,0) and the radius the
        // half diagonal, length of (3,1,1), about 3.32.
        aCenter = (low + high) * 0.5f;
        aRadius = ((high - low) * 0.5f).Length();
        return true;
    }

    // Whether a model's bounding sphere, placed by aTransform, meets the fixed 90-degree
    // view pyramid that looks along +z from aCameraPosition. The pyramid does not turn with
    // the camera: the level camera never rotates.
    bool IsInView(const std::shared_ptr<Kiln::Model>& aModel, const Kiln::Matrix4x4<float>& aTransform,
                  const Kiln::Vector3<float>& aCameraPosition)
    {
        Kiln::Vector3<float> center;
        float radius = 0.0f;
        if (!GetModelSphere(aModel, center, radius))
            return false;
        // The largest row length bounds the scale in any direction. A scale of (2,1,1) with a
        // model radius of 10 gives 20, so a non-uniform scale never makes the sphere too small.
        float largestScaleSqr = 0.0f;
        for (size_t row = 0; row < 3; ++row)
            largestScaleSqr = std::max(largestScaleSqr, aTransform.GetRow(row).LengthSqr());
        const float scaledRadius = radius * std::sqrt(largestScaleSqr);
        const Kiln::Vector3<float> toCenter = aTransform.TransformPoint(center) - aCameraPosition;

        // 0.7071 is cos 45°, so each normal leans 45° off +z. The four planes are the left, right,
        // bottom and top sides of a 90-degree pyramid.
        constexpr float side = 0.7071f;
        const Kiln::Vector3<float> planes[4] = {{-side, 0.0f, side}, {side, 0.0f, side}, {0.0f, -side, side}, {0.0f, side, side}};
        for (const Kiln::Vector3<float>& normal : planes)
        {
            // Culled only when the sphere lies wholly behind a plane. For toCenter (-200,0,100)
            // against the right-hand normal (0.7071,0,0.7071) the dot is -70.7, which culls a
            // radius of 50 but keeps a radius of 80.
            if (toCenter.Dot(normal) < -scaledRadius)
                return false;
        }
        return true;
    }
}


GameWorld::GameWorld() = default;

GameWorld::~GameWorld()
{
    // The level's music stops before anything else is torn down.
    PostMaster::Send(MessageType::StopMusic);
    // Particles that seek the player read its position: they go before it does.
    ParticleRegistry::GetInstance().Clear();
    // Objects go one by one, in a fixed order, rather than in the reverse of the member order.
    myPlayer.reset();
    myLevelTransition.reset();
    myParallaxBackground.reset();
    myChasingHands.reset();
    myWorldSprites.clear();
    myCollisionBoxes.clear();
    myParticleEmitters.clear();
    myEnemies.clear();
    myDoors.clear();
    myDoorButtons.clear();
    myBreakableWalls.clear();
    myBreakablePots.clear();
    myCheckPoints.clear();
    myUpgrades.clear();
    myAnimatedWorldSprites.clear();
    myInteractObjects.clear();
    myTutorialTexts.clear();
    mySceneLoader.reset();
    myWorldEmitter.reset();
    myLightShader.reset();
    // Model instances and animated records are plain values, so clearing them releases what they
    // hold before the camera goes.
    myModelInstances.clear();
    myAnimatedModels.clear();
    myCamera.reset();
}

void GameWorld::Init(const char* aLevelPath, State& aState)
{
    float width = 0.0f;
    float height = 0.0f;
    // Without an engine the size stays 0. The camera then keeps whatever projection it was built
    // with, and the mote band collapses to the player's position.
    if (const Kiln::Engine* engine = Kiln::Engine::GetInstance())
    {
        width = static_cast<float>(engine->GetRenderSize().x);
        height = static_cast<float>(engine->GetRenderSize().y);
    }

    myCamera = std::make_unique<CustomCamera>();
    if (width > 0.0f && height > 0.0f)
        myCamera->SetPerspectiveProjection(90.0f, {width, height}, 0.1f, 50000.0f);

    // A duration of -1 means no shake; UpdateShake returns at once until the shake function sets a
    // duration.
    myShakeDuration = -1.0f;
    myShakeTimer = 0.0f;
    myShakeAmplitude = 3.0f;
    myState = &aState;
    // The lambda captures this. That stays valid because GameWorld can be neither copied nor
    // moved, so the chase scene may call it on any frame.
    myShakeFunction = [this](float aDuration, float anAmplitude) {
        myShakeDuration = aDuration;
        myShakeAmplitude = anAmplitude;
    };

    Message music;
    music.type = MessageType::LevelMusic;
    music.text = aLevelPath;
    PostMaster::GetInstance().SendMessage(music);
    myLevelPath = aLevelPath != nullptr ? aLevelPath : "";
    // Only the outro level drives the boss volume in UpdateEnemiesAndMusic; every other level
    // drives the enemy loops.
    myIsOutroLevel = std::strcmp(myLevelPath, OUTRO_LEVEL) == 0;

    myLightShader = std::make_unique<Kiln::SpriteShader>();
    myLightShader->Init("shaders/instanced_sprite_shader_vs", LIGHT_PIXEL_SHADER);
    // The screen texture goes to register 6, where the light pixel shader samples it.
    myLightShader->SetTextureAtRegister(GetColourTexture(SCREEN_TEXTURE), 6);

    mySceneLoader = std::make_unique<SceneLoader>(myLevelPath);

    ParticleEmitterSettings settings;
    settings.myTexturePath = Kiln::StringRegistry::RegisterOrGetStringLiteral(MOTE_TEXTURE, std::strlen(MOTE_TEXTURE));
    settings.mySize = {15.0f, 15.0f};
    settings.mySpawnAmount = 12;
    settings.mySpawnFrequency = 0.2f;
    settings.myLifetimeInterval = {25.0f, 30.0f};
    settings.mySpeedInterval = {30.0f, 45.0f};
    settings.myAngleInterval = {225.0f, 315.0f};
    settings.myAccelerationInterval = {-10.0f, 0.0f};
    settings.myAccelerationChangeInterval = {0.1f, 0.5f};
    settings.myColorStart = {1.0f, 1.0f, 1.0f, 1.0f};
    settings.myColorEnd = {1.0f, 1.0f, 1.0f, 1.0f};
    // The motes spawn across ten render widths centred on the emitter. Update puts the emitter one
    // render height above the player, so with width 1920 the band spans x ±9600.
    settings.myXOffsetInterval = {-5.0f * width, 5.0f * width};
    settings.myYOffsetInterval = {0.0f, height};
    settings.myScaleEnd = 0.0f;
    settings.myIsAlphaBlend = true;
    // White start and end colours with an end scale of 0 make the motes shrink away rather than
    // fade.
    myWorldEmitter = std::make_unique<ParticleEmitter>(settings);
}

void GameWorld::Update(float aDeltaTime)
{
    // A hitch is clamped. A 0.1 s frame steps only 0.0333 s, so a long stall slows the game
    // instead of letting bodies tunnel through colliders.
    const float dt = std::min(aDeltaTime, MAX_TIME_STEP);
    if (!myIsLevelLoaded)
    {
        // While loading, no play system runs. The loader advances one batch and animates its
        // screen, and Render shows only that screen.
        LoadLevel();
        mySceneLoader->UpdateLoadingScreen(dt);
        return;
    }

    if (myLevelTransition)
        myLevelTransition->Update(dt);

    for (AnimatedModelRecord& record : myAnimatedModels)
    {
        // The player advances first and the pose is copied from it, so the instance is drawn with
        // this frame's pose.
        record.GetPlayer().Update(dt);
        record.GetInstance().SetPose(record.GetPlayer());
    }

    if (myPlayer)
    {
        if (myChasingHands)
        {
            for (const std::unique_ptr<DoorButton>& button : myDoorButtons)
            {
                // Button index 10 is the one that lets the chase scene end; any other index has no
                // effect here.
                if (button->GetIndex() == 10 && button->IsPressed())
                    myChasingHands->AllowFinish();
            }
        }

        // The player moves before the enemies, prompts and mote emitter, which all read its new
        // position this frame.
        myPlayer->Update(dt);
        const Kiln::Vector3<float> playerPosition = myPlayer->GetPosition();
        UpdateEnemiesAndMusic(playerPosition, dt);

        for (const std::unique_ptr<InteractObject>& prompt : myInteractObjects)
            prompt->UpdateProximity(playerPosition);
        for (const std::unique_ptr<TutorialText>& card : myTutorialTexts)
            card->UpdateProximity(playerPosition);
        float height = 0.0f;
        if (const Kiln::Engine* engine = Kiln::Engine::GetInstance())
            height = static_cast<float>(engine->GetRenderSize().y);
        // The mote emitter is kept one render height above the player in y, so the band follows
        // the player through the level.
        myWorldEmitter->SetPosition({playerPosition.x, playerPosition.y + height, playerPosition.z});
    }

    myWorldEmitter->Update(dt);

    for (const std::unique_ptr<Door>& door : myDoors)
        door->Update(dt);
    for (const std::unique_ptr<ParticleEmitter>& emitter : myParticleEmitters)
        emitter->Update(dt);
    ParticleRegistry::GetInstance().Update(dt);

    // The chase follows the player, who is there once the level has loaded.
    if (myChasingHands && myPlayer)
        myChasingHands->Update(dt, *myPlayer, myShakeFunction);

    UpdateShake(dt);

    // Collisions are resolved after every mover has stepped and before the camera reads the
    // player's position.
    myCollisionManager.CollisionPass(dt);

    if (myPlayer)
    {
        // The camera follows the position as resolved by collisions, plus the shake offset.
        myCamera->SetTarget(myPlayer->GetPosition() + myShakeOffset);
        myCamera->Update(dt);
    }

    for (const std::unique_ptr<AnimatedWorldSprite>& decoration : myAnimatedWorldSprites)
        decoration->Update(dt);
    for (const std::unique_ptr<Upgrade>& upgrade : myUpgrades)
        upgrade->Update(dt);
}

void GameWorld::UpdateEnemiesAndMusic(const Kiln::Vector3<float>& aPlayerPosition, float aDeltaTime)
{
    // Only enemies within the activation radius along x are updated. Their distances feed the
    // music; the rest stay frozen.
    const float radius = myActivationRadius;
    // radius² stands for no enemy near. With 2000 that is 4,000,000, and a kind with no enemy
    // nearby keeps that value.
    const float none = radius * radius;
    float nearestPassive = none;
    float nearestHands = none;
    float nearestOther = none;
    for (const std::unique_ptr<Enemy>& enemy : myEnemies)
    {
        if (std::abs(enemy->GetPosition().x - aPlayerPosition.x) >= radius)
            continue;
        // A dead enemy still gets its update (for example a death animation) but no longer counts
        // towards the music.
        enemy->Update(aDeltaTime);
        if (enemy->IsDead())
            continue;
        const float distanceSqr = (enemy->GetPosition() - aPlayerPosition).LengthSqr();
        switch (enemy->GetEnemyType())
        {
        case Enemy::TYPE_PASSIVE: nearestPassive = std::min(nearestPassive, distanceSqr); break;
        case Enemy::TYPE_HANDS: nearestHands = std::min(nearestHands, distanceSqr); break;
        default: nearestOther = std::min(nearestOther, distanceSqr); break;
        }
    }

    Sound& sound = Sound::GetInstance();
    if (myIsOutroLevel)
        sound.UpdateBossVolume(aPlayerPosition.x);
    else
        // Kinds other than walkers and hands have no loop of their own.
        sound.UpdateEnemyVolumes(none, nearestPassive, nearestHands);
}

void GameWorld::UpdateShake(float aDeltaTime)
{
    // Any duration of -1 or less means idle. The offset keeps its last value, and the camera still
    // adds it.
    if (myShakeDuration <= -1.0f)
        return;
    float time = 0.0f;
    if (const Kiln::Engine* engine = Kiln::Engine::GetInstance())
        time = engine->GetTotalTime();
    myShakeOffset.x = std::cos(time * 50.0f) * myShakeAmplitude;
    myShakeOffset.y = std::cos(time * 70.0f) * myShakeAmplitude;
    myShakeTimer += aDeltaTime;
    // Only a duration above 0.01 ends by itself. A duration of 0.01 or less, short of idle, keeps
    // shaking until the shake function gives a new one.
    if (myShakeDuration > 0.01f && myShakeTimer >= myShakeDuration)
    {
        myShakeTimer = 0.0f;
        myShakeDuration = -1.0f;
    }
}

void GameWorld::Render()
{
    if (!myIsLevelLoaded)
    {
        mySceneLoader->RenderLoadingScreen();
        return;
    }
    Kiln::GraphicsEngine* graphics = GetGraphicsEngine();
    // Before the device, sprite drawer or back buffer exist, nothing is drawn and no camera or
    // target state is changed.
    if (graphics == nullptr || graphics->GetSpriteDrawer() == nullptr || Kiln::DX11::BackBuffer == nullptr)
        return;
    Kiln::SpriteDrawer& sprites = *graphics->GetSpriteDrawer();
    Kiln::GraphicsStateStack& states = *graphics->GetGraphicsStateStack();

    // The background is drawn with no depth buffer bound, so it never hides the world drawn after
    // it.
    Kiln::DX11::BackBuffer->SetAsActiveTarget(nullptr);
    if (myParallaxBackground)
        myParallaxBackground->Render(sprites, myCamera->GetTransform().GetPosition());

    Kiln::DX11::BackBuffer->SetAsActiveTarget(Kiln::DX11::MainDepthBuffer);
    if (myChasingHands)
        myChasingHands->Render(*myCamera);

    // The caller's camera is saved and restored at the end, so code drawing after the world keeps
    // its own view.
    const Kiln::Camera savedCamera = states.GetCamera();
    states.SetCamera(*myCamera);

    RenderModels();

    for (const std::unique_ptr<Door>& door : myDoors)
        door->Render();
    for (const std::unique_ptr<DoorButton>& button : myDoorButtons)
        button->Render();
    for (const std::unique_ptr<BreakableWall>& wall : myBreakableWalls)
        wall->Render();
    for (const std::unique_ptr<BreakablePot>& pot : myBreakablePots)
        pot->Render();
    for (const std::unique_ptr<CheckPoints>& checkpoint : myCheckPoints)
        checkpoint->Render();
    for (const std::unique_ptr<Upgrade>& upgrade : myUpgrades)
        upgrade->Render(sprites);
    if (myChasingHands)
        myChasingHands->RenderHands();
    for (const std::unique_ptr<WorldSprite>& sprite : myWorldSprites)
        sprite->Render(sprites);

    if (myPlayer)
    {
        myPlayer->Render(sprites);
        const float playerX = myPlayer->GetPosition().x;
        // Enemies and decorations are culled along x by the same radius that gates enemy updates.
        // What is frozen is also not drawn.
        for (const std::unique_ptr<Enemy>& enemy : myEnemies)
        {
            if (std::abs(enemy->GetPosition().x - playerX) < myActivationRadius)
                enemy->Render(sprites);
        }
        for (const std::unique_ptr<AnimatedWorldSprite>& decoration : myAnimatedWorldSprites)
        {
            if (std::abs(decoration->GetPosition().x - playerX) < myActivationRadius)
                decoration->Render(sprites);
        }
    }

    ParticleRegistry::GetInstance().Render(sprites);

    states.SetCamera(savedCamera);
    // The light pass and the prompts draw into the back buffer with no depth buffer and under the
    // restored camera.
    Kiln::DX11::BackBuffer->SetAsActiveTarget(nullptr);

    // Without a player there is nothing to light: the level shows as it is.
    if (myPlayer)
        RenderLightPass();

    // Prompts are drawn after the light pass, so the light does not touch them.
    for (const std::unique_ptr<InteractObject>& prompt : myInteractObjects)
        prompt->Render(sprites);
    for (const std::unique_ptr<TutorialText>& card : myTutorialTexts)
        card->Render(sprites);
}

void GameWorld::RenderModels()
{
    Kiln::GraphicsEngine* graphics = GetGraphicsEngine();
    Kiln::ModelDrawer* drawer = graphics != nullptr ? graphics->GetModelDrawer() : nullptr;
    if (drawer == nullptr)
        return;
    const Kiln::Vector3<float> cameraPosition = myCamera->GetTransform().GetPosition();
    // Static and animated models pass the same sphere test. An instance without a model or meshes
    // is never drawn.
    for (const Kiln::ModelInstance& instance : myModelInstances)
    {
        if (IsInView(instance.GetModel(), instance.GetTransform(), cameraPosition))
            drawer->DrawLambert(instance);
    }
    for (const AnimatedModelRecord& record : myAnimatedModels)
    {
        const Kiln::AnimatedModelInstance& instance = record.GetInstance();
        if (IsInView(instance.GetModel(), instance.GetTransform(), cameraPosition))
            drawer->DrawAnimated(instance);
    }
}

void GameWorld::RenderLightPass()
{
    Kiln::Engine* engine = Kiln::Engine::GetInstance();
    Kiln::GraphicsEngine* graphics = GetGraphicsEngine();
    if (engine == nullptr || graphics == nullptr)
        return;
    const float width = static_cast<float>(engine->GetRenderSize().x);
    const float height = static_cast<float>(engine->GetRenderSize().y);

    // The player is taken to view space with the camera's fast inverse, then to clip space with
    // its projection.
    const Kiln::Matrix4x4<float> view = Kiln::Matrix4x4<float>::GetFastInverse(myCamera->GetTransform());
    Kiln::Vector4<float> clip = Kiln::Vector4<float>(myPlayer->GetPosition(), 1.0f) * view;
    clip = clip * myCamera->GetProjection();
    // A player exactly in the camera's plane would divide by zero.
    float w = clip.w;
    if (std::abs(w) < 1e-6f)
        w = w < 0.0f ? -1e-6f : 1e-6f;
    // The divide by w and the remap turn -1..1 into 0..1. A player at clip x/w = 0 gives x = 0.5,
    // the middle of the screen.
    const float x = clip.x / w * 0.5f + 0.5f;
    const float y = clip.y / w * 0.5f + 0.5f;
    // Slot 0 of the shader's data buffer carries the player's screen position, the centre of the
    // light.
    myLightShader->SetDataBufferVector4({x, y, 0.0f, 1.0f}, 0);

    Kiln::SpriteSharedData shared;
    shared.myCustomShader = myLightShader.get();
    Kiln::Sprite2DInstanceData instance;
    instance.myPosition = {0.0f, 0.0f};
    instance.myPivot = {0.0f, 1.0f};
    // One full-screen quad with a texture rect of 0..1 lets the shader cover every pixel once.
    instance.mySize = {width, height};
    instance.mySizeMultiplier = {1.0f, 1.0f};
    instance.myTextureRect = {0.0f, 0.0f, 1.0f, 1.0f};
    instance.myColor = {1.0f, 1.0f, 1.0f, 1.0f};
    instance.myCustomData = {0.0f, 0.0f, 1.0f, 1.0f};
    instance.myRotation = 0.0f;
    instance.myIsHidden = false;
    Kiln::SpriteBatchScope batch = graphics->GetSpriteDrawer()->BeginBatch(shared);
    batch.Draw(instance);
}

void GameWorld::LoadLevel()
{
    // LOAD_BATCH_SIZE objects per frame: a scene of 23 objects takes five frames, the last one
    // converting three.
    std::vector<CustomSceneObject> batch = mySceneLoader->LoadSome(LOAD_BATCH_SIZE);
    for (CustomSceneObject& object : batch)
        CreateObject(object);
    mySceneLoader->ReportLeftOut();
    // Linking runs after every batch, so a button whose doors arrive in a later batch gains them
    // once they exist.
    LinkDoorButtons();
    // The checks wait for the last batch, because the player object may be in any batch.
    if (mySceneLoader->IsDone())
    {
        // A level without its hero has nothing to play and no way on to the next level.
        if (const std::string problem = mySceneLoader->FindFolderProblem(); !problem.empty())
            throw ContentError("level folder " + problem + "; the level cannot be played");
        if (!myPlayer)
            throw ContentError("level folder \"" + ContentError::SceneFolder(myLevelPath) +
                               "\" has no player object (KOB_Player); the level cannot be played");
        myIsLevelLoaded = true;
        // A save is requested once the level is fully built.
        PostMaster::Send(MessageType::SaveState);
    }
}
