#pragma once
// What game code drives a state-machine animator through: one animator, its
// controller's parameters and its game state behaviours cached when wrapped,
// and every call forwarded by hashed identifier. A state snapshot (normalized
// time, full-path hash) tells a caller that a state advanced or changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "ScriptApi/Animator.h"
#include "ScriptApi/StateMachineBehaviour.h"

namespace Game
{
class IAnimatorParameter
{
public:
    virtual ~IAnimatorParameter() = default;
    virtual int32_t get_NameHash() const = 0;
    virtual int32_t get_Type() const = 0;
};

class AnimatorParameterInfo final : public IAnimatorParameter
{
public:
    static constexpr int32_t kTrigger = 9;
    explicit AnimatorParameterInfo(OrvanEngine::Ref<OrvanEngine::AnimatorControllerParameter> p) : parameter(std::move(p)) {}
    int32_t get_NameHash() const override;
    int32_t get_Type() const override { return parameter == nullptr ? 0 : parameter->get_type(); }
    OrvanEngine::Ref<OrvanEngine::AnimatorControllerParameter> parameter;
};

struct AnimatorStateSnapshot
{
    float normalizedTime = 0.0f;
    int32_t fullPathHash = 0;

    static AnimatorStateSnapshot From(const OrvanEngine::AnimatorStateInfo& info) { return {info.get_normalizedTime(), info.get_fullPathHash()}; }
    // Exact: a state a frame further on differs.
    bool operator==(const AnimatorStateSnapshot& other) const { return normalizedTime == other.normalizedTime && fullPathHash == other.fullPathHash; }
    bool operator!=(const AnimatorStateSnapshot& other) const { return !(*this == other); }
};

class GameStateBehaviour;

class AnimatorWrapper
{
public:
    explicit AnimatorWrapper(OrvanEngine::Ref<OrvanEngine::Animator> animator);

    int32_t get_LayerCount() const { return m_Animator->get_layerCount(); }
    float get_Speed() const { return m_Animator->get_speed(); }
    void set_Speed(float value) { m_Animator->set_speed(value); }
    OrvanEngine::AnimatorUpdateMode get_UpdateMode() const { return m_Animator->get_updateMode(); }
    void set_UpdateMode(OrvanEngine::AnimatorUpdateMode value) { m_Animator->set_updateMode(value); }
    bool GetBool(int32_t id) const { return m_Animator->GetBool(id); }
    float GetFloat(int32_t id) const { return m_Animator->GetFloat(id); }
    int32_t GetInteger(int32_t id) const { return m_Animator->GetInteger(id); }
    void SetBool(int32_t id, bool value) { m_Animator->SetBool(id, value); }
    void SetFloat(int32_t id, float value) { m_Animator->SetFloat(id, value); }
    void SetInteger(int32_t id, int32_t value) { m_Animator->SetInteger(id, value); }
    void SetTrigger(int32_t id) { m_Animator->SetTrigger(id); }
    // Every cached trigger parameter, in the controller's order.
    void ResetAllTriggers();
    AnimatorStateSnapshot GetStateSnapshot(int32_t layer) const { return AnimatorStateSnapshot::From(m_Animator->GetCurrentAnimatorStateInfo(layer)); }
    bool HasState(int32_t layer, int32_t stateHash) const { return m_Animator->HasState(layer, stateHash); }
    bool IsInTransition(int32_t layer) const { return m_Animator->IsInTransition(layer); }
    void Play(int32_t stateHash, int32_t layer, float normalizedTime) { m_Animator->Play(stateHash, layer, normalizedTime); }
    // Whether a cached behaviour is a T (or derives from it).
    template <class T>
    bool HasBehaviourOfType() const
    {
        for (const OrvanEngine::Ref<GameStateBehaviour>& b : m_Behaviours)
            if (dynamic_cast<const T*>(b.Get()) != nullptr)
                return true;
        return false;
    }

    const OrvanEngine::Ref<OrvanEngine::Animator>& get_Animator() const { return m_Animator; }
    const std::vector<std::shared_ptr<IAnimatorParameter>>& get_Parameters() const { return m_Parameters; }
    const std::vector<OrvanEngine::Ref<GameStateBehaviour>>& get_Behaviours() const { return m_Behaviours; }

private:
    OrvanEngine::Ref<OrvanEngine::Animator> m_Animator;
    std::vector<std::shared_ptr<IAnimatorParameter>> m_Parameters;
    std::vector<OrvanEngine::Ref<GameStateBehaviour>> m_Behaviours;
};
} // namespace Game
