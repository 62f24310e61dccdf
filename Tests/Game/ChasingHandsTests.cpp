// The chase scene: its wall of hands, the start trigger, the rise, chase and follow, the
// kill box, checkpoints during the chase, the exit button and fade, and the darkness drawn.
#include "ActorTestFixture.h"

#include "ChasingHands.h"
#include "CollisionManager.h"
#include "ContentError.h"
#include "CustomSceneObject.h"
#include "ParticleEmitter.h"

#include "forge/graphics/Camera.h"

#include "Engine/drawers/RenderTestHelpers.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using ActorTest::MessageRecorder;
using ActorTest::Post;

namespace
{
    // Drives the chase scene frame by frame with a fixed step and checks how it moves through its
    // states: idle, then rising once the player enters the start box, chasing, following once the
    // hands are within 800 of the player, then fading and done once the exit button has been
    // allowed and the hands pass the area's end. The fixture owns one chase in a 2000 x 600 area
    // at speed 500 and a player, all in one CollisionManager, and records every camera shake
    // request as a (duration, amplitude) pair. Other tests check the wall of hands built for a
    // given height, the kill box, save and restore, the rules ChasingHands::Create applies to
    // level data, and what is drawn, by reading back the frame. DT is 0.05 s, so 20 updates make
    // one second.
    constexpr float DT = 0.05f;

    // Fixture sharing one chase, player and collision manager; the start box and kill box only act
    // when CollisionPass is called, separately from Update.
    class Chase : public ActorTest::ActorTest
    {
    protected:
        // A 2000 x 600 area centred on (1000, 300) at speed 500, and a player in it.
        void SetUp() override
        {
            ActorTest::ActorTest::SetUp();
            // Building the chase on a failed base setup would add errors that hide the first one.
            if (HasFatalFailure())
                return;
            // Area centre, then size (2000 x 600, depth 1000), then the speed the hands follow at.
            myChase = std::make_unique<ChasingHands>(Kiln::Vector3<float>{1000.0f, 300.0f, 0.0f},
                                                     Kiln::Vector3<float>{2000.0f, 600.0f, 1000.0f}, 500.0f);
            myPlayer = &MakePlayer({500.0f, 300.0f, 0.0f});
            // Both of the chase's boxes must be in the manager for the start trigger and the kill
            // box to see the player.
            myManager.AddCollider(&myChase->GetCollider());
            myManager.AddCollider(&myChase->GetKillCollider());
            myManager.AddCollider(&myPlayer->GetCollider());
        }

        void TearDown() override
        {
            // The chase and its hands are destroyed before the base fixture's teardown runs.
            myChase.reset();
            ActorTest::ActorTest::TearDown();
        }

        // Each update passes a callback that appends the requested shake to myShakes, so tests can
        // count and read them.
        void Update(int aFrames = 1)
        {
            for (int i = 0; i < aFrames; ++i)
                myChase->Update(DT, *myPlayer, [this](float aDuration, float anAmplitude) { myShakes.emplace_back(aDuration, anAmplitude); });
        }

        // Updates until the state changes; returns the number of updates (at most aLimit).
        int UpdateUntilTheStateChanges(int aLimit = 1000)
        {
            // The loop compares against the state at entry, so it stops at the first transition of
            // any kind.
            const uint32_t state = myChase->GetState();
            int frames = 0;
            // The limit stops a chase stuck in one state from hanging the test; the return value
            // then equals aLimit.
            while (myChase->GetState() == state && frames < aLimit)
            {
                Update();
                ++frames;
            }
            return frames;
        }

        void StartAndCatchUp()
        {
            // The player starts inside the area, so one pass fires the start box.
            myManager.CollisionPass(DT);
            ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_RISING);
            UpdateUntilTheStateChanges();
            ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_CHASING);
            UpdateUntilTheStateChanges();
            ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_FOLLOWING);
        }

        std::unique_ptr<ChasingHands> myChase;
        Player* myPlayer = nullptr;
        CollisionManager myManager;
        std::vector<std::pair<float, float>> myShakes;
    };
}

TEST_F(Chase, TheWallHoldsOneHandPer256UnitsOfHeightAndAtLeastThree)
{
    // One expected wall per area height.
    struct Case
    {
        float height;
        std::size_t hands;
        // 1023 gives 1023 div 256 = 3, so (3 + 2) x 5 = 25 motes.
        int32_t motes; // five per hand slot: (height div 256 + 2) x 5
    };
    // Hands rise by two for every 512 of height, 3 below 512, 5 up to 1023, 7 from 1024; a
    // negative height gets the minimum of 3 hands and 10 motes.
    for (const Case& c : {Case{200.0f, 3, 10}, Case{511.0f, 3, 15}, Case{512.0f, 5, 20}, Case{1023.0f, 5, 25}, Case{1024.0f, 7, 30},
                          Case{-3000.0f, 3, 10}})
    {
        // Hands depend only on height here; width and speed are arbitrary.
        ChasingHands chase({100.0f, 50.0f, 7.0f}, {800.0f, c.height, 1000.0f}, 300.0f);
        ASSERT_EQ(chase.GetHands().size(), c.hands) << "height " << c.height;
        EXPECT_EQ(chase.GetEmitter().GetSettings().mySpawnAmount, c.motes);

        // Top to bottom, 256 apart, centred on the area.
        const float top = 50.0f + static_cast<float>(c.hands / 2) * 256.0f;
        // With 3 hands the top is 50 + 1 x 256 = 306, then 50 and -206, so the middle hand sits at
        // the area's centre height.
        for (std::size_t i = 0; i < c.hands; ++i)
        {
            const StationaryEnemy& hand = *chase.GetHands()[i];
            EXPECT_EQ(hand.GetPosition(), (Kiln::Vector3<float>{100.0f, top - static_cast<float>(i) * 256.0f, 7.0f}));
            EXPECT_EQ(hand.GetEnemyType(), Enemy::TYPE_HANDS);
            EXPECT_EQ(hand.GetCollider().GetSize(), (Kiln::Vector2<float>{256.0f, 256.0f}));
            EXPECT_EQ(hand.GetEmitter(), nullptr);
            EXPECT_EQ(hand.GetAnimationController().GetPath(), ChasingHands::CONTROLLER_PATH);
            EXPECT_EQ(hand.GetAnimationController().GetCurrentAnimationName(), "Idle");
            EXPECT_EQ(hand.GetSharedData().myTextures[0],
                      AnimationLibrary::GetInstance()->GetData(ChasingHands::CONTROLLER_PATH).mySheets[0].myTextures[0]);
            // The transform's diagonal scales the hand's sprite to 600 x 600 units.
            EXPECT_EQ(hand.GetSpriteInstance().myTransform.GetRow(0), (Kiln::Vector3<float>{600.0f, 0.0f, 0.0f}));
            EXPECT_EQ(hand.GetSpriteInstance().myTransform.GetRow(1), (Kiln::Vector3<float>{0.0f, 600.0f, 0.0f}));
        }
    }

    ChasingHands chase({100.0f, 50.0f, 7.0f}, {800.0f, 400.0f, 1000.0f}, 300.0f);
    EXPECT_EQ(chase.GetState(), ChasingHands::STATE_IDLE);
    EXPECT_FLOAT_EQ(chase.GetIntensity(), 0.0f);
    // The end is the area's right edge: centre 100 plus half the 800 width.
    EXPECT_FLOAT_EQ(chase.GetEndX(), 500.0f);
    EXPECT_EQ(chase.GetCollider().GetCenter(), (Kiln::Vector2<float>{100.0f, 50.0f}));
    EXPECT_EQ(chase.GetCollider().GetSize(), (Kiln::Vector2<float>{800.0f, 400.0f}));
    // 400 on both axes, whatever the 800 width.
    EXPECT_EQ(chase.GetKillCollider().GetSize(), (Kiln::Vector2<float>{400.0f, 400.0f}));
    for (OBB2D* box : {&chase.GetCollider(), &chase.GetKillCollider()})
    {
        EXPECT_EQ(box->GetOwner()->GetCollisionLayer(), CollisionLayer::Trigger);
        EXPECT_EQ(box->GetOwner()->GetCollisionMask(), CollisionLayer::Player);
    }
    const ParticleEmitterSettings& darkness = chase.GetEmitter().GetSettings();
    // The mote speed is the chase speed plus 20 to 30: 300 gives 320..330.
    EXPECT_EQ(darkness.mySpeedInterval, (Kiln::Vector2<float>{320.0f, 330.0f}));
    // Motes spread over half the area's 400 height either way.
    EXPECT_EQ(darkness.myYOffsetInterval, (Kiln::Vector2<float>{-200.0f, 200.0f}));
    EXPECT_EQ(darkness.myAngleInterval, (Kiln::Vector2<float>{-45.0f, 45.0f}));
    EXPECT_FLOAT_EQ(darkness.mySpawnFrequency, 0.2f);
    EXPECT_EQ(chase.GetOverlay().myPivot, (Kiln::Vector2<float>{1.0f, 0.5f}));
    // Pivot (1, 0.5) anchors the overlay's right edge at the hands, so its 6000 width stretches
    // left, behind them; its height equals the area's.
    EXPECT_EQ(chase.GetOverlay().mySize, (Kiln::Vector2<float>{6000.0f, 400.0f}));
    EXPECT_EQ(chase.GetOverlay().myColor.a, 1.0f);
    EXPECT_EQ(chase.GetOverlay().myColor.r, 0.0f);
}

TEST_F(Chase, WalkingIntoTheAreaStartsTheChaseOnceAndHoldsThePlayer)
{
    MessageRecorder music({MessageType::ChaseMusic});
    // Updates alone never start the chase; only the start box's collision does.
    Update(10);
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_IDLE) << "nothing before the player enters";
    EXPECT_TRUE(myShakes.empty());

    // The player at (500, 300) lies inside the area, so this pass fires the start box.
    myManager.CollisionPass(DT);
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_RISING);
    EXPECT_EQ(music.Count(MessageType::ChaseMusic), 1);
    // The hands start 2000 behind the player: 500 - 2000 = -1500.
    EXPECT_FLOAT_EQ(myChase->GetHandsX(), 500.0f - 2000.0f);
    // The start box is shrunk to zero, so further passes cannot fire it.
    EXPECT_EQ(myChase->GetCollider().GetSize(), (Kiln::Vector2<float>{0.0f, 0.0f}));
    EXPECT_TRUE(myPlayer->IsFrozen());

    // A second pass shows the start box cannot fire twice.
    myManager.CollisionPass(DT);
    EXPECT_EQ(music.Count(MessageType::ChaseMusic), 1) << "the start box fires once";

    // Held: pressing right does not move the player.
    myPlayer->HandleInput({Action::Right, true});
    // Five updates of 0.05 s would move an unfrozen player visibly right.
    for (int i = 0; i < 5; ++i)
        myPlayer->Update(DT);
    EXPECT_FLOAT_EQ(myPlayer->GetPosition().x, 500.0f);
}

TEST_F(Chase, TheHandsRiseThenSweepInFasterThanTheChaseSpeedThenFollowAndReleaseThePlayer)
{
    MessageRecorder saves({MessageType::SaveState});
    myManager.CollisionPass(DT);

    // Darkness grows by 0.04 a second up to 0.1: 2.5 s.
    Update();
    // 0.04 a second times one 0.05 s step is 0.002.
    EXPECT_NEAR(myChase->GetIntensity(), 0.002f, 1e-6f);
    EXPECT_FLOAT_EQ(myChase->GetHandsX(), -1500.0f) << "the hands wait while they rise";
    // The first update already counted is added to the frames up to the change, about 50 in all
    // for 2.5 s.
    const int rising = 1 + UpdateUntilTheStateChanges();
    // Up to two steps either way of the 2.5 s to reach 0.1.
    EXPECT_NEAR(static_cast<float>(rising) * DT, 2.5f, 2.0f * DT);
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_CHASING);
    ASSERT_EQ(myShakes.size(), 1u);
    EXPECT_EQ(myShakes[0], (std::pair<float, float>{0.0f, 4.0f}));
    EXPECT_TRUE(myPlayer->IsFrozen());

    // Chasing at 1.5 x 500 a second; hands, kill box and darkness move together.
    const float before = myChase->GetHandsX();
    Update();
    // 1.5 x 500 = 750 a second, times 0.05 = 37.5 a frame.
    EXPECT_FLOAT_EQ(myChase->GetHandsX(), before + 37.5f);
    EXPECT_EQ(myChase->GetKillCollider().GetCenter(), (Kiln::Vector2<float>{before + 37.5f, 300.0f}));
    EXPECT_EQ(myChase->GetOverlay().myPosition, (Kiln::Vector2<float>{before + 37.5f, 300.0f}));
    EXPECT_EQ(myChase->GetEmitter().GetPosition(), (Kiln::Vector3<float>{before + 37.5f, 300.0f, 0.0f}));
    for (const auto& hand : myChase->GetHands())
        EXPECT_FLOAT_EQ(hand->GetPosition().x, before + 37.5f);
    EXPECT_EQ(saves.Count(MessageType::SaveState), 0);

    // Within 800 of the player: the state is saved, the player released, the shake eased.
    UpdateUntilTheStateChanges();
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_FOLLOWING);
    // The hands stop chasing on the first frame within 800 of x 500, so they sit in -300..-262.5.
    EXPECT_GT(myChase->GetHandsX(), 500.0f - 800.0f);
    EXPECT_LE(myChase->GetHandsX(), 500.0f - 800.0f + 37.5f);
    EXPECT_EQ(saves.Count(MessageType::SaveState), 1);
    ASSERT_EQ(myShakes.size(), 2u);
    // The second shake has half the first one's amplitude.
    EXPECT_EQ(myShakes[1], (std::pair<float, float>{0.0f, 2.0f}));
    EXPECT_FALSE(myPlayer->IsFrozen());

    // Following at 500 a second, never more than 2000 past the player.
    const float caught = myChase->GetHandsX();
    // Following at the chase speed: 500 x 0.05 = 25 a frame.
    Update();
    EXPECT_FLOAT_EQ(myChase->GetHandsX(), caught + 25.0f);
    // 200 frames could move the hands 5000, far past the cap 2000 ahead of the player.
    Update(200);
    // The player does not move here, so the cap is 500 + 2000; a final step of up to 25 may cross
    // it.
    EXPECT_GE(myChase->GetHandsX(), 500.0f + 2000.0f);
    EXPECT_LT(myChase->GetHandsX(), 500.0f + 2000.0f + 25.0f + 0.01f);
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_FOLLOWING) << "no fade without the exit button";
}

TEST_F(Chase, TheKillBoxKillsOnlyOnceTheHandsHaveRisen)
{
    MessageRecorder deaths({MessageType::PlayerDied});
    myManager.CollisionPass(DT);
    Update();
    ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_RISING);

    // A second player placed right on the hands while they rise.
    Player& early = MakePlayer({myChase->GetHandsX(), 300.0f, 0.0f});
    CollisionManager whileRising;
    whileRising.AddCollider(&myChase->GetKillCollider());
    whileRising.AddCollider(&early.GetCollider());
    // A separate manager, so only this player and the kill box meet and myPlayer is not involved.
    whileRising.CollisionPass(DT);
    EXPECT_NE(early.GetState(), Player::STATE_DEAD) << "rising hands do not kill";

    UpdateUntilTheStateChanges();
    ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_CHASING);
    Update();
    // 150 right of the hands, still inside the 400-wide kill box centred on them.
    Player& caught = MakePlayer({myChase->GetHandsX() + 150.0f, 300.0f, 0.0f});
    CollisionManager whileChasing;
    whileChasing.AddCollider(&myChase->GetKillCollider());
    whileChasing.AddCollider(&caught.GetCollider());
    whileChasing.CollisionPass(DT);
    EXPECT_EQ(caught.GetState(), Player::STATE_DEAD);
    EXPECT_EQ(deaths.Count(MessageType::PlayerDied), 1);
    // Still grounded: the kill box only reached the player placed in it.
    EXPECT_EQ(myPlayer->GetState(), Player::STATE_GROUNDED) << "the player far ahead is untouched";
}

TEST_F(Chase, ADeathBeforeTheHandsCatchUpRestartsTheChase)
{
    MessageRecorder music({MessageType::ChaseMusic});
    // The save is taken while idle, so a restore before the hands catch up returns to the start.
    Post(MessageType::SaveState); // the level has loaded

    myManager.CollisionPass(DT);
    UpdateUntilTheStateChanges();
    Update(3);
    ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_CHASING);

    // Three frames into the chase the hands are still far behind the player, so no save of their
    // own has happened yet.
    Post(MessageType::RestoreState);
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_IDLE);
    EXPECT_FLOAT_EQ(myChase->GetIntensity(), 0.0f);
    // The start box is back to the area's full size, ready to fire again.
    EXPECT_EQ(myChase->GetCollider().GetSize(), (Kiln::Vector2<float>{2000.0f, 600.0f}));

    myManager.CollisionPass(DT);
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_RISING) << "the start box fires again";
    EXPECT_EQ(music.Count(MessageType::ChaseMusic), 2);
    // A death after they caught up: Tests/Game/LevelRouteTests.cpp, in Level 3.
}

TEST_F(Chase, TheDarknessFadesOnlyPastTheEndOnceTheExitButtonAllowedIt)
{
    // The player runs ahead; the hands pass the area's end (x 2000) without the button.
    StartAndCatchUp();
    // Input is sent every frame so the player keeps running right while the hands follow.
    while (myChase->GetHandsX() <= myChase->GetEndX() + 100.0f)
    {
        myPlayer->HandleInput({Action::Right, true});
        myPlayer->Update(DT);
        Update();
        ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_FOLLOWING);
    }
    // Counted here so the one shake added by the switch to fading can be checked.
    const std::size_t shakes = myShakes.size();

    // Allowed only now, once the hands are already past the end, so the next update fades at once.
    myChase->AllowFinish();
    Update();
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_FADING);
    ASSERT_EQ(myShakes.size(), shakes + 1);
    // Duration -1 with amplitude 5 is the shake the chase requests when fading starts.
    EXPECT_EQ(myShakes.back(), (std::pair<float, float>{-1.0f, 5.0f})) << "the shake stops";
    // While fading the motes keep only the 20..30 part of their speed.
    EXPECT_EQ(myChase->GetEmitter().GetSettings().mySpeedInterval, (Kiln::Vector2<float>{20.0f, 30.0f}));

    // Fading at 0.04 a second from about 0.1.
    const float hands = myChase->GetHandsX();
    // Fading from about 0.1 at 0.04 a second also takes about 2.5 s.
    const int frames = UpdateUntilTheStateChanges();
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_DONE);
    // Three steps of slack, as the intensity at the start of the fade is only about 0.1.
    EXPECT_NEAR(static_cast<float>(frames) * DT, 2.5f, 3.0f * DT);
    EXPECT_LE(myChase->GetIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(myChase->GetHandsX(), hands) << "the hands stop";

    // A death after the fade returns to the hands following (saved when they caught up),
    // the motes drifting with them again; fading a second time leaves the motes as the first.
    Post(MessageType::RestoreState);
    ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_FOLLOWING);
    // Restored to following at speed 500, the motes' speed is back to 500 + 20..30.
    EXPECT_EQ(myChase->GetEmitter().GetSettings().mySpeedInterval, (Kiln::Vector2<float>{520.0f, 530.0f}));
    // The finish stays allowed after the restore, so following ends again once the hands pass the
    // end.
    while (myChase->GetState() == ChasingHands::STATE_FOLLOWING)
    {
        myPlayer->Update(DT);
        Update();
    }
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_FADING);
    EXPECT_EQ(myChase->GetEmitter().GetSettings().mySpeedInterval, (Kiln::Vector2<float>{20.0f, 30.0f}));
}

TEST_F(Chase, ASpeedOrAnAreaNotAbove0OrAnAreaWiderOrTallerThan20000IsRefusedNamingTheObject)
{
    CustomSceneObject object;
    object.myName = "Chase";
    object.myScenePath = "levels\\Level3.ksc";
    object.myScale = {4.0f, 0.8f, 1.0f};
    // Returns the ContentError text for a speed and scale, or an empty string when Create accepts
    // the object.
    const auto refusal = [&](float aSpeed, float aScaleY, float aScaleX = 4.0f) -> std::string {
        object.myProperties["speed"] = aSpeed;
        object.myScale.x = aScaleX;
        object.myScale.y = aScaleY;
        try
        {
            // The area is 1000 x the y scale tall: 0.8 gives 800, 800 div 256 = 3, so 5 hands.
            EXPECT_EQ(ChasingHands::Create(object)->GetHands().size(), 5u);
        }
        catch (const ContentError& anError)
        {
            return anError.what();
        }
        return "";
    };
    // Scale (4, 0.8) gives a 4000 x 800 area, within both limits.
    EXPECT_EQ(refusal(800.0f, 0.8f), "");
    // x scale 20 gives exactly 20000 units wide, the largest width accepted.
    EXPECT_EQ(refusal(800.0f, 0.8f, 20.0f), "");
    // Zero, negative, NaN and infinite speeds are each refused with the file and object named.
    for (float speed : {0.0f, -700.0f, std::nanf(""), INFINITY})
        EXPECT_NE(refusal(speed, 0.8f).find("Level3.ksc.leveldata\": object \"Chase\": key \"speed\" is "), std::string::npos);
    EXPECT_NE(refusal(-1.0f, 0.8f).find("is -1; a chase needs a finite speed above 0"), std::string::npos);
    // 50,000 units would be 197 hands; 3.9 million hands were made before.
    for (float scale : {20.001f, 50.0f, 1.0e6f})
        EXPECT_NE(refusal(800.0f, scale).find("object \"Chase\": the chase area is "), std::string::npos) << scale;
    // Scale 50 gives 50 x 1000 = 50000 units, over the 20000 limit.
    EXPECT_NE(refusal(800.0f, 50.0f).find("is 50000 units tall (1000 times its scale's y); at most 20000"), std::string::npos);
    // A million units wide: the hands would rise 500 million units back and sweep for days.
    for (float scale : {20.001f, 1.0e6f, std::nanf("")})
        EXPECT_NE(refusal(800.0f, 0.8f, scale).find("Level3.ksc.leveldata\": object \"Chase\": the chase area is "), std::string::npos)
            << scale;
    // 1e6 x 1000 = 1e9 units wide.
    EXPECT_NE(refusal(800.0f, 0.8f, 1.0e6f).find("is 1e+09 units wide (1000 times its scale's x); at most 20000"), std::string::npos);
    // No size or a negative one would put the area's end behind its start.
    for (float scale : {0.0f, -0.5f})
        EXPECT_NE(refusal(800.0f, 0.8f, scale).find("units wide (1000 times its scale's x); it needs a width above 0"), std::string::npos) << scale;
    // The check names the area's size before saying a height above 0 is needed: -0.5 x 1000 =
    // -500.
    EXPECT_NE(refusal(800.0f, -0.5f).find("object \"Chase\": the chase area is -500 units tall (1000 times its scale's y); it needs a height above 0"),
              std::string::npos);
    EXPECT_NE(refusal(800.0f, 0.0f).find("the chase area is 0 units tall (1000 times its scale's y); it needs a height above 0"), std::string::npos);
    // Made directly, a taller area is held to that height.
    EXPECT_EQ(ChasingHands({0.0f, 0.0f, 0.0f}, {100.0f, 100000.0f, 1.0f}, 300.0f).GetHands().size(), 81u);
}

TEST_F(Chase, AnEarlyPressOfTheExitButtonWaitsForTheHandsToPassTheEnd)
{
    myChase->AllowFinish();
    StartAndCatchUp();
    int frames = 0;
    // The guard of 1000 frames keeps the loop from running forever if the hands never pass the
    // end.
    while (myChase->GetHandsX() <= myChase->GetEndX() && frames++ < 1000)
    {
        EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_FOLLOWING);
        myPlayer->HandleInput({Action::Right, true});
        myPlayer->Update(DT);
        Update();
    }
    EXPECT_GT(myChase->GetHandsX(), myChase->GetEndX());
    // The allowed finish takes effect on the first update with the hands past the end.
    EXPECT_EQ(myChase->GetState(), ChasingHands::STATE_FADING) << "the first update past the end";
    EXPECT_TRUE(myChase->IsFinishAllowed());
}

TEST_F(Chase, DarknessClosesInFromTheEdgesAndFillsTheScreenBehindTheHands)
{
    Kiln::Camera camera;
    // At 1000 units from the plane this view covers 2000 units across 320 pixels, 0.16 pixels a
    // unit.
    camera.SetPerspectiveProjection(90.0f, {320.0f, 180.0f}, 0.1f, 50000.0f);

    const auto draw = [&] {
        EXPECT_TRUE((*myEngine)->BeginFrame());
        myChase->Render(camera);
        return SpriteTest::ReadBackBuffer();
    };
    // Near-black with a little slack, 6 across the three channels.
    const auto isBlack = [](const SpriteTest::Rgba& aPixel) { return aPixel.r + aPixel.g + aPixel.b <= 6; };

    // Idle: nothing drawn.
    camera.SetPosition({0.0f, 300.0f, -1000.0f});
    const SpriteTest::Image idle = draw();
    for (const auto& [x, y] : {std::pair{10u, 10u}, {160u, 90u}, {300u, 170u}})
        ASSERT_FALSE(isBlack(idle.At(x, y))) << "the clear colour at " << x << ", " << y;

    // Rising for 2 s: 0.08 of the screen height darkens from the top and from the bottom,
    // and everything left of the hands is dark. The camera sees 2000 units across, so the
    // hands 500 units left of it sit 80 pixels left of the centre.
    myManager.CollisionPass(DT);
    // 40 frames are 2 s of rising, intensity 0.08.
    Update(40);
    ASSERT_EQ(myChase->GetState(), ChasingHands::STATE_RISING);
    // Putting the hands 500 units left of the camera puts them 500 x 0.16 = 80 pixels left of the
    // screen's centre at x 160, so at x 80.
    camera.SetPosition({myChase->GetHandsX() + 500.0f, 300.0f, -1000.0f});
    const SpriteTest::Image rising = draw();
    // 180 x 0.08 = 14.4, truncated to 14.
    const uint32_t edge = static_cast<uint32_t>(180.0f * myChase->GetIntensity()); // 14 rows
    EXPECT_TRUE(isBlack(rising.At(240, 2)));
    // Points are checked a few pixels either side of the darkened edge, so rounding at the edge
    // cannot decide them.
    EXPECT_TRUE(isBlack(rising.At(240, edge - 2)));
    EXPECT_FALSE(isBlack(rising.At(240, edge + 3)));
    EXPECT_FALSE(isBlack(rising.At(240, 90)));
    EXPECT_FALSE(isBlack(rising.At(240, 179 - edge - 3)));
    EXPECT_TRUE(isBlack(rising.At(240, 179 - edge + 2)));
    EXPECT_TRUE(isBlack(rising.At(240, 177)));
    // Behind the hands (left of x 80) the overlay covers the whole height.
    EXPECT_TRUE(isBlack(rising.At(76, 90)));
    EXPECT_TRUE(isBlack(rising.At(5, 40)));
    EXPECT_FALSE(isBlack(rising.At(85, 90)));

    // The camera moves right: the dark wall moves left on screen.
    camera.SetPosition({myChase->GetHandsX() + 800.0f, 300.0f, -1000.0f});
    const SpriteTest::Image later = draw();
    // 800 units left of the camera are 128 pixels, so the wall ends at 160 - 128 = 32.
    EXPECT_TRUE(isBlack(later.At(28, 90)));
    EXPECT_FALSE(isBlack(later.At(36, 90))) << "the wall now ends at x 32";
}

TEST_F(Chase, TheWallOfHandsIsDrawnOnlyOnceItHasRisen)
{
    // A chase of speed 0 whose hands start at x 160, on the default screen camera.
    myChase.reset();
    // Speed 0 keeps the hands in place; they start 2000 behind the player at 2160, at x 160.
    ChasingHands chase({2160.0f, 90.0f, 0.0f}, {200.0f, 100.0f, 1000.0f}, 0.0f);
    Player& player = MakePlayer({2160.0f, 90.0f, 0.0f});
    CollisionManager manager;
    manager.AddCollider(&chase.GetCollider());
    manager.AddCollider(&player.GetCollider());
    manager.CollisionPass(DT);
    // x 160 is the centre of the 320-wide screen used by the sprite read-back.
    ASSERT_FLOAT_EQ(chase.GetHandsX(), 160.0f);

    const auto drawCentre = [&] {
        EXPECT_TRUE((*myEngine)->BeginFrame());
        chase.RenderHands();
        return SpriteTest::ReadBackBuffer().AtSpritePoint(160, 90);
    };
    // Strongly blue with almost no red or green.
    const auto isBlue = [](const SpriteTest::Rgba& aPixel) { return aPixel.b >= 240 && aPixel.r <= 15 && aPixel.g <= 15; };

    // The empty callback means no shake is recorded for this chase.
    chase.Update(DT, player, {});
    ASSERT_EQ(chase.GetState(), ChasingHands::STATE_RISING);
    EXPECT_FALSE(isBlue(drawCentre()));

    while (chase.GetState() == ChasingHands::STATE_RISING)
        chase.Update(DT, player, {});
    // One more update after rising ends is expected to leave the chase in STATE_CHASING, checked
    // on the next line.
    chase.Update(DT, player, {});
    ASSERT_EQ(chase.GetState(), ChasingHands::STATE_CHASING);
    // The hands are drawn only now that they have risen, and with speed 0 they are still at the
    // screen's centre.
    EXPECT_TRUE(isBlue(drawCentre())) << "the blue chase sheet, 600 units square, over the middle hand";
}
