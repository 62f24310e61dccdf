/*
 * Plays one video with its soundtrack for a fixed countdown, then hands the game a new state. Init
 * opens the video, places and sizes the frame sprite from the render size, starts playback and
 * sets the countdown. Each UpdateIntro or UpdateOutro call advances the video and the countdown,
 * and writes the next state once the countdown drops below 0. Skip sets the countdown to 0 so that
 * the next update ends the film. Render draws the frame unless it is hidden.
 */
#include "Cutscene.h"

#include "Message.h"
#include "PostMaster.h"
#include "Sound.h"
#include "SpriteRecord.h"

#include "forge/engine/Engine.h"
#include "forge/video/Video.h"

// Where and for how long a film is shown: its countdown in seconds, a position given as fractions
// of the render size, the sprite pivot and the drawn height.
struct Cutscene::Layout
{
    float countdown;
    Kiln::Vector2f position;   // in units of the render size
    Kiln::Vector2f pivot;
    float heightOfWidth;       // drawn height of the video as a share of W; 0: the full height H
};

namespace
{
    // The intro is drawn W x W/2 across the middle of the screen, the outro W x H.
    constexpr float IntroSeconds = 38.0f;
    constexpr float OutroSeconds = 85.0f;
}

Cutscene::~Cutscene() = default;

void Cutscene::InitIntro()
{
    // Example on a 1920 x 1080 render: the position is (0, 540) with pivot (0, 0.5), and the drawn
    // height is 0.5 x 1920 = 960.
    if (Init("video/VID_Intro.mp4", Layout{IntroSeconds, {0.0f, 0.5f}, {0.0f, 0.5f}, 0.5f}))
        Sound::GetInstance().PlayIntroVideoSound();
}

void Cutscene::InitOutro()
{
    // Position (0, H) with pivot (0, 0); a heightOfWidth of 0 draws the film at the full height H.
    if (Init("video/VID_Outro.mp4", Layout{OutroSeconds, {0.0f, 1.0f}, {0.0f, 0.0f}, 0.0f}))
        Sound::GetInstance().PlayOutroVideoSound();
}

bool Cutscene::Init(const char* aVideoPath, const Layout& aLayout)
{
    Kiln::Engine* engine = Kiln::Engine::GetInstance();
    // Without an engine the render size is 0 x 0, so the frame is sized and placed at zero.
    const Kiln::Vector2<uint32_t> renderSize = engine ? engine->GetRenderSize() : Kiln::Vector2<uint32_t>{0, 0};
    const float w = static_cast<float>(renderSize.x);
    const float h = static_cast<float>(renderSize.y);

    myVideo = std::make_shared<Kiln::Video>();
    myFrameInstance = Kiln::Sprite2DInstanceData{};
    myFrameInstance.myPosition = {aLayout.position.x * w, aLayout.position.y * h};
    myFrameInstance.myPivot = aLayout.pivot;
    myCountdown = aLayout.countdown;
    // The frame sprite is reset before this check, so its hidden flag below applies to a fresh
    // sprite. A countdown of 0 ends the film at the first update with a positive delta.
    if (!myVideo->InitAsset(aVideoPath, false))
    {
        // A film that cannot be played (its line says why) is skipped, soundtrack and all.
        myFrameInstance.myIsHidden = true;
        myCountdown = 0.0f;
        return false;
    }
    const float vw = static_cast<float>(myVideo->GetWidth());
    const float vh = static_cast<float>(myVideo->GetHeight());
    const float drawnHeight = aLayout.heightOfWidth > 0.0f ? w * aLayout.heightOfWidth : h;
    // The video's own vw x vh pixels span w x drawnHeight, and the rest of the texture scales with
    // them. Example: vw 1280, texture width 2048, w 1920 gives a width of 1.5 x 2048 = 3072.
    myFrameInstance.mySize = {w / vw * static_cast<float>(myVideo->GetTextureWidth()),
                              drawnHeight / vh * static_cast<float>(myVideo->GetTextureHeight())};
    myFrameSharedData.myTextures[0] = myVideo->GetTexture();
    myVideo->Play(false);
    return true;
}

void Cutscene::Update(float aDeltaTime)
{
    if (myVideo)
        myVideo->Update(aDeltaTime);
    myCountdown -= aDeltaTime;
}

void Cutscene::UpdateIntro(float aDeltaTime, State& aState)
{
    Update(aDeltaTime);
    // The test is strict: a countdown of exactly 0 lasts one more update.
    if (myCountdown < 0.0f)
    {
        aState = State::Playing;
        if (myVideo)
            myVideo->Stop();
    }
}

void Cutscene::UpdateOutro(float aDeltaTime, State& aState)
{
    Update(aDeltaTime);
    if (myCountdown < 0.0f)
    {
        aState = State::MainMenu;
        if (myVideo)
            myVideo->Stop();
        // Leaving the outro also restarts the main theme through the post master.
        Message message;
        message.type = MessageType::MainTheme;
        PostMaster::GetInstance().SendMessage(message);
    }
}

bool Cutscene::Skip(const InputEvent& anEvent)
{
    // The value of the event is not read, so both a press and a release of Pause skip the film.
    if (anEvent.action != Action::Pause)
        return false;
    myCountdown = 0.0f;
    if (myVideo)
        myVideo->Stop();
    return true;
}

void Cutscene::OnInputIntro(const InputEvent& anEvent)
{
    if (Skip(anEvent))
        Sound::GetInstance().StopIntroVideoSound();
}

void Cutscene::OnInputOutro(const InputEvent& anEvent)
{
    if (Skip(anEvent))
        Sound::GetInstance().StopOutroVideoSound();
}

void Cutscene::Render()
{
    // A film that failed to open stays hidden and draws nothing.
    if (!myFrameInstance.myIsHidden)
        DrawSpriteRecord(myFrameSharedData, myFrameInstance);
}
