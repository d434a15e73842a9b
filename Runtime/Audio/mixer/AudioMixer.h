#pragma once
// A mixer: a tree of groups (the first, "Master", the root), snapshots giving
// each group a volume in dB, and exposed names that override a group's volume
// from scripts. Its runtime is one kit group per mixer group, made when a source
// first plays into it, the mixer's master hanging under the kit's master. A
// transition moves every group's volume from where it is to the snapshot's over
// the given audio time, in steps of the frame.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"

// 10^(dB/20); at or below -80 dB silence.
float dBToGain(float dB);

struct AudioMixerGroupRecord
{
    core::string m_Name;
    int32_t m_Parent = -1;
    static const char* GetTypeString() { return "AudioMixerGroupRecord"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Parent, "m_Parent");
    }
};

struct AudioMixerSnapshotRecord
{
    core::string m_Name;
    std::vector<float> m_VolumesDB;   // one per group
    static const char* GetTypeString() { return "AudioMixerSnapshotRecord"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_VolumesDB, "m_VolumesDB");
    }
};

struct AudioMixerExposedRecord
{
    core::string m_Name;
    int32_t m_Group = 0;
    static const char* GetTypeString() { return "AudioMixerExposedRecord"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Group, "m_Group");
    }
};

class AudioMixer : public NamedObject
{
    ORVAN_DECLARE_OBJECT(AudioMixer, NamedObject)
    ORVAN_DECLARE_SERIALIZE(AudioMixer)
public:
    AudioMixer(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void CleanupBeforeDestroy() override;

    // The first broken rule of the tree, snapshots and exposed names, or empty.
    std::string Validate() const;

    bool EnsureRuntime();
    void ReleaseRuntime();
    audiokit::ChannelGroup* GetGroupChannelGroup(int index);
    int FindGroup(const char* name) const;
    int FindSnapshot(const char* name) const;

    bool TransitionToSnapshot(const char* name, float seconds);
    // Toward the snapshots' sum weighted by their positive weights, normalised
    // (no positive weight: toward 0 dB). An unknown name is logged and changes nothing.
    bool TransitionToSnapshots(const std::vector<std::string>& names, const std::vector<float>& weights, float seconds);
    bool SetFloat(const char* exposedName, float dB);
    bool GetFloat(const char* exposedName, float& dB) const;
    bool ClearFloat(const char* exposedName);
    // The audio time passed since the last call: transitions move on.
    void Update(float seconds);
    float GetGroupVolumeDB(int index) const;

    std::vector<AudioMixerGroupRecord> m_Groups;
    std::vector<AudioMixerSnapshotRecord> m_Snapshots;
    std::vector<AudioMixerExposedRecord> m_Exposed;
    int32_t m_StartSnapshot = 0;

protected:
    ~AudioMixer() override;

private:
    void ApplyVolumes();
    void StartTransition(const std::vector<float>& targetDB, float seconds);
    int FindExposed(const char* name) const;

    audiokit::System* m_KitSystem = nullptr;
    std::vector<audiokit::ChannelGroup*> m_KitGroups;
    std::vector<float> m_FromDB, m_ToDB, m_CurrentDB;
    std::vector<float> m_OverrideDB;   // per exposed name; NaN: none
    float m_TransitionElapsed = 0, m_TransitionLength = 0;
};

// A group of a mixer, the object a source's output names.
class AudioMixerGroup : public NamedObject
{
    ORVAN_DECLARE_OBJECT(AudioMixerGroup, NamedObject)
    ORVAN_DECLARE_SERIALIZE(AudioMixerGroup)
public:
    AudioMixerGroup(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    PPtr<AudioMixer> m_AudioMixer;
    int32_t m_GroupIndex = 0;

protected:
    ~AudioMixerGroup() override {}
};
