#pragma once
// A mixer: a tree of groups (the first, "Master", the root), effect units in the
// groups' chains, and snapshots giving every mixer parameter (group volumes in dB,
// pitches, effect levels and settings) a value. Groups and effects name their
// parameters by index into a snapshot's values, exposed names override one from
// scripts. The data builder compiles it and refuses a broken one; the runtime
// graph (AudioMixerRuntime) is built on first need, the master routed into a
// group of another mixer or into the sources' group, and suspended while silent.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"

struct AudioMixerRuntime;
class AudioMixerGroup;
class AudioMixerSnapshot;

// The standard CRC-32 of a name's bytes (snapshot and exposed-name hashes).
uint32_t MixerNameHash(const char* name);

enum AudioMixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectPluginBase = 1000,
};

enum AudioMixerTransitionType : uint32_t
{
    kMixerTransitionLinear,
    kMixerTransitionSmoothStep,
    kMixerTransitionSquared,
    kMixerTransitionSquareRoot,
    kMixerTransitionJumpAtStart,
    kMixerTransitionJumpAtEnd,
};
// The transition curve between a and b at progress t.
float MixerTransitionValue(uint32_t type, float a, float b, float t);

struct AudioMixerGroupRecord
{
    core::string m_Name;
    int32_t m_Parent = -1;
    int32_t m_VolumeIndex = 0;
    int32_t m_PitchIndex = -1;   // -1: the group keeps pitch 1
    bool m_Mute = false, m_Solo = false, m_BypassEffects = false;
    static const char* GetTypeString() { return "AudioMixerGroupRecord"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Parent, "parentConstantIndex");
        transfer.Transfer(m_VolumeIndex, "volumeIndex");
        transfer.Transfer(m_PitchIndex, "pitchIndex");
        transfer.Transfer(m_Mute, "mute");
        transfer.Transfer(m_Solo, "solo");
        transfer.Transfer(m_BypassEffects, "bypassEffects");
    }
};

struct AudioMixerEffectRecord
{
    core::string m_Name;
    int32_t m_Type = -1;
    int32_t m_Group = -1;
    int32_t m_SendTarget = -1;
    int32_t m_WetIndex = -1;
    int32_t m_PrevEffect = -1;
    bool m_Bypass = false;
    std::vector<int32_t> m_ParameterIndices;
    core::string m_PluginName;   // type 1000 and up
    static const char* GetTypeString() { return "AudioMixerEffectRecord"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Type, "type");
        transfer.Transfer(m_Group, "groupConstantIndex");
        transfer.Transfer(m_SendTarget, "sendTargetEffectIndex");
        transfer.Transfer(m_WetIndex, "wetMixLevelIndex");
        transfer.Transfer(m_PrevEffect, "prevEffectIndex");
        transfer.Transfer(m_Bypass, "bypass");
        transfer.Transfer(m_ParameterIndices, "parameterIndices");
        transfer.Transfer(m_PluginName, "pluginName");
    }
};

struct AudioMixerSnapshotRecord
{
    core::string m_Name;
    std::vector<float> m_Values;   // every mixer parameter
    std::vector<int32_t> m_TransitionTypes, m_TransitionIndices;
    static const char* GetTypeString() { return "AudioMixerSnapshotRecord"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "values");
        transfer.Transfer(m_TransitionTypes, "transitionTypes");
        transfer.Transfer(m_TransitionIndices, "transitionIndices");
    }
};

struct AudioMixerExposedRecord
{
    core::string m_Name;
    int32_t m_Index = 0;   // the parameter it overrides
    static const char* GetTypeString() { return "AudioMixerExposedRecord"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Index, "m_Index");
    }
};

class AudioMixer : public NamedObject
{
    ORVAN_DECLARE_OBJECT(AudioMixer, NamedObject)
    ORVAN_DECLARE_SERIALIZE(AudioMixer)
public:
    AudioMixer(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void CleanupBeforeDestroy() override;

    // The first broken rule of the groups, effects, snapshots and exposed names, or empty.
    std::string Validate() const;
    size_t GetParameterCount() const { return m_Snapshots.empty() ? 0 : m_Snapshots[0].m_Values.size(); }
    int GetSideChainTargetCount() const;

    // Builds the graph on first need; false (and nothing built) for a broken mixer or no kit.
    bool EnsureInitialized();
    // Back to uninitialised, the description kept (the kit closing).
    void DestroyRuntime();
    // The mixer going: its graph, and that of every mixer routed into it, for good.
    void ReleaseRuntime();
    bool IsInitialized() const { return m_Runtime != nullptr; }
    // The kit group a source plays into: the mute group for a silenced group.
    audiokit::ChannelGroup* GetGroupChannelGroup(int index);
    audiokit::ChannelGroup* GetMasterChannelGroup();
    int FindGroup(const char* name) const;
    int FindSnapshot(const char* name) const;
    // The first of the mixer's snapshot objects whose name is exactly `name`, or null.
    AudioMixerSnapshot* FindSnapshotObject(const char* name) const;
    int FindExposed(const char* name) const;
    int FindEffect(const char* name) const;

    bool TransitionToSnapshot(const char* name, float seconds);
    // Toward the snapshots' sum weighted by their positive weights, normalised
    // (no positive weight: toward 0). An unknown name is logged and changes nothing.
    bool TransitionToSnapshots(const std::vector<std::string>& names, const std::vector<float>& weights, float seconds);
    bool SetFloat(const char* exposedName, float value);
    bool GetFloat(const char* exposedName, float& value) const;
    bool ClearFloat(const char* exposedName);
    void ResetExposedParameters();
    // The audio time passed since the last call: transitions move on, values reach the units.
    void Update(float seconds);
    float GetGroupVolumeDB(int index) const;
    float GetParameter(int index) const;

    void UpdateMuteSolo();
    void UpdateRouting();
    void RouteOutput();
    // A source starts playing into the mixer: it and every mixer down its output wake.
    void WakeFromSuspend();
    bool IsSuspended() const;
    // The power below which a silent mixer suspends.
    float GetSuspendThresholdPower() const;
    AudioMixer* GetOutputMixer() const;
    int GetStartSnapshotIndex() const { return m_StartSnapshot; }

    std::vector<AudioMixerGroupRecord> m_Groups;
    std::vector<AudioMixerEffectRecord> m_Effects;
    std::vector<AudioMixerSnapshotRecord> m_Snapshots;
    std::vector<AudioMixerExposedRecord> m_Exposed;
    // The snapshots as objects scripts hold; each matches its record by name.
    std::vector<PPtr<AudioMixerSnapshot>> m_SnapshotObjects;
    int32_t m_StartSnapshot = 0;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    int32_t m_UpdateMode = 0;

protected:
    ~AudioMixer() override;

private:
    AudioMixerRuntime* m_Runtime = nullptr;
    audiokit::System* m_KitSystem = nullptr;
    bool m_Broken = false;   // refused once: not built again
    bool m_Released = false;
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

// A snapshot of a mixer as an object: what scripts find by name and blend toward.
class AudioMixerSnapshot : public NamedObject
{
    ORVAN_DECLARE_OBJECT(AudioMixerSnapshot, NamedObject)
    ORVAN_DECLARE_SERIALIZE(AudioMixerSnapshot)
public:
    AudioMixerSnapshot(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeAfterLoad(int awakeMode) override;
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;

protected:
    ~AudioMixerSnapshot() override {}
};
