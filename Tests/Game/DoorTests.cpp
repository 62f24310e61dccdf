// Doors and door buttons: the door's box from its model, the dash that presses a button,
// the doors a press opens, the sinking, save and restore, and what they draw.
#include "PropTestWorld.h"

#include <cmath>
#include <limits>

using namespace PropTest;

namespace
{
    using DoorTest = PropWorld;
    using DoorButtonTest = PropWorld;

    // Single-precision pi: kPi / 6 is the 30-degree turn given to a door below, because the box
    // reports its rotation in radians.
    constexpr float kPi = 3.14159265f;
}

// AddDoor takes position, index, open time and open speed. An open time of 0 and a speed of -1
// fall back to 5 s and 50 units a second. The unscaled model is 100 by 300, so the box centre sits
// 150 (half the height) above the foot: a door at (500, 0) gets a box centred on (500, 150).
TEST_F(DoorTest, TheBoxStandsOnTheFootAndNonPositiveTimesTakeTheDefaults)
{
    Door& door = AddDoor({500.0f, 0.0f, 0.0f}, 3, 0.0f, -1.0f);
    EXPECT_EQ(door.GetIndex(), 3);
    EXPECT_EQ(door.GetOpenTimer(), 5.0f);
    EXPECT_EQ(door.GetOpenSpeed(), 50.0f);
    EXPECT_EQ(door.GetModelSize(), Vec2(100.0f, 300.0f));
    EXPECT_EQ(door.GetBoxOffset(), Vec2(0.0f, 150.0f));
    EXPECT_EQ(door.GetSlide(), Vec2(0.0f, -100.0f));
    const OBB2D& box = door.GetBox().GetCollider();
    EXPECT_EQ(box.GetCenter(), Vec2(500.0f, 150.0f));
    EXPECT_EQ(box.GetSize(), Vec2(100.0f, 300.0f));
    EXPECT_EQ(box.GetRotation(), 0.0f);
    EXPECT_EQ(door.GetBox().GetCollisionLayer(), uint32_t(CollisionLayer::Solid));
    EXPECT_EQ(door.GetBox().GetCollisionMask(), uint32_t(CollisionLayer::None));
    EXPECT_FALSE(door.IsOpened());

    Door& tuned = AddDoor({0.0f, 0.0f, 0.0f}, 1, 2.0f, 80.0f);
    EXPECT_EQ(tuned.GetOpenTimer(), 2.0f);
    EXPECT_EQ(tuned.GetOpenSpeed(), 80.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every comparison, so a check that only rejects values at or below zero would let
    // it through; here both times must still take the defaults.
    Door& broken = AddDoor({0.0f, 0.0f, 0.0f}, 1, nan, nan);
    EXPECT_EQ(broken.GetOpenTimer(), 5.0f) << "not a number would never finish";
    EXPECT_EQ(broken.GetOpenSpeed(), 50.0f);
}

TEST_F(DoorTest, ATurnedDoorTurnsItsBoxAndStandsAlongItsOwnUpAxis)
{
    // Scaled 3 tall and turned 30 degrees about z. The model size is the length of each row, so it
    // stays 100 by 300. The 150 box offset follows the turned up axis: (-sin 30° × 150, cos 30° ×
    // 150) = (-75, 129.9).
    Door& door = AddDoor({0.0f, 0.0f, 0.0f}, 1, 0.0f, 0.0f, {1.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 30.0f});
    const float s = std::sin(kPi / 6.0f);
    const float c = std::cos(kPi / 6.0f);
    EXPECT_NEAR(door.GetModelSize().x, 100.0f, 1e-3f) << "the rows' lengths, whatever the turn";
    EXPECT_NEAR(door.GetModelSize().y, 300.0f, 1e-3f);
    EXPECT_NEAR(door.GetBoxOffset().x, -s * 150.0f, 1e-3f);
    EXPECT_NEAR(door.GetBoxOffset().y, c * 150.0f, 1e-3f);
    EXPECT_NEAR(door.GetSlide().x, -s * 150.0f, 1e-3f);
    EXPECT_EQ(door.GetSlide().y, -100.0f);
    const OBB2D& box = door.GetBox().GetCollider();
    EXPECT_NEAR(box.GetRotation(), kPi / 6.0f, 1e-5f);
    EXPECT_NEAR(box.GetCenter().x, -s * 150.0f, 1e-3f);
    EXPECT_NEAR(box.GetCenter().y, c * 150.0f, 1e-3f);
}

// A 3 s, 100-units-a-second door at x 500: its left face at 450 stops the walking player near 410
// while it is closed.
TEST_F(DoorTest, AnOpenedDoorSinksBySpeedTimesTimeAndThenLetsThePlayerPass)
{
    AddFloor();
    Door& door = AddDoor({500.0f, 0.0f, 0.0f}, 1, 3.0f, 100.0f);
    Player& player = MakePlayer();
    Press(Action::Right);
    Run(1.0f);
    EXPECT_NEAR(player.GetPosition().x, 410.0f, 1.0f) << "the closed door is solid";
    Release(Action::Right);

    door.Open();
    EXPECT_EQ(myLog.Count(MessageType::DoorOpened), 1u);
    EXPECT_TRUE(door.IsOpened());
    // Each Step adds one FRAME to the elapsed time and sinks the door by 100 × FRAME, so frame n
    // puts it at -100 × FRAME × n.
    for (int frame = 1; frame <= 90; ++frame)
    {
        Step();
        ASSERT_NEAR(door.GetPosition().y, -100.0f * FRAME * float(frame), 1e-2f);
        ASSERT_NEAR(door.GetElapsed(), FRAME * float(frame), 1e-4f);
    }
    // The box sinks with the door and slides 100 further over the open time.
    const float slid = (FRAME * 89.0f) / 3.0f;
    // slid is the share of the 3 s open time that 89 frames make, one frame behind the 90 of the
    // sink. The box drops a further 100 times that share on top of the door's own sinking.
    EXPECT_NEAR(door.GetBox().GetCollider().GetCenter().y, -150.0f + 150.0f - 100.0f * slid, 1e-2f);
    EXPECT_EQ(door.GetOpenInstance().GetTransform().GetPosition(), door.GetPosition()) << "the open model sinks";

    // Two more seconds reach the 3 s open time: 100 × 3 = 300 down, give or take the last frame.
    Run(2.0f);
    EXPECT_NEAR(door.GetPosition().y, -300.0f, 100.0f * FRAME + 1e-2f);
    const float bottom = door.GetPosition().y;
    Run(1.0f);
    EXPECT_EQ(door.GetPosition().y, bottom) << "it stops after its open time";
    // With the box's centre more than 150, half its height, below 0, its top is under the floor,
    // so the player can walk through.
    EXPECT_LT(door.GetBox().GetCollider().GetCenter().y + 150.0f, 0.0f) << "the box is below the floor";

    Press(Action::Right);
    Run(1.0f);
    EXPECT_GT(player.GetPosition().x, 700.0f);
    EXPECT_EQ(myLog.Count(MessageType::DoorOpened), 1u);
}

// Defaults of 5 s and 50 a second. A second Open posts again, but the clock goes on from 1 s
// rather than restarting, and the total sink is 50 × 5 = 250 once, not twice.
TEST_F(DoorTest, OpeningTwicePostsTwiceButSlidesOnce)
{
    Door& door = AddDoor({0.0f, 0.0f, 0.0f}, 1, 0.0f, 0.0f);
    door.Open();
    Run(1.0f);
    door.Open();
    EXPECT_EQ(myLog.Count(MessageType::DoorOpened), 2u);
    EXPECT_NEAR(door.GetElapsed(), 1.0f, 1e-3f) << "the clock keeps counting";
    Run(5.0f);
    EXPECT_NEAR(door.GetPosition().y, -250.0f, 50.0f * FRAME + 1e-2f) << "50 a second for 5 seconds, once";
}

// Both index-3 doors are linked in the order they were added; the index-4 door is left out. The
// button's circle has radius 75 and sits at the button's x and y.
TEST_F(DoorButtonTest, ADashThroughTheButtonOpensEveryDoorOfItsIndex)
{
    AddFloor();
    Door& near = AddDoor({800.0f, 0.0f, 0.0f}, 3);
    Door& far = AddDoor({1200.0f, 0.0f, 0.0f}, 3);
    Door& other = AddDoor({-800.0f, 0.0f, 0.0f}, 4);
    DoorButton& button = AddButton({300.0f, 50.0f, 0.0f}, 3);
    EXPECT_EQ(button.GetDoors(), (std::vector<Door*>{&near, &far}));
    EXPECT_EQ(button.GetIndex(), 3);
    const Circle& circle = button.GetCollider();
    EXPECT_EQ(circle.GetCenter(), Vec2(300.0f, 50.0f));
    EXPECT_EQ(circle.GetRadius(), 75.0f);

    // Walking over it does nothing.
    Player& player = MakePlayer({500.0f, 50.0f, 0.0f});
    // Walking left from 500 past 150 crosses the circle without a dash, and the button stays up.
    Hold({Action::Left}, 0.6f);
    Run(0.3f);
    ASSERT_LT(player.GetPosition().x, 150.0f);
    EXPECT_FALSE(button.IsPressed());

    player.SetDashUnlocked(true);
    Press({Action::Right, Action::Dash});
    Run(0.5f);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(myLog.Count(MessageType::DoorOpened), 2u);
    EXPECT_TRUE(near.IsOpened());
    EXPECT_TRUE(far.IsOpened());
    EXPECT_FALSE(other.IsOpened());

    // A pressed button stays pressed and presses nothing more.
    Release(Action::Dash);
    // Dashing back over the already pressed button posts no further DoorOpened.
    Press({Action::Left, Action::Dash});
    Run(0.5f);
    EXPECT_EQ(myLog.Count(MessageType::DoorOpened), 2u);
}

// Index 9 has no door; the two index-5 buttons share the single door at 2000.
TEST_F(DoorButtonTest, ButtonsWithoutDoorsOrSharingAnIndex)
{
    AddDoor({2000.0f, 0.0f, 0.0f}, 5);
    DoorButton& lonely = AddButton({0.0f, 50.0f, 0.0f}, 9);
    DoorButton& first = AddButton({3000.0f, 50.0f, 0.0f}, 5);
    DoorButton& second = AddButton({6000.0f, 50.0f, 0.0f}, 5);
    // Linking again after every batch adds no door twice; nothing is not a door.
    LinkButtons();
    // A null door is not added: the size below stays 1.
    first.AddDoor(nullptr);
    EXPECT_TRUE(lonely.GetDoors().empty());
    EXPECT_EQ(first.GetDoors().size(), 1u);
    EXPECT_EQ(second.GetDoors().size(), 1u);

    // A dashing player appears on each button in turn.
    Player& player = MakePlayer({0.0f, 50.0f, 0.0f});
    player.SetDashUnlocked(true);
    Press(Action::Dash);
    // One dashing frame on a button with no doors still presses it, with nothing to open.
    Step();
    ASSERT_TRUE(player.IsDashing());
    EXPECT_TRUE(lonely.IsPressed());
    EXPECT_EQ(myLog.Count(MessageType::DoorOpened), 0u) << "no door of index 9";

    Door& door = *myDoors.front();
    myPlayer.reset();
    // A fresh manager holding only the three buttons and the door, so each dasher below meets only
    // the button it stands on.
    myManager = CollisionManager();
    for (DoorButton* button : {&lonely, &first, &second})
        myManager.AddCollider(&button->GetCollider());
    myManager.AddCollider(&door.GetCollider());
    for (const float x : {3000.0f, 6000.0f})
    {
        Player& dasher = MakePlayer({x, 50.0f, 0.0f});
        dasher.SetDashUnlocked(true);
        Press(Action::Dash);
        Step();
        Release(Action::Dash);
        // The manager is rebuilt after each dasher, leaving the buttons but not the door for the
        // next dasher.
        myManager = CollisionManager();
        for (DoorButton* button : {&lonely, &first, &second})
            myManager.AddCollider(&button->GetCollider());
    }
    EXPECT_TRUE(first.IsPressed());
    EXPECT_TRUE(second.IsPressed());
    EXPECT_EQ(myLog.Count(MessageType::DoorOpened), 2u) << "each press opens the shared door";
    Run(6.0f);
    // Two presses opened the shared door twice, but it sank 50 × 5 = 250 only once.
    EXPECT_NEAR(door.GetPosition().y, -250.0f, 50.0f * FRAME + 1e-2f) << "slid once";
}

TEST_F(DoorButtonTest, ARespawnRestoresDoorsAndButtonsAsTheyWereSaved)
{
    AddFloor();
    // 200 tall: down 200 and its box 100 more once open.
    Door& door = AddDoor({600.0f, 0.0f, 0.0f}, 2, 2.0f, 100.0f, {1.0f, 2.0f, 1.0f});
    DoorButton& button = AddButton({200.0f, 50.0f, 0.0f}, 2);
    Player& player = MakePlayer({0.0f, 50.0f, 0.0f});
    player.SetDashUnlocked(true);
    // The save is taken with the player settled and the button still up.
    Run(0.2f);
    Post(MessageType::SaveState);
    const Vec2 closedBox = door.GetBox().GetCollider().GetCenter();

    Hold({Action::Right, Action::Dash}, 0.3f);
    ASSERT_TRUE(button.IsPressed());
    Run(1.0f);
    ASSERT_LT(door.GetPosition().y, -50.0f);

    // Pressed and opened after the save: closed and unpressed again.
    Post(MessageType::RestoreState);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(door.IsOpened());
    EXPECT_EQ(door.GetElapsed(), 0.0f);
    EXPECT_EQ(door.GetPosition(), Vec3(600.0f, 0.0f, 0.0f));
    EXPECT_EQ(door.GetBox().GetCollider().GetCenter(), closedBox);
    Run(0.5f);
    EXPECT_EQ(door.GetPosition().y, 0.0f) << "a restored door stays shut";

    // The button works again; the door opens from the start.
    Hold({Action::Right, Action::Dash}, 0.3f);
    ASSERT_TRUE(button.IsPressed());
    // Three seconds cover the whole 2 s open time: 100 × 2 = 200 down.
    Run(3.0f);
    const float bottom = door.GetPosition().y;
    EXPECT_NEAR(bottom, -200.0f, 100.0f * FRAME + 1e-2f);

    // Saved once open: a respawn finds the door down, its box where it was, and the way free.
    Post(MessageType::SaveState);
    const Vec2 openBox = door.GetBox().GetCollider().GetCenter();
    Post(MessageType::RestoreState);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_TRUE(door.IsOpened());
    EXPECT_EQ(door.GetPosition().y, bottom);
    EXPECT_EQ(door.GetBox().GetCollider().GetCenter(), openBox);
    Press(Action::Right);
    Run(1.5f);
    EXPECT_GT(player.GetPosition().x, 800.0f) << "the restored open door does not block";
}

// Saved 1 s into a 2 s open time at speed 100. The restore puts the position, the box and the open
// model back to the save. Two more seconds then move only the remaining second, ending at -200
// rather than -300.
TEST_F(DoorButtonTest, ARespawnHalfwayResumesTheSinkingFromTheSave)
{
    Door& door = AddDoor({0.0f, 0.0f, 0.0f}, 1, 2.0f, 100.0f);
    door.Open();
    Run(1.0f);
    Post(MessageType::SaveState);
    const Vec3 saved = door.GetPosition();
    const Vec2 savedBox = door.GetBox().GetCollider().GetCenter();
    Run(2.0f);
    Post(MessageType::RestoreState);
    EXPECT_EQ(door.GetPosition(), saved);
    EXPECT_EQ(door.GetBox().GetCollider().GetCenter(), savedBox);
    EXPECT_EQ(door.GetOpenInstance().GetTransform().GetPosition(), saved) << "the model goes back up with it";
    Run(2.0f);
    EXPECT_NEAR(door.GetPosition().y, -200.0f, 100.0f * FRAME + 1e-2f) << "the rest of the way, once";
}

TEST_F(DoorButtonTest, DoorsAndButtonsDrawTheModelOfTheirState)
{
    Door& door = AddDoor({0.0f, 0.0f, 0.0f}, 1, 3.0f, 100.0f);
    // A button made by hand rather than through AddButton, so it is given its position, models and
    // collider here.
    myButtons.push_back(std::make_unique<DoorButton>());
    DoorButton& button = *myButtons.back();
    button.SetPosition({400.0f, 0.0f, 0.0f});
    // Unpressed: a 100-unit cube; pressed: 30 units tall.
    button.Init(Cube(Placement({400.0f, 0.0f, 0.0f})), Cube(Placement({400.0f, 0.0f, 0.0f}, {1.0f, 0.3f, 1.0f})), 1);
    myManager.AddCollider(&button.GetCollider());
    // Links the hand-made button to the index-1 door.
    LinkButtons();

    const auto draw = [&] {
        door.Render();
        button.Render();
    };
    const SpriteTest::Image closed = DrawWorld({0.0f, 0.0f}, draw);
    EXPECT_TRUE(IsDrawnAt(closed, {0.0f, 100.0f}));
    EXPECT_FALSE(IsDrawnAt(closed, {0.0f, -250.0f}));
    EXPECT_TRUE(IsDrawnAt(closed, {400.0f, 40.0f}));

    Player& player = MakePlayer({400.0f, 50.0f, 0.0f});
    player.SetDashUnlocked(true);
    Press(Action::Dash);
    Step();
    ASSERT_TRUE(button.IsPressed());
    // With the player gone and the manager emptied, the 3.5 s run moves no player over the scene.
    // That is long enough for the 3 s, 100-a-second door to sink its full 300.
    myPlayer.reset();
    myManager = CollisionManager();
    Run(3.5f);
    const SpriteTest::Image open = DrawWorld({0.0f, 0.0f}, draw);
    EXPECT_FALSE(IsDrawnAt(open, {0.0f, 100.0f})) << "the open model sank 300";
    EXPECT_TRUE(IsDrawnAt(open, {0.0f, -250.0f}));
    EXPECT_FALSE(IsDrawnAt(open, {400.0f, 40.0f}));
    // Pressed, the button draws its 30-tall model, which still covers y 0 but no longer y 40.
    EXPECT_TRUE(IsDrawnAt(open, {400.0f, 0.0f}));
}
