#pragma once
// One playing voice of a sound. It exists as soon as a source asks for it, while
// its sound still opens or the kit has not given a channel yet: what the source
// sets meanwhile is buffered and applied in a fixed order when the kit channel
// arrives. The kit channel owns the instance: its end callback deletes it.
#include <cstdint>
#include <list>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/SoundManager.h"

class AudioSource;

enum SoundDelayType
{
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
    kDelayDSPClockPause = 3,
};

struct SoundReverbProperties
{
    int roomLevel = 0;   // the reverb send in millibels: 0 is the whole signal, -10000 none
};

class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance);
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel() { Reset(); }
    void Reset();

    static SoundChannel Create(const SoundHandle& handle, bool paused);
    SoundChannelInstance* Get() const;
    SoundChannelInstance* operator->() const;
    bool IsValid() const { return Get() != nullptr; }

private:
    SoundWeakBlock<SoundChannelInstance>* m_Block = nullptr;
};

class SoundChannelInstance
{
public:
    SoundChannelInstance(SoundManager& manager, const SoundHandle& handle, bool paused);
    virtual ~SoundChannelInstance();

    // The channel of a kit channel's user data, or null when the data carries no channel tag.
    static SoundChannelInstance* FromUserData(void* data);

    int set3DAttributes(const audiokit::Vector* position, const audiokit::Vector* velocity);
    int set3DDopplerLevel(float level);
    int set3DMinMaxDistance(float minDistance, float maxDistance);
    int set3DPanLevel(float level);
    int set3DSpread(float degrees);
    int setChannelGroup(audiokit::ChannelGroup* group);
    int setDelay(SoundDelayType type, uint32_t hi, uint32_t lo);
    int getDelay(SoundDelayType type, uint32_t* hi, uint32_t* lo) const;
    int setMute(bool mute);
    int setPan(float pan);
    int setPriority(int priority);
    int setReverbProperties(const SoundReverbProperties* properties);
    int getReverbProperties(SoundReverbProperties* properties) const;
    int isPlaying(bool* playing) const;
    int isVirtual(bool* isVirtual) const;
    int SetPositionPCM(uint32_t position);
    int SetLoop(bool loop);
    int getPosition(unsigned* frame) const;

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();

    void SetFMODChannel(audiokit::Channel* channel);
    void ApplyBufferedParameters();
    void Stop();
    void Update();

    audiokit::Channel* GetKitChannel() const { return m_FMODChannel; }
    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }
    bool IsPending() const { return m_Pending; }
    bool WasStoppedWhilePending() const { return m_StoppedWhilePending; }

    // Written by the source before the Update calls above.
    float m_SourceVolume = 1.0f;
    float m_Pitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    bool m_Paused = false;
    AudioSource* m_AudioSource = nullptr;

    struct ParameterBuffer
    {
        enum Bit : uint32_t
        {
            kPos = 1u << 0,
            kVel = 1u << 1,
            kDoppler = 1u << 2,
            kMinDist = 1u << 3,
            kMaxDist = 1u << 4,
            kPanLevel = 1u << 5,
            kSpread = 1u << 6,
            kGroup = 1u << 7,
            kDelayStart = 1u << 8,
            kDelayEnd = 1u << 9,
            kDelayPause = 1u << 10,
            kPan = 1u << 11,
            kPosition = 1u << 12,
            kPriority = 1u << 13,
            kReverb = 1u << 14,
            kMute = 1u << 15,
            kLoop = 1u << 16,
            kAny = 1u << 31,
        };
        audiokit::Vector pos, vel;
        float dopplerlevel = 0, minDist = 0, maxDist = 0, panlevel = 0, spread = 0;
        audiokit::ChannelGroup* group = nullptr;
        uint32_t delayhi[4] = {}, delaylo[4] = {};
        float pan = 0;
        uint32_t position_pcm = 0;
        int32_t priority = 0;
        SoundReverbProperties reverbproperties;
        bool mute = false;
        bool loop = false;
        uint32_t dirty = 0;
        void Apply(audiokit::Channel& channel);
    };
    const ParameterBuffer& GetParameterBuffer() const { return m_Buffer; }

    static void FMODChannelCallback(audiokit::Channel* channel, int type, int value);

private:
    friend class SoundChannel;
    friend class SoundManager;
    friend class SoundHandle::Instance;
    void Buffer(uint32_t bits) { m_Buffer.dirty = (m_Buffer.dirty & ~bits) | bits | ParameterBuffer::kAny; }
    void Clean(uint32_t bits) { m_Buffer.dirty &= ~bits; }
    // Leaves the sound's lists: it is no longer among its channels.
    void LeaveSound();

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    audiokit::Channel* m_FMODChannel = nullptr;
    SoundHandle m_SoundHandle;
    SoundManager& m_Manager;
    SoundHandle::Instance* m_SoundInstance = nullptr;   // whose lists it is in
    bool m_InChannelList = false;
    bool m_Pending = false;
    std::list<SoundChannelInstance*>::iterator m_ChannelIt, m_PendingIt, m_ManagerIt;
    bool m_StoppedWhilePending = false;
    SoundWeakBlock<SoundChannelInstance>* m_Block = nullptr;
};

// The clamps of a channel's 3D values, alike whether they are sent at once or buffered.
float ClampPanLevel(float level);
float ClampSpread(float degrees);
void ClampMinMaxDistance(float& minDistance, float& maxDistance);
