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

float Clamp01(float v)
{
    return v != v ? 0.0f : std::min(1.0f, std::max(0.0f, v));
}

audiokit::Vector KitVector(const Vector3f& v)
{
    return audiokit::Vector{v.x, v.y, v.z};
}
} // namespace

float AudioSourceCurve::Evaluate(float t) const
{
    if (m_Curve.empty())
        return 0.0f;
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

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = Clamp01(m_Volume);
    m_Priority = std::min(256, std::max(0, m_Priority));
    m_Pitch = m_Pitch != m_Pitch ? 1.0f : std::min(3.0f, std::max(-3.0f, m_Pitch));
    m_DopplerLevel = m_DopplerLevel != m_DopplerLevel ? 1.0f : std::min(5.0f, std::max(0.0f, m_DopplerLevel));
    if (!(m_MinDistance >= 0) || std::isinf(m_MinDistance))
        m_MinDistance = m_MinDistance > 0 ? 1.0e6f : 0.0f;
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f))
        m_MaxDistance = m_MinDistance + 0.000001f;
    m_Pan2D = m_Pan2D != m_Pan2D ? 0.0f : std::min(1.0f, std::max(-1.0f, m_Pan2D));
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
    m_ReverbZoneMixCurve.ClampSingleKey(0.0f, 1.1f);
}

void AudioSource::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    CheckConsistency();
}

void AudioSource::CleanupBeforeDestroy()
{
    ReleaseChannels();
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->RemoveAudioSource(*this);
    Super::CleanupBeforeDestroy();
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && !IsPlaying() && !m_AudioClip.IsNull())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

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
        if (s != 1.0f && minD < distance)
            distance = minD + s * (distance - minD);
        gain = minD / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear: gain = maxD - minD <= 0 ? 1.0f : (maxD - distance) / (maxD - minD); break;
    case kRolloffCustom: gain = maxD > 0 ? m_RolloffCurve.Evaluate(distance / maxD) : 1.0f; break;
    default: break;
    }
    return Clamp01(gain);
}

Vector3f AudioSource::GetWorldPosition() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->GetPosition() : Vector3f(0, 0, 0);
}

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

bool AudioSource::InitializeGroups()
{
    AudioManager* manager = GetAudioManagerOrNull();
    audiokit::System* system = manager ? manager->GetAudioSystem() : nullptr;
    if (!system)
        return false;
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
    if (parent != dryTarget)
        AUDIO_CHECK(dryTarget->addGroup(m_DryGroup), kSourcePath);
    m_WetGroup->getParentGroup(&parent);
    if (parent != target)
        AUDIO_CHECK(target->addGroup(m_WetGroup), kSourcePath);
}

SoundChannelInstance* AudioSource::NewInstance(audiokit::Channel* channel)
{
    m_Instances.emplace_back(new SoundChannelInstance());
    SoundChannelInstance* instance = m_Instances.back().get();
    instance->source = this;
    instance->channel = channel;
    channel->setUserData(instance);
    return instance;
}

void AudioSource::ReleaseInstance(SoundChannelInstance* instance)
{
    if (!instance)
        return;
    if (instance->channel && GetAudioKitSystem() == m_GroupSystem)
    {
        instance->channel->stop();
        // Without user data the kit gives the voice back at its next update.
        instance->channel->setUserData(nullptr);
    }
    if (instance == m_Main)
        m_Main = nullptr;
    m_Instances.erase(std::remove_if(m_Instances.begin(), m_Instances.end(),
                                     [instance](const std::unique_ptr<SoundChannelInstance>& i) { return i.get() == instance; }),
                      m_Instances.end());
}

void AudioSource::ReleaseChannels()
{
    ForgetPlayingFilter();
    DetachAudioSourceFilters(*this, m_GroupSystem && GetAudioKitSystem() == m_GroupSystem ? m_DryGroup : nullptr);
    while (!m_Instances.empty())
        ReleaseInstance(m_Instances.back().get());
    m_Main = nullptr;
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

void AudioSource::ApplyAllSettings(SoundChannelInstance& instance)
{
    audiokit::Channel* c = instance.channel;
    if (!c)
        return;
    UpdateRouting();
    c->set3DDopplerLevel(m_DopplerLevel);
    if (audiokit::Sound* sound = c->getSound())
    {
        int frequency = 0;
        sound->getFormat(nullptr, &frequency);
        c->setFrequency(float(frequency));
    }
    c->setPitch(std::fabs(m_Pitch));
    c->setPriority(m_Priority);
    c->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    c->setPan(m_Pan2D);
    UpdateChannel3D(instance);
    c->setVolume(m_Volume * instance.volumeScale);
    if (&instance == m_Main)
        c->setLoop(m_Loop);
    c->setMute(m_Mute);
}

void AudioSource::UpdateChannel3D(SoundChannelInstance& instance)
{
    audiokit::Channel* c = instance.channel;
    if (!c)
        return;
    const Vector3f position = GetWorldPosition();
    Vector3f velocity(0, 0, 0);
    const TimeManager* time = GetTimeManagerIfExists();
    if (m_HasLastPosition && time && time->GetDeltaTime() > 0)
        velocity = (position - m_LastPosition) * (1.0f / time->GetDeltaTime());
    c->set3DAttributes(KitVector(position), KitVector(velocity));
    float distance = 0;
    const AudioManager* manager = GetAudioManagerOrNull();
    if (const AudioListener* listener = manager ? manager->GetActiveAudioListener() : nullptr)
    {
        const Vector3f d = position - listener->GetPosition();
        distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    const float t = m_MaxDistance > 0 ? distance / m_MaxDistance : 0.0f;
    c->set3DPanLevel(Clamp01(m_PanLevelCurve.Evaluate(t)));
    c->set3DSpread(Clamp01(m_SpreadCurve.Evaluate(t)) * 360.0f);
    c->setReverbLevel(m_ReverbZoneMixCurve.Evaluate(t));
}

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
    if (m_Main && m_Main->channel)
    {
        bool playing = false;
        m_Main->channel->isPlaying(&playing);
        if (playing && m_Main->paused)
        {
            ApplyAllSettings(*m_Main);
            m_Main->paused = false;
            m_Paused = false;
            UpdatePauseState();
            return;
        }
    }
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
    audiokit::Sound* sound = clip->GetSound();
    if (!sound)
        return;
    AttachCustomFilters();
    audiokit::Channel* channel = nullptr;
    AUDIO_CHECK(manager->GetAudioSystem()->playSound(sound, m_DryGroup, true, &channel), kSourcePath);
    if (!channel)
        return;
    m_Main = NewInstance(channel);
    ApplyAllSettings(*m_Main);
    m_Paused = false;
    m_HasScheduledStart = false;
    channel->setPosition(0);
    manager->ScheduleSource(*this, time);
}

void AudioSource::StartScheduled(uint64_t startTick)
{
    if (!m_Main || !m_Main->channel)
        return;
    if (startTick)
        m_Main->channel->setDelay(startTick, 0);
    m_HasScheduledStart = true;
    UpdateChannel3D(*m_Main);
    m_Main->channel->setPaused(false);
    UpdatePauseState();
}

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
    audiokit::Sound* sound = clip.GetSound();
    if (!sound)
        return;
    audiokit::Channel* channel = nullptr;
    AUDIO_CHECK(manager->GetAudioSystem()->playSound(sound, m_DryGroup, true, &channel), kSourcePath);
    if (!channel)
        return;
    SoundChannelInstance* instance = NewInstance(channel);
    instance->volumeScale = volumeScale != volumeScale ? 1.0f : volumeScale;
    ApplyAllSettings(*instance);
    channel->setLoop(false);
    manager->AddAudioSource(*this);
    channel->setPaused(false);
    UpdatePauseState();
}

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
            AUDIO_CHECK(m_DryGroup->removeDSP(dsp), kSourcePath);
        }
        audiokit::Channel* channel = nullptr;
        AUDIO_CHECK(manager->GetAudioSystem()->playDSP(dsp, m_DryGroup, true, &channel), kSourcePath);
        if (!channel)
            return false;
        filter->SetPlayingSource(this);
        m_PlayingFilter = filter;
        m_Main = NewInstance(channel);
        ApplyAllSettings(*m_Main);
        m_Paused = false;
        m_HasScheduledStart = false;
        return true;
    }
    return false;
}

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

void AudioSource::ForgetPlayingFilter()
{
    if (m_PlayingFilter && m_PlayingFilter->GetPlayingSource() == this)
        m_PlayingFilter->SetPlayingSource(nullptr);
    m_PlayingFilter = nullptr;
}

void AudioSource::Stop()
{
    ForgetPlayingFilter();
    while (!m_Instances.empty())
        ReleaseInstance(m_Instances.back().get());
    m_Main = nullptr;
    m_HasScheduledStart = false;
    if (AudioManager* manager = GetAudioManagerOrNull())
        manager->RemoveAudioSource(*this);
}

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
    if (!m_Main || !m_Main->channel || m_Main->paused)
        return false;
    bool playing = false;
    m_Main->channel->isPlaying(&playing);
    return playing;
}

bool AudioSource::IsVirtual() const
{
    if (!m_Main || !m_Main->channel)
        return true;
    bool isVirtual = true;
    m_Main->channel->isVirtual(&isVirtual);
    return isVirtual;
}

void AudioSource::UpdatePauseState()
{
    const AudioManager* manager = GetAudioManagerOrNull();
    const bool managerPaused = manager && manager->GetPaused(false);
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->setPaused(managerPaused || instance->paused);
}

void AudioSource::UpdateChannels()
{
    // Voices the kit ended are given back; a source with none left leaves the list.
    for (size_t i = m_Instances.size(); i-- > 0;)
    {
        SoundChannelInstance* instance = m_Instances[i].get();
        bool playing = false;
        if (instance->channel)
            instance->channel->isPlaying(&playing);
        if (!playing)
            ReleaseInstance(instance);
        else
            UpdateChannel3D(*instance);
    }
    m_LastPosition = GetWorldPosition();
    m_HasLastPosition = true;
    if (m_Instances.empty())
        if (AudioManager* manager = GetAudioManagerOrNull())
            manager->RemoveAudioSource(*this);
}

void AudioSource::FixedUpdateChannels() {}

void AudioSource::SetVolume(float volume)
{
    m_Volume = Clamp01(volume);
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->setVolume(m_Volume * instance->volumeScale);
}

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
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->setPitch(std::fabs(pitch));
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::min(256, std::max(0, priority));
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->setPriority(m_Priority);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = distance >= 0 ? distance : 0.0f;
    if (m_MaxDistance < m_MinDistance)
        m_MaxDistance = m_MinDistance;
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = distance >= m_MinDistance ? distance : m_MinDistance;
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetStereoPan(float pan)
{
    m_Pan2D = pan != pan ? 0.0f : std::min(1.0f, std::max(-1.0f, pan));
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->setPan(m_Pan2D);
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Main && m_Main->channel)
        m_Main->channel->setLoop(loop);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    for (const auto& instance : m_Instances)
        if (instance->channel)
            instance->channel->setMute(mute);
}

void AudioSource::SetSpatialBlend(float blend)
{
    m_PanLevelCurve.Set({{0.0f, Clamp01(blend)}});
}

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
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
