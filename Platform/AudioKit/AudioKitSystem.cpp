// The system, its objects and the mixer: a pull through the group tree, one block
// at a time, voices resampled by linear interpolation.
#include "Platform/AudioKit/AudioKit.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Platform/AudioKit/AudioKitOutput.h"

namespace audiokit
{
namespace
{
// Spatial multiplies this by m_DistanceFactor to get the doppler speed in the game's own distance
// units per second: a factor of 2 makes it 680.
constexpr float kSpeedOfSound = 340.0f;
constexpr float kPi = 3.14159265358979323846f;

// Drops the pointer wherever it occurs and keeps the order of the rest. An absent value changes
// nothing, so callers can run it before an insert to keep a list free of duplicates. The object
// itself is not deleted: these lists hold plain pointers, and the system's stores own the objects.
template <class T>
void EraseValue(std::vector<T*>& list, const T* value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

float Length(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector Sub(const Vector& a, const Vector& b)
{
    return Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Cross(const Vector& a, const Vector& b)
{
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// False for infinities and for NaN. The setters need the second part: a comparison with NaN is
// false, so a range check such as pitch < 0 would let it through and it would spread into the mix.
bool Finite(float v)
{
    return std::isfinite(v);
}

// A steady clock, so a change of the system's time cannot make it jump or run back. Its zero point
// is arbitrary: only the difference between two readings means anything.
double WallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

const char* ResultString(int result)
{
    switch (result)
    {
    case 0: return "No errors.";
    case 10: return "Error trying to allocate a channel. ";
    case 19: return "Error loading file: the data is damaged or its sizes disagree with it. ";
    case 20: return "Couldn't perform seek operation. ";
    case 22: return "End of file unexpectedly reached while trying to read essential data (truncated data?). ";
    case 23: return "File not found. ";
    case 25: return "Unsupported file or audio format. ";
    case 36: return "An invalid object handle was used. ";
    case 37: return "An invalid parameter was passed to this function. ";
    case 43: return "Not enough memory or resources. ";
    case 54: return "Operation could not be performed because specified sound/DSP connection is not ready. ";
    case 60: return "Error initializing output device. ";
    case 80: return "The requested operation is not supported by this audio kit. ";
    default: break;
    }
    // Codes from 0 to 95 without a text of their own fall through to the general one: 44 gives
    // "Audio kit error. ", while 96 or -1 gives "Unknown error.". The results are string literals,
    // so the caller does not free them.
    if (result < 0 || result > 95)
        return "Unknown error.";
    return "Audio kit error. ";
}

// A constant-power pan: the gains are cosine and sine of one angle, so left² + right² stays 1
// wherever the sound sits. Pan -1 gives 1 and 0, pan 0 gives about 0.707 on both sides, pan 1
// gives about 0 and 1.
void PanGains(float pan, float& left, float& right)
{
    // Tested ahead of the clamp, because std::max(-1.0f, NaN) returns -1: a pan that is no number
    // would go hard left instead of to the centre.
    if (!Finite(pan))
        pan = 0;
    pan = std::min(1.0f, std::max(-1.0f, pan));
    const float angle = (pan + 1.0f) * (kPi / 4.0f);
    left = std::cos(angle);
    right = std::sin(angle);
}

// ---- DSP ----
int DSP::setBypass(bool bypass)
{
    // The mixer reads this flag as it reaches the unit. A bypassed unit keeps its place in its
    // list and its sound passes by unchanged.
    m_Bypass = bypass;
    return kOk;
}
int DSP::getBypass(bool* bypass) const
{
    if (!bypass)
        return kErrInvalidParam;
    *bypass = m_Bypass;
    return kOk;
}
int DSP::setUserData(void* data)
{
    m_UserData = data;
    return kOk;
}
int DSP::getUserData(void** data) const
{
    if (!data)
        return kErrInvalidParam;
    *data = m_UserData;
    return kOk;
}
// Unhooks the unit from the groups and channels that refer to it, then runs its release callback,
// then destroys it. The order matters: the mixer follows plain pointers, and the callback still
// needs a living object to read its user data from.
int DSP::release()
{
    System* system = m_System;
    for (auto& group : system->m_GroupStore)
        EraseValue(group->m_DSPs, this);
    for (auto& channel : system->m_ChannelStore)
    {
        EraseValue(channel->m_DSPs, this);
        if (channel->m_SourceDSP == this)
        {
            // Cleared before EndChannel, so the end callback finds a channel that no longer points
            // at the unit being released.
            channel->m_SourceDSP = nullptr;
            system->EndChannel(channel.get());
        }
    }
    if (m_Release)
        m_Release(this);
    auto& store = system->m_DSPStore;
    // This destroys the object the method runs on, so no member may be touched afterwards. It can
    // happen while remove_if is still moving later entries down, which is why the test compares
    // addresses and does not look inside the unit.
    store.erase(std::remove_if(store.begin(), store.end(), [this](const std::unique_ptr<DSP>& d) { return d.get() == this; }), store.end());
    return kOk;
}

// ---- Sound ----
int Sound::getLength(unsigned* frames) const
{
    // The count is kept in 64 bits and clamped on the way out, not cut: 0x100000005 frames report
    // 0xffffffff, where a plain cast would report 5.
    if (!frames)
        return kErrInvalidParam;
    *frames = static_cast<unsigned>(std::min<uint64_t>(m_Frames, 0xffffffffu));
    return kOk;
}
// Either pointer may be null when the caller wants just the other value.
int Sound::getFormat(int* channels, int* frequency) const
{
    if (channels)
        *channels = m_Channels;
    if (frequency)
        *frequency = m_Frequency;
    return kOk;
}
int Sound::getNumSubSounds(int* count) const
{
    if (!count)
        return kErrInvalidParam;
    *count = m_SubSounds;
    return kOk;
}
// The loop is half open: start is played, end is not, so end may equal the frame count. Requiring
// start < end keeps the span above zero, which the wrap by fmod in the mixer divides by.
int Sound::setLoopPoints(unsigned start, unsigned end)
{
    if (start >= end || end > m_Frames)
        return kErrInvalidParam;
    m_LoopStart = start;
    // Zero here means that no points were set and the loop covers the whole sound. A successful
    // call cannot store zero, since end is greater than an unsigned start.
    m_LoopEnd = end;
    return kOk;
}
int Sound::setMode(uint32_t mode)
{
    // playSound copies the loop and 3D flags into the channel, so a change here reaches channels
    // started later and leaves those already playing as they are.
    m_Mode = mode;
    return kOk;
}
int Sound::setUserData(void* data)
{
    m_UserData = data;
    return kOk;
}
int Sound::getUserData(void** data) const
{
    if (!data)
        return kErrInvalidParam;
    *data = m_UserData;
    return kOk;
}
// Stopped channels stay in the store for a while and may still point here, so the loop covers them
// too; EndChannel returns at once for those. The sound is destroyed last, by the erase, and no
// member may be used after it.
int Sound::release()
{
    System* system = m_System;
    for (auto& channel : system->m_ChannelStore)
        if (channel->m_Sound == this)
        {
            system->EndChannel(channel.get());
            // Cleared after EndChannel, so the end callback can still see which sound ended. From
            // then on the channel holds no pointer to the freed sound.
            channel->m_Sound = nullptr;
        }
    auto& store = system->m_SoundStore;
    store.erase(std::remove_if(store.begin(), store.end(), [this](const std::unique_ptr<Sound>& s) { return s.get() == this; }), store.end());
    return kOk;
}

// ---- Channel ----
int Channel::setPaused(bool paused)
{
    // A paused voice stays in its group's list and still takes part in the ranking for real
    // voices. Children skips it, so its position stands still and it cannot end in the mix.
    m_Paused = paused;
    return kOk;
}
int Channel::getPaused(bool* paused) const
{
    if (!paused)
        return kErrInvalidParam;
    *paused = m_Paused;
    return kOk;
}
int Channel::setVolume(float volume)
{
    if (!Finite(volume))
        return kErrInvalidParam;
    // There is no lower bound: a negative volume inverts the wave. The ranking takes the absolute
    // value, so -0.5 counts as loud as 0.5.
    m_Volume = volume;
    return kOk;
}
int Channel::getVolume(float* volume) const
{
    if (!volume)
        return kErrInvalidParam;
    *volume = m_Volume;
    return kOk;
}
// A factor on the reading speed, multiplied with the pitch of the groups above and with the
// doppler factor. Zero is accepted and holds the voice on its frame.
int Channel::setPitch(float pitch)
{
    if (!Finite(pitch) || pitch < 0)
        return kErrInvalidParam;
    m_Pitch = pitch;
    return kOk;
}
int Channel::setFrequency(float frequency)
{
    if (!Finite(frequency))
        return kErrInvalidParam;
    // The source's frames per second. Voice divides it by the mix rate: 22050 in a 44100 mix moves
    // half a source frame for each output frame. A channel that plays a DSP uses the mix rate
    // instead of this value.
    m_Frequency = frequency;
    return kOk;
}
int Channel::getFrequency(float* frequency) const
{
    if (!frequency)
        return kErrInvalidParam;
    *frequency = m_Frequency;
    return kOk;
}
// The call is noted before the value is checked, so a refused call is noted as well. The other
// setters that note their calls keep the same order.
int Channel::setPan(float pan)
{
    if (m_System)
        m_System->noteChannelCall("setPan");
    if (!Finite(pan))
        return kErrInvalidParam;
    m_Pan = std::min(1.0f, std::max(-1.0f, pan));
    return kOk;
}
int Channel::setMute(bool mute)
{
    if (m_System)
        m_System->noteChannelCall("setMute");
    m_Mute = mute;
    return kOk;
}
// The lowest number wins in ChooseRealVoices, ahead of loudness: a quiet voice with priority 0
// keeps its real voice before a loud one with priority 128.
int Channel::setPriority(int priority)
{
    if (m_System)
        m_System->noteChannelCall("setPriority");
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    m_Priority = priority;
    return kOk;
}
int Channel::setLoop(bool loop)
{
    if (m_System)
        m_System->noteChannelCall("setLoop");
    m_Loop = loop;
    return kOk;
}
// A sound of 1000 frames takes 0 to 999, and an empty one that is not streaming takes none. A
// channel without a sound stores whatever it is given. A stream's frame from before its window is
// stored too, and the mixer then asks the stream to start again.
int Channel::setPosition(unsigned frame)
{
    if (m_System)
        m_System->noteChannelCall("setPosition");
    // A stream still arriving takes a frame it has not decoded yet: the voice waits there.
    if (m_Sound && frame >= m_Sound->m_Frames && !(m_Sound->m_Streaming && frame == 0))
        return kErrInvalidParam;
    m_Position = frame;
    return kOk;
}
// The position has a fraction, since voices are resampled. It is dropped here: 12.75 reads as 12.
int Channel::getPosition(unsigned* frame) const
{
    if (!frame)
        return kErrInvalidParam;
    *frame = static_cast<unsigned>(m_Position);
    return kOk;
}
// Both values are frames of the system's clock, not of the sound. A start at or before the current
// clock plays at once, and an end of 0 means no end. Voice cuts the block at these frames, so they
// need not fall on a block's edge.
int Channel::setDelay(uint64_t startClock, uint64_t endClock)
{
    if (m_System)
        m_System->noteChannelCall("setDelay");
    m_StartClock = startClock;
    m_EndClock = endClock;
    return kOk;
}
int Channel::setChannelGroup(ChannelGroup* group)
{
    if (m_System)
        m_System->noteChannelCall("setChannelGroup");
    if (!group)
        return kErrInvalidParam;
    // The old list is left first, so that the channel is not in two groups and mixed twice.
    if (m_Group)
        EraseValue(m_Group->m_Channels, this);
    m_Group = group;
    // Group lists hold playing channels, and DetachChannel takes an ended one out. A stopped
    // channel therefore just remembers the group: listed, it would be mixed again.
    if (m_Playing)
        group->m_Channels.push_back(this);
    return kOk;
}
int Channel::getChannelGroup(ChannelGroup** group) const
{
    if (!group)
        return kErrInvalidParam;
    *group = m_Group;
    return kOk;
}
int Channel::set3DAttributes(const Vector& position, const Vector& velocity)
{
    if (m_System)
        m_System->noteChannelCall("set3DAttributes");
    // Both vectors are checked before either is stored, so a refused call leaves the old position
    // and velocity together.
    if (!Finite(position.x) || !Finite(position.y) || !Finite(position.z) || !Finite(velocity.x) || !Finite(velocity.y) || !Finite(velocity.z))
        return kErrInvalidParam;
    m_Position3D = position;
    m_Velocity3D = velocity;
    return kOk;
}
int Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (m_System)
        m_System->noteChannelCall("set3DMinMaxDistance");
    // Minimum up to maximum must be a proper range, because Spatial clamps the distance into it.
    // Equal values are accepted and give one fixed distance.
    if (!Finite(minDistance) || !Finite(maxDistance) || minDistance < 0 || maxDistance < minDistance)
        return kErrInvalidParam;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return kOk;
}
int Channel::set3DPanLevel(float level)
{
    if (m_System)
        m_System->noteChannelCall("set3DPanLevel");
    if (!Finite(level))
        return kErrInvalidParam;
    // Blends the flat and the 3D sound: at 0 the channel keeps its own pan and no attenuation, at
    // 1 both come from the position. Doppler does not depend on it.
    m_PanLevel = std::min(1.0f, std::max(0.0f, level));
    return kOk;
}
int Channel::set3DSpread(float degrees)
{
    if (m_System)
        m_System->noteChannelCall("set3DSpread");
    if (!Finite(degrees))
        return kErrInvalidParam;
    // The spread narrows the 3D pan in Spatial: 0 degrees keeps it whole and 180 halves it.
    m_Spread = std::min(360.0f, std::max(0.0f, degrees));
    return kOk;
}
int Channel::set3DDopplerLevel(float level)
{
    if (m_System)
        m_System->noteChannelCall("set3DDopplerLevel");
    if (!Finite(level))
        return kErrInvalidParam;
    // Scales how far the doppler factor lies from 1: with level 2 a factor of 1.1 becomes 1.2.
    // Level 0 skips the doppler sum altogether.
    m_Doppler = std::min(5.0f, std::max(0.0f, level));
    return kOk;
}
int Channel::setReverbLevel(float level)
{
    if (m_System)
        m_System->noteChannelCall("setReverbLevel");
    m_Reverb = level;
    return kOk;
}
// The unit goes to the head of the list, and RunDSPs works from tail to head, so the unit added
// last is heard last. Adding it again moves it to the head instead of running it twice.
int Channel::addDSP(DSP* dsp)
{
    if (!dsp)
        return kErrInvalidParam;
    EraseValue(m_DSPs, dsp);
    m_DSPs.insert(m_DSPs.begin(), dsp);
    dsp->m_Owner = this;
    return kOk;
}
int Channel::setCallback(ChannelCallback callback)
{
    m_Callback = callback;
    return kOk;
}
// This also holds the channel in memory: update() frees stopped channels whose user data is null.
// An owner that keeps the pointer after the sound ends must keep this set, and clear it to let the
// channel go.
int Channel::setUserData(void* data)
{
    m_UserData = data;
    return kOk;
}
int Channel::getUserData(void** data) const
{
    if (!data)
        return kErrInvalidParam;
    *data = m_UserData;
    return kOk;
}
int Channel::isPlaying(bool* playing) const
{
    if (!playing)
        return kErrInvalidParam;
    *playing = m_Playing;
    return kOk;
}
int Channel::isVirtual(bool* isVirtual) const
{
    if (!isVirtual)
        return kErrInvalidParam;
    *isVirtual = m_Virtual;
    return kOk;
}
// Runs the end callback before returning. A second stop finds the channel no longer playing and
// does nothing; the object stays until update() frees it.
int Channel::stop()
{
    m_System->EndChannel(this);
    return kOk;
}

// ---- ChannelGroup ----
int ChannelGroup::addGroup(ChannelGroup* child)
{
    // Parent links must not form a ring. GroupGain and GroupPitch climb them until they reach null
    // and the mixer recurses down the same tree, so a ring would keep both from finishing.
    if (!child || child == this)
        return kErrInvalidParam;
    // A group cannot hang under its own descendant.
    for (ChannelGroup* g = this; g; g = g->m_Parent)
        if (g == child)
            return kErrInvalidParam;
    // A group has one parent at a time. Left in the old list as well, it would be mixed twice in a
    // block, and its voices would move on twice.
    if (child->m_Parent)
        EraseValue(child->m_Parent->m_Groups, child);
    child->m_Parent = this;
    m_Groups.push_back(child);
    return kOk;
}
int ChannelGroup::getParentGroup(ChannelGroup** parent) const
{
    if (!parent)
        return kErrInvalidParam;
    *parent = m_Parent;
    return kOk;
}
int ChannelGroup::getNumGroups(int* count) const
{
    if (!count)
        return kErrInvalidParam;
    *count = static_cast<int>(m_Groups.size());
    return kOk;
}
int ChannelGroup::getGroup(int index, ChannelGroup** group) const
{
    if (!group || index < 0 || index >= static_cast<int>(m_Groups.size()))
        return kErrInvalidParam;
    *group = m_Groups[size_t(index)];
    return kOk;
}
int ChannelGroup::getChannel(int index, Channel** channel) const
{
    if (!channel || index < 0 || index >= static_cast<int>(m_Channels.size()))
        return kErrInvalidParam;
    *channel = m_Channels[size_t(index)];
    return kOk;
}
// An inactive group cuts off its whole branch: the mixer skips it before it reaches the voices, so
// they keep their positions and resume from there. They still compete for real voices in the
// meantime.
int ChannelGroup::setActive(bool active)
{
    m_Active = active;
    return kOk;
}
int ChannelGroup::getActive(bool* active) const
{
    if (!active)
        return kErrInvalidParam;
    *active = m_Active;
    return kOk;
}
int ChannelGroup::getNumChannels(int* count) const
{
    if (!count)
        return kErrInvalidParam;
    *count = static_cast<int>(m_Channels.size());
    return kOk;
}
int ChannelGroup::setVolume(float volume)
{
    if (!Finite(volume))
        return kErrInvalidParam;
    m_Volume = volume;
    return kOk;
}
int ChannelGroup::getVolume(float* volume) const
{
    if (!volume)
        return kErrInvalidParam;
    *volume = m_Volume;
    return kOk;
}
// A second factor beside m_Volume, so two owners can each set a level without overwriting the
// other's: 0.5 and 0.5 give a gain of 0.25.
int ChannelGroup::setVolume2(float volume)
{
    if (!Finite(volume))
        return kErrInvalidParam;
    m_Volume2 = volume;
    return kOk;
}
int ChannelGroup::setPitch(float pitch)
{
    if (!Finite(pitch) || pitch < 0)
        return kErrInvalidParam;
    m_Pitch = pitch;
    return kOk;
}
int ChannelGroup::setMute(bool mute)
{
    // Unlike an inactive group, a muted one is still mixed, with a gain of 0: its voices move on
    // and can end while unheard.
    m_Mute = mute;
    return kOk;
}
// Index 0 is the head, which runs last; an index past the end appends, so that unit runs first.
// The unit is taken out before the index is used: with A, B, C in the list, adding A at 2 gives B,
// C, A.
int ChannelGroup::addDSP(DSP* dsp, int index)
{
    if (!dsp || index < 0)
        return kErrInvalidParam;
    EraseValue(m_DSPs, dsp);
    const size_t at = std::min(size_t(index), m_DSPs.size());
    m_DSPs.insert(m_DSPs.begin() + static_cast<std::ptrdiff_t>(at), dsp);
    dsp->m_Owner = this;
    return kOk;
}
// Takes the unit out of this list without releasing it, so it can be added elsewhere. A unit that
// is not in the list is no error.
int ChannelGroup::removeDSP(DSP* dsp)
{
    EraseValue(m_DSPs, dsp);
    return kOk;
}
int ChannelGroup::getNumDSPs(int* count) const
{
    if (!count)
        return kErrInvalidParam;
    *count = static_cast<int>(m_DSPs.size());
    return kOk;
}
int ChannelGroup::getDSP(int index, DSP** dsp) const
{
    if (!dsp || index < 0 || index >= static_cast<int>(m_DSPs.size()))
        return kErrInvalidParam;
    *dsp = m_DSPs[size_t(index)];
    return kOk;
}
int ChannelGroup::release()
{
    System* system = m_System;
    // The master is refused: the other groups hang under it, and channels and groups without a
    // place of their own fall back to it.
    if (this == system->m_Master)
        return kErrInvalidParam;
    // Children and voices move up to the parent (or the master).
    ChannelGroup* up = m_Parent ? m_Parent : system->m_Master;
    // The loop runs over a copy because addGroup takes the child out of m_Groups, which would
    // upset an iteration over the list itself. The voices below need a copy for the same reason,
    // through setChannelGroup.
    for (ChannelGroup* child : std::vector<ChannelGroup*>(m_Groups))
        up->addGroup(child);
    for (Channel* channel : std::vector<Channel*>(m_Channels))
        channel->setChannelGroup(up);
    if (m_Parent)
        EraseValue(m_Parent->m_Groups, this);
    // Last of all: by now no child, voice or parent points here, and the erase destroys this
    // object.
    auto& store = system->m_GroupStore;
    store.erase(std::remove_if(store.begin(), store.end(), [this](const std::unique_ptr<ChannelGroup>& g) { return g.get() == this; }),
                store.end());
    return kOk;
}

// ---- System ----
System::System() = default;
System::~System()
{
    close();
}

// On failure the caller's pointer is null and the error comes back as a code, so running out of
// memory does not leave here as an exception.
int System::Create(System** system)
{
    if (!system)
        return kErrInvalidParam;
    *system = nullptr;
    try
    {
        *system = new System();
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    return kOk;
}

// The system deletes itself, and its destructor closes it first. The caller's pointer is dead
// after this.
int System::release()
{
    delete this;
    return kOk;
}

int System::setOutput(int type)
{
    // The output is opened once, in init, from this value, so it cannot change until close().
    if (m_Initialized)
        return kErrInvalidParam;
    if (type != kOutputAutoDetect && type != kOutputNoSound && type != kOutputWavWriter && type != kOutputDevice)
        return kErrInvalidParam;
    m_Output = type;
    return kOk;
}
int System::getOutput(int* type) const
{
    if (!type)
        return kErrInvalidParam;
    *type = m_Output;
    return kOk;
}
int System::setOutputFile(const std::string& path, bool append)
{
    if (m_Initialized)
        return kErrInvalidParam;
    m_OutputFile = path;
    m_AppendOutput = append;
    return kOk;
}

// Moves the clock without mixing. Delays set with setDelay are measured against the new value. Set
// ahead of real time, update() mixes nothing until real time reaches it; set behind, the gap is
// mixed, up to update()'s limit of one second.
int System::setDSPClock(uint64_t clock)
{
    if (!m_Initialized)
        return kErrNotReady;
    m_Clock = clock;
    return kOk;
}
namespace
{
struct StandInDevices
{
    // Guards both the list and its generation, so that a reader sees a list together with its own
    // number.
    std::mutex lock;
    std::vector<StandInDevice> devices{StandInDevice{"Orvan software output", false}};
    uint64_t generation = 0;
};
StandInDevices& GetStandInDevices()
{
    // Built on first use, which the language makes safe between threads, and shared by the systems
    // in the process.
    static StandInDevices devices;
    return devices;
}

// A device's identifier comes from its name, so a list in another order keeps each one's.
void DeviceGuid(const std::string& name, uint8_t guid[16])
{
    // Two 64-bit hashes with different starting values fill the 16 bytes. The result depends on
    // the name alone, so two devices with the same name share one identifier.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    // Read as unsigned char so that letters beyond ASCII hash alike whether plain char is signed
    // or not. The multiplications overflow on purpose: unsigned arithmetic wraps.
    for (unsigned char c : name)
    {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ c) * 0x100000001b3ull;
    }
    // Bytes are cut out by shifts, lowest first, so the identifier does not depend on the
    // machine's byte order.
    for (int i = 0; i < 8; ++i)
    {
        guid[i] = static_cast<uint8_t>(a >> (8 * i));
        guid[8 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
}
// The stand-in's list text begins with its generation, which every change moves on:
// the same number means the same list, found without building the text each frame.
bool StandInListUnchanged(const std::string& seen)
{
    StandInDevices& d = GetStandInDevices();
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> hold(d.lock);
        generation = d.generation;
    }
    // The largest 64-bit number has 20 digits, so 24 characters hold it. to_chars writes no
    // closing zero, hence the length taken from its end pointer.
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, generation);
    const size_t length = static_cast<size_t>(r.ptr - digits);
    // The line break must follow the digits: generation 1 is also the start of "12\n", but there
    // the next character is 2, so the list counts as changed. The size test comes first so that
    // seen[length] stays inside the text.
    return seen.size() > length && seen.compare(0, length, digits, length) == 0 && seen[length] == '\n';
}
} // namespace

void SetStandInOutputDevices(const std::vector<StandInDevice>& devices)
{
    StandInDevices& d = GetStandInDevices();
    std::lock_guard<std::mutex> hold(d.lock);
    d.devices = devices;
    // Counts up even when the new list equals the old one, so each call is reported as a change by
    // the next look at the list.
    ++d.generation;
}

void ResetStandInOutputDevices()
{
    SetStandInOutputDevices({StandInDevice{"Orvan software output", false}});
}

int System::getNumDrivers(int* count) const
{
    if (!count)
        return kErrInvalidParam;
    if (m_Output == kOutputDevice)
        *count = OutputDeviceCount();
    else
    {
        StandInDevices& d = GetStandInDevices();
        std::lock_guard<std::mutex> hold(d.lock);
        *count = int(d.devices.size());
    }
    return kOk;
}
// The name is gathered in a local first, so a bad index leaves both outputs untouched. Either
// output may be null.
int System::getDriverInfo(int index, std::string* name, uint8_t guid[16]) const
{
    std::string found;
    if (m_Output == kOutputDevice)
    {
        if (index < 0 || index >= OutputDeviceCount())
            return kErrInvalidParam;
        found = OutputDeviceName(index);
    }
    else
    {
        StandInDevices& d = GetStandInDevices();
        std::lock_guard<std::mutex> hold(d.lock);
        if (index < 0 || size_t(index) >= d.devices.size())
            return kErrInvalidParam;
        found = d.devices[size_t(index)].name;
    }
    // Before the name is handed over: the move below empties the local that the identifier is made
    // from.
    if (guid)
        DeviceGuid(found, guid);
    if (name)
        *name = std::move(found);
    return kOk;
}
int System::setDriver(int index)
{
    int count = 0;
    getNumDrivers(&count);
    if (index < 0 || index >= count)
        return kErrInvalidParam;
    // Before init the index is just remembered, and init opens the output with it. With an output
    // open the switch happens here, and a refusal leaves m_Driver on the old device.
    if (m_Initialized && m_OutputState)
    {
        if (m_Output == kOutputDevice)
        {
            // The new device opens before the old one closes: a refusal keeps the sound where it was.
            if (SwitchOutputDevice(*m_OutputState, index == 0 ? std::string() : OutputDeviceName(index), m_Rate, m_OutChannels) != kOk)
                return kErrOutputInit;
        }
        else
        {
            StandInDevices& d = GetStandInDevices();
            std::lock_guard<std::mutex> hold(d.lock);
            if (d.devices[size_t(index)].refuses)
                return kErrOutputInit;
        }
    }
    m_Driver = index;
    return kOk;
}
int System::getDriver(int* index) const
{
    if (!index)
        return kErrInvalidParam;
    *index = m_Driver;
    return kOk;
}
int System::setCallback(SystemCallback callback, void* user)
{
    m_Callback = callback;
    m_CallbackUser = user;
    return kOk;
}

// Joins the names into one text, so that comparing two strings shows a device added, removed,
// renamed or moved.
std::string System::DeviceListNow() const
{
    std::string list;
    if (m_Output == kOutputDevice)
    {
        const int count = OutputDeviceCount();
        for (int i = 0; i < count; ++i)
            list += OutputDeviceName(i) + "\n";
        return list;
    }
    StandInDevices& d = GetStandInDevices();
    std::lock_guard<std::mutex> hold(d.lock);
    list = std::to_string(d.generation) + "\n";
    for (const StandInDevice& device : d.devices)
        list += device.name + "\n";
    return list;
}

void System::WatchDevices()
{
    // The device's list is asked for twice a second at most: the platform may enumerate to answer.
    if (m_Output == kOutputDevice)
    {
        const double now = WallSeconds();
        // A negative time means not checked yet. init sets -1, so the first update() looks at once
        // instead of waiting half a second.
        if (m_DevicesCheckedAt >= 0 && now - m_DevicesCheckedAt < 0.5)
            return;
        m_DevicesCheckedAt = now;
    }
    else if (StandInListUnchanged(m_DevicesSeen))
        return;
    std::string now = DeviceListNow();
    if (now == m_DevicesSeen)
        return;
    // Stored before the callback runs: a callback that calls update() then finds the list already
    // seen and does not report the same change again.
    m_DevicesSeen = std::move(now);
    if (m_Callback)
        m_Callback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr, m_CallbackUser);
}
// The format is fixed before init, since the output is opened with it. Both values are checked
// before either is stored.
int System::setSoftwareFormat(int sampleRate, int outputChannels)
{
    if (m_Initialized)
        return kErrInvalidParam;
    if (sampleRate < 8000 || sampleRate > 192000 || outputChannels < 1 || outputChannels > 8)
        return kErrInvalidParam;
    m_Rate = sampleRate;
    m_OutChannels = outputChannels;
    return kOk;
}
int System::getSoftwareFormat(int* sampleRate, int* outputChannels) const
{
    if (sampleRate)
        *sampleRate = m_Rate;
    if (outputChannels)
        *outputChannels = m_OutChannels;
    return kOk;
}
// The length is the most the mixer makes in one go. The count says how many such blocks update()
// keeps ahead for a device: 1024 frames and 4 blocks are 4096 frames, about 85 ms at 48000.
int System::setDSPBufferSize(unsigned length, int count)
{
    if (m_Initialized)
        return kErrInvalidParam;
    if (length < 16 || length > 16384 || count < 2 || count > 16)
        return kErrInvalidParam;
    m_BlockLength = length;
    m_BlockCount = count;
    return kOk;
}
int System::getDSPBufferSize(unsigned* length, int* count) const
{
    if (length)
        *length = m_BlockLength;
    if (count)
        *count = m_BlockCount;
    return kOk;
}
// How many voices are mixed for real. The ones ranked below are virtual: they keep time but make
// no sound.
int System::setSoftwareChannels(int count)
{
    if (m_Initialized || count < 1 || count > 255)
        return kErrInvalidParam;
    m_RealVoices = count;
    return kOk;
}
int System::setWholeStreamLimit(size_t bytes)
{
    if (bytes == 0)
        return kErrInvalidParam;
    m_WholeStreamLimit = bytes;
    return kOk;
}
int System::setFileSystem(const FileSystem& files)
{
    m_Files = files;
    return kOk;
}
int System::set3DRolloffCallback(RolloffCallback callback)
{
    // A callback replaces the built-in distance formula for the 3D channels; null brings the
    // formula back.
    m_Rolloff = callback;
    return kOk;
}
int System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    // The distance factor must be above zero because Spatial multiplies the speed of sound by it
    // and then divides by a figure made from it.
    if (!Finite(dopplerScale) || !Finite(distanceFactor) || !Finite(rolloffScale) || distanceFactor <= 0)
        return kErrInvalidParam;
    m_DopplerScale = dopplerScale;
    m_DistanceFactor = distanceFactor;
    m_RolloffScale = rolloffScale;
    return kOk;
}
int System::set3DListenerAttributes(int listener, const Vector& position, const Vector& velocity, const Vector& forward, const Vector& up)
{
    // There is one listener, with index 0.
    if (listener != 0)
        return kErrInvalidParam;
    // The four vectors are checked before one is stored. Forward and up need not have length 1, as
    // the pan divides by the length of their cross product.
    for (const Vector* v : {&position, &velocity, &forward, &up})
        if (!Finite(v->x) || !Finite(v->y) || !Finite(v->z))
            return kErrInvalidParam;
    m_ListenerPos = position;
    m_ListenerVel = velocity;
    m_ListenerForward = forward;
    m_ListenerUp = up;
    return kOk;
}
int System::setManualClock(bool manual)
{
    if (m_Initialized)
        return kErrInvalidParam;
    // With a manual clock update() still does its housekeeping but mixes nothing: the caller asks
    // for frames through mixTo.
    m_Manual = manual;
    return kOk;
}

// Opens the output first and builds the master group after it. m_Initialized is set last, so a
// failed init leaves a system that can still be configured and tried again.
int System::init(int virtualVoices)
{
    if (m_Initialized)
        return kErrInvalidParam;
    if (virtualVoices < 1 || virtualVoices > 4095)
        return kErrInvalidParam;
    m_VirtualVoices = virtualVoices;
    if (m_Output == kOutputAutoDetect)
        m_Output = kOutputNoSound;
    m_OutputState.reset(new OutputState());
    const int opened = OpenOutput(*m_OutputState, m_Output, m_OutputFile, m_Rate, m_OutChannels, m_AppendOutput, m_Driver);
    if (opened != kOk)
    {
        m_OutputState.reset();
        return opened;
    }
    int drivers = 0;
    getNumDrivers(&drivers);
    // An index past the end of the list falls back to the first entry, so getDriver answers with
    // one that exists.
    if (m_Driver >= drivers)
        m_Driver = 0;
    // The list as it stands counts as seen, so the first update() does not report it as a change.
    m_DevicesSeen = DeviceListNow();
    m_DevicesCheckedAt = -1;
    ChannelGroup* master = nullptr;
    try
    {
        master = new ChannelGroup();
    }
    catch (const std::bad_alloc&)
    {
        m_OutputState.reset();
        return kErrMemory;
    }
    m_GroupStore.emplace_back(master);
    m_Master = m_GroupStore.back().get();
    m_Master->m_System = this;
    m_Master->m_Name = "master";
    m_Clock = 0;
    // Negative means that real time has not started: the first update() takes its own moment as
    // zero, and time spent between init and that call is not made up.
    m_WallStart = -1;
    m_Initialized = true;
    return kOk;
}

// The output is closed before the objects go. Closing a system that is not open succeeds and does
// nothing, which the destructor relies on.
int System::close()
{
    if (!m_Initialized)
        return kOk;
    if (m_OutputState)
        CloseOutput(*m_OutputState);
    m_OutputState.reset();
    // The release callbacks run while the stores are still full, so a callback can still read its
    // unit.
    for (auto& dsp : m_DSPStore)
        if (dsp->m_Release)
            dsp->m_Release(dsp.get());
    // Channels are dropped without EndChannel here. They go first because they point at sounds,
    // units and groups, which are freed after them.
    m_ChannelStore.clear();
    m_SoundStore.clear();
    m_DSPStore.clear();
    m_GroupStore.clear();
    m_Master = nullptr;
    m_Initialized = false;
    return kOk;
}

int System::getMasterChannelGroup(ChannelGroup** group)
{
    if (!group)
        return kErrInvalidParam;
    if (!m_Initialized)
        return kErrNotReady;
    *group = m_Master;
    return kOk;
}

int System::createChannelGroup(const std::string& name, ChannelGroup** group)
{
    if (!group)
        return kErrInvalidParam;
    if (!m_Initialized)
        return kErrNotReady;
    ChannelGroup* fresh = nullptr;
    try
    {
        fresh = new ChannelGroup();
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    m_GroupStore.emplace_back(fresh);
    ChannelGroup* made = m_GroupStore.back().get();
    made->m_System = this;
    made->m_Name = name;
    // A new group hangs under the master at once, so it can be heard before the caller moves it
    // elsewhere.
    m_Master->addGroup(made);
    *group = made;
    return kOk;
}

int System::createDSP(const DSPDescription& description, DSP** dsp)
{
    if (!dsp)
        return kErrInvalidParam;
    if (!m_Initialized)
        return kErrNotReady;
    DSP* fresh = nullptr;
    try
    {
        fresh = new DSP();
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    // The store owns the unit from here on. It stays idle until it is added to a channel or a
    // group, or played by playDSP.
    m_DSPStore.emplace_back(fresh);
    DSP* made = m_DSPStore.back().get();
    made->m_System = this;
    made->m_Name = description.name;
    made->m_Read = description.read;
    made->m_InPlace = description.inPlace;
    made->m_Release = description.release;
    made->m_UserData = description.userData;
    *dsp = made;
    return kOk;
}

int System::playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel)
{
    if (!sound || !channel)
        return kErrInvalidParam;
    if (!m_Initialized)
        return kErrNotReady;
    if (sound->m_OpenState != 0)
        return kErrNotReady;
    // Counts the calls that passed the checks above, including those that a scripted result or a
    // lack of voices then refuses.
    ++m_PlaySoundCalls;
    // Each call takes one scripted result from the front. An error is returned in place of
    // playing; kOk lets the call go on as usual.
    if (!m_ScriptedPlays.empty())
    {
        const int scripted = m_ScriptedPlays.front();
        m_ScriptedPlays.pop_front();
        if (scripted != kOk)
            return scripted;
    }
    if (m_ChannelStore.size() >= size_t(m_VirtualVoices))
    {
        // Every voice in use: the stopped ones are given back first.
        size_t live = 0;
        // Just the playing channels count against the limit, so a stopped one that its owner still
        // holds does not block a new voice.
        for (auto& c : m_ChannelStore)
            live += c->m_Playing ? 1 : 0;
        if (live >= size_t(m_VirtualVoices))
            return kErrChannelAlloc;
    }
    Channel* fresh = nullptr;
    try
    {
        fresh = new Channel();
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    m_ChannelStore.emplace_back(fresh);
    Channel* made = m_ChannelStore.back().get();
    made->m_System = this;
    made->m_Sound = sound;
    made->m_Frequency = float(sound->m_Frequency);
    made->m_Loop = (sound->m_Mode & kLoopNormal) != 0;
    made->m_Is3D = (sound->m_Mode & k3D) != 0;
    made->m_Paused = paused;
    made->m_Group = group ? group : m_Master;
    // Joining the list is what makes the channel sound: the next block includes it unless it
    // starts paused.
    made->m_Group->m_Channels.push_back(made);
    *channel = made;
    return kOk;
}

// A unit as a voice has no length: it plays until it is stopped, its end clock passes or the unit
// is released. Neither the scripted results nor the voice limit of playSound apply here.
int System::playDSP(DSP* dsp, ChannelGroup* group, bool paused, Channel** channel)
{
    if (!dsp || !channel)
        return kErrInvalidParam;
    if (!m_Initialized)
        return kErrNotReady;
    Channel* fresh = nullptr;
    try
    {
        fresh = new Channel();
    }
    catch (const std::bad_alloc&)
    {
        return kErrMemory;
    }
    m_ChannelStore.emplace_back(fresh);
    Channel* made = m_ChannelStore.back().get();
    made->m_System = this;
    made->m_SourceDSP = dsp;
    made->m_Frequency = float(m_Rate);
    made->m_Paused = paused;
    made->m_Group = group ? group : m_Master;
    made->m_Group->m_Channels.push_back(made);
    *channel = made;
    return kOk;
}

int System::getDSPClock(uint32_t* hi, uint32_t* lo) const
{
    // The 64-bit clock is handed out in two halves: 0x100000002 gives 1 in hi and 2 in lo.
    if (!hi || !lo)
        return kErrInvalidParam;
    *hi = static_cast<uint32_t>(m_Clock >> 32);
    *lo = static_cast<uint32_t>(m_Clock & 0xffffffffu);
    return kOk;
}

// Paused channels count as playing. Whether a voice is real was decided at the last mixed block,
// and a channel that has not been ranked yet reports its initial state.
int System::getChannelsPlaying(int* channels, int* real) const
{
    int all = 0, r = 0;
    for (const auto& c : m_ChannelStore)
        if (c->m_Playing)
        {
            ++all;
            r += c->m_Virtual ? 0 : 1;
        }
    if (channels)
        *channels = all;
    if (real)
        *real = r;
    return kOk;
}

// The channel is detached before its callback runs, so a callback that stops it again returns at
// the first line and the end is reported once. The object is not freed here.
void System::EndChannel(Channel* channel)
{
    if (!channel->m_Playing)
        return;
    DetachChannel(channel);
    if (channel->m_Callback)
        channel->m_Callback(channel, kChannelCallbackEnd, 0);
}

// The part of ending that runs no callback. The group pointer is kept, so getChannelGroup still
// answers for a stopped channel.
void System::DetachChannel(Channel* channel)
{
    if (!channel->m_Playing)
        return;
    channel->m_Playing = false;
    if (channel->m_Group)
        EraseValue(channel->m_Group->m_Channels, channel);
}

int System::update()
{
    if (!m_Initialized)
        return kErrNotReady;
    // Stopped voices nobody holds any more are given back.
    m_ChannelStore.erase(std::remove_if(m_ChannelStore.begin(), m_ChannelStore.end(),
                                        [](const std::unique_ptr<Channel>& c) { return !c->m_Playing && !c->m_UserData; }),
                         m_ChannelStore.end());
    // Openings and streams come before the mixing below, so that this call's blocks can use what
    // they bring in.
    FinishOpenings();
    PumpStreams();
    WatchDevices();
    if (!m_Initialized)
        return kOk;   // the callback closed the kit
    if (m_Manual)
        return kOk;
    const double now = WallSeconds();
    // On the first call the elapsed time is zero, so without a device's queue to fill nothing is
    // mixed yet.
    if (m_WallStart < 0)
        m_WallStart = now;
    // Real time: what the clock made due, a few blocks ahead for the device's queue.
    uint64_t due = static_cast<uint64_t>((now - m_WallStart) * m_Rate);
    if (m_Output == kOutputDevice)
        due += uint64_t(m_BlockLength) * unsigned(m_BlockCount);
    // After a stall no more than a second is caught up.
    if (due > m_Clock + uint64_t(m_Rate))
        m_Clock = due - uint64_t(m_Rate);
    // With a rate of 48000, a clock at 0 and 200000 frames due, the clock jumps to 152000 and
    // 48000 frames are mixed. The frames jumped over are not mixed at all.
    return mixTo(due);
}

int System::mixTo(uint64_t frame)
{
    if (!m_Initialized)
        return kErrNotReady;
    while (m_Clock < frame)
    {
        // The last block is shortened so that the clock lands exactly on the frame asked for: from
        // 0 to 1200 with blocks of 512 gives 512, 512 and 176. A frame already passed mixes
        // nothing.
        const unsigned n = static_cast<unsigned>(std::min<uint64_t>(m_BlockLength, frame - m_Clock));
        Mix(n);
    }
    return kOk;
}

// The mixer proper, a friend of every object.
struct Mixer
{
    System& s;
    unsigned frames;
    std::deque<MixBuffer>& scratch;   // the system's; references stay valid as it grows
    // How many scratch buffers are in use, kept in the system: a mix started from a callback then
    // takes buffers beyond those already taken.
    size_t& depth;

    // Scratch buffers are used as a stack: each Buffer() needs one Release(), and the last one
    // taken goes back first. Release keeps the memory, so once the pool is deep enough a block
    // takes nothing new from it.
    MixBuffer& Buffer()
    {
        if (scratch.size() <= depth)
            scratch.emplace_back(KitAllocator<float>(kMemoryDSPBuffer));
        MixBuffer& b = scratch[depth++];
        Silence(b, size_t(frames) * size_t(s.m_OutChannels));
        return b;
    }
    void Release() { --depth; }
    // A block of zeros, its memory kept from the last block: the mix runs every frame.
    static void Silence(MixBuffer& b, size_t n)
    {
        b.resize(n);
        // All bits zero is +0.0 for a float. The test avoids handing memset the pointer of an
        // empty vector, which may be null.
        if (n)
            std::memset(b.data(), 0, n * sizeof(float));
    }
    // into += from * gain, sample by sample, over the shorter of the two: four lanes at a time round
    // each sample as alone.
    static void AddInto(MixBuffer& into, const MixBuffer& from, float gain)
    {
        float* o = into.data();
        const float* in = from.data();
        const size_t n = std::min(into.size(), from.size());
        size_t i = 0;
#if defined(__SSE2__)
        const __m128 g = _mm_set1_ps(gain);
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps(o + i, _mm_add_ps(_mm_loadu_ps(o + i), _mm_mul_ps(_mm_loadu_ps(in + i), g)));
#endif
        // Finishes what the groups of four left over: for 10 samples the loop above takes 8 and
        // this one 2. Without SSE2 it does them all.
        for (; i < n; ++i)
            o[i] += in[i] * gain;
    }

    // Where a voice reads its sound, frame by frame.
    struct Reader
    {
        Sound& sound;
        // total is the number of frames known so far; base is the number of the first frame still
        // held. For a stream whose window has moved on, frame n lies at index n - base of the
        // samples.
        const uint64_t total, base;
        // Declared before loopFrame on purpose: members are initialised in the order of their
        // declaration, and loopFrame is computed from loopStart.
        const double loopStart, loopEnd;
        const uint64_t loopFrame;
        const bool loop, waiting;
        Reader(Sound& played, bool loops)
            : sound(played), total(played.m_Frames), base(played.m_WindowStart), loopStart(double(played.m_LoopEnd ? played.m_LoopStart : 0)),
              loopEnd(double(played.m_LoopEnd ? played.m_LoopEnd : played.m_Frames)), loopFrame(static_cast<uint64_t>(loopStart)), loop(loops),
              waiting(played.m_Streaming)
        {
        }
        // The frame at position p (wrapped into a loop), or false where the voice stops reading in this
        // block: a stream waiting for frames or wanting its start again, or the end (alive false).
        [[gnu::always_inline]] bool Frame(double& p, uint64_t& at, bool& alive) const
        {
            // This has to come before the test for the end: while a stream is still arriving,
            // total is just what has been decoded, and a voice that caught up must wait, not end.
            if (waiting && p >= double(total))
                return false;
            if (p >= loopEnd)
            {
                // The second test covers an empty span, as with a sound of no frames: fmod by zero
                // would give NaN as the position.
                if (!loop || loopEnd <= loopStart)
                {
                    alive = false;
                    return false;
                }
                // Keeps the overshoot and its fraction, even past several rounds: with a loop from
                // 100 to 500, position 950.5 becomes 100 + 50.5 = 150.5.
                p = loopStart + std::fmod(p - loopStart, loopEnd - loopStart);
            }
            at = static_cast<uint64_t>(p);
            if (at < base)
            {
                // The wanted frame has already left the window. alive stays true, so the voice
                // remains at its position until the frames are there again.
                sound.m_RewindWanted = true;
                return false;
            }
            return true;
        }
        // A sound played once and read to its end.
        [[gnu::always_inline]] bool Ended(double p) const { return !waiting && p >= loopEnd && !loop; }
    };

    // A frame between two samples; on a sample exactly, the sample itself.
    [[gnu::always_inline]] static float Lerp(float a, float b, float frac) { return frac == 0.0f ? a : a + (b - a) * frac; }

    // The product of the gains up to the master, where a muted group makes it zero. It serves the
    // ranking; in the mix each group applies its own gain to its sum.
    static float GroupGain(const ChannelGroup* g)
    {
        float gain = 1;
        for (; g; g = g->m_Parent)
            gain *= g->m_Mute ? 0.0f : g->m_Volume * g->m_Volume2;
        return gain;
    }
    static float GroupPitch(const ChannelGroup* g)
    {
        float pitch = 1;
        for (; g; g = g->m_Parent)
            pitch *= g->m_Pitch;
        return pitch;
    }

    // The 3D part of a voice: attenuation, pan and doppler factor.
    void Spatial(const Channel& c, float& attenuation, float& pan3D, float& doppler) const
    {
        // Set first, because a channel that is not 3D returns right below with these neutral
        // values.
        attenuation = 1;
        pan3D = 0;
        doppler = 1;
        if (!c.m_Is3D)
            return;
        const Vector rel = Sub(c.m_Position3D, s.m_ListenerPos);
        const float distance = Length(rel);
        if (s.m_Rolloff)
            attenuation = s.m_Rolloff(const_cast<Channel*>(&c), distance);
        else
        {
            // With minimum 1, maximum 100 and scale 1, a distance of 4 gives 1 / (1 + 3) = 0.25.
            // Closer than the minimum stays at full level, and beyond 100 it falls no further than
            // 0.01.
            const float d = std::min(std::max(distance, c.m_MinDistance), c.m_MaxDistance);
            attenuation = d > 0 ? c.m_MinDistance / (c.m_MinDistance + s.m_RolloffScale * (d - c.m_MinDistance)) : 1.0f;
        }
        // A rolloff callback can return anything, and the formula can divide by zero. Silence is
        // used then, so that no NaN enters the sum.
        if (!Finite(attenuation))
            attenuation = 0;
        // On top of the listener there is no direction: the divisions below would blow up, and the
        // neutral pan and doppler stay.
        if (distance > 1e-6f)
        {
            // The order gives the right-hand side: up (0,1,0) and forward (0,0,1) make (1,0,0). A
            // sound at (3,0,4) from the listener is 5 away and gets a pan of 3/5 = 0.6.
            const Vector right = Cross(s.m_ListenerUp, s.m_ListenerForward);
            const float rightLength = Length(right);
            if (rightLength > 1e-6f)
                pan3D = Dot(rel, right) / (distance * rightLength);
            // A spread of 360 degrees fills both sides alike.
            pan3D *= 1.0f - c.m_Spread / 360.0f;
            if (c.m_Doppler > 0 && s.m_DopplerScale > 0)
            {
                const float speed = kSpeedOfSound * s.m_DistanceFactor;
                const Vector toListener{-rel.x / distance, -rel.y / distance, -rel.z / distance};
                // The source's speed towards the listener, capped at half the speed of sound so
                // that the divisor below cannot reach zero. Moving away is not capped, as it just
                // makes the divisor larger.
                const float vs = std::min(Dot(c.m_Velocity3D, toListener), speed * 0.5f);
                const float vl = std::min(-Dot(s.m_ListenerVel, toListener), speed * 0.5f);
                // With the speed at 340, a source approaching at 34 and a listener at rest, this
                // is 340 / 306, about 1.11: the sound is read faster and so higher.
                const float shift = (speed + vl) / (speed - vs);
                // A large level can push the factor below zero when the two move apart; a negative
                // step would read the sound backwards, so it stops at 0.
                doppler = std::max(0.0f, 1.0f + (shift - 1.0f) * c.m_Doppler * s.m_DopplerScale);
            }
        }
    }

    // The level the ranking goes by, made like the gain in Voice but with the volume's sign
    // dropped and the groups' gains included.
    float Audibility(const Channel& c) const
    {
        float attenuation, pan3D, doppler;
        Spatial(c, attenuation, pan3D, doppler);
        const float level = 1.0f + (attenuation - 1.0f) * (c.m_Is3D ? c.m_PanLevel : 0.0f);
        return (c.m_Mute ? 0.0f : std::fabs(c.m_Volume)) * level * GroupGain(c.m_Group);
    }

    // Advances a voice by n output frames without output; false when it ended.
    bool Advance(Channel& c, double step, unsigned n)
    {
        // A unit's voice has no sound and no position to move, so it just stays alive.
        if (!c.m_Sound)
            return true;
        Sound& sound = *c.m_Sound;
        // Before a stream's window: it starts over, and the voice waits for its frames.
        if (c.m_Position < double(sound.m_WindowStart))
        {
            sound.m_RewindWanted = true;
            return true;
        }
        c.m_Position += step * n;
        // A stream still arriving holds its voice at the end of what was decoded.
        if (sound.m_Streaming && c.m_Position >= double(sound.m_Frames))
        {
            // Pulled back to the last decoded edge, so that the voice continues with the next
            // frame to arrive instead of skipping what it ran past.
            c.m_Position = double(sound.m_Frames);
            return true;
        }
        const double end = double(c.m_Loop && sound.m_LoopEnd ? sound.m_LoopEnd : sound.m_Frames);
        if (c.m_Position < end)
            return true;
        if (!c.m_Loop || sound.m_Frames == 0)
            return false;
        const double start = double(sound.m_LoopEnd ? sound.m_LoopStart : 0);
        const double span = end - start;
        if (span <= 0)
            return false;
        // The same wrap as in Reader::Frame, so a voice that becomes real again resumes at the
        // right place in its loop.
        c.m_Position = start + std::fmod(c.m_Position - start, span);
        return true;
    }

    // The units from the tail to the head; whether the block is still all +0.0 (given whether it was).
    bool RunDSPs(const std::vector<DSP*>& dsps, MixBuffer& buffer, bool silent = false)
    {
        const int ch = s.m_OutChannels;
        for (size_t i = dsps.size(); i-- > 0;)
        {
            DSP* dsp = dsps[i];
            // A unit needs m_Read even when it works in place: without it the unit is passed over.
            // PassesOn makes the same test, and the two must agree.
            if (dsp->m_Bypass || !dsp->m_Read)
                continue;
            if (dsp->m_InPlace)
            {
                // The unit is told whether its input is silent and answers whether its output is.
                // The block stays silent just while both hold, so one unit with a tail makes the
                // sum count.
                silent = dsp->m_InPlace(dsp, buffer.data(), frames, ch, silent) && silent;
                continue;
            }
            MixBuffer& out = Buffer();
            dsp->m_Read(dsp, buffer.data(), out.data(), frames, ch, ch);
            // Exchanges the memory instead of copying: the result is now in the caller's buffer,
            // and the old input goes back to the pool with the Release below.
            buffer.swap(out);
            Release();
            // This kind of unit gives no word on silence, so its output is taken as sound.
            silent = false;
        }
        return silent;
    }

    // One voice into the group's buffer; false when it ended in this block.
    bool Voice(Channel& c, MixBuffer& into)
    {
        const int outCh = s.m_OutChannels;
        unsigned first = 0, last = frames;
        const uint64_t clock = s.m_Clock;
        if (c.m_StartClock > clock)
        {
            // The start lies in a later block: the voice is alive, makes nothing and does not
            // move.
            if (c.m_StartClock >= clock + frames)
                return true;
            // With the clock at 1024, blocks of 512 and a start at 1200, the first 176 frames are
            // left alone.
            first = unsigned(c.m_StartClock - clock);
        }
        bool endsHere = false;
        if (c.m_EndClock && c.m_EndClock < clock + frames)
        {
            // An end at 1300 in a block from 1024 stops after 276 frames; one already passed
            // leaves no frames. An end exactly on the block's edge is dealt with in the next
            // block, with no frames left to play.
            last = c.m_EndClock > clock + first ? unsigned(c.m_EndClock - clock) : first;
            endsHere = true;
        }
        float attenuation, pan3D, doppler;
        Spatial(c, attenuation, pan3D, doppler);
        const double rate = c.m_SourceDSP ? double(s.m_Rate) : double(c.m_Frequency);
        // Source frames per output frame: a 44100 sound in a 48000 mix moves by 0.91875. It is
        // kept in double because the small errors would add up over a long sound.
        const double step = rate * double(c.m_Pitch) * double(GroupPitch(c.m_Group)) * double(doppler) / double(s.m_Rate);
        // A virtual voice's audibility was taken when the voices were ranked for this block.
        if (c.m_Virtual)
            return Advance(c, step, last - first) && !endsHere;
        const float level = c.m_Is3D ? 1.0f + (attenuation - 1.0f) * c.m_PanLevel : 1.0f;
        const float gain = (c.m_Mute ? 0.0f : c.m_Volume) * level;
        // The channel's own pan and the 3D pan blended by the pan level: own pan -1, 3D pan 1 and
        // level 0.25 give -0.75 + 0.25 = -0.5.
        const float pan = c.m_Is3D ? c.m_Pan * (1.0f - c.m_PanLevel) + pan3D * c.m_PanLevel : c.m_Pan;
        c.m_Audibility = std::fabs(gain) * GroupGain(c.m_Group);

        bool alive = true;
        // The common voice, mono into stereo without units of its own, goes straight into the group.
        if (!c.m_SourceDSP && c.m_DSPs.empty() && c.m_Sound && c.m_Sound->m_Frames && c.m_Sound->m_Channels == 1 && outCh == 2)
        {
            // Does the same sums as Resample does for this case, with the gains multiplied
            // together once outside the loop. A change to the reading or the pan there belongs
            // here too.
            const Reader r(*c.m_Sound, c.m_Loop);
            const float* data = r.sound.m_Samples.data();
            const uint64_t base = r.base;
            float gl, gr;
            PanGains(pan, gl, gr);
            const float left = gl * gain, right = gr * gain;
            float* o = into.data();
            double p = c.m_Position;
            for (unsigned i = first; i < last; ++i)
            {
                uint64_t at;
                if (!r.Frame(p, at, alive))
                    break;
                const float frac = static_cast<float>(p - double(at));
                const uint64_t next = at + 1;
                // a and b are the two frames around the position. At the end of a loop the frame
                // after the last is the loop's first, so the seam is interpolated like any other
                // place; where that frame is not held, or past the sound's end, b is 0.
                const float a = data[at - base];
                const float b = r.loop && double(next) >= r.loopEnd ? (r.loopFrame >= base ? data[r.loopFrame - base] : 0.0f)
                                                                    : (next < r.total ? data[next - base] : 0.0f);
                const float m = a + (b - a) * frac;
                o[2 * size_t(i)] += m * left;
                o[2 * size_t(i) + 1] += m * right;
                p += step;
            }
            // Written back after an early stop as well, so a voice waiting for its stream
            // continues at the frame it was refused.
            c.m_Position = p;
            // Ended catches a voice whose last step in this block passed the end, so it is
            // reported now and not a block later.
            return alive && !r.Ended(p) && !endsHere;
        }
        if (c.m_SourceDSP)
        {
            // A unit as the voice: it writes into silence.
            MixBuffer& voice = Buffer();
            MixBuffer& silence = Buffer();
            if (!c.m_SourceDSP->m_Bypass && c.m_SourceDSP->m_Read)
                c.m_SourceDSP->m_Read(c.m_SourceDSP, silence.data(), voice.data(), frames, outCh, outCh);
            // Gives back the silence, which was taken last; the voice's buffer stays in use until
            // the second Release.
            Release();
            float* v = voice.data();
            // The unit has run for the whole block, so its own state has moved by all of it. The
            // frames outside the start and end clocks are cleared here, and gain is applied but no
            // pan.
            for (unsigned i = 0; i < frames; ++i)
                for (int k = 0; k < outCh; ++k, ++v)
                    *v = i < first || i >= last ? 0.0f : *v * gain;
            RunDSPs(c.m_DSPs, voice);
            AddInto(into, voice, 1.0f);
            Release();
            return alive && !endsHere;
        }
        // Without units of its own the voice adds straight into the group: its frames would be added
        // once times 1 anyway, and the zeros around them add nothing.
        const bool ownBuffer = !c.m_DSPs.empty();
        MixBuffer* voice = ownBuffer ? &Buffer() : nullptr;
        // A sound without frames, such as a stream that has decoded nothing yet, adds nothing and
        // keeps its voice alive.
        if (c.m_Sound && c.m_Sound->m_Frames)
            alive = Resample(c, ownBuffer ? voice->data() : into.data(), ownBuffer, first, last, step, gain, pan);
        if (ownBuffer)
        {
            RunDSPs(c.m_DSPs, *voice);
            AddInto(into, *voice, 1.0f);
            Release();
        }
        return alive && !endsHere;
    }

    // A voice's frames first..last resampled, panned and gained into target (written, or added to);
    // false when the sound ended.
    bool Resample(Channel& c, float* const target, bool write, unsigned first, unsigned last, double step, float gain, float pan)
    {
        const int outCh = s.m_OutChannels;
        bool alive = true;
        const Reader r(*c.m_Sound, c.m_Loop);
        const int inCh = r.sound.m_Channels;
        const float* data = r.sound.m_Samples.data();
        const uint64_t base = r.base;
        float gl, gr;
        PanGains(pan, gl, gr);
        float bl = 1, br = 1;   // balance of a stereo voice
        // A stereo voice is balanced, not panned: the side turned away from is lowered and the
        // other stays at 1. Pan 0.25 gives 0.75 and 1, and the centre leaves both whole, where a
        // mono voice gets about 0.707 on each side.
        if (pan < 0)
            br = 1.0f + pan;
        else
            bl = 1.0f - pan;
        double p = c.m_Position;
        for (unsigned i = first; i < last; ++i)
        {
            uint64_t at;
            if (!r.Frame(p, at, alive))
                break;
            const float frac = static_cast<float>(p - double(at));
            uint64_t next = at + 1;
            bool nextValid = next < r.total;
            if (r.loop && double(next) >= r.loopEnd)
            {
                next = r.loopFrame;
                // The loop's start may have left a stream's window; its index would then fall
                // before the samples, so the last frame fades towards 0 instead.
                nextValid = next >= base;
            }
            const float* now = data + (at - base) * uint64_t(inCh);
            const float* then = nextValid ? data + (next - base) * uint64_t(inCh) : nullptr;
            float left, right;
            if (inCh == 1)
            {
                const float m = Lerp(now[0], then ? then[0] : 0.0f, frac);
                left = m * gl;
                right = m * gr;
            }
            else
            {
                // The first two channels are used; further ones are stepped over by the stride of
                // inCh.
                left = Lerp(now[0], then ? then[0] : 0.0f, frac) * bl;
                right = Lerp(now[1], then ? then[1] : 0.0f, frac) * br;
            }
            float* o = target + size_t(i) * size_t(outCh);
            if (outCh == 1)
            {
                // One output channel gets the mean of the two sides.
                const float m = (left + right) * 0.5f * gain;
                if (write)
                    o[0] = m;
                else
                    o[0] += m;
            }
            else if (write)
            {
                // In an output of more than two channels the others are not touched; in the
                // voice's own buffer they are still zero from Buffer().
                o[0] = left * gain;
                o[1] = right * gain;
            }
            else
            {
                o[0] += left * gain;
                o[1] += right * gain;
            }
            p += step;
        }
        c.m_Position = p;
        return alive && !r.Ended(p);
    }

    // Whether anything under an active group can sound in this block: a voice that is not paused,
    // or a unit (a unit over silence may still write, a reverb's tail). Stops at the first found.
    static bool Audible(const ChannelGroup& g)
    {
        if (!g.m_Active)
            return false;
        if (!g.m_DSPs.empty())
            return true;
        for (const Channel* c : g.m_Channels)
            if (!c->m_Paused)
                return true;
        for (const ChannelGroup* child : g.m_Groups)
            if (Audible(*child))
                return true;
        return false;
    }

    // A group whose sum goes on as it is: gain exactly 1 and no unit that runs.
    static bool PassesOn(const ChannelGroup& g)
    {
        // A muted group counts as gain 0 and fails here, so its voices go into a buffer of their
        // own and not straight into the parent.
        if ((g.m_Mute ? 0.0f : g.m_Volume * g.m_Volume2) != 1.0f)
            return false;
        for (const DSP* dsp : g.m_DSPs)
            if (!dsp->m_Bypass && dsp->m_Read)
                return false;
        return true;
    }
    // Whether more than one child group or voice may add into the group's sum in this block.
    static bool SeveralAdd(const ChannelGroup& g)
    {
        int adding = 0;
        // Just branches that can sound are counted, and the second one found settles it.
        for (const ChannelGroup* child : g.m_Groups)
            if (Audible(*child) && ++adding > 1)
                return true;
        for (const Channel* c : g.m_Channels)
            if (!c->m_Paused && ++adding > 1)
                return true;
        return false;
    }

    // Whether any of them may have added into `into`.
    bool Children(ChannelGroup& g, MixBuffer& into, std::vector<Channel*>& ended)
    {
        bool added = false;
        // Group must stand on the left of the || below: the other way round, the first child that
        // added something would keep the later ones from being mixed.
        for (ChannelGroup* child : g.m_Groups)
            added = Group(*child, into, ended) || added;
        for (Channel* c : g.m_Channels)
        {
            if (c->m_Paused)
                continue;
            added = true;
            // Ended voices are collected and not ended here: EndChannel takes the voice out of
            // g.m_Channels, the very list this loop walks.
            if (!Voice(*c, into))
                ended.push_back(c);
        }
        return added;
    }

    // Whether the group may have added into `into`.
    bool Group(ChannelGroup& g, MixBuffer& into, std::vector<Channel*>& ended)
    {
        // A silent branch would only add zeros: most of a game's groups are silent most of the time,
        // and filling and summing their buffers was most of a block's mixing.
        if (!Audible(g))
            return false;
        // A group passing its sum on with one child adding: its frames go straight into the parent.
        // Each sample gets the one addition either way; the group's own +0 start could only turn a
        // child's -0 into +0, and a sum built by additions from +0 never holds -0, so adding either leaves it.
        if (PassesOn(g) && !SeveralAdd(g))
            return Children(g, into, ended);
        MixBuffer& buffer = Buffer();
        const bool added = Children(g, buffer, ended);
        // Applied after the units have run, so the group's volume scales what they put out, not
        // what they are fed.
        const float gain = g.m_Mute ? 0.0f : g.m_Volume * g.m_Volume2;
        // Zeros times a finite gain are zeros, which leave that sum as it is.
        const bool adds = !RunDSPs(g.m_DSPs, buffer, !added) || !Finite(gain);
        if (adds)
            AddInto(into, buffer, gain);
        Release();
        return adds;
    }
};

void System::ChooseRealVoices()
{
    // The zero stands for the block's length: only Audibility is called on this mixer, and it
    // takes no buffers.
    Mixer mixer{*this, 0, m_MixScratch, m_MixDepth};
    // Taken out while the callbacks run: one that plays or mixes gets a list of its own.
    std::vector<Channel*> playing = std::move(m_MixPlaying);
    playing.clear();
    for (auto& c : m_ChannelStore)
        if (c->m_Playing && c->m_Group)
        {
            c->m_Audibility = mixer.Audibility(*c);
            // The sort below needs a whole order: a level that is no number ranks as silence.
            if (std::isnan(c->m_Audibility))
                c->m_Audibility = 0;
            // The store is in order of creation, so this index gives the older voice its place
            // when priority and level are equal.
            c->m_MixOrder = playing.size();
            playing.push_back(c.get());
        }
    // Priority first (0 is the most important), then the louder; ties keep their age.
    // A whole order, so the unstable sort (no scratch allocation a block) ranks as a stable one.
    std::sort(playing.begin(), playing.end(), [](const Channel* a, const Channel* b) {
        if (a->m_Priority != b->m_Priority)
            return a->m_Priority < b->m_Priority;
        if (a->m_Audibility != b->m_Audibility)
            return a->m_Audibility > b->m_Audibility;
        return a->m_MixOrder < b->m_MixOrder;
    });
    for (size_t i = 0; i < playing.size(); ++i)
    {
        Channel* c = playing[i];
        const bool isVirtual = i >= size_t(m_RealVoices);
        // The callback runs just when a voice changes sides. With 32 real voices, indexes 0 to 31
        // are real and 32 onwards are virtual.
        if (isVirtual != c->m_Virtual)
        {
            c->m_Virtual = isVirtual;
            if (c->m_Callback)
                c->m_Callback(c, kChannelCallbackVirtualVoice, isVirtual ? 1 : 0);
        }
    }
    // Handed back so that the next block can reuse its memory.
    m_MixPlaying = std::move(playing);
}

void System::Mix(unsigned frames)
{
    // The mix may run on the output's thread: a refused block loses this block, not the process.
    const uint64_t before = m_Clock;
    try
    {
        MixBlock(frames);
    }
    catch (const std::bad_alloc&)
    {
        // The exception skipped the pending Release calls, so the count is set back by hand.
        // Otherwise those buffers would stay marked as taken.
        m_MixDepth = 0;
        if (m_Clock != before)
            return;   // mixed and written; only the test face's copy failed
        // Silence in its place keeps the output on the clock: a mix file's frame N stays tick N.
        static const float kSilence[2048] = {};
        // Whole frames that fit into the block of zeros: 1024 for two channels, so 2500 frames are
        // written as 1024, 1024 and 452.
        const unsigned per = unsigned(std::size(kSilence)) / unsigned(m_OutChannels);
        if (m_OutputState)
            for (unsigned left = frames; left > 0;)
            {
                const unsigned n = std::min(left, per);
                WriteOutput(*m_OutputState, kSilence, n);
                left -= n;
            }
        m_Clock += frames;
    }
}

void System::MixBlock(unsigned frames)
{
    // Comes first, because Voice reads the virtual flags it sets.
    ChooseRealVoices();
    Mixer mixer{*this, frames, m_MixScratch, m_MixDepth};
    // Taken out of the system for the length of the block, like the list in ChooseRealVoices: an
    // end callback that mixes then works on a buffer of its own and not on this one.
    MixBuffer out = std::move(m_MixOut);
    Mixer::Silence(out, size_t(frames) * size_t(m_OutChannels));
    std::vector<Channel*> ended = std::move(m_MixEnded);
    ended.clear();
    // The master's own volume applies once, in Group.
    mixer.Group(*m_Master, out, ended);
    if (m_OutputState)
        WriteOutput(*m_OutputState, out.data(), frames);
    // Moved on after the voices are mixed: Voice takes m_Clock as the block's first frame when it
    // works out start and end clocks.
    m_Clock += frames;
    ++m_Counters.blocksMixed;
    if (m_Recording)
        m_Recorded.insert(m_Recorded.end(), out.begin(), out.end());
    // The end callbacks run once the block is written and the clock has moved, so a sound started
    // from one begins with the next block.
    for (Channel* c : ended)
        EndChannel(c);
    m_MixOut = std::move(out);
    m_MixEnded = std::move(ended);
}
} // namespace audiokit
