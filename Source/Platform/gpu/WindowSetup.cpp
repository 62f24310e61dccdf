// GL attributes a window needs before it is created, so the swap chain's context fits it,
// and the making of a GL context for such a window.
#include "Platform/gpu/WindowSetup.h"
#include "Platform/gpu/GlBackend.h"

#include <SDL.h>

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>
#endif

namespace Plat::Gpu
{
    // Sets the attributes SDL reads when the window and its context are created: a 4.5 core,
    // double-buffered context whose default framebuffer has no depth, stencil or multisampling.
    // Drawing goes to the swap chain's own texture, and only a colour blit reaches the window.
    void PrepareWindowCreation()
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    }

    uint32_t WindowCreationFlags()
    {
        // SDL needs a window made with this flag before it can create a GL context for it.
        return SDL_WINDOW_OPENGL;
    }

    SDL_GLContext impl::CreateGlContext(SDL_Window* aWindow)
    {
        SDL_GLContext context = SDL_GL_CreateContext(aWindow);
#if defined(__SANITIZE_THREAD__)
        // Under ThreadSanitizer, each loaded module whose name ends in _dri.so is reopened.
        // RTLD_NOLOAD loads nothing new, RTLD_NODELETE keeps the module mapped after its last
        // dlclose, and the returned handles are not kept.
        if (context != nullptr)
        {
            std::vector<std::string> drivers;
            dl_iterate_phdr(
                [](dl_phdr_info* anInfo, size_t, void* someDrivers) {
                    const std::string_view name = anInfo->dlpi_name != nullptr ? anInfo->dlpi_name : "";
                    if (name.ends_with("_dri.so"))
                        static_cast<std::vector<std::string>*>(someDrivers)->emplace_back(name);
                    // Returning 0 continues the walk over every loaded module.
                    return 0;
                },
                &drivers);
            // Outside the walk, which holds the loader's lock.
            for (const std::string& driver : drivers)
                dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
#endif
        return context;
    }
}
