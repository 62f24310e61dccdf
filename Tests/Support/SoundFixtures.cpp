/*
 * Makes sound test inputs and inspects what the sound library mixes: tones as interleaved stereo
 * PCM, clips and raw files on disk, and searches and peaks over mixed output.
 * HoldJumpUntilDecodingStops and its HoldJump decode hook share theProbe, the path of a small clip
 * that the hook keeps loading.
 */
#include "Support/SoundFixtures.h"

#include "Sound.h"

#include "forge/settings/Settings.h"

#include "Platform/soundlib/Decoder.h"
#include "Platform/soundlib/Encoder.h"
#include "Platform/soundlib/SoundLib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

namespace TestSupport
{
    void LoadGameSoundBank()
    {
        // The asset roots again each time: a started engine's teardown resets them.
        Kiln::LoadSettings("Game.json");
        // The static's initializer runs only once per process, so only the first caller
        // initialises the bank; later calls just reload the settings.
        [[maybe_unused]] static const bool loaded = (Sound::GetInstance().Init(), true);
    }

    std::filesystem::path MakeScratchFolder(const std::string& aName)
    {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart and the counter keeps calls apart,
        // e.g. "kiln_hold_4242_0" then "kiln_hold_4242_1".
        const auto folder = std::filesystem::temp_directory_path() /
                            ("kiln_" + aName + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Clears whatever an earlier process with the same id left under this name, so the folder
        // starts empty.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::vector<int16_t> MakeTone(double aFrequency, double aSeconds, int16_t anAmplitude, uint32_t aRate)
    {
        // Truncated, so 0.05 s at 44100 Hz gives 2205 frames, which is 4410 samples.
        const size_t frames = static_cast<size_t>(aSeconds * aRate);
        std::vector<int16_t> out(frames * 2);
        for (size_t i = 0; i < frames; ++i)
        {
            const double v = anAmplitude * std::sin(2.0 * std::numbers::pi * aFrequency * static_cast<double>(i) / aRate);
            out[i * 2] = out[i * 2 + 1] = static_cast<int16_t>(std::lround(v));
        }
        return out;
    }

    bool WriteClip(const std::filesystem::path& aPath, const std::vector<int16_t>& someStereo, uint32_t aRate)
    {
        return Plat::Sound::EncodeFile(aPath.string(), someStereo.data(), static_cast<uint32_t>(someStereo.size() / 2), 2, aRate);
    }

    bool ClaimFrameCount(const std::filesystem::path& aPath, uint32_t aFrames)
    {
        std::string bytes = ReadBytes(aPath);
        // npos is the largest size_t, so the min picks whichever tag is present.
        const size_t at = std::min(bytes.find("Xing"), bytes.find("Info"));
        // Big-endian flags follow the tag; bit 0 says a frame count comes next.
        if (at == std::string::npos || at + 12 > bytes.size() || (static_cast<uint8_t>(bytes[at + 7]) & 1) == 0)
            return false;
        // Writes the count most significant byte first into bytes at+8 to at+11, so 1000 becomes
        // 00 00 03 E8.
        for (int i = 0; i < 4; ++i)
            bytes[at + 8 + i] = static_cast<char>(aFrames >> (24 - 8 * i));
        WriteBytes(aPath, bytes);
        return true;
    }

    void WriteBytes(const std::filesystem::path& aPath, const std::string& someBytes)
    {
        std::ofstream(aPath, std::ios::binary).write(someBytes.data(), static_cast<std::streamsize>(someBytes.size()));
    }

    std::string ReadBytes(const std::filesystem::path& aPath)
    {
        std::ifstream in(aPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<int16_t> Scaled(const std::vector<int16_t>& someSamples, float aVolume)
    {
        std::vector<int16_t> out(someSamples.size());
        for (size_t i = 0; i < someSamples.size(); ++i)
        {
            // The default rounding mode sends halves to even, so 3 × 0.5 and 5 × 0.5 both give 2.
            const float v = std::nearbyint(static_cast<float>(someSamples[i]) * aVolume);
            // Clamping before the cast keeps a volume above one from wrapping: 30000 × 2 gives
            // 32767.
            out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
        }
        return out;
    }

    int64_t FindFrames(const std::vector<int16_t>& aHaystack, const std::vector<int16_t>& aNeedle,
                       uint32_t aFrames, int aTolerance, int64_t aFrom)
    {
        const size_t needleSamples = std::min<size_t>(static_cast<size_t>(aFrames) * 2, aNeedle.size());
        if (needleSamples == 0 || aHaystack.size() < needleSamples)
            return -1;
        // The last frame at which the whole needle still fits: a 10-sample haystack and a 4-sample
        // needle give 3.
        const size_t lastStart = (aHaystack.size() - needleSamples) / 2;
        // Starts are whole frames, so left samples are only ever compared with left samples; a
        // negative aFrom counts as 0.
        for (size_t frame = static_cast<size_t>(std::max<int64_t>(aFrom, 0)); frame <= lastStart; ++frame)
        {
            size_t i = 0;
            while (i < needleSamples && std::abs(aHaystack[frame * 2 + i] - aNeedle[i]) <= aTolerance)
                ++i;
            if (i == needleSamples)
                return static_cast<int64_t>(frame);
        }
        return -1;
    }

    std::vector<int16_t> Mix(uint32_t aFrames)
    {
        std::vector<int16_t> out(static_cast<size_t>(aFrames) * 2);
        // A failed mix counts as a test failure, but the buffer is returned either way.
        EXPECT_TRUE(Plat::Sound::MixInto(out.data(), aFrames));
        return out;
    }

    int PeakOf(const std::vector<int16_t>& someSamples, size_t aBegin, size_t anEnd)
    {
        int peak = 0;
        // anEnd is clamped to the vector's size, and the cast to int lets -32768 count as 32768.
        for (size_t i = aBegin; i < std::min(anEnd, someSamples.size()); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(someSamples[i])));
        return peak;
    }

    namespace
    {
        std::filesystem::path theProbe;

        Plat::Sound::DecodeResult HoldJump(const std::string& aPath, uint32_t aRate)
        {
            namespace S = Plat::Sound;
            if (std::filesystem::path(aPath).filename() != "SFX_Jump.mp3")
                return S::DecodeFile(aPath, aRate);
            S::DecodeResult refused;
            // Each load that succeeds is freed and retried 2 ms later; the first refused load ends
            // the hold.
            for (S::HSAMPLE probe; (probe = S::SampleLoad(0, theProbe.c_str(), 0, 0, 1, 0)) != 0;)
            {
                S::SampleFree(probe);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // The held decode fails with the error code of that refused load.
            refused.error = S::ErrorGetCode();
            return refused;
        }
    }

    void HoldJumpUntilDecodingStops(bool aHold)
    {
        // The probe sits alone in its scratch folder, so removing its parent removes the previous
        // hold's folder.
        if (!theProbe.empty())
            std::filesystem::remove_all(theProbe.parent_path());
        theProbe = aHold ? MakeScratchFolder("hold") / "probe.mp3" : std::filesystem::path();
        // The probe is written before the hook is installed below; without aHold nothing is
        // written and the check passes.
        EXPECT_TRUE(!aHold || WriteClip(theProbe, MakeTone(440, 0.05, 1000)));
        Plat::Sound::SetDecodeFunction(aHold ? &HoldJump : nullptr);
    }
}
