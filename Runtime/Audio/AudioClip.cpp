/*
 * Turns clip data into playable sounds and lets go of them again. The data comes from a serialized
 * resource, a download or samples generated by code, and CreateSoundHandle picks the path that
 * fits. All paths fill the same m_SoundHandle, which the load state, channel and unload methods
 * then use; once it is valid, further create calls do nothing. Creation may be put off, for
 * instance until a download is complete, so CreateChannel and LoadAudioData try it again. Without
 * an audio manager and its audio system no sound is made.
 */
#include "Runtime/Audio/AudioClip.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioBindings.h"
#include "Runtime/Audio/AudioDownloadStream.h"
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
    // Validity has to be read before the handle is released. The sound manager is told only about
    // clips with a resource path, as those are the ones whose sound came from GetHandle.
    const bool hadSound = m_SoundHandle.IsValid();
    m_SoundHandle.Release();
    AudioManager* manager = GetAudioManagerOrNull();
    if (hadSound && manager && !m_Resource.m_Source.empty())
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->UnloadClip(*this);
}

// Lets go of the sound only while the clip still holds the one given; a clip that has since taken
// another sound keeps it.
void SampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    if (m_SoundHandle.IsValid() && m_SoundHandle == handle)
        m_SoundHandle.Release();
}

uint32_t SampleClip::GetChannelFlags() const
{
    // Streams get a separate instance per channel, and so do tracker clips of load type 1. The
    // stream test uses the effective load type: a stereo clip of type 2 lasting 10 seconds gets
    // the flag, while one of 0.3 seconds is treated as type 1 and gets 0 unless it is a tracker
    // clip.
    const bool streams = (CalculateMode() & audiokit::kCreateStream) != 0;
    return streams || (m_IsTrackerFormat && m_LoadType == 1) ? uint32_t(SoundHandle::kInstancePerChannel) : 0u;
}

int SampleClip::GetEffectiveLoadType() const
{
    // The serialized type is adjusted, not changed. With three or more channels, type 1 becomes 2
    // if the compression format isn't 0: six channels, format 1, type 1 gives 2. With one or two
    // channels, type 2 becomes 1 below half a second: 0.3 seconds gives 1, exactly 0.5 stays 2.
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
    // These three formats take one flag and all others kSoftware, so a mode carries one or the
    // other, not both.
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    mode |= hardware ? 0x20u : uint32_t(audiokit::kSoftware);
    // Tracker clips don't get kNonBlocking even when background loading is asked for; they log the
    // error and load while the caller waits.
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
    // The effective type decides here, not m_LoadType. A value outside 0 to 2 adds no creation
    // flag.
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
    // Disabled audio reports kUnloaded whatever the handle holds.
    if (!manager || manager->IsAudioDisabled())
        return SoundHandle::kUnloaded;
    return m_SoundHandle.GetLoadState();
}

void SampleClip::CreateSoundHandle()
{
    AudioManager* manager = GetAudioManagerOrNull();
    SoundManager* sounds = manager && manager->GetAudioSystem() ? manager->GetSoundManager() : nullptr;
    // An existing handle is kept, so calling this repeatedly is harmless. An empty source means
    // there is no resource to open.
    if (!sounds || m_Resource.m_Source.empty() || m_SoundHandle.IsValid())
        return;
    m_SoundHandle = sounds->GetHandle(m_Resource, m_SubsoundIndex, CalculateMode(), GetChannelFlags(), this, false);
}

SoundChannel SampleClip::CreateChannel(bool paused)
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || !manager->GetAudioSystem())
        return SoundChannel();
    // A clip that was not preloaded, or whose sound could not be made earlier, gets its sound on
    // the first request for a channel.
    if (!m_SoundHandle.IsValid())
        CreateSoundHandle();
    return m_SoundHandle.CreateChannel(paused);
}

bool SampleClip::LoadAudioData()
{
    AudioManager* manager = GetAudioManagerOrNull();
    // True here doesn't mean that data was loaded: it is returned without an audio system too, and
    // GetLoadState tells the actual state.
    if (!manager || !manager->GetAudioSystem())
        return true;
    CreateSoundHandle();
    // Loading departs from the serialized setting only when the clip isn't preloaded, so only then
    // is it registered as modified. UnloadAudioData does the reverse for preloaded clips.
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
    // This only warns; the unload goes ahead even in the middle of a load.
    if (state == SoundHandle::kLoadingBase || state == SoundHandle::kLoadingSubSound)
        WarningStringObject(FormatString("Unloading the audio data of '%s' while it is still loading", GetName()).c_str(), GetInstanceID());
    // The clip drops its own handle before the sound manager unloads it, the same order as in
    // ReleaseSound.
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
    // Writes no fields of its own; the clip settings used above are transferred by
    // AudioClip::Transfer.
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(SampleClip)

void AudioClip::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Streams are left out of preloading: their sound is made when a channel or an explicit load
    // asks for it.
    if (m_PreloadAudioData && GetEffectiveLoadType() != 2)
        CreateSoundHandle();
}

void AudioClip::CleanupBeforeDestroy()
{
    // The sound must go before the stream data, because a streaming sound was opened on the
    // download that the stream data keeps alive.
    ReleaseSound();
    m_StreamData.reset();
    Super::CleanupBeforeDestroy();
}

AudioClip::~AudioClip() = default;

AudioClip::LegacyData::~LegacyData()
{
    // Pairs with the Retain in InitStream.
    if (download)
        download->Release();
}

// Checks the type and takes a reference to the download before trying to make the sound. True
// means the source was accepted, not that a sound exists: LoadSound may still be waiting or may
// have logged an error. Every refusal comes before the Retain, so a refused download is not held.
bool AudioClip::InitStream(IWWWStream* download, const char* url, bool stream, bool compressed, int audioType)
{
    if (!download)
        return false;
    if (!m_StreamData)
        m_StreamData.reset(new LegacyData());
    const std::string u = url ? url : "";
    const size_t slash = u.rfind('/');
    size_t dot = u.rfind('.');
    // A dot before the last slash belongs to a folder or host, not to the file. In "dir.v2/clip"
    // the dot is at 3 and the slash at 6, so there is no extension.
    if (dot != std::string::npos && slash != std::string::npos && dot < slash)
        dot = std::string::npos;
    std::string ext = dot == std::string::npos ? std::string() : u.substr(dot + 1);
    // A query or fragment is not part of the extension.
    ext = ext.substr(0, ext.find_first_of("?#"));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // A type given by the caller wins; the extension is consulted only for kUnknownType.
    // "clip.WAV?x=1" has been cut down to "wav" by now and gives kWAV.
    if (audioType == kUnknownType)
        audioType = GetAudioTypeFromExtension(ext.c_str());
    if (audioType == kUnknownType)
    {
        ErrorStringObject(FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", u.c_str()).c_str(),
                          GetInstanceID());
        return false;
    }
    if ((audioType == kIT || audioType == kMOD || audioType == kS3M || audioType == kXM) && stream)
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.",
                          GetInstanceID());
        return false;
    }
    // The stream flag plays no part here: Ogg Vorbis is refused for full downloads as well.
    if (audioType == kOggVorbis)
    {
        ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported", ext.c_str()).c_str(), GetInstanceID());
        return false;
    }
    // Retain comes before Release so that passing the download already held can't drop its last
    // reference in between.
    download->Retain();
    if (m_StreamData->download)
        m_StreamData->download->Release();
    m_StreamData->download = download;
    m_StreamData->streamBacked = true;
    m_StreamData->stream = stream;
    m_StreamData->compressed = compressed;
    m_StreamData->audioType = audioType;
    // Streaming takes precedence: with both flags set the type is 2, with compressed alone 1, with
    // neither 0.
    m_LoadType = stream ? 2 : compressed ? 1 : 0;
    // First attempt only. An unfinished download that doesn't stream leaves the handle empty, and
    // a later CreateSoundHandle tries again.
    LoadSound();
    return true;
}

void AudioClip::LoadSound()
{
    // A lasting failure is remembered in failed, so repeated calls neither retry nor log it again.
    if (!m_StreamData || !m_StreamData->streamBacked || !m_StreamData->download || m_SoundHandle.IsValid() || m_StreamData->failed)
        return;
    IWWWStream& download = *m_StreamData->download;
    // A clip that does not stream waits for the whole download.
    if (!m_StreamData->stream && !download.IsDone())
        return;
    AudioManager* manager = GetAudioManagerOrNull();
    SoundManager* sounds = manager && manager->GetAudioSystem() ? manager->GetSoundManager() : nullptr;
    if (!sounds)
        return;
    const int type = m_StreamData->audioType == kMPEG ? audiokit::kSoundTypeMPEG : m_StreamData->audioType == kWAV ? audiokit::kSoundTypeWav : 0;
    audiokit::CreateSoundInfo info;
    info.suggestedType = type;
    int result;
    if (m_StreamData->stream)
    {
        info.userFiles = &GetDownloadStreamFileSystem();
        const uint32_t mode = audiokit::kCreateStream | audiokit::kSoftware | audiokit::k3D | audiokit::kLoopOff;
        // The name argument is not text here but the address of the download, which goes along
        // with the file system set in userFiles. The clip's reference has to outlast the sound for
        // that address to stay valid.
        result = sounds->CreateSoundInternal(reinterpret_cast<const char*>(&download), mode, &info, m_SoundHandle, 0, this);
    }
    else
    {
        std::vector<uint8_t> bytes(size_t(download.GetReceived()));
        // Read may deliver fewer bytes than were announced; shrinking the buffer makes info.length
        // match what really arrived.
        bytes.resize(download.Read(0, bytes.data(), bytes.size()));
        info.length = bytes.size();
        const uint32_t mode = audiokit::kOpenMemory | audiokit::kSoftware | audiokit::k3D | audiokit::kLoopOff |
                              (m_StreamData->compressed ? audiokit::kCreateCompressedSample : audiokit::kCreateSample);
        // An empty download is turned into an error without asking the sound manager, and so
        // counts as a lasting failure below.
        result = bytes.empty() ? int(audiokit::kErrFileBad)
                               : sounds->CreateSoundInternal(reinterpret_cast<const char*>(bytes.data()), mode, &info, m_SoundHandle, 0, this);
    }
    if (result != audiokit::kOk)
    {
        // kErrNotReady is the one error that leaves the way open for another attempt.
        m_StreamData->failed = result != audiokit::kErrNotReady;
        ErrorStringObject(FormatString("Error: Cannot create the sound of '%s' (%s)", download.GetUrl().c_str(), audiokit::ResultString(result)).c_str(),
                          GetInstanceID());
    }
}

void AudioClip::CreateSoundHandle()
{
    if (IsStreamBacked())
        LoadSound();
    else if (m_Generated)
    {
        AudioManager* manager = GetAudioManagerOrNull();
        SoundManager* sounds = manager && manager->GetAudioSystem() ? manager->GetSoundManager() : nullptr;
        // A generated clip has no usable format until InitGenerated has set its channel count.
        if (!sounds || m_SoundHandle.IsValid() || m_Channels <= 0)
            return;
        if (m_GeneratedStream)
        {
            audiokit::CreateSoundInfo info;
            info.length = uint64_t(m_GeneratedFrames);
            info.format = audiokit::kFormatPCMFloat;
            info.channels = m_Channels;
            info.frequency = m_Frequency;
            const uint32_t mode = audiokit::kOpenUser | audiokit::kCreateStream | audiokit::kSoftware | audiokit::k3D | audiokit::kLoopOff;
            const int result = sounds->CreateSoundInternal(GetName(), mode, &info, m_SoundHandle, 0, this);
            // Only a sound that was really created is registered for the per-frame pump, which
            // works by instance ID and not by pointer.
            if (result != audiokit::kOk)
                ErrorStringObject(FormatString("Error: Cannot create the sound of '%s' (%s)", GetName(), audiokit::ResultString(result)).c_str(),
                                  GetInstanceID());
            else
                RegisterGeneratedClipStream(GetInstanceID());
            return;
        }
        // The kit takes the floats as they are: nothing to encode or decode on the way.
        audiokit::CreateSoundInfo info;
        // Counted in bytes: 1000 stereo frames are 2000 floats, so 8000 bytes.
        info.length = m_GeneratedSamples.size() * sizeof(float);
        // Raw samples carry no header, so format, channel count and frequency must all be stated
        // and must agree with how the buffer was filled.
        info.format = audiokit::kFormatPCMFloat;
        info.channels = m_Channels;
        info.frequency = m_Frequency;
        const uint32_t mode =
            audiokit::kOpenMemory | audiokit::kOpenRaw | audiokit::kSoftware | audiokit::k3D | audiokit::kLoopOff | audiokit::kCreateSample;
        const int result = sounds->CreateSoundInternal(reinterpret_cast<const char*>(m_GeneratedSamples.data()), mode, &info, m_SoundHandle, 0, this);
        if (result != audiokit::kOk)
            ErrorStringObject(FormatString("Error: Cannot create the sound of '%s' (%s)", GetName(), audiokit::ResultString(result)).c_str(),
                              GetInstanceID());
    }
    else
        Super::CreateSoundHandle();
}

// Sets up the description and buffer but makes no sound; that is left to CreateSoundHandle. Frames
// and channels must not be negative, since they are converted to size_t for the buffer size, and
// frequency must not be 0.
void AudioClip::InitGenerated(int frames, int channels, int frequency, bool stream)
{
    m_Generated = true;
    m_GeneratedStream = stream;
    m_GeneratedFrames = frames;
    // Dividing as doubles keeps the fraction: 22050 frames at 44100 give 0.5 seconds, where
    // integers would give 0.
    SetDescription(frequency, channels, 32, float(double(frames) / double(frequency)), 0, kAudioCompressionPCM);
    m_GeneratedSamples.clear();
    // A clip that doesn't stream starts as silence, one float per channel and frame. A streaming
    // one keeps no samples, as its reader supplies them.
    if (!stream)
        m_GeneratedSamples.assign(size_t(frames) * size_t(channels), 0.0f);
}

audiokit::Sound* AudioClip::GetGeneratedStreamSound() const
{
    if (!IsGeneratedStream())
        return nullptr;
    SoundHandle::Instance* instance = m_SoundHandle.Get();
    // The handle can still refer to an instance that has been disposed, so both are checked before
    // the sound is handed out.
    return instance && !instance->IsDisposed() ? instance->GetSound() : nullptr;
}

AudioClip* CreateAudioClipFromStream(IWWWStream* download, bool stream, bool compressed, int audioType)
{
    if (!download)
        return nullptr;
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    if (!clip)
        return nullptr;
    clip->SetName(download->GetUrl().c_str());
    if (!clip->InitStream(download, download->GetUrl().c_str(), stream, compressed, audioType))
    {
        // A refused download takes the new clip with it, so the caller gets either a clip with an
        // accepted source or null.
        DestroyObject(clip);
        return nullptr;
    }
    return clip;
}

int AudioClip::GetAudioTypeFromExtension(const char* text)
{
    std::string ext = text ? text : "";
    // Lowers ASCII letters only, independent of the locale. The whole text must then match: "MP3"
    // gives kMPEG, while ".mp3" with its dot is unknown.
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
    // As in InitStream, a dot before the last slash is no extension. Ogg Vorbis is turned down
    // below to agree with the refusal there.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const int type = GetAudioTypeFromExtension(u.c_str() + dot + 1);
    return type != kUnknownType && type != kOggVorbis;
}

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the layout of the stored data, so moving, adding or removing one
    // changes how existing clips are read. Each Align follows a run of bools, to bring the next
    // field back to its boundary. Downloads and generated samples are not stored.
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
