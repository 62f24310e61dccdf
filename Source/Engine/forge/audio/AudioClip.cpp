/*
 * Forwards each clip's calls to the shared sound output. Init creates the output when needed and
 * keeps the sample handle that Load returns. Play, SetVolume and Stop only look the output up, and
 * they do nothing without one or while the handle is still -1.
 */
#include "forge/audio/AudioClip.h"

#include "forge/audio/AudioOut.h"
#include "forge/settings/Settings.h"

namespace Kiln
{
    void AudioClip::Init(const char* aPath, bool aLoop)
    {
        AudioOut& out = AudioOut::GetOrCreateInstance();
        // A null path is resolved as an empty one rather than dereferenced.
        const std::string resolved = Settings::ResolveAssetPath(aPath ? aPath : "");
        mySample = out.Load(resolved, aLoop);
    }

    bool AudioClip::Play()
    {
        AudioOut* out = AudioOut::GetInstance();
        if (mySample == -1 || !out)
            return false;
        return out->Play(mySample, &myChannel, myVolume);
    }

    void AudioClip::SetVolume(float aVolume)
    {
        myVolume = aVolume;
        if (AudioOut* out = AudioOut::GetInstance(); out && mySample != -1)
            out->SetVolume(&myChannel, aVolume);
    }

    void AudioClip::Stop(bool anImmediately)
    {
        if (AudioOut* out = AudioOut::GetInstance(); out && mySample != -1)
            out->Stop(mySample, anImmediately);
    }
}
