/*
 * Turns a clip, or a script filter when no clip is set, into channels that follow a game object
 * through the scene. Play builds the groups, creates the main voice, pushes the stored settings
 * into its channel and hands the source to the manager, which comes back through StartScheduled
 * and then UpdateChannels. One-shots are further voices in the same list, without a scheduled
 * start. Setters store a value and most of them push it to the live channels at once. Voices are
 * owned by m_Voices while m_Main merely points into that list, so whatever removes a voice has to
 * clear m_Main as well. Groups and channels belong to the audio system remembered in m_GroupSystem
 * and are released or stopped just while that system is still the current one.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
const char kSourcePath[] = "Runtime/Audio/AudioSource";

// NaN is tested first because it compares false with everything; here it becomes 0, so a bad gain
// turns into silence.
float Clamp01(float v)
{
    return v != v ? 0.0f : std::min(1.0f, std::max(0.0f, v));
}

audiokit::Vector KitVector(const Vector3f& v)
{
    return audiokit::Vector{v.x, v.y, v.z};
}
} // namespace

// Slopes stored in the keys play no part. With keys (0, 1) and (1, 0), t = 0.25 gives 1 + (0 - 1)
// * 0.25 / 1 = 0.75. The keys are expected in ascending time; where two share a time, the earlier
// one answers for exactly that time and the later one for what follows.
float AudioSourceCurve::Evaluate(float t) const
{
    if (m_Curve.empty())
        return 0.0f;
    // Written as a negation so that a NaN t also ends here, with the first key's value.
    if (!(t > m_Curve.front().time))
        return m_Curve.front().value;
    for (size_t i = 1; i < m_Curve.size(); ++i)
        if (t <= m_Curve[i].time)
        {
            const AudioCurveKey& a = m_Curve[i - 1];
            const AudioCurveKey& b = m_Curve[i];
            const float span = b.time - a.time;
            return span > 0 ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
        }
    return m_Curve.back().value;
}

void AudioSourceCurve::Set(std::initializer_list<std::pair<float, float>> keys)
{
    m_Curve.clear();
    for (const auto& k : keys)
    {
        AudioCurveKey key;
        key.time = k.first;
        key.value = k.second;
        m_Curve.push_back(key);
    }
}

// A lone key is a constant, so its value can be limited without bending the curve. Curves with
// more keys are left as they are and get limited where they are evaluated. NaN becomes lo.
void AudioSourceCurve::ClampSingleKey(float lo, float hi)
{
    if (m_Curve.size() == 1)
    {
        float& v = m_Curve[0].value;
        v = v != v ? lo : std::min(hi, std::max(lo, v));
    }
}

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    m_PanLevelCurve.Set({{0.0f, 1.0f}});
    m_ReverbZoneMixCurve.Set({{0.0f, 1.0f}});
    m_SpreadCurve.Set({{0.0f, 0.0f}});
}

AudioSource::~AudioSource()
{
    ReleaseChannels();
}

// The curves are emptied rather than filled here: CheckConsistency gives each empty curve its
// default, so it has to run last.
void AudioSource::Reset()
{
    Super::Reset();
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_Loop = m_Mute = m_Spatialize = m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    m_RolloffCurve.m_Curve.clear();
    m_PanLevelCurve.m_Curve.clear();
    m_SpreadCurve.m_Curve.clear();
    m_ReverbZoneMixCurve.m_Curve.clear();
    CheckConsistency();
}

// Brings loaded or edited fields into the ranges the rest of the class relies on. It touches
// fields alone; live channels see the result at the next ApplyAllSettings.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = Clamp01(m_Volume);
    m_Priority = std::min(256, std::max(0, m_Priority));
    m_Pitch = m_Pitch != m_Pitch ? 1.0f : std::min(3.0f, std::max(-3.0f, m_Pitch));
    m_DopplerLevel = m_DopplerLevel != m_DopplerLevel ? 1.0f : std::min(5.0f, std::max(0.0f, m_DopplerLevel));
    // A negative or NaN distance becomes 0 and positive infinity becomes 1.0e6. This comes before
    // the maximum is checked, because that check is relative to the minimum.
    if (!(m_MinDistance >= 0) || std::isinf(m_MinDistance))
        m_MinDistance = m_MinDistance > 0 ? 1.0e6f : 0.0f;
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f))
        m_MaxDistance = m_MinDistance + 0.000001f;
    m_Pan2D = m_Pan2D != m_Pan2D ? 0.0f : std::min(1.0f, std::max(-1.0f, m_Pan2D));
    // Evaluate returns 0 for an empty curve, so each one gets at least one key. The default
    // rolloff falls in a straight line from full gain at the source to silence at the maximum
    // distance.
    if (m_RolloffCurve.m_Curve.empty())
        m_RolloffCurve.Set({{0.0f, 1.0f}, {1.0f, 0.0f}});
    if (m_PanLevelCurve.m_Curve.empty())
        m_PanLevelCurve.Set({{0.0f, 0.0f}});
    if (m_SpreadCurve.m_Curve.empty())
        m_SpreadCurve.Set({{0.0f, 0.0f}});
    if (m_ReverbZoneMixCurve.m_Curve.empty())
        m_ReverbZoneMixCurve.Set({{0.0f, 1.0f}});
    m_RolloffCurve.ClampSingleKey(0.0f, 1.0f);
    m_PanLevelCurve.ClampSingleKey(0.0f, 1.0f);
    m_SpreadCurve.ClampSingleKey(0.0f, 1.0f);
    // The reverb mix may go up to 1.1, not 1, since CalculateReverbRoomLevel uses the part above 1
    // as a boost.
    m_ReverbZoneMixCurve.ClampSingleKey(0.0f, 1.1f);
}

void AudioSource::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    CheckConsistency();
}

// Needs to happen while the manager can still be told. The destructor calls ReleaseChannels again,
// which then finds no voices or groups left.
void AudioSource::CleanupBeforeDestroy()
{
    ReleaseChannels();
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->RemoveAudioSource(*this);
    Super::CleanupBeforeDestroy();
}

// A source without a clip is not started here, even if a filter on its game object could play;
// that takes an explicit Play.
void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && !IsPlaying() && !m_AudioClip.IsNull())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

// Distances are in world units and the result is limited to 0..1, so inside the minimum distance
// the logarithmic and linear modes stay at full gain. An unknown mode leaves the gain at 1.
float AudioSource::CalculateRolloff(float distance) const
{
    float gain = 1.0f;
    const float minD = m_MinDistance, maxD = m_MaxDistance;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        const AudioManager* manager = GetAudioManagerOrNull();
        const float s = manager ? manager->GetRolloffScale() : 1.0f;
        // The scale stretches just the part beyond the minimum distance. With a minimum of 1, a
        // distance of 5 and a scale of 2, the distance becomes 1 + 2 * 4 = 9 and the gain 1/9
        // instead of 1/5.
        if (s != 1.0f && minD < distance)
            distance = minD + s * (distance - minD);
        // The floor keeps a source sitting exactly on the listener from dividing by zero.
        gain = minD / std::max(distance, 0.000001f);
        break;
    }
    // With a range of 1 to 5, a distance of 2 gives (5 - 2) / (5 - 1) = 0.75. The setters allow
    // both distances to be equal, and that empty range counts as full gain instead of dividing by
    // zero.
    case kRolloffLinear: gain = maxD - minD <= 0 ? 1.0f : (maxD - distance) / (maxD - minD); break;
    case kRolloffCustom: gain = maxD > 0 ? m_RolloffCurve.Evaluate(distance / maxD) : 1.0f; break;
    default: break;
    }
    return Clamp01(gain);
}

// Falls back to the world origin while there is no game object or transform.
Vector3f AudioSource::GetWorldPosition() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->GetPosition() : Vector3f(0, 0, 0);
}

// Without an active listener the distance counts as 0.
float AudioSource::GetDistanceAttenuation() const
{
    const AudioManager* manager = GetAudioManagerOrNull();
    const AudioListener* listener = manager ? manager->GetActiveAudioListener() : nullptr;
    float distance = 0;
    if (listener)
    {
        const Vector3f d = GetWorldPosition() - listener->GetPosition();
        distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return CalculateRolloff(distance);
}

// Creates what is missing and can be called before every start: existing groups are kept, and a
// group whose creation failed is tried again next time. Play and PlayOneShot give up when it
// returns false, so the code after it can use m_DryGroup without a check.
bool AudioSource::InitializeGroups()
{
    AudioManager* manager = GetAudioManagerOrNull();
    audiokit::System* system = manager ? manager->GetAudioSystem() : nullptr;
    if (!system)
        return false;
    // Groups made by another system mean nothing to this one, so the pointers are dropped without
    // a release and new groups are made below.
    if (m_GroupSystem != system)
    {
        m_DryGroup = m_WetGroup = nullptr;
        m_GroupSystem = system;
    }
    if (!m_DryGroup)
        AUDIO_CHECK(system->createChannelGroup("ASrcDryGroup", &m_DryGroup), kSourcePath);
    if (!m_WetGroup)
        AUDIO_CHECK(system->createChannelGroup("ASrcWetGroup", &m_WetGroup), kSourcePath);
    UpdateRouting();
    return m_DryGroup && m_WetGroup;
}

AudioMixer* AudioSource::GetOutputMixer() const
{
    AudioMixerGroup* output = m_OutputAudioMixerGroup;
    return output ? static_cast<AudioMixer*>(output->m_AudioMixer) : nullptr;
}

// The chain is dry group, wet group, target; with effects bypassed the dry group goes straight to
// the target. The target is the override if set, else the mixer group's kit group, else one of the
// manager's two groups. The setters for these choices just store them, so a change is heard once
// this runs again, for instance through ApplyAllSettings.
void AudioSource::UpdateRouting()
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || !m_DryGroup || !m_WetGroup)
        return;
    audiokit::ChannelGroup* target = m_OutputOverride;
    if (!target)
        if (AudioMixerGroup* output = m_OutputAudioMixerGroup)
            if (AudioMixer* mixer = output->m_AudioMixer)
                target = mixer->GetGroupChannelGroup(output->m_GroupIndex);
    if (!target)
        target = m_BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume() : manager->GetChannelGroup_FX_UseVolume();
    if (!target)
        return;
    audiokit::ChannelGroup* parent = nullptr;
    m_DryGroup->getParentGroup(&parent);
    audiokit::ChannelGroup* dryTarget = m_BypassEffects ? target : m_WetGroup;
    // Groups are moved just when their parent differs, as this runs for every voice that starts.
    if (parent != dryTarget)
        AUDIO_CHECK(dryTarget->addGroup(m_DryGroup), kSourcePath);
    m_WetGroup->getParentGroup(&parent);
    if (parent != target)
        AUDIO_CHECK(target->addGroup(m_WetGroup), kSourcePath);
}

// Each voice has its own heap allocation, so the returned pointer and m_Main stay valid when the
// vector grows or shifts. They die when the voice is erased.
AudioSourceVoice* AudioSource::NewVoice(const SoundChannel& channel)
{
    m_Voices.emplace_back(new AudioSourceVoice());
    AudioSourceVoice* voice = m_Voices.back().get();
    voice->channel = channel;
    if (SoundChannelInstance* instance = channel.Get())
        instance->m_AudioSource = this;
    return voice;
}

// The channel has ended already, so it is not stopped here; its voice is just dropped. The main
// pointer is cleared before the erase that destroys what it points to. A channel that is no longer
// in the list is ignored.
void AudioSource::OnChannelEnded(SoundChannelInstance* channel)
{
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i]->channel.Get() == channel)
        {
            if (m_Voices[i].get() == m_Main)
                m_Main = nullptr;
            m_Voices.erase(m_Voices.begin() + std::ptrdiff_t(i));
            return;
        }
}

// The voice is destroyed when this returns, so callers must not use the pointer afterwards. A
// pointer that is not in the list does nothing further.
void AudioSource::ReleaseVoice(AudioSourceVoice* voice)
{
    if (!voice)
        return;
    if (voice == m_Main)
        m_Main = nullptr;
    // Taken out of the list first: the channel's end calls back into OnChannelEnded.
    std::unique_ptr<AudioSourceVoice> owned;
    for (size_t i = 0; i < m_Voices.size(); ++i)
        if (m_Voices[i].get() == voice)
        {
            owned = std::move(m_Voices[i]);
            m_Voices.erase(m_Voices.begin() + std::ptrdiff_t(i));
            break;
        }
    if (!owned)
        return;
    if (SoundChannelInstance* instance = owned->channel.Get())
    {
        // The link back is cut before the stop so that the ending channel no longer refers to this
        // source. The stop is left out if the audio system has changed since the groups were made.
        instance->m_AudioSource = nullptr;
        if (GetAudioKitSystem() == m_GroupSystem)
            instance->Stop();
    }
}

// Works from the back and reads the list afresh each round, because every release shortens it.
// One-shots are stopped along with the main voice.
void AudioSource::StopVoices()
{
    while (!m_Voices.empty())
        ReleaseVoice(m_Voices.back().get());
    m_Main = nullptr;
}

// The order matters: filters leave the dry group while it still exists, voices stop before the
// groups they play in are released, and m_GroupSystem is cleared last because the steps before
// compare it with the current system. A repeated call finds nothing to release.
void AudioSource::ReleaseChannels()
{
    ForgetPlayingFilter();
    DetachAudioSourceFilters(*this, m_GroupSystem && GetAudioKitSystem() == m_GroupSystem ? m_DryGroup : nullptr);
    StopVoices();
    if (m_GroupSystem && GetAudioKitSystem() == m_GroupSystem)
    {
        if (m_DryGroup)
            m_DryGroup->release();
        if (m_WetGroup)
            m_WetGroup->release();
    }
    m_DryGroup = m_WetGroup = nullptr;
    m_GroupSystem = nullptr;
}

// Called for a fresh voice and again when a paused one continues, since fields may have changed in
// between. Routing comes first so the channel joins a dry group that is already connected.
void AudioSource::ApplyAllSettings(AudioSourceVoice& voice)
{
    SoundChannelInstance* c = voice.channel.Get();
    if (!c)
        return;
    UpdateRouting();
    c->setChannelGroup(m_DryGroup);
    c->set3DDopplerLevel(m_DopplerLevel);
    // The channel gets the magnitude of the pitch; the sign stays in m_Pitch.
    c->m_Pitch = std::fabs(m_Pitch);
    c->UpdatePitch();
    c->setPriority(m_Priority);
    c->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    c->setPan(m_Pan2D);
    UpdateChannel3D(voice);
    c->m_SourceVolume = m_Volume * voice.volumeScale;
    c->UpdateVolume();
    // Looping belongs to the main voice. The test compares with m_Main, so a new main voice has to
    // be assigned there before this is called.
    if (&voice == m_Main)
        c->SetLoop(m_Loop);
    c->setMute(m_Mute);
}

// A mix of 0.5 gives 2000 * log10(0.5), about -602 mB; 1 gives 0 and 1.1 gives +1000. Zero has no
// logarithm and takes the fixed floor of -10000, as does a bypassed source.
int AudioSource::CalculateReverbRoomLevel(float t) const
{
    // Above 1 the send is boosted linearly up to +1000 mB; a NaN from the curve sends nothing.
    const float mix = m_BypassReverbZones ? 0.0f : std::min(1.1f, std::max(0.0f, m_ReverbZoneMixCurve.Evaluate(t)));
    if (mix > 1.0f)
        return int((mix - 1.0f) * 10000.0f);
    if (mix > 0.0f)
        return int(2000.0f * log10f(mix));
    return -10000;
}

// Runs at the start of a voice and on each UpdateChannels. The curves are read at distance /
// m_MaxDistance, so 1 on their time axis is the maximum distance, and beyond it they hold their
// last value.
void AudioSource::UpdateChannel3D(AudioSourceVoice& voice)
{
    SoundChannelInstance* c = voice.channel.Get();
    if (!c)
        return;
    const Vector3f position = GetWorldPosition();
    Vector3f velocity(0, 0, 0);
    const TimeManager* time = GetTimeManagerIfExists();
    // Velocity is the move since the last UpdateChannels over the frame time: 0.5 units in 0.02 s
    // is 25 units per second. Without an earlier position, or with a frame time of zero, it stays
    // 0 rather than producing a false jump or a division by zero.
    if (m_HasLastPosition && time && time->GetDeltaTime() > 0)
        velocity = (position - m_LastPosition) * (1.0f / time->GetDeltaTime());
    const audiokit::Vector kitPosition = KitVector(position), kitVelocity = KitVector(velocity);
    c->set3DAttributes(&kitPosition, &kitVelocity);
    float distance = 0;
    const AudioManager* manager = GetAudioManagerOrNull();
    if (const AudioListener* listener = manager ? manager->GetActiveAudioListener() : nullptr)
    {
        const Vector3f d = position - listener->GetPosition();
        distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    const float t = m_MaxDistance > 0 ? distance / m_MaxDistance : 0.0f;
    c->set3DPanLevel(Clamp01(m_PanLevelCurve.Evaluate(t)));
    // The curve holds a fraction of a full circle: 0.25 becomes 90 degrees.
    c->set3DSpread(Clamp01(m_SpreadCurve.Evaluate(t)) * 360.0f);
    SoundReverbProperties reverb;
    reverb.roomLevel = CalculateReverbRoomLevel(t);
    c->setReverbProperties(&reverb);
}

// Unlike IsPlaying, this ignores the pause flag and counts a channel still waiting for its sound,
// so Play can recognise a paused voice that can be continued.
bool AudioSource::MainPlaying() const
{
    const SoundChannelInstance* c = m_Main ? m_Main->channel.Get() : nullptr;
    if (!c)
        return false;
    if (c->IsPending())
        return true;
    bool playing = false;
    c->isPlaying(&playing);
    return playing;
}

bool AudioSource::IsMainChannelPending() const
{
    const SoundChannelInstance* c = m_Main ? m_Main->channel.Get() : nullptr;
    return c && c->IsPending();
}

// Either continues a paused main voice or starts over from the beginning. Each early return before
// the call to Stop leaves the current voices untouched.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || !manager->GetAudioSystem())
        return;
    if (!GetEnabled() || !IsActive())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (!InitializeGroups())
        return;
    // A suspended mixer (and every one down its output) wakes for what starts in it.
    if (AudioMixer* mixer = GetOutputMixer())
        mixer->WakeFromSuspend();
    AudioClip* clip = m_AudioClip;
    // A paused voice that is still alive goes on from where it was, with the current settings. The
    // time argument has no effect on this path, and running one-shots are kept.
    if (m_Main && m_Main->paused && MainPlaying())
    {
        ApplyAllSettings(*m_Main);
        m_Main->paused = false;
        m_Paused = false;
        UpdatePauseState();
        return;
    }
    // A fresh start ends every voice of this source, one-shots included, and releases a filter
    // that was acting as the sound, so that it can be used again below.
    Stop();
    if (!clip && PlayCustomFilter())
    {
        manager->ScheduleSource(*this, time);
        return;
    }
    if (!clip)
    {
        const GameObject* go = GetGameObjectPtr();
        WarningStringObject(FormatString("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                                         go ? go->GetName() : "")
                                .c_str(),
                            GetInstanceID());
        return;
    }
    // Loading is begun here, but the channel is created without checking that it has finished; a
    // channel can be pending until its sound is there.
    if (clip->GetLoadState() == SoundHandle::kUnloaded)
        clip->LoadAudioData();
    AttachCustomFilters();
    SoundChannel channel = clip->CreateChannel(true);
    if (!channel.IsValid())
        return;
    m_Main = NewVoice(channel);
    // The voice is already in m_Main at this point, which is what lets the loop setting reach it.
    ApplyAllSettings(*m_Main);
    m_Paused = false;
    m_HasScheduledStart = false;
    channel.Get()->SetPositionPCM(0);
    manager->ScheduleSource(*this, time);
}

// Gives -1 for a paused voice as well. A voice that is pending or whose position can't be read
// counts as playing from 0.
int64_t AudioSource::GetResumePosition() const
{
    if (!m_Main || m_Main->paused || !MainPlaying())
        return -1;
    const SoundChannelInstance* c = m_Main->channel.Get();
    unsigned frame = 0;
    if (!c || c->IsPending() || c->getPosition(&frame) != audiokit::kOk)
        return 0;
    return int64_t(frame);
}

// Play starts at frame 0, so the seek has to follow it. Positions past 32 bits are capped at the
// largest the channel call can take, and if Play left no main voice there is nothing to seek.
void AudioSource::ResumeAt(uint64_t position)
{
    Play(0);
    if (SoundChannelInstance* c = m_Main ? m_Main->channel.Get() : nullptr)
        c->SetPositionPCM(uint32_t(std::min<uint64_t>(position, 0xffffffffu)));
}

// With a start tick of 96000 and a clock of 48000 the voice is waiting; once the clock reaches
// 96000 it is playing. A paused voice is reported as paused even if its start is still ahead, so
// the tick is not kept for it. An unreadable position stays 0.
AudioSource::ResumeState AudioSource::GetResumeState(uint64_t clock) const
{
    ResumeState state;
    if (!m_Main || !MainPlaying())
        return state;
    if (m_HasScheduledStart && m_ScheduledStartTick > clock && !m_Main->paused)
    {
        state.kind = ResumeState::kWaiting;
        state.startTick = m_ScheduledStartTick;
        return state;
    }
    const SoundChannelInstance* c = m_Main->channel.Get();
    unsigned frame = 0;
    if (c && !c->IsPending() && c->getPosition(&frame) == audiokit::kOk)
        state.position = frame;
    state.kind = m_Main->paused ? ResumeState::kPaused : ResumeState::kPlaying;
    return state;
}

// Paused is rebuilt by starting, seeking and then pausing, because Pause needs a main voice to act
// on. Waiting starts afresh and then replaces the immediate start with the saved tick, provided
// Play produced a voice.
void AudioSource::Resume(const ResumeState& state)
{
    switch (state.kind)
    {
    case ResumeState::kNone:
        break;
    case ResumeState::kPlaying:
        ResumeAt(state.position);
        break;
    case ResumeState::kPaused:
        ResumeAt(state.position);
        Pause();
        break;
    case ResumeState::kWaiting:
        Play(0);
        if (m_Main)
            if (AudioManager* manager = GetAudioManagerOrNull())
                manager->ScheduleSourceAtTick(*this, state.startTick);
        break;
    }
}

// The delay is set before UpdatePauseState can let the channel run, or it could sound ahead of its
// tick. The position is refreshed too, since the object may have moved since Play.
void AudioSource::StartScheduled(uint64_t startTick)
{
    SoundChannelInstance* c = m_Main ? m_Main->channel.Get() : nullptr;
    if (!c)
        return;
    // The channel takes the 64-bit tick as two 32-bit halves, high first: 0x100000005 is passed as
    // 1 and 5. Tick 0 means no delay.
    if (startTick)
        c->setDelay(kDelayDSPClockStart, uint32_t(startTick >> 32), uint32_t(startTick));
    m_HasScheduledStart = true;
    m_ScheduledStartTick = startTick;
    UpdateChannel3D(*m_Main);
    UpdatePauseState();
}

// Adds a voice without stopping the others, so one-shots overlap each other and the main voice. As
// it never becomes m_Main, Pause and SetLoop don't reach it.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerOrNull();
    if (!manager || !manager->GetAudioSystem())
        return;
    if (!GetEnabled() || !IsActive())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (!InitializeGroups())
        return;
    if (AudioMixer* mixer = GetOutputMixer())
        mixer->WakeFromSuspend();
    if (clip.GetLoadState() == SoundHandle::kUnloaded)
        clip.LoadAudioData();
    SoundChannel channel = clip.CreateChannel(true);
    if (!channel.IsValid())
        return;
    AudioSourceVoice* voice = NewVoice(channel);
    // Set before ApplyAllSettings, which multiplies it with the source volume. NaN falls back to
    // full scale.
    voice->volumeScale = volumeScale != volumeScale ? 1.0f : volumeScale;
    ApplyAllSettings(*voice);
    // ApplyAllSettings sets looping for the main voice alone, so a one-shot is told explicitly to
    // end.
    channel.Get()->SetLoop(false);
    // UpdateChannels takes a source without voices off the manager's list, so it has to be put
    // back for this voice to be updated. No start is scheduled; the pause update below lets it
    // run.
    manager->AddAudioSource(*this);
    UpdatePauseState();
}

// Uses the first script component with a filter that no listener holds, and returns false if none
// can be started. Needs a successful InitializeGroups beforehand, because the unit is played into
// m_DryGroup.
bool AudioSource::PlayCustomFilter()
{
    GameObject* go = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerOrNull();
    if (!go || !manager || !manager->GetAudioSystem())
        return false;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Orvan::Component& component = go->GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(ClassID(MonoBehaviour)))
            continue;
        audiokit::DSP* dsp = GetOrCreateAudioFilterDSP(static_cast<MonoBehaviour&>(component));
        AudioCustomFilter* filter = GetAudioCustomFilter(dsp);
        if (!filter)
            continue;
        if (filter->GetListener())
        {
            WarningStringObject("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated "
                                "separately, the custom script DSP filter components may only be used by either the AudioSource or AudioListener at a "
                                "time. In this case it was attached to the AudioListener first, so it remains connected to this.",
                                GetInstanceID());
            continue;
        }
        if (filter->GetSource() == this)
        {
            // It filtered the clip that is gone: now it is the sound.
            filter->SetSource(nullptr);
            // The unit has to leave the group's effect chain before it is played into the same
            // group as a source.
            AUDIO_CHECK(m_DryGroup->removeDSP(dsp), kSourcePath);
        }
        audiokit::Channel* kitChannel = nullptr;
        // Started paused, so nothing is heard before the settings are applied and the pause state
        // is updated.
        AUDIO_CHECK(manager->GetAudioSystem()->playDSP(dsp, m_DryGroup, true, &kitChannel), kSourcePath);
        if (!kitChannel)
            return false;
        // A channel of no sound: the unit is the voice.
        SoundChannel channel = SoundChannel::Create(SoundHandle(), true);
        if (!channel.IsValid())
        {
            // No voice would own the kit channel from here on, so it is stopped before giving up.
            kitChannel->stop();
            return false;
        }
        channel.Get()->SetFMODChannel(kitChannel);
        // The link is recorded on both sides; ForgetPlayingFilter undoes both.
        filter->SetPlayingSource(this);
        m_PlayingFilter = filter;
        m_Main = NewVoice(channel);
        ApplyAllSettings(*m_Main);
        m_Paused = false;
        m_HasScheduledStart = false;
        return true;
    }
    return false;
}

// Runs on each start with a clip. Filters already attached to this source are skipped, so a unit
// is not added to the group twice, and one in use elsewhere is left there with a warning.
void AudioSource::AttachCustomFilters()
{
    GameObject* go = GetGameObjectPtr();
    if (!go || !m_DryGroup)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Orvan::Component& component = go->GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(ClassID(MonoBehaviour)))
            continue;
        audiokit::DSP* dsp = GetOrCreateAudioFilterDSP(static_cast<MonoBehaviour&>(component));
        AudioCustomFilter* filter = GetAudioCustomFilter(dsp);
        if (!filter || filter->GetSource() == this)
            continue;
        if (filter->GetListener() || filter->GetSource() || filter->GetPlayingSource())
        {
            WarningStringObject("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated "
                                "separately, the custom script DSP filter components may only be used by either the AudioSource or AudioListener at a "
                                "time. In this case it was attached to the AudioListener first, so it remains connected to this.",
                                GetInstanceID());
            continue;
        }
        filter->SetSource(this);
        AUDIO_CHECK(m_DryGroup->addDSP(dsp, 0), kSourcePath);
    }
}

// The filter's side is cleared just if it still names this source, so a link since taken over by
// another source survives.
void AudioSource::ForgetPlayingFilter()
{
    if (m_PlayingFilter && m_PlayingFilter->GetPlayingSource() == this)
        m_PlayingFilter->SetPlayingSource(nullptr);
    m_PlayingFilter = nullptr;
}

// Keeps the groups and attached filters for the next Play; ReleaseChannels is what gives those up.
void AudioSource::Stop()
{
    ForgetPlayingFilter();
    StopVoices();
    m_HasScheduledStart = false;
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->RemoveAudioSource(*this);
}

// Marks the main voice alone; one-shots play on. The voice stays in the list, which is how Play
// finds it to continue.
void AudioSource::Pause()
{
    if (m_Main)
    {
        m_Main->paused = true;
        UpdatePauseState();
    }
}

bool AudioSource::IsPlaying() const
{
    if (!m_Main || m_Main->paused)
        return false;
    const SoundChannelInstance* c = m_Main->channel.Get();
    bool playing = false;
    if (c)
        c->isPlaying(&playing);
    return playing;
}

// A source without a channel counts as virtual.
bool AudioSource::IsVirtual() const
{
    const SoundChannelInstance* c = m_Main ? m_Main->channel.Get() : nullptr;
    bool isVirtual = true;
    if (c)
        c->isVirtual(&isVirtual);
    return isVirtual;
}

// A channel is held if the manager or its own voice is paused, so lifting the manager's pause does
// not start a voice that was paused by itself.
void AudioSource::UpdatePauseState()
{
    const AudioManager* manager = GetAudioManagerOrNull();
    const bool managerPaused = manager && manager->GetPaused(false);
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
        {
            c->m_Paused = managerPaused || voice->paused;
            c->UpdatePauseState();
        }
}

// Walks backwards because ReleaseVoice erases from the list: removing entry i moves just entries
// already visited.
void AudioSource::UpdateChannels()
{
    // Voices the kit ended are gone; one still waiting for its sound stays. A source with none left leaves the list.
    for (size_t i = m_Voices.size(); i-- > 0;)
    {
        // A channel that ends can remove its voice through OnChannelEnded, so the list may have
        // shrunk by more than the one released here.
        if (i >= m_Voices.size())
            continue;
        AudioSourceVoice* voice = m_Voices[i].get();
        SoundChannelInstance* c = voice->channel.Get();
        bool alive = c && c->IsPending();
        if (c && !alive)
            c->isPlaying(&alive);
        if (!alive)
            ReleaseVoice(voice);
        else
            UpdateChannel3D(*voice);
    }
    // Stored after the loop, because UpdateChannel3D measures velocity against the previous value;
    // storing it earlier would make every velocity 0.
    m_LastPosition = GetWorldPosition();
    m_HasLastPosition = true;
    if (m_Voices.empty())
        if (AudioManager* manager = GetAudioManagerOrNull())
            manager->RemoveAudioSource(*this);
}

void AudioSource::FixedUpdateChannels() {}

// One-shots keep their own scale: a volume of 0.5 and a scale of 0.8 give 0.4. NaN is taken as 0.
void AudioSource::SetVolume(float volume)
{
    m_Volume = Clamp01(volume);
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
        {
            c->m_SourceVolume = m_Volume * voice->volumeScale;
            c->UpdateVolume();
        }
}

// A refused value leaves the old pitch in place. The sign is kept in m_Pitch for GetPitch while
// the channels get the magnitude.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (pitch != pitch)
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    AudioClip* clip = m_AudioClip;
    if (clip && pitch < 0 && clip->GetCompressionFormat() != 0 && clip->GetLoadType() != 0)
    {
        WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for AudioClips which "
                            "are stored in an uncompressed format or will be decompressed at load time.",
                            GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
        {
            c->m_Pitch = std::fabs(pitch);
            c->UpdatePitch();
        }
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::min(256, std::max(0, priority));
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
            c->setPriority(m_Priority);
}

// Raises the maximum if needed so that it is never below the minimum: with a maximum of 10,
// setting 20 makes both 20. Negative and NaN values become 0.
void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = distance >= 0 ? distance : 0.0f;
    if (m_MaxDistance < m_MinDistance)
        m_MaxDistance = m_MinDistance;
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
            c->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

// A value below the minimum, or NaN, becomes the minimum; here the minimum is not moved.
void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = distance >= m_MinDistance ? distance : m_MinDistance;
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
            c->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

// NaN centres the sound.
void AudioSource::SetStereoPan(float pan)
{
    m_Pan2D = pan != pan ? 0.0f : std::min(1.0f, std::max(-1.0f, pan));
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
            c->setPan(m_Pan2D);
}

// One-shots are left alone, as they are meant to end.
void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* c = m_Main ? m_Main->channel.Get() : nullptr)
        c->SetLoop(loop);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    for (const auto& voice : m_Voices)
        if (SoundChannelInstance* c = voice->channel.Get())
            c->setMute(mute);
}

// Replaces the whole curve with one constant key, so any variation with distance is lost. Live
// channels take it up at their next UpdateChannel3D.
void AudioSource::SetSpatialBlend(float blend)
{
    m_PanLevelCurve.Set({{0.0f, Clamp01(blend)}});
}

// Names and order make up the stored layout, so changing either affects data already saved.
// Playback state, the groups and the output override are not stored. Loaded values are unchecked
// until AwakeAfterLoad runs CheckConsistency.
template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // Flags are smaller than the numbers that follow, so each run of them is closed with an
    // alignment step.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCurve, "reverbZoneMixCustomCurve");
}
ORVAN_IMPLEMENT_SERIALIZE(AudioSource)
