#include "Platform/audiodevice/SdlAudio.h"

#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace Plat::AudioDevice
{
    namespace
    {
        // ALSA's snd_lib_error_handler_t; its header is not needed for one pointer type.
        using AlsaErrorHandler = void (*)(const char* aFile, int aLine, const char* aFunction, int anError, const char* aFormat, ...);

        void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...)
        {
        }

        void QuietAlsa()
        {
            // SDL loads the library under this name too, and the loader hands both the same copy,
            // so SDL's probe meets this handler. Left loaded: the handler must outlive SDL's use.
            void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
            if (alsa == nullptr)
                return;
            using SetHandler = int (*)(AlsaErrorHandler);
            if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&IgnoreAlsaError);
        }
    }

    bool InitSdlAudio(std::string* aReason)
    {
        static std::once_flag quieted;
        std::call_once(quieted, QuietAlsa);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
            return true;
        if (aReason)
            *aReason = SdlFailure();
        return false;
    }

    std::string SdlFailure()
    {
        std::string text = SDL_GetError();
        std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        return text;
    }
}
