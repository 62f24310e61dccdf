/*
 * Exercises Kiln::AudioOut and Kiln::AudioClip against the sound library while the output is
 * paused, so each test moves playback only through Mix and can compare mixed samples and channel
 * states exactly. The fixture makes a fresh output and scratch folder for each test and deletes
 * both afterwards. Clips are tones written into that folder, and each is decoded separately to
 * give the samples a mix should reproduce. The tests cover loading, duplicate and unreadable
 * paths, channel allocation per Play, loop and stop handling, and clip calls once the output is
 * gone. Outputs with no device are checked in child processes.
 */
#include "forge/audio/AudioClip.h"
#include "forge/audio/AudioOut.h"

#include "Platform/soundlib/Decoder.h"
#include "Platform/soundlib/SoundLib.h"
#include "Support/SoundFixtures.h"
#include "Support/TestVideo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
namespace S = Plat::Sound;
using namespace TestSupport;

namespace
{
    // The output is process-wide; each test makes its own, uses files of its own folder
    // (paths are never loaded twice by accident) and mixes by hand with the output
    // paused, so channels only advance when the test says so.
    class AudioOutTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            myFolder = MakeScratchFolder("audioout");
            Kiln::AudioOut& out = Kiln::AudioOut::GetOrCreateInstance();
            // A fatal assertion here skips the test body, but gtest still runs TearDown, so the
            // output created just above is deleted.
            ASSERT_TRUE(out.HasDevice()) << "the test environment provides SDL's dummy audio driver";
            S::Pause();
        }

        // The output goes with the test, so the next one may choose another driver.
        void TearDown() override
        {
            // Deleting through GetInstance leaves GetInstance returning null, as the third test
            // checks, so the next SetUp's GetOrCreateInstance builds a new output.
            delete Kiln::AudioOut::GetInstance();
            fs::remove_all(myFolder);
        }

        std::string MakeClip(const std::string& aName, double aFrequency, double aSeconds)
        {
            const fs::path path = myFolder / aName;
            // EXPECT instead of ASSERT because gtest's fatal assertions need a void function;
            // after a failed write the path is still returned and the test goes on to fail its own
            // checks.
            EXPECT_TRUE(WriteClip(path, MakeTone(aFrequency, aSeconds, 8000)));
            return path.string();
        }

        // Decoded at 44100 Hz outside the clip, as the reference the mixed output is compared
        // with.
        static std::vector<int16_t> Decoded(const std::string& aPath) { return S::DecodeFile(aPath, 44100).samples; }

        static float VolumeOf(uint32_t aChannel)
        {
            // The -1 stays when the attribute cannot be read, so a bad channel never matches an
            // expected volume.
            float volume = -1.0f;
            S::ChannelGetAttribute(aChannel, S::ATTRIB_VOL, &volume);
            return volume;
        }

        fs::path myFolder;
    };
}

TEST_F(AudioOutTest, AClipPlaysItsFileAtTheVolumeSetBeforeInitAndClipsOfItsPathAgainOrOfNoSoundStaySilent)
{
    const std::string path = MakeClip("tone.mp3", 440, 0.3);
    Kiln::AudioClip clip;
    EXPECT_FALSE(clip.Play()) << "nothing loaded yet";
    clip.SetVolume(0.25f);
    clip.Init(path.c_str(), false);
    ASSERT_GT(clip.GetSample(), 0);
    // The output keys loaded samples by path, and the clip's handle is that same entry.
    EXPECT_EQ(Kiln::AudioOut::GetInstance()->FindSample(path), static_cast<uint32_t>(clip.GetSample()));

    ASSERT_TRUE(clip.Play());
    EXPECT_EQ(VolumeOf(clip.GetChannel()), 0.25f);
    const std::vector<int16_t> data = Decoded(path);
    // Mix counts frames of two samples, so one pass of 0.3 s at 44100 Hz is 26460 decoded samples
    // and 13230 frames.
    const std::vector<int16_t> out = Mix(static_cast<uint32_t>(data.size() / 2));
    EXPECT_EQ(out, Scaled(data, 0.25f));

    Kiln::AudioClip second;
    testing::internal::CaptureStderr();
    second.Init(path.c_str(), false);
    // A duplicate path is refused with a message and a handle of 0, unlike the -1 of the
    // unreadable files below; Stop on sample 0 reports nothing stopped.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Audio error: " + path + " already loaded\n");
    EXPECT_EQ(second.GetSample(), 0);
    EXPECT_FALSE(second.Play());
    EXPECT_EQ(second.GetChannel(), 0u);
    EXPECT_FALSE(Kiln::AudioOut::GetInstance()->Stop(0, true));
    // The refused duplicate leaves the first clip's sample playable.
    EXPECT_TRUE(clip.Play());

    WriteBytes(myFolder / "text.mp3", "not a sound\n");
    WriteBytes(myFolder / "empty.mp3", "");
    // A valid file cut to its first third must fail to load just like text or an empty file.
    WriteBytes(myFolder / "cut.mp3", ReadBytes(path).substr(0, ReadBytes(path).size() / 3));
    for (const char* name : {"text.mp3", "empty.mp3", "cut.mp3", "missing.mp3"})
    {
        Kiln::AudioClip clip;
        testing::internal::CaptureStderr();
        clip.Init((myFolder / name).string().c_str(), true);
        // Unreadable input fails without a message, while the clip still keeps its volume and
        // accepts Stop.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
        EXPECT_EQ(clip.GetSample(), -1) << name;
        EXPECT_FALSE(clip.Play()) << name;
        clip.SetVolume(0.3f);
        EXPECT_EQ(clip.GetVolume(), 0.3f);
        clip.Stop(true);
    }
    // A failed load is not remembered: the same path can load later.
    Kiln::AudioClip retry;
    retry.Init((myFolder / "missing.mp3").string().c_str(), false);
    EXPECT_EQ(retry.GetSample(), -1);
}

TEST_F(AudioOutTest, EachPlayStartsAnotherChannelAndVolumeFollowsTheNewest)
{
    const std::string path = MakeClip("three.mp3", 440, 0.4);
    Kiln::AudioClip clip;
    clip.Init(path.c_str(), false);
    ASSERT_TRUE(clip.Play());
    const uint32_t first = clip.GetChannel();
    ASSERT_TRUE(clip.Play());
    const uint32_t second = clip.GetChannel();
    EXPECT_NE(first, second);

    clip.SetVolume(0.5f);
    // SetVolume reaches only the channel of the newest Play; the first keeps the default 1.0.
    EXPECT_EQ(VolumeOf(first), 1.0f);
    EXPECT_EQ(VolumeOf(second), 0.5f);
    EXPECT_EQ(Kiln::AudioOut::GetInstance()->GetChannels(clip.GetSample()).size(), 2u);

    ASSERT_TRUE(clip.Play());
    EXPECT_EQ(Kiln::AudioOut::GetInstance()->GetChannels(clip.GetSample()).size(), 3u);
    // A fourth playback takes over the channel that has played furthest.
    Mix(100);
    const uint32_t third = clip.GetChannel();
    EXPECT_TRUE(clip.Play());
    EXPECT_EQ(Kiln::AudioOut::GetInstance()->GetChannels(clip.GetSample()).size(), 3u);
    // The newest existing channel survives the takeover, and the replacement starts at the clip's
    // volume of 0.5.
    EXPECT_EQ(S::ChannelIsActive(third), S::ACTIVE_PLAYING);
    EXPECT_EQ(VolumeOf(clip.GetChannel()), 0.5f);

    clip.Stop(true);
    // Stop(true) ends every channel of the sample, including older ones such as second.
    EXPECT_TRUE(Kiln::AudioOut::GetInstance()->GetChannels(clip.GetSample()).empty());
    EXPECT_EQ(S::ChannelIsActive(second), S::ACTIVE_STOPPED);
}

TEST_F(AudioOutTest, StopWithoutImmediatelyOnlyEndsOneLoopAfterItsPassAndOnceTheOutputIsDeletedAClipReachesNothing)
{
    const std::string shot = MakeClip("shot.mp3", 880, 0.3);
    Kiln::AudioClip once;
    once.Init(shot.c_str(), false);
    once.Play();
    // Without immediate, Stop only acts on looping channels, so a one-shot makes it return false.
    EXPECT_FALSE(Kiln::AudioOut::GetInstance()->Stop(once.GetSample(), false));
    EXPECT_EQ(S::ChannelIsActive(once.GetChannel()), S::ACTIVE_PLAYING) << "a one-shot is left alone";
    once.Stop(true);

    const std::string loopPath = MakeClip("loop.mp3", 220, 0.25);
    Kiln::AudioClip loop;
    loop.Init(loopPath.c_str(), true);
    S::SampleInfo info;
    ASSERT_TRUE(S::SampleGetInfo(static_cast<S::HSAMPLE>(loop.GetSample()), &info));
    EXPECT_EQ(info.flags, 0x14u);
    loop.Play();
    const uint32_t a = loop.GetChannel();
    loop.Play();
    const uint32_t b = loop.GetChannel();

    // Each call releases one loop: channel a loses its loop flag and b keeps it.
    EXPECT_TRUE(Kiln::AudioOut::GetInstance()->Stop(loop.GetSample(), false));
    EXPECT_EQ(S::ChannelFlags(a, 0, 0) & S::SAMPLE_LOOP, 0u);
    EXPECT_EQ(S::ChannelFlags(b, 0, 0) & S::SAMPLE_LOOP, S::SAMPLE_LOOP);

    // info.length / 4 is taken as one pass in frames; ten more carry a past the end of its pass
    // while b wraps and keeps playing.
    const uint32_t frames = info.length / 4;
    Mix(frames + 10);
    EXPECT_EQ(S::ChannelIsActive(a), S::ACTIVE_STOPPED);
    EXPECT_EQ(S::ChannelIsActive(b), S::ACTIVE_PLAYING);

    EXPECT_TRUE(Kiln::AudioOut::GetInstance()->StopLooping(loop.GetSample()));
    EXPECT_FALSE(Kiln::AudioOut::GetInstance()->StopLooping(loop.GetSample())) << "no looping channel left";

    // As at the end of a run: whatever still holds a clip reaches nothing, nor opens the output.
    delete Kiln::AudioOut::GetInstance();
    EXPECT_FALSE(loop.Play());
    loop.SetVolume(0.5f);
    loop.Stop(false);
    loop.Stop(true);
    EXPECT_EQ(Kiln::AudioOut::GetInstance(), nullptr);
    int16_t silence[64]{};
    EXPECT_FALSE(S::MixInto(silence, 32)) << "the sound library was opened again";
    EXPECT_EQ(loop.GetVolume(), 0.5f);
}

TEST(AudioOutDevice, WithoutADeviceTheOutputOpensWithNoneAndKeepsSdlsReason)
{
    // A driver that does not start, and a device that does not open (the disk driver's file in
    // a folder that does not exist). SDL and the output are the process's: a process each.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& [driver, reason] : {std::pair{"no_such_driver", "Audio target 'no_such_driver' not available"},
                                         {"disk", "Couldn't open /nonexistent-folder/out.raw"}})
        EXPECT_EXIT(
            {
                const VideoTest::ScopedAudioDriver chosen(driver, "/nonexistent-folder/out.raw");
                const Kiln::AudioOut out;
                std::fprintf(stderr, "reason: %s\n", out.GetDeviceFailure().c_str());
                std::exit(!out.HasDevice() && out.IsInitialised() ? 0 : 1);
            },
            testing::ExitedWithCode(0), std::string("reason: ") + reason + "\n")
            << driver;
}
