/*
 * Builds small animation graphs in code, plays them on the object's animator and logs what comes
 * out at chosen update counts. In each class Start loads the clips, makes a playable for each,
 * wires them to a mixer where there is one and hands the outermost playable to the animator.
 * Update then counts its calls and reads back from the same playables, which are kept in members
 * for that. When Start finds something lacking it logs an error and returns before building, and
 * the validity checks in Update then stop the reading.
 */
#include "Game/Samples/AnimationGraphSample.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ScriptApi/Animation.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace director = OrvanEngine::Experimental::Director;

void AnimationGraphSample::Start()
{
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    // A missing component and one of another type both end as null here, so the single test below
    // covers the two cases together with the clips.
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    const auto swing = OrvanEngine::Resources::Load<OrvanEngine::AnimationClip>("Animations/Samples/ArmSwing");
    const auto lift = OrvanEngine::Resources::Load<OrvanEngine::AnimationClip>("Animations/Samples/ArmLift");
    const auto marks = OrvanEngine::Resources::Load<OrvanEngine::AnimationClip>("Animations/Samples/GraphMarks");
    const auto tilt = OrvanEngine::Resources::Load<OrvanEngine::AnimationClip>("Animations/Samples/ArmTilt");
    if (!animator || !swing || !lift || !marks || !tilt)
    {
        OrvanEngine::Debug::LogError(std::string("AnimationGraph: the rig lacks its animator or clips"));
        return;
    }
    m_Swing = director::AnimationClipPlayable::Create(swing);
    m_Lift = director::AnimationClipPlayable::Create(lift);
    m_Marks = director::AnimationClipPlayable::Create(marks);
    // The count given here sets the number of ports, so the indexes used below must stay under 3.
    // The two arm clips share a total weight of 1, while the marks keep a full weight of their
    // own.
    m_Mixer = director::AnimationMixerPlayable::Create(3);
    m_Mixer.SetInput(m_Swing, 0);
    m_Mixer.SetInput(m_Lift, 1);
    m_Mixer.SetInput(m_Marks, 2);
    m_Mixer.SetInputWeight(0, 0.5f);
    m_Mixer.SetInputWeight(1, 0.5f);
    m_Mixer.SetInputWeight(2, 1.0f);
    m_Tilt = director::AnimationClipPlayable::Create(tilt);
    m_Pose = director::AnimationPosePlayable::Create();
    m_Layers = director::AnimationLayerMixerPlayable::Create(3);
    m_Layers.SetInput(m_Mixer, 0);
    m_Layers.SetInput(m_Tilt, 1);
    m_Layers.SetInput(m_Pose, 2);
    m_Layers.SetInputWeight(0, 1.0f);
    m_Layers.SetInputWeight(1, 0.5f);
    m_Layers.SetInputWeight(2, 0.5f);
    // Layer indexes match the input ports: 1 is the tilt, which is added on top of the mixer's
    // pose instead of blending over it.
    m_Layers.SetLayerAdditive(1, true);
    animator->Play(m_Layers.GetHandle());
}

void AnimationGraphSample::Update()
{
    ++m_Updates;
    // Falls between the two logged updates, so the line at 20 comes before the capture and the
    // line at 40 after it.
    if (m_Updates == 30 && m_Pose.IsValid())
        m_Pose.CapturePose();
    if (m_Updates != 20 && m_Updates != 40)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> arm = get_transform()->Find("Arm");
    if (!arm || !m_Mixer.IsValid() || !m_Layers.IsValid() || !m_Pose.IsValid())
        return;
    const OrvanEngine::Vector3 angles = arm->get_localEulerAngles();
    char text[200];
    std::snprintf(text, sizeof(text),
                  "AnimationGraph: frame %d swing %.3f lift %.3f marks %.3f inputs %d layers %d pose %d arm z %.3f y %.3f mark %.3f root x %.3f",
                  static_cast<int>(m_Updates), m_Swing.GetTime(), m_Lift.GetTime(), m_Marks.GetTime(), static_cast<int>(m_Mixer.GetInputCount()),
                  static_cast<int>(m_Layers.GetInputCount()), m_Pose.HasPose() ? 1 : 0, static_cast<double>(angles.z),
                  static_cast<double>(arm->get_localPosition().y),
                  static_cast<double>(mark), static_cast<double>(get_transform()->get_position().x));
    OrvanEngine::Debug::Log(std::string(text));
}

void AnimationGraphSample::OnGraphMark()
{
    char text[100];
    // The event is counted even when the marks playable isn't valid; the time is then logged as
    // -1.000.
    std::snprintf(text, sizeof(text), "AnimationGraph: event %d marks %.3f", static_cast<int>(++m_Events), m_Marks.IsValid() ? m_Marks.GetTime() : -1.0);
    OrvanEngine::Debug::Log(std::string(text));
}

void HumanoidGraphSample::Start()
{
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    const auto stride = OrvanEngine::Resources::Load<OrvanEngine::AnimationClip>("Animations/Samples/HumanoidStride");
    if (!animator || !stride)
    {
        OrvanEngine::Debug::LogError(std::string("HumanoidGraph: the strider lacks its animator or clip"));
        return;
    }
    m_Stride = director::AnimationClipPlayable::Create(stride);
    animator->Play(m_Stride.GetHandle());
}

// Reads the arm back through its transform, not through the playable, so the rotation logged is
// what stands on the bone at that moment. A path that isn't found means no line at all for that
// update.
void HumanoidGraphSample::Update()
{
    ++m_Updates;
    if (m_Updates != 20 && m_Updates != 40)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> arm = get_transform()->Find("Mannequin/Pelvis/Spine/Chest/UpperArm.L");
    if (!arm || !m_Stride.IsValid())
        return;
    const OrvanEngine::Quaternion q = arm->get_localRotation();
    char text[160];
    std::snprintf(text, sizeof(text), "HumanoidGraph: frame %d stride %.4f arm %.4f %.4f %.4f %.4f", static_cast<int>(m_Updates), m_Stride.GetTime(),
                  static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z), static_cast<double>(q.w));
    OrvanEngine::Debug::Log(std::string(text));
}
void HumanoidPivotSample::Start()
{
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    const auto slow = OrvanEngine::Resources::Load<OrvanEngine::AnimationClip>("Animations/Samples/HumanoidStrideSlow");
    const auto fast = OrvanEngine::Resources::Load<OrvanEngine::AnimationClip>("Animations/Samples/HumanoidStrideFast");
    if (!animator || !slow || !fast)
    {
        OrvanEngine::Debug::LogError(std::string("HumanoidPivot: the pacer lacks its animator or clips"));
        return;
    }
    m_Slow = director::AnimationClipPlayable::Create(slow);
    m_Fast = director::AnimationClipPlayable::Create(fast);
    m_Walks = director::AnimationMixerPlayable::Create(2);
    m_Walks.SetInput(m_Slow, 0);
    m_Walks.SetInput(m_Fast, 1);
    m_Walks.SetInputWeight(0, 1.0f);
    m_Walks.SetInputWeight(1, 0.0f);
    animator->Play(m_Walks.GetHandle());
}

void HumanoidPivotSample::Update()
{
    ++m_Updates;
    if (!m_Walks.IsValid() || !m_Slow.IsValid() || !m_Fast.IsValid())
        return;
    // Subtracting in signed integers leaves early updates negative, and the clamp turns them into
    // 0: update 10 gives -5/30, so 0; update 30 gives 0.5; update 45 and later ones give 1.
    const float weight = std::clamp(static_cast<float>(m_Updates - 15) / 30.0f, 0.0f, 1.0f);
    // The two weights add up to 1 at every step, so one walk gains just what the other loses.
    m_Walks.SetInputWeight(0, 1.0f - weight);
    m_Walks.SetInputWeight(1, weight);
    char text[160];
    std::snprintf(text, sizeof(text), "HumanoidPivot: pass %d x %.5f slow %.5f fast %.5f weight %.5f", static_cast<int>(m_Updates),
                  static_cast<double>(get_transform()->get_position().x), m_Slow.GetTime(), m_Fast.GetTime(), static_cast<double>(weight));
    OrvanEngine::Debug::Log(std::string(text));
}
} // namespace Game
