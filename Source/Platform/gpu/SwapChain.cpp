// The swap chain: an offscreen back-buffer texture, blitted to the window on Present.
#include "Platform/gpu/SwapChain.h"
#include "Platform/gpu/Context.h"
#include "Platform/gpu/GlBackend.h"

#include <algorithm>

namespace Plat::Gpu
{
    using impl::Fail;

    namespace
    {
        // The formats ResizeBuffers accepts for a new back buffer; UNKNOWN, meaning keep the
        // current one, is checked separately by the caller.
        bool IsBackBufferFormat(Format aFormat)
        {
            switch (aFormat)
            {
            case Format::B8G8R8A8_UNORM:
            case Format::B8G8R8A8_UNORM_SRGB:
            case Format::R8G8B8A8_UNORM:
            case Format::R8G8B8A8_UNORM_SRGB:
            case Format::R16G16B16A16_FLOAT:
            case Format::R10G10B10A2_UNORM: return true;
            default: return false;
            }
        }
    }

    // Only records state; the back-buffer texture and framebuffer come from a later
    // CreateBackBuffer call.
    SwapChain::SwapChain(CreationKey, std::shared_ptr<impl::DeviceState> aState, const SwapChainDesc& aDesc)
        : myState(std::move(aState))
        , myDesc(aDesc)
        , myIsFullscreen(!aDesc.windowed)
    {
    }

    SwapChain::~SwapChain()
    {
        // The back buffer is released before the GL names, which are deleted only when the context
        // can be made current; GL ignores a name of 0, as when none was made.
        myBackBuffer.reset();
        if (myState->MakeCurrent())
        {
            glDeleteFramebuffers(1, &myReadFramebuffer);
            glDeleteTextures(1, &myPresentView);
        }
    }

    // A zero width or height in myDesc means the window's drawable size, floored at 1: desc 0 x 0
    // on a 1280 x 720 drawable gives 1280 x 720, and on a 0 x 0 drawable gives 1 x 1. The resolved
    // size is written back to myDesc, which Present uses as the blit source rectangle.
    bool SwapChain::CreateBackBuffer()
    {
        if (!myState->MakeCurrent())
        {
            return Fail("SwapChain", "the device's GL context cannot be made current");
        }
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(myState->window, &drawableWidth, &drawableHeight);
        const uint32_t width = myDesc.width != 0 ? myDesc.width : static_cast<uint32_t>(drawableWidth > 0 ? drawableWidth : 1);
        const uint32_t height = myDesc.height != 0 ? myDesc.height : static_cast<uint32_t>(drawableHeight > 0 ? drawableHeight : 1);
        if (width > 16384 || height > 16384)
        {
            return Fail("SwapChain", "back-buffer width and height must be 1..16384");
        }
        const impl::GlFormat* format = impl::FindGlFormat(myDesc.format);
        Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = myDesc.format;
        desc.bindFlags = Bind::RenderTarget | Bind::ShaderResource;
        GLuint name = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &name);
        // One immutable level with GL_TEXTURE_MAX_LEVEL 0, so the texture is complete under linear
        // filtering without mipmaps.
        glTextureStorage2D(name, 1, format->internalFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, 0);
        myBackBuffer = std::make_shared<Texture2D>(CreationKey{}, myState, desc, name, GL_TEXTURE_2D);
        // The read framebuffer is made once and reused; each call only moves its attachment to the
        // new texture.
        if (myReadFramebuffer == 0)
        {
            glCreateFramebuffers(1, &myReadFramebuffer);
        }
        // An sRGB back buffer is read through a plain view: Present copies the stored bytes.
        glDeleteTextures(1, &myPresentView);
        // Any previous view is deleted first, so repeated resizes leave no views behind; the name
        // stays 0 when the format is not sRGB.
        myPresentView = 0;
        GLuint readName = name;
        if (format->srgb)
        {
            glGenTextures(1, &myPresentView);
            glTextureView(myPresentView, GL_TEXTURE_2D, name, GL_RGBA8, 0, 1, 0, 1);
            readName = myPresentView;
        }
        glNamedFramebufferTexture(myReadFramebuffer, GL_COLOR_ATTACHMENT0, readName, 0);
        glNamedFramebufferReadBuffer(myReadFramebuffer, GL_COLOR_ATTACHMENT0);
        myDesc.width = width;
        myDesc.height = height;
        return true;
    }

    bool SwapChain::Present(uint32_t aSyncInterval, uint32_t someFlags)
    {
        (void)someFlags;
        // The record is built only while tracing, so presenting allocates nothing.
        if (myState->context != nullptr && myState->context->IsTraceEnabled())
        {
            // Present belongs to the frame's calls, so it shows in the context's trace.
            myState->context->AddToTrace({"Present", {this}, {aSyncInterval}});
        }
        if (!myBackBuffer || !myState->MakeCurrent())
        {
            return Fail("Present", "the swap chain has no back buffer or its GL context is lost");
        }
        // Any nonzero interval means vsync on; SDL is called only when the value differs from the
        // one last applied.
        const int interval = aSyncInterval > 0 ? 1 : 0;
        if (interval != myAppliedSwapInterval)
        {
            SDL_GL_SetSwapInterval(interval);
            myAppliedSwapInterval = interval;
        }
        // The blit below stretches the back buffer over the whole drawable and uses GL_NEAREST
        // only when the sizes match; 1280 x 720 into 1920 x 1080 is filtered with GL_LINEAR.
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GL_GetDrawableSize(myState->window, &windowWidth, &windowHeight);
        const GLint width = static_cast<GLint>(myDesc.width);
        const GLint height = static_cast<GLint>(myDesc.height);
        // State that could alter the blit is reset: no scissor left from drawing, no sRGB encoding
        // on write, and every colour channel of draw buffer 0 writable.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_SCISSOR_TEST);
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Our row 0 is the top; the window's row 0 is the bottom.
        glBlitNamedFramebuffer(myReadFramebuffer, 0, 0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                               (width == windowWidth && height == windowHeight) ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(myState->window);
        // Present changed framebuffer bindings and enables without going through the context, so
        // the context is told to forget the state it believes is applied.
        if (myState->context != nullptr)
        {
            myState->context->InvalidateAppliedState();
        }
        return true;
    }

    std::shared_ptr<Texture2D> SwapChain::GetBuffer(uint32_t anIndex) const
    {
        // There is one back buffer; any other index fails and returns null.
        if (anIndex != 0)
        {
            Fail("GetBuffer", "only buffer 0 (the back buffer) can be read");
            return nullptr;
        }
        return myBackBuffer;
    }

    // A zero aBufferCount keeps the count and UNKNOWN keeps the format. If either size is 0, both
    // follow the window, so (600, 0) gives the drawable size rather than 600 wide. On failure
    // myDesc is restored, and because CreateBackBuffer fails only before it replaces the texture,
    // the old back buffer stays in use.
    bool SwapChain::ResizeBuffers(uint32_t aBufferCount, uint32_t aWidth, uint32_t aHeight, Format aFormat, uint32_t someFlags)
    {
        (void)someFlags;
        if (aFormat != Format::UNKNOWN && !IsBackBufferFormat(aFormat))
        {
            return Fail("ResizeBuffers",
                        "format must be UNKNOWN (keep), B8G8R8A8, R8G8B8A8 (UNORM or _SRGB), R16G16B16A16_FLOAT or R10G10B10A2_UNORM");
        }
        if (aWidth > 16384 || aHeight > 16384)
        {
            return Fail("ResizeBuffers", "width and height must be at most 16384");
        }
        const SwapChainDesc previous = myDesc;
        if (aBufferCount != 0)
        {
            myDesc.bufferCount = aBufferCount;
        }
        if (aFormat != Format::UNKNOWN)
        {
            myDesc.format = aFormat;
        }
        const bool fromWindow = aWidth == 0 || aHeight == 0;
        myDesc.width = fromWindow ? 0 : aWidth;
        myDesc.height = fromWindow ? 0 : aHeight;
        if (!CreateBackBuffer())
        {
            myDesc = previous;
            return false;
        }
        return true;
    }

    // Reads the window's default back buffer at drawable size as 4-byte RGBA rows, top row first;
    // on any failure aWidth and aHeight stay 0 and someBytes is emptied.
    bool SwapChain::ReadPresentedImage(std::vector<uint8_t>& someBytes, uint32_t& aWidth, uint32_t& aHeight)
    {
        aWidth = 0;
        aHeight = 0;
        if (!myState->MakeCurrent())
        {
            someBytes.clear();
            return Fail("ReadPresentedImage", "the device's GL context cannot be made current");
        }
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(myState->window, &width, &height);
        if (width <= 0 || height <= 0)
        {
            someBytes.clear();
            return false;
        }
        // Straight into the caller's bytes, whose rows GL gives bottom first: flipped in place.
        const size_t row = static_cast<size_t>(width) * 4;
        someBytes.resize(row * static_cast<size_t>(height));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, someBytes.data());
        impl::DriverWrites(someBytes.data(), someBytes.size());
        // Swaps rows from the ends inward: with height 5, rows 0 and 4 swap, then 1 and 3, and row
        // 2 stays; with height 1 the loop does not run.
        for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom)
        {
            std::swap_ranges(someBytes.begin() + static_cast<ptrdiff_t>(top * row), someBytes.begin() + static_cast<ptrdiff_t>((top + 1) * row),
                             someBytes.begin() + static_cast<ptrdiff_t>(bottom * row));
        }
        aWidth = static_cast<uint32_t>(width);
        aHeight = static_cast<uint32_t>(height);
        return true;
    }

    bool SwapChain::SetFullscreenState(bool aFullscreen)
    {
        // Uses SDL's desktop full-screen mode, which keeps the display mode; the stored flag
        // changes only when SDL reports success.
        if (SDL_SetWindowFullscreen(myState->window, aFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        {
            return Fail("SetFullscreenState", std::string("the window cannot change its full-screen state: ") + SDL_GetError());
        }
        myIsFullscreen = aFullscreen;
        return true;
    }

    bool SwapChain::GetFullscreenState() const
    {
        // Returns the stored flag, set from the desc at construction and by SetFullscreenState; it
        // is not read back from the window.
        return myIsFullscreen;
    }
}
