#pragma once
// A clip: where its encoded data lies (a region of a data file and a sub-sound of
// the bank there), how it loads, and the kit sound it plays through, opened from
// the sound manager when it is first needed.
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Objects/NamedObject.h"

// How a clip's data is stored (m_CompressionFormat).
enum AudioCompressionFormat
{
    kAudioCompressionPCM = 0,
    kAudioCompressionVorbis = 1,
};

class IWWWStream;

class SampleClip : public NamedObject
{
    ORVAN_DECLARE_OBJECT(SampleClip, NamedObject)
    ORVAN_DECLARE_SERIALIZE(SampleClip)
public:
    SampleClip(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // The load state of the clip's sound; unloaded while audio is off.
    SoundHandle::LoadState GetLoadState() const;
    // The kit mode of the clip: loop, 3D, software, the load type's creation bit
    // with its corrections (short streams kept compressed, wide compressed clips streamed).
    uint32_t CalculateMode() const;
    // kInstancePerChannel for a streamed clip: every playing channel reads a stream of its own.
    uint32_t GetChannelFlags() const;
    int GetEffectiveLoadType() const;
    bool LoadAudioData();
    bool UnloadAudioData();
    // Opens the clip's sound through the sound manager when it has none.
    virtual void CreateSoundHandle();
    // A paused channel of the clip's sound (opened first when needed); empty when audio is off.
    SoundChannel CreateChannel(bool paused);
    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }
    // Lets go of the clip's sound when it is the given one (a stream that ended reopens on the next play).
    void ReleaseSoundIfSame(const SoundHandle& handle);
    void SetLoadInBackground(bool background) { m_LoadInBackground = background; }
    bool GetLoadInBackground() const { return m_LoadInBackground; }
    const StreamedResource& GetResource() const { return m_Resource; }
    float GetLength() const { return m_Length; }
    int GetFrequency() const { return m_Frequency; }
    int GetChannels() const { return m_Channels; }
    int GetCompressionFormat() const { return m_CompressionFormat; }
    int GetLoadType() const { return m_LoadType; }
    int GetSubsoundIndex() const { return m_SubsoundIndex; }

    // Fields the data builder writes.
    void SetDescription(int frequency, int channels, int bits, float length, int loadType, int compression)
    {
        m_Frequency = frequency;
        m_Channels = channels;
        m_BitsPerSample = bits;
        m_Length = length;
        m_LoadType = loadType;
        m_CompressionFormat = compression;
    }
    void SetResource(const StreamedResource& resource, int subsound)
    {
        m_Resource = resource;
        m_SubsoundIndex = subsound;
    }

protected:
    ~SampleClip() override;
    void ReleaseSound();

    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0;
    int32_t m_LoadType = 0;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;
    SoundHandle m_SoundHandle;
};

class AudioClip : public SampleClip
{
    ORVAN_DECLARE_OBJECT(AudioClip, SampleClip)
    ORVAN_DECLARE_SERIALIZE(AudioClip)
public:
    AudioClip(MemoryLabel label, ObjectCreationMode mode) : SampleClip(label, mode) {}
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;

    enum AudioType
    {
        kUnknownType = 0,
        kIT = 10,
        kMOD = 12,
        kMPEG = 13,
        kOggVorbis = 14,
        kS3M = 17,
        kWAV = 20,
        kXM = 21,
    };
    static int GetAudioTypeFromExtension(const char* text);
    static bool IsStreamableURL(const char* url);

    // Reads the clip from a download (one reference of it is taken): played while it
    // arrives with `stream`, else once complete. False, with an error naming why, for
    // a type that cannot be told or cannot stream.
    bool InitStream(IWWWStream* download, const char* url, bool stream, bool compressed, int audioType);
    // Opens the download's sound when it can be opened and none is open yet.
    void LoadSound();
    void CreateSoundHandle() override;
    bool IsStreamBacked() const { return m_StreamData && m_StreamData->streamBacked; }

    // A clip script code makes: `frames` silent frames its reader then writes (GeneratedSamples);
    // with `stream` none are kept: the reader writes into the kit's stream as it plays.
    void InitGenerated(int frames, int channels, int frequency, bool stream = false);
    bool IsGenerated() const { return m_Generated; }
    bool IsGeneratedStream() const { return m_Generated && m_GeneratedStream; }
    // The kit's stream of such a clip while it is open (null otherwise).
    audiokit::Sound* GetGeneratedStreamSound() const;
    std::vector<float>& GeneratedSamples() { return m_GeneratedSamples; }

    // A download-backed clip's record.
    struct LegacyData
    {
        IWWWStream* download = nullptr;
        bool streamBacked = false;
        bool stream = false;
        bool compressed = false;
        int audioType = 0;
        bool failed = false;   // its sound could not be made: not tried (nor the bytes copied) again
        ~LegacyData();
    };

protected:
    ~AudioClip() override;

private:
    std::unique_ptr<LegacyData> m_StreamData;
    bool m_Generated = false;
    bool m_GeneratedStream = false;
    int m_GeneratedFrames = 0;
    std::vector<float> m_GeneratedSamples;   // interleaved
};

// A clip reading from the download, registered as an object; null (and no object
// left behind) when the clip refuses it.
AudioClip* CreateAudioClipFromStream(IWWWStream* download, bool stream, bool compressed, int audioType);
