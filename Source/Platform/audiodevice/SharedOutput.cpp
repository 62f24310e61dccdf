/*
 * Keeps one SDL audio device for the whole process and mixes every joined source into it on SDL's
 * audio thread. Join opens the device for the first source, in that source's format, and gives
 * each later source of another format an SDL_AudioStream that converts it. Leave removes a source
 * and closes the device with the last one. MixCallback starts each buffer as silence and adds each
 * source's bytes in scratch-sized pieces, pulling them through Produce. The source list changes
 * only under SDL's device lock, and Join, Leave and GetDeviceFormat also hold the output's own
 * mutex, so opening and closing never interleave.
 */
#include "Platform/audiodevice/SharedOutput.h"

#include "Platform/audiodevice/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace Plat::AudioDevice
{
    // One joined sound source. Join creates it with new and Leave deletes it; the audio thread
    // reaches it only through Output::sources.
    struct Source
    {
        StreamFormat format;
        FillFunction fill;
        // Only for a source whose format differs from the device's.
        SDL_AudioStream* stream = nullptr;
        // Sized only when stream is set: max(device buffer frames, 64) frames in the source's
        // format. For example, 1024 frames of 16-bit stereo make 4096 bytes, which Produce fills
        // and pushes into the stream one chunk at a time.
        std::vector<std::uint8_t> input;     // one chunk in the source's format
        // At least 64 bytes. MixCallback asks Produce for at most this many bytes at a time and
        // mixes them from here.
        std::vector<std::uint8_t> scratch;   // one device buffer in the device's format
    };

    namespace
    {
        struct Output
        {
            std::mutex lifecycle;   // serialises Join and Leave
            // 0 while no device is open. Join opens one only when this is 0, and CloseDevice sets
            // it back to 0.
            SDL_AudioDeviceID device = 0;
            SDL_AudioSpec spec{};
            // The first source's format. Each later source's format is compared with it to decide
            // whether that source needs a conversion stream.
            StreamFormat format;
            std::vector<Source*> sources;   // changed only under the device lock
        };

        // Never destroyed: the audio thread may still run while the process exits.
        Output& TheOutput()
        {
            static Output* output = new Output;
            return *output;
        }

        // The next aLength bytes of the source, in the device's format.
        void Produce(Source& aSource, std::uint8_t* someBytes, std::uint32_t aLength, std::uint8_t aSilence)
        {
            // A source already in the device's format writes straight into the buffer, because its
            // bytes need no conversion.
            if (aSource.stream == nullptr)
            {
                aSource.fill(someBytes, aLength);
                return;
            }
            const auto chunk = static_cast<std::uint32_t>(aSource.input.size());
            // Feeds whole chunks until the stream can hand out aLength converted bytes. A failed
            // put stops the loop so the audio thread cannot spin, and any shortfall is filled with
            // silence below.
            while (static_cast<std::uint32_t>(SDL_AudioStreamAvailable(aSource.stream)) < aLength)
            {
                aSource.fill(aSource.input.data(), chunk);
                if (SDL_AudioStreamPut(aSource.stream, aSource.input.data(), static_cast<int>(chunk)) != 0)
                    break;
            }
            // A negative result from SDL counts as nothing received.
            const int got = std::max(0, SDL_AudioStreamGet(aSource.stream, someBytes, static_cast<int>(aLength)));
            if (static_cast<std::uint32_t>(got) < aLength)
                std::memset(someBytes + got, aSilence, aLength - static_cast<std::uint32_t>(got));
        }

        // SDL's audio thread, with the device locked: every source is added into silence.
        // Adding one source to silence gives its bytes unchanged.
        void SDLCALL MixCallback(void*, Uint8* aStream, int aLength)
        {
            Output& output = TheOutput();
            const auto length = static_cast<std::uint32_t>(std::max(aLength, 0));
            std::memset(aStream, output.spec.silence, length);
            for (Source* source : output.sources)
            {
                std::uint32_t done = 0;
                while (done < length)
                {
                    // Scratch holds one device buffer, so normally one piece covers the whole
                    // length. The loop also copes with a callback length larger than spec.size.
                    const auto count = std::min(length - done, static_cast<std::uint32_t>(source->scratch.size()));
                    Produce(*source, source->scratch.data(), count, output.spec.silence);
                    // Adds at full volume onto whatever the earlier sources left; SDL clips the
                    // sum to the format's range.
                    SDL_MixAudioFormat(aStream + done, source->scratch.data(), output.spec.format, count, SDL_MIX_MAXVOLUME);
                    done += count;
                }
            }
        }

        void CloseDevice(Output& anOutput)
        {
            // Closing before quitting the subsystem undoes Join's open and InitSdlAudio's init in
            // reverse order. Setting device to 0 makes the next Join open the device afresh.
            SDL_CloseAudioDevice(anOutput.device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            anOutput.device = 0;
        }
    }

    Source* Join(const StreamFormat& aFormat, FillFunction aFill, const char* aDeviceName, std::uint16_t aFrames, std::string* aReason)
    {
        // A source without a fill function, channels or frequency is refused before any device is
        // touched.
        if (!aFill || aFormat.channels == 0 || aFormat.frequency == 0)
            return nullptr;
        Output& output = TheOutput();
        // Held for the whole join, so a concurrent Leave cannot close the device between the check
        // below and adding the source.
        std::lock_guard life(output.lifecycle);

        bool opened = false;
        if (output.device == 0)
        {
            if (!InitSdlAudio(aReason))
                return nullptr;
            // The first source's format becomes the device's, and the callback mixes in exactly
            // this format.
            SDL_AudioSpec wanted{};
            wanted.freq = static_cast<int>(aFormat.frequency);
            wanted.format = aFormat.sdlFormat;
            wanted.channels = aFormat.channels;
            wanted.samples = aFrames;
            wanted.callback = &MixCallback;
            SDL_AudioSpec obtained{};
            // No allowed changes: SDL converts our format to whatever the hardware wants.
            output.device = SDL_OpenAudioDevice(aDeviceName, 0, &wanted, &obtained, 0);
            if (output.device == 0)
            {
                if (aReason)
                    *aReason = SdlFailure();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                return nullptr;
            }
            output.spec = obtained;
            output.format = aFormat;
            opened = true;
        }

        auto* source = new Source;
        source->format = aFormat;
        source->fill = std::move(aFill);
        // Scratch follows the obtained buffer size in bytes, with 64 as a floor for a zero or tiny
        // size.
        source->scratch.resize(std::max<std::uint32_t>(output.spec.size, 64));
        // Only a format that differs from the device's gets a stream; a source with an equal
        // format is filled directly by Produce.
        if (!(aFormat == output.format))
        {
            source->stream = SDL_NewAudioStream(aFormat.sdlFormat, aFormat.channels, static_cast<int>(aFormat.frequency),
                                                output.spec.format, output.spec.channels, output.spec.freq);
            if (source->stream == nullptr)
            {
                if (aReason)
                    *aReason = SdlFailure();
                delete source;
                // A device opened for this source alone is closed again, so no device stays open
                // without sources.
                if (opened)
                    CloseDevice(output);
                return nullptr;
            }
            // Bytes per frame are channels times sample bytes, e.g. 2 × 16/8 = 4 for 16-bit
            // stereo.
            const std::size_t frameBytes = aFormat.channels * (SDL_AUDIO_BITSIZE(aFormat.sdlFormat) / 8u);
            source->input.resize(std::max<std::size_t>(output.spec.samples, 64) * frameBytes);
        }

        // The device lock keeps MixCallback from walking the vector while it grows.
        SDL_LockAudioDevice(output.device);
        output.sources.push_back(source);
        SDL_UnlockAudioDevice(output.device);
        // An SDL device opens paused, so only the call that opened it starts playback. Later
        // joiners are picked up by the already running callback.
        if (opened)
            SDL_PauseAudioDevice(output.device, 0);
        return source;
    }

    void Leave(Source* aSource)
    {
        if (aSource == nullptr)
            return;
        Output& output = TheOutput();
        std::lock_guard life(output.lifecycle);
        // Once the source is removed under the device lock, the callback can no longer reach it,
        // so its stream and memory are freed after unlocking.
        SDL_LockAudioDevice(output.device);
        std::erase(output.sources, aSource);
        const bool last = output.sources.empty();
        SDL_UnlockAudioDevice(output.device);
        if (aSource->stream != nullptr)
            SDL_FreeAudioStream(aSource->stream);
        delete aSource;
        // Closing waits for the audio thread, so the device is unlocked by then.
        if (last)
            CloseDevice(output);
    }

    // Every source shares the one device lock, so holding it for one source pauses the callback
    // for all of them. The argument only rules out null.
    void Lock(Source* aSource)
    {
        if (aSource != nullptr)
            SDL_LockAudioDevice(TheOutput().device);
    }

    void Unlock(Source* aSource)
    {
        if (aSource != nullptr)
            SDL_UnlockAudioDevice(TheOutput().device);
    }

    bool GetDeviceFormat(StreamFormat& aFormat)
    {
        Output& output = TheOutput();
        std::lock_guard life(output.lifecycle);
        // No device means no source is joined, so there is no format to report.
        if (output.device == 0)
            return false;
        aFormat = output.format;
        return true;
    }
}
