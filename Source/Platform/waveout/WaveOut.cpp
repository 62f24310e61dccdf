/*
 * Plays PCM buffers the caller writes, in order, through the process's shared audio output, and
 * hands each buffer back once it has been fully played or returned. Open checks the format, picks
 * a device by index or leaves the choice to the shared output, and joins that output with a fill
 * callback. Write queues a prepared header under the output's lock. The audio thread's callback
 * copies bytes from the front of the queue, marks each used-up header done and calls the done
 * callback, and pads with silence when the queue runs dry. Reset returns every queued header at
 * once, and Close refuses while any header is still queued.
 */
#include "Platform/waveout/WaveOut.h"

#include "Platform/audiodevice/SdlAudio.h"
#include "Platform/audiodevice/SharedOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace Plat::WaveOut
{
    // One open output: its place in the shared output, the byte that means silence in its sample
    // format, the callback told about finished headers, and the play queue.
    struct Device
    {
        AudioDevice::Source* source = nullptr;
        // Set to 0x80 for unsigned 8-bit data and 0 for signed 16-bit data, so padding always sits
        // at the format's midpoint.
        Uint8 silence = 0;
        DoneCallback onDone;
        // Written buffers in play order; guarded by the shared output's lock, which the
        // audio thread holds while it asks for sound.
        std::deque<WaveHeader*> queue;
        // Bytes of the front header already copied out. It is reset to 0 whenever the front header
        // is popped or the queue is emptied.
        std::uint32_t frontOffset = 0;
    };

    namespace
    {
        // Clears the in-queue bit and sets done before calling onDone, so the callback already
        // sees the header as finished. Both callers hold the shared output's lock, so onDone runs
        // under that lock too.
        void FinishHeader(Device& aDevice, WaveHeader& aHeader)
        {
            std::uint32_t flags = aHeader.flags.load();
            flags = (flags & ~HeaderInQueue) | HeaderDone;
            aHeader.flags.store(flags);
            if (aDevice.onDone)
            {
                aDevice.onDone(aHeader);
            }
        }

        // The audio thread asks for the next aLength bytes: hand out the written buffers
        // in order, mark each done as soon as it is used up, and pad with silence.
        void FillStream(Device& device, Uint8* aStream, std::uint32_t aLength)
        {
            std::uint32_t written = 0;
            const std::uint32_t wanted = aLength;
            // Example: with two queued headers of 300 bytes and a request for 512, the first 300
            // bytes are copied and that header is finished; 212 bytes then come from the second,
            // and frontOffset stays at 212 for the next request.
            while (written < wanted && !device.queue.empty())
            {
                WaveHeader& header = *device.queue.front();
                const std::uint32_t left = header.bufferLength - device.frontOffset;
                const std::uint32_t count = std::min(left, wanted - written);
                // A zero-length header copies nothing but is still popped and finished on this
                // pass, because 0 >= 0.
                if (count > 0)
                {
                    std::memcpy(aStream + written, header.data + device.frontOffset, count);
                }
                written += count;
                device.frontOffset += count;
                if (device.frontOffset >= header.bufferLength)
                {
                    device.queue.pop_front();
                    device.frontOffset = 0;
                    FinishHeader(device, header);
                }
            }
            // When the writer falls behind, the rest of the request is silence rather than stale
            // bytes.
            if (written < wanted)
            {
                std::memset(aStream + written, device.silence, wanted - written);
            }
        }

        // Accepts only PCM with 1 to 8 channels, 8 or 16 bits and 1000 to 192000 Hz, and the
        // derived fields must match. Example: 2 channels of 16 bits need blockAlign 4 and, at
        // 44100 Hz, avgBytesPerSec 176400.
        bool IsValidFormat(const WaveFormat& aFormat)
        {
            if (aFormat.formatTag != FormatPcm) return false;
            if (aFormat.channels < 1 || aFormat.channels > 8) return false;
            if (aFormat.bitsPerSample != 8 && aFormat.bitsPerSample != 16) return false;
            if (aFormat.samplesPerSec < 1000 || aFormat.samplesPerSec > 192000) return false;
            const std::uint32_t block = aFormat.channels * aFormat.bitsPerSample / 8u;
            return aFormat.blockAlign == block && aFormat.avgBytesPerSec == block * aFormat.samplesPerSec;
        }
    }

    // Starts SDL audio only for the query and quits it again. Returns 0 when SDL audio cannot
    // start or reports a negative count.
    std::uint32_t DeviceCount()
    {
        if (!AudioDevice::InitSdlAudio())
        {
            return 0;
        }
        const int count = SDL_GetNumAudioDevices(0);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return count > 0 ? static_cast<std::uint32_t>(count) : 0u;
    }

    // *aDevice is nulled right after the argument check, so every later failure leaves it null.
    Result Open(DeviceHandle* aDevice, std::uint32_t aDeviceId, const WaveFormat* aFormat, DoneCallback aOnDone)
    {
        if (aDevice == nullptr || aFormat == nullptr)
        {
            return InvalidParam;
        }
        *aDevice = nullptr;
        if (!IsValidFormat(*aFormat))
        {
            return BadFormat;
        }
        if (!AudioDevice::InitSdlAudio())
        {
            return NoDriver;
        }

        const char* name = nullptr;
        // Any id other than WaveMapper is an index into SDL's output devices; WaveMapper leaves
        // name null for Join.
        if (aDeviceId != WaveMapper)
        {
            const int count = SDL_GetNumAudioDevices(0);
            if (count < 0 || aDeviceId >= static_cast<std::uint32_t>(count))
            {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                return BadDeviceId;
            }
            name = SDL_GetAudioDeviceName(static_cast<int>(aDeviceId), 0);
        }

        auto* device = new Device();
        device->onDone = std::move(aOnDone);
        // The silence byte and the SDL format below are both chosen from bitsPerSample, so they
        // always agree.
        device->silence = aFormat->bitsPerSample == 8 ? 0x80 : 0;
        AudioDevice::StreamFormat format;
        format.frequency = aFormat->samplesPerSec;
        format.sdlFormat = aFormat->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        format.channels = static_cast<std::uint8_t>(aFormat->channels);
        // The process shares one output with every other sound source.
        const auto fill = [device](std::uint8_t* someBytes, std::uint32_t aLength) { FillStream(*device, someBytes, aLength); };
        // The fill lambda holds the raw Device pointer, so the Device must outlive its source.
        // Close therefore leaves the shared output before deleting it.
        device->source = AudioDevice::Join(format, fill, name);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (device->source == nullptr)
        {
            delete device;
            return NoDriver;
        }
        *aDevice = device;
        return NoError;
    }

    Result PrepareHeader(DeviceHandle aDevice, WaveHeader* aHeader)
    {
        if (aDevice == nullptr) return InvalidHandle;
        // A header without data is accepted only when its length is 0.
        if (aHeader == nullptr || (aHeader->data == nullptr && aHeader->bufferLength > 0)) return InvalidParam;
        aHeader->flags.fetch_or(HeaderPrepared);
        return NoError;
    }

    Result UnprepareHeader(DeviceHandle aDevice, WaveHeader* aHeader)
    {
        if (aDevice == nullptr) return InvalidHandle;
        if (aHeader == nullptr) return InvalidParam;
        // A header still in the queue cannot be unprepared; it must first be played out or
        // returned by Reset.
        if (aHeader->flags.load() & HeaderInQueue) return StillPlaying;
        aHeader->flags.fetch_and(~HeaderPrepared);
        return NoError;
    }

    Result Write(DeviceHandle aDevice, WaveHeader* aHeader)
    {
        if (aDevice == nullptr) return InvalidHandle;
        if (aHeader == nullptr) return InvalidParam;
        const std::uint32_t flags = aHeader->flags.load();
        if (!(flags & HeaderPrepared)) return Unprepared;
        if (flags & HeaderInQueue) return StillPlaying;

        AudioDevice::Lock(aDevice->source);
        // Done is cleared and in-queue set under the lock, before the audio thread can see the
        // header in the queue.
        aHeader->flags.store((flags & ~HeaderDone) | HeaderInQueue);
        aDevice->queue.push_back(aHeader);
        AudioDevice::Unlock(aDevice->source);
        return NoError;
    }

    Result Reset(DeviceHandle aDevice)
    {
        if (aDevice == nullptr) return InvalidHandle;
        AudioDevice::Lock(aDevice->source);
        // Swapping the queue out under the lock returns every header, including a partly played
        // front one, marked done and reported through onDone.
        std::deque<WaveHeader*> returned;
        returned.swap(aDevice->queue);
        aDevice->frontOffset = 0;
        for (WaveHeader* header : returned)
        {
            FinishHeader(*aDevice, *header);
        }
        AudioDevice::Unlock(aDevice->source);
        return NoError;
    }

    Result Close(DeviceHandle aDevice)
    {
        if (aDevice == nullptr) return InvalidHandle;
        AudioDevice::Lock(aDevice->source);
        // The queue is read under the lock because the audio thread pops from it. Callers empty it
        // with Reset, or wait for playback, before Close can succeed.
        const bool busy = !aDevice->queue.empty();
        AudioDevice::Unlock(aDevice->source);
        if (busy)
        {
            return StillPlaying;
        }
        AudioDevice::Leave(aDevice->source);
        delete aDevice;
        return NoError;
    }
}
