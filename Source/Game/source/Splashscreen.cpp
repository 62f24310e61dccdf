/*
 * Runs the start-up screen: Init lays out the logo and the film frame for the render size and
 * starts reading the logo on a worker, and Update runs two countdowns that switch from logo to
 * film and then to the main menu. Update sends the two intro jingles over PostMaster, and Render
 * draws whichever picture the logo clock picks. If the film cannot be opened, its frame is hidden,
 * but the clocks and the state change run as usual.
 */
#include "Splashscreen.h"

#include "Message.h"
#include "PostMaster.h"
#include "SpriteRecord.h"

#include "forge/engine/Engine.h"
#include "forge/texture/TextureManager.h"
#include "forge/video/Video.h"

Splashscreen::~Splashscreen() = default;

void Splashscreen::Init()
{
    Kiln::Engine* engine = Kiln::Engine::GetInstance();
    // Without an engine the render size is 0 by 0, so every size and position below becomes 0.
    const Kiln::Vector2<uint32_t> renderSize = engine ? engine->GetRenderSize() : Kiln::Vector2<uint32_t>{0, 0};
    const float w = static_cast<float>(renderSize.x);
    const float h = static_cast<float>(renderSize.y);

    // The logo is read and made on a worker (from the engine's start, as Go asks) while the
    // film opens here.
    Kiln::TextureManager* textures = engine ? engine->GetTextureManager() : nullptr;
    if (textures)
    {
        textures->MakePrefetchedOnWorkers();
        textures->PrefetchTextures({LOGO_PATH}, Kiln::TextureSrgbMode::ForceSrgb);
    }
    myLogoInstance.myPosition = {w / 2.0f, h / 2.0f};
    myLogoInstance.myPivot = {0.5f, 0.5f};
    // Square, as wide as the screen, centred on the screen's middle by its centre pivot.
    myLogoInstance.mySize = {w, w};
    myLogoInstance.myColor = {1.0f, 1.0f, 1.0f, 1.0f};

    myVideo = std::make_shared<Kiln::Video>();
    myFrameInstance.myPosition = {0.0f, h / 2.0f};
    myFrameInstance.myPivot = {0.0f, 0.25f};
    if (myVideo->InitAsset(FILM_PATH, false))
    {
        const float vw = static_cast<float>(myVideo->GetWidth());
        const float vh = static_cast<float>(myVideo->GetHeight());
        // The texture can be larger than the video picture, so it is scaled by the same factors:
        // the picture's width fills the screen and its height is half the screen's width. For
        // example, w = 1920 with a 1920 by 1080 video gives a 960-unit-tall picture.
        myFrameInstance.mySize = {w / vw * static_cast<float>(myVideo->GetTextureWidth()),
                                  (w / 2.0f) / vh * static_cast<float>(myVideo->GetTextureHeight())};
        myFrameSharedData.myTextures[0] = myVideo->GetTexture();
    }
    else
    {
        // Nothing to show (the film named why in its line): the screen stays dark while the
        // clocks run as usual.
        myFrameInstance.myIsHidden = true;
    }

    // Asked for after the film has opened, so the worker's read overlaps that work.
    if (textures)
        myLogoSharedData.myTextures[0] = textures->GetTexture(LOGO_PATH, Kiln::TextureSrgbMode::ForceSrgb);

    // Resets every clock, so a later Init plays the whole sequence again.
    myStarted = false;
    myVideoStarted = false;
    myLogoTime = 3.5f;
    myTotalTime = 9.5f;
}

void Splashscreen::Update(float aDeltaTime, State& aState)
{
    if (!myStarted)
    {
        myStarted = true;
        PostMaster::Send(MessageType::IntroLogoSound);
    }
    else
    {
        // Both clocks count from the second call, so the delta passed to the first call is never
        // counted.
        myLogoTime -= aDeltaTime;
        myTotalTime -= aDeltaTime;
    }

    // Happens once, 3.5 s in: the team jingle and the film start together, leaving the film about
    // 6 s before the 9.5 s total runs out.
    if (!myVideoStarted && myLogoTime < 0.0f)
    {
        myVideoStarted = true;
        PostMaster::Send(MessageType::IntroTeamSound);
        if (myVideo)
            myVideo->Play(false);
    }
    if (myVideoStarted && myVideo)
        myVideo->Update(aDeltaTime);

    // Once the total runs out, every later call writes MainMenu again and stops the video again.
    if (myTotalTime < 0.0f)
    {
        aState = State::MainMenu;
        if (myVideo)
            myVideo->Stop();
    }
}

void Splashscreen::Render()
{
    // The logo is drawn while its clock is above 0; after that the film frame is drawn, unless it
    // was hidden.
    if (myLogoTime > 0.0f)
        DrawSpriteRecord(myLogoSharedData, myLogoInstance);
    else if (!myFrameInstance.myIsHidden)
        DrawSpriteRecord(myFrameSharedData, myFrameInstance);
}
