// The splash screen and the cutscenes: their clocks, their messages and what they draw.
#include "GameShell.h"

#include "forge/video/Video.h"

#include "Support/TestVideo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

using namespace GameTest;

namespace
{
    // W and H are the screen size the cutscene frames are laid out in. At and the sampling loops
    // below assume a back buffer 320 pixels wide and 200 rows tall, so changing these alone would
    // misplace every probe.
    constexpr float W = 320.0f;
    constexpr float H = 200.0f;

    // Each test gets a fresh engine with the game's sound bank loaded. TearDown stops both
    // cutscene soundtracks and the music before the engine goes, so a test that skips or fails
    // midway leaves nothing playing into the next one.
    class Screens : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::LoadGameSoundBank();
            myEngine = std::make_unique<KilnTest::ScopedEngine>();
            // A fatal failure in SetUp stops the test body from running, so no test draws or plays
            // without a started engine.
            ASSERT_TRUE(myEngine->Started());
        }

        void TearDown() override
        {
            Sound::GetInstance().StopIntroVideoSound();
            Sound::GetInstance().StopOutroVideoSound();
            Send(MessageType::StopMusic);
            myEngine.reset();
        }

        // Draws with aRender in one frame and returns the back buffer (B, G, R, A).
        template <typename Draw>
        std::vector<uint8_t> Drawn(Draw aRender)
        {
            // EXPECT rather than ASSERT lets EndFrame still run and the pixels still be returned
            // when the frame fails to begin.
            EXPECT_TRUE((*myEngine)->BeginFrame());
            aRender();
            // The buffer is read inside the frame, before EndFrame, so it holds what aRender
            // produced.
            std::vector<uint8_t> pixels = myEngine->ReadBackBuffer();
            (*myEngine)->EndFrame();
            return pixels;
        }

        static const uint8_t* At(const std::vector<uint8_t>& somePixels, int aX, int aY)
        {
            // Pixels are four bytes each, in rows of 320. For example, pixel (10, 2) starts at
            // byte (2 * 320 + 10) * 4 = 2600. Nothing checks bounds, so x must be below 320 and y
            // below the buffer height.
            return &somePixels[static_cast<size_t>((aY * 320 + aX) * 4)];
        }

        // The engine's clear colour (3, 153, 176) in the test configuration.
        static bool IsClear(const uint8_t* aPixel) { return aPixel[2] < 10 && aPixel[1] > 140 && aPixel[0] > 160; }

        // The engine is held by pointer so TearDown can destroy it after the sounds are stopped.
        std::unique_ptr<KilnTest::ScopedEngine> myEngine;
    };
}

TEST_F(Screens, TheSplashLogoShowsThreeAndAHalfSecondsFromTheSecondUpdateThenTheVideoUntilNineAndAHalf)
{
    MessageLog log;
    Splashscreen splash;
    splash.Init();
    State state = State::Splashscreen;

    splash.Update(2.0f, state);   // the first update only starts the jingle
    EXPECT_EQ(log.Types(), (std::vector<MessageType>{MessageType::IntroLogoSound}));
    EXPECT_EQ(splash.GetLogoTime(), 3.5f);
    EXPECT_EQ(splash.GetTotalTime(), 9.5f);

    for (int i = 0; i < 7; ++i)
        splash.Update(0.5f, state);
    EXPECT_EQ(splash.GetLogoTime(), 0.0f);
    EXPECT_FALSE(splash.HasVideoStarted());
    // Running the logo out posts nothing, so only the jingle has been logged.
    EXPECT_EQ(log.myEntries.size(), 1u);

    splash.Update(0.5f, state);
    EXPECT_TRUE(splash.HasVideoStarted());
    EXPECT_EQ(log.Types(), (std::vector<MessageType>{MessageType::IntroLogoSound, MessageType::IntroTeamSound}));
    ASSERT_NE(splash.GetVideo(), nullptr);
    EXPECT_TRUE(splash.GetVideo()->IsPlaying());

    // 6 s of video.
    for (int i = 0; i < 11; ++i)
        splash.Update(0.5f, state);
    // The clock reaches zero after 19 updates of 0.5 s (7 + 1 + 11), yet the state is unchanged.
    // The switch to MainMenu comes on the update after the clock reaches zero.
    EXPECT_EQ(splash.GetTotalTime(), 0.0f);
    EXPECT_EQ(state, State::Splashscreen);
    splash.Update(0.5f, state);
    EXPECT_EQ(state, State::MainMenu);
    EXPECT_FALSE(splash.GetVideo()->IsPlaying());
    // Ending the splash stops the video and posts no further message.
    EXPECT_EQ(log.myEntries.size(), 2u);
}

TEST_F(Screens, TheSplashDrawsTheLogoThenTheVideoFrame)
{
    Splashscreen splash;
    splash.Init();
    State state = State::Splashscreen;
    // The first update, here of zero length, starts the splash so Render draws the logo.
    splash.Update(0.0f, state);

    // The logo W x W, centred: the whole screen, with the ember of its fire and name.
    const std::vector<uint8_t> logo = Drawn([&] { splash.Render(); });
    int ember = 0;
    // Every other pixel is sampled, 160 by 100 = 16000 samples. None may be the clear colour, and
    // more than 100 must be ember-coloured: high red, middling green, low blue, with bytes read as
    // B, G, R.
    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 320; x += 2)
        {
            const uint8_t* p = At(logo, x, y);
            EXPECT_FALSE(IsClear(p)) << x << "," << y;
            ember += p[2] > 200 && p[1] > 60 && p[1] < 190 && p[0] < 110;
        }
    EXPECT_GT(ember, 100);

    // The video W wide and W/2 tall from a quarter of its texture's height above the
    // middle: the top band of the screen stays clear.
    splash.Update(3.6f, state);
    // The 3.6 s update runs out the 3.5 s logo, and this update starts the video, as in the
    // timeline test.
    splash.Update(0.5f, state);
    ASSERT_TRUE(splash.HasVideoStarted());
    const Kiln::Video& video = *splash.GetVideo();
    // This is the quad height in screen units: W/2 scaled by texture rows over picture rows,
    // because the texture can have more rows than the picture.
    const float quadHeight = (W / 2.0f) / static_cast<float>(video.GetHeight()) * static_cast<float>(video.GetTextureHeight());
    // The quad's top edge sits H/2 + quadHeight/4 up from the bottom, flipped to rows counted from
    // the top. With a quadHeight of 160, top = 200 - (100 + 40) = 60.
    const int top = static_cast<int>(H - (H / 2.0f + 0.25f * quadHeight));   // client rows, y down
    // At least three rows above the edge are needed for the probes at top - 2.
    ASSERT_GT(top, 2);
    const std::vector<uint8_t> frame = Drawn([&] { splash.Render(); });
    EXPECT_TRUE(IsClear(At(frame, 160, top - 2)));
    EXPECT_TRUE(IsClear(At(frame, 10, top - 2)));
    int drawn = 0;
    // Sampling starts two rows below the edge, takes every 4th row and 8th column, and stops 150
    // rows down or at the bottom. With top at 60 that is rows 62 to 198: 35 rows by 40 columns =
    // 1400 samples, of which more than 1000 must be drawn.
    for (int y = top + 2; y < std::min(200, top + 150); y += 4)
        for (int x = 0; x < 320; x += 8)
            drawn += !IsClear(At(frame, x, y));
    EXPECT_GT(drawn, 1000);
}

TEST_F(Screens, TheIntroPlaysThirtyEightSecondsAcrossTheMiddleOfTheScreen)
{
    Cutscene intro;
    intro.InitIntro();
    // Right after Init the countdown starts at 38 and the soundtrack is on exactly one channel.
    EXPECT_EQ(intro.GetCountdown(), 38.0f);
    EXPECT_EQ(ChannelsOf("video/VID_Intro_Sound.mp3"), 1u);
    ASSERT_NE(intro.GetVideo(), nullptr);
    const Kiln::Video& video = *intro.GetVideo();
    ASSERT_GT(video.GetWidth(), 0u);
    EXPECT_TRUE(video.IsPlaying());

    // The frame sits at the left edge, half-way up, pivoted on its left middle. Its width is W and
    // its height W/2, each scaled by texture size over picture size.
    const Kiln::Sprite2DInstanceData& frame = intro.GetFrameInstance();
    EXPECT_EQ(frame.myPosition.x, 0.0f);
    EXPECT_EQ(frame.myPosition.y, H / 2.0f);
    EXPECT_EQ(frame.myPivot.x, 0.0f);
    EXPECT_EQ(frame.myPivot.y, 0.5f);
    EXPECT_FLOAT_EQ(frame.mySize.x, W / static_cast<float>(video.GetWidth()) * static_cast<float>(video.GetTextureWidth()));
    EXPECT_FLOAT_EQ(frame.mySize.y,
                    (W / 2.0f) / static_cast<float>(video.GetHeight()) * static_cast<float>(video.GetTextureHeight()));

    // The picture is drawn (not the clear colour) in the middle of the screen.
    State state = State::IntroVideo;
    intro.UpdateIntro(1.0f, state);
    const std::vector<uint8_t> pixels = Drawn([&] { intro.Render(); });
    EXPECT_FALSE(IsClear(At(pixels, 160, 100)));

    // After 1 + 73 * 0.5 = 37.5 s, 0.5 s is left. The next 0.6 s update crosses zero and switches
    // to Playing in that same update.
    for (int i = 0; i < 73; ++i)
        intro.UpdateIntro(0.5f, state);
    EXPECT_EQ(state, State::IntroVideo);
    EXPECT_FLOAT_EQ(intro.GetCountdown(), 0.5f);
    intro.UpdateIntro(0.6f, state);
    EXPECT_EQ(state, State::Playing);
    EXPECT_FALSE(video.IsPlaying());
    // Left to end by itself.
    EXPECT_EQ(ChannelsOf("video/VID_Intro_Sound.mp3"), 1u);
}

TEST_F(Screens, PausePressedOrReleasedSkipsACutsceneAndOtherActionsDoNot)
{
    Cutscene intro;
    intro.InitIntro();
    State state = State::IntroVideo;
    // Back, Select and Jump presses are ignored: 0.1 s later the state and the soundtrack are
    // unchanged.
    for (uint32_t action : {Action::Back, Action::Select, Action::Jump})
        intro.OnInputIntro(InputEvent{action, true});
    intro.UpdateIntro(0.1f, state);
    EXPECT_EQ(state, State::IntroVideo);
    EXPECT_EQ(ChannelsOf("video/VID_Intro_Sound.mp3"), 1u);

    // A Pause release zeroes the countdown and stops the sound and the video at once. The state
    // changes only at the next update.
    intro.OnInputIntro(InputEvent{Action::Pause, false});
    EXPECT_EQ(intro.GetCountdown(), 0.0f);
    EXPECT_EQ(ChannelsOf("video/VID_Intro_Sound.mp3"), 0u);
    EXPECT_FALSE(intro.GetVideo()->IsPlaying());
    intro.UpdateIntro(0.016f, state);
    EXPECT_EQ(state, State::Playing);

    MessageLog log;
    Cutscene outro;
    outro.InitOutro();
    EXPECT_EQ(ChannelsOf("video/VID_Outro_Sound.mp3"), 1u);
    // A Pause press skips the outro just as a release skips the intro.
    outro.OnInputOutro(InputEvent{Action::Pause, true});
    EXPECT_EQ(ChannelsOf("video/VID_Outro_Sound.mp3"), 0u);
    state = State::OutroVideo;
    outro.UpdateOutro(0.016f, state);
    EXPECT_EQ(state, State::MainMenu);
    EXPECT_EQ(log.Types(), (std::vector<MessageType>{MessageType::MainTheme}));
}

TEST_F(Screens, TheOutroFillsTheScreenForEightyFiveSeconds)
{
    MessageLog log;
    Cutscene outro;
    outro.InitOutro();
    EXPECT_EQ(outro.GetCountdown(), 85.0f);
    const Kiln::Video& video = *outro.GetVideo();
    const Kiln::Sprite2DInstanceData& frame = outro.GetFrameInstance();
    // The frame is placed at (0, H) with pivot (0, 0), and its size is W by H, each scaled by
    // texture size over picture size.
    EXPECT_EQ(frame.myPosition.x, 0.0f);
    EXPECT_EQ(frame.myPosition.y, H);
    EXPECT_EQ(frame.myPivot.x, 0.0f);
    EXPECT_EQ(frame.myPivot.y, 0.0f);
    EXPECT_FLOAT_EQ(frame.mySize.x, W / static_cast<float>(video.GetWidth()) * static_cast<float>(video.GetTextureWidth()));
    EXPECT_FLOAT_EQ(frame.mySize.y, H / static_cast<float>(video.GetHeight()) * static_cast<float>(video.GetTextureHeight()));

    State state = State::OutroVideo;
    outro.UpdateOutro(20.0f, state);
    const std::vector<uint8_t> pixels = Drawn([&] { outro.Render(); });
    // The grid samples every 20 pixels from (1, 1), 10 rows by 16 columns. All 160 samples must be
    // drawn 20 s in.
    for (int y = 1; y < 200; y += 20)
        for (int x = 1; x < 320; x += 20)
            EXPECT_FALSE(IsClear(At(pixels, x, y))) << x << "," << y;

    // 20 + 64.9 = 84.9 s is under 85, so the outro is still playing with nothing posted. The next
    // 0.2 s crosses 85 and goes to MainMenu, posting MainTheme.
    outro.UpdateOutro(64.9f, state);
    EXPECT_EQ(state, State::OutroVideo);
    EXPECT_TRUE(log.myEntries.empty());
    outro.UpdateOutro(0.2f, state);
    EXPECT_EQ(state, State::MainMenu);
    EXPECT_EQ(log.Types(), (std::vector<MessageType>{MessageType::MainTheme}));
}

// For each kind of unplayable film, the three films in the test's own video folder are replaced.
// The splash must still time out to the menu, each cutscene must end at its first update without
// starting a soundtrack, and each film must log exactly one line.
TEST_F(Screens, AFilmThatCannotBePlayedIsOneLineTheSplashEndsWithoutItAndACutsceneIsSkipped)
{
    namespace fs = std::filesystem;
    const fs::path shipped = Kiln::Settings::GameAssetsPath();
    Kiln::AudioOut& out = *Kiln::AudioOut::GetInstance();
    // The soundtracks are resolved before the settings swap, because they live in the video folder
    // that is replaced below.
    const uint32_t soundtracks[] = {out.FindSample(Kiln::Settings::ResolveAssetPath("video/VID_Intro_Sound.mp3")),
                                    out.FindSample(Kiln::Settings::ResolveAssetPath("video/VID_Outro_Sound.mp3"))};
    ASSERT_NE(soundtracks[0] * soundtracks[1], 0u);
    // The game's folder again, but with a "video" folder of the test's own.
    VideoTest::TempFolder root("films");
    // Every top-level entry except "video" is linked into the temp root, so the rest of the game's
    // assets resolve unchanged.
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "video")
            fs::create_symlink(entry.path(), root / entry.path().filename());
    // LoadSettings takes a file name, so a file named after the temp folder is written into the
    // executable's settings folder and removed once it is loaded. It points only the game assets
    // at the root.
    const std::string settings = "films_" + root.GetPath().filename().string() + ".json";
    const fs::path bin = Plat::Runtime::ExecutableDirectory();
    std::ofstream(bin / "settings" / settings) << nlohmann::json{{"assets_path", {{"engine", (bin / "assets/engine").string()},
                                                                  {"game", root.GetPath().string()}, {"cooked", (bin / "assets/cooked").string()}}}};
    ASSERT_TRUE(Kiln::LoadSettings(settings));
    fs::remove(bin / "settings" / settings);

    const fs::path video = root / "video";
    // Each reason is text that must follow " cannot be played (" in the log line. "ermission"
    // matches whether the first letter is capital or not.
    for (const auto& [kind, reason] : {std::pair{"missing", "does not exist"}, std::pair{"avcC", "no picture in it decodes; FFmpeg: "},
                                       std::pair{"moov", "FFmpeg: "}, std::pair{"folder", "is a folder"}, std::pair{"link", "it is a symbolic link"},
                                       std::pair{"FIFO", "is a FIFO"}, std::pair{"device", "is a device"}, std::pair{"mode 000", "ermission"}})
    {
        const std::string_view what = kind;
        if (what == "mode 000" && ::geteuid() == 0)
            continue;   // root reads it anyway
        // The folder is rebuilt for each case, so no film from an earlier case remains, and
        // "missing" leaves it empty.
        fs::remove_all(video);
        fs::create_directories(video);
        for (const char* film : {"VID_VT58.mp4", "VID_Intro.mp4", "VID_Outro.mp4"})
        {
            const fs::path place = video / film;
            // "avcC" and "moov" damage copies of the shipped films. "mode 000" writes a copy with
            // the "frames" damage and then clears every permission on it.
            if (what == "avcC" || what == "moov" || what == "mode 000")
            {
                ASSERT_TRUE(VideoTest::WriteDamagedFilm(shipped / "video" / film, what == "mode 000" ? "frames" : kind, place));
            }
            if (what == "mode 000")
                fs::permissions(place, fs::perms::none);
            if (what == "folder")
                fs::create_directory(place);
            // The link points at a file that is never created. The device case links to /dev/zero.
            if (what == "link" || what == "device")
                fs::create_symlink(what == "link" ? video / "gone.mp4" : fs::path("/dev/zero"), place);
            if (what == "FIFO")
            {
                ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
            }
        }
        // Output is captured per case, so the lines checked below are only those this case
        // produced.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        MessageLog log;
        Splashscreen splash;
        splash.Init();
        State state = State::Splashscreen;
        splash.Update(0.0f, state);
        // 4 s passes the 3.5 s logo, and the video counts as started even though the film cannot
        // play.
        splash.Update(4.0f, state);
        EXPECT_TRUE(splash.HasVideoStarted());
        // After the logo the screen stays dark until the splash ends on time.
        const std::vector<uint8_t> pixels = Drawn([&] { splash.Render(); });
        for (int y = 0; y < 200; y += 20)
            for (int x = 0; x < 320; x += 20)
                EXPECT_TRUE(IsClear(At(pixels, x, y))) << kind << " " << x << "," << y;
        // 4 + 5.6 = 9.6 s passes the 9.5 s total, so this single update ends the splash.
        splash.Update(5.6f, state);
        EXPECT_EQ(state, State::MainMenu) << kind;

        // The cutscenes end at the next update, their soundtracks never started.
        Cutscene intro, outro;
        intro.InitIntro();
        outro.InitOutro();
        for (uint32_t soundtrack : soundtracks)
            EXPECT_EQ(out.GetChannels(static_cast<int32_t>(soundtrack)).size(), 0u) << kind;
        state = State::IntroVideo;
        intro.UpdateIntro(0.016f, state);
        EXPECT_EQ(state, State::Playing) << kind;
        state = State::OutroVideo;
        outro.UpdateOutro(0.016f, state);
        EXPECT_EQ(state, State::MainMenu) << kind;
        // The log holds the splash's two sounds and the outro's MainTheme. Ending the intro adds
        // none.
        EXPECT_EQ(log.Types(), (std::vector<MessageType>{MessageType::IntroLogoSound, MessageType::IntroTeamSound, MessageType::MainTheme}));

        // One line of ours per film, the reason in it, and none of FFmpeg's.
        std::istringstream said(testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout());
        std::vector<std::string> films;
        for (std::string line; std::getline(said, line);)
        {
            // Every captured line, from stderr or stdout, must be in this form, so any other
            // output fails the check.
            EXPECT_TRUE(line.find(std::string(" cannot be played (") + reason) != std::string::npos && line.ends_with("); it is skipped"))
                << kind << ": " << line;
            // The film name is the text before " cannot be played (", and the names must come in
            // the order splash, intro, outro.
            films.push_back(line.substr(0, line.find(" cannot be played (")));
        }
        EXPECT_EQ(films, (std::vector<std::string>{"Film \"video/VID_VT58.mp4\"", "Film \"video/VID_Intro.mp4\"", "Film \"video/VID_Outro.mp4\""}))
            << kind;
    }
}
