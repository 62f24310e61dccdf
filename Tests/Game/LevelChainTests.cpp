// The game manager with real level worlds: each level's exit leads to the next (states 3
// and 9) and the outro's exit to the outro video (state 10); bad level data ends the frame
// with one line.
#include "GameContentFixture.h"
#include "GameShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GameTest;
using Access = GameManagerTestAccess;

namespace
{
    constexpr const char* LEVELS[] = {"levels\\Level1.ksc", "levels\\Level2.ksc", "levels\\Level3.ksc", "levels\\Level_Outro.ksc"};

    class LevelChain : public GameShellTest
    {
    protected:
        void SetUp() override
        {
            GameShellTest::SetUp();
            if (HasFatalFailure())
                return;
            // A tall exit around the player's start: touched on the first frame of play.
            WriteDefinition("KOB_LevelTransition",
                            {DefinitionKey("TransistionSprite", "Sprite", SpriteValue({}, 400.0f, 2000.0f)), DefinitionKey("Duration", "Float", 0.1)});
        }
    };
}

TEST_F(LevelChain, EachLevelsExitLeadsToTheNextAndTheOutrosToTheOutroVideo)
{
    // The hero each level has from the shell stands in its exit.
    for (const char* level : LEVELS)
        WriteObject(level, 2, "Exit", "KOB_LevelTransition");
    StartAtMainMenu();
    ChooseMainMenuButton(1);
    Press(Enter);   // "1. Level 1"
    ASSERT_EQ(CurrentState(), State::Playing);

    // Every change of state or level, as the frames go.
    std::vector<std::pair<State, std::string>> steps{{CurrentState(), myManager->GetLevelPath()}};
    for (int frame = 0; frame < 400 && CurrentState() != State::OutroVideo; ++frame)
    {
        Frame(0.02f);
        const std::pair<State, std::string> now{CurrentState(), myManager->GetLevelPath()};
        if (now != steps.back())
            steps.push_back(now);
        if (CurrentState() == State::Playing)
        {
            ASSERT_NE(Access::World(*myManager), nullptr);
        }
    }
    const std::vector<std::pair<State, std::string>> expected{
        {State::Playing, LEVELS[0]}, {State::NextLevel, LEVELS[0]}, {State::Playing, LEVELS[1]}, {State::NextLevel, LEVELS[1]},
        {State::Playing, LEVELS[2]}, {State::NextLevel, LEVELS[2]}, {State::Playing, LEVELS[3]}, {State::NextLevel, LEVELS[3]},
        {State::OutroVideo, LEVELS[3]},
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(Access::World(*myManager), nullptr) << "the outro has no world";
    Frame(0.02f);
    EXPECT_NE(Access::Outro(*myManager), nullptr);
}

TEST_F(LevelChain, ALevelObjectMissingAKeyEndsTheFrameWithOneLineNamingTheLevelTheObjectAndTheKey)
{
    WriteDefinition("KOB_LevelTransition", {DefinitionKey("Duration", "Float", 0.1)});
    WriteObject(LEVELS[0], 2, "Way out", "KOB_LevelTransition");
    StartAtMainMenu();
    ChooseMainMenuButton(1);
    Press(Enter);
    ASSERT_EQ(CurrentState(), State::Playing);

    const std::string message = GameTest::ContentErrorOf([&] {
        for (int frame = 0; frame < 10; ++frame)
            Frame(0.02f);
    });
    const std::string file = (myAssets->Root() / "levels" / "Level1.ksc.leveldata" / "1e7e1000-0000-4000-8000-000000000002").string();
    const std::string definition = (myAssets->Root() / "objectdefinitions" / "KOB_LevelTransition.kob").string();
    EXPECT_EQ(message, "Scene object file \"" + file + "\": object \"Way out\" (KOB_LevelTransition, defined in \"" + definition +
                           "\"): key \"TransistionSprite\" is missing (expected Sprite)");
    (*myEngine)->EndFrame();
}
