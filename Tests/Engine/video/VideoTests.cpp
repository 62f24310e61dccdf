/*
 * Tests Video on a real GPU device: Init opens the film and creates a power-of-two texture, Play
 * starts it, and Update advances by accumulated time, uploading one converted frame per frame
 * period. The VideoGpu fixture publishes its device through Kiln::DX11::Device and Context before
 * each test and clears them after, so tests outside it see no device. Shown frames are identified
 * by reading the texture back and decoding the frame number drawn into it. Tests cover pacing, the
 * Ready, Ended and Stopped states, looping, failure messages, the fallback rate, sound and the
 * game's own films.
 */
#include "forge/graphics/DX11.h"
#include "forge/graphics/Texture.h"
#include "forge/video/Video.h"
#include "forge/video/VideoAudioOut.h"
#include "forge/video/VideoPlayer.h"
#include "Support/GpuTestContext.h"
#include "Support/TestVideo.h"

#include "Platform/runtime/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>

using Kiln::Video;
using VideoTest::TestVideoSpec;

// A little over one period at 25 fps: 0.04f itself is just below 1 / 25 in double
// precision, which the frame loop compares in.
constexpr float OneFrame = 0.041f;

namespace
{
    // A GL device on a hidden window, published through the engine's device handles as the
    // framework does, so Video creates and maps its texture as in the game.
    class VideoGpu : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Publishing an invalid device would let Video create textures on nothing, so the test
            // stops first.
            ASSERT_TRUE(myGpu.IsValid());
            Kiln::DX11::Device = &myGpu.Device();
            Kiln::DX11::Context = &myGpu.Context();
        }

        void TearDown() override
        {
            // Clearing the handles keeps later tests, such as the one needing no device, from
            // seeing a dead context.
            Kiln::DX11::Device = nullptr;
            Kiln::DX11::Context = nullptr;
        }

        std::filesystem::path Make(const std::string& aName, const TestVideoSpec& aSpec)
        {
            // As in the player tests, a failed write is recorded and the path is still returned
            // for Init to fail on.
            const auto path = myFolder / aName;
            std::string error;
            EXPECT_TRUE(VideoTest::WriteTestVideo(path, aSpec, &error)) << error;
            return path;
        }

        // The frame texture's texels, rows top first, 4 bytes each.
        std::vector<std::uint8_t> ReadBack(const Video& aVideo)
        {
            std::vector<std::uint8_t> texels;
            // The texture's resource is reached through its shader view and read back as
            // subresource 0 of a 2D texture.
            const auto& resource = aVideo.GetTexture()->GetShaderResourceView()->GetResource();
            EXPECT_TRUE(myGpu.Context().ReadSubresource(static_cast<Plat::Gpu::Texture2D*>(resource.get()), 0, texels));
            return texels;
        }

        int ShownFrame(const Video& aVideo)
        {
            const std::vector<std::uint8_t> texels = ReadBack(aVideo);
            // Rows are the texture's width times 4 bytes apart, while the picture inside them has
            // the video's own size.
            return VideoTest::ReadFrameNumber(texels.data(), aVideo.GetTextureWidth() * 4, static_cast<int>(aVideo.GetWidth()),
                                              static_cast<int>(aVideo.GetHeight()));
        }

        // Counts ConvertFrame calls, so it equals frames uploaded to the texture.
        std::uint32_t Converted(const Video& aVideo) { return aVideo.GetPlayer()->GetFramesConverted(); }

        KilnTest::GpuTestContext myGpu;
        VideoTest::TempFolder myFolder{ "video" };
    };
}

TEST_F(VideoGpu, A720pVideoFillsTheTopLeftOfA2048By1024Texture)
{
    TestVideoSpec spec;
    spec.videoStreams[0] = { 1280, 720, 40, 90, 200 };
    spec.frameCount = 3;
    spec.codec = "libx264";
    Video video;
    ASSERT_TRUE(video.Init(Make("hd.mp4", spec).c_str(), false));
    EXPECT_EQ(video.GetStatus(), Video::Ready);
    EXPECT_EQ(video.GetWidth(), 1280u);
    EXPECT_EQ(video.GetHeight(), 720u);
    ASSERT_NE(video.GetTexture(), nullptr);
    // 2048 and 1024 are the next powers of two at or above 1280 and 720.
    const Kiln::Vector2<std::uint32_t> size = Kiln::GetTextureSize(*video.GetTexture());
    EXPECT_EQ(size.x, 2048u);
    EXPECT_EQ(size.y, 1024u);
    EXPECT_EQ(Converted(video), 0u);  // the priming pass uploads nothing at 25 fps

    video.Play(false);
    // One period uploads one frame, and it is frame 1, not 0.
    video.Update(OneFrame);
    EXPECT_EQ(Converted(video), 1u);
    const std::vector<std::uint8_t> texels = ReadBack(video);
    ASSERT_EQ(texels.size(), 2048u * 1024u * 4u);
    EXPECT_EQ(VideoTest::ReadFrameNumber(texels.data(), 2048 * 4, 1280, 720), 1);
    // Texels are row-major, 2048 to a row: texel (1, 2) starts at byte (2 * 2048 + 1) * 4.
    auto texel = [&](int x, int y) { return texels.data() + (static_cast<std::size_t>(y) * 2048 + static_cast<std::size_t>(x)) * 4; };
    // The lower half of the picture has the stream colour, up to its last row and column.
    for (auto [x, y] : { std::pair{ 0, 719 }, std::pair{ 1279, 719 }, std::pair{ 640, 500 } })
    {
        EXPECT_NEAR(texel(x, y)[0], 40, 12) << x << "," << y;
        EXPECT_NEAR(texel(x, y)[1], 90, 12) << x << "," << y;
        EXPECT_NEAR(texel(x, y)[2], 200, 12) << x << "," << y;
        EXPECT_EQ(texel(x, y)[3], 255);
    }
    // Outside it the texture is clear.
    for (auto [x, y] : { std::pair{ 1280, 0 }, std::pair{ 2047, 719 }, std::pair{ 0, 720 }, std::pair{ 2047, 1023 } })
        EXPECT_EQ(texel(x, y)[0] | texel(x, y)[1] | texel(x, y)[2] | texel(x, y)[3], 0) << x << "," << y;
}

TEST_F(VideoGpu, FramesAreUploadedOnePerFramePeriodOfAccumulatedTime)
{
    TestVideoSpec spec;
    spec.frameCount = 20;
    Video video;
    ASSERT_TRUE(video.Init(Make("pace.mp4", spec).c_str(), false));

    // Time given before Play is discarded, not stored for later.
    video.Update(0.5f);  // not playing yet
    EXPECT_EQ(Converted(video), 0u);
    EXPECT_EQ(video.GetTime(), 0.0f);

    video.Play(false);
    // 0.1 s at 25 fps is 2.5 periods: two uploads, with 0.02 s left over as the time.
    video.Update(0.1f);
    EXPECT_EQ(Converted(video), 2u);
    EXPECT_NEAR(video.GetTime(), 0.02f, 1e-5);
    EXPECT_EQ(ShownFrame(video), 2);

    // 0.02 + 0.01 = 0.03 s is still under one period, so nothing is uploaded.
    video.Update(0.01f);
    EXPECT_EQ(Converted(video), 2u);
    EXPECT_NEAR(video.GetTime(), 0.03f, 1e-5);

    // 0.03 + 0.011 = 0.041 s passes 0.04 s, so the third frame is uploaded.
    video.Update(0.011f);
    EXPECT_EQ(Converted(video), 3u);
    EXPECT_EQ(ShownFrame(video), 3);
}

TEST_F(VideoGpu, AtTheEndTheLastFrameStaysAndStopRewindsToTheStart)
{
    TestVideoSpec spec;
    spec.frameCount = 5;
    Video video;
    ASSERT_TRUE(video.Init(Make("short.mp4", spec).c_str(), false));
    video.Play(false);
    // Four periods show frames 1 to 4, the last of five.
    video.Update(OneFrame * 4);
    EXPECT_EQ(ShownFrame(video), 4);
    EXPECT_EQ(video.GetStatus(), Video::Ready);

    // The next period finds no frame: status becomes Ended while the video still counts as playing
    // and keeps its last picture.
    video.Update(OneFrame);
    EXPECT_EQ(video.GetStatus(), Video::Ended);
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_EQ(ShownFrame(video), 4);
    video.Update(5 * OneFrame);
    EXPECT_EQ(ShownFrame(video), 4);
    EXPECT_EQ(video.GetStatus(), Video::Ended);

    // Stop changes state only; the texture keeps frame 4 until playback resumes.
    video.Stop();
    EXPECT_EQ(video.GetStatus(), Video::Stopped);
    EXPECT_FALSE(video.IsPlaying());
    video.Update(5 * OneFrame);
    EXPECT_EQ(ShownFrame(video), 4);  // stopped: nothing new

    video.Play(false);
    // Play after Stop starts again from frame 0.
    video.Update(OneFrame);
    EXPECT_EQ(ShownFrame(video), 0);
    video.Update(OneFrame);
    EXPECT_EQ(ShownFrame(video), 1);
}

TEST_F(VideoGpu, ALoopingVideoRewindsAndKeepsTheEndedStatusUntilStopped)
{
    TestVideoSpec spec;
    spec.frameCount = 4;
    spec.codec = "libx264";
    Video video;
    ASSERT_TRUE(video.Init(Make("loop.mp4", spec).c_str(), true));
    video.Play(true);
    std::vector<int> shown;
    for (int i = 0; i < 12; ++i)
    {
        video.Update(OneFrame);
        shown.push_back(ShownFrame(video));
    }
    // Frames 1 to 3, then the end (the last frame again) and the start once more.
    EXPECT_EQ(shown, (std::vector<int>{ 1, 2, 3, 3, 0, 1, 2, 3, 3, 0, 1, 2 }));
    // Looping passes through the end twice, and the Ended status stays set until Stop.
    EXPECT_EQ(video.GetStatus(), Video::Ended);
    EXPECT_TRUE(video.IsPlaying());
    video.Stop();
    EXPECT_EQ(video.GetStatus(), Video::Stopped);
}

TEST_F(VideoGpu, AFilmThatCannotBePlayedIsOneLineOfOursAndOneWithDamagedFramesAtMostOne)
{
    // The game's splash film, unplayable in several ways, then damaged but still playable.
    const auto shipped = Plat::Runtime::ExecutableDirectory() / "assets" / "game" / "video" / "VID_VT58.mp4";
    std::ofstream(myFolder / "notes.mp4") << "not a video";
    // Each entry gives a file name, the kind of damage to write (empty for none) and how the
    // expected reason begins.
    for (const auto& [name, damage, reason] : {std::tuple{"none.mp4", "", "does not exist"}, std::tuple{"notes.mp4", "", "FFmpeg: "},
                                               std::tuple{"avcC.mp4", "avcC", "no picture in it decodes; FFmpeg: No start code"},
                                               std::tuple{"moov.mp4", "moov", "FFmpeg: "}})
    {
        const std::string path = (myFolder / name).string();
        // With no damage kind nothing is written: none.mp4 stays absent and notes.mp4 keeps the
        // text written above.
        ASSERT_TRUE(*damage == '\0' || VideoTest::WriteDamagedFilm(shipped, damage, path)) << name;
        // Both streams are captured so the message can be checked as one whole line, wherever it
        // is printed.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Video video;
        EXPECT_FALSE(video.Init(path.c_str(), false)) << name;
        EXPECT_EQ(video.GetTexture(), nullptr);
        video.Play(true);
        // Play and Update on a video whose Init failed must return without a texture.
        video.Update(1.0f);  // nothing to play, nothing breaks
        const std::string said = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        // rfind at position 0 returning 0 checks the message starts with the prefix.
        EXPECT_EQ(said.rfind("Film \"" + path + "\" cannot be played (" + reason, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(said.ends_with("); it is skipped\n")) << said;
    }

    const std::string frames = (myFolder / "frames.mp4").string();
    ASSERT_TRUE(VideoTest::WriteDamagedFilm(shipped, "frames", frames));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Video damaged;
    EXPECT_TRUE(damaged.Init(frames.c_str(), false));
    damaged.Play(false);
    // At most 300 updates, stopping as soon as the film ends.
    for (int i = 0; i < 300 && damaged.GetStatus() != Video::Ended; ++i)
        damaged.Update(OneFrame);
    const std::string said = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    EXPECT_EQ(damaged.GetStatus(), Video::Ended);
    // Damaged frames cost a few pictures, but more than 80 still reach the texture.
    EXPECT_GT(Converted(damaged), 80u);
    EXPECT_EQ(said.rfind("Film \"" + frames + "\" has damaged frames (FFmpeg: ", 0), 0u) << said;
    // However many frames are damaged, a single line is printed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // A video is initialised once.
    Kiln::Texture* texture = damaged.GetTexture();
    // A second Init fails and leaves the existing texture in place.
    EXPECT_FALSE(damaged.Init(shipped.c_str(), false));
    EXPECT_EQ(damaged.GetTexture(), texture);
}

TEST_F(VideoGpu, AStreamWithoutAFrameRatePlaysAtTheFallbackRate)
{
    TestVideoSpec spec;
    spec.frameCount = 1;
    spec.timed = false;
    spec.codec = "mjpeg";
    Video video;
    ASSERT_TRUE(video.Init(Make("still.mp4", spec).c_str(), false));
    ASSERT_EQ(video.GetPlayer()->GetFrameRate(), 0.0);
    video.Play(false);
    // The single frame is converted 25 times over 1.01 s, one per 0.04 s period, before the film
    // ends.
    video.Update(1.01f);  // returns, after 25 periods
    EXPECT_EQ(Converted(video), 25u);
    EXPECT_EQ(video.GetStatus(), Video::Ended);
    EXPECT_EQ(ShownFrame(video), 0);
}

TEST_F(VideoGpu, SoundReachesTheWaveOutputOnlyWhenAskedFor)
{
    VideoTest::ScopedAudioDriver driver("dummy");
    TestVideoSpec spec;
    spec.frameCount = 10;
    spec.audioTones = { 440.0 };
    const auto path = Make("talk.mp4", spec);

    Video quiet;
    ASSERT_TRUE(quiet.Init(path.c_str(), false));
    quiet.Play(false);
    // 0.41 s covers ten 25 fps periods, the whole ten-frame file.
    quiet.Update(0.41f);
    EXPECT_EQ(quiet.GetPlayer()->GetAudioOut(), nullptr);

    Video loud;
    ASSERT_TRUE(loud.Init(path.c_str(), true));
    loud.Play(false);
    loud.Update(0.41f);
    ASSERT_NE(loud.GetPlayer()->GetAudioOut(), nullptr);
    // More than ten buffers of sound were written while the frames played.
    EXPECT_GT(loud.GetPlayer()->GetAudioOut()->GetBuffersWritten(), 10u);
    EXPECT_EQ(ShownFrame(loud), 9);
}

TEST(Video, WithoutAGraphicsDeviceInitFails)
{
    VideoTest::TempFolder folder("video_nodevice");
    const auto path = folder / "v.mp4";
    ASSERT_TRUE(VideoTest::WriteTestVideo(path, TestVideoSpec{}));
    // Runs outside the fixture, so no device is published.
    ASSERT_EQ(Kiln::DX11::Device, nullptr);
    Video video;
    EXPECT_FALSE(video.Init(path.c_str(), false));
    EXPECT_EQ(video.GetTexture(), nullptr);
    video.Play(false);
    // With no texture, Play and Update must still return.
    video.Update(0.5f);
}

TEST_F(VideoGpu, TheGamesGeneratedVideosPlayAnimatedForTheirScreensLength)
{
    // Each film lasts as long as the screen that shows it (up to a second more): the splash
    // film 6 s, the intro 38 s and the outro 85 s.
    struct Film { const char* name; double seconds; double aspect; };
    const auto folder = Plat::Runtime::ExecutableDirectory() / "assets" / "game" / "video";
    for (const Film& film : { Film{ "VID_VT58.mp4", 6.0, 2.0 }, Film{ "VID_Intro.mp4", 38.0, 2.0 },
                              Film{ "VID_Outro.mp4", 85.0, 16.0 / 9.0 } })
    {
        Video video;
        ASSERT_TRUE(video.Init((folder / film.name).c_str(), false)) << film.name;
        // The texture width is the picture width rounded up to a power of two.
        EXPECT_EQ(Kiln::GetTextureSize(*video.GetTexture()).x, std::bit_ceil(video.GetWidth()));
        EXPECT_NEAR(static_cast<double>(video.GetWidth()) / video.GetHeight(), film.aspect, 0.01) << film.name;
        video.Play(false);
        video.Update(OneFrame);
        const std::vector<std::uint8_t> first = ReadBack(video);
        // The cap of 5000 updates, 205 s at OneFrame, is well beyond the 85 s outro.
        for (int updates = 1; video.GetStatus() != Video::Ended && updates < 5000; ++updates)
            video.Update(OneFrame);
        // Every frame after the first is converted once, and the last once more at the end.
        const double seconds = Converted(video) / video.GetPlayer()->GetFrameRate();
        EXPECT_GE(seconds, film.seconds) << film.name;
        EXPECT_LE(seconds, film.seconds + 1.0) << film.name;
        // A texture that changed since the first update shows the film is animated, not a still.
        EXPECT_NE(ReadBack(video), first) << film.name;
    }
}
