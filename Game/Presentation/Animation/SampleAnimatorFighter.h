#pragma once
// The presentation sample's second fighter, on the fighter controller through
// an animator wrapper: the right and left arrows set its attack trigger, each
// change of its base layer's state is logged from the wrapper's snapshots, and
// its attack state's impact behaviour logs the pass at half the state's time.
#include <cstdint>
#include <memory>

#include "Game/Presentation/Animation/AnimatorWrapper.h"
#include "Game/Presentation/Animation/StateBehaviours.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class SampleImpactBehaviour : public GameStateBehaviour
{
public:
    static constexpr float kImpactAt = 0.5f;
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);

protected:
    void OnTrigger(float time) override;

private:
    int32_t m_Passes = 0;
};

class SampleAnimatorFighter : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Update();

private:
    std::unique_ptr<AnimatorWrapper> m_Wrapper;
    AnimatorStateSnapshot m_Last{};
};
} // namespace Game
