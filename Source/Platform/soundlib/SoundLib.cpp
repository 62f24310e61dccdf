/*
 * Implements the sound library's calls over one process-wide Output, whose mutex is shared with
 * the device's mixing thread. Init checks its arguments and joins the shared audio output through
 * OpenDevice, and only then marks the output initialised. Free undoes this and leaves the device
 * outside the lock. SampleLoad and SamplePrefetch decode files with no lock held, through
 * DecodeCaught, and hand the samples to the Mixer. The handles these calls and SampleGetChannel
 * return encode either a sample index or a channel slot with its generation. Every call records
 * its outcome in thread-local state that ErrorGetCode and ErrorGetReason read back.
 */
#include "Platform/soundlib/SoundLib.h"

#include "Platform/audiodevice/SdlAudio.h"
#include "Platform/audiodevice/SharedOutput.h"
#include "Platform/runtime/Paths.h"
#include "Platform/soundlib/Decoder.h"
#include "Platform/soundlib/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace Plat::Sound
{
    namespace
    {
        // A sample handle is kSampleBase plus the mixer's index, so no value below it is a sample
        // handle; index 3 becomes 0x10003.
        constexpr uint32_t kSampleBase = 0x10000;
        // Set only in channel handles. A channel handle holds the slot in its low 16 bits and the
        // generation in the 15 bits above; slot 5 with generation 2 gives 0x80020005.
        constexpr uint32_t kChannelBit = 0x80000000u;
        constexpr uint32_t kGenerationMask = 0x7FFF;
        // Caps the sample count so that the largest sample handle stays below kChannelBit and
        // never reads as a channel.
        constexpr uint32_t kMaxSampleCount = kChannelBit - kSampleBase;
        constexpr uint16_t kDeviceFrames = 1024;

        struct Output
        {
            std::mutex lifecycle;     // serialises Init and Free
            std::mutex lock;          // everything below; shared with the mixing thread
            bool initialised = false;
            // The rate every sample is decoded and mixed at. Loads copy it out under the lock so
            // that the decode itself needs no lock.
            DWORD freq = 44100;
            DWORD flags = 0;
            bool paused = false;
            AudioDevice::Source* device = nullptr;
            Mixer mixer;
            std::map<std::string, DecodeResult> prefetched;   // by resolved path
        };

        // Never destroyed: the device's mixing thread may still run while the process
        // exits, after static destructors, when nobody closed the output.
        Output& TheOutput()
        {
            static Output* output = new Output;
            return *output;
        }

        // Each thread sees only the outcome of its own last call. The pointer ErrorGetReason
        // returns stays valid until this thread's next call that records an outcome.
        thread_local int tLastError = OK;
        thread_local std::string tLastReason;

        // Read once per decode, so SetDecodeFunction may swap it while decodes are running.
        std::atomic<DecodeFunction> gDecode{&DecodeFile};

        // A decoder's exception (out of memory, say) files its clip as unreadable: it must
        // not reach the caller, nor end a decoding thread and with it the process.
        DecodeResult DecodeCaught(const std::string& aPath, DWORD aFreq)
        {
            DecodeResult failed;
            try
            {
                return gDecode.load()(aPath, aFreq);
            }
            catch (const std::bad_alloc&)
            {
                failed.error = ERROR_MEM;
            }
            catch (...)
            {
                failed.error = ERROR_UNKNOWN;
            }
            return failed;
        }

        // Records the outcome for ErrorGetCode and ErrorGetReason and passes aResult through, so
        // each exit is a single return expression.
        template <typename T>
        T Fail(int anError, T aResult, std::string aReason = {})
        {
            tLastError = anError;
            tLastReason = std::move(aReason);
            return aResult;
        }

        template <typename T>
        T Succeed(T aResult)
        {
            tLastError = OK;
            tLastReason.clear();
            return aResult;
        }

        HSAMPLE ToSampleHandle(uint32_t anIndex) { return kSampleBase + anIndex; }

        Mixer::Sample* FindSample(Output& anOutput, HSAMPLE aHandle, uint32_t& anIndex)
        {
            // Values below kSampleBase and handles with the channel bit are refused before the
            // mixer is asked. The result is also null when GetSample returns null for the index.
            if (aHandle < kSampleBase || (aHandle & kChannelBit))
                return nullptr;
            anIndex = aHandle - kSampleBase;
            return anOutput.mixer.GetSample(anIndex);
        }

        HCHANNEL ToChannelHandle(uint32_t aSlot, uint32_t aGeneration)
        {
            return kChannelBit | ((aGeneration & kGenerationMask) << 16) | aSlot;
        }

        Mixer::Channel* FindChannel(Output& anOutput, HCHANNEL aHandle, uint32_t* aSlot = nullptr)
        {
            if (!(aHandle & kChannelBit))
                return nullptr;
            const uint32_t slot = aHandle & 0xFFFF;
            Mixer::Channel* channel = anOutput.mixer.GetChannel(slot);
            // A handle made before the slot was reused carries an older generation and is refused.
            // Generations are compared in their low 15 bits only.
            if (!channel || (channel->generation & kGenerationMask) != ((aHandle >> 16) & kGenerationMask))
                return nullptr;
            if (aSlot)
                *aSlot = slot;
            return channel;
        }

        // The shared output asks for the next aLength bytes of 16-bit stereo.
        void MixCallback(uint8_t* aStream, uint32_t aLength)
        {
            Output& output = TheOutput();
            std::lock_guard guard(output.lock);
            if (output.paused)
            {
                // Mix is not called, so channel positions stay where they were and Start resumes
                // each channel at its position.
                std::memset(aStream, 0, aLength);
                return;
            }
            // aLength counts bytes of 16-bit stereo, four per frame: 4096 bytes are 1024 frames.
            output.mixer.Mix(reinterpret_cast<int16_t*>(aStream), aLength / 4);
        }

        // Opens the SDL device for Init; returns the error code, and SDL's reason in aReason.
        int OpenDevice(Output& anOutput, int aDevice, DWORD aFreq, std::string& aReason)
        {
            if (!AudioDevice::InitSdlAudio(&aReason))
                return ERROR_DRIVER;
            const char* name = nullptr;
            // Device numbers from 1 up name SDL's playback devices, which SDL counts from 0. Lower
            // numbers leave name null.
            if (aDevice >= 1)
            {
                if (aDevice > SDL_GetNumAudioDevices(0))
                {
                    SDL_QuitSubSystem(SDL_INIT_AUDIO);
                    return ERROR_DEVICE;
                }
                name = SDL_GetAudioDeviceName(aDevice - 1, 0);
            }
            AudioDevice::StreamFormat format;
            format.frequency = aFreq;
            format.sdlFormat = AUDIO_S16SYS;
            format.channels = 2;
            // The process shares one output with every other sound source.
            anOutput.device = AudioDevice::Join(format, &MixCallback, name, kDeviceFrames, &aReason);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            if (anOutput.device == nullptr)
                return ERROR_DRIVER;
            return OK;
        }
    }

    void SetDecodeFunction(DecodeFunction aDecode)
    {
        gDecode = aDecode ? aDecode : &DecodeFile;
    }

    BOOL Init(int device, DWORD freq, DWORD flags, void*, const void*)
    {
        Output& output = TheOutput();
        // The lifecycle lock is held for the whole call, so a concurrent Init or Free waits.
        // output.lock is taken only briefly, because the mixing thread needs it.
        std::lock_guard life(output.lifecycle);
        {
            std::lock_guard guard(output.lock);
            if (output.initialised)
                return Fail(ERROR_ALREADY, 0);
        }
        // Values below -1 are refused. The rest reach OpenDevice unless they equal DEVICE_NONE.
        if (device < -1)
            return Fail(ERROR_DEVICE, 0);
        if (freq < 8000 || freq > 192000)
            return Fail(ERROR_ILLPARAM, 0);

        {
            std::lock_guard guard(output.lock);
            output.freq = freq;
            output.flags = flags;
            output.paused = false;
        }
        if (device != DEVICE_NONE)
        {
            std::string reason;
            const int error = OpenDevice(output, device, freq, reason);
            if (error != OK)
                return Fail(error, 0, std::move(reason));
        }
        ResumeDecoding();
        std::lock_guard guard(output.lock);
        // Set last, so no other call treats the output as ready while the device is still being
        // opened.
        output.initialised = true;
        return Succeed(1);
    }

    BOOL Free()
    {
        Output& output = TheOutput();
        std::lock_guard life(output.lifecycle);
        AudioDevice::Source* device = nullptr;
        {
            std::lock_guard guard(output.lock);
            if (!output.initialised)
                return Fail(ERROR_INIT, 0);
            // Every index up to SampleCount is handed to RemoveSample. The prefetched results go
            // with the samples, so a later Init at another rate never loads them.
            for (uint32_t i = 0; i < output.mixer.SampleCount(); ++i)
                output.mixer.RemoveSample(i);
            output.prefetched.clear();
            output.initialised = false;
            device = output.device;
            output.device = nullptr;
        }
        // Leaving waits for the mixing thread, which needs the lock: never leave under it.
        AudioDevice::Leave(device);
        return Succeed(1);
    }

    int ErrorGetCode()
    {
        return tLastError;
    }

    const char* ErrorGetReason()
    {
        return tLastReason.c_str();
    }

    namespace
    {
        // Pausing silences this output only: other sources share the device.
        BOOL SetPaused(int aPaused)
        {
            Output& output = TheOutput();
            std::lock_guard guard(output.lock);
            if (!output.initialised)
                return Fail(ERROR_INIT, 0);
            // Any nonzero value pauses.
            output.paused = aPaused != 0;
            return Succeed(1);
        }
    }

    BOOL Pause() { return SetPaused(1); }
    BOOL Start() { return SetPaused(0); }

    HSAMPLE SampleLoad(BOOL fromMemory, const char* file, QWORD offset, DWORD length, DWORD max, DWORD flags)
    {
        Output& output = TheOutput();
        DWORD freq;
        {
            std::lock_guard guard(output.lock);
            if (!output.initialised)
                return Fail(ERROR_INIT, 0u);
            freq = output.freq;
        }
        // Only loading from a whole file is supported; memory, offset and length are refused.
        if (fromMemory || offset != 0 || length != 0)
            return Fail(ERROR_NOTAVAIL, 0u);
        // max is handed to AddSample and must lie between 1 and Mixer::kMaxChannelSlots.
        if (!file || max == 0 || max > Mixer::kMaxChannelSlots)
            return Fail(ERROR_ILLPARAM, 0u);

        // Decoding takes a while; the mixing thread must not wait for it.
        const std::string path = Plat::Runtime::ResolveCase(std::string_view(file)).string();
        DecodeResult decoded;
        bool found = false;
        {
            std::lock_guard guard(output.lock);
            // A prefetched result is taken out of the map whether it holds samples or an error, so
            // a second load of the same path decodes again.
            if (auto node = output.prefetched.extract(path))
            {
                decoded = std::move(node.mapped());
                found = true;
            }
        }
        if (!found)
            decoded = DecodeCaught(path, freq);
        if (decoded.error != OK)
            return Fail(decoded.error, 0u);

        std::lock_guard guard(output.lock);
        // Free may have run during the decode; the decoded samples are then dropped along with the
        // error.
        if (!output.initialised)
            return Fail(ERROR_INIT, 0u);
        // Keeps sample handles below kChannelBit.
        if (output.mixer.SampleCount() >= kMaxSampleCount)
            return Fail(ERROR_MEM, 0u);
        // SAMPLE_SOFTWARE is added to whatever flags the caller gave.
        const int index = output.mixer.AddSample(std::move(decoded.samples), flags | SAMPLE_SOFTWARE, max);
        if (index < 0)
            return Fail(ERROR_MEM, 0u);
        return Succeed(ToSampleHandle(static_cast<uint32_t>(index)));
    }

    BOOL SamplePrefetch(const char* const* files, DWORD count)
    {
        Output& output = TheOutput();
        DWORD freq;
        {
            std::lock_guard guard(output.lock);
            if (!output.initialised)
                return Fail(ERROR_INIT, 0);
            freq = output.freq;
        }
        if (count > 0 && !files)
            return Fail(ERROR_ILLPARAM, 0);

        std::vector<std::string> paths(count);
        std::vector<DecodeResult> results(count);
        // A shared cursor: each worker, the calling thread included, takes the next unclaimed
        // index until all count are taken, so a slow file holds up only its own worker.
        std::atomic<DWORD> next{0};
        const auto work = [&] {
            for (DWORD i = next++; i < count; i = next++)
            {
                if (!files[i])
                    continue;
                try
                {
                    // ResolveCase may throw, from an allocation for one. The file then keeps an
                    // empty path.
                    paths[i] = Plat::Runtime::ResolveCase(std::string_view(files[i])).string();
                }
                catch (...)
                {
                    continue;   // not filed: its SampleLoad decodes it itself
                }
                // Failures are kept too, so SampleLoad reports them without decoding again.
                results[i] = DecodeCaught(paths[i], freq);
            }
        };
        // One thread per file, up to the hardware count; a count of 0 for unknown hardware is
        // taken as 1. The calling thread is one of them, so 10 files on four cores start three
        // more threads. A count of 0 starts none, and work returns at once.
        const DWORD threads = std::min<DWORD>(count, std::max(1u, std::thread::hardware_concurrency()));
        // After everything the workers use: they are joined on every way out.
        std::vector<std::jthread> workers;
        try
        {
            for (DWORD t = 1; t < threads; ++t)
                workers.emplace_back(work);
        }
        catch (const std::exception&)
        {
            // No more threads: the ones started and this one share the rest.
        }
        work();
        workers.clear();   // joins them

        std::lock_guard guard(output.lock);
        // Free or a new Init meanwhile: the results may be for another rate.
        if (!output.initialised || output.freq != freq)
            return Fail(ERROR_INIT, 0);
        for (DWORD i = 0; i < count; ++i)
        {
            // A later prefetch of the same path replaces the earlier result. Entries whose path
            // stayed empty are not filed.
            if (files[i] && !paths[i].empty())
                output.prefetched.insert_or_assign(std::move(paths[i]), std::move(results[i]));
        }
        return Succeed(1);
    }

    BOOL SampleFree(HSAMPLE sample)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        uint32_t index;
        if (!FindSample(output, sample, index))
            return Fail(ERROR_HANDLE, 0);
        output.mixer.RemoveSample(index);
        return Succeed(1);
    }

    BOOL SampleGetInfo(HSAMPLE sample, SampleInfo* info)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        uint32_t index;
        const Mixer::Sample* s = FindSample(output, sample, index);
        if (!s)
            return Fail(ERROR_HANDLE, 0);
        // The handle is checked first, so a bad handle reports ERROR_HANDLE even when info is
        // null.
        if (!info)
            return Fail(ERROR_ILLPARAM, 0);
        info->freq = output.freq;
        info->chans = 2;
        // Length is in bytes of 16-bit stereo, four per frame, and volume is always reported as 1.
        info->length = s->frameCount * 4;
        info->flags = s->flags;
        info->max = s->maxChannels;
        info->volume = 1.0f;
        return Succeed(1);
    }

    HCHANNEL SampleGetChannel(HSAMPLE sample, BOOL onlyNew)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        uint32_t index;
        const Mixer::Sample* s = FindSample(output, sample, index);
        if (!s)
            return Fail(ERROR_HANDLE, 0u);
        // Taking over a busy channel is allowed only when the caller permits it and the sample was
        // loaded with SAMPLE_OVER_POS.
        const bool allowOverride = !onlyNew && (s->flags & SAMPLE_OVER_POS);
        const int slot = output.mixer.AcquireChannel(index, allowOverride);
        if (slot < 0)
            return Fail(ERROR_NOCHAN, 0u);
        const Mixer::Channel* channel = output.mixer.GetChannel(static_cast<uint32_t>(slot));
        // The handle carries the slot's current generation, which FindChannel compares later.
        return Succeed(ToChannelHandle(static_cast<uint32_t>(slot), channel->generation));
    }

    int SampleGetChannels(HSAMPLE sample, HCHANNEL* channels)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        uint32_t index;
        if (!FindSample(output, sample, index))
            return Fail(ERROR_HANDLE, -1);
        // ListChannels writes slot numbers, which are then turned into handles in place. With a
        // null array only the count comes back.
        const uint32_t count = output.mixer.ListChannels(index, channels);
        if (channels)
        {
            for (uint32_t i = 0; i < count; ++i)
                channels[i] = ToChannelHandle(channels[i], output.mixer.GetChannel(channels[i])->generation);
        }
        return Succeed(static_cast<int>(count));
    }

    BOOL SampleStop(HSAMPLE sample)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        uint32_t index;
        const Mixer::Sample* s = FindSample(output, sample, index);
        if (!s)
            return Fail(ERROR_HANDLE, 0);
        for (uint32_t slot : s->slots)
            output.mixer.ReleaseChannel(slot);
        return Succeed(1);
    }

    BOOL ChannelPlay(HCHANNEL channel, BOOL restart)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        Mixer::Channel* c = FindChannel(output, channel);
        if (!c)
            return Fail(ERROR_HANDLE, 0);
        // Without restart, a stopped channel resumes where it was.
        if (restart)
            c->position = 0;
        c->playing = true;
        return Succeed(1);
    }

    BOOL ChannelStop(HCHANNEL channel)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        uint32_t slot;
        if (!FindChannel(output, channel, &slot))
            return Fail(ERROR_HANDLE, 0);
        output.mixer.ReleaseChannel(slot);
        return Succeed(1);
    }

    DWORD ChannelIsActive(HCHANNEL channel)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        const Mixer::Channel* c = FindChannel(output, channel);
        if (!c)
            return Fail(ERROR_HANDLE, ACTIVE_STOPPED);
        return Succeed(c->playing ? ACTIVE_PLAYING : ACTIVE_STOPPED);
    }

    BOOL ChannelSetAttribute(HCHANNEL channel, DWORD attribute, float value)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        Mixer::Channel* c = FindChannel(output, channel);
        if (!c)
            return Fail(ERROR_HANDLE, 0);
        if (attribute != ATTRIB_VOL)
            return Fail(ERROR_ILLTYPE, 0);
        if (std::isnan(value))
            return Fail(ERROR_ILLPARAM, 0);
        // NaN is refused and negative values clamp to 0; there is no upper bound.
        c->volume = value < 0.0f ? 0.0f : value;
        return Succeed(1);
    }

    BOOL ChannelGetAttribute(HCHANNEL channel, DWORD attribute, float* value)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        const Mixer::Channel* c = FindChannel(output, channel);
        if (!c)
            return Fail(ERROR_HANDLE, 0);
        if (attribute != ATTRIB_VOL)
            return Fail(ERROR_ILLTYPE, 0);
        if (!value)
            return Fail(ERROR_ILLPARAM, 0);
        *value = c->volume;
        return Succeed(1);
    }

    BOOL ChannelSetPosition(HCHANNEL channel, QWORD position, DWORD mode)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        Mixer::Channel* c = FindChannel(output, channel);
        if (!c)
            return Fail(ERROR_HANDLE, 0);
        if (mode != POS_BYTE)
            return Fail(ERROR_ILLTYPE, 0);
        const Mixer::Sample* s = output.mixer.GetSample(c->sample);
        // Byte positions count four per frame and round down, so 4098 is frame 1024. A position at
        // or past the last frame is refused.
        const QWORD frame = position / 4;
        if (frame >= s->frameCount)
            return Fail(ERROR_POSITION, 0);
        c->position = static_cast<uint32_t>(frame);
        return Succeed(1);
    }

    QWORD ChannelGetPosition(HCHANNEL channel, DWORD mode)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        const Mixer::Channel* c = FindChannel(output, channel);
        // The error result has all bits set, here and for a bad mode.
        if (!c)
            return Fail(ERROR_HANDLE, ~QWORD{0});
        if (mode != POS_BYTE)
            return Fail(ERROR_ILLTYPE, ~QWORD{0});
        return Succeed(static_cast<QWORD>(c->position) * 4);
    }

    DWORD ChannelFlags(HCHANNEL channel, DWORD flags, DWORD mask)
    {
        Output& output = TheOutput();
        std::lock_guard guard(output.lock);
        Mixer::Channel* c = FindChannel(output, channel);
        if (!c)
            return Fail(ERROR_HANDLE, ~DWORD{0});
        // Only SAMPLE_LOOP can change; bits of mask outside it are ignored. The channel's
        // resulting flags are returned.
        const DWORD changeable = mask & SAMPLE_LOOP;
        c->flags = (c->flags & ~changeable) | (flags & changeable);
        return Succeed(c->flags);
    }

    BOOL MixInto(int16_t* out, DWORD frames)
    {
        Output& output = TheOutput();
        // Mixes frames stereo frames (frames*2 values) into the caller's buffer. Unlike
        // MixCallback, it does not consult paused, and it works whether or not a device is open.
        std::lock_guard guard(output.lock);
        if (!output.initialised)
            return Fail(ERROR_INIT, 0);
        // A null buffer is accepted only with zero frames.
        if (!out && frames)
            return Fail(ERROR_ILLPARAM, 0);
        output.mixer.Mix(out, frames);
        return Succeed(1);
    }
}
