#include "Game/Samples/AnimatorSample.h"

#include <cstdio>

#include "ScriptApi/Animator.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void AnimatorSample::Update()
{
    ++m_Updates;
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    if (!animator)
        return;
    if (m_Updates == 30)
        animator->SetTrigger(OrvanEngine::String::New("Raise"));
    if (m_Updates != 20 && m_Updates != 40)
        return;
    OrvanEngine::Ref<OrvanEngine::Transform> arm = get_transform()->Find("Arm");
    if (!arm)
        return;
    const OrvanEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    const char* state = info.IsName(OrvanEngine::String::New("Swing")) ? "Swing" : info.IsName(OrvanEngine::String::New("Lift")) ? "Lift" : "?";
    const OrvanEngine::Vector3 angles = arm->get_localEulerAngles();
    OrvanEngine::Debug::Log(PoseText(m_Updates, OrvanEngine::Time::get_time(), state, info.m_NormalizedTime, angles.z, arm->get_localPosition().y));
}

std::string AnimatorSample::PoseText(int32_t frame, float time, const char* state, float normalizedTime, float angle, float y)
{
    char text[200];
    std::snprintf(text, sizeof(text), "AnimatorSample: frame %d time %.3f state %s t %.3f arm z %.3f y %.3f", static_cast<int>(frame),
                  static_cast<double>(time), state, static_cast<double>(normalizedTime), static_cast<double>(angle), static_cast<double>(y));
    return text;
}
} // namespace Game
