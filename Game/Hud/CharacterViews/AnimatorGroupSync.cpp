/*
 * Copies the animation state of the first animator in a list onto the others. Run picks the
 * source, and CopyState then writes controller, speed, parameters and layer states, in that order,
 * through the IAnimatorAccess interface. EngineAnimatorAccess supplies that interface over an
 * engine animator.
 */
#include "Game/Hud/CharacterViews/AnimatorGroupSync.h"

#include "ScriptApi/ObjectArray.h"

namespace Game::Hud
{
std::vector<IAnimatorAccess::Parameter> EngineAnimatorAccess::GetParameters() const
{
    // A null parameter array gives an empty list, and null entries are left out, so the result can
    // be shorter than the engine's array.
    std::vector<Parameter> out;
    if (const auto parameters = m_Animator->get_parameters())
        for (int32_t i = 0; i < parameters->Length(); ++i)
            if (const auto& p = (*parameters)[i])
                out.push_back(Parameter{p->get_nameHash(), p->get_type()});
    return out;
}

IAnimatorAccess::LayerState EngineAnimatorAccess::GetCurrentState(int32_t layer) const
{
    const OrvanEngine::AnimatorStateInfo info = m_Animator->GetCurrentAnimatorStateInfo(layer);
    return LayerState{info.m_FullPath, info.m_NormalizedTime};
}

void AnimatorGroupSync::Run()
{
    // A model without animators is valid: nothing to bring in line.
    if (m_Animators.empty() || !m_Animators[0])
        return;
    const IAnimatorAccess& source = *m_Animators[0];
    // Null entries and repeats of the source pointer are passed over, so an animator is not
    // written from itself.
    for (size_t i = 1; i < m_Animators.size(); ++i)
        if (m_Animators[i] && m_Animators[i] != &source)
            CopyState(*m_Animators[i], source);
}

void AnimatorGroupSync::CopyState(IAnimatorAccess& target, const IAnimatorAccess& source)
{
    // The controller goes first because parameters and states belong to it: CopyParameters asks
    // the target for its list only after this call.
    target.SetController(source.GetController());
    target.SetSpeed(source.GetSpeed());
    CopyParameters(target, source);
    for (int32_t layer = 0; layer < source.GetLayerCount(); ++layer)
    {
        const IAnimatorAccess::LayerState state = source.GetCurrentState(layer);
        target.Play(state.stateHash, layer, source.IsInTransition(layer) ? 0.0f : state.normalizedTime);
    }
}

void AnimatorGroupSync::CopyParameters(IAnimatorAccess& target, const IAnimatorAccess& source)
{
    const std::vector<IAnimatorAccess::Parameter> theirs = target.GetParameters();
    for (const IAnimatorAccess::Parameter& p : source.GetParameters())
    {
        if (p.type == IAnimatorAccess::kTrigger)
            continue;
        bool matched = false;
        // Hash and type must both agree: a float with hash 7 does not set a bool with hash 7.
        for (const IAnimatorAccess::Parameter& t : theirs)
            matched = matched || (t.nameHash == p.nameHash && t.type == p.type);
        if (!matched)
            continue;
        switch (p.type)
        {
        case IAnimatorAccess::kFloat: target.SetFloat(p.nameHash, source.GetFloat(p.nameHash)); break;
        case IAnimatorAccess::kInteger: target.SetInteger(p.nameHash, source.GetInteger(p.nameHash)); break;
        case IAnimatorAccess::kBool: target.SetBool(p.nameHash, source.GetBool(p.nameHash)); break;
        default: break;
        }
    }
}
} // namespace Game::Hud
