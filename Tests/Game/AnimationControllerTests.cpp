// Sprite-sheet controllers: the library reading controller scenes, frame timing, loops,
// requested and waiting transitions, cells and aspect, and the content faults.
#include "GameContentFixture.h"

#include "AnimationController.h"
#include "AnimationLibrary.h"
#include "ContentError.h"
#include "SceneLoader.h"

#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// ASan keeps a heap of its own; GCC does not install the header that declares this.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using GameTest::Block;
using GameTest::DefinitionProperty;
using GameTest::Sheet;

namespace
{
    // Bytes the heap holds for the program now.
    long long LiveHeapBytes()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer allocations go through its own allocator, so its counter is read
        // instead of glibc's.
        return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
        // uordblks is the number of bytes glibc's allocator has handed out and not yet freed.
        return static_cast<long long>(mallinfo2().uordblks);
#endif
    }

    class ControllerTest : public GameTest::ContentTest
    {
    protected:
        // The block, path and sheet definitions are written before any test builds a controller,
        // so every object is read against them.
        ControllerTest() { WriteControllerDefinitions(); }

        // "Idle" (id 0, frames 0-7, loop) and "Jump" (id 1, frames 2-4, no loop), paths
        // Idle -> Jump and Jump -> Idle.
        AnimationController IdleAndJump(bool aJumpWaits = false)
        {
            // Block fields in order: name, id, frames per second, start frame, end frame, loop,
            // wait, sheet id. Paths are (from id, to id) pairs.
            const std::string path = MakeController("animations\\controllers\\T_Basic.ksc",
                                                    {{"Idle", 0, 10.0f, 0, 7, true, false, 0}, {"Jump", 1, 10.0f, 2, 4, false, aJumpWaits, 0}},
                                                    {{0, 1}, {1, 0}});
            AnimationController controller;
            controller.Init(path);
            // SetState picks the starting state directly, without checking paths.
            controller.SetState("Idle");
            return controller;
        }
    };
}

TEST_F(ControllerTest, TheLibraryReadsBlocksPathsAndSheetsByPath)
{
    const std::string path = MakeController("animations\\controllers\\T_Player.ksc",
                                            {{"Idle", 3, 12.0f, 0, 3, true, false, 0},
                                             {"Run", 4, 24.0f, 4, 9, true, false, 1},
                                             {"Land", 5, 30.0f, 10, 12, false, true, 1}},
                                            {{3, 4}, {3, 5}, {4, 3}}, {{0, 4, 4, "a.dds"}, {1, 2, 3, "b.dds"}});
    // An object of another type in the same folder is skipped, which leaves the count at three.
    WriteObject(path, 99, "Stray", "KOB_Something"); // other definitions are ignored
    const AnimationControllerData* data = AnimationLibrary::GetInstance()->FindData(path);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->myAnimations.size(), 3u);

    const AnimationController::Animation& run = data->myAnimations.at("Run");
    EXPECT_EQ(run.myName, "Run");
    EXPECT_EQ(run.myId, 4);
    EXPECT_FLOAT_EQ(run.myFramesPerSecond, 24.0f);
    EXPECT_EQ(run.myStartFrame, 4);
    EXPECT_EQ(run.myEndFrame, 9);
    EXPECT_TRUE(run.myLoop);
    EXPECT_FALSE(run.myWaitTransition);
    EXPECT_EQ(run.mySheetId, 1);
    EXPECT_TRUE(data->myAnimations.at("Land").myWaitTransition);
    // In the order the paths are met (the scene's object order, which is not promised).
    const std::vector<std::string>& fromIdle = data->myAnimations.at("Idle").myTransitions;
    // The comparison uses a set because the order is not fixed; the size check below rules out
    // duplicates.
    EXPECT_EQ(std::set<std::string>(fromIdle.begin(), fromIdle.end()), (std::set<std::string>{"Run", "Land"}));
    EXPECT_EQ(fromIdle.size(), 2u);
    EXPECT_EQ(data->myAnimations.at("Run").myTransitions, (std::vector<std::string>{"Idle"}));

    ASSERT_EQ(data->myGrids.size(), 2u);
    EXPECT_EQ(data->myGrids.at(0), std::make_pair(4, 4));
    EXPECT_EQ(data->myGrids.at(1), std::make_pair(2, 3));
    EXPECT_EQ(data->mySheets.size(), 2u);
    // The lookup matches case exactly, so a lower-case path finds nothing.
    EXPECT_EQ(AnimationLibrary::GetInstance()->FindData("animations\\controllers\\t_player.ksc"), nullptr) << "keys are exact text";
}

TEST_F(ControllerTest, OfBlocksOrSheetsSharingAnIdTheFirstTheSceneDeliversKeepsIt)
{
    // A and B share id 7, and both sheets have id 0. The path 7 -> 8 should attach to only one of
    // the two blocks.
    const std::string path = MakeController("animations\\controllers\\T_Twins.ksc",
                                            {{"A", 7, 10.0f, 0, 1, true, false, 0}, {"B", 7, 10.0f, 2, 3, true, false, 0}, {"C", 8}},
                                            {{7, 8}}, {{0, 4, 4, "a.dds"}, {0, 2, 3, "b.dds"}});
    // The scene's order is not promised: ask the loader which came first.
    std::string firstBlock;
    int firstColumns = 0;
    // The scene is read again through the loader to learn which duplicate came first, since the
    // order is not fixed.
    for (const CustomSceneObject& record : SceneLoader(path.c_str()).LoadAll())
    {
        if (firstBlock.empty() && (record.myName == "A" || record.myName == "B"))
            firstBlock = record.myName;
        // Only sheet records carry "2. Columns", so the first one met tells which sheet was
        // delivered first.
        if (firstColumns == 0 && record.Has("2. Columns"))
            firstColumns = record.Get<int32_t>("2. Columns");
    }
    const AnimationControllerData& data = *AnimationLibrary::GetInstance()->FindData(path);
    const std::string second = firstBlock == "A" ? "B" : "A";
    EXPECT_EQ(data.myAnimations.at(firstBlock).myTransitions, (std::vector<std::string>{"C"}));
    EXPECT_TRUE(data.myAnimations.at(second).myTransitions.empty()) << second;
    ASSERT_EQ(data.myGrids.size(), 1u);
    // The first sheet delivered sets the single grid: 4 columns means a.dds (4 x 4), otherwise
    // b.dds (2 x 3).
    EXPECT_EQ(data.myGrids.at(0), firstColumns == 4 ? std::make_pair(4, 4) : std::make_pair(2, 3));
    EXPECT_EQ(data.mySheets.size(), 1u);
}

TEST_F(ControllerTest, ALoopingStateAdvancesOneFrameEveryThirdUpdateAtTenFramesPerSecondAndWraps)
{
    AnimationController controller = IdleAndJump();
    EXPECT_EQ(controller.GetCurrentAnimationName(), "Idle");
    EXPECT_EQ(controller.GetCurrentFrame(), 0);
    // The timer counts in frames, not seconds. A newly set state starts with one full frame.
    EXPECT_FLOAT_EQ(controller.GetFrameTimer(), 1.0f);

    // Each 0.05 s update at 10 fps takes 0.5 frames off the timer. At 0.0 the frame does not step
    // yet; it steps only in an update that begins with the timer already below zero.
    const float timers[] = {0.5f, 0.0f, -0.5f};
    for (float expected : timers)
    {
        controller.Update(0.05f);
        EXPECT_EQ(controller.GetCurrentFrame(), 0);
        EXPECT_NEAR(controller.GetFrameTimer(), expected, 1e-6f);
    }
    controller.Update(0.05f);
    EXPECT_EQ(controller.GetCurrentFrame(), 1) << "an update that advances a frame does not use its dt";
    // The step adds one frame to the timer, -0.5 + 1 = 0.5, without taking off that update's time.
    EXPECT_NEAR(controller.GetFrameTimer(), 0.5f, 1e-6f);

    std::vector<int> frames;
    for (int update = 0; update < 3 * 7; ++update)
    {
        controller.Update(0.05f);
        frames.push_back(controller.GetCurrentFrame());
    }
    EXPECT_EQ(frames[2], 2);
    EXPECT_EQ(frames[5], 3);
    EXPECT_EQ(frames[17], 7);
    // After the step at index 2 the frame advances every third update, reaching 7 at index 17. The
    // next step, at index 20, wraps to start frame 0.
    EXPECT_EQ(frames[20], 0) << "after the end frame comes the start frame";
}

TEST_F(ControllerTest, ANonLoopingStateStaysOnItsEndFrame)
{
    AnimationController controller = IdleAndJump();
    controller.SetState("Jump");
    // SetState begins on the state's start frame, 2.
    EXPECT_EQ(controller.GetCurrentFrame(), 2);
    for (int update = 0; update < 30; ++update)
        controller.Update(0.1f);
    // Thirty updates of one frame each (0.1 s at 10 fps) are far more than the two steps to end
    // frame 4.
    EXPECT_EQ(controller.GetCurrentFrame(), 4);

    // Frames at the top of the int range step and wrap without overflow.
    const int32_t top = std::numeric_limits<int32_t>::max();
    // These edits change only this controller's own copy of the states (see the copy test below).
    controller.GetAnimations().at("Idle").myStartFrame = top - 1;
    // The chained assignment makes Idle's end frame and Jump's start frame both INT32_MAX.
    controller.GetAnimations().at("Idle").myEndFrame = controller.GetAnimations().at("Jump").myStartFrame = top;
    controller.GetAnimations().at("Jump").myEndFrame = top;
    controller.SetState("Jump");
    for (int update = 0; update < 30; ++update)
        controller.Update(0.1f);
    EXPECT_EQ(controller.GetCurrentFrame(), top);
    controller.SetState("Idle");
    std::set<int32_t> frames;
    for (int update = 0; update < 30; ++update, frames.insert(controller.GetCurrentFrame()))
        controller.Update(0.1f);
    // The looping state cycles between its two frames and never goes past INT32_MAX.
    EXPECT_EQ(frames, (std::set<int32_t>{top - 1, top}));
}

TEST_F(ControllerTest, RequestsNeedAPathAndTheFirstOfAFrameWins)
{
    const std::string path =
        MakeController("animations\\controllers\\T_Three.ksc",
                       {{"Idle", 0, 10.0f, 0, 1, true}, {"Run", 1, 10.0f, 2, 3, true}, {"Fall", 2, 10.0f, 4, 5, true}}, {{0, 1}, {1, 2}});
    AnimationController controller;
    controller.Init(path);
    controller.SetState("Idle");

    // No path Idle -> Fall: the request is dropped and the name returns to the current one.
    controller.SetNextState("Fall");
    EXPECT_EQ(controller.GetNextState(), "Fall");
    // The dropped request resets the next-state name to the current state.
    controller.Update(0.01f);
    EXPECT_EQ(controller.GetCurrentAnimationName(), "Idle");
    EXPECT_EQ(controller.GetNextState(), "Idle");

    // Two requests in one frame: only the first counts.
    controller.SetNextState("Run");
    controller.SetNextState("Fall");
    // The second request in the same frame is ignored.
    EXPECT_EQ(controller.GetNextState(), "Run");
    controller.Update(0.01f);
    EXPECT_EQ(controller.GetCurrentAnimationName(), "Run");
    EXPECT_EQ(controller.GetCurrentFrame(), 2);
    // The switch happens first and then the update's time is applied: 1.0 - 0.01 * 10 = 0.9.
    EXPECT_NEAR(controller.GetFrameTimer(), 1.0f - 0.01f * 10.0f, 1e-6f) << "the new state starts with a full frame";

    // SetState ignores the paths: Run -> Idle has none.
    controller.SetState("Idle");
    EXPECT_EQ(controller.GetCurrentAnimationName(), "Idle");
    EXPECT_EQ(controller.GetCurrentFrame(), 0);
}

TEST_F(ControllerTest, AWaitingStateChangesOnlyInTheUpdateThatFindsItOnItsEndFrame)
{
    // Jump waits: a requested change is held until an update that begins on end frame 4.
    AnimationController controller = IdleAndJump(true);
    controller.SetState("Jump"); // frames 2 to 4, waits
    controller.SetNextState("Idle");
    int updates = 0;
    while (controller.GetCurrentAnimationName() == "Jump" && updates < 100)
    {
        const int frameBefore = controller.GetCurrentFrame();
        controller.Update(0.05f);
        ++updates;
        if (controller.GetCurrentAnimationName() == "Jump")
        {
            EXPECT_LT(frameBefore, 4) << "still waiting on the end frame";
            controller.SetNextState("Idle"); // keeps asking, as the player does every frame
        }
        else
        {
            EXPECT_EQ(frameBefore, 4);
        }
    }
    EXPECT_EQ(controller.GetCurrentAnimationName(), "Idle");
    // Three updates count the first frame down, two frames take three more each, and
    // the next update finds the end frame.
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(controller.GetCurrentFrame(), 0) << "switched before that update's frame step";
    // The new state starts with a full frame, and that same update takes 0.05 * 10 off it: 1.0 -
    // 0.5 = 0.5.
    EXPECT_NEAR(controller.GetFrameTimer(), 0.5f, 1e-6f);
}

TEST_F(ControllerTest, CellsAreBuiltRowByRowAndTheLastSheetSetsTheAspect)
{
    // Sheet 0 has 4 columns and 2 rows; sheet 1 has 2 columns and 2 rows.
    const std::string two = MakeController("animations\\controllers\\T_TwoSheets.ksc", {{"Idle", 0, 10.0f, 5, 6, true, false, 0}}, {},
                                           {{0, 4, 2, "a.dds"}, {1, 2, 2, "b.dds"}});
    AnimationController controller;
    controller.Init(two);
    ASSERT_NE(controller.GetCells(0), nullptr);
    ASSERT_NE(controller.GetCells(1), nullptr);
    // 4 x 2 gives 8 cells and 2 x 2 gives 4, one list per sheet.
    EXPECT_EQ(controller.GetCells(0)->size(), 8u);
    EXPECT_EQ(controller.GetCells(1)->size(), 4u);
    // The last sheet, 2 x 2, is square, so the aspect is 1 on every axis.
    EXPECT_EQ(controller.GetAspectScale(), Kiln::Vector3<float>(1, 1, 1));

    // With four columns, frame 5 is row 5 / 4 = 1 and column 5 % 4 = 1, giving corners (0.25, 0.5)
    // and (0.5, 1.0).
    controller.SetState("Idle"); // frame 5 of sheet 0: row 1, column 1
    Kiln::Sprite2DInstanceData particle;
    controller.ApplyToParticleInstance(particle);
    EXPECT_EQ(particle.myCustomData, Kiln::Vector4<float>(0.25f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(particle.myTextureRect, Kiln::Vector4<float>(0, 0, 1, 1)) << "the texture rectangle is not touched";
    Kiln::Sprite3DInstanceData sprite;
    controller.ApplyToSpriteInstance(sprite);
    EXPECT_EQ(sprite.myCustomData, particle.myCustomData);

    const std::string one = MakeController("animations\\controllers\\T_OneSheet.ksc", {{"Idle", 0, 10.0f, 0, 1, true}}, {}, {{0, 4, 2}});
    AnimationController tall;
    tall.Init(one);
    // With four columns over two rows, the y scale comes out 4 / 2 = 2.
    EXPECT_EQ(tall.GetAspectScale(), Kiln::Vector3<float>(1, 2, 1));
    Kiln::Sprite2DInstanceData instance;
    tall.ApplyAspectToInstance(instance);
    EXPECT_EQ(instance.mySizeMultiplier, Kiln::Vector2<float>(1, 2));
    Kiln::Matrix4x4<float> m(std::array<float, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    tall.ApplyAspectToMatrix(m);
    // Only the second row (5, 6, 7, 8) changes; it is doubled by the y aspect.
    EXPECT_EQ(m, Kiln::Matrix4x4<float>(std::array<float, 16>{1, 2, 3, 4, 10, 12, 14, 16, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST_F(ControllerTest, CopiesOwnTheirStatesAndShareTheSheets)
{
    AnimationController original = IdleAndJump();
    original.Update(0.05f);
    // The copy gets its own map of states, and its current-state pointer is rebound into that map.
    // Its texture still refers to the same shared sheet.
    AnimationController copy = original;
    EXPECT_EQ(copy.GetCurrentAnimationName(), "Idle");
    EXPECT_NE(copy.GetCurrentAnimation(), original.GetCurrentAnimation());
    EXPECT_EQ(copy.GetCurrentAnimation(), &copy.GetAnimations().at("Idle"));
    EXPECT_EQ(&copy.GetCurrentTexture(), &original.GetCurrentTexture());
    EXPECT_FLOAT_EQ(copy.GetFrameTimer(), original.GetFrameTimer());

    // Editing the copy's states leaves the original's untouched.
    copy.GetAnimations().at("Idle").myEndFrame = 1;
    EXPECT_EQ(original.GetAnimations().at("Idle").myEndFrame, 7);

    AnimationController assigned;
    assigned = copy;
    // Copy assignment also rebinds the current-state pointer to the target's own map.
    EXPECT_EQ(assigned.GetCurrentAnimation(), &assigned.GetAnimations().at("Idle"));
    EXPECT_EQ(assigned.GetAnimations().at("Idle").myEndFrame, 1);
}

TEST_F(ControllerTest, RandomFramesCoverTheCurrentStateInclusive)
{
    AnimationController controller = IdleAndJump();
    controller.SetState("Jump"); // 2 to 4
    std::set<int> seen;
    // Frames are drawn from start to end inclusive. Across 200 draws, missing any one of the three
    // has probability (2/3)^200.
    for (int draw = 0; draw < 200; ++draw)
    {
        controller.RandomizeFrame();
        seen.insert(controller.GetCurrentFrame());
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST_F(ControllerTest, TheCurrentTextureIsTheCurrentSheetsSharedData)
{
    const std::string path = MakeController("animations\\controllers\\T_Texture.ksc", {{"Idle", 0, 10.0f, 0, 1, true, false, 0},
                                                                                      {"Other", 1, 10.0f, 0, 1, true, false, 0}},
                                            {});
    AnimationController controller;
    controller.Init(path);
    controller.SetState("Idle");
    const AnimationControllerData* data = AnimationLibrary::GetInstance()->FindData(path);
    // The texture reference points into the library's shared sheet map, not into a copy.
    EXPECT_EQ(&controller.GetCurrentTexture(), &data->mySheets.at(0));
    // A state edited to a sheet the scene lacks shows an empty sheet and leaves the shared map alone.
    controller.GetAnimations().at("Other").mySheetId = 3;
    controller.SetState("Other");
    // Asking for the missing sheet 3 returns an empty sheet and does not add an entry to the
    // shared map.
    EXPECT_EQ(controller.GetCurrentTexture().myTextures[0], nullptr);
    EXPECT_EQ(data->mySheets.size(), 1u);
}

TEST_F(ControllerTest, ContentFaultsEndWithOneLineNamingTheControllerAndWhatIsWrong)
{
    // In our words, naming the controller's folder: no block object of that name.
    AnimationController controller = IdleAndJump();
    // The controller's path maps to a ".leveldata" folder under the content root, and that folder
    // is what the message names.
    const std::string folder = (Root() / "animations" / "controllers" / "T_Basic.ksc.leveldata").string();
    const std::string noDance =
        "Scene folder \"" + folder + "\": the animation controller has no state \"Dance\" (no KOB_AnimationBlock object of that name)";
    // MessageOf runs the lambda and returns the error text, or "no error" when nothing failed.
    EXPECT_EQ(MessageOf([&] { controller.SetState("Dance"); }), noDance);

    // A request for an unknown state fails when the controller acts on it.
    controller.SetNextState("Dance");
    // SetNextState stores the name without checking it; the check happens in Update.
    EXPECT_EQ(MessageOf([&] { controller.Update(0.01f); }), noDance);

    // A state that both loops and waits is refused with the scene, naming the block's file.
    const std::string both = "animations\\controllers\\T_Both.ksc";
    // Each object file is named by GameTest::Guid of the object's id, so block 0 lives in Guid(0).
    const std::string blockFile = (Root() / "animations" / "controllers" / "T_Both.ksc.leveldata" / GameTest::Guid(0)).string();
    EXPECT_EQ(MessageOf([&] { MakeController(both, {{"Idle", 0, 10.0f, 0, 1, true, true, 0}}, {}); }),
              "Scene object file \"" + blockFile + "\": object \"Idle\" (KOB_AnimationBlock, defined in \"" +
                  (Root() / "definitions" / "KOB_AnimationBlock.kob").string() +
                  "\"): keys \"5. Loop\" and \"6. Transition\" are both true; a state either loops or waits for its end frame");
    // A state edited to do both after the read stops at its first update.
    AnimationController loopsAndWaits = IdleAndJump();
    // The flag is changed after the read, so the scene check has already passed and the fault is
    // caught at update time.
    loopsAndWaits.GetAnimations().at("Idle").myWaitTransition = true;
    loopsAndWaits.SetState("Idle");
    EXPECT_EQ(MessageOf([&] { loopsAndWaits.Update(0.01f); }),
              "Scene folder \"" + folder + "\": the animation controller's state \"Idle\" both loops and waits for its end frame; a state does one or the other");

    // A controller that was never loaded is empty: its first state is missing.
    AnimationController unknown;
    unknown.Init("animations\\controllers\\T_NeverLoaded.ksc");
    myControllers.push_back("animations\\controllers\\T_NeverLoaded.ksc");
    // Only the part about the missing state is matched here.
    EXPECT_NE(MessageOf([&] { unknown.SetState("Idle"); }).find("no state \"Idle\""), std::string::npos);

    // One whose folder is there but loops: one line naming the folder, and the game goes on.
    const std::filesystem::path loop = Root() / "animations" / "controllers" / "T_Loop.ksc.leveldata";
    // The link's target is its own file name, which makes a loop that cannot be resolved.
    std::filesystem::create_symlink(loop.filename(), loop);
    ::testing::internal::CaptureStderr();
    LoadController("animations\\controllers\\T_Loop.ksc");
    // The loader reports the unreadable folder as one line on stderr and goes on with no
    // animations, instead of failing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Animation controller folder \"" + loop.string() + "\" cannot be read: it is a symbolic link loop; it has no animations\n");
}

TEST_F(ControllerTest, ABrokenControllerSceneNamesTheObjectAndTheKey)
{
    const std::string path = "animations\\controllers\\T_Broken.ksc";
    // "2. FPS" is declared as Int while the loader expects a Float, so the load fails naming the
    // key and both types.
    WriteDefinition("KOB_AnimationBlock", {DefinitionProperty("1. ID", "Int", 0), DefinitionProperty("2. FPS", "Int", 10)});
    WriteObject(path, 1, "Idle", "KOB_AnimationBlock");
    std::string text = MessageOf([&] { LoadController(path); });
    EXPECT_EQ(text, "Scene object file \"" + (Root() / "animations" / "controllers" / "T_Broken.ksc.leveldata" / GameTest::Guid(1)).string() +
                        "\": object \"Idle\" (KOB_AnimationBlock, defined in \"" + (Root() / "definitions" / "KOB_AnimationBlock.kob").string() +
                        "\"): key \"2. FPS\" is Int, expected Float");

    // With the FPS type fixed, the next problem reported is the block's missing "3. Start".
    WriteDefinition("KOB_AnimationBlock", {DefinitionProperty("1. ID", "Int", 0), DefinitionProperty("2. FPS", "Float", 10)});
    text = MessageOf([&] { LoadController(path); });
    EXPECT_NE(text.find("key \"3. Start\" is missing (expected Int)"), std::string::npos) << text;

    WriteControllerDefinitions();
    const std::string paths = "animations\\controllers\\T_BadPath.ksc";
    // The path points to id 5, but only block 0 exists. The path object is id 1 and is named "Path
    // 0 to 5".
    text = MessageOf([&] { MakeController(paths, {{"Idle", 0}}, {{0, 5}}); });
    EXPECT_TRUE(text.find("T_BadPath.ksc.leveldata/" + GameTest::Guid(1) + "\": object \"Path 0 to 5\" (KOB_AnimationPath") != std::string::npos &&
                text.ends_with(".kob\"): key \"To\" names no block id (5)")) << text;

    // Sheets a controller could not play are refused while the scene is read, not at a later level's start.
    const auto refusal = [&](const std::string& aName, const std::vector<Block>& someBlocks, const Sheet& aSheet) {
        // Each case has a valid 2 x 2 sheet 0 plus the sheet under test.
        return MessageOf([&] { MakeController("animations\\controllers\\T_" + aName + ".ksc", someBlocks, {}, {{0, 2, 2}, aSheet}); });
    };
    // Run points to sheet 2, but only sheets 0 and 1 exist.
    text = refusal("NoSheet", {{"Idle", 0}, {"Run", 1, 10.0f, 0, 1, true, false, 2}}, {1, 4, 2});
    EXPECT_TRUE(text.find("T_NoSheet.ksc.leveldata/" + GameTest::Guid(1) + "\": object \"Run\" (KOB_AnimationBlock") != std::string::npos &&
                text.ends_with(".kob\"): key \"7. Sheet ID\" names no sheet (2)")) << text;
    // Sheet ids must run without gaps: with two sheets, id 2 is refused.
    text = refusal("Gap", {{"Idle", 0}}, {2, 2, 2});
    EXPECT_TRUE(text.find("object \"Sheet 2\" (KOB_AnimationSheet") != std::string::npos &&
                text.ends_with(".kob\"): key \"4. ID\" is 2; sheet ids must run from 0 to 1 (one per sheet)")) << text;
    text = refusal("Huge", {{"Idle", 0}}, {1, 1000000000, 1});
    EXPECT_TRUE(text.find("object \"Sheet 1\" (KOB_AnimationSheet") != std::string::npos &&
                text.find(".kob\"): keys \"2. Columns\" and \"3. Rows\" give 1000000000 x 1 cells; a sheet") != std::string::npos) << text;
    // 65536 x 65536 is 2^32 cells, more than a 32-bit count can hold.
    EXPECT_NE(refusal("Overflow", {{"Idle", 0}}, {1, 65536, 65536}).find("give 65536 x 65536 cells"), std::string::npos);
    EXPECT_NE(refusal("Empty", {{"Idle", 0}}, {1, 4, 0}).find("give 4 x 0 cells"), std::string::npos);
    // A 64 x 64 grid (4096 cells) is accepted.
    EXPECT_EQ(refusal("Largest", {{"Idle", 0}}, {1, 64, 64}), "no error");
}

TEST_F(ControllerTest, AFirstLoadThatFailsLeavesNoLibraryBehind)
{
    // The library is made once per process: the check runs in a fresh one. Its first
    // controller holds 100 states, then a path that fails the load after they were read.
    const std::string path = AnimationLibrary::CONTROLLER_PATHS[0];
    // The library reads CONTROLLER_PATHS[0] when it is created, so these hundred blocks load on
    // the first GetInstance.
    for (int i = 0; i < 100; ++i)
        WriteObject(path, i, "State " + std::to_string(i), "KOB_AnimationBlock");
    // This path object has only a "To" property, and it makes the load fail after the blocks have
    // been read.
    WriteObject(path, 100, "Path", "KOB_AnimationPath", {GameTest::ObjectProperty("To", "Int", 5)});
    const auto failedLoad = [] { return MessageOf([] { AnimationLibrary::GetInstance(); }) != "no error"; };
    // The "threadsafe" style runs the check in a freshly started copy of the test program, so the
    // library has not yet been created there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The heap is measured only after the first failure, whose caches stay. Ten more failures must
    // keep less than the size of 100 states in total, and the child reports both results on stderr
    // for the match.
    EXPECT_EXIT(
        {
            // The first failure fills the caches that stay; ten more must not keep their states.
            bool failed = failedLoad();
            const long long before = LiveHeapBytes();
            for (int i = 0; i < 10; ++i)
                failed = failedLoad() && failed;
            const long long kept = LiveHeapBytes() - before;
            std::fprintf(stderr, "failed each time: %d; %lld bytes kept\n", failed, kept);
            std::exit(failed && kept < 100 * static_cast<long long>(sizeof(AnimationController::Animation)) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "failed each time: 1");
}
