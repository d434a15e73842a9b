/*
 * Wraps one animator and caches, at construction, its parameters and those state behaviours that
 * are the game's own type. ResetAllTriggers later works from that parameter cache instead of
 * asking the animator again.
 */
#include "Game/Presentation/Animation/AnimatorWrapper.h"

#include "Game/Presentation/Animation/StateBehaviours.h"

namespace Game
{
int32_t AnimatorParameterInfo::get_NameHash() const
{
    return parameter == nullptr ? 0 : OrvanEngine::Animator::StringToHash(parameter->get_name());
}

AnimatorWrapper::AnimatorWrapper(OrvanEngine::Ref<OrvanEngine::Animator> animator) : m_Animator(std::move(animator))
{
    // With a null animator both caches stay empty, so ResetAllTriggers has nothing to loop over.
    if (m_Animator == nullptr)
        return;
    if (const auto parameters = m_Animator->get_parameters(); parameters != nullptr)
        for (int32_t i = 0; i < parameters->Length(); ++i)
            m_Parameters.push_back(std::make_shared<AnimatorParameterInfo>(parameters->operator[](i)));
    // Behaviours of other types fail the cast and are left out of the cache.
    for (const OrvanEngine::Ref<OrvanEngine::StateMachineBehaviour>& b : m_Animator->GetBehaviours<OrvanEngine::StateMachineBehaviour>())
        if (auto* game = dynamic_cast<GameStateBehaviour*>(b.Get()))
            m_Behaviours.push_back(OrvanEngine::Ref<GameStateBehaviour>(game));
}

void AnimatorWrapper::ResetAllTriggers()
{
    for (const std::shared_ptr<IAnimatorParameter>& p : m_Parameters)
        if (p->get_Type() == AnimatorParameterInfo::kTrigger)
            m_Animator->ResetTrigger(p->get_NameHash());
}
} // namespace Game
