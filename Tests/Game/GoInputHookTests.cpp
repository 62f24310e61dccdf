/*
 * Checks that GoWindowMessageHook feeds window messages to the input manager only while
 * gInputManager points at one, returning 0 and posting no quit for input, while WM_DESTROY still
 * posts one.
 */
#include "Go.h"

#include "forge/input/InputManager.h"

#include "Platform/window/MessageQueue.h"
#include "Support/WindowQueue.h"

#include <gtest/gtest.h>

namespace W = Plat::Window;

TEST(GoInputHook, MessagesReachTheInputManagerOnceItIsPublished)
{
    // Drains any pending quit so the later checks see only this test's posts.
    KilnTest::TakeQuit();
    Kiln::InputManager input(nullptr);
    ASSERT_EQ(gInputManager, nullptr);
    GoWindowMessageHook(nullptr, W::WM_KEYDOWN, 'W', 0);
    input.Update();
    EXPECT_FALSE(input.IsKeyPressed('W')) << "nothing is forwarded while no input manager is published";

    gInputManager = &input;
    EXPECT_EQ(GoWindowMessageHook(nullptr, W::WM_KEYDOWN, 'W', 0), 0);
    EXPECT_EQ(GoWindowMessageHook(nullptr, W::WM_MOUSEMOVE, 0, W::MAKELPARAM(12, 34)), 0);
    input.Update();
    EXPECT_TRUE(input.IsKeyPressed('W'));
    EXPECT_EQ(input.GetMousePosition(), (Kiln::Vector2<float>{12.0f, 34.0f}));
    EXPECT_FALSE(KilnTest::TakeQuit());

    // WM_DESTROY is not an input message, so the hook still ends the loop.
    EXPECT_EQ(GoWindowMessageHook(nullptr, W::WM_DESTROY, 0, 0), 0);
    EXPECT_TRUE(KilnTest::TakeQuit());
    // Unpublished before input goes out of scope, so the global never points at a destroyed
    // manager.
    gInputManager = nullptr;
}
