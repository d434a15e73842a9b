#pragma once
// Controller assets: `RuntimeAnimatorController` (class 93, abstract) and the one
// concrete controller, `AnimatorController` (class 91), which holds the compiled
// controller constant in its own chained allocator with its string table, clip
// list and state machine behaviours. Nothing at run time builds a constant: the
// data builder compiles it, the asset reads it.
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Rozezaz/ControllerConstant.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/UserList.h"
#include "Runtime/Serialize/PPtr.h"

class RuntimeAnimatorController : public NamedObject
{
    ORVAN_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject)
    ORVAN_DECLARE_SERIALIZE(RuntimeAnimatorController)
public:
    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);

    virtual const rozezaz::animation::ControllerConstant* GetControllerConstant() const = 0;
    virtual const std::vector<PPtr<AnimationClip>>& GetAnimationClips() const = 0;
    virtual core::string GetStringFromHash(uint32_t hash) const = 0;
    virtual bool GetMultiThreadedStateMachine() const = 0;

    // The animators using the controller; they hear "OnDidModifyAnimatorController" when one of
    // its clips changes or goes, and when the controller goes.
    UserList& GetUserList() { return m_Users; }
    // Links the controller with each of its clips that can be found (the old links cut first).
    void RebuildClipLinks();
    void CleanupBeforeDestroy() override;
    // "OnDidModifyMotion" and "OnDidDeleteMotion" from a clip.
    static void InitializeClass();

protected:
    ~RuntimeAnimatorController() override;

private:
    UserList m_Users{this};
    UserList m_ClipLinks{this};
};

struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;
    static const char* GetTypeString() { return "StateKey"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};
struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
    static const char* GetTypeString() { return "StateRange"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};
// Stored as a "map" but kept in stored order.
struct StateRangeList
{
    std::vector<std::pair<StateKey, StateRange>> pairs;
    size_t size() const { return pairs.size(); }
    auto begin() { return pairs.begin(); }
    auto end() { return pairs.end(); }
    auto data() { return pairs.data(); }
    std::pair<StateKey, StateRange>& operator[](size_t i) { return pairs[i]; }
};
template <>
struct SerializeTraits<StateRangeList>
{
    typedef std::pair<StateKey, StateRange> value_type;
    static constexpr SerializeKind kKind = SerializeKind::Array;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 4;
    static void ResizeForRead(StateRangeList& list, size_t n, MemoryLabel) { list.pairs.assign(n, value_type{}); }
};

struct StateMachineBehaviourVectorDescription
{
    StateRangeList m_StateMachineBehaviourRanges;
    std::vector<uint32_t> m_StateMachineBehaviourIndices;

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};

class AnimatorController : public RuntimeAnimatorController
{
    ORVAN_DECLARE_OBJECT(AnimatorController, RuntimeAnimatorController)
    ORVAN_DECLARE_SERIALIZE(AnimatorController)
public:
    typedef std::map<uint32_t, core::string> TOSMap;

    AnimatorController(MemoryLabel label, ObjectCreationMode mode);

    const rozezaz::animation::ControllerConstant* GetControllerConstant() const override { return m_Controller; }
    const std::vector<PPtr<AnimationClip>>& GetAnimationClips() const override { return m_AnimationClips; }
    core::string GetStringFromHash(uint32_t hash) const override;
    bool GetMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }
    const std::vector<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const { return m_StateMachineBehaviourVectorDescription; }
    const TOSMap& GetTOS() const { return m_TOS; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    rozezaz::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    // The builder's way in: a constant laid out in this asset's allocator, its other fields.
    void SetControllerConstant(rozezaz::animation::ControllerConstant* constant, uint32_t size) { m_Controller = constant, m_ControllerSize = size; }
    void SetTOS(const TOSMap& tos) { m_TOS = tos; }
    void SetAnimationClips(const std::vector<PPtr<AnimationClip>>& clips)
    {
        m_AnimationClips = clips;
        RebuildClipLinks();
    }
    void SetStateMachineBehaviours(const std::vector<PPtr<MonoBehaviour>>& behaviours, const StateMachineBehaviourVectorDescription& description)
    {
        m_StateMachineBehaviours = behaviours;
        m_StateMachineBehaviourVectorDescription = description;
    }
    void SetMultiThreadedStateMachine(bool on) { m_MultiThreadedStateMachine = on; }

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;

    template <class TransferFunction>
    void TransferControllerData(TransferFunction& transfer);

protected:
    ~AnimatorController() override;

private:
    void DropData();

    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    rozezaz::memory::ChainedAllocator m_Allocator{4096};
    rozezaz::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    TOSMap m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    std::vector<PPtr<MonoBehaviour>> m_StateMachineBehaviours;
};

// The bytes a constant takes when read record by record into one block: what the
// builder stores as m_ControllerSize. Null parts get new targets first, as a write does.
uint32_t MeasureControllerConstantBlob(rozezaz::animation::ControllerConstant& constant, rozezaz::memory::Allocator& allocator);
