// Breakable walls and pots against the real player: which dash breaks them, their boxes,
// their particle bursts, save and restore, and which model they draw.
#include "PropTestWorld.h"

#include "ParticleEmitter.h"


using namespace PropTest;

namespace
{
    using BreakableWallTest = PropWorld;
    using BreakablePotTest = PropWorld;

    // Checks breakable walls and pots in a PropWorld with a real player, by stepping frames with
    // pressed actions and reading back boxes, logged messages, particle counts and drawn pixels. A
    // wall blocks the player like a solid box until a dash attack reaches it; then its box shrinks
    // to zero, one WallBroken message is logged and one debris burst is spawned in the dash's
    // direction. A pot is a fixed-size trigger that any dash breaks, with a burst of pot shards
    // from its own position. Both answer SaveState and RestoreState by returning to whatever
    // broken state was saved. Both swap to their broken model once broken; kPotShards is the
    // texture path that pot shard particles are counted under.
    constexpr const char* kPotShards = "sprites/particles/S_Darktangle.dds";
}

TEST_F(BreakableWallTest, BoxAndBurstFollowTheWholeModelAndItsScale)
{
    // Four floats in 0..1 that the debris burst must carry unchanged as both its start and end
    // colour.
    const Kiln::Vector4<float> colour{0.357f, 0.25f, 0.264f, 1.0f};
    // The position is the wall's foot and the second vector scales the model: here 2 wide and 3
    // tall.
    BreakableWall& wall = AddWall({1000.0f, 20.0f}, {2.0f, 3.0f, 1.0f}, colour);

    // 100-unit cube scaled (2, 3): a 200 x 300 box standing on the foot.
    const OBB2D& box = wall.GetBox().GetCollider();
    EXPECT_EQ(box.GetSize(), Vec2(200.0f, 300.0f));
    // The centre is lifted by half the height above the foot: 20 + 300 / 2 = 170.
    EXPECT_EQ(box.GetCenter(), Vec2(1000.0f, 170.0f));
    EXPECT_EQ(box.GetRotation(), 0.0f);
    EXPECT_EQ(box.GetOwner(), &wall.GetBox());
    EXPECT_EQ(wall.GetBox().GetCollisionLayer(), uint32_t(CollisionLayer::BreakableWall));
    EXPECT_EQ(wall.GetBox().GetCollisionMask(), uint32_t(CollisionLayer::Player));
    EXPECT_FALSE(wall.IsBroken());

    // The burst spans 150 units per unit of height scale, from the middle of that span.
    ASSERT_NE(wall.GetEmitter(), nullptr);
    const ParticleEmitterSettings& s = wall.GetEmitter()->GetSettings();
    // Height scale 3 gives a 450-unit span, so the burst's origin is its middle, 225 above the
    // foot at y 20.
    EXPECT_EQ(s.myPosition, Vec3(1000.0f, 20.0f + 225.0f, 0.0f));
    // Particles spread over the whole span: plus or minus half of 450.
    EXPECT_EQ(s.myYOffsetInterval, Vec2(-225.0f, 225.0f));
    EXPECT_EQ(s.myTexturePath, WallParticles());
    EXPECT_EQ(s.myColorStart, Kiln::Color(colour.x, colour.y, colour.z, colour.w));
    EXPECT_EQ(s.myColorEnd, s.myColorStart);
}

TEST_F(BreakableWallTest, APlainDashStopsAtTheWallAndADashAttackBreaksThroughIt)
{
    AddFloor();
    // With the default scale the box is 100 x 400, so its left face is at x 350.
    BreakableWall& wall = AddWall({400.0f, 0.0f});
    // Within a dash of the wall: the plain dash is still going when it meets it.
    Player& player = MakePlayer({150.0f, 50.0f, 0.0f});
    player.SetDashUnlocked(true);
    Run(0.2f);
    Press({Action::Right, Action::Dash});
    bool metWhileDashing = false;
    // 36 frames cover the whole dash, so the loop checks every frame whether the player was still
    // dashing when it passed x 309.
    for (int frame = 0; frame < 36; ++frame)
    {
        Step();
        metWhileDashing = metWhileDashing || (player.IsDashing() && player.GetPosition().x > 309.0f);
    }
    EXPECT_TRUE(metWhileDashing) << "the plain dash never reached the wall";
    // 310 is 40 short of the box's left face at 350, where the player's own box stops it.
    EXPECT_NEAR(player.GetPosition().x, 310.0f, 1.0f) << "blocked like a solid box";
    EXPECT_FALSE(wall.IsBroken());
    EXPECT_EQ(myLog.Count(MessageType::WallBroken), 0u);
    EXPECT_EQ(ParticlesOf(WallParticles()), 0u);
    // Both actions must be released before the next press, so the second Press starts a new dash.
    Release({Action::Dash, Action::Right});

    player.SetDashAttackUnlocked(true);
    // Walking left for 0.1 s and settling for 0.3 s gives room for a second dash to build up
    // before it meets the wall.
    Hold({Action::Left}, 0.1f);
    Run(0.3f);
    Press({Action::Right, Action::Dash});
    int frames = 0;
    // The frame guard stops a wall that never breaks from looping forever.
    while (!wall.IsBroken())
    {
        Step();
        ASSERT_LT(++frames, 60) << "the dash attack never broke the wall";
    }
    EXPECT_TRUE(player.IsDashAttacking());
    EXPECT_EQ(wall.GetBox().GetSize(), Vec2(0.0f, 0.0f)) << "its box is switched off";
    EXPECT_EQ(myLog.Count(MessageType::WallBroken), 1u);
    // The same burst count is expected no matter how many frames the player stays in contact, so
    // contact after the break adds no burst.
    EXPECT_EQ(ParticlesOf(WallParticles()), 100u) << "one burst";
    EXPECT_EQ(wall.GetEmitter()->GetRotation(), 0.0f) << "debris flies right with the dash";

    Run(1.0f);
    EXPECT_GT(player.GetPosition().x, 500.0f) << "the player runs on where the wall stood";
    EXPECT_EQ(myLog.Count(MessageType::WallBroken), 1u);
}

TEST_F(BreakableWallTest, DebrisFliesTheWayOfADashToTheLeft)
{
    AddFloor();
    // The wall is left of the default start, so only a left dash can reach it.
    BreakableWall& wall = AddWall({-300.0f, 0.0f});
    Player& player = MakePlayer();
    player.SetDashUnlocked(true);
    player.SetDashAttackUnlocked(true);
    Run(0.2f);
    Press({Action::Left, Action::Dash});
    Run(0.5f);
    ASSERT_TRUE(wall.IsBroken());
    // A leftward break turns the emitter by about pi, against 0 for a rightward one.
    EXPECT_EQ(wall.GetEmitter()->GetRotation(), 3.1415f);
    const auto& groups = ParticleRegistry::GetInstance().GetGroups();
    const auto debris = groups.find(WallParticles());
    ASSERT_NE(debris, groups.end());
    ASSERT_FALSE(debris->second.empty());
    for (const auto& particle : debris->second)
        ASSERT_LT(particle->GetDirection().x, -0.9f) << "within 20 degrees of straight left";
}

TEST_F(BreakableWallTest, ARespawnRestoresTheWallAsItWasSaved)
{
    AddFloor();
    BreakableWall& wall = AddWall({400.0f, 0.0f});
    // Within a dash of the wall.
    Player& player = MakePlayer({150.0f, 50.0f, 0.0f});
    player.SetDashUnlocked(true);
    player.SetDashAttackUnlocked(true);
    Run(0.2f);

    // Restored before any save: as it was built.
    Post(MessageType::RestoreState);
    // A restore with nothing saved keeps the wall as Init built it.
    EXPECT_FALSE(wall.IsBroken());
    // The default wall box is 100 x 400, as the later blocking at x 310 relies on.
    EXPECT_EQ(wall.GetBox().GetSize(), Vec2(100.0f, 400.0f));

    // The save is taken while the wall is still whole, so the next restore must undo the break
    // below.
    Post(MessageType::SaveState);
    Press({Action::Right, Action::Dash});
    Run(0.5f);
    Release({Action::Right, Action::Dash});
    ASSERT_TRUE(wall.IsBroken());

    // Broken after the save: whole and solid again.
    Post(MessageType::RestoreState);
    EXPECT_FALSE(wall.IsBroken());
    EXPECT_EQ(wall.GetBox().GetSize(), Vec2(100.0f, 400.0f));
    // The dash attack is switched off so walking right tests the restored box's blocking, not
    // another break.
    player.SetDashAttackUnlocked(false);
    Press(Action::Right);
    Run(1.0f);
    EXPECT_NEAR(player.GetPosition().x, 310.0f, 1.0f) << "the restored wall blocks again";
    Release(Action::Right);

    // Broken before the save: stays broken.
    player.SetDashAttackUnlocked(true);
    // Backing off 0.2 s to the left leaves room for the dash attack to reach full speed before the
    // wall.
    Hold({Action::Left}, 0.2f);
    Run(0.3f);
    Press({Action::Right, Action::Dash});
    Run(0.5f);
    ASSERT_TRUE(wall.IsBroken());
    // Saving right after the break records it as broken, so the restore that follows keeps it
    // broken.
    Post(MessageType::SaveState);
    Post(MessageType::RestoreState);
    EXPECT_TRUE(wall.IsBroken());
    EXPECT_EQ(wall.GetBox().GetSize(), Vec2(0.0f, 0.0f));
}

TEST_F(BreakableWallTest, DrawsTheWholeModelUntilBrokenThenTheBrokenOne)
{
    // Built by hand instead of through AddWall so its whole and broken models can differ in size.
    myWalls.push_back(std::make_unique<BreakableWall>());
    BreakableWall& wall = *myWalls.back();
    wall.SetPosition(0.0f, 0.0f);
    // Whole: a 100 x 400 pillar around the origin; broken: a 100 x 100 stump.
    wall.Init(Cube(Placement({0.0f, 0.0f, 0.0f}, {1.0f, 4.0f, 1.0f})), Cube(Placement({0.0f, 0.0f, 0.0f})), WallParticles(),
              {1.0f, 1.0f, 1.0f, 1.0f});
    // Without this the player's dash would never meet the wall's box and the break below could not
    // happen.
    myManager.AddCollider(&wall.GetCollider());

    const SpriteTest::Image whole = DrawWorld({0.0f, 0.0f}, [&] { wall.Render(); });
    // The 1 x 4 cube spans y -200..200 around the origin, so y 150 lies inside only the whole
    // model.
    EXPECT_TRUE(IsDrawnAt(whole, {0.0f, 150.0f}));
    EXPECT_TRUE(IsDrawnAt(whole, {0.0f, 0.0f}));
    // x 100 is past the 50-unit half-width, so nothing is drawn there.
    EXPECT_FALSE(IsDrawnAt(whole, {100.0f, 0.0f}));

    // The player starts inside the wall's box, so a dash overlaps it without any travel.
    MakePlayer({0.0f, 50.0f, 0.0f});
    myPlayer->SetDashUnlocked(true);
    myPlayer->SetDashAttackUnlocked(true);
    Press(Action::Dash);
    Step();
    Step();
    // Two steps are enough for the dash attack to start and meet the box it already overlaps.
    ASSERT_TRUE(wall.IsBroken());
    const SpriteTest::Image broken = DrawWorld({0.0f, 0.0f}, [&] { wall.Render(); });
    EXPECT_FALSE(IsDrawnAt(broken, {0.0f, 150.0f}));
    EXPECT_TRUE(IsDrawnAt(broken, {0.0f, 0.0f}));
}

TEST_F(BreakablePotTest, ATriggerBoxOfFixedSizeAboveTheFoot)
{
    // Foot at (600, 10); the third value plays no part in the 2D box.
    BreakablePot& pot = AddPot({600.0f, 10.0f, 30.0f});
    const OBB2D& box = pot.GetBox().GetCollider();
    EXPECT_EQ(box.GetSize(), Vec2(325.0f, 325.0f)) << "whatever the model";
    // The centre is 50 above the foot, whatever the model: 10 + 50 = 60.
    EXPECT_EQ(box.GetCenter(), Vec2(600.0f, 60.0f));
    EXPECT_EQ(pot.GetBox().GetCollisionLayer(), uint32_t(CollisionLayer::Trigger));
    EXPECT_EQ(pot.GetBox().GetCollisionMask(), uint32_t(CollisionLayer::Player));
}

TEST_F(BreakablePotTest, WalkingThroughLeavesItAndAnyDashBreaksIt)
{
    AddFloor();
    BreakablePot& pot = AddPot({500.0f, 0.0f, 0.0f});
    Player& player = MakePlayer();
    Run(0.2f);
    Press(Action::Right);
    Run(1.0f);
    // In 1 s of walking the player passes from the start through the pot at 500 to beyond 800, so
    // the trigger never stopped it.
    EXPECT_GT(player.GetPosition().x, 800.0f) << "a trigger: it does not block";
    EXPECT_FALSE(pot.IsBroken());
    Release(Action::Right);

    // A dash without the dash attack.
    player.SetDashUnlocked(true);
    // Dashing left from past x 800 heads back through the pot.
    Press({Action::Left, Action::Dash});
    int frames = 0;
    while (!pot.IsBroken())
    {
        Step();
        ASSERT_LT(++frames, 60) << "the dash never broke the pot";
    }
    EXPECT_FALSE(player.IsDashAttacking());
    EXPECT_EQ(pot.GetBox().GetSize(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(myLog.Count(MessageType::PotBroken), 1u);
    // A pot burst spawns 200 shards, twice a wall's debris.
    EXPECT_EQ(ParticlesOf(kPotShards), 200u);
    EXPECT_EQ(pot.GetEmitter()->GetPosition(), pot.GetPosition()) << "the burst comes from the pot";
    Run(0.5f);
    EXPECT_EQ(myLog.Count(MessageType::PotBroken), 1u);

    // Restored to the level's first state: whole again, and a second dash breaks it again.
    Release({Action::Dash, Action::Left});
    // No save has been posted in this test, so the restore returns the pot to how it was built.
    Post(MessageType::RestoreState);
    EXPECT_FALSE(pot.IsBroken());
    EXPECT_EQ(pot.GetBox().GetSize(), Vec2(325.0f, 325.0f));
    // Letting the player settle for 0.2 s before the save gives a stable state to return to.
    Run(0.2f);
    // Saved while whole; the later save after the second break is what keeps it broken.
    Post(MessageType::SaveState);
    Press(Action::Right);
    Run(0.3f);
    EXPECT_FALSE(pot.IsBroken());
    // Right is still held, so this dash continues right through the pot.
    Press(Action::Dash);
    Run(0.5f);
    EXPECT_TRUE(pot.IsBroken());
    EXPECT_EQ(myLog.Count(MessageType::PotBroken), 2u);
    Post(MessageType::SaveState);
    Post(MessageType::RestoreState);
    EXPECT_TRUE(pot.IsBroken()) << "broken before the save";
}

TEST_F(BreakablePotTest, DrawsTheBrokenModelOnceBroken)
{
    myPots.push_back(std::make_unique<BreakablePot>());
    BreakablePot& pot = *myPots.back();
    pot.SetPosition({0.0f, 0.0f, 0.0f});
    // The whole model is a cube scaled 3 tall around the origin, the broken one a plain cube.
    pot.Init(Cube(Placement({0.0f, 0.0f, 0.0f}, {1.0f, 3.0f, 1.0f})), Cube(Placement({0.0f, 0.0f, 0.0f})));
    myManager.AddCollider(&pot.GetCollider());

    const SpriteTest::Image whole = DrawWorld({0.0f, 0.0f}, [&] { pot.Render(); });
    // y 120 lies inside the 300-tall whole model and outside the 100-unit broken one.
    EXPECT_TRUE(IsDrawnAt(whole, {0.0f, 120.0f}));
    MakePlayer({0.0f, 50.0f, 0.0f});
    myPlayer->SetDashUnlocked(true);
    // A plain dash, since no dash attack is unlocked, is enough to break a pot.
    Press(Action::Dash);
    Step();
    Step();
    ASSERT_TRUE(pot.IsBroken());
    const SpriteTest::Image broken = DrawWorld({0.0f, 0.0f}, [&] { pot.Render(); });
    EXPECT_FALSE(IsDrawnAt(broken, {0.0f, 120.0f}));
    EXPECT_TRUE(IsDrawnAt(broken, {0.0f, 0.0f}));
}
