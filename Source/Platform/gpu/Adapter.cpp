// Adapter enumeration: the GL renderer is the one adapter. Without a current context a
// hidden window and context are made just long enough to ask the driver.
#include "Platform/gpu/Adapter.h"
#include "Platform/gpu/GlBackend.h"
#include "Platform/gpu/WindowSetup.h"

#include <mutex>

namespace Plat::Gpu
{
    namespace
    {
        constexpr GLenum DedicatedVideoMemoryNvx = 0x9047; // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, in KiB

        // A function-local static holds the enumerator installed by SetAdapterEnumerator, so every
        // caller in the process reads and replaces the same object, and it is constructed on first
        // use rather than at static-initialisation time.
        AdapterEnumerator& CurrentEnumerator()
        {
            static AdapterEnumerator enumerator;
            return enumerator;
        }

        // Needs a current GL context. major and minor start at zero, so a query that writes
        // nothing reads as version 0.0 and fails the test. For example, 4.6 passes through the
        // first clause, 4.5 through the second, and 3.3 fails both.
        bool IsCore45()
        {
            GLint major = 0;
            GLint minor = 0;
            glGetIntegerv(GL_MAJOR_VERSION, &major);
            glGetIntegerv(GL_MINOR_VERSION, &minor);
            return major > 4 || (major == 4 && minor >= 5);
        }

        // Reads from whichever context is current. A null renderer string falls back to "OpenGL".
        // Memory is reported only when the NVX extension is present, and it is converted to bytes:
        // 2097152 KiB gives 2147483648. A negative reading is clamped to 0 before the unsigned
        // multiply.
        AdapterDesc DescribeCurrentContext()
        {
            AdapterDesc desc;
            const GLubyte* renderer = glGetString(GL_RENDERER);
            desc.description = renderer ? reinterpret_cast<const char*>(renderer) : "OpenGL";
            if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
            {
                GLint kib = 0;
                glGetIntegerv(DedicatedVideoMemoryNvx, &kib);
                desc.dedicatedVideoMemory = static_cast<uint64_t>(kib > 0 ? kib : 0) * 1024u;
            }
            return desc;
        }

        std::vector<AdapterDesc> QueryDriver()
        {
            // An existing context is queried directly and left untouched. A context below 4.5
            // yields an empty list, the same as having no usable adapter.
            if (SDL_GL_GetCurrentContext() != nullptr)
            {
                if (!IsCore45())
                {
                    return {};
                }
                return {DescribeCurrentContext()};
            }
            // The video subsystem is initialised here and quit at the end of the function on every
            // path past this point, so the query leaves SDL's subsystem state as it found it.
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            {
                return {};
            }
            std::vector<AdapterDesc> result;
            PrepareWindowCreation();
            // A 1x1 hidden window exists only to own the temporary context. IsCore45 and
            // DescribeCurrentContext below query whichever context is current after
            // impl::CreateGlContext.
            SDL_Window* window = SDL_CreateWindow("adapter query", 0, 0, 1, 1, WindowCreationFlags() | SDL_WINDOW_HIDDEN);
            if (window != nullptr)
            {
                SDL_GLContext context = impl::CreateGlContext(window);
                if (context != nullptr)
                {
                    if (IsCore45())
                    {
                        result.push_back(DescribeCurrentContext());
                    }
                    // The context is released from the thread before it is deleted, and the window
                    // is destroyed only after the context that was made on it.
                    SDL_GL_MakeCurrent(nullptr, nullptr);
                    SDL_GL_DeleteContext(context);
                }
                SDL_DestroyWindow(window);
            }
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return result;
        }

        // The driver does not change while the program runs: ask it once.
        std::vector<AdapterDesc> RealAdapters()
        {
            static std::mutex mutex;
            static std::vector<AdapterDesc> cached;
            std::lock_guard lock(mutex);
            // An empty result is not remembered as final: when the driver reports no adapter, each
            // later call asks it again under the lock. Callers get a copy, so they never share the
            // cached vector.
            if (cached.empty())
            {
                cached = QueryDriver();
            }
            return cached;
        }
    }

    std::vector<AdapterDesc> EnumerateAdapters()
    {
        // An installed enumerator that tests true replaces the driver query entirely, and its
        // result is not cached.
        if (CurrentEnumerator())
        {
            return CurrentEnumerator()();
        }
        return RealAdapters();
    }

    void SetAdapterEnumerator(AdapterEnumerator anEnumerator)
    {
        CurrentEnumerator() = std::move(anEnumerator);
    }
}
