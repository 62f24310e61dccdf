/*
 * Gives Win32-style window calls (classes, HWND handles, styles, outer rectangles) on top of SDL
 * windows. RegisterClass stores a class by name, and CreateWindow looks it up to make an SDL
 * window and a NativeWindow record whose address is the HWND. Every public call first passes the
 * handle through Live, so destroyed or unknown handles get a failure value instead of being
 * dereferenced. A desktop pseudo-window stands for the screen and is refused by most calls that
 * would change a window. Callers give outer sizes and positions, and FrameOf's border widths
 * convert them to and from SDL's client-area sizes.
 */
#include "Platform/window/Window.h"

#include "Platform/gpu/WindowSetup.h"
#include "Platform/runtime/ContentFile.h"
#include "Platform/runtime/Paths.h"
#include "Platform/window/MessageQueue.h"
#include "Platform/window/impl/NativeWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <map>
#include <memory>

namespace Plat::Window
{
    namespace
    {
        // Function-local static, so the registry exists on first use whatever the order of static
        // initialisation; it maps class names to classes.
        std::map<std::wstring, WindowClass>& Classes()
        {
            static std::map<std::wstring, WindowClass> classes;
            return classes;
        }

        // Every window record ever made. Records (and their SDL windows) are kept after
        // DestroyWindow so that stale handles are recognised as dead instead of dangling.
        std::vector<std::unique_ptr<NativeWindow>>& Records()
        {
            // Each record sits behind a unique_ptr, so its address, which is the HWND, stays fixed
            // when the vector grows.
            static std::vector<std::unique_ptr<NativeWindow>> records;
            return records;
        }

        // Gives the window its class's icon resource, the picture resources/<N>.bmp in the
        // executable's folder; a missing or unreadable picture leaves SDL's default icon.
        void SetIcon(NativeWindow& aWindow, int anIconResource)
        {
            // Resource 0 means the class has no icon, and no file is looked up.
            if (anIconResource == 0)
                return;
            // For example, resource 7 names <executable folder>/resources/7.bmp.
            const std::filesystem::path file =
                Runtime::ExecutableDirectory() / "resources" / (std::to_string(anIconResource) + ".bmp");
            // Read by us, not SDL, so that only a regular file is read: a FIFO would wait for a
            // writer, a device never ends. An icon is small; a larger file is no icon.
            std::string bytes;
            // 64u << 20 is 64 MiB, which also keeps the size within the int cast below.
            if (!Runtime::ReadContentFile(file, bytes, nullptr, 64u << 20))
                return;
            // The second argument 1 makes SDL close the memory stream after loading; bytes
            // outlives the call.
            SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            if (loaded == nullptr)
                return;
            // RGBA32 fixes the byte order in memory as R, G, B, A, whatever the BMP's own format,
            // so the copy below needs no conversion.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            if (rgba == nullptr)
                return;
            SDL_SetWindowIcon(aWindow.sdl, rgba);
            aWindow.iconWidth = rgba->w;
            aWindow.iconHeight = rgba->h;
            // The stored pixels are tightly packed; a 32 x 32 icon takes 4096 bytes.
            aWindow.iconRgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
            // Copied row by row because the surface pitch can be larger than w * 4 when rows are
            // padded.
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(aWindow.iconRgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                            static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                            static_cast<size_t>(rgba->w) * 4);
            SDL_FreeSurface(rgba);
        }

        // Matches the handle by address only, so an unknown pointer is never dereferenced; the
        // scan covers every record ever made.
        NativeWindow* Live(HWND aWindow)
        {
            if (aWindow == nullptr)
                return nullptr;
            // The desktop is not in Records and is checked first.
            if (aWindow == &impl::DesktopWindow())
                return aWindow;
            for (const auto& record : Records())
            {
                if (record.get() == aWindow)
                    return record->live ? aWindow : nullptr;
            }
            return nullptr;
        }

        // Reports display 0 as left/top/right/bottom; a 1024 x 600 display at the origin gives {0,
        // 0, 1024, 600}. It stays all zero when video cannot start.
        Rect DisplayBounds()
        {
            SDL_Rect bounds{0, 0, 0, 0};
            if (impl::EnsureVideo())
                SDL_GetDisplayBounds(0, &bounds);
            return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        }
    }

    namespace impl
    {
        NativeWindow& DesktopWindow()
        {
            // The desktop flag makes ShowWindow, SetWindowPos, DestroyWindow and the other
            // changing calls refuse this window.
            static NativeWindow desktop = [] {
                NativeWindow w;
                w.live = true;
                w.desktop = true;
                w.style = WS_POPUP | WS_VISIBLE;
                return w;
            }();
            return desktop;
        }

        // Returns live windows in creation order; the desktop is never included.
        std::vector<HWND> LiveWindows()
        {
            std::vector<HWND> out;
            for (const auto& record : Records())
            {
                if (record->live)
                    out.push_back(record.get());
            }
            return out;
        }

        // Returns border widths per side, not coordinates. The default Rect is returned for
        // popups, for a window with no SDL window, or when SDL cannot report borders, e.g. with no
        // window manager running.
        Rect FrameOf(const NativeWindow& aWindow)
        {
            Rect frame;
            if (aWindow.sdl == nullptr || (aWindow.style & WS_POPUP) != 0)
                return frame;
            int top = 0, left = 0, bottom = 0, right = 0;
            if (SDL_GetWindowBordersSize(aWindow.sdl, &top, &left, &bottom, &right) == 0)
                frame = {left, top, right, bottom};
            return frame;
        }
    }

    HINSTANCE GetModuleHandle()
    {
        // The address of a static byte gives a non-null, process-unique module handle that is
        // never read.
        static const char module = 0;
        return &module;
    }

    bool RegisterClass(const WindowClass& aClass)
    {
        if (aClass.className.empty() || aClass.procedure == nullptr)
            return false;
        // emplace leaves an existing class untouched, so a duplicate name returns false.
        return Classes().emplace(aClass.className, aClass).second;
    }

    bool UnregisterClass(const std::wstring& aClassName)
    {
        // Windows already made keep running, because their procedure was copied into their record.
        return Classes().erase(aClassName) > 0;
    }

    HWND CreateWindow(DWORD anExStyle, const std::wstring& aClassName, const std::wstring& aTitle, DWORD aStyle,
                      int aX, int aY, int aWidth, int aHeight, HINSTANCE /*anInstance*/)
    {
        const auto found = Classes().find(aClassName);
        // An unknown class or unavailable video fails before any SDL window is made.
        if (found == Classes().end() || !impl::EnsureVideo())
            return nullptr;

        Uint32 flags = SDL_WINDOW_OPENGL | Gpu::WindowCreationFlags();
        if ((aStyle & WS_POPUP) != 0)
            flags |= SDL_WINDOW_BORDERLESS;
        if ((aStyle & WS_THICKFRAME) != 0)
            flags |= SDL_WINDOW_RESIZABLE;
        if ((aStyle & WS_VISIBLE) == 0)
            flags |= SDL_WINDOW_HIDDEN;

        const std::string title = Runtime::ToNarrow(aTitle);
        // GPU preparation has to happen before the SDL window is created.
        Gpu::PrepareWindowCreation();
        // Zero or negative sizes are clamped to 1.
        SDL_Window* sdl = SDL_CreateWindow(title.c_str(), aX, aY, std::max(1, aWidth), std::max(1, aHeight), flags);
        if (sdl == nullptr)
        {
            std::fprintf(stderr, "Window: SDL_CreateWindow failed: %s\n", SDL_GetError());
            return nullptr;
        }

        auto record = std::make_unique<NativeWindow>();
        record->sdl = sdl;
        record->sdlId = SDL_GetWindowID(sdl);
        record->procedure = found->second.procedure;
        record->style = aStyle;
        record->exStyle = anExStyle;
        record->live = true;
        SetIcon(*record, found->second.iconResource);
        // Moving the unique_ptr keeps its pointee, so the handle stays valid after the push.
        HWND handle = record.get();
        // The record is stored before WM_CREATE, so Live accepts the handle inside the class
        // procedure.
        Records().push_back(std::move(record));

        // The size asked for is the outer size: take the frame off the client area when
        // the window manager already reports one.
        const Rect frame = impl::FrameOf(*handle);
        // For example, an outer size of 800 x 600 with borders 2 left, 2 right, 30 top and 2
        // bottom gives a client area of 796 x 568.
        const int frameW = frame.left + frame.right;
        const int frameH = frame.top + frame.bottom;
        if (frameW > 0 || frameH > 0)
            SDL_SetWindowSize(sdl, std::max(1, aWidth - frameW), std::max(1, aHeight - frameH));

        SendMessage(handle, WM_CREATE, 0, 0);
        return handle;
    }

    bool DestroyWindow(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        // The destroying flag turns a nested DestroyWindow from the WM_DESTROY handler into a
        // no-op.
        if (window == nullptr || window->desktop || window->destroying)
            return false;
        window->destroying = true;
        SDL_HideWindow(window->sdl);
        // live is still true here, so the procedure can use the handle while it handles
        // WM_DESTROY.
        SendMessage(window, WM_DESTROY, 0, 0);
        window->live = false;
        window->destroying = false;
        // Messages still queued for the window are dropped, so none are delivered to it after its
        // destruction.
        impl::DropQueuedMessages(window);
        return true;
    }

    IconPicture GetWindowIcon(HWND aWindow)
    {
        IconPicture picture;
        if (const NativeWindow* window = Live(aWindow))
        {
            picture.width = window->iconWidth;
            picture.height = window->iconHeight;
            // The pixels are copied; a dead handle gives an empty picture.
            picture.rgba = window->iconRgba;
        }
        return picture;
    }

    bool IsWindow(HWND aWindow)
    {
        return Live(aWindow) != nullptr;
    }

    bool ShowWindow(HWND aWindow, int aCommand)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr || window->desktop)
            return false;
        // Returns whether the window was visible before the command was applied.
        const bool wasVisible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
        switch (aCommand)
        {
        case SW_HIDE:
            SDL_HideWindow(window->sdl);
            break;
        case SW_MAXIMIZE:
            SDL_ShowWindow(window->sdl);
            SDL_MaximizeWindow(window->sdl);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SDL_ShowWindow(window->sdl);
            SDL_MinimizeWindow(window->sdl);
            break;
        case SW_RESTORE:
            SDL_ShowWindow(window->sdl);
            SDL_RestoreWindow(window->sdl);
            break;
        // Any other command only shows the window.
        default:
            SDL_ShowWindow(window->sdl);
            break;
        }
        return wasVisible;
    }

    bool SetWindowPos(HWND aWindow, int aX, int aY, int aWidth, int aHeight, UINT aFlags)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr || window->desktop)
            return false;
        const Rect frame = impl::FrameOf(*window);
        if ((aFlags & SWP_NOSIZE) == 0)
        {
            // Only SWP_NOSIZE and SWP_NOMOVE are honoured. An outer 800 x 600 with the frame above
            // becomes a 796 x 568 client area.
            const int clientW = std::max(1, aWidth - frame.left - frame.right);
            const int clientH = std::max(1, aHeight - frame.top - frame.bottom);
            SDL_SetWindowSize(window->sdl, clientW, clientH);
        }
        if ((aFlags & SWP_NOMOVE) == 0)
            SDL_SetWindowPosition(window->sdl, aX + frame.left, aY + frame.top);
        return true;
    }

    bool GetClientRect(HWND aWindow, Rect& aRect)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr)
            return false;
        if (window->desktop)
        {
            const Rect bounds = DisplayBounds();
            // The desktop's client area is the display size at origin 0.
            aRect = {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
            return true;
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(window->sdl, &w, &h);
        aRect = {0, 0, w, h};
        return true;
    }

    bool GetWindowRect(HWND aWindow, Rect& aRect)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr)
            return false;
        if (window->desktop)
        {
            aRect = DisplayBounds();
            return true;
        }
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window->sdl, &x, &y);
        SDL_GetWindowSize(window->sdl, &w, &h);
        const Rect frame = impl::FrameOf(*window);
        // Grows the client rectangle by the borders to get the outer one.
        aRect = {x - frame.left, y - frame.top, x + w + frame.right, y + h + frame.bottom};
        return true;
    }

    // The extended style is ignored, and a popup style leaves the rectangle unchanged.
    bool AdjustWindowRect(Rect& aRect, DWORD aStyle, DWORD /*anExStyle*/)
    {
        if ((aStyle & WS_POPUP) != 0)
            return true;
        // A frame is only known once the window manager has framed a window; use the
        // frame of a live framed window, or none.
        for (HWND window : impl::LiveWindows())
        {
            const Rect frame = impl::FrameOf(*window);
            // Only a window with some non-zero border counts; if none qualifies, the rectangle is
            // left unchanged.
            if (frame.left + frame.top + frame.right + frame.bottom > 0)
            {
                aRect.left -= frame.left;
                aRect.top -= frame.top;
                aRect.right += frame.right;
                aRect.bottom += frame.bottom;
                break;
            }
        }
        return true;
    }

    LONG_PTR SetWindowUserData(HWND aWindow, LONG_PTR aValue)
    {
        NativeWindow* window = Live(aWindow);
        // The desktop's user data cannot be set, but GetWindowUserData still reads it.
        if (window == nullptr || window->desktop)
            return 0;
        const LONG_PTR previous = window->userData;
        window->userData = aValue;
        return previous;
    }

    LONG_PTR GetWindowUserData(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        return window != nullptr ? window->userData : 0;
    }

    bool SetFullscreen(HWND aWindow, bool aFullscreen)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr || window->desktop)
            return false;
        // DESKTOP fullscreen keeps the current display mode; passing 0 returns the window to
        // windowed mode.
        return SDL_SetWindowFullscreen(window->sdl, aFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }

    bool IsFullscreen(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr || window->desktop)
            return false;
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so both kinds of
        // fullscreen report true.
        return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
    }

    bool IsMaximized(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr || window->desktop)
            return false;
        return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
    }

    std::wstring GetWindowTitle(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        if (window == nullptr || window->desktop)
            return {};
        return Runtime::ToWide(SDL_GetWindowTitle(window->sdl));
    }

    DWORD GetWindowStyle(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        // The desktop reports WS_POPUP | WS_VISIBLE.
        return window != nullptr ? window->style : 0;
    }

    DWORD GetWindowExStyle(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        return window != nullptr ? window->exStyle : 0;
    }

    SDL_Window* GetSdlWindow(HWND aWindow)
    {
        NativeWindow* window = Live(aWindow);
        return window != nullptr ? window->sdl : nullptr;
    }

    HWND FindWindowBySdlId(uint32_t anId)
    {
        for (const auto& record : Records())
        {
            // SDL ids of destroyed windows are not matched, even though their SDL windows remain;
            // the desktop is never matched.
            if (record->live && record->sdlId == anId)
                return record.get();
        }
        return nullptr;
    }
}
