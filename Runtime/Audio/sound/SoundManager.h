#pragma once
// Every kit sound the engine plays. An instance wraps one kit sound; a SoundHandle
// is the counted weak reference clips and sources keep to it. The manager opens
// instances, polls those opening in the background, starts the channels asked for
// before their sound was ready, and releases instances nobody refers to any more.
#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Files/AsyncReadManager.h"

class SampleClip;
class SoundManager;
class SoundChannel;
class SoundChannelInstance;

// Logs "Function %s may only be called from main thread!" and answers false off the main thread.
bool CheckAudioMainThread(const char* signature);

// What the kit carries as user data of a sound or channel: the tag is checked before the owner is trusted.
struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    void* owner = nullptr;
    const char* type = "";
};
uint32_t SoundUserDataTag(const char* type);
extern const char kSoundInstanceUserDataType[];
extern const char kSoundChannelUserDataType[];

// The shared block of a weak reference: one count for every holder and the object's own.
template <class T>
struct SoundWeakBlock
{
    std::atomic<int> count{1};
    T* object = nullptr;
    void Retain() { count.fetch_add(1, std::memory_order_acq_rel); }
    // True when the last reference went (the block is freed).
    bool Release()
    {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            delete this;
            return true;
        }
        return false;
    }
};

class SoundHandle
{
public:
    enum LoadState
    {
        kUnloaded = 0,
        kLoadingBase = 1,
        kLoadingSubSound = 2,
        kLoaded = 3,
        kFailed = 4,
    };
    enum Flags : uint32_t
    {
        kShareable = 1,
        kInstancePerChannel = 2,
    };
    class Instance;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle() { Release(); }
    void Release();

    // The instance, or null when empty or the instance is gone.
    Instance* Get() const;
    Instance* operator->() const;
    bool IsValid() const { return Get() != nullptr; }
    LoadState GetLoadState() const;
    SoundChannel CreateChannel(bool paused);
    bool IsStreamFromResource() const;
    void ReleaseClipHandleIfSame();
    bool operator==(const SoundHandle& other) const { return Get() == other.Get(); }

private:
    SoundWeakBlock<Instance>* m_Block = nullptr;
};

class SoundHandle::Instance
{
public:
    Instance(SoundManager& manager, uint32_t mode, SampleClip* clip);
    ~Instance();

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Disposes now, whoever still holds handles: every channel stops, every handle yields nothing.
    void Dispose();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();

    LoadState GetLoadState() const { return m_LoadState; }
    audiokit::Sound* GetSound() const { return m_Sound; }
    const StreamedResource& GetResource() const { return m_Resource; }
    SampleClip* GetClip() const { return m_Clip; }
    uint32_t GetMode() const { return m_Mode; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsDisposed() const { return m_Disposed; }
    int GetUpdateCount() const { return m_UpdateCount; }
    size_t GetChannelCount() const { return m_ChannelList.size(); }
    size_t GetPendingCount() const { return m_PendingChannels.size(); }

private:
    friend class SoundHandle;
    friend class SoundManager;
    friend class SoundChannel;
    friend class SoundChannelInstance;
    enum ListKind
    {
        kNoList,
        kLoadingList,
        kLoadedList,
        kDisposedList,
    };
    void PlayPending(SoundChannelInstance& channel);
    void LeaveSiblingRing();

    SoundManager& m_Manager;
    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex = -1;
    std::list<SoundChannelInstance*> m_ChannelList;
    std::list<SoundChannelInstance*> m_PendingChannels;
    audiokit::Sound* m_FSB = nullptr;   // the opened container while a sub-sound of it plays
    audiokit::Sound* m_Sound = nullptr;
    LoadState m_LoadState = kUnloaded;
    uint32_t m_Mode = 0;
    SampleClip* m_Clip = nullptr;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    Instance* m_PrevSibling = this;
    Instance* m_NextSibling = this;
    int32_t m_UpdateCount = 0;
    bool m_Disposed = false;
    // Moments of the give-up wait of a flush: when it was first seen still opening there.
    double m_DisposeWaitStart = -1;
    SoundWeakBlock<Instance>* m_Block = nullptr;
    ListKind m_List = kNoList;
    std::list<Instance*>::iterator m_ListIt;
};

class SoundManager
{
public:
    explicit SoundManager(audiokit::System& system);
    ~SoundManager();

    SoundHandle GetHandle(const StreamedResource& resource, int subsound, uint32_t mode, uint32_t flags, SampleClip* clip, bool forceNew);
    // A sound of data given by the caller (no file region): loaded at once.
    int CreateSoundInternal(const char* nameOrData, uint32_t mode, const audiokit::CreateSoundInfo* info, SoundHandle& handle, uint32_t flags,
                            SampleClip* clip);
    // Adopts a sound opened elsewhere (downloads).
    SoundHandle GetHandleFromKitSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);
    SoundHandle IntegrateKitSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int subsound,
                                  SoundHandle::LoadState state);
    int CreateSoundInstance(SoundHandle::Instance** out, const char* nameOrData, uint32_t mode, SampleClip* clip, uint64_t length, uint64_t offset,
                            const audiokit::CreateSoundInfo* info = nullptr);

    void DisposeSound(SoundHandle::Instance& instance);
    // Waits until every disposed instance is released; one still opening after the
    // give-up time is reported by its resource and left to the manager's end.
    void FlushDisposedSounds();
    void UpdateChannels();
    void Update();
    void RegisterModifiedClip(SampleClip& clip);
    void UnloadClip(const SampleClip& clip);
    void OnExitPlayMode();

    audiokit::System& GetSystem() const { return m_System; }
    size_t GetLoadingCount() const { return m_LoadingSounds.size(); }
    size_t GetLoadedCount() const { return m_LoadedSounds.size(); }
    size_t GetDisposedCount() const { return m_DisposedSounds.size(); }
    size_t GetChannelInstanceCount() const { return m_ChannelInstances.size(); }
    size_t GetSoundCount() const { return m_LoadingSounds.size() + m_LoadedSounds.size() + m_DisposedSounds.size(); }
    // The last Update's counts: loading visited, loaded, disposed visited, disposed still opening.
    int GetUpdateCounter(int index) const { return index >= 0 && index < 4 ? m_Counters[index] : 0; }

    // How long a flush waits for a sound that does not finish opening, and the clock it reads.
    void SetFlushGiveUp(double seconds, double (*clock)(), void (*sleep)(double));

private:
    friend class SoundHandle::Instance;
    friend class SoundChannelInstance;
    void MoveTo(SoundHandle::Instance& instance, SoundHandle::Instance::ListKind list);
    void Destroy(SoundHandle::Instance* instance);
    // Starts a channel that waits for its sound; true when it left the pending list.
    bool StartPendingChannel(SoundHandle::Instance& instance, SoundChannelInstance& channel);

    audiokit::System& m_System;
    std::list<SoundChannelInstance*> m_ChannelInstances;
    std::list<SoundHandle::Instance*> m_LoadingSounds;
    std::list<SoundHandle::Instance*> m_LoadedSounds;
    std::list<SoundHandle::Instance*> m_DisposedSounds;
    int m_Counters[4] = {};
    std::list<SampleClip*> m_ModifiedClips;
    double m_FlushGiveUp = 2.0;
    double (*m_Clock)() = nullptr;
    void (*m_Sleep)(double) = nullptr;
};

// The audio manager's sound manager; none while audio is off or the kit failed.
SoundManager* GetSoundManager();
