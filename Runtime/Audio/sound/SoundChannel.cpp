/*
 * Puts a main-thread object in front of one kit voice, so a sound can be set up before its voice
 * exists. Setters store their value in m_Buffer; without a voice they mark it, and SetFMODChannel
 * attaches the voice and sends the marked values, followed by volume, pitch and pause.
 * SoundChannel is a counted handle on a small block that points at the instance and reads null
 * once the instance is gone. The voice carries a pointer to m_UserData, through which the kit's
 * callback finds the instance; the end callback deletes it. The destructor then tells the source,
 * lets go of the voice and leaves the sound's and the manager's lists.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Log/Log.h"

namespace
{
const char kSoundChannelPath[] = "Runtime/Audio/sound/SoundChannel";
// A macro so that __LINE__ is that of the checked call. It is undefined again at the end.
#define CHANNEL_CHECK(call, text) CheckAudioResult((call), kSoundChannelPath, __LINE__, text)

// Worked out once. The constructor stores it in the user data and FromUserData compares it, to
// tell a channel's data from another kind.
uint32_t SoundChannelTag()
{
    static const uint32_t tag = SoundUserDataTag(kSoundChannelUserDataType);
    return tag;
}

// The mark for a delay type, or 0 for an unknown one. setDelay and getDelay rely on the 0 to
// refuse a type before it indexes the delay arrays.
uint32_t SoundDelayBit(SoundDelayType type)
{
    switch (type)
    {
    case kDelayDSPClockStart: return SoundChannelInstance::ParameterBuffer::kDelayStart;
    case kDelayDSPClockEnd: return SoundChannelInstance::ParameterBuffer::kDelayEnd;
    case kDelayDSPClockPause: return SoundChannelInstance::ParameterBuffer::kDelayPause;
    default: return 0;
    }
}

uint64_t DelayClock(uint32_t hi, uint32_t lo)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. hi = 1 and lo =
    // 2 make 4294967298.
    return (uint64_t(hi) << 32) | lo;
}
} // namespace

float ClampPanLevel(float level)
{
    // NaN is the one value unequal to itself and becomes 0; 1.5 becomes 1 and -0.5 becomes 0.
    return level != level ? 0.0f : std::min(1.0f, std::max(0.0f, level));
}

float ClampSpread(float degrees)
{
    // NaN and negative angles become 0, and 400 becomes 360.
    return degrees != degrees ? 0.0f : std::min(360.0f, std::max(0.0f, degrees));
}

void ClampMinMaxDistance(float& minDistance, float& maxDistance)
{
    // A negative, NaN or infinite minimum becomes 0. This has to come first, as the maximum is
    // compared with the corrected minimum.
    minDistance = minDistance > 0 && std::isfinite(minDistance) ? minDistance : 0.0f;
    // A maximum that is not finite or not above the minimum collapses onto it: (5, 2) becomes (5,
    // 5), and (1, infinity) becomes (1, 1).
    maxDistance = maxDistance > minDistance && std::isfinite(maxDistance) ? maxDistance : minDistance;
}

// ---- SoundChannel ----
SoundChannel::SoundChannel(SoundChannelInstance* instance)
{
    // A null instance makes an empty handle. What is retained is the block, not the instance,
    // which can go while handles remain.
    if (instance && instance->m_Block)
    {
        m_Block = instance->m_Block;
        m_Block->Retain();
    }
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Block(other.m_Block)
{
    if (m_Block)
        m_Block->Retain();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    if (other.m_Block)
        other.m_Block->Retain();
    Reset();
    m_Block = other.m_Block;
    return *this;
}

void SoundChannel::Reset()
{
    if (m_Block)
        m_Block->Release();
    // Cleared so that a second Reset has nothing to release.
    m_Block = nullptr;
}

// Null for an empty handle and for one whose instance has been destroyed, since the destructor
// clears the block's pointer. Unlike the arrow operator, it does not check the thread.
SoundChannelInstance* SoundChannel::Get() const
{
    return m_Block ? m_Block->object : nullptr;
}

// Gives null off the main thread as well as for a dead instance, so a caller has to be sure of
// both before calling through the arrow.
SoundChannelInstance* SoundChannel::operator->() const
{
    if (!CheckAudioMainThread("SoundChannelInstance *SoundChannel::operator->() const"))
        return nullptr;
    return Get();
}

// Gives an empty handle off the main thread or when there is no manager. Dropping the returned
// handle does not end the channel; the instance lives until it is deleted, as the end callback
// does.
SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    if (!CheckAudioMainThread("static SoundChannel SoundChannel::Create(SoundHandle, bool)"))
        return SoundChannel();
    SoundHandle::Instance* sound = handle.Get();
    // A sound's own manager comes first, so the channel is listed with the manager its sound
    // belongs to; the global one serves a handle without an instance.
    SoundManager* manager = sound ? &sound->m_Manager : GetSoundManager();
    if (!manager)
        return SoundChannel();
    return SoundChannel(new SoundChannelInstance(*manager, handle, paused));
}

// ---- SoundChannelInstance ----
SoundChannelInstance::SoundChannelInstance(SoundManager& manager, const SoundHandle& handle, bool paused)
    : m_SoundHandle(handle), m_Manager(manager)
{
    m_Paused = paused;
    // Filled in here because SetFMODChannel later hands the voice the address of this member, and
    // a callback reads all of it.
    m_UserData.tag = SoundChannelTag();
    m_UserData.owner = this;
    m_UserData.type = kSoundChannelUserDataType;
    m_Block = new SoundWeakBlock<SoundChannelInstance>();
    m_Block->object = this;
    // The iterator is kept so the destructor can take this entry out without searching.
    m_ManagerIt = manager.m_ChannelInstances.insert(manager.m_ChannelInstances.end(), this);
}

SoundChannelInstance::~SoundChannelInstance()
{
    if (AudioSource* source = m_AudioSource)
    {
        // The link is cut before the source is told, so nothing reached from OnChannelEnded finds
        // it still attached to this channel.
        m_AudioSource = nullptr;
        source->OnChannelEnded(this);
    }
    if (m_FMODChannel)
    {
        // The kit gives a voice back once nothing refers to it.
        m_FMODChannel->setUserData(nullptr);
        // The voice may outlast this object; with its user data and callback cleared it can no
        // longer lead back here.
        m_FMODChannel->setCallback(nullptr);
        m_FMODChannel = nullptr;
    }
    // Done while m_SoundHandle is still held; the handle is released last, after the channel has
    // left the sound's lists.
    LeaveSound();
    m_Manager.m_ChannelInstances.erase(m_ManagerIt);
    // From here on the remaining handles read null. Only this instance's own count is released
    // next, so the block stays for as long as a handle needs it.
    m_Block->object = nullptr;
    m_Block->Release();
    m_Block = nullptr;
    m_SoundHandle.Release();
}

// Takes the channel out of whichever of the sound's lists it is in. The two flags say which
// iterators are valid, and clearing m_SoundInstance makes a repeated call do nothing.
void SoundChannelInstance::LeaveSound()
{
    if (!m_SoundInstance)
        return;
    if (m_Pending)
        m_SoundInstance->m_PendingChannels.erase(m_PendingIt);
    if (m_InChannelList)
        m_SoundInstance->m_ChannelList.erase(m_ChannelIt);
    m_Pending = m_InChannelList = false;
    m_SoundInstance = nullptr;
}

// Null for no data, a foreign tag or a missing owner. The tag is read through the pointer, so
// whatever a voice carries as user data must begin like SoundUserDataGeneric.
SoundChannelInstance* SoundChannelInstance::FromUserData(void* data)
{
    const auto* user = static_cast<const SoundUserDataGeneric*>(data);
    if (!user || user->tag != SoundChannelTag() || !user->owner)
        return nullptr;
    return static_cast<SoundChannelInstance*>(user->owner);
}

// The model for the setters below: off the main thread nothing is stored and kOk comes back;
// without a voice the value is stored and marked; with one the mark is cleared and the voice is
// set at once. SetPositionPCM departs from it.
int SoundChannelInstance::set3DAttributes(const audiokit::Vector* position, const audiokit::Vector* velocity)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)"))
        return audiokit::kOk;
    // A null vector keeps the value stored earlier, and the voice is always given both, so moving
    // only the position sends the last velocity again.
    if (position)
        m_Buffer.pos = *position;
    if (velocity)
        m_Buffer.vel = *velocity;
    if (!m_FMODChannel)
    {
        Buffer((position ? ParameterBuffer::kPos : 0u) | (velocity ? ParameterBuffer::kVel : 0u));
        return audiokit::kOk;
    }
    Clean(ParameterBuffer::kPos | ParameterBuffer::kVel);
    const int r = m_FMODChannel->set3DAttributes(m_Buffer.pos, m_Buffer.vel);
    CHANNEL_CHECK(r, "m_FMODChannel->set3DAttributes(pos, vel)");
    return r;
}

int SoundChannelInstance::set3DDopplerLevel(float level)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)"))
        return audiokit::kOk;
    m_Buffer.dopplerlevel = level;
    // The comma runs Buffer for its effect and returns kOk; the setters below use the same form.
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kDoppler), audiokit::kOk;
    Clean(ParameterBuffer::kDoppler);
    const int r = m_FMODChannel->set3DDopplerLevel(level);
    CHANNEL_CHECK(r, "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
    return r;
}

int SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)"))
        return audiokit::kOk;
    // Clamped the same way buffered or not: the kit refuses a maximum below the minimum.
    ClampMinMaxDistance(minDistance, maxDistance);
    m_Buffer.minDist = minDistance;
    m_Buffer.maxDist = maxDistance;
    // Marked as a pair because Apply looks at the minimum's mark alone and then sends both
    // distances.
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kMinDist | ParameterBuffer::kMaxDist), audiokit::kOk;
    Clean(ParameterBuffer::kMinDist | ParameterBuffer::kMaxDist);
    const int r = m_FMODChannel->set3DMinMaxDistance(minDistance, maxDistance);
    CHANNEL_CHECK(r, "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
    return r;
}

int SoundChannelInstance::set3DPanLevel(float level)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)"))
        return audiokit::kOk;
    // Clamped before it is stored, so the voice gets the same level whether it is set now or later
    // from the buffer.
    m_Buffer.panlevel = ClampPanLevel(level);
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kPanLevel), audiokit::kOk;
    Clean(ParameterBuffer::kPanLevel);
    const int r = m_FMODChannel->set3DPanLevel(m_Buffer.panlevel);
    CHANNEL_CHECK(r, "m_FMODChannel->set3DPanLevel(panlevel)");
    return r;
}

int SoundChannelInstance::set3DSpread(float degrees)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::set3DSpread(float)"))
        return audiokit::kOk;
    // Stored already clamped, for the same reason as the pan level.
    m_Buffer.spread = ClampSpread(degrees);
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kSpread), audiokit::kOk;
    Clean(ParameterBuffer::kSpread);
    const int r = m_FMODChannel->set3DSpread(m_Buffer.spread);
    CHANNEL_CHECK(r, "m_FMODChannel->set3DSpread(spread)");
    return r;
}

int SoundChannelInstance::setChannelGroup(audiokit::ChannelGroup* group)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)"))
        return audiokit::kOk;
    m_Buffer.group = group;
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kGroup), audiokit::kOk;
    Clean(ParameterBuffer::kGroup);
    const int r = m_FMODChannel->setChannelGroup(group);
    CHANNEL_CHECK(r, "m_FMODChannel->setChannelGroup(group)");
    return r;
}

int SoundChannelInstance::setDelay(SoundDelayType type, uint32_t hi, uint32_t lo)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)"))
        return audiokit::kOk;
    // An unknown type is refused before it can index the arrays below.
    const uint32_t bit = SoundDelayBit(type);
    if (!bit)
        return audiokit::kErrInvalidParam;
    m_Buffer.delayhi[type] = hi;
    m_Buffer.delaylo[type] = lo;
    if (!m_FMODChannel)
        return Buffer(bit), audiokit::kOk;
    Clean(bit);
    if (type == kDelayDSPClockPause)
        return audiokit::kOk;   // the kit's voices pause by their flag only
    // The kit takes both clocks in one call, so changing one sends the stored value of the other
    // with it.
    const int r = m_FMODChannel->setDelay(DelayClock(m_Buffer.delayhi[kDelayDSPClockStart], m_Buffer.delaylo[kDelayDSPClockStart]),
                                          DelayClock(m_Buffer.delayhi[kDelayDSPClockEnd], m_Buffer.delaylo[kDelayDSPClockEnd]));
    CHANNEL_CHECK(r, "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
    return r;
}

// Answers with the clocks last asked for, not with anything read from the voice. An unknown type
// leaves the outputs untouched and still returns kOk.
int SoundChannelInstance::getDelay(SoundDelayType type, uint32_t* hi, uint32_t* lo) const
{
    if (!SoundDelayBit(type))
        return audiokit::kOk;
    if (hi)
        *hi = m_Buffer.delayhi[type];
    if (lo)
        *lo = m_Buffer.delaylo[type];
    return audiokit::kOk;
}

int SoundChannelInstance::setMute(bool mute)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::setMute(bool)"))
        return audiokit::kOk;
    m_Buffer.mute = mute;
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kMute), audiokit::kOk;
    Clean(ParameterBuffer::kMute);
    const int r = m_FMODChannel->setMute(mute);
    CHANNEL_CHECK(r, "m_FMODChannel->setMute(mute)");
    return r;
}

int SoundChannelInstance::setPan(float pan)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::setPan(float)"))
        return audiokit::kOk;
    m_Buffer.pan = pan;
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kPan), audiokit::kOk;
    Clean(ParameterBuffer::kPan);
    const int r = m_FMODChannel->setPan(pan);
    CHANNEL_CHECK(r, "m_FMODChannel->setPan(pan)");
    return r;
}

int SoundChannelInstance::setPriority(int priority)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::setPriority(int)"))
        return audiokit::kOk;
    m_Buffer.priority = priority;
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kPriority), audiokit::kOk;
    Clean(ParameterBuffer::kPriority);
    const int r = m_FMODChannel->setPriority(priority);
    CHANNEL_CHECK(r, "m_FMODChannel->setPriority(priority)");
    return r;
}

int SoundChannelInstance::setReverbProperties(const SoundReverbProperties* properties)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)"))
        return audiokit::kOk;
    // Null is accepted and changes nothing.
    if (!properties)
        return audiokit::kOk;
    m_Buffer.reverbproperties = *properties;
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kReverb), audiokit::kOk;
    Clean(ParameterBuffer::kReverb);
    // Only the room level reaches the voice; the rest of the properties stay in the buffer for
    // getReverbProperties to return.
    const int r = m_FMODChannel->setReverbLevel(float(properties->roomLevel));
    CHANNEL_CHECK(r, "m_FMODChannel->setReverbProperties(reverbproperties)");
    return r;
}

int SoundChannelInstance::getReverbProperties(SoundReverbProperties* properties) const
{
    if (properties)
        *properties = m_Buffer.reverbproperties;
    return audiokit::kOk;
}

int SoundChannelInstance::isPlaying(bool* playing) const
{
    if (!playing)
        return audiokit::kErrInvalidParam;
    *playing = false;
    // Without a voice the answer is the false just set, so a channel still waiting for its voice
    // counts as not playing.
    if (!m_FMODChannel)
        return audiokit::kOk;
    const int r = m_FMODChannel->isPlaying(playing);
    CHANNEL_CHECK(r, "m_FMODChannel->isPlaying(playing)");
    return r;
}

int SoundChannelInstance::isVirtual(bool* isVirtual) const
{
    if (!isVirtual)
        return audiokit::kErrInvalidParam;
    *isVirtual = true;
    // A channel without a voice counts as virtual.
    if (!m_FMODChannel)
        return audiokit::kOk;
    const int r = m_FMODChannel->isVirtual(isVirtual);
    CHANNEL_CHECK(r, "m_FMODChannel->isVirtual(isVirtual)");
    return r;
}

int SoundChannelInstance::getPosition(unsigned* frame) const
{
    if (!frame)
        return audiokit::kErrInvalidParam;
    *frame = m_Buffer.position_pcm;
    // Without a voice the caller keeps the buffered position set above, the one playback was last
    // asked to start from; with one, the kit overwrites it.
    return m_FMODChannel ? m_FMODChannel->getPosition(frame) : audiokit::kOk;
}

// Has three outcomes with a voice: taken, which clears the mark; not ready yet, which marks the
// position for Update to send again; or refused, which is reported. The caller gets kOk in each
// case.
int SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)"))
        return audiokit::kOk;
    m_Buffer.position_pcm = position;
    if (!m_FMODChannel)
    {
        Buffer(ParameterBuffer::kPosition);
        return audiokit::kOk;
    }
    const int r = m_FMODChannel->setPosition(position);
    if (r == audiokit::kOk)
        Clean(ParameterBuffer::kPosition);
    else if (r == audiokit::kErrNotReady)
        Buffer(ParameterBuffer::kPosition);   // Update tries again
    else
        CHANNEL_CHECK(r, "result");
    return audiokit::kOk;
}

int SoundChannelInstance::SetLoop(bool loop)
{
    if (!CheckAudioMainThread("FMOD_RESULT SoundChannelInstance::SetLoop(bool)"))
        return audiokit::kOk;
    m_Buffer.loop = loop;
    if (!m_FMODChannel)
        return Buffer(ParameterBuffer::kLoop), audiokit::kOk;
    Clean(ParameterBuffer::kLoop);
    const int r = m_FMODChannel->setLoop(loop);
    CHANNEL_CHECK(r, "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
    return r;
}

// Volume, pitch and pause have no mark in the buffer. Without a voice these calls do nothing, and
// ApplyBufferedParameters makes them again once there is one.
void SoundChannelInstance::UpdateVolume()
{
    if (!CheckAudioMainThread("void SoundChannelInstance::UpdateVolume()") || !m_FMODChannel)
        return;
    CHANNEL_CHECK(m_FMODChannel->setVolume(m_SourceVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    if (!CheckAudioMainThread("void SoundChannelInstance::UpdatePitch()") || !m_FMODChannel)
        return;
    // The pitch scales the rate the voice had when it was attached: 1.5 on a base of 44100 plays
    // at 66150.
    CHANNEL_CHECK(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency), "m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    if (!CheckAudioMainThread("void SoundChannelInstance::UpdatePauseState()") || !m_FMODChannel)
        return;
    CHANNEL_CHECK(m_FMODChannel->setPaused(m_Paused), "m_FMODChannel->setPaused(paused)");
}

// Attaches the voice, or with null only forgets the current one.
void SoundChannelInstance::SetFMODChannel(audiokit::Channel* channel)
{
    m_FMODChannel = channel;
    if (!channel)
        return;
    // Set before the callback, so that a callback finds its instance from the first call on.
    CHANNEL_CHECK(channel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    CHANNEL_CHECK(channel->setCallback(&FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    // Read before the parameters are applied, because UpdatePitch changes the voice's frequency
    // and needs the unpitched rate to multiply.
    CHANNEL_CHECK(channel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (!m_FMODChannel)
        return;
    m_Buffer.Apply(*m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    // Comes after the parameters, volume and pitch, so a voice released from pause here already
    // has them.
    UpdatePauseState();
    if (m_AudioSource)
        m_AudioSource->UpdateEffectActivation();
}

void SoundChannelInstance::ParameterBuffer::Apply(audiokit::Channel& channel)
{
    if (!(dirty & kAny))
        return;
    // kAny has to be a bit apart from the parameters' own: if it were their union, clearing it
    // here would leave nothing to send.
    dirty &= ~kAny;
    // Tests and clears in one step. The mark goes before the kit is called, so it does not depend
    // on how that call ends.
    auto take = [this](uint32_t bits) {
        const bool set = (dirty & bits) != 0;
        dirty &= ~bits;
        return set;
    };
    if (take(kMute))
        CHANNEL_CHECK(channel.setMute(mute), "channel->setMute(mute)");
    if (take(kLoop))
        channel.setLoop(loop);
    if (take(kPosition))
        CHANNEL_CHECK(channel.setPosition(position_pcm), "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    if (take(kGroup))
        CHANNEL_CHECK(channel.setChannelGroup(group), "channel->setChannelGroup(group)");
    if (take(kPriority))
        CHANNEL_CHECK(channel.setPriority(priority), "channel->setPriority(priority)");
    if (take(kReverb))
        CHANNEL_CHECK(channel.setReverbLevel(float(reverbproperties.roomLevel)), "channel->setReverbProperties(&reverbproperties)");
    // Both marks are taken before the test; taking them inside the || would leave the end mark set
    // whenever the start mark was.
    const bool start = take(kDelayStart), end = take(kDelayEnd);
    // Dropped without a call, as setDelay also sends nothing to the voice for a pause clock.
    take(kDelayPause);
    if (start || end)
        CHANNEL_CHECK(channel.setDelay(DelayClock(delayhi[kDelayDSPClockStart], delaylo[kDelayDSPClockStart]),
                                       DelayClock(delayhi[kDelayDSPClockEnd], delaylo[kDelayDSPClockEnd])),
                      start ? "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
                              "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])"
                            : "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])");
    if (take(kPan))
        CHANNEL_CHECK(channel.setPan(pan), "channel->setPan(pan)");
    if (dirty & kPos)
    {
        take(kPos | kVel);
        CHANNEL_CHECK(channel.set3DAttributes(pos, vel), "channel->set3DAttributes(&pos, &vel)");
    }
    if (take(kDoppler))
        CHANNEL_CHECK(channel.set3DDopplerLevel(dopplerlevel), "channel->set3DDopplerLevel(dopplerlevel)");
    if (dirty & kMinDist)
    {
        take(kMinDist | kMaxDist);
        CHANNEL_CHECK(channel.set3DMinMaxDistance(minDist, maxDist), "channel->set3DMinMaxDistance(minDist, maxDist)");
    }
    if (take(kPanLevel))
        CHANNEL_CHECK(channel.set3DPanLevel(panlevel), "channel->set3DPanLevel(panlevel)");
    if (take(kSpread))
        CHANNEL_CHECK(channel.set3DSpread(spread), "channel->set3DSpread(spread)");
}

void SoundChannelInstance::Stop()
{
    if (!CheckAudioMainThread("void SoundChannelInstance::Stop()"))
        return;
    // A pending channel tells its source at once instead of waiting for an end callback. With the
    // link cleared first, the destructor does not tell the source a second time.
    if (m_Pending)
    {
        if (AudioSource* source = m_AudioSource)
        {
            m_AudioSource = nullptr;
            source->OnChannelEnded(this);
        }
        // The instance is not deleted here; the flag records that it was stopped while still
        // pending.
        m_StoppedWhilePending = true;
    }
    if (audiokit::Channel* channel = m_FMODChannel)
        // The kit calls the end callback, which deletes this instance: nothing of it is touched after.
        CHANNEL_CHECK(channel->stop(), "m_FMODChannel->stop()");
}

// Sends a position that is still marked, such as one the voice was not ready for. A failure is not
// reported and leaves the mark, so the next call tries again.
void SoundChannelInstance::Update()
{
    if (m_FMODChannel && (m_Buffer.dirty & ParameterBuffer::kPosition))
        if (m_FMODChannel->setPosition(m_Buffer.position_pcm) == audiokit::kOk)
            Clean(ParameterBuffer::kPosition);
}

void SoundChannelInstance::FMODChannelCallback(audiokit::Channel* channel, int type, int)
{
    if (!CheckAudioMainThread("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, FMOD_CHANNEL_CALLBACKTYPE, void *, void *)"))
        return;
    // Stays null if the kit cannot give the user data, and FromUserData then ends the callback.
    // The same happens for a voice whose user data was already cleared.
    void* data = nullptr;
    if (!channel)
        return;
    CHANNEL_CHECK(channel->getUserData(&data), "fmodchannel->getUserData ((void**)&userData)");
    SoundChannelInstance* instance = FromUserData(data);
    if (!instance)
        return;
    // Turning virtual or real again only makes the source reconsider its effects; the instance
    // lives on.
    if (type == audiokit::kChannelCallbackVirtualVoice)
    {
        if (instance->m_AudioSource)
            instance->m_AudioSource->UpdateEffectActivation();
        return;
    }
    if (type != audiokit::kChannelCallbackEnd)
        return;
    // Done while the instance still knows its source, since the destructor below cuts that link.
    if (instance->m_AudioSource)
        instance->m_AudioSource->UpdateEffectActivation();
    // Cleared before the instance goes, so a later callback on this voice finds no instance.
    CHANNEL_CHECK(channel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    // Has to come before the delete, as the handle is a member of the instance.
    if (instance->m_SoundHandle.IsStreamFromResource())
        instance->m_SoundHandle.ReleaseClipHandleIfSame();
    // The destructor tells the source that the channel has ended and makes the remaining handles
    // read null. Nothing may use the instance after this, including a caller such as Stop further
    // up the stack.
    delete instance;
}
#undef CHANNEL_CHECK
