/*
 * Small scripts that drive an Animator in set ways and log its states, layers, graph inputs, bones
 * and root motion. Many count their own updates and, at fixed counts, nudge the animator (a
 * trigger, a layer weight, a crossfade, a recorder mode) or print a line; the state behaviours
 * print from the animator's callbacks instead. In many of them a missing animator or bone ends the
 * pass early, after the count has gone up, so later sampling points don't shift. Lines are mostly
 * formatted in a local buffer with snprintf, which cuts long text short, and then handed to
 * Debug::Log.
 */
#include "Game/Samples/AnimatorSample.h"

#include <cstdarg>
#include <cstdio>

#include "Game/Gameplay/Ai/FightCommands.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
// Samples the arm at updates 20 and 40 and fires the trigger between them, so the first line shows
// the pose before "Raise" and the second the pose ten updates after it.
void AnimatorSample::Update()
{
    ++m_Updates;
    // Time triggers act only under the current id: the hopper's, those of its machine "Hop".
    if (m_Updates == 1)
        TimedStateTrigger::SetCurrent(OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Base.Hop")));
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
    if (m_Updates == 40)
    {
        // The animator's own copy of the states' behaviour, found by its class.
        OrvanEngine::Ref<ArmStateLog> log = animator->GetBehaviour<ArmStateLog>();
        const int32_t copies = animator->GetBehaviours<ArmStateLog>().Length();
        char text[200];
        std::snprintf(text, sizeof(text), "AnimatorSample: behaviours %d entries %d layers %d has Lift %d parameters %d moves %d", static_cast<int>(copies),
                      log ? static_cast<int>(log->Entries()) : -1, static_cast<int>(animator->get_layerCount()),
                      animator->HasState(0, OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Lift"))) ? 1 : 0,
                      static_cast<int>(animator->get_parameters()->Length()), static_cast<int>(m_Moves));
        OrvanEngine::Debug::Log(std::string(text));
    }
    const char* state = info.IsName(OrvanEngine::String::New("Swing")) ? "Swing" : info.IsName(OrvanEngine::String::New("Lift")) ? "Lift" : "?";
    const OrvanEngine::Vector3 angles = arm->get_localEulerAngles();
    OrvanEngine::Debug::Log(PoseText(m_Updates, OrvanEngine::Time::get_time(), state, info.m_NormalizedTime, angles.z, arm->get_localPosition().y));
}

namespace
{
const char* ArmStateName(const OrvanEngine::AnimatorStateInfo& state)
{
    return state.IsName(OrvanEngine::String::New("Swing")) ? "Swing" : state.IsName(OrvanEngine::String::New("Lift")) ? "Lift" : "?";
}

// Shared by the enter and exit callbacks, so their lines keep one form. The tail is put straight
// after the time, so a caller's tail must bring its own leading space.
void LogArmState(const char* what, const OrvanEngine::AnimatorStateInfo& state, int32_t layer, const char* tail)
{
    char text[200];
    std::snprintf(text, sizeof(text), "AnimatorSample: %s %s layer %d time %.3f%s", what, ArmStateName(state), static_cast<int>(layer),
                  static_cast<double>(OrvanEngine::Time::get_time()), tail);
    OrvanEngine::Debug::Log(std::string(text));
}
} // namespace

// Starts the update count afresh for each stay in a state, which is what lets the exit line tell
// how long that stay was. The entry count isn't reset here, so it adds up over repeated entries.
void ArmStateLog::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t layer)
{
    ++m_Entries;
    m_Updates = 0;
    LogArmState("enter", state, layer, "");
}

void ArmStateLog::OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo, int32_t) { ++m_Updates; }

// Prints the updates counted since the last enter: three OnStateUpdate calls give " after 3
// updates". The controller playable is only tested for validity, not read.
void ArmStateLog::OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t layer,
                              OrvanEngine::Experimental::Director::AnimatorControllerPlayable controller)
{
    char tail[80];
    std::snprintf(tail, sizeof(tail), " after %d updates playable %s", static_cast<int>(m_Updates), controller.handle.IsValid() ? "valid" : "invalid");
    LogArmState("exit", state, layer, tail);
}

namespace
{
// Takes the number of decimals through the star in the format: 0.5 with 3 digits gives "0.500".
// snprintf stays within the 32 characters, so a very large value is cut instead of overrunning.
std::string SampleFixed(double value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.*f", digits, value);
    return text;
}
} // namespace

// Walks the controller's playable graph from the outside in: input 0 of the controller is the
// layer mixer, whose input for each layer is that layer's root, and a root's inputs 0, 1 and 2 are
// the current state, the next state and the held pose. The count runs over every call on this
// object, so if several layers call it they share the count, and the layer in the first line is
// the one whose call reaches 10, 20 or 30.
void LayerGraphLog::OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo, int32_t layer,
                                  OrvanEngine::Experimental::Director::AnimatorControllerPlayable controller)
{
    ++m_Updates;
    if (m_Updates != 10 && m_Updates != 20 && m_Updates != 30)
        return;
    const OrvanEngine::Experimental::Director::Playable graph = controller.GetHandle();
    const OrvanEngine::Experimental::Director::Playable mixer = graph.GetInput(0);
    const OrvanEngine::Experimental::Director::Playable root = mixer.GetInput(layer);
    char text[240];
    std::snprintf(text, sizeof(text), "LayerGraph: time %.3f inputs %d layers %d weights %.4f %.4f root %d current %.4f next %.4f held %.4f",
                  static_cast<double>(OrvanEngine::Time::get_time()), static_cast<int>(graph.GetInputCount()), static_cast<int>(mixer.GetInputCount()),
                  static_cast<double>(mixer.GetInputWeight(0)), static_cast<double>(mixer.GetInputWeight(1)), static_cast<int>(root.GetInputCount()),
                  static_cast<double>(root.GetInputWeight(0)), static_cast<double>(root.GetInputWeight(1)), static_cast<double>(root.GetInputWeight(2)));
    OrvanEngine::Debug::Log(std::string(text));
    // Each layer's two state mixers: their clip playables (duration, time, weight), then the held pose.
    for (int32_t l = 0; l < mixer.GetInputCount(); ++l)
    {
        const OrvanEngine::Experimental::Director::Playable layerRoot = mixer.GetInput(l);
        std::string line = "LayerClips: time " + SampleFixed(OrvanEngine::Time::get_time(), 3) + " layer " + std::to_string(l);
        for (int32_t which = 0; which < 2; ++which)
        {
            const OrvanEngine::Experimental::Director::Playable state = layerRoot.GetInput(which);
            // The last port is the held pose and the ones before it are clips, so 3 ports print
            // clips 0 and 1 and then the weight of port 2. With no ports the clip loop doesn't run
            // and the held weight prints as -1.
            const int32_t ports = state.GetInputCount();
            line += (which == 0 ? " current " : " next ") + std::to_string(ports) + ":";
            for (int32_t k = 0; k + 1 < ports; ++k)
            {
                const OrvanEngine::Experimental::Director::Playable clip = state.GetInput(k);
                line += " " + SampleFixed(clip.GetDuration(), 3) + " " + SampleFixed(clip.GetTime(), 4) + " " + SampleFixed(state.GetInputWeight(k), 4);
            }
            line += " held " + SampleFixed(ports > 0 ? state.GetInputWeight(ports - 1) : -1.0, 4);
        }
        OrvanEngine::Debug::Log(line);
    }
}

// A hash can't be turned back into a path, so the expected path is hashed and compared, and
// another machine prints as "?". The path must be given in full, since "Raised" alone would give a
// different hash.
void ArmStateLog::OnStateMachineEnter(OrvanEngine::Ref<OrvanEngine::Animator>, int32_t stateMachinePathHash)
{
    const bool raised = stateMachinePathHash == OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Base.Raised"));
    char text[120];
    std::snprintf(text, sizeof(text), "AnimatorSample: machine enter %s time %.3f", raised ? "Base.Raised" : "?",
                  static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(std::string(text));
}

namespace
{
void LogHopMachine(const char* what, int32_t hash)
{
    const bool hop = hash == OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Base.Hop"));
    char text[120];
    std::snprintf(text, sizeof(text), "HopSample: machine %s %s time %.3f", what, hop ? "Base.Hop" : "?", static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(std::string(text));
}
} // namespace

void HopStateLog::OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    const char* const names[] = {"Rest", "Up", "Land"};
    const char* name = "?";
    for (const char* n : names)
        if (state.IsName(OrvanEngine::String::New(n)))
            name = n;
    char text[120];
    std::snprintf(text, sizeof(text), "HopSample: enter %s time %.3f", name, static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(std::string(text));
}

void HopStateLog::OnStateMachineEnter(OrvanEngine::Ref<OrvanEngine::Animator>, int32_t hash) { LogHopMachine("enter", hash); }

void HopStateLog::OnStateMachineExit(OrvanEngine::Ref<OrvanEngine::Animator>, int32_t hash) { LogHopMachine("exit", hash); }

void HopTimeLog::OnTriggered(float time)
{
    const TimedStateTrigger* trigger = get_Trigger();
    const bool hop = trigger && trigger->get_Id() == OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Base.Hop"));
    // The state's own time beside the trigger's: the pass it fires in is the first to reach it.
    const float state = get_Animator() ? get_Animator()->GetCurrentAnimatorStateInfo(0).get_normalizedTime() : -1.0f;
    char text[160];
    std::snprintf(text, sizeof(text), "HopSample: trigger %s at %.3f state t %.3f time %.3f", hop ? "Base.Hop" : "?", static_cast<double>(time),
                  static_cast<double>(state), static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(std::string(text));
}

namespace
{
const char* const kReachHand = "Mannequin/Pelvis/Spine/Chest/UpperArm.L/LowerArm.L/Hand.L";
}

void ReachSample::OnAnimatorIK(int32_t)
{
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    const OrvanEngine::Ref<OrvanEngine::Transform> hand = get_transform()->Find(kReachHand);
    if (!animator || !hand)
        return;
    // The rest place is taken once, before the first goal is set. Were it read on each pass, the
    // target would move on with the hand it pulls: from a rest x of 0.30 the goal stays 0.35,
    // where a fresh read could give 0.40 next.
    if (!m_HasRest)
    {
        m_Rest = hand->get_position();
        m_HasRest = true;
    }
    animator->SetIKPositionWeight(OrvanEngine::AvatarIKGoal::LeftHand, 1.0f);
    animator->SetIKPosition(OrvanEngine::AvatarIKGoal::LeftHand, OrvanEngine::Vector3(m_Rest.x + 0.05f, m_Rest.y + 0.05f, m_Rest.z));
}

// Prints the hand beside its rest place, so the reach shows as the difference: when the goal is
// met, x and y each stand 0.05 above rest and z is equal. A hand that isn't found doesn't stop the
// count.
void ReachSample::LateUpdate()
{
    ++m_Updates;
    const OrvanEngine::Ref<OrvanEngine::Transform> hand = get_transform()->Find(kReachHand);
    if ((m_Updates != 20 && m_Updates != 40) || !hand)
        return;
    const OrvanEngine::Vector3 p = hand->get_position();
    char text[200];
    std::snprintf(text, sizeof(text), "ReachSample: frame %d hand %.4f %.4f %.4f rest %.4f %.4f %.4f", static_cast<int>(m_Updates), static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(m_Rest.x), static_cast<double>(m_Rest.y),
                  static_cast<double>(m_Rest.z));
    OrvanEngine::Debug::Log(std::string(text));
}

// Builds the pose line from plain values and touches no animator, so the same text can be made
// from numbers alone: frame 20, time 0.5 and state Swing begin it as "AnimatorSample: frame 20
// time 0.500 state Swing".
std::string AnimatorSample::PoseText(int32_t frame, float time, const char* state, float normalizedTime, float angle, float y)
{
    char text[200];
    std::snprintf(text, sizeof(text), "AnimatorSample: frame %d time %.3f state %s t %.3f arm z %.3f y %.3f", static_cast<int>(frame),
                  static_cast<double>(time), state, static_cast<double>(normalizedTime), static_cast<double>(angle), static_cast<double>(y));
    return text;
}
void RootMotionLog::Update()
{
    ++m_Updates;
    if (m_Updates != 20 && m_Updates != 40)
        return;
    const OrvanEngine::Vector3 p = get_transform()->get_position();
    char text[160];
    std::snprintf(text, sizeof(text), "RootMotion: %s frame %d x %.3f y %.3f", OrvanEngine::ToUTF8(get_gameObject()->get_name()).c_str(), static_cast<int>(m_Updates),
                  static_cast<double>(p.x), static_cast<double>(p.y));
    OrvanEngine::Debug::Log(std::string(text));
}

// Compares layer 1 with the base layer. The weight is raised before the sampling below, so when
// lift is 20 or 40 that same update already prints the new weight. If the count never equals lift,
// the weight is left alone.
void AnimatorSampleSync::Update()
{
    ++m_Updates;
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    if (!animator)
        return;
    if (m_Updates == lift)
        animator->SetLayerWeight(1, 1.0f);
    if (m_Updates != 20 && m_Updates != 40)
        return;
    OrvanEngine::Ref<OrvanEngine::Transform> arm = get_transform()->Find("Arm");
    if (!arm)
        return;
    const OrvanEngine::AnimatorStateInfo base = animator->GetCurrentAnimatorStateInfo(0);
    const OrvanEngine::AnimatorStateInfo synced = animator->GetCurrentAnimatorStateInfo(1);
    char text[240];
    std::snprintf(text, sizeof(text), "AnimatorSync: frame %d layer 0 t %.4f length %.4f layer 1 t %.4f length %.4f weight %.2f arm z %.3f y %.4f",
                  static_cast<int>(m_Updates), static_cast<double>(base.m_NormalizedTime), static_cast<double>(base.m_Length),
                  static_cast<double>(synced.m_NormalizedTime), static_cast<double>(synced.m_Length), static_cast<double>(animator->GetLayerWeight(1)),
                  static_cast<double>(arm->get_localEulerAngles().z), static_cast<double>(arm->get_localPosition().y));
    OrvanEngine::Debug::Log(std::string(text));
}

// Applies root motion by hand at half size: an animator step of 0.2 along x moves the object 0.1.
// All three axes are halved and the rotation isn't touched. Without an animator there is no step
// to read and the object stays put.
void HalfStride::OnAnimatorMove()
{
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    if (!animator)
        return;
    const OrvanEngine::Vector3 d = animator->get_deltaPosition();
    OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform();
    const OrvanEngine::Vector3 p = t->get_position();
    t->set_position(OrvanEngine::Vector3(p.x + d.x * 0.5f, p.y + d.y * 0.5f, p.z + d.z * 0.5f));
}
// Runs every frame but prints only when the material's name changes, so a long stretch in one
// material gives one line. A missing renderer and a missing material both count as "nothing". Two
// materials with the same name pass as no change, because only names are compared.
void AnimatorSampleFlash::LateUpdate()
{
    const OrvanEngine::Ref<OrvanEngine::Renderer> renderer = OrvanEngine::detail::WrapperAs<OrvanEngine::Renderer>(GetComponent("Renderer"));
    const OrvanEngine::Ref<OrvanEngine::Material> material = renderer ? renderer->get_sharedMaterial() : nullptr;
    const std::string name = material ? OrvanEngine::ToUTF8(material->get_name()) : std::string("nothing");
    if (name == m_Last)
        return;
    m_Last = name;
    char text[160];
    std::snprintf(text, sizeof(text), "AnimatorFlash: wears %s at time %.3f", name.c_str(), static_cast<double>(OrvanEngine::Time::get_time()));
    OrvanEngine::Debug::Log(text);
}
void AnimatorSampleGlow::Update()
{
    ++m_Updates;
    // The lookup is repeated until it succeeds and then kept, so a spark that appears later is
    // still found. Until then the line prints spark 0, the same as for an inactive one.
    if (!m_Spark)
        if (const OrvanEngine::Ref<OrvanEngine::Transform> spark = get_transform()->Find("Spark"))
            m_Spark = spark->get_gameObject();
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(get_gameObject()->GetComponent("Animator").Get());
    if (!animator)
        return;
    const int32_t glow = OrvanEngine::Animator::StringToHash(OrvanEngine::String::New("Glow"));
    // The replay field picks one of two runs. Above 0, the recorder mode is set to 2 at update 1
    // and to 1 at replay + 1, so a replay of 30 makes the switch at update 31. At 0 or below, the
    // modes are left alone and the glow parameter is set once, at update 10.
    if (replay > 0 && m_Updates == 1)
        animator->SetRecorderMode(2);
    else if (replay > 0 && m_Updates == replay + 1)
        animator->SetRecorderMode(1);
    else if (replay <= 0 && m_Updates == 10)
        animator->SetFloat(glow, 100.0f);
    char text[200];
    std::snprintf(text, sizeof(text), "%s: frame %d level %.4f pulse %.4f glow %.4f spark %d applied %d", replay > 0 ? "AnimatorReplay" : "AnimatorGlow",
                  static_cast<int>(m_Updates),
                  static_cast<double>(level), static_cast<double>(pulse), static_cast<double>(animator->GetFloat(glow)),
                  m_Spark && m_Spark->get_activeSelf() ? 1 : 0, static_cast<int>(m_Applied));
    OrvanEngine::Debug::Log(std::string(text));
}
void HumanoidSampleLog::Update()
{
    ++m_Updates;
    if (m_Updates != 20 && m_Updates != 40)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> arm = get_transform()->Find("Mannequin/Pelvis/Spine/Chest/UpperArm.L");
    const OrvanEngine::Ref<OrvanEngine::Transform> right = get_transform()->Find("Mannequin/Pelvis/Spine/Chest/UpperArm.R");
    if (!arm || !right)
        return;
    const OrvanEngine::Vector3 p = get_transform()->get_position();
    const OrvanEngine::Quaternion q = arm->get_localRotation();
    const OrvanEngine::Quaternion r = right->get_localRotation();
    char text[260];
    std::snprintf(text, sizeof(text), "HumanoidSample: frame %d x %.4f y %.4f arm %.4f %.4f %.4f %.4f right %.4f %.4f %.4f %.4f", static_cast<int>(m_Updates),
                  static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z),
                  static_cast<double>(q.w), static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.z), static_cast<double>(r.w));
    OrvanEngine::Debug::Log(std::string(text));
}

void HumanoidWalkLog::Start()
{
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    // Switches the correction on but never off: with the field false, the animator keeps whatever
    // setting it had.
    if (auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get()); animator && feetCorrection)
        animator->set_feetCorrection(true);
}

void HumanoidWalkLog::Update()
{
    ++m_Updates;
    // The move takes two updates: with moveAt 10, update 10 turns the animator off and shifts the
    // object by move along x, and update 11 turns it back on without a second shift. A moveAt of 0
    // or less skips this. The shift doesn't depend on an animator being found.
    if (moveAt > 0 && (m_Updates == moveAt || m_Updates == moveAt + 1))
    {
        OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
        if (auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get()))
            animator->set_enabled(m_Updates != moveAt);
        if (m_Updates == moveAt)
        {
            const OrvanEngine::Vector3 p = get_transform()->get_position();
            get_transform()->set_position(OrvanEngine::Vector3(p.x + move, p.y, p.z));
        }
    }
    if (m_Updates != 20 && m_Updates != 40)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> left = get_transform()->Find("Mannequin/Pelvis/UpperLeg.L/LowerLeg.L/Foot.L");
    const OrvanEngine::Ref<OrvanEngine::Transform> right = get_transform()->Find("Mannequin/Pelvis/UpperLeg.R/LowerLeg.R/Foot.R");
    if (!left || !right)
        return;
    const OrvanEngine::Vector3 l = left->get_position();
    const OrvanEngine::Vector3 r = right->get_position();
    char text[200];
    std::snprintf(text, sizeof(text), "HumanoidWalk: %s frame %d left %.4f %.4f %.4f right %.4f %.4f %.4f", OrvanEngine::ToUTF8(get_gameObject()->get_name()).c_str(),
                  static_cast<int>(m_Updates), static_cast<double>(l.x), static_cast<double>(l.y), static_cast<double>(l.z), static_cast<double>(r.x),
                  static_cast<double>(r.y), static_cast<double>(r.z));
    OrvanEngine::Debug::Log(std::string(text));
}

void HumanoidStrideLog::Update()
{
    ++m_Updates;
    OrvanEngine::Ref<OrvanEngine::Component> component = get_gameObject()->GetComponent("Animator");
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(component.Get());
    if (!animator)
        return;
    const OrvanEngine::Vector3 p = get_transform()->get_position();
    const bool fading = animator->IsInTransition(0);
    const float current = animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime();
    // The next state is asked for only while a transition runs; otherwise 0 is printed, so read
    // this value together with the fading flag.
    const float next = fading ? animator->GetNextAnimatorStateInfo(0).get_normalizedTime() : 0.0f;
    char text[200];
    std::snprintf(text, sizeof(text), "HumanoidStride: pass %d x %.5f y %.5f z %.5f current %.6f next %.6f fading %d", static_cast<int>(m_Updates),
                  static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(current), static_cast<double>(next),
                  fading ? 1 : 0);
    OrvanEngine::Debug::Log(std::string(text));
    // Comes after the log, so the line of pass 15 still shows the walk before the crossfade to
    // "Fast", and the change can first show on pass 16.
    if (m_Updates == 15)
        animator->CrossFade(OrvanEngine::String::New("Fast"), 0.25f);
}

// Sets the scene up on the first frame and asks for the attack on frame 60. When the prefab is
// missing, the error is logged once, m_Knight stays empty and the later frames only count.
void AnimationSample::Update()
{
    ++m_Frames;
    if (m_Frames == 1)
    {
        const char* const path = optimized ? "Samples/KnightOptimized" : "Samples/knight";
        const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(path);
        if (!prefab)
        {
            OrvanEngine::Debug::LogError(std::string("AnimationSample: no ") + path);
            return;
        }
        m_Knight = OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(prefab);
        if (!m_Knight)
            return;
        // False keeps the knight's local pose as it is under the new parent, so it is placed
        // relative to this object instead of holding its place in the world.
        m_Knight->get_transform()->SetParent(get_transform(), false);
        if (const OrvanEngine::Ref<CharacterAnimationDriver> driver = m_Knight->GetComponent<CharacterAnimationDriver>())
            driver->Begin("Sample knight");
        m_Watch = WatchFightCommand::Hold();
    }
    if (m_Frames != 60 || !m_Knight)
        return;
    if (auto* animator = dynamic_cast<OrvanEngine::Animator*>(m_Knight->GetComponent("Animator").Get()))
        animator->SetTrigger(OrvanEngine::String::New("Attack"));
}

namespace
{
// Each piece formatted on its own and appended: no offset into a fixed line can pass its end.
std::string SampleLinePiece(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A piece holds up to 511 characters, and vsnprintf cuts off the rest. The declaration above
// carries the format attribute, which has the compiler check the arguments against the format as
// it does for printf.
std::string SampleLinePiece(const char* format, ...)
{
    char piece[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    return piece;
}

// A missing bone prints as the identity, 0 0 0 1, so the line keeps the same number of fields, but
// it looks the same as a bone without rotation.
std::string BoneRotationText(const char* name, const OrvanEngine::Ref<OrvanEngine::Transform>& t)
{
    const OrvanEngine::Quaternion q = t ? t->get_localRotation() : OrvanEngine::Quaternion::get_identity();
    return SampleLinePiece(" %s %.4f %.4f %.4f %.4f", name, static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z),
                     static_cast<double>(q.w));
}
} // namespace

void AnimationSample::LateUpdate()
{
    if (m_Frames < 50 || !m_Knight)
        return;
    auto* animator = dynamic_cast<OrvanEngine::Animator*>(m_Knight->GetComponent("Animator").Get());
    if (!animator)
        return;
    const OrvanEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    const char* state = info.IsName(OrvanEngine::String::New("Idle")) ? "Idle" : info.IsName(OrvanEngine::String::New("Attack")) ? "Attack" : "?";
    const OrvanEngine::Ref<OrvanEngine::Transform> root = m_Knight->get_transform();
    const OrvanEngine::Ref<OrvanEngine::Transform> tip = root->Find("Hips/Spine/UpperArm.R/LowerArm.R/Hand");
    const OrvanEngine::Vector3 p = tip ? tip->get_position() : OrvanEngine::Vector3(0, 0, 0);
    std::string line = SampleLinePiece("AnimationSample: frame %d state %s t %.4f moving %d", static_cast<int>(m_Frames), state,
                                 static_cast<double>(info.m_NormalizedTime), animator->IsInTransition(0) ? 1 : 0);
    line += BoneRotationText("spine", root->Find("Hips/Spine"));
    line += BoneRotationText("upper", root->Find("Hips/Spine/UpperArm.R"));
    line += BoneRotationText("lower", root->Find("Hips/Spine/UpperArm.R/LowerArm.R"));
    line += SampleLinePiece(" tip %.4f %.4f %.4f", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    OrvanEngine::Debug::Log(line);
}

} // namespace Game
