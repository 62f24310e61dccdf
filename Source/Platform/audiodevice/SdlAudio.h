#pragma once
// SDL's audio subsystem, as every layer that opens sound output starts it.
#include <string>

namespace Plat::AudioDevice
{
    // SDL_InitSubSystem(SDL_INIT_AUDIO), with the ALSA library's own error lines kept off
    // stderr: on a machine without a sound card SDL's probe of ALSA makes it print several,
    // while the caller says in one line of its own that no device opened, with SDL's reason
    // (written to *aReason on failure). True on success.
    bool InitSdlAudio(std::string* aReason = nullptr);

    // SDL's last error on this thread, on one line.
    std::string SdlFailure();
}
