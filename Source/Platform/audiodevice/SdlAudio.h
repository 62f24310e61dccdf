#pragma once
// SDL's audio subsystem, as every layer that opens sound output starts it.
namespace Plat::AudioDevice
{
    // SDL_InitSubSystem(SDL_INIT_AUDIO), with the ALSA library's own error lines kept off
    // stderr: on a machine without a sound card SDL's probe of ALSA makes it print several,
    // while the caller says in one line of its own that no device opened. True on success.
    bool InitSdlAudio();
}
