/*
 * Checks the game's Sound bank end to end. Tests drive it with messages on the game bus and with
 * direct calls, then inspect live channels through the audio output and decode and mix the real
 * clip files. The SoundBank fixture has TestSupport load the bank before the suite's first test.
 * Before each test it pauses the device, stops every clip and sets both volumes to 0.5, so each
 * test starts from silence. Playing() and VolumeOf() turn kClips indices into channel lookups, so
 * expectations are written as index-to-count maps. A separate suite checks Sound::InverseLerp,
 * including its assertion when both bounds are equal.
 */
#include "Sound.h"
#include "TestBus.h"

#include "forge/audio/AudioOut.h"
#include "forge/settings/Settings.h"

#include "Platform/runtime/Assert.h"
#include "Platform/runtime/Paths.h"
#include "Platform/soundlib/Decoder.h"
#include "Platform/soundlib/SoundLib.h"
#include "Support/SoundFixtures.h"
#include "Support/UniqueTempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace S = Plat::Sound;
namespace fs = std::filesystem;

namespace
{
    // The bank's clips by index, with whether they loop.
    constexpr std::array<std::pair<const char*, bool>, 35> kClips = {{
        {"Sound/Embercrest_1.mp3", true}, {"Sound/Embercrest_2.mp3", true}, {"Sound/Embercrest_3.mp3", true},
        {"Sound/Embercrest_main.mp3", true}, {"Sound/Embercrest_chase.mp3", true}, {"Sound/SFX_IntroFORGE.mp3", false},
        {"Sound/SFX_IntroVT58.mp3", false}, {"Sound/SFX_MenuSelect.mp3", false}, {"Sound/SFX_Breakablewall.mp3", false},
        {"Sound/SFX_Checkpoint.mp3", false}, {"Sound/SFX_Dash.mp3", false}, {"Sound/SFX_DoubleJump.mp3", false},
        {"Sound/SFX_EnemyDeath.mp3", false}, {"Sound/SFX_Exit.mp3", false}, {"Sound/SFX_Jump.mp3", false},
        {"Sound/SFX_Landing.mp3", false}, {"Sound/SFX_NPCVoice_1.mp3", false}, {"Sound/SFX_NPCVoice_2.mp3", false},
        {"Sound/SFX_NPCVoice_3.mp3", false}, {"Sound/SFX_NPCVoice_4.mp3", false}, {"Sound/SFX_NPCVoice_5.mp3", false},
        {"Sound/SFX_NPCVoice_6.mp3", false}, {"Sound/SFX_OpenGate.mp3", false}, {"Sound/SFX_PlayerDeath.mp3", false},
        {"Sound/SFX_PlayerHealing.mp3", false}, {"Sound/SFX_PlayerHurt.mp3", false}, {"Sound/SFX_PotBreaking.mp3", false},
        {"Sound/SFX_PowerUp.mp3", false}, {"Sound/SFX_PressButton.mp3", false}, {"Sound/SFX_EnemyBlob.mp3", true},
        {"Sound/SFX_EnemyHands.mp3", true}, {"Sound/SFX_Enemy_Boss.mp3", true}, {"Sound/SFX_PlayerFootstep.mp3", true},
        {"video/VID_Intro_Sound.mp3", false}, {"video/VID_Outro_Sound.mp3", false},
    }};

    // Indices into kClips for the clips the tests name; each must match its row above, e.g. 3 is
    // Sound/Embercrest_main.mp3 and 32 is Sound/SFX_PlayerFootstep.mp3.
    constexpr size_t kMainTheme = 3;
    constexpr size_t kBlob = 29;
    constexpr size_t kHands = 30;
    constexpr size_t kBoss = 31;
    constexpr size_t kFootsteps = 32;

    // The game's bank over the real asset tree and the default (dummy) device, loaded
    // once per process. The device is paused so that channels advance only when a test
    // mixes, and every test starts with all channels stopped and both volumes at 0.5.
    class SoundBank : public ::testing::Test
    {
    protected:
        // Runs once for the whole suite, so bank state carries over between tests; that is why
        // SetUp resets channels and volumes.
        static void SetUpTestSuite() { TestSupport::LoadGameSoundBank(); }

        void SetUp() override
        {
            // Every helper below dereferences GetInstance(), so a missing or uninitialised output
            // stops the test here instead of crashing later.
            ASSERT_NE(Kiln::AudioOut::GetInstance(), nullptr);
            ASSERT_TRUE(Kiln::AudioOut::GetInstance()->IsInitialised());
            S::Pause();
            // Looping clips such as the music and enemy loops never end on their own, so without
            // this they would still be playing in the next test's checks.
            StopEverything();
            // Volumes go through the bus as settings changes do. 0.5 is the baseline that later
            // checks like VolumeOf(kMainTheme) == 0.5 rely on.
            Send(MessageType::MusicVolume, 0.5f);
            Send(MessageType::SfxVolume, 0.5f);
        }

        // TestBus::Send delivers before it returns, so a check right after a Send already sees
        // that message's effect.
        static void Send(MessageType aType, float aValue = 0.0f, const char* aText = nullptr) { TestBus::Send(aType, aValue, aText); }

        // Goes through Settings, so the result follows whichever settings file was loaded last;
        // the first test treats an empty result as a clip not in the asset tree.
        static std::string PathOf(size_t aClip) { return Kiln::Settings::ResolveAssetPath(kClips[aClip].first); }
        static uint32_t SampleOf(size_t aClip) { return Kiln::AudioOut::GetInstance()->FindSample(PathOf(aClip)); }
        // GetChannels takes a signed id, hence the cast; a clip with no live channels yields an
        // empty vector.
        static std::vector<uint32_t> ChannelsOf(size_t aClip) { return Kiln::AudioOut::GetInstance()->GetChannels(static_cast<int32_t>(SampleOf(aClip))); }

        // Volume of the clip's newest channel; nothing when it has none.
        static std::optional<float> VolumeOf(size_t aClip)
        {
            const std::vector<uint32_t> channels = ChannelsOf(aClip);
            float volume = -1.0f;
            // The -1 never escapes: a value is returned only when the attribute read succeeds,
            // otherwise nullopt, which compares unequal to any float expectation.
            return !channels.empty() && S::ChannelGetAttribute(channels.back(), S::ATTRIB_VOL, &volume) ? std::optional(volume) : std::nullopt;
        }

        // Clip index -> number of channels, for every clip that has any.
        static std::map<size_t, size_t> Playing()
        {
            // An ordered map, so a failed comparison prints clips in index order; clips with no
            // channels are left out, so silence is an empty map.
            std::map<size_t, size_t> playing;
            for (size_t i = 0; i < kClips.size(); ++i)
                if (const size_t n = ChannelsOf(i).size())
                    playing[i] = n;
            return playing;
        }

        // Walks every clip instead of tracking what was started, so channels started indirectly by
        // a message are stopped too.
        static void StopEverything()
        {
            for (size_t i = 0; i < kClips.size(); ++i)
                S::SampleStop(SampleOf(i));
        }
    };

    // Toggles mute back when a test ends, even a failing one.
    struct MuteScope
    {
        // Relies on ToggleMute flipping the state: one send on entry and one on exit leave mute as
        // it was, even if an assertion ends the test early.
        MuteScope() { PostMaster::Send(MessageType::ToggleMute); }
        ~MuteScope() { PostMaster::Send(MessageType::ToggleMute); }
    };
}

TEST_F(SoundBank, EachRunLoadsItsOwnClipsWithTheirLoopFlagsAndAnUnreadableFolderIsOneLine)
{
    // Runs, each ending as a run does with its sound output: two over a game tree whose Sound
    // folder is a link to itself (the folder is named once, none of its sounds), then one over
    // the shipped tree. Each run plays its own clips: the cutscene soundtracks, on request.
    KilnTest::UniqueTempFolder game("soundbank");
    // Sound is a relative link to itself, which makes the loop. video points at the shipped
    // folder, so the cutscene soundtracks still load in the broken tree.
    const fs::path bin = Plat::Runtime::ExecutableDirectory();
    fs::create_directory_symlink("Sound", game / "Sound");
    fs::create_directory_symlink(bin / "assets/game/video", game / "video");
    // The file name carries the unique temp folder's name so concurrent runs don't share a
    // settings file; it is removed after the runs.
    const std::string settings = "sound_" + game.GetPath().filename().string() + ".json";
    // Engine and cooked roots stay the shipped ones; only the game root is replaced by the temp
    // tree.
    std::ofstream(bin / "settings" / settings) << R"({"assets_path": {"engine": ")" << (bin / "assets/engine").string()
                                               << R"(", "game": ")" << game.GetPath().string() << R"(", "cooked": ")"
                                               << (bin / "assets/cooked").string() << "\"}}";
    // One line naming the folder, not one line per sound inside it.
    const std::string folderLine = "Sound folder \"" + (game / "Sound").string() + "\" cannot be read: it is a symbolic link loop; its sounds stay silent\n";
    // The second run uses the same settings but expects empty stderr, so the folder line is
    // printed once, not on every Init. Game.json then restores the shipped tree for the checks
    // below and for later tests.
    for (const auto& [file, expected] : {std::pair{settings, folderLine}, {settings, ""}, {"Game.json", ""}})
    {
        // Each run starts from a new output, as a run's ending does with its sound output.
        delete Kiln::AudioOut::GetInstance();
        ASSERT_TRUE(Kiln::LoadSettings(file));
        testing::internal::CaptureStderr();
        Sound::GetInstance().Init();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        // Init may bring up a fresh device, so it is paused again before channel counts are
        // checked.
        S::Pause();
        Sound::GetInstance().PlayIntroVideoSound();
        // Clip 33 is the intro soundtrack; it plays even in the looping tree because video is
        // linked to the shipped folder.
        EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{33, 1}}));
        Sound::GetInstance().StopIntroVideoSound();
        Sound::GetInstance().PlayOutroVideoSound();
        EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{34, 1}}));
        EXPECT_EQ(VolumeOf(34), 0.5f);
        Sound::GetInstance().StopOutroVideoSound();
        EXPECT_TRUE(Playing().empty());
    }
    fs::remove(bin / "settings" / settings);
    // After the final run over the shipped tree, every clip must resolve, load and report the
    // flags its kClips loop column selects.
    for (size_t i = 0; i < kClips.size(); ++i)
    {
        ASSERT_FALSE(PathOf(i).empty()) << kClips[i].first << " is not in the asset tree";
        const uint32_t sample = SampleOf(i);
        ASSERT_NE(sample, 0u) << kClips[i].first;
        S::SampleInfo info;
        ASSERT_TRUE(S::SampleGetInfo(sample, &info));
        // A wrong loop column in kClips fails here, since looping and one-shot clips must each
        // carry their own flag value.
        EXPECT_EQ(info.flags, kClips[i].second ? 0x14u : 0x20011u) << kClips[i].first;
        EXPECT_EQ(info.max, 3u);
    }
    // Both volumes set in SetUp survive recreating the output and reloading settings.
    EXPECT_EQ(Sound::GetInstance().GetMusicVolume(), 0.5f);
    EXPECT_EQ(Sound::GetInstance().GetSfxVolume(), 0.5f);
}

TEST_F(SoundBank, TheSoundsAreDistinctAudibleAndAsLongAsTheyShouldBe)
{
    // A failed insert means two files decode to identical samples.
    std::set<std::vector<int16_t>> seen;
    for (size_t i = 0; i < kClips.size(); ++i)
    {
        // Decoding at 44100 Hz makes FrameCount() / 44100 the length in seconds.
        const S::DecodeResult decoded = S::DecodeFile(PathOf(i), 44100);
        ASSERT_EQ(decoded.error, S::OK) << kClips[i].first;
        // Music 4 to 8.1 s, effects up to 2.05 s, the cutscene soundtracks as long as their
        // films (38 s and 85 s); every clip audible: peaks above about -20 dBFS.
        const double seconds = decoded.FrameCount() / 44100.0;
        // Indices 0 to 4 are the music tracks and 33 and 34 the soundtracks; effects have no lower
        // bound, e.g. clip 10 only has to be at most 2.05 s.
        EXPECT_GE(seconds, i <= 4 ? 4.0 : i == 33 ? 37.9 : i == 34 ? 84.9 : 0.0) << kClips[i].first;
        EXPECT_LE(seconds, i <= 4 ? 8.1 : i == 33 ? 38.1 : i == 34 ? 85.1 : 2.05) << kClips[i].first;
        // 3300 of a 16-bit full scale of 32767: 20·log10(3300/32767) ≈ -19.9 dBFS.
        EXPECT_GT(TestSupport::PeakOf(decoded.samples), 3300) << kClips[i].first;
        EXPECT_TRUE(seen.insert(decoded.samples).second) << kClips[i].first << " sounds like another clip";
    }
}

TEST_F(SoundBank, TheMainThemeMessageIsHeardInTheMix)
{
    Send(MessageType::MainTheme);
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{kMainTheme, 1}}));
    EXPECT_EQ(VolumeOf(kMainTheme), 0.5f);

    const S::DecodeResult theme = S::DecodeFile(PathOf(kMainTheme), 44100);
    ASSERT_EQ(theme.error, S::OK);
    // One second past the track, so the start of the second pass is in the mix.
    const std::vector<int16_t> out = TestSupport::Mix(theme.FrameCount() + 44100);
    // The whole track at the music volume, then it loops.
    EXPECT_EQ(TestSupport::FindFrames(out, TestSupport::Scaled(theme.samples, 0.5f), theme.FrameCount(), 0), 0);
    EXPECT_EQ(TestSupport::FindFrames(out, TestSupport::Scaled(theme.samples, 0.5f), 44100, 0, 1),
              static_cast<int64_t>(theme.FrameCount()));

    // A second MainTheme restarts it rather than layering it.
    Send(MessageType::MainTheme);
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{kMainTheme, 1}}));
    Send(MessageType::StopMusic);
    EXPECT_TRUE(Playing().empty());
    // 4410 frames is a tenth of a second; a zero peak shows the stopped theme adds nothing to the
    // mix.
    EXPECT_EQ(TestSupport::PeakOf(TestSupport::Mix(4410)), 0);
}

TEST_F(SoundBank, EachMessagePlaysItsClipsAndTheFootstepsLoopUntilStopped)
{
    // DoorOpened plays two clips (22 and 28), while SaveState and RestoreState must start nothing.
    const std::vector<std::pair<MessageType, std::map<size_t, size_t>>> table = {
        {MessageType::UpgradeGranted, {{27, 1}}},   {MessageType::CheckpointReached, {{9, 1}}},
        {MessageType::WallBroken, {{8, 1}}},        {MessageType::PotBroken, {{26, 1}}},
        {MessageType::Dash, {{10, 1}}},             {MessageType::Jump, {{14, 1}}},
        {MessageType::Land, {{15, 1}}},             {MessageType::DoubleJump, {{11, 1}}},
        {MessageType::EnemyDied, {{12, 1}}},        {MessageType::LevelExit, {{13, 1}}},
        {MessageType::DoorOpened, {{22, 1}, {28, 1}}},
        {MessageType::PlayerDied, {{23, 1}}},       {MessageType::PlayerHurt, {{25, 1}}},
        {MessageType::PlayerHealed, {{24, 1}}},     {MessageType::FootstepsStart, {{kFootsteps, 1}}},
        {MessageType::MenuSelect, {{7, 1}}},        {MessageType::IntroLogoSound, {{5, 1}}},
        {MessageType::IntroTeamSound, {{6, 1}}},    {MessageType::SaveState, {}},
        {MessageType::RestoreState, {}},
    };
    for (const auto& [type, clips] : table)
    {
        // Stopping first makes each map show only the clips of the message just sent.
        StopEverything();
        Send(type);
        EXPECT_EQ(Playing(), clips) << "message " << static_cast<int>(type);
    }
    // Effects play at the effects volume, intro jingles at the music volume.
    Send(MessageType::SfxVolume, 0.3f);
    Send(MessageType::Dash);
    Send(MessageType::IntroTeamSound);
    EXPECT_EQ(VolumeOf(10), 0.3f);
    EXPECT_EQ(VolumeOf(6), 0.5f);

    // The footsteps loop until stopped; the one-shots above end meanwhile.
    Send(MessageType::FootstepsStart);
    // Three seconds outlasts every one-shot, which the length test caps at 2.05 s; only the
    // looping footsteps should be left.
    TestSupport::Mix(3 * 44100);
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{kFootsteps, 1}})) << "still looping after three passes";
    Send(MessageType::FootstepsStop);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(SoundBank, NpcVoicesCycleThroughTheSix)
{
    // Seven talks: each plays one voice of 16 to 21, the next one round, back to the first.
    size_t first = 0;
    // Seven talks cover all six voices plus one wrap. The starting voice is read from the first
    // talk because earlier tests may already have advanced the cycle.
    for (size_t talk = 0; talk < 7; ++talk)
    {
        StopEverything();
        Send(MessageType::NpcTalk);
        const std::map<size_t, size_t> playing = Playing();
        ASSERT_EQ(playing.size(), 1u);
        first = talk == 0 ? playing.begin()->first : first;
        EXPECT_GE(playing.begin()->first, 16u);
        // If the first talk plays 19, talk 3 expects 16 + (3 + 3) % 6 = 16 and talk 6 expects 16 +
        // (3 + 6) % 6 = 19.
        EXPECT_EQ(playing.begin()->first, 16 + (first - 16 + talk) % 6) << talk;
    }
}

TEST_F(SoundBank, LevelMusicPicksTheTrackByTheExactLevelPathAndTheChaseReplacesIt)
{
    // Level 1 also starts the blob and hands loops, which stay at volume 0 until
    // UpdateEnemyVolumes raises them.
    Send(MessageType::LevelMusic, 0, "levels\\Level1.ksc");
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{0, 1}, {kBlob, 1}, {kHands, 1}}));
    EXPECT_EQ(VolumeOf(kBlob), 0.0f);
    EXPECT_EQ(VolumeOf(kHands), 0.0f);
    EXPECT_EQ(VolumeOf(0), 0.5f);

    Send(MessageType::LevelMusic, 0, "levels\\Level2.ksc");
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{1, 1}, {kBlob, 1}, {kHands, 1}})) << "the previous music stopped";
    Send(MessageType::LevelMusic, 0, "levels\\Level3.ksc");
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{2, 1}, {kBlob, 1}, {kHands, 1}}));
    // The outro level has no level track: only the boss loop, starting silent.
    Send(MessageType::LevelMusic, 0, "levels\\Level_Outro.ksc");
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{kBoss, 1}}));
    EXPECT_EQ(VolumeOf(kBoss), 0.0f);

    // Matching is exact: forward slashes, upper case, another scene and empty text all fall back
    // to the main theme.
    for (const char* other : {"levels/Level1.ksc", "LEVELS\\LEVEL1.KSC", "scenes\\mainmenu.ksc", ""})
    {
        Send(MessageType::LevelMusic, 0, other);
        EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{kMainTheme, 1}})) << other;
    }
    Send(MessageType::LevelMusic, 0, nullptr);
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{kMainTheme, 1}})) << "no path";

    // The chase music replaces a level's and starts the enemy loops silent.
    Send(MessageType::LevelMusic, 0, "levels\\Level2.ksc");
    Send(MessageType::ChaseMusic);
    EXPECT_EQ(Playing(), (std::map<size_t, size_t>{{4, 1}, {kBlob, 1}, {kHands, 1}}));
    EXPECT_EQ(VolumeOf(kBlob), 0.0f);
    EXPECT_EQ(VolumeOf(4), 0.5f);
}

TEST_F(SoundBank, VolumesAreClampedAndReachOnlyTheirGroupAndTheBossLoopFollowsThePlayer)
{
    Sound& bank = Sound::GetInstance();
    Send(MessageType::MainTheme);
    Send(MessageType::FootstepsStart);
    Send(MessageType::LevelMusic, 0, "levels\\Level_Outro.ksc");
    Send(MessageType::FootstepsStart);
    Send(MessageType::IntroLogoSound);
    // At effects volume 0.5, 4999 gives silence, 6250 gives 0.5 and 7500 gives twice the effects
    // volume. Read as a ramp from 5000 to 7500, 6250 is halfway: 0.5 × 2 × 0.5.
    bank.UpdateBossVolume(4999.0f);
    EXPECT_EQ(VolumeOf(kBoss), 0.0f) << "the boss loop rises with the player's position";
    bank.UpdateBossVolume(6250.0f);
    EXPECT_NEAR(VolumeOf(kBoss).value_or(-1.0f), 0.5f, 1e-6f) << "halfway: 0.5 x 2 x 0.5";

    // 1.7 is clamped to 1.0; the logo jingle (5) follows the music volume, while the footsteps are
    // an effect and stay at 0.5.
    Send(MessageType::MusicVolume, 1.7f);
    EXPECT_EQ(bank.GetMusicVolume(), 1.0f);
    EXPECT_EQ(VolumeOf(5), 1.0f);
    EXPECT_EQ(VolumeOf(kFootsteps), 0.5f);
    // -0.2 is clamped to 0, and the jingle follows it down.
    Send(MessageType::MusicVolume, -0.2f);
    EXPECT_EQ(bank.GetMusicVolume(), 0.0f);
    EXPECT_EQ(VolumeOf(5), 0.0f);

    Send(MessageType::SfxVolume, 0.8f);
    EXPECT_FLOAT_EQ(bank.GetSfxVolume(), 0.8f);
    EXPECT_NEAR(VolumeOf(kFootsteps).value_or(-1.0f), 0.8f, 1e-6f);
    EXPECT_NEAR(VolumeOf(kBoss).value_or(-1.0f), 0.5f, 1e-6f) << "the boss loop follows the player, not the slider";
    // Clamped to 1.0, so at 7500 the boss loop gets 2 × 1.0 = 2.0.
    Send(MessageType::SfxVolume, 3.0f);
    EXPECT_EQ(bank.GetSfxVolume(), 1.0f);
    bank.UpdateBossVolume(7500.0f);
    EXPECT_NEAR(VolumeOf(kBoss).value_or(-1.0f), 2.0f, 1e-6f) << "from 7500 on: twice the effects volume";
}

TEST_F(SoundBank, MuteSilencesEverythingAndUnmuteAppliesTheStoredVolumes)
{
    Send(MessageType::MainTheme);
    Send(MessageType::FootstepsStart);
    {
        MuteScope muted;
        // Mute zeroes channels of both groups.
        EXPECT_EQ(VolumeOf(kMainTheme), 0.0f);
        EXPECT_EQ(VolumeOf(kFootsteps), 0.0f);
        // A new playback while muted starts silent too: every clip's stored volume is 0.
        Send(MessageType::Dash);
        EXPECT_EQ(VolumeOf(10), 0.0f);

        Send(MessageType::MusicVolume, 0.8f);
        Send(MessageType::SfxVolume, 0.3f);
        EXPECT_EQ(VolumeOf(kMainTheme), 0.0f) << "while muted a volume is only stored";
        EXPECT_FLOAT_EQ(Sound::GetInstance().GetMusicVolume(), 0.8f);
    }
    // Leaving the scope unmutes and applies the stored 0.8 and 0.3, including to the Dash channel
    // started while muted.
    EXPECT_NEAR(VolumeOf(kMainTheme).value_or(-1.0f), 0.8f, 1e-6f);
    EXPECT_NEAR(VolumeOf(kFootsteps).value_or(-1.0f), 0.3f, 1e-6f);
    EXPECT_NEAR(VolumeOf(10).value_or(-1.0f), 0.3f, 1e-6f);
}

TEST_F(SoundBank, EnemyLoopsFollowTheDistanceToTheNearestEnemy)
{
    Sound& bank = Sound::GetInstance();
    // UpdateEnemyVolumes takes squared distances; 4000000 = 2000² lies beyond the 1700-unit range,
    // and the first argument stays at this value throughout.
    const float none = 4000000.0f;
    Send(MessageType::LevelMusic, 0, "levels\\Level1.ksc");

    // 40000 = 200² and 2890000 = 1700², the two ends of the ramp: the blob gets the full 0.5 and
    // the hands 0.
    bank.UpdateEnemyVolumes(none, 40000.0f, 2890000.0f);
    EXPECT_NEAR(VolumeOf(kBlob).value_or(-1.0f), 0.5f, 1e-6f) << "200 units: the full effects volume";
    EXPECT_NEAR(VolumeOf(kHands).value_or(-1.0f), 0.0f, 1e-6f) << "1700 units: silent";

    // The midpoint of the squared range, 1465000, gives half of 0.5 = 0.25; 10000 = 100² is inside
    // 200 units, so the hands are at full volume.
    bank.UpdateEnemyVolumes(none, (40000.0f + 2890000.0f) / 2.0f, 10000.0f);
    EXPECT_NEAR(VolumeOf(kBlob).value_or(-1.0f), 0.25f, 1e-6f) << "linear in squared distance";
    EXPECT_NEAR(VolumeOf(kHands).value_or(-1.0f), 0.5f, 1e-6f);

    {
        MuteScope muted;
        bank.UpdateEnemyVolumes(none, 10000.0f, none);
        EXPECT_EQ(VolumeOf(kBlob), 0.0f) << "muted: left as mute set it";
        EXPECT_EQ(VolumeOf(kHands), 0.0f);
    }
    // 9000000 = 3000², beyond 1700 units.
    bank.UpdateEnemyVolumes(none, none, 9000000.0f);
    EXPECT_EQ(VolumeOf(kBlob), 0.0f) << "no such enemy";
    EXPECT_EQ(VolumeOf(kHands), 0.0f) << "beyond 1700 units";
}

TEST(SoundMath, InverseLerp)
{
    // As the checks show, the result is (value - start) / (end - start): 40000 at the end gives 1,
    // and (1 - 0) / (4 - 0) = 0.25.
    EXPECT_EQ(Sound::InverseLerp(2890000.0f, 40000.0f, 40000.0f), 1.0f);
    EXPECT_EQ(Sound::InverseLerp(2890000.0f, 40000.0f, 2890000.0f), 0.0f);
    EXPECT_FLOAT_EQ(Sound::InverseLerp(0.0f, 4.0f, 1.0f), 0.25f);

    std::vector<Plat::Runtime::AssertionReport> reports;
    // The handler collects reports so the call with equal bounds can run to its return; an empty
    // handler is installed again afterwards.
    Plat::Runtime::SetAssertionHandler([&](const Plat::Runtime::AssertionReport& r) { reports.push_back(r); });
    EXPECT_EQ(Sound::InverseLerp(3.0f, 3.0f, 5.0f), 0.0f);
    Plat::Runtime::SetAssertionHandler({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].expression, "aStart != aEnd");
}
