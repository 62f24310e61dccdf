/*
 * Plays a film into a GPU texture, driven by the game's clock through a VideoPlayer. Init opens
 * the player and decodes one picture to learn its size. It then makes two zero-cleared textures
 * whose sides are that size rounded up to powers of two. Update adds elapsed seconds, and
 * RunFrameLoop decodes and uploads one picture per whole frame period into the texture not shown,
 * after which the two swap. Refuse and NoteDamage share myDamageNamed, so a film gets at most one
 * line on stderr.
 */
#include "forge/video/Video.h"

#include "forge/graphics/DX11.h"
#include "forge/settings/Settings.h"
#include "forge/video/VideoPlayer.h"

#include "Platform/gpu/Context.h"
#include "Platform/gpu/Device.h"
#include "Platform/runtime/Paths.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Kiln
{
    Video::Video() = default;

    Video::~Video()
    {
        // The Texture holding a copy of the shown view goes first, and the player is closed before
        // the GPU textures and views are released.
        myFrameTexture.reset();
        if (myPlayer)
        {
            myPlayer->Close();
            myPlayer.reset();
        }
        myTexture.reset();
        myView.reset();
        myBackTexture.reset();
        myBackView.reset();
    }

    // Returning false lets each failing step of Init end with return Refuse(...). The player made
    // by Init is kept, so a later Init on this object still returns false at its first check.
    bool Video::Refuse(const std::string& aReason)
    {
        // Nothing of it plays, so nothing more is said of it either.
        myDamageNamed = true;
        std::fprintf(stderr, "Film \"%s\" cannot be played (%s); it is skipped\n", myName.c_str(), aReason.c_str());
        return false;
    }

    void Video::NoteDamage()
    {
        // Needs myPlayer. Once a line has been printed, here or by Refuse, further reasons are
        // left with the player.
        if (myDamageNamed)
            return;
        const std::string reason = myPlayer->TakeFfmpegReason();
        if (reason.empty())
            return;
        myDamageNamed = true;
        std::fprintf(stderr, "Film \"%s\" has damaged frames (FFmpeg: %s); it plays on\n", myName.c_str(), reason.c_str());
    }

    bool Video::Init(const char* aPath, bool aWithAudio, const char* aName)
    {
        if (myPlayer)
        {
            return false;
        }
        myName = aName != nullptr ? aName : aPath != nullptr ? aPath : "";
        myPlayer = std::make_unique<VideoPlayer>();
        const std::int32_t opened = myPlayer->Open(aPath, aWithAudio);
        if (opened == VideoPlayer::OpenFailure || opened == VideoPlayer::OpenFileMissing)
        {
            return Refuse(myPlayer->GetProblem());
        }

        // The size is read from a decoded picture: GetFrameWidth and GetFrameHeight give 0 until
        // the player has completed one.
        myPlayer->DecodeNextFrame();
        myWidth = myPlayer->GetFrameWidth();
        myHeight = myPlayer->GetFrameHeight();
        // A stream without a single decodable picture has nothing to show, and a texture
        // of no size cannot be made.
        if (myWidth == 0 || myHeight == 0)
        {
            const std::string said = myPlayer->TakeFfmpegReason();
            return Refuse(said.empty() ? std::string("no picture in it decodes") : "no picture in it decodes; FFmpeg: " + said);
        }
        // A 640 x 360 film gets a 1024 x 512 texture, with the picture in its top-left corner.
        myTextureWidth = std::bit_ceil(myWidth);
        myTextureHeight = std::bit_ceil(myHeight);

        if (!myView)
        {
            if (DX11::Device == nullptr)
            {
                return Refuse("there is no graphics device");
            }
            Plat::Gpu::Texture2DDesc desc;
            desc.width = myTextureWidth;
            desc.height = myTextureHeight;
            desc.mipLevels = 1;
            desc.arraySize = 1;
            desc.format = Plat::Gpu::Format::R8G8B8A8_UNORM_SRGB;
            desc.sampleDesc.count = 1;
            desc.usage = Plat::Gpu::Usage::Default;
            desc.bindFlags = Plat::Gpu::Bind::ShaderResource;
            // Cleared once: only the picture's corner is written afterwards, so the margin
            // stays black and clear, and nothing stale shows before the first frame.
            const std::vector<std::uint8_t> clear(static_cast<std::size_t>(myTextureWidth) * myTextureHeight * 4u, 0);
            Plat::Gpu::SubresourceData initial;
            initial.sysMem = clear.data();
            initial.sysMemPitch = myTextureWidth * 4u;
            myTexture = DX11::Device->CreateTexture2D(desc, &initial);
            myBackTexture = DX11::Device->CreateTexture2D(desc, &initial);
            // Either texture failing drops both, so the pair exists whole or not at all.
            if (!myTexture || !myBackTexture)
            {
                myTexture.reset();
                myBackTexture.reset();
                return Refuse("its frame texture cannot be made");
            }
            myView = DX11::Device->CreateShaderResourceView(myTexture.get());
            myBackView = DX11::Device->CreateShaderResourceView(myBackTexture.get());
            if (!myView || !myBackView)
            {
                myView.reset();
                myBackView.reset();
                myTexture.reset();
                myBackTexture.reset();
                return Refuse("its frame texture cannot be made");
            }
            myFrameTexture = std::make_unique<Texture>(myView);
            // Sized to the picture, not the texture: 640 x 360 x 4 = 921600 bytes in the example
            // above.
            myPicture.assign(static_cast<std::size_t>(myWidth) * myHeight * 4u, 0);
        }

        myStatus = Ready;

        // Uploads a frame only for a frame period of at most 0.0001 s.
        const bool wasPlaying = myPlaying;
        myPlaying = true;
        // At 25 frames per second the period is 0.04 s, so this loop uploads nothing and the
        // texture stays clear until Update accumulates a period.
        myTime = 0.0001f;
        RunFrameLoop();
        myTime = 0.0f;
        // Init itself does not start playback; myTime is back at zero.
        myPlaying = wasPlaying;
        NoteDamage();
        return true;
    }

    bool Video::InitAsset(const char* aRelativePath, bool aWithAudio)
    {
        std::string path = Settings::ResolveAssetPath(aRelativePath);
        // Found nowhere: what is where the game keeps it says why.
        if (path.empty() && !Settings::GameAssetsPath().empty())
            path = Plat::Runtime::ResolveCase(Settings::GameAssetsPath() / Plat::Runtime::ToPortableSeparators(aRelativePath)).string();
        // The relative path, not the resolved one, names the film in stderr lines.
        return Init(path.c_str(), aWithAudio, aRelativePath);
    }

    void Video::Play(bool aLoop)
    {
        // Status is left as it is; Play after Stop or Ended only sets the flags that Update and
        // RunFrameLoop read.
        myPlaying = true;
        myLoop = aLoop;
    }

    void Video::Stop()
    {
        // myTime keeps what it has accumulated, and the texture keeps the last uploaded picture.
        myStatus = Stopped;
        myPlaying = false;
        if (myPlayer)
        {
            myPlayer->SeekToStart();
        }
    }

    void Video::Update(float aSeconds)
    {
        // Before Play or without a player, time does not accumulate.
        if (!myPlaying || !myPlayer)
        {
            return;
        }
        myTime += aSeconds;
        RunFrameLoop();
    }

    bool Video::UploadFrame()
    {
        // False here breaks RunFrameLoop with the period unspent.
        if (DX11::Context == nullptr || !myBackTexture)
        {
            return false;
        }
        // The picture area only: the conversion writes no margin and the upload moves only
        // the picture's texels.
        if (myPlayer->ConvertFrame(myPicture.data(), myWidth, myHeight, myWidth * 4u))
        {
            Plat::Gpu::Box box;
            box.right = myWidth;
            box.bottom = myHeight;
            DX11::Context->UpdateSubresource(myBackTexture.get(), 0, &box, myPicture.data(), myWidth * 4u, 0);
            std::swap(myTexture, myBackTexture);
            std::swap(myView, myBackView);
            myFrameTexture->SetShaderResourceView(myView);
        }
        // True even when ConvertFrame had no picture to give and nothing was uploaded, so
        // RunFrameLoop still spends the period. ConvertFrame gets the picture's own width and a
        // pitch of width x 4, so it converts straight into myPicture.
        return true;
    }

    void Video::RunFrameLoop()
    {
        double fps = myPlayer->GetFrameRate();
        // Without a rate the period would be 0 and the loop would never end.
        if (!std::isfinite(fps) || fps <= 0.0)
        {
            fps = FallbackFrameRate;
        }
        const double period = 1.0 / fps;
        // At 25 fps with myTime 0.1, the body runs twice and 0.02 s is left for the next Update.
        while (static_cast<double>(myTime) >= period)
        {
            // Without textures the period is still consumed, so time does not pile up.
            if (myTexture && myView)
            {
                const std::int32_t decoded = myPlayer->DecodeNextFrame();
                NoteDamage();
                if (decoded < 0)
                {
                    // Without looping, myPlaying stays true, and each later period decodes nothing
                    // new and uploads again the last picture the player holds.
                    myStatus = Ended;
                    if (myLoop)
                    {
                        myPlaying = true;
                        // With looping, Rewind seeks back and flushes the decoders, and the next
                        // period decodes from the start.
                        myPlayer->Rewind();
                    }
                }
                if (!UploadFrame())
                {
                    break;
                }
            }
            myTime = static_cast<float>(static_cast<double>(myTime) - period);
        }
    }
}
