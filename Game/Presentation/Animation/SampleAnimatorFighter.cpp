/*
 * Exercises the animator wrapper and the timed state trigger, and logs what they do. Start wraps
 * the animator and reports its contents, and Update turns arrow presses into the attack trigger
 * and watches for state changes. The impact behaviour runs apart from both: its state callbacks
 * feed the base's trigger, which calls OnTrigger.
 */
#include "Game/Presentation/Animation/SampleAnimatorFighter.h"

#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"

namespace Game
{
namespace
{
int32_t SampleHash(const char* name) { return OrvanEngine::Animator::StringToHash(OrvanEngine::MakeString(name)); }

std::string SampleStateName(int32_t fullPathHash)
{
    // A hash cannot be turned back into a name, so each known path is hashed and compared; an
    // unknown state is shown as its number.
    for (const char* name : {"Base.Idle", "Base.Move", "Base.Attack", "Base.Hit", "Base.Death"})
        if (SampleHash(name) == fullPathHash)
            return name;
    return std::to_string(fullPathHash);
}
} // namespace

void SampleImpactBehaviour::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    // Must precede Init, which copies triggerTime into the trigger it builds.
    triggerTime = kImpactAt;
    Init(nullptr, 0);
    UpdateTrigger(state);
}

void SampleImpactBehaviour::OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t) { UpdateTrigger(state); }

// The time passed in is the configured one, so the log reads 0.500 even if the frame that fired
// was at 0.52.
void SampleImpactBehaviour::OnTrigger(float time)
{
    char text[96];
    std::snprintf(text, sizeof text, "PresentationSample: impact at %.3f of the attack, pass %d", static_cast<double>(time), ++m_Passes);
    Log(text);
}

void SampleAnimatorFighter::Start()
{
    m_Wrapper = std::make_unique<AnimatorWrapper>(GetComponent<OrvanEngine::Animator>());
    int32_t triggers = 0;
    for (const auto& p : m_Wrapper->get_Parameters())
        triggers += p->get_Type() == AnimatorParameterInfo::kTrigger ? 1 : 0;
    Log("PresentationSample: animator " + std::to_string(m_Wrapper->get_Parameters().size()) + " parameters (" + std::to_string(triggers) +
        " triggers), " + std::to_string(m_Wrapper->get_LayerCount()) + " layer, impact behaviour " +
        (m_Wrapper->HasBehaviourOfType<SampleImpactBehaviour>() ? "found" : "missing"));
}

void SampleAnimatorFighter::Update()
{
    if (!m_Wrapper)
        return;
    if (OrvanEngine::Input::GetKeyDown(OrvanEngine::KeyCode::RightArrow) || OrvanEngine::Input::GetKeyDown(OrvanEngine::KeyCode::LeftArrow))
        m_Wrapper->SetTrigger(SampleHash("Attack"));
    const AnimatorStateSnapshot now = m_Wrapper->GetStateSnapshot(0);
    // Only the hashes are compared, since the normalized time differs from frame to frame while a
    // state plays.
    if (now.fullPathHash != m_Last.fullPathHash)
        Log("PresentationSample: animator state " + SampleStateName(now.fullPathHash));
    m_Last = now;
}
} // namespace Game
