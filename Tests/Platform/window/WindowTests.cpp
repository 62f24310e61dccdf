/*
 * Tests window classes, window creation and the state a window keeps, plus the desktop window and
 * the cursor display counter. Most tests register a class whose procedure counts WM_CREATE in a
 * shared static counter, create popup or overlapped windows, check what the window API and the
 * underlying SDL window report, and destroy the windows again. The icon test registers two more
 * classes and checks that a class icon resource is read from a picture file beside the executable,
 * and that a missing or non-file picture gives an empty icon. Classes stay registered between
 * tests, so each test registers again and ignores the result.
 */
#include "Platform/window/Cursor.h"
#include "Platform/window/Desktop.h"
#include "Platform/window/MessageQueue.h"
#include "Platform/window/Window.h"
#include "Platform/runtime/Paths.h"
#include "Support/NotAFile.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Plat::Window;

namespace
{
    // Static counter shared by every window of the test class; a test resets it before creating a
    // window it counts.
    int& CreateCount()
    {
        static int count = 0;
        return count;
    }

    // Procedure for the test class: it counts WM_CREATE and leaves everything else to
    // DefWindowProc.
    LRESULT CountingProcedure(HWND aWindow, UINT aMessage, WPARAM aWParam, LPARAM aLParam)
    {
        if (aMessage == WM_CREATE)
            ++CreateCount();
        return DefWindowProc(aWindow, aMessage, aWParam, aLParam);
    }

    void RegisterTestClass()
    {
        WindowClass windowClass;
        windowClass.procedure = &CountingProcedure;
        windowClass.className = L"WindowTestClass";
        // The result is ignored, since the class is already registered from an earlier test.
        RegisterClass(windowClass);
    }
}

TEST(Window, ClassesRegisterOnceAndUnknownClassesMakeNoWindow)
{
    RegisterTestClass();
    WindowClass again;
    again.procedure = &CountingProcedure;
    again.className = L"WindowTestClass";
    // Registering a class name a second time fails.
    EXPECT_FALSE(RegisterClass(again));
    WindowClass unnamed;
    unnamed.procedure = &CountingProcedure;
    // A class without a name is refused too.
    EXPECT_FALSE(RegisterClass(unnamed));
    // An unregistered class name makes no window.
    EXPECT_EQ(CreateWindow(0, L"NoSuchClass", L"x", WS_POPUP, 0, 0, 10, 10, GetModuleHandle()), nullptr);
    EXPECT_NE(GetModuleHandle(), nullptr);
}

TEST(Window, CreationSendsWmCreateAndKeepsStyleTitleAndSize)
{
    RegisterTestClass();
    CreateCount() = 0;
    HWND window = CreateWindow(WS_EX_APPWINDOW, L"WindowTestClass", L"Mot\u00E5 title", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                               GetModuleHandle());
    ASSERT_NE(window, nullptr);
    // WM_CREATE reaches the procedure exactly once, during CreateWindow itself.
    EXPECT_EQ(CreateCount(), 1);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetWindowStyle(window), WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowExStyle(window), WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindowTitle(window), L"Mot\u00E5 title");
    ASSERT_NE(GetSdlWindow(window), nullptr);
    // WS_OVERLAPPEDWINDOW gives an OpenGL-capable, resizable SDL window.
    EXPECT_TRUE(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_RESIZABLE);
    // The SDL window id maps back to the same handle, which is how events are routed to windows.
    EXPECT_EQ(FindWindowBySdlId(SDL_GetWindowID(GetSdlWindow(window))), window);

    // Client plus frame is the outer size (the frame is whatever the window manager adds).
    Rect client, outer;
    ASSERT_TRUE(GetClientRect(window, client));
    ASSERT_TRUE(GetWindowRect(window, outer));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_LE(client.right, 300);
    EXPECT_LE(client.bottom, 200);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 200);

    // SetWindowPos takes the outer size.
    ASSERT_TRUE(SetWindowPos(window, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(GetWindowRect(window, outer));
    EXPECT_EQ(outer.right - outer.left, 500);
    EXPECT_EQ(outer.bottom - outer.top, 400);

    Rect adjusted{0, 0, 640, 480};
    // A popup has no frame, so adjusting 640 by 480 leaves it at 640 by 480.
    ASSERT_TRUE(AdjustWindowRect(adjusted, WS_POPUP, 0));
    EXPECT_EQ(adjusted.right, 640);
    EXPECT_EQ(adjusted.bottom, 480);

    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    // Once the window is destroyed, its handle gives no SDL window and its queries fail.
    EXPECT_EQ(GetSdlWindow(window), nullptr);
    EXPECT_FALSE(GetClientRect(window, client));
}

TEST(Window, PopupWindowsAreBorderlessWithClientEqualToOuterSize)
{
    RegisterTestClass();
    HWND window = CreateWindow(0, L"WindowTestClass", L"popup", WS_POPUP | WS_VISIBLE, 0, 0, 256, 128, GetModuleHandle());
    ASSERT_NE(window, nullptr);
    // WS_POPUP gives a borderless window, and WS_VISIBLE makes it shown at creation.
    EXPECT_TRUE(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_SHOWN);
    Rect client, outer;
    GetClientRect(window, client);
    GetWindowRect(window, outer);
    EXPECT_EQ(client.right, 256);
    EXPECT_EQ(client.bottom, 128);
    EXPECT_EQ(outer.right - outer.left, 256);
    EXPECT_EQ(outer.bottom - outer.top, 128);
    DestroyWindow(window);
}

TEST(Window, UserDataSlotHoldsAValuePerWindow)
{
    RegisterTestClass();
    HWND a = CreateWindow(0, L"WindowTestClass", L"a", WS_POPUP, 0, 0, 8, 8, GetModuleHandle());
    HWND b = CreateWindow(0, L"WindowTestClass", L"b", WS_POPUP, 0, 0, 8, 8, GetModuleHandle());
    // Setting the user data returns the previous value: 0 at first, then 1234.
    EXPECT_EQ(SetWindowUserData(a, 1234), 0);
    EXPECT_EQ(SetWindowUserData(a, 99), 1234);
    EXPECT_EQ(GetWindowUserData(a), 99);
    EXPECT_EQ(GetWindowUserData(b), 0);
    DestroyWindow(a);
    // A destroyed window reads as 0.
    EXPECT_EQ(GetWindowUserData(a), 0);
    DestroyWindow(b);
}

TEST(Window, TheClassIconResourceIsThePictureBesideTheExecutable)
{
    WindowClass withIcon;
    withIcon.procedure = &CountingProcedure;
    withIcon.className = L"IconTestClass";
    withIcon.iconResource = 101;
    RegisterClass(withIcon);
    WindowClass missing = withIcon;
    missing.className = L"MissingIconTestClass";
    // A resource number derived from the process id, in 100000 to 199999; for example, pid 4321
    // gives 104321. Its picture file is created and removed by the loop below.
    missing.iconResource = 100000 + ::getpid() % 100000;
    RegisterClass(missing);

    HWND window = CreateWindow(0, L"IconTestClass", L"icon", WS_POPUP, 0, 0, 50, 50, GetModuleHandle());
    ASSERT_NE(window, nullptr);
    const IconPicture icon = GetWindowIcon(window);
    ASSERT_TRUE(icon.width == 64 && icon.height == 64 && icon.rgba.size() == 64u * 64u * 4u) << icon.width << "x" << icon.height;
    // Pixel address in the 64 by 64 RGBA buffer: (x, y) = (32, 30) is at byte (30 * 64 + 32) * 4 =
    // 7808, with alpha at offset 3.
    const auto at = [&](int x, int y) { return icon.rgba.data() + (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4; };
    // The moth: clear corners, an opaque dark body down the middle, warm wings either side.
    EXPECT_EQ(at(0, 0)[3], 0);
    EXPECT_EQ(at(63, 63)[3], 0);
    EXPECT_EQ(at(32, 30)[3], 255);
    EXPECT_LT(at(32, 30)[0], 100);
    for (const int x : {8, 56})
    {
        const uint8_t* wing = at(x, 30);
        EXPECT_EQ(wing[3], 255) << x;
        // Wing pixels must have red larger than blue by more than 60.
        EXPECT_GT(wing[0], wing[2] + 60) << x;
    }
    DestroyWindow(window);

    // No icon of ours without the picture, nor for a class without an icon, nor where the
    // picture is no file (neither waited on nor read for ever).
    const auto picture = Plat::Runtime::ExecutableDirectory() / "resources" / (std::to_string(missing.iconResource) + ".bmp");
    // kind -1 leaves no picture at the path, and kinds 0 to 2 are each passed to MakeNotAFile for
    // it; the picture is removed after each pass.
    for (int kind = -1; kind < 3; ++kind)
    {
        if (kind >= 0)
            KilnTest::MakeNotAFile(picture, kind);
        HWND plain = CreateWindow(0, L"MissingIconTestClass", L"no icon", WS_POPUP, 0, 0, 50, 50, GetModuleHandle());
        ASSERT_NE(plain, nullptr);
        EXPECT_TRUE(GetWindowIcon(plain).width == 0 && GetWindowIcon(plain).rgba.empty()) << kind;
        DestroyWindow(plain);
        std::filesystem::remove(picture);
    }
    // Registered again in case this test runs alone; the plain class has no icon resource.
    RegisterTestClass();
    HWND noIcon = CreateWindow(0, L"WindowTestClass", L"none", WS_POPUP, 0, 0, 50, 50, GetModuleHandle());
    EXPECT_TRUE(GetWindowIcon(noIcon).rgba.empty());
    DestroyWindow(noIcon);
}

TEST(Desktop, DesktopWindowIsThePrimaryDisplay)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(GetSystemMetrics(77), 0);

    Rect desktop;
    // The desktop window's rectangle has the primary display's size.
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), desktop));
    EXPECT_EQ(desktop.right - desktop.left, width);
    EXPECT_EQ(desktop.bottom - desktop.top, height);
    // The desktop window cannot be destroyed and stays valid.
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST(Cursor, DisplayCounterGoesDownOnHideAndUpOnShow)
{
    // ShowCursor returns the counter after its change, so subtracting 1 gives the value before it.
    // For example, from 0: true returns 1 and start is 0, false gives 0, false gives -1, and the
    // SDL cursor is hidden since -1 < 0; true brings it back to 0.
    const int start = ShowCursor(true) - 1;
    EXPECT_EQ(ShowCursor(false), start);
    EXPECT_EQ(ShowCursor(false), start - 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), start - 1 >= 0 ? SDL_ENABLE : SDL_DISABLE);
    EXPECT_EQ(ShowCursor(true), start);
}
