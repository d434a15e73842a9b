#include "Runtime/Audio/mixer/AudioMixer.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
const char kMixerPath[] = "Runtime/Audio/mixer/AudioMixer";
constexpr float kSilentDB = -80.0f;
} // namespace

float dBToGain(float dB)
{
    if (!(dB > kSilentDB))
        return 0.0f;
    return std::pow(10.0f, (dB > 20.0f ? 20.0f : dB) / 20.0f);
}

AudioMixer::~AudioMixer()
{
    ReleaseRuntime();
}

void AudioMixer::CleanupBeforeDestroy()
{
    ReleaseRuntime();
    Super::CleanupBeforeDestroy();
}

std::string AudioMixer::Validate() const
{
    if (m_Groups.empty())
        return "a mixer has at least its master group";
    std::set<std::string> names;
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        const AudioMixerGroupRecord& g = m_Groups[i];
        if (g.m_Name.empty() || !names.insert(g.m_Name.c_str()).second)
            return "group " + std::to_string(i) + ": a group needs a name of its own";
        // Each group hangs under one before it, so the tree has no cycle.
        if (i == 0 ? g.m_Parent != -1 : (g.m_Parent < 0 || g.m_Parent >= int32_t(i)))
            return "group " + std::string(g.m_Name.c_str()) + ": its parent is not a group before it";
    }
    if (m_Snapshots.empty())
        return "a mixer has at least one snapshot";
    for (const AudioMixerSnapshotRecord& s : m_Snapshots)
    {
        if (s.m_VolumesDB.size() != m_Groups.size())
            return "snapshot " + std::string(s.m_Name.c_str()) + ": not one volume per group";
        for (float v : s.m_VolumesDB)
            if (!std::isfinite(v) || v < kSilentDB || v > 20.0f)
                return "snapshot " + std::string(s.m_Name.c_str()) + ": a volume outside -80 to 20 dB";
    }
    if (m_StartSnapshot < 0 || m_StartSnapshot >= int32_t(m_Snapshots.size()))
        return "the start snapshot is not one of the snapshots";
    for (const AudioMixerExposedRecord& e : m_Exposed)
        if (e.m_Group < 0 || e.m_Group >= int32_t(m_Groups.size()))
            return "exposed " + std::string(e.m_Name.c_str()) + ": names no group";
    return std::string();
}

int AudioMixer::FindGroup(const char* name) const
{
    for (size_t i = 0; i < m_Groups.size(); ++i)
        if (m_Groups[i].m_Name == name)
            return int(i);
    return -1;
}

int AudioMixer::FindSnapshot(const char* name) const
{
    for (size_t i = 0; i < m_Snapshots.size(); ++i)
        if (m_Snapshots[i].m_Name == name)
            return int(i);
    return -1;
}

int AudioMixer::FindExposed(const char* name) const
{
    for (size_t i = 0; i < m_Exposed.size(); ++i)
        if (m_Exposed[i].m_Name == name)
            return int(i);
    return -1;
}

bool AudioMixer::EnsureRuntime()
{
    AudioManager* manager = GetAudioManagerOrNull();
    audiokit::System* system = manager ? manager->GetAudioSystem() : nullptr;
    if (!system)
        return false;
    if (m_KitSystem == system && !m_KitGroups.empty())
        return true;
    m_KitGroups.clear();
    m_KitSystem = nullptr;
    const std::string broken = Validate();
    if (!broken.empty())
    {
        ErrorStringObject((std::string("Audio mixer ") + GetName() + " cannot run: " + broken).c_str(), GetInstanceID());
        return false;
    }
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        audiokit::ChannelGroup* group = nullptr;
        AUDIO_CHECK(system->createChannelGroup(m_Groups[i].m_Name.c_str(), &group), kMixerPath);
        if (!group)
        {
            for (audiokit::ChannelGroup* made : m_KitGroups)
                made->release();
            m_KitGroups.clear();
            return false;
        }
        // The master group plays into the sources' group, so the listener's volume and filters reach it.
        audiokit::ChannelGroup* parent = i == 0 ? manager->GetChannelGroup_FX_UseVolume() : m_KitGroups[size_t(m_Groups[i].m_Parent)];
        AUDIO_CHECK(parent->addGroup(group), kMixerPath);
        m_KitGroups.push_back(group);
    }
    m_KitSystem = system;
    const std::vector<float>& start = m_Snapshots[size_t(m_StartSnapshot)].m_VolumesDB;
    m_CurrentDB = m_FromDB = m_ToDB = start;
    m_OverrideDB.assign(m_Exposed.size(), std::numeric_limits<float>::quiet_NaN());
    m_TransitionElapsed = m_TransitionLength = 0;
    ApplyVolumes();
    manager->AddAudioMixer(*this);
    return true;
}

void AudioMixer::ReleaseRuntime()
{
    if (AudioManager* manager = GetAudioManagerOrNull())
    {
        manager->RemoveAudioMixer(*this);
        // Groups of a kit that has since closed went with it.
        if (m_KitSystem && manager->GetAudioSystem() == m_KitSystem)
            for (size_t i = m_KitGroups.size(); i-- > 0;)
                m_KitGroups[i]->release();
    }
    m_KitGroups.clear();
    m_KitSystem = nullptr;
}

audiokit::ChannelGroup* AudioMixer::GetGroupChannelGroup(int index)
{
    if (!EnsureRuntime() || index < 0 || index >= int(m_KitGroups.size()))
        return nullptr;
    return m_KitGroups[size_t(index)];
}

float AudioMixer::GetGroupVolumeDB(int index) const
{
    if (index < 0 || index >= int(m_CurrentDB.size()))
        return kSilentDB;
    for (size_t e = 0; e < m_Exposed.size() && e < m_OverrideDB.size(); ++e)
        if (m_Exposed[e].m_Group == index && m_OverrideDB[e] == m_OverrideDB[e])
            return m_OverrideDB[e];
    return m_CurrentDB[size_t(index)];
}

void AudioMixer::ApplyVolumes()
{
    for (size_t i = 0; i < m_KitGroups.size(); ++i)
        m_KitGroups[i]->setVolume2(dBToGain(GetGroupVolumeDB(int(i))));
}

bool AudioMixer::TransitionToSnapshot(const char* name, float seconds)
{
    const int index = name ? FindSnapshot(name) : -1;
    if (index < 0)
        return false;
    if (!EnsureRuntime())
    {
        m_StartSnapshot = index;
        return true;
    }
    StartTransition(m_Snapshots[size_t(index)].m_VolumesDB, seconds);
    return true;
}

void AudioMixer::StartTransition(const std::vector<float>& targetDB, float seconds)
{
    m_FromDB = m_CurrentDB;
    m_ToDB = targetDB;
    m_TransitionElapsed = 0;
    m_TransitionLength = seconds > 0 && std::isfinite(seconds) ? seconds : 0.0f;
    if (m_TransitionLength == 0)
        m_CurrentDB = m_ToDB;
    ApplyVolumes();
}

bool AudioMixer::TransitionToSnapshots(const std::vector<std::string>& names, const std::vector<float>& weights, float seconds)
{
    if (names.size() != weights.size())
        return false;
    std::vector<int> indices;
    for (const std::string& name : names)
    {
        const int index = FindSnapshot(name.c_str());
        if (index < 0)
        {
            ErrorStringObject(("Snapshot name does not exist: " + name).c_str(), GetInstanceID());
            return false;
        }
        indices.push_back(index);
    }
    if (!EnsureRuntime())
        return false;
    float total = 0;
    for (float w : weights)
        if (w > 0 && std::isfinite(w))
            total += w;
    const float scale = total > 0 && std::isfinite(total) ? 1.0f / total : 0.0f;
    std::vector<float> target(m_Groups.size(), 0.0f);
    for (size_t i = 0; i < indices.size(); ++i)
    {
        const float w = weights[i] > 0 && std::isfinite(weights[i]) ? weights[i] : 0.0f;
        const std::vector<float>& values = m_Snapshots[size_t(indices[i])].m_VolumesDB;
        for (size_t j = 0; j < target.size() && j < values.size(); ++j)
            target[j] += scale * w * values[j];
    }
    StartTransition(target, seconds);
    return true;
}

bool AudioMixer::SetFloat(const char* exposedName, float dB)
{
    const int e = exposedName ? FindExposed(exposedName) : -1;
    if (e < 0 || !std::isfinite(dB))
        return false;
    EnsureRuntime();
    if (m_OverrideDB.size() != m_Exposed.size())
        m_OverrideDB.assign(m_Exposed.size(), std::numeric_limits<float>::quiet_NaN());
    m_OverrideDB[size_t(e)] = dB < kSilentDB ? kSilentDB : (dB > 20.0f ? 20.0f : dB);
    ApplyVolumes();
    return true;
}

bool AudioMixer::GetFloat(const char* exposedName, float& dB) const
{
    const int e = exposedName ? FindExposed(exposedName) : -1;
    if (e < 0)
        return false;
    const int group = m_Exposed[size_t(e)].m_Group;
    if (m_CurrentDB.empty())
        dB = m_Snapshots.empty() || size_t(group) >= m_Snapshots[size_t(m_StartSnapshot)].m_VolumesDB.size()
                 ? 0.0f
                 : m_Snapshots[size_t(m_StartSnapshot)].m_VolumesDB[size_t(group)];
    else
        dB = GetGroupVolumeDB(group);
    return true;
}

bool AudioMixer::ClearFloat(const char* exposedName)
{
    const int e = exposedName ? FindExposed(exposedName) : -1;
    if (e < 0 || size_t(e) >= m_OverrideDB.size())
        return e >= 0;
    m_OverrideDB[size_t(e)] = std::numeric_limits<float>::quiet_NaN();
    ApplyVolumes();
    return true;
}

void AudioMixer::Update(float seconds)
{
    if (m_TransitionLength <= 0 || !(seconds > 0))
        return;
    m_TransitionElapsed += seconds;
    const float t = m_TransitionElapsed >= m_TransitionLength ? 1.0f : m_TransitionElapsed / m_TransitionLength;
    for (size_t i = 0; i < m_CurrentDB.size() && i < m_FromDB.size() && i < m_ToDB.size(); ++i)
        m_CurrentDB[i] = m_FromDB[i] + (m_ToDB[i] - m_FromDB[i]) * t;
    if (t >= 1.0f)
        m_TransitionLength = 0;
    ApplyVolumes();
}

template <class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Groups, "m_Groups");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_Exposed, "m_Exposed");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
}
ORVAN_IMPLEMENT_SERIALIZE(AudioMixer)

template <class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupIndex, "m_GroupIndex");
}
ORVAN_IMPLEMENT_SERIALIZE(AudioMixerGroup)
