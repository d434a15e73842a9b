#include "Runtime/Audio/AudioClip.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"

SampleClip::~SampleClip()
{
    ReleaseSound();
}

void SampleClip::ReleaseSound()
{
    const bool hadSound = m_SoundHandle.IsValid();
    m_SoundHandle.Release();
    AudioManager* manager = GetAudioManagerOrNull();
    if (hadSound && manager && !m_Resource.m_Source.empty())
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->UnloadClip(*this);
}

void SampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    if (m_SoundHandle.IsValid() && m_SoundHandle == handle)
        m_SoundHandle.Release();
}

uint32_t SampleClip::GetChannelFlags() const
{
    const bool streams = (CalculateMode() & audiokit::kCreateStream) != 0;
    return streams || (m_IsTrackerFormat && m_LoadType == 1) ? uint32_t(SoundHandle::kInstancePerChannel) : 0u;
}

int SampleClip::GetEffectiveLoadType() const
{
    int loadType = m_LoadType;
    if (m_Channels >= 3)
    {
        if (m_CompressionFormat != 0 && loadType == 1)
            loadType = 2;
    }
    else if (m_Length < 0.5f && loadType == 2)
        loadType = 1;
    return loadType;
}

uint32_t SampleClip::CalculateMode() const
{
    uint32_t mode = audiokit::kLoopNormal | audiokit::k3D;
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    mode |= hardware ? 0x20u : uint32_t(audiokit::kSoftware);
    if (m_IsTrackerFormat)
    {
        mode |= 0x4000;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will therefore block the system. Consider "
                              "changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= audiokit::kNonBlocking;
    switch (GetEffectiveLoadType())
    {
    case 0: mode |= audiokit::kCreateSample; break;
    case 1: mode |= audiokit::kCreateCompressedSample; break;
    case 2: mode |= audiokit::kCreateStream; break;
    default: break;
    }
    return mode;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || manager->IsAudioDisabled())
        return SoundHandle::kUnloaded;
    return m_SoundHandle.GetLoadState();
}

void SampleClip::CreateSoundHandle()
{
    AudioManager* manager = GetAudioManagerOrNull();
    SoundManager* sounds = manager && manager->GetAudioSystem() ? manager->GetSoundManager() : nullptr;
    if (!sounds || m_Resource.m_Source.empty() || m_SoundHandle.IsValid())
        return;
    m_SoundHandle = sounds->GetHandle(m_Resource, m_SubsoundIndex, CalculateMode(), GetChannelFlags(), this, false);
}

SoundChannel SampleClip::CreateChannel(bool paused)
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || !manager->GetAudioSystem())
        return SoundChannel();
    if (!m_SoundHandle.IsValid())
        CreateSoundHandle();
    return m_SoundHandle.CreateChannel(paused);
}

bool SampleClip::LoadAudioData()
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || !manager->GetAudioSystem())
        return true;
    CreateSoundHandle();
    if (!m_PreloadAudioData)
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->RegisterModifiedClip(*this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || !manager->GetAudioSystem())
        return true;
    const SoundHandle::LoadState state = m_SoundHandle.GetLoadState();
    if (state == SoundHandle::kLoadingBase || state == SoundHandle::kLoadingSubSound)
        WarningStringObject(FormatString("Unloading the audio data of '%s' while it is still loading", GetName()).c_str(), GetInstanceID());
    m_SoundHandle.Release();
    if (SoundManager* sounds = manager->GetSoundManager())
    {
        sounds->UnloadClip(*this);
        if (m_PreloadAudioData)
            sounds->RegisterModifiedClip(*this);
    }
    return true;
}

template <class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(SampleClip)

void AudioClip::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_PreloadAudioData && GetEffectiveLoadType() != 2)
        CreateSoundHandle();
}

void AudioClip::CleanupBeforeDestroy()
{
    ReleaseSound();
    Super::CleanupBeforeDestroy();
}

int AudioClip::GetAudioTypeFromExtension(const char* text)
{
    std::string ext = text ? text : "";
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (ext == "ogg")
        return kOggVorbis;
    if (ext == "mp2" || ext == "mp3")
        return kMPEG;
    if (ext == "wav")
        return kWAV;
    if (ext == "it")
        return kIT;
    if (ext == "xm")
        return kXM;
    if (ext == "s3m")
        return kS3M;
    if (ext == "mod")
        return kMOD;
    return kUnknownType;
}

bool AudioClip::IsStreamableURL(const char* url)
{
    const std::string u = url ? url : "";
    const size_t slash = u.rfind('/');
    const size_t dot = u.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const int type = GetAudioTypeFromExtension(u.c_str() + dot + 1);
    return type != kUnknownType && type != kOggVorbis;
}

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
}
ORVAN_IMPLEMENT_SERIALIZE(AudioClip)
