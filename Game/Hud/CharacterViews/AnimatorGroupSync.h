#pragma once
// Brings a model's animators into the state of the first one (the body's): its
// controller, speed, parameters other than triggers, and each layer's current
// state at its time (from the start while the source is mid-transition), so parts
// attached later start in the body's pose. A model without animators is valid: an
// empty group does nothing.
#include <cstdint>
#include <vector>

#include "ScriptApi/Animator.h"

namespace Game::Hud
{
// What the group pass reads and writes of one animator.
class IAnimatorAccess
{
public:
    static constexpr int32_t kFloat = 1, kInteger = 3, kBool = 4, kTrigger = 9;
    struct Parameter
    {
        int32_t nameHash = 0;
        int32_t type = 0;
    };
    struct LayerState
    {
        int32_t stateHash = 0;
        float normalizedTime = 0;
    };
    virtual ~IAnimatorAccess() = default;
    virtual OrvanEngine::Ref<OrvanEngine::RuntimeAnimatorController> GetController() const = 0;
    virtual void SetController(const OrvanEngine::Ref<OrvanEngine::RuntimeAnimatorController>& controller) = 0;
    virtual float GetSpeed() const = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual std::vector<Parameter> GetParameters() const = 0;
    virtual float GetFloat(int32_t hash) const = 0;
    virtual void SetFloat(int32_t hash, float value) = 0;
    virtual int32_t GetInteger(int32_t hash) const = 0;
    virtual void SetInteger(int32_t hash, int32_t value) = 0;
    virtual bool GetBool(int32_t hash) const = 0;
    virtual void SetBool(int32_t hash, bool value) = 0;
    virtual int32_t GetLayerCount() const = 0;
    virtual LayerState GetCurrentState(int32_t layer) const = 0;
    virtual bool IsInTransition(int32_t layer) const = 0;
    virtual void Play(int32_t stateHash, int32_t layer, float normalizedTime) = 0;
};

// The engine's animator behind the access.
class EngineAnimatorAccess final : public IAnimatorAccess
{
public:
    explicit EngineAnimatorAccess(OrvanEngine::Ref<OrvanEngine::Animator> animator) : m_Animator(std::move(animator)) {}
    OrvanEngine::Ref<OrvanEngine::RuntimeAnimatorController> GetController() const override { return m_Animator->get_runtimeAnimatorController(); }
    void SetController(const OrvanEngine::Ref<OrvanEngine::RuntimeAnimatorController>& controller) override
    {
        m_Animator->set_runtimeAnimatorController(controller);
    }
    float GetSpeed() const override { return m_Animator->get_speed(); }
    void SetSpeed(float speed) override { m_Animator->set_speed(speed); }
    std::vector<Parameter> GetParameters() const override;
    float GetFloat(int32_t hash) const override { return m_Animator->GetFloat(hash); }
    void SetFloat(int32_t hash, float value) override { m_Animator->SetFloat(hash, value); }
    int32_t GetInteger(int32_t hash) const override { return m_Animator->GetInteger(hash); }
    void SetInteger(int32_t hash, int32_t value) override { m_Animator->SetInteger(hash, value); }
    bool GetBool(int32_t hash) const override { return m_Animator->GetBool(hash); }
    void SetBool(int32_t hash, bool value) override { m_Animator->SetBool(hash, value); }
    int32_t GetLayerCount() const override { return m_Animator->get_layerCount(); }
    LayerState GetCurrentState(int32_t layer) const override;
    bool IsInTransition(int32_t layer) const override { return m_Animator->IsInTransition(layer); }
    void Play(int32_t stateHash, int32_t layer, float normalizedTime) override { m_Animator->Play(stateHash, layer, normalizedTime); }

private:
    OrvanEngine::Ref<OrvanEngine::Animator> m_Animator;
};

class AnimatorGroupSync
{
public:
    // Element 0 is the source; the accesses must outlive the pass.
    explicit AnimatorGroupSync(std::vector<IAnimatorAccess*> animators) : m_Animators(std::move(animators)) {}
    void Run();
    // The source's controller, speed, parameters and layer states onto the target.
    static void CopyState(IAnimatorAccess& target, const IAnimatorAccess& source);
    // Floats, integers and bools of the same name hash and type; never triggers.
    static void CopyParameters(IAnimatorAccess& target, const IAnimatorAccess& source);

private:
    std::vector<IAnimatorAccess*> m_Animators;
};
} // namespace Game::Hud
