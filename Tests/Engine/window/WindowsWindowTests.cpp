/*
 * Drives WindowsWindow through Init against the platform window layer, then checks the native
 * handle, styles, title, icon and sizes it leaves behind. Each test builds a Made, adjusts its
 * EngineConfiguration and calls Init, which gets that configuration together with its instance and
 * handle fields. Made's destructor closes any window still alive, drops the object and drains a
 * pending quit through KilnTest::TakeQuit, so no quit request leaks into the next test. The quit
 * tests drain once before Close, so the check afterwards sees only the quit that Close caused.
 */
#include "forge/engine/EngineConfiguration.h"
#include "forge/window/WindowsWindow.h"

#include "Platform/window/MessageQueue.h"
#include "Platform/window/Window.h"
#include "Support/WindowQueue.h"

#include <gtest/gtest.h>

#include <memory>

namespace W = Plat::Window;

namespace
{
    // Pairs a window with the configuration handed to Init; tests read the handle and instance
    // back from config after Init.
    struct Made
    {
        std::unique_ptr<Kiln::WindowsWindow> window = std::make_unique<Kiln::WindowsWindow>();
        Kiln::EngineConfiguration config;
        // Closes the window only if it still exists, because some tests destroy it themselves;
        // TakeQuit runs after the reset so a quit left by Close or by the reset is drained too.
        ~Made()
        {
            if (W::IsWindow(window->GetHandle()))
                window->Close();
            window.reset();
            KilnTest::TakeQuit();
        }
        // Passes config's own instance and handle fields, so a handle a test places in
        // config.myHwnd reaches Init.
        bool Init() { return window->Init(config, config.myHInstance, config.myHwnd); }
    };
}

TEST(WindowsWindow, AWindowedWindowGetsAClientAreaOfTheConfiguredSize)
{
    Made made;
    made.config.myApplicationName = L"windowed";
    ASSERT_TRUE(made.Init());
    ASSERT_NE(made.config.myHwnd, nullptr);
    // After Init, myHwnd points at the handle of the created window, and that handle must match
    // what the window reports.
    const W::HWND handle = *made.config.myHwnd;
    EXPECT_EQ(handle, made.window->GetHandle());
    EXPECT_NE(made.config.myHInstance, nullptr);
    // With default settings the window gets the framed overlapped style and the app-window
    // extended style.
    EXPECT_EQ(W::GetWindowStyle(handle), W::WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(W::GetWindowExStyle(handle), W::WS_EX_APPWINDOW);
    EXPECT_EQ(W::GetWindowTitle(handle), L"windowed");

    W::Rect client, outer;
    W::GetClientRect(handle, client);
    W::GetWindowRect(handle, outer);
    // The test sets no size, so 1280 by 720 is the default client size; right and bottom are read
    // as width and height.
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);
    // The stored size is the outer one: the client area plus whatever frame there is.
    EXPECT_EQ(made.window->GetWindowSize(), Kiln::Vector2<uint32_t>(outer.right - outer.left, outer.bottom - outer.top));
    EXPECT_GE(made.window->GetWindowSize().x, 1280u);
    // GetRequestedSize keeps the configured client size, while GetWindowSize holds the outer size.
    EXPECT_EQ(made.window->GetRequestedSize(), Kiln::Vector2<uint32_t>(1280, 720));
}

TEST(WindowsWindow, TheWindowShowsTheApplicationIcon)
{
    Made made;
    ASSERT_TRUE(made.Init());
    // The icon read back from the window is 64 by 64, with four bytes per pixel.
    const W::IconPicture icon = W::GetWindowIcon(made.window->GetHandle());
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);
    EXPECT_EQ(icon.rgba.size(), 64u * 64u * 4u);
}

TEST(WindowsWindow, BorderlessAndFullScreenWindowsArePopupsOnTheirDisplay)
{
    {
        // The game's window: as large as a display right of the origin, and on it.
        Made made;
        // Borderless with an explicit size and position: the client area gets exactly that size
        // and the window sits exactly there.
        made.config.myBorderless = true;
        made.config.myWindowSize = {640, 360};
        made.config.myWindowPosition = {1920, 40};
        ASSERT_TRUE(made.Init());
        const W::HWND handle = made.window->GetHandle();
        EXPECT_EQ(W::GetWindowStyle(handle), W::WS_POPUP | W::WS_VISIBLE | W::WS_CLIPSIBLINGS | W::WS_CLIPCHILDREN);
        // Pins the combined popup style to one fixed value as well.
        EXPECT_EQ(W::GetWindowStyle(handle), 0x96000000u);
        EXPECT_EQ(made.window->GetWindowSize(), Kiln::Vector2<uint32_t>(640, 360));
        W::Rect client, outer;
        W::GetClientRect(handle, client);
        EXPECT_EQ(client.right, 640);
        EXPECT_EQ(client.bottom, 360);
        W::GetWindowRect(handle, outer);
        // The outer rect starts at the configured position, because a popup has no frame to shift
        // it.
        EXPECT_EQ(outer.left, 1920);
        EXPECT_EQ(outer.top, 40);
    }
    {
        Made made;
        // Full screen without borderless gives the same popup style.
        made.config.myStartInFullScreen = true;
        made.config.myWindowSize = {500, 300};
        ASSERT_TRUE(made.Init());
        EXPECT_EQ(W::GetWindowStyle(made.window->GetHandle()), 0x96000000u);
        // Not borderless: the fix-up runs, and a popup has no frame to add.
        EXPECT_EQ(made.window->GetWindowSize(), Kiln::Vector2<uint32_t>(500, 300));
    }
}

TEST(WindowsWindow, AnAdoptedWindowIsUsedAsItIs)
{
    W::WindowClass windowClass;
    // The class uses WindowsWindow's own procedure, so the adopted window is handled like one the
    // engine created.
    windowClass.procedure = &Kiln::WindowsWindow::WndProc;
    windowClass.className = L"WindowClass1";
    W::RegisterClass(windowClass);
    // A 200 by 100 popup made by the test; the configuration then asks for 300 by 150 to show that
    // Init resizes it.
    W::HWND existing = W::CreateWindow(0, L"WindowClass1", L"host", W::WS_POPUP, 0, 0, 200, 100, W::GetModuleHandle());
    ASSERT_NE(existing, nullptr);

    Made made;
    // Pointing myHwnd at an existing handle makes Init adopt that window instead of creating one.
    made.config.myHwnd = &existing;
    made.config.myWindowSize = {300, 150};
    ASSERT_TRUE(made.Init());
    EXPECT_EQ(made.window->GetHandle(), existing);
    // Adoption keeps the caller's pointer and the host's title untouched.
    EXPECT_EQ(made.config.myHwnd, &existing);
    EXPECT_EQ(W::GetWindowTitle(existing), L"host");
    // Init stores the window object's address in the native window's user data.
    EXPECT_EQ(W::GetWindowUserData(existing), reinterpret_cast<W::LONG_PTR>(made.window.get()));
    // Not borderless: the fix-up gives the client area the configured size.
    W::Rect client;
    W::GetClientRect(existing, client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 150);

    // Dropping the window object detaches it; the native window stays.
    made.window.reset();
    // The native window outlives the object, so the test must destroy it itself below.
    EXPECT_TRUE(W::IsWindow(existing));
    // Destroying the object resets that user data to zero.
    EXPECT_EQ(W::GetWindowUserData(existing), 0);
    W::DestroyWindow(existing);
    // A fresh object is put back so Made's destructor has a window to query; the destroyed handle
    // is no longer a window, so Close is skipped there.
    made.window = std::make_unique<Kiln::WindowsWindow>();
}

TEST(WindowsWindow, TheProcedurePostsQuitOnWmDestroyUnlessTheHookTakesIt)
{
    {
        Made made;
        made.config.myBorderless = true;
        ASSERT_TRUE(made.Init());
        // Drains any quit left over from Init, so the check below sees only the one Close posts.
        KilnTest::TakeQuit();
        made.window->Close();
        EXPECT_TRUE(KilnTest::TakeQuit());
    }
    {
        Made made;
        made.config.myBorderless = true;
        int destroys = 0;
        // The hook sees every message but claims only WM_DESTROY, by returning 1 for it and 0 for
        // the rest.
        made.config.myWinProcCallback = [&destroys](W::HWND, W::UINT aMessage, W::WPARAM, W::LPARAM) -> W::LRESULT {
            if (aMessage == W::WM_DESTROY)
                ++destroys;
            return aMessage == W::WM_DESTROY ? 1 : 0;
        };
        ASSERT_TRUE(made.Init());
        KilnTest::TakeQuit();
        made.window->Close();
        // WM_DESTROY reaches the hook exactly once for one Close, and claiming it suppresses the
        // quit.
        EXPECT_EQ(destroys, 1);
        EXPECT_FALSE(KilnTest::TakeQuit());
    }
}

// With no engine attached, WM_SIZE gets default handling: the send returns 0 and the window stays
// alive.
TEST(WindowsWindow, WmSizeWithoutAnEngineOnlyGetsDefaultHandling)
{
    Made made;
    made.config.myBorderless = true;
    ASSERT_TRUE(made.Init());
    EXPECT_EQ(W::SendMessage(made.window->GetHandle(), W::WM_SIZE, W::SIZE_RESTORED, W::MAKELPARAM(10, 10)), 0);
    EXPECT_TRUE(W::IsWindow(made.window->GetHandle()));
}
