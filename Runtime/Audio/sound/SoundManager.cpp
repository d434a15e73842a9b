/*
 * Opens kit sounds, hands out counted handles to them and starts channels on them, all from the
 * main thread. A sound's instance sits in at most one of three lists of the manager: loading,
 * loaded or disposed. Update, meant to run every frame, polls the loading sounds, starts the
 * channels that waited for them and deletes disposed sounds once nothing is opening any more.
 * Handles reach an instance through a shared block whose object pointer is cleared when the
 * instance goes, so a handle may outlive its sound and then yields null. Disposing therefore never
 * deletes on the spot: deletion is left to Update, or to the manager's destructor.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
const char kSoundManagerPath[] = "Runtime/Audio/sound/SoundManager";

// A steady clock, so that a change of the system time can neither shorten nor stretch the waits
// measured with it.
double SoundSteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SoundSleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string DescribeSoundResource(const StreamedResource& resource, int subsound)
{
    return FormatString("%s (offset %llu, size %llu, sub-sound %d)", resource.m_Source.c_str(), (unsigned long long)resource.m_Offset,
                        (unsigned long long)resource.m_Size, subsound)
        .c_str();
}

// Compares the file region only. Sounds of one bank share a region, so callers compare the
// sub-sound index as well.
bool SameSoundResource(const StreamedResource& a, const StreamedResource& b)
{
    return a.m_Source == b.m_Source && a.m_Offset == b.m_Offset && a.m_Size == b.m_Size;
}

int SoundClipInstanceID(const SampleClip* clip)
{
    return clip ? clip->GetInstanceID() : 0;
}
} // namespace

// The text itself is data: SoundUserDataTag hashes it into the tag by which user data tells a
// sound from a channel. Changing a single character changes the tag, so whoever writes a tag and
// whoever checks it must use the same string.
const char kSoundInstanceUserDataType[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
const char kSoundChannelUserDataType[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";

// The lists and load states in this code have no lock; this check is what keeps them to one
// thread. It logs and returns false rather than stopping, so a caller has to leave at once with an
// empty result.
bool CheckAudioMainThread(const char* signature)
{
    if (Thread::CurrentThreadIsMainThread())
        return true;
    ErrorString(FormatString("Function %s may only be called from main thread!", signature).c_str());
    return false;
}

// The common CRC-32: reflected polynomial 0xEDB88320, all bits set at the start and inverted at
// the end. "123456789" gives 0xCBF43926. The table is built once, on the first call.
uint32_t SoundUserDataTag(const char* type)
{
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* p = type; *p; ++p)
        crc = table[(crc ^ uint8_t(*p)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Null off the main thread, without an audio manager, or while that manager has no kit system, so
// callers must test the result.
SoundManager* GetSoundManager()
{
    if (!CheckAudioMainThread("SoundManager *GetSoundManager()"))
        return nullptr;
    AudioManager* manager = GetAudioManagerOrNull();
    return manager && manager->GetAudioSystem() ? manager->GetSoundManager() : nullptr;
}

// ---- SoundHandle ----
SoundHandle::SoundHandle(Instance* instance)
{
    // An instance that went through Dispose has given up its block, so a handle made from it stays
    // empty.
    if (instance && instance->m_Block)
    {
        m_Block = instance->m_Block;
        m_Block->Retain();
    }
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Block(other.m_Block)
{
    if (m_Block)
        m_Block->Retain();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Block)
        other.m_Block->Retain();
    Release();
    m_Block = other.m_Block;
    return *this;
}

// Dropping the last handle is what starts a sound's disposal. m_Block is cleared first, so the
// handle is already empty while the instance reacts.
void SoundHandle::Release()
{
    SoundWeakBlock<Instance>* block = m_Block;
    m_Block = nullptr;
    if (!block)
        return;
    // Read before the count drops, because the block may be gone after its Release.
    Instance* instance = block->object;
    if (!block->Release() && instance)
        instance->ReleaseIfNotReferenced();
}

// Null both for an empty handle and for one that outlived its sound. Unlike operator-> it neither
// checks the thread nor logs.
SoundHandle::Instance* SoundHandle::Get() const
{
    return m_Block ? m_Block->object : nullptr;
}

SoundHandle::Instance* SoundHandle::operator->() const
{
    if (!CheckAudioMainThread("SoundHandleAPI *SoundHandle::operator->() const"))
        return nullptr;
    return Get();
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    if (!CheckAudioMainThread("SoundHandle::LoadState SoundHandleAPI::GetLoadState() const"))
        return kUnloaded;
    const Instance* instance = Get();
    return instance ? instance->m_LoadState : kUnloaded;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    if (!CheckAudioMainThread("SoundChannel SoundHandle::CreateChannel(bool)"))
        return SoundChannel();
    Instance* instance = Get();
    if (!instance || instance->m_LoadState == kFailed)
        return SoundChannel();
    // The handle goes along by reference because the instance may open a sibling sound for this
    // channel and repoint the handle to it.
    return instance->CreateChannel(*this, paused);
}

bool SoundHandle::IsStreamFromResource() const
{
    const Instance* instance = Get();
    return instance && (instance->m_Mode & audiokit::kCreateStream) && instance->m_Resource.m_Size != 0;
}

void SoundHandle::ReleaseClipHandleIfSame()
{
    Instance* instance = Get();
    if (instance && instance->m_Clip)
        instance->m_Clip->ReleaseSoundIfSame(*this);
}

// ---- SoundHandle::Instance ----
SoundHandle::Instance::Instance(SoundManager& manager, uint32_t mode, SampleClip* clip) : m_Manager(manager), m_Mode(mode), m_Clip(clip)
{
    m_UserData.tag = SoundUserDataTag(kSoundInstanceUserDataType);
    m_UserData.owner = this;
    m_UserData.type = kSoundInstanceUserDataType;
    // The block starts with one reference, which belongs to the instance and is given back in
    // Dispose or the destructor. A count of 1 therefore means that no handle is left.
    m_Block = new SoundWeakBlock<Instance>();
    m_Block->object = this;
}

SoundHandle::Instance::~Instance()
{
    // Handles yield nothing from here on, so the channels ending below cannot queue this instance again.
    if (m_Block)
    {
        m_Block->object = nullptr;
        m_Block->Release();
        m_Block = nullptr;
    }
    // Pending channels the kit never saw are deleted here, the others end through the kit.
    while (!m_ChannelList.empty())
    {
        SoundChannelInstance* channel = m_ChannelList.front();
        if (!channel->m_FMODChannel)
        {
            channel->LeaveSound();
            delete channel;
            continue;
        }
        channel->Stop();
        // A kit channel that did not call back leaves the list all the same.
        if (!m_ChannelList.empty() && m_ChannelList.front() == channel)
            channel->LeaveSound();
    }
    LeaveSiblingRing();
    // At most one of the two pointers is set: a sound starts in m_FSB and is moved, not copied, to
    // m_Sound once it can play. Setting both to the same sound would leave it unclear who releases
    // it, so keep to moving.
    if (m_FSB)
        CheckAudioResult(m_FSB->release(), kSoundManagerPath, __LINE__, "m_FSB->release()");
    else if (m_Sound)
        CheckAudioResult(m_Sound->release(), kSoundManagerPath, __LINE__, "m_Sound->release()");
    m_FSB = m_Sound = nullptr;
    // Erases the instance from the manager's list, which is why loops that may delete instances
    // walk a copy of that list.
    if (m_List != kNoList)
        m_Manager.MoveTo(*this, kNoList);
}

// Closes the gap between the neighbours and leaves this instance as a ring of one. On a ring of
// one it changes nothing, so a second call is harmless.
void SoundHandle::Instance::LeaveSiblingRing()
{
    m_PrevSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PrevSibling = m_PrevSibling;
    m_PrevSibling = m_NextSibling = this;
}

// Polls the kit without blocking. A sound in kLoadingSubSound is watched through m_Sound, one in
// kLoadingBase through m_FSB. Open state 0 means ready and 2 failed; with other values the load
// state stays as it is and the next call asks again. It changes the state only: moving the
// instance to another list is up to the manager.
void SoundHandle::Instance::UpdateLoadState()
{
    if (m_LoadState == kLoadingSubSound && m_Sound)
    {
        const int open = m_Sound->getOpenState();
        if (open == 0)
        {
            CheckAudioResult(m_Sound->setUserData(&m_UserData), kSoundManagerPath, __LINE__, "m_Sound->setUserData(&m_UserData)");
            m_LoadState = kLoaded;
        }
        else if (open == 2)
            m_LoadState = kFailed;
    }
    else if (m_LoadState == kLoadingBase && m_FSB)
    {
        const int open = m_FSB->getOpenState();
        if (open == 0)
        {
            // The kit opens the asked sub-sound itself: the container is what plays.
            m_Sound = m_FSB;
            m_FSB = nullptr;
            CheckAudioResult(m_Sound->setUserData(&m_UserData), kSoundManagerPath, __LINE__, "m_Sound->setUserData(&m_UserData)");
            m_LoadState = kLoaded;
        }
        else if (open == 2)
            m_LoadState = kFailed;
    }
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    // A download's stream still waiting for its first bytes goes too: left loading it would hold the download for good.
    const bool userStream = m_Sound && m_Sound->isUserStream();
    // A count of 1 is the instance's own reference. An ordinary sound that is still opening is not
    // disposed here, even with no handle left.
    if (m_Block && m_Block->count.load(std::memory_order_acquire) == 1 && (m_LoadState == kLoaded || m_LoadState == kFailed || userStream))
        m_Manager.DisposeSound(*this);
}

// Ends the sound at once for its users: channels are stopped and existing handles yield null from
// here on. The instance itself lives on in the disposed list until the manager deletes it.
// SoundManager::DisposeSound, in contrast, leaves the block in place, so handles still reach the
// instance until it is deleted.
void SoundHandle::Instance::Dispose()
{
    if (!CheckAudioMainThread("void SoundHandle::Instance::Dispose()"))
        return;
    // A copy, since stopping a channel can take it out of m_ChannelList during the walk.
    std::vector<SoundChannelInstance*> channels(m_ChannelList.begin(), m_ChannelList.end());
    for (SoundChannelInstance* channel : channels)
        if (!channel->m_StoppedWhilePending || channel->m_FMODChannel)
            channel->Stop();
    if (m_Block)
    {
        m_Block->object = nullptr;
        m_Block->Release();
        m_Block = nullptr;
    }
    LeaveSiblingRing();
    m_Manager.DisposeSound(*this);
}

// Makes a channel in one of three ways: on a sibling sound when this one allows a single channel
// and has it, as a pending channel while the sound still opens, or at once through playSound. An
// empty channel comes back when the sound has failed, is disposed or cannot be played.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (!CheckAudioMainThread("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)"))
        return SoundChannel();
    if (m_LoadState == kFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    if ((m_Flags & kInstancePerChannel) && !m_ChannelList.empty())
    {
        // forceNew is needed: without it GetHandle could return this very instance as a shareable
        // match, and the channel would land on the sound that is already taken.
        SoundHandle fresh = m_Manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* made = fresh.Get();
        if (!made)
            return SoundChannel();
        // Joins this instance's ring of siblings.
        made->LeaveSiblingRing();
        // Puts the new sound right after this one: a ring of this and A becomes this, made, A. The
        // new sound's own links are set first, because they are read from m_NextSibling before it
        // is overwritten.
        made->m_NextSibling = m_NextSibling;
        made->m_PrevSibling = this;
        m_NextSibling->m_PrevSibling = made;
        m_NextSibling = made;
        if (made->m_LoadState == kFailed)
        {
            m_Manager.DisposeSound(*made);
            return SoundChannel();
        }
        // The caller's handle now names the new sound. If that was the last reference to this
        // instance, it is only moved to the disposed list, so the code below still runs on a live
        // object.
        handle = fresh;
        // The new sound has no channel yet, so this second call skips the sibling branch and goes
        // no deeper.
        if (made->m_LoadState == kLoaded)
            return made->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        SoundChannelInstance* instance = channel.Get();
        instance->m_SoundInstance = made;
        instance->m_ChannelIt = made->m_ChannelList.insert(made->m_ChannelList.end(), instance);
        instance->m_InChannelList = true;
        instance->m_PendingIt = made->m_PendingChannels.insert(made->m_PendingChannels.end(), instance);
        instance->m_Pending = true;
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* instance = channel.Get();
    instance->m_SoundInstance = this;
    // Listed before playSound is tried, so that the failure path below can undo it with LeaveSound
    // and the instance's destructor finds the channel in the meantime.
    instance->m_ChannelIt = m_ChannelList.insert(m_ChannelList.end(), instance);
    instance->m_InChannelList = true;
    if (m_LoadState != kLoaded)
    {
        // Started by a later Update, once the sound has opened.
        instance->m_PendingIt = m_PendingChannels.insert(m_PendingChannels.end(), instance);
        instance->m_Pending = true;
        return channel;
    }
    audiokit::Channel* kitChannel = nullptr;
    // Started paused whatever the paused argument says, so that settings can reach the kit channel
    // before it is heard.
    const int result = m_Manager.m_System.playSound(m_Sound, nullptr, true, &kitChannel);
    if (result == audiokit::kOk && kitChannel)
    {
        instance->SetFMODChannel(kitChannel);
        return channel;
    }
    // The kit is busy, not broken. The channel becomes pending although the sound is loaded, and
    // the second loop of SoundManager::Update tries it again.
    if (result == audiokit::kErrNotReady)
    {
        WarningStringObject(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s", audiokit::ResultString(result)).c_str(),
                            SoundClipInstanceID(m_Clip));
        instance->m_PendingIt = m_PendingChannels.insert(m_PendingChannels.end(), instance);
        instance->m_Pending = true;
        return channel;
    }
    if (result == audiokit::kErrChannelAlloc)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", SoundClipInstanceID(m_Clip));
    else
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", audiokit::ResultString(result)).c_str(), SoundClipInstanceID(m_Clip));
    instance->LeaveSound();
    delete instance;
    return SoundChannel();
}

// ---- SoundManager ----
SoundManager::SoundManager(audiokit::System& system) : m_System(system), m_Clock(&SoundSteadySeconds), m_Sleep(&SoundSleepSeconds) {}

SoundManager::~SoundManager()
{
    // Waits for what still opens (giving up like a flush), then lets every sound go.
    const double start = m_Clock();
    // Both updates are needed in each round: the kit's moves its own work on, and the manager's
    // picks up the new open states. Without the time limit one stuck sound would keep the program
    // from closing.
    while (!m_LoadingSounds.empty() && m_Clock() - start < m_FlushGiveUp)
    {
        Update();
        m_System.update();
        if (!m_LoadingSounds.empty())
            m_Sleep(0.01);
    }
    // A copy of both lists, because Dispose moves each instance out of the list it is in.
    std::vector<SoundHandle::Instance*> left(m_LoadingSounds.begin(), m_LoadingSounds.end());
    left.insert(left.end(), m_LoadedSounds.begin(), m_LoadedSounds.end());
    for (SoundHandle::Instance* instance : left)
        instance->Dispose();
    FlushDisposedSounds();
    // Sounds that never finished opening are released with the manager: the kit closes after it.
    std::vector<SoundHandle::Instance*> stuck(m_DisposedSounds.begin(), m_DisposedSounds.end());
    for (SoundHandle::Instance* instance : stuck)
        Destroy(instance);
    // Channels of no sound (what custom filters play) end with it too.
    while (!m_ChannelInstances.empty())
    {
        SoundChannelInstance* channel = m_ChannelInstances.front();
        if (channel->m_FMODChannel)
            channel->Stop();
        // Stop may already have deleted the channel through the kit's end callback. The pointer is
        // therefore only compared with the front of the list, and deleted if it is still there.
        if (!m_ChannelInstances.empty() && m_ChannelInstances.front() == channel)
            delete channel;
    }
}

// The clock must count in seconds and must not go below zero, since a flush uses negative start
// times for sounds not timed yet. Null for either function brings back the standard one.
void SoundManager::SetFlushGiveUp(double seconds, double (*clock)(), void (*sleep)(double))
{
    m_FlushGiveUp = seconds;
    m_Clock = clock ? clock : &SoundSteadySeconds;
    m_Sleep = sleep ? sleep : &SoundSleepSeconds;
}

// Keeps m_List and m_ListIt in step: the iterator is valid only for the list that m_List names, so
// nothing else should change these lists. kNoList just takes the instance out, and a move to the
// list it is already in puts it at the end.
void SoundManager::MoveTo(SoundHandle::Instance& instance, SoundHandle::Instance::ListKind list)
{
    auto listOf = [this](SoundHandle::Instance::ListKind kind) -> std::list<SoundHandle::Instance*>* {
        switch (kind)
        {
        case SoundHandle::Instance::kLoadingList: return &m_LoadingSounds;
        case SoundHandle::Instance::kLoadedList: return &m_LoadedSounds;
        case SoundHandle::Instance::kDisposedList: return &m_DisposedSounds;
        default: return nullptr;
        }
    };
    if (auto* from = listOf(instance.m_List))
        from->erase(instance.m_ListIt);
    instance.m_List = list;
    if (auto* to = listOf(list))
        instance.m_ListIt = to->insert(to->end(), &instance);
}

// On success the caller gets an instance that is in no list yet, with its sound in m_FSB. It has
// to go through IntegrateKitSound, or Update will never see it. On failure the instance is deleted
// and *out is null.
int SoundManager::CreateSoundInstance(SoundHandle::Instance** out, const char* nameOrData, uint32_t mode, SampleClip* clip, uint64_t length,
                                      uint64_t offset, const audiokit::CreateSoundInfo* info)
{
    if (!out)
        return audiokit::kErrInvalidParam;
    audiokit::CreateSoundInfo own;
    own.length = length;
    own.fileOffset = offset;
    if (!(mode & audiokit::kNonBlocking))
        own.suggestedType = audiokit::kSoundTypeBank;
    const audiokit::CreateSoundInfo* used = info ? info : &own;
    auto* instance = new SoundHandle::Instance(*this, mode, clip);
    instance->m_LoadState = (mode & audiokit::kNonBlocking) ? SoundHandle::kLoadingBase : SoundHandle::kLoadingSubSound;
    if (clip && !info)
        own.subsound = clip->GetSubsoundIndex();
    audiokit::Sound* sound = nullptr;
    int result = m_System.createSound(nameOrData, mode, used, &sound);
    if (result == audiokit::kErrFormat)
    {
        own.suggestedType = audiokit::kSoundTypeUnknown;
        result = m_System.createSound(nameOrData, mode, used, &sound);
    }
    if (result != audiokit::kOk || !sound)
    {
        ErrorString(FormatString("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", (mode & audiokit::kOpenMemory) ? "(memory)" : nameOrData,
                                 audiokit::ResultString(result))
                        .c_str());
        delete instance;
        *out = nullptr;
        // A kit that reports success but gives no sound is turned into a format error, so that kOk
        // guarantees an instance.
        return result != audiokit::kOk ? result : audiokit::kErrFormat;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return audiokit::kOk;
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsound, uint32_t mode, uint32_t flags, SampleClip* clip, bool forceNew)
{
    if (!CheckAudioMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *, bool)"))
        return SoundHandle();
    // Only loaded sounds are shared. Two requests for the same resource while the first still
    // opens give two separate instances. The mode must match as well, so a streamed and an
    // unstreamed sound of one resource stay apart.
    if (!forceNew)
        for (SoundHandle::Instance* instance : m_LoadedSounds)
            if ((instance->m_Flags & SoundHandle::kShareable) && SameSoundResource(instance->m_Resource, resource) && instance->m_SubSoundIndex == subsound &&
                instance->m_Mode == mode)
                return SoundHandle(instance);
    SoundHandle::Instance* instance = nullptr;
    audiokit::CreateSoundInfo info;
    info.length = resource.m_Size;
    info.fileOffset = resource.m_Offset;
    info.subsound = subsound;
    if (!(mode & audiokit::kNonBlocking))
        info.suggestedType = audiokit::kSoundTypeBank;
    if (CreateSoundInstance(&instance, resource.m_Source.c_str(), mode, clip, resource.m_Size, resource.m_Offset, &info) != audiokit::kOk)
        return SoundHandle();
    return IntegrateKitSound(instance, resource, flags, subsound, SoundHandle::kLoadingBase);
}

// Gives a new instance its identity and puts it in the right list; the returned handle is the
// first reference from outside. Callers may pass kLoadingBase without looking at the mode: a sound
// opened with a blocking call is turned into a loaded one here, while a non-blocking one is left
// for Update to poll.
SoundHandle SoundManager::IntegrateKitSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags, int subsound,
                                            SoundHandle::LoadState state)
{
    if (!instance)
        return SoundHandle();
    if (state == SoundHandle::kLoadingBase && !(instance->m_Mode & audiokit::kNonBlocking))
    {
        // Opened already: the kit picked the sub-sound, the container is what plays.
        if (instance->m_FSB)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoaded;
    }
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subsound;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    if (instance->m_Sound)
        CheckAudioResult(instance->m_Sound->setUserData(&instance->m_UserData), kSoundManagerPath, __LINE__,
                         "instance->m_Sound->setUserData(&instance->m_UserData)");
    MoveTo(*instance, state == SoundHandle::kLoaded ? SoundHandle::Instance::kLoadedList : SoundHandle::Instance::kLoadingList);
    if (instance->m_Clip && instance->m_Clip->GetCompressionFormat() == 7)
        if (audiokit::Sound* looped = instance->m_FSB ? instance->m_FSB : instance->m_Sound)
        {
            const SampleClip& clip = *instance->m_Clip;
            // A stored length or rate that is no count of samples sets no loop.
            const float end = clip.GetLength() * float(clip.GetFrequency()) + 2112.0f;
            // A length of 2 at a rate of 44100 gives 88200 + 2112 = 90312 as the end. The bounds
            // turn away negative values and NaN, which fails both comparisons, and 4294967040 is
            // the largest float below 2^32, so the conversion to unsigned stays in range.
            if (end >= 2112.0f && end < 4294967040.0f)
                CheckAudioResult(looped->setLoopPoints(2112, static_cast<unsigned>(end)), kSoundManagerPath, __LINE__, "sound->setLoopPoints(2112, end)");
        }
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandleFromKitSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip)
{
    if (!instance || (!instance->m_Sound && !instance->m_FSB))
        return SoundHandle();
    audiokit::Sound* sound = instance->m_Sound ? instance->m_Sound : instance->m_FSB;
    // If a loaded instance already plays this kit sound, its handle is returned and the instance
    // passed in is left as it was.
    for (SoundHandle::Instance* loaded : m_LoadedSounds)
        if (loaded != instance && loaded->m_Sound == sound)
            return SoundHandle(loaded);
    instance->m_Clip = clip ? clip : instance->m_Clip;
    // Back into m_FSB, where IntegrateKitSound and UpdateLoadState expect the sound of a
    // kLoadingBase instance.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateKitSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadingBase);
}

int SoundManager::CreateSoundInternal(const char* nameOrData, uint32_t mode, const audiokit::CreateSoundInfo* info, SoundHandle& handle, uint32_t flags,
                                      SampleClip* clip)
{
    SoundHandle::Instance* instance = nullptr;
    const int result = CreateSoundInstance(&instance, nameOrData, mode, clip, 0, 0, info);
    if (result != audiokit::kOk)
    {
        handle.Release();
        return result;
    }
    // The sound is played as created, with no container step, so it goes straight to m_Sound and
    // is polled there as kLoadingSubSound if it still opens.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    const bool opening = instance->m_Sound->getOpenState() == 1;
    handle = IntegrateKitSound(instance, StreamedResource(), flags, -1, opening ? SoundHandle::kLoadingSubSound : SoundHandle::kLoaded);
    return audiokit::kOk;
}

// Expects a channel that is in the instance's pending list. On success it leaves that list,
// receives the kit channel, and then gets its volume before its pause state, so that it is not let
// go at the wrong level. When the kit is not ready the channel stays pending for another try.
bool SoundManager::StartPendingChannel(SoundHandle::Instance& instance, SoundChannelInstance& channel)
{
    audiokit::Channel* kitChannel = nullptr;
    const int result = m_System.playSound(instance.m_Sound, nullptr, true, &kitChannel);
    if (result == audiokit::kOk && kitChannel)
    {
        instance.m_PendingChannels.erase(channel.m_PendingIt);
        channel.m_Pending = false;
        channel.SetFMODChannel(kitChannel);
        channel.UpdateVolume();
        channel.UpdatePauseState();
        return true;
    }
    if (result == audiokit::kErrNotReady)
        WarningStringObject(FormatString("Streaming system overload -- deferring playback. FMOD Error: %s", audiokit::ResultString(result)).c_str(),
                            SoundClipInstanceID(instance.m_Clip));
    else if (result == audiokit::kErrChannelAlloc)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", SoundClipInstanceID(instance.m_Clip));
    else
        ErrorStringObject(FormatString("Sound could not be played. FMOD Error: %s", audiokit::ResultString(result)).c_str(),
                          SoundClipInstanceID(instance.m_Clip));
    return false;
}

void SoundManager::UpdateChannels()
{
    for (SoundChannelInstance* channel : m_ChannelInstances)
        channel->Update();
}

// The order of the passes matters. A sound that opens in the first loop can have a deferred
// channel retried by the second, and a loaded or failed sound disposed in either place is deleted
// by the last loop of the same call. Each loop walks a copy, as its body moves or deletes
// instances.
void SoundManager::Update()
{
    if (!CheckAudioMainThread("void SoundManager::Update()"))
        return;
    UpdateChannels();
    int loadingVisited = 0;
    std::vector<SoundHandle::Instance*> loading(m_LoadingSounds.begin(), m_LoadingSounds.end());
    for (SoundHandle::Instance* instance : loading)
    {
        ++loadingVisited;
        ++instance->m_UpdateCount;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoaded)
        {
            bool disposed = false;
            if (!instance->m_PendingChannels.empty())
            {
                bool allStopped = true;
                std::vector<SoundChannelInstance*> pending(instance->m_PendingChannels.begin(), instance->m_PendingChannels.end());
                for (SoundChannelInstance* channel : pending)
                {
                    // Stopped before it ever sounded: it only leaves the pending list and stays
                    // among the sound's channels, where the instance's destructor deletes it.
                    if (channel->m_StoppedWhilePending)
                    {
                        instance->m_PendingChannels.erase(channel->m_PendingIt);
                        channel->m_Pending = false;
                        continue;
                    }
                    allStopped = false;
                    StartPendingChannel(*instance, *channel);
                }
                // Every channel that waited was stopped, so the sound is dropped. A sound that
                // nobody had asked to play does not get here and is kept as loaded.
                if (allStopped)
                {
                    DisposeSound(*instance);
                    disposed = true;
                }
            }
            if (!disposed)
                MoveTo(*instance, SoundHandle::Instance::kLoadedList);
        }
        else if (instance->m_LoadState == SoundHandle::kFailed)
            DisposeSound(*instance);
    }
    // A loaded sound whose play the kit deferred ("not ready") is tried again every frame:
    // left alone it would never start.
    std::vector<SoundHandle::Instance*> deferred;
    for (SoundHandle::Instance* instance : m_LoadedSounds)
        if (!instance->m_PendingChannels.empty())
            deferred.push_back(instance);
    for (SoundHandle::Instance* instance : deferred)
    {
        std::vector<SoundChannelInstance*> pending(instance->m_PendingChannels.begin(), instance->m_PendingChannels.end());
        for (SoundChannelInstance* channel : pending)
        {
            if (channel->m_StoppedWhilePending)
            {
                instance->m_PendingChannels.erase(channel->m_PendingIt);
                channel->m_Pending = false;
                continue;
            }
            StartPendingChannel(*instance, *channel);
        }
    }
    int disposedVisited = 0, disposedLoading = 0;
    std::vector<SoundHandle::Instance*> disposed(m_DisposedSounds.begin(), m_DisposedSounds.end());
    for (SoundHandle::Instance* instance : disposed)
    {
        ++disposedVisited;
        // A download's stream still waiting for its header has nothing in flight: it goes at once.
        if (instance->m_LoadState == SoundHandle::kLoaded || instance->m_LoadState == SoundHandle::kFailed ||
            (instance->m_Sound && instance->m_Sound->isUserStream()))
            Destroy(instance);
        else
        {
            // The kit is still opening this sound, so it is not released yet. If this poll finds
            // it finished, the next Update deletes it.
            instance->UpdateLoadState();
            ++disposedLoading;
        }
    }
    // With three disposed sounds, one of them still opening, counter 2 becomes 3 and counter 3
    // becomes 1. The loaded count is taken after the moves above.
    m_Counters[0] = loadingVisited;
    m_Counters[1] = int(m_LoadedSounds.size());
    m_Counters[2] = disposedVisited;
    m_Counters[3] = disposedLoading;
}

void SoundManager::Destroy(SoundHandle::Instance* instance)
{
    delete instance;
}

// Only moves and marks the instance, so it can be called from the instance's own methods or while
// a handle is being released. A second call does nothing, and CreateChannel refuses a marked
// sound.
void SoundManager::DisposeSound(SoundHandle::Instance& instance)
{
    if (instance.m_Disposed)
        return;
    MoveTo(instance, SoundHandle::Instance::kDisposedList);
    instance.m_Disposed = true;
}

// Blocks until the disposed list is empty or the wait is given up. It runs the whole Update, so
// other sounds go on loading and their waiting channels may start meanwhile.
void SoundManager::FlushDisposedSounds()
{
    for (SoundHandle::Instance* instance : m_DisposedSounds)
        instance->m_DisposeWaitStart = -1;
    while (!m_DisposedSounds.empty())
    {
        Update();
        m_System.update();
        if (m_DisposedSounds.empty())
            break;
        // A sound that never finishes opening must not hold the caller forever.
        const double now = m_Clock();
        bool waiting = false;
        for (SoundHandle::Instance* instance : m_DisposedSounds)
        {
            if (instance->m_DisposeWaitStart < 0)
                instance->m_DisposeWaitStart = now;
            // Each sound has its own start time, and one that is within its limit keeps the loop
            // going. With a limit of 5 seconds, sounds first timed at 0 and 3 are waited for until
            // 8.
            if (now - instance->m_DisposeWaitStart < m_FlushGiveUp)
                waiting = true;
        }
        if (!waiting)
        {
            for (SoundHandle::Instance* instance : m_DisposedSounds)
                ErrorStringObject(FormatString("Gave up waiting %.1f s for the sound of resource %s to finish opening; it is released when it does",
                                               m_FlushGiveUp, DescribeSoundResource(instance->m_Resource, instance->m_SubSoundIndex).c_str())
                                      .c_str(),
                                  SoundClipInstanceID(instance->m_Clip));
            // The sounds stay in the disposed list, so a later Update can still delete them.
            return;
        }
        m_Sleep(0.01);
    }
}

// Keeps each clip once, so that leaving play mode unloads it once. The list holds bare pointers,
// which UnloadClip takes out again.
void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    for (SampleClip* known : m_ModifiedClips)
        if (known == &clip)
            return;
    m_ModifiedClips.push_back(&clip);
}

void SoundManager::UnloadClip(const SampleClip& clip)
{
    // Every clip of the bank names the same file region: the sub-sound tells them apart.
    std::vector<SoundHandle::Instance*> matching;
    for (auto* list : {&m_LoadingSounds, &m_LoadedSounds})
        for (SoundHandle::Instance* instance : *list)
            if (SameSoundResource(instance->m_Resource, clip.GetResource()) && instance->m_SubSoundIndex == clip.GetSubsoundIndex())
                matching.push_back(instance);
    // Collected first and disposed afterwards, because Dispose moves instances out of the lists
    // searched above.
    for (SoundHandle::Instance* instance : matching)
        instance->Dispose();
    FlushDisposedSounds();
    m_ModifiedClips.remove(const_cast<SampleClip*>(&clip));
}

void SoundManager::OnExitPlayMode()
{
    // A copy, since unloading a clip can lead to UnloadClip, which removes it from
    // m_ModifiedClips.
    std::vector<SampleClip*> clips(m_ModifiedClips.begin(), m_ModifiedClips.end());
    for (SampleClip* clip : clips)
        clip->UnloadAudioData();
}
