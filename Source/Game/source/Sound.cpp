/*
 * Plays the game's sound bank: a fixed table of clips, loaded in two steps (decoding on another
 * thread, then loading in table order), and played, stopped and re-levelled through PostMaster
 * messages. PlayClip, StopClip and SetClipVolume are the only ways to reach a clip; while the bank
 * is loading, plays are queued and replayed by FinishInit, and volume changes only update the
 * stored levels, which FinishInit then gives each clip. The music and effects volumes, the mute
 * switch and the enemy and boss loops all act on the same clips, so the last of these calls to run
 * decides what a clip sounds like.
 */
#include "Sound.h"

#include "Levels.h"
#include "Message.h"
#include "PostMaster.h"
#include "ThreadOrHere.h"

#include "forge/audio/AudioClip.h"
#include "forge/audio/AudioOut.h"
#include "forge/settings/Settings.h"

#include "Platform/soundlib/SoundLib.h"

#include "Platform/runtime/Assert.h"
#include "Platform/runtime/ContentFile.h"
#include "Platform/runtime/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    // Decides which stored volume a clip gets when it loads: the music volume or the effects
    // volume.
    enum class Group
    {
        Music,
        Effects,
    };

    struct ClipRow
    {
        const char* path;
        bool loops;
        Group group;
    };

    // In clip-index order; the indices below name rows of this table.
    constexpr ClipRow kClips[] = {
        {"Sound/Embercrest_1.mp3", true, Group::Music},
        {"Sound/Embercrest_2.mp3", true, Group::Music},
        {"Sound/Embercrest_3.mp3", true, Group::Music},
        {"Sound/Embercrest_main.mp3", true, Group::Music},
        {"Sound/Embercrest_chase.mp3", true, Group::Music},
        {"Sound/SFX_IntroFORGE.mp3", false, Group::Music},
        {"Sound/SFX_IntroVT58.mp3", false, Group::Music},
        {"Sound/SFX_MenuSelect.mp3", false, Group::Effects},
        {"Sound/SFX_Breakablewall.mp3", false, Group::Effects},
        {"Sound/SFX_Checkpoint.mp3", false, Group::Effects},
        {"Sound/SFX_Dash.mp3", false, Group::Effects},
        {"Sound/SFX_DoubleJump.mp3", false, Group::Effects},
        {"Sound/SFX_EnemyDeath.mp3", false, Group::Effects},
        {"Sound/SFX_Exit.mp3", false, Group::Effects},
        {"Sound/SFX_Jump.mp3", false, Group::Effects},
        {"Sound/SFX_Landing.mp3", false, Group::Effects},
        {"Sound/SFX_NPCVoice_1.mp3", false, Group::Effects},
        {"Sound/SFX_NPCVoice_2.mp3", false, Group::Effects},
        {"Sound/SFX_NPCVoice_3.mp3", false, Group::Effects},
        {"Sound/SFX_NPCVoice_4.mp3", false, Group::Effects},
        {"Sound/SFX_NPCVoice_5.mp3", false, Group::Effects},
        {"Sound/SFX_NPCVoice_6.mp3", false, Group::Effects},
        {"Sound/SFX_OpenGate.mp3", false, Group::Effects},
        {"Sound/SFX_PlayerDeath.mp3", false, Group::Effects},
        {"Sound/SFX_PlayerHealing.mp3", false, Group::Effects},
        {"Sound/SFX_PlayerHurt.mp3", false, Group::Effects},
        {"Sound/SFX_PotBreaking.mp3", false, Group::Effects},
        {"Sound/SFX_PowerUp.mp3", false, Group::Effects},
        {"Sound/SFX_PressButton.mp3", false, Group::Effects},
        {"Sound/SFX_EnemyBlob.mp3", true, Group::Effects},
        {"Sound/SFX_EnemyHands.mp3", true, Group::Effects},
        {"Sound/SFX_Enemy_Boss.mp3", true, Group::Effects},
        {"Sound/SFX_PlayerFootstep.mp3", true, Group::Effects},
        {"video/VID_Intro_Sound.mp3", false, Group::Music},
        {"video/VID_Outro_Sound.mp3", false, Group::Music},
    };

    enum Clip : size_t
    {
        Level1Music = 0,
        Level2Music = 1,
        Level3Music = 2,
        MainTheme = 3,
        ChaseMusic = 4,
        IntroLogo = 5,
        IntroTeam = 6,
        MenuSelect = 7,
        BreakableWall = 8,
        Checkpoint = 9,
        Dash = 10,
        DoubleJump = 11,
        EnemyDeath = 12,
        Exit = 13,
        Jump = 14,
        Landing = 15,
        // The six voice rows, 16 to 21, are reached only as FirstNpcVoice plus an offset below
        // kNpcVoiceCount, which is why they have no names of their own.
        FirstNpcVoice = 16,
        OpenGate = 22,
        PlayerDeath = 23,
        PlayerHealing = 24,
        PlayerHurt = 25,
        PotBreaking = 26,
        PowerUp = 27,
        PressButton = 28,
        EnemyBlob = 29,
        EnemyHands = 30,
        EnemyBoss = 31,
        Footsteps = 32,
        IntroVideo = 33,
        OutroVideo = 34,
    };

    constexpr int32_t kNpcVoiceCount = 6;
    // Every clip that follows the music volume, including the intro jingles and the cutscene
    // soundtracks.
    constexpr size_t kMusicClips[] = {MainTheme, Level1Music, Level2Music, Level3Music, ChaseMusic,
                                      IntroLogo, IntroTeam, IntroVideo, OutroVideo};
    // Level music, the main theme and the three enemy loops, so that a new track never plays over
    // the loops of the one before it; the intro and video clips are not in this list.
    constexpr size_t kStoppedWithMusic[] = {Level1Music, Level2Music, Level3Music, ChaseMusic, MainTheme,
                                            EnemyBlob, EnemyHands, EnemyBoss};

    float ClampVolume(float aValue)
    {
        // std::clamp would pass a NaN through, since every comparison with it is false, so NaN
        // becomes silence; for example 1.3 gives 1 and -0.2 gives 0.
        return std::isnan(aValue) ? 0.0f : std::clamp(aValue, 0.0f, 1.0f);
    }

    // One line for a clip that did not load; when its folder is at fault, one line for the
    // folder instead, unless another reader has named it already.
    void ReportUnloaded(const ClipRow& aRow)
    {
        const std::filesystem::path folder =
            Plat::Runtime::ResolveCase(Kiln::Settings::GameAssetsPath() / aRow.path).parent_path();
        const std::string problem = Plat::Runtime::FolderProblem(folder);
        if (problem.empty())
            std::fprintf(stderr, "Sound \"%s\" is not found or cannot be read; it stays silent\n", aRow.path);
        else if (Plat::Runtime::FirstReportOfFolder(folder))
            std::fprintf(stderr, "Sound folder \"%s\" %s; its sounds stay silent\n", folder.c_str(), problem.c_str());
    }
}

Sound& Sound::GetInstance()
{
    // A function-local static: it is built on the first call and destroyed at program exit, which
    // runs the destructor below.
    static Sound instance;
    return instance;
}

Sound::Sound()
{
    // Subscribes to every MessageType from UpgradeGranted through IntroTeamSound, so this relies
    // on Receive's message types sitting next to each other in the enum.
    for (int32_t type = static_cast<int32_t>(MessageType::UpgradeGranted); type <= static_cast<int32_t>(MessageType::IntroTeamSound); ++type)
        PostMaster::GetInstance().Subscribe(static_cast<MessageType>(type), this);
}

Sound::~Sound()
{
    // The decoding thread captures this and reads myPrefetchPaths, so it must finish first;
    // destroying a std::thread that can still be joined would call std::terminate.
    WaitForDecoding();
    while (!myClips.empty())
        myClips.pop_back();
    for (int32_t type = static_cast<int32_t>(MessageType::UpgradeGranted); type <= static_cast<int32_t>(MessageType::IntroTeamSound); ++type)
        PostMaster::GetInstance().Unsubscribe(static_cast<MessageType>(type), this);
}

void Sound::Init()
{
    BeginInit();
    FinishInit();
}

void Sound::BeginInit()
{
    // Each run starts from nothing: an earlier run's clips were samples of its sound output,
    // which ended with it.
    WaitForDecoding();
    myClips.clear();
    myWaitingPlays.clear();
    myMuted = false;
    myNpcVoiceIndex = 0;
    myMusicVolume = 0.5f;
    mySfxVolume = 0.5f;
    myNearDistanceSquared = 40000.0f;
    myFarDistanceSquared = 2890000.0f;
    myIsLoading = true;
    // Without an audio device the clips still load (and a bad file is still named when they
    // do): one line says why nothing is heard.
    const Kiln::AudioOut& output = Kiln::AudioOut::GetOrCreateInstance();
    if (!output.HasDevice())
    {
        const std::string& reason = output.GetDeviceFailure();
        if (reason.empty())
            std::fprintf(stderr, "No audio device could be opened; the game runs silent\n");
        else
            std::fprintf(stderr, "No audio device could be opened (%s); the game runs silent\n", reason.c_str());
    }
    // The clips decode in parallel, behind whatever the main thread does meanwhile;
    // FinishInit then loads them one by one, in their order.
    myPrefetchPaths.clear();
    for (const ClipRow& row : kClips)
        myPrefetchPaths.push_back(Kiln::Settings::ResolveAssetPath(row.path));
    // Cleared before the thread starts, so IsDecoded cannot report an earlier run's finished
    // decode.
    myIsDecoded = false;
    const auto decode = [this] {
        // These pointers point into myPrefetchPaths, so those strings must stay unchanged until
        // SamplePrefetch returns; WaitForDecoding is called before anything touches them.
        std::vector<const char*> names;
        for (const std::string& path : myPrefetchPaths)
            names.push_back(path.c_str());
        Plat::Sound::SamplePrefetch(names.data(), static_cast<Plat::Sound::DWORD>(names.size()));
        myIsDecoded = true;
    };
    myPrefetch = RunOnAThreadOrHere(decode);
}

bool Sound::IsDecoded() const
{
    // True both when no load is under way (before BeginInit or after FinishInit) and when the
    // decode has finished.
    return !myIsLoading || myIsDecoded;
}

void Sound::WaitForDecoding()
{
    if (myPrefetch.joinable())
        myPrefetch.join();
}

void Sound::StopDecoding()
{
    // Only while this bank decodes: the library refuses every later decode until its next Init.
    if (myIsLoading && !myIsDecoded)
        Plat::Sound::StopDecoding();
}

void Sound::FinishInit()
{
    // Joined before reading myPrefetchPaths and the library's error code, so each clip's Init sees
    // the finished decode.
    WaitForDecoding();
    // A second FinishInit, or one without a BeginInit before it, does nothing.
    if (!myIsLoading)
        return;
    const Kiln::AudioOut& output = Kiln::AudioOut::GetOrCreateInstance();
    for (size_t i = 0; i < std::size(kClips); ++i)
    {
        const ClipRow& row = kClips[i];
        auto clip = std::make_unique<Kiln::AudioClip>();
        clip->Init(row.path, row.loops);
        // A decode that a quit ended is no fault of the file; a file not found is one.
        const bool ended = Plat::Sound::ErrorGetCode() == Plat::Sound::ERROR_ENDED && !myPrefetchPaths[i].empty();
        // A clip reports only when it has no sample, the output is initialised, and its decode was
        // not stopped by StopDecoding. It is still pushed, so indices keep matching kClips.
        if (clip->GetSample() == -1 && output.IsInitialised() && !ended)
            ReportUnloaded(row);
        // Uses the stored volumes, so a MusicVolume or SfxVolume message that arrived during
        // loading, when there were no clips to set, is applied here.
        clip->SetVolume(row.group == Group::Music ? myMusicVolume : mySfxVolume);
        myClips.push_back(std::move(clip));
    }
    myIsLoading = false;
    // What was asked to play while the clips were still loading (the studio card's jingle).
    const std::vector<size_t> waiting = std::move(myWaitingPlays);
    myWaitingPlays.clear();
    for (size_t clip : waiting)
        PlayClip(clip);
}

void Sound::PlayClip(size_t anIndex)
{
    if (myIsLoading)
    {
        // Queued once at most, so two requests before loading ends give one play, not two.
        if (std::find(myWaitingPlays.begin(), myWaitingPlays.end(), anIndex) == myWaitingPlays.end())
            myWaitingPlays.push_back(anIndex);
        return;
    }
    // An out-of-range index is ignored, as it is in StopClip and SetClipVolume.
    if (anIndex < myClips.size())
        myClips[anIndex]->Play();
}

void Sound::StopClip(size_t anIndex)
{
    // Also drops a queued play, so a stop that comes before FinishInit cancels a play asked for
    // earlier.
    myWaitingPlays.erase(std::remove(myWaitingPlays.begin(), myWaitingPlays.end(), anIndex), myWaitingPlays.end());
    if (anIndex < myClips.size())
        myClips[anIndex]->Stop(true);
}

void Sound::SetClipVolume(size_t anIndex, float aVolume)
{
    if (anIndex < myClips.size())
        myClips[anIndex]->SetVolume(aVolume);
}

void Sound::PlayIntroVideoSound() { PlayClip(IntroVideo); }
void Sound::PlayOutroVideoSound() { PlayClip(OutroVideo); }
void Sound::StopIntroVideoSound() { StopClip(IntroVideo); }
void Sound::StopOutroVideoSound() { StopClip(OutroVideo); }

void Sound::StopMusic()
{
    for (size_t clip : kStoppedWithMusic)
        StopClip(clip);
}

void Sound::PlayLevelMusic(const char* aLevelPath)
{
    StopMusic();
    // A null path, or a path Levels::Find does not know, falls through to the main theme.
    const Levels::Level* level = aLevelPath != nullptr ? Levels::Find(aLevelPath) : nullptr;
    size_t track = MainTheme;
    if (level != nullptr)
    {
        switch (level->myMusic)
        {
        case Levels::Music::Level1Theme: track = Level1Music; break;
        case Levels::Music::Level2Theme: track = Level2Music; break;
        case Levels::Music::Level3Theme: track = Level3Music; break;
        // A boss level plays only the boss loop, at volume 0, and returns before the enemy loops
        // start; UpdateBossVolume raises it later.
        case Levels::Music::BossLoopOnly:
            // Silent until the player nears.
            PlayClip(EnemyBoss);
            SetClipVolume(EnemyBoss, 0.0f);
            return;
        }
    }

    PlayClip(track);
    // Level themes start the blob and hands loops muted; UpdateEnemyVolumes then sets each loop's
    // level from the enemy's distance.
    if (track != MainTheme)
    {
        PlayClip(EnemyBlob);
        PlayClip(EnemyHands);
        SetClipVolume(EnemyBlob, 0.0f);
        SetClipVolume(EnemyHands, 0.0f);
    }
}

void Sound::ApplyMusicVolume()
{
    // While muted, only the stored volume changes; unmuting applies it.
    if (myMuted)
        return;
    for (size_t clip : kMusicClips)
        SetClipVolume(clip, myMusicVolume);
}

void Sound::ApplySfxVolume()
{
    if (myMuted)
        return;
    // Indices 7 to 28: the menu click and every one-shot effect, plus the footsteps. The enemy and
    // boss loops are left to the distance and boss updates.
    for (size_t clip = MenuSelect; clip <= PressButton; ++clip)
        SetClipVolume(clip, mySfxVolume);
    SetClipVolume(Footsteps, mySfxVolume);
}

void Sound::UpdateBossVolume(float aPlayerX)
{
    float volume;
    // For example, with effects volume 0.5, x = 6250 gives 1250 / 2500 * 0.5 * 2 = 0.5, and x 7500
    // or more gives 1.0.
    if (aPlayerX < 5000.0f)
        volume = 0.0f;
    else if (aPlayerX < 7500.0f)
        volume = (aPlayerX - 5000.0f) / 2500.0f * mySfxVolume * 2.0f;
    else
        volume = 2.0f * mySfxVolume;
    SetClipVolume(EnemyBoss, volume);
}

void Sound::UpdateEnemyVolume(size_t aClip, float aNone, float aDistanceSquared)
{
    // Checked before mute, so a missing enemy's loop goes silent even while muted; while muted, a
    // present enemy's loop keeps the 0 that muting set.
    if (aDistanceSquared == aNone)
    {
        SetClipVolume(aClip, 0.0f);
        return;
    }
    if (myMuted)
        return;
    // The thresholds are squared distances: 40000 = 200² and 2890000 = 1700².
    if (aDistanceSquared < myNearDistanceSquared)
        SetClipVolume(aClip, mySfxVolume);
    else if (aDistanceSquared < myFarDistanceSquared)
        SetClipVolume(aClip, InverseLerp(myFarDistanceSquared, myNearDistanceSquared, aDistanceSquared) * mySfxVolume);
    else
        SetClipVolume(aClip, 0.0f);
}

void Sound::UpdateEnemyVolumes(const float& aNone, const float& aBlobDistanceSquared, const float& aHandsDistanceSquared)
{
    UpdateEnemyVolume(EnemyBlob, aNone, aBlobDistanceSquared);
    UpdateEnemyVolume(EnemyHands, aNone, aHandsDistanceSquared);
}

float Sound::InverseLerp(float aStart, float aEnd, float aValue)
{
    // Debug builds stop on an empty range; other builds return 0 instead of dividing by zero.
    KILN_ASSERT(aStart != aEnd);
    if (aStart == aEnd)
        return 0.0f;
    return (aValue - aStart) / (aEnd - aStart);
}

void Sound::Receive(const Message& aMessage)
{
    switch (aMessage.type)
    {
    case MessageType::UpgradeGranted: PlayClip(PowerUp); break;
    case MessageType::NpcTalk:
        // Cycles through the six voices: talks one to six play clips 16 to 21, and the seventh
        // plays clip 16 again.
        PlayClip(FirstNpcVoice + static_cast<size_t>(myNpcVoiceIndex));
        myNpcVoiceIndex = (myNpcVoiceIndex + 1) % kNpcVoiceCount;
        break;
    case MessageType::CheckpointReached: PlayClip(Checkpoint); break;
    case MessageType::WallBroken: PlayClip(BreakableWall); break;
    case MessageType::PotBroken: PlayClip(PotBreaking); break;
    case MessageType::Dash: PlayClip(Dash); break;
    case MessageType::Jump: PlayClip(Jump); break;
    case MessageType::Land: PlayClip(Landing); break;
    case MessageType::DoubleJump: PlayClip(DoubleJump); break;
    case MessageType::EnemyDied: PlayClip(EnemyDeath); break;
    case MessageType::LevelExit: PlayClip(Exit); break;
    case MessageType::DoorOpened:
        // Opening a door plays both the gate and the button clip.
        PlayClip(OpenGate);
        PlayClip(PressButton);
        break;
    case MessageType::PlayerDied: PlayClip(PlayerDeath); break;
    case MessageType::PlayerHurt: PlayClip(PlayerHurt); break;
    case MessageType::PlayerHealed: PlayClip(PlayerHealing); break;
    case MessageType::FootstepsStart: PlayClip(Footsteps); break;
    case MessageType::FootstepsStop: StopClip(Footsteps); break;
    case MessageType::MenuSelect: PlayClip(MenuSelect); break;
    case MessageType::StopMusic: StopMusic(); break;
    case MessageType::MainTheme:
        // Stopped first so the main theme never plays over level music or enemy loops.
        StopMusic();
        PlayClip(MainTheme);
        break;
    case MessageType::LevelMusic: PlayLevelMusic(aMessage.text); break;
    // Same pattern as a level theme: the chase track, with both enemy loops started silent for the
    // distance updates.
    case MessageType::ChaseMusic:
        StopMusic();
        PlayClip(ChaseMusic);
        PlayClip(EnemyBlob);
        PlayClip(EnemyHands);
        SetClipVolume(EnemyBlob, 0.0f);
        SetClipVolume(EnemyHands, 0.0f);
        break;
    case MessageType::ToggleMute:
        if (!myMuted)
        {
            myMuted = true;
            // Silences every loaded clip, the enemy and boss loops included. Unmuting restores
            // only the music and effects groups, so those loops stay silent until their next
            // distance or boss update.
            for (size_t clip = 0; clip < myClips.size(); ++clip)
                SetClipVolume(clip, 0.0f);
        }
        else
        {
            myMuted = false;
            ApplyMusicVolume();
            ApplySfxVolume();
        }
        break;
    case MessageType::MusicVolume:
        // The value is clamped to [0, 1] before it is stored and applied.
        myMusicVolume = ClampVolume(aMessage.value);
        ApplyMusicVolume();
        break;
    case MessageType::SfxVolume:
        mySfxVolume = ClampVolume(aMessage.value);
        ApplySfxVolume();
        break;
    case MessageType::IntroLogoSound: PlayClip(IntroLogo); break;
    case MessageType::IntroTeamSound: PlayClip(IntroTeam); break;
    // Other message types are ignored.
    default: break;
    }
}
