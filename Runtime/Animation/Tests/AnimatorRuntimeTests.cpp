#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Rozezaz/Skeleton.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Rozezaz/MuscleClip.h"
#include "Runtime/Animation/Rozezaz/MuscleSpace.h"
#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Animation/Rozezaz/HumanTables.h"
#include "Runtime/Animation/Tests/MannequinFixture.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"
#include "Runtime/Animation/StateMachineBehaviours.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "ScriptApi/Animator.h"
#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/BlobWriteTransfer.h"
#include "Runtime/Testing/LogCapture.h"

namespace animruntimetest
{
namespace ra = rozezaz::animation;
namespace sm = rozezaz::statemachine;
using rozezaz::OffsetPtr;

struct Deleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};

template <class T>
T* Blob(rozezaz::memory::Allocator& a)
{
    return a.Construct<T>(16);
}
template <class T>
OffsetPtr<T>* BlobPointers(rozezaz::memory::Allocator& a, uint32_t& count, OffsetPtr<OffsetPtr<T>>& ptr, uint32_t n)
{
    auto* p = a.ConstructArray<OffsetPtr<T>>(n, 16);
    ptr = p;
    count = n;
    return p;
}

// Two states playing clips 0 and 1; "Go" (trigger, id 7) leads from the first to the second at once.
ra::ControllerConstant* BuildTwoStates(AnimatorController& controller, uint32_t secondClip)
{
    rozezaz::memory::ChainedAllocator& a = controller.GetAllocator();
    auto* c = Blob<ra::ControllerConstant>(a);
    auto* layer = Blob<ra::LayerConstant>(a);
    layer->m_StateMachineIndex = 0;
    layer->m_DefaultWeight = 1;
    layer->m_BodyMask = rozezaz::human::HumanPoseMaskFull();
    BlobPointers(a, c->m_LayerCount, c->m_LayerArray, 1)[0] = layer;
    auto* machine = Blob<sm::StateMachineConstant>(a);
    machine->m_MotionSetCount = 1;
    BlobPointers(a, c->m_StateMachineCount, c->m_StateMachineArray, 1)[0] = machine;
    OffsetPtr<sm::StateConstant>* states = BlobPointers(a, machine->m_StateConstantCount, machine->m_StateConstantArray, 2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        auto* s = Blob<sm::StateConstant>(a);
        s->m_NameID = 100 + i;
        s->m_FullPathID = 200 + i;
        s->m_Loop = true;
        auto* tree = Blob<ra::BlendTreeConstant>(a);
        auto* leaf = Blob<ra::BlendTreeNodeConstant>(a);
        leaf->m_ClipID = i == 0 ? 0 : secondClip;
        leaf->m_Duration = 1;
        BlobPointers(a, tree->m_NodeCount, tree->m_NodeArray, 1)[0] = leaf;
        BlobPointers(a, s->m_BlendTreeCount, s->m_BlendTreeConstantArray, 1)[0] = tree;
        auto* index = a.ConstructArray<int32_t>(1, 16);
        s->m_BlendTreeConstantIndexArray = index;
        s->m_BlendTreeConstantIndexCount = 1;
        states[i] = s;
    }
    auto* go = Blob<sm::TransitionConstant>(a);
    go->m_DestinationState = 1;
    auto* condition = Blob<sm::ConditionConstant>(a);
    condition->m_ConditionMode = sm::kConditionIf;
    condition->m_EventID = 7;
    BlobPointers(a, go->m_ConditionConstantCount, go->m_ConditionConstantArray, 1)[0] = condition;
    BlobPointers(a, states[0]->m_TransitionConstantCount, states[0]->m_TransitionConstantArray, 1)[0] = go;
    auto* values = Blob<ra::ValueArrayConstant>(a);
    auto* items = a.ConstructArray<ra::ValueConstant>(1, 16);
    items[0] = ra::ValueConstant{7, 0, ra::kTriggerType, 0};
    values->m_ValueArray = items;
    values->m_Count = 1;
    c->m_Values = values;
    auto* defaults = Blob<ra::ValueArray>(a);
    defaults->m_BoolValues = a.ConstructArray<bool>(1, 16);
    defaults->m_BoolCount = 1;
    c->m_DefaultValues = defaults;
    controller.SetControllerConstant(c, 0);
    return c;
}

// BuildTwoStates with a "Go" of 1 s that its destination may interrupt (source 2) by its own way
// back to the first state, 1 s, on the same trigger.
void BuildGoAndItsWayBack(AnimatorController& controller)
{
    ra::ControllerConstant* c = BuildTwoStates(controller, 1);
    rozezaz::memory::ChainedAllocator& alloc = controller.GetAllocator();
    sm::StateMachineConstant& machine = *c->m_StateMachineArray[0];
    sm::TransitionConstant& go = *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0];
    go.m_TransitionDuration = 1;
    go.m_HasFixedDuration = true;
    go.m_InterruptionSource = 2;
    auto* back = Blob<sm::TransitionConstant>(alloc);
    back->m_DestinationState = 0;
    back->m_TransitionDuration = 1;
    back->m_HasFixedDuration = true;
    back->m_ConditionConstantArray = go.m_ConditionConstantArray.Get();
    back->m_ConditionConstantCount = go.m_ConditionConstantCount;
    BlobPointers(alloc, machine.m_StateConstantArray[1]->m_TransitionConstantCount, machine.m_StateConstantArray[1]->m_TransitionConstantArray, 1)[0] = back;
    controller.SetControllerConstant(c, 0);
}

// A second layer over BuildTwoStates' constant: its own machine, one looping state playing `clip`;
// masked by the paths listed (each with its weight), and by `body`.
struct SecondLayer
{
    uint32_t clip = 1;
    float weight = 1;
    bool mirror = false;
    bool additive = false;
    std::vector<std::pair<std::string, float>> paths;
    rozezaz::human::HumanPoseMask body = rozezaz::human::HumanPoseMaskFull();
};
ra::SkeletonMask* PathMask(rozezaz::memory::Allocator& a, const std::vector<std::pair<std::string, float>>& paths)
{
    auto* mask = Blob<ra::SkeletonMask>(a);
    auto* items = a.ConstructArray<ra::SkeletonMaskElement>(paths.size() + 1, 16);
    for (size_t i = 0; i < paths.size(); ++i)
        items[i] = ra::SkeletonMaskElement{AnimationNameHash(paths[i].first), paths[i].second};
    mask->m_Data = items;
    mask->m_Count = static_cast<uint32_t>(paths.size());
    return mask;
}
void AddSecondLayer(AnimatorController& controller, ra::ControllerConstant& c, const SecondLayer& second)
{
    rozezaz::memory::ChainedAllocator& a = controller.GetAllocator();
    ra::LayerConstant* base = c.m_LayerArray[0].Get();
    sm::StateMachineConstant* baseMachine = c.m_StateMachineArray[0].Get();
    auto* layer = Blob<ra::LayerConstant>(a);
    layer->m_StateMachineIndex = 1;
    layer->m_DefaultWeight = second.weight;
    layer->m_LayerBlendingMode = second.additive ? 1 : 0;
    layer->m_BodyMask = second.body;
    layer->m_SkeletonMask = PathMask(a, second.paths);
    OffsetPtr<ra::LayerConstant>* layers = BlobPointers(a, c.m_LayerCount, c.m_LayerArray, 2);
    layers[0] = base;
    layers[1] = layer;
    auto* machine = Blob<sm::StateMachineConstant>(a);
    machine->m_MotionSetCount = 1;
    OffsetPtr<sm::StateMachineConstant>* machines = BlobPointers(a, c.m_StateMachineCount, c.m_StateMachineArray, 2);
    machines[0] = baseMachine;
    machines[1] = machine;
    auto* s = Blob<sm::StateConstant>(a);
    s->m_NameID = 300;
    s->m_FullPathID = 400;
    s->m_Loop = true;
    s->m_Mirror = second.mirror;
    auto* tree = Blob<ra::BlendTreeConstant>(a);
    auto* leaf = Blob<ra::BlendTreeNodeConstant>(a);
    leaf->m_ClipID = second.clip;
    leaf->m_Duration = 1;
    BlobPointers(a, tree->m_NodeCount, tree->m_NodeArray, 1)[0] = leaf;
    BlobPointers(a, s->m_BlendTreeCount, s->m_BlendTreeConstantArray, 1)[0] = tree;
    s->m_BlendTreeConstantIndexArray = a.ConstructArray<int32_t>(1, 16);
    s->m_BlendTreeConstantIndexCount = 1;
    BlobPointers(a, machine->m_StateConstantCount, machine->m_StateConstantArray, 1)[0] = s;
    controller.SetControllerConstant(&c, 0);
}

void Linear(AnimationCurveVec3& curve, Vector3f from, Vector3f to)
{
    const Vector3f slope = to - from;
    curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, from, slope, slope));
    curve.AddKey(AnimationCurveVec3::Keyframe(1.0f, to, slope, slope));
}

struct AnimatorRuntimeFixture : ::testing::Test
{
    void SetUp() override
    {
        InitializeAnimationModuleClasses();
        CreateDirectorScheduler();
        SetAnimatorEvaluation(&GetAnimatorRuntimeEvaluation());
        const char* const components[] = {"Transform", nullptr};
        root = CreateGameObjectWithComponents("Rig", components);
        arm = CreateGameObjectWithComponents("Arm", components);
        arm->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), false);
        arm->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 5, 0));
        // Clip 0 turns the arm about z by Euler angles 0 -> 90 over 1 s; clip 1 moves it and turns it by a quaternion curve.
        swing.reset(CreateObjectFromCode<AnimationClip>());
        swing->GetEulerCurves().emplace_back();
        swing->GetEulerCurves().back().path = "Arm";
        Linear(swing->GetEulerCurves().back().curve, Vector3f(0, 0, 0), Vector3f(0, 0, 90));
        lift.reset(CreateObjectFromCode<AnimationClip>());
        lift->GetPositionCurves().emplace_back();
        lift->GetPositionCurves().back().path = "Arm";
        Linear(lift->GetPositionCurves().back().curve, Vector3f(0, 0, 0), Vector3f(0, 2, 0));
        lift->GetRotationCurves().emplace_back();
        lift->GetRotationCurves().back().path = "Arm";
        const float h = std::sqrt(0.5f);
        lift->GetRotationCurves().back().curve.AddKey(AnimationCurveQuat::Keyframe(0.0f, Quaternionf(0, h, 0, h), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
        lift->GetRotationCurves().back().curve.AddKey(AnimationCurveQuat::Keyframe(1.0f, Quaternionf(0, h, 0, h), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
        controller.reset(CreateObjectFromCode<AnimatorController>());
        controller->SetAnimationClips({PPtr<AnimationClip>(swing.get()), PPtr<AnimationClip>(lift.get())});
    }
    void TearDown() override
    {
        if (root)
            DestroyGameObjectHierarchy(*root);
        controller.reset();
        swing.reset();
        lift.reset();
        GetDirectorScheduler()->DrainQueues();
        SetAnimatorEvaluation(nullptr);
        DestroyDirectorScheduler();
    }
    Animator& MakeAnimator()
    {
        animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
        animator->SetRuntimeAnimatorController(controller.get());
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        return *animator;
    }
    void Frame(double delta)
    {
        DirectorScheduler& s = *GetDirectorScheduler();
        s.AdvanceFrameTime(delta, delta, 1.0f);
        // Both stages read first: a behaviour may destroy the animator during the first.
        const int32_t evaluation = animator->GetStateEvaluationStage(), pose = animator->GetPoseStage();
        s.RunStage(evaluation);
        s.RunStage(pose);
    }
    Transform& Arm() { return *arm->QueryComponent<Transform>(); }

    GameObject* root = nullptr;
    GameObject* arm = nullptr;
    Animator* animator = nullptr;
    std::unique_ptr<AnimationClip, Deleter> swing, lift;
    std::unique_ptr<AnimatorController, Deleter> controller;
};

float ZDegrees(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w) * 57.29578f; }

TEST_F(AnimatorRuntimeFixture, StatesPoseTheHierarchyAndATriggerIsUsedUpByItsTransition)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    // The swing animates no position: the arm keeps its own.
    EXPECT_NEAR(Arm().GetLocalPosition().y, 5.0f, 1e-5f);

    // Statuses: another type 2, a missing id 4; a getter that fails leaves 0.
    float f = 1;
    EXPECT_EQ(a.SetParameter(kAnimatorParameterFloat, 7, &f), uint32_t(kParameterTypeMismatch));
    EXPECT_EQ(a.SetParameter(kAnimatorParameterFloat, 8, &f), uint32_t(kParameterDoesNotExist));
    EXPECT_EQ(a.GetParameter(kAnimatorParameterFloat, 7, &f), uint32_t(kParameterTypeMismatch));
    EXPECT_EQ(f, 0.0f);
    int32_t n = 5;
    EXPECT_EQ(a.GetParameter(kAnimatorParameterInt, 8, &n), uint32_t(kParameterDoesNotExist));
    EXPECT_EQ(n, 0);
    f = 1;
    bool on = true;
    EXPECT_EQ(a.SetParameter(kAnimatorParameterTrigger, 7, &on), uint32_t(kParameterSucceeded));
    Frame(0.25);
    // The transition of duration 0 ends at once; the lift starts at time 0.
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    EXPECT_EQ(q.nameHash, 101u);
    bool still = true;
    EXPECT_EQ(a.GetParameter(kAnimatorParameterTrigger, 7, &still), uint32_t(kParameterSucceeded));
    EXPECT_FALSE(still) << "the trigger a taken transition read is used up";
    Frame(0.5);
    EXPECT_NEAR(Arm().GetLocalPosition().y, 1.0f, 1e-4f);
    // The quaternion curve of the lift and the Euler curve of the swing share the arm's one rotation.
    const Quaternionf r = Arm().GetLocalRotation();
    EXPECT_NEAR(std::fabs(r.y), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(r.z, 0.0f, 1e-4f);

    // A bound transform destroyed since is skipped.
    DestroyGameObjectHierarchy(*arm);
    arm = nullptr;
    Frame(0.1);
    SUCCEED();
}

// The bones under the animator are written without a message each and told together once the
// pose is written: no change is left untold in the tree. A bone a script moved out from under the
// animator keeps its pose and is told at once.
TEST_F(AnimatorRuntimeFixture, WrittenBonesAreAllToldOfTheirChangeEvenOneMovedElsewhere)
{
    BuildTwoStates(*controller, 1);
    MakeAnimator();
    const char* const components[] = {"Transform", nullptr};
    GameObject* hand = CreateGameObjectWithComponents("Hand", components);
    hand->QueryComponent<Transform>()->SetParent(&Arm(), false);
    auto untold = [](const Transform& t) { return t.m_Tree ? uint32_t(t.m_Tree->pending[t.m_Slot]) : 0u; };
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    // The layer's rotation is stored as it normalised it, not normalised again.
    const Quaternionf q = Arm().GetLocalRotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    EXPECT_EQ(untold(*root->QueryComponent<Transform>()), 0u);
    EXPECT_EQ(untold(Arm()), 0u);
    EXPECT_EQ(untold(*hand->QueryComponent<Transform>()), 0u);

    GameObject* elsewhere = CreateGameObjectWithComponents("Elsewhere", components);
    Arm().SetParent(elsewhere->QueryComponent<Transform>(), false);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 45.0f, 0.05f);
    EXPECT_EQ(untold(Arm()), 0u) << "the moved bone was told of its pose";
    EXPECT_EQ(untold(*hand->QueryComponent<Transform>()), 0u);
    DestroyGameObjectHierarchy(*elsewhere);
    arm = nullptr;
}

// The clips and the controller found at one pass are kept while no object is destroyed;
// one destroyed between frames is found gone, not read, and nothing plays in its place.
TEST_F(AnimatorRuntimeFixture, AClipOrControllerDestroyedBetweenFramesIsNoLongerPlayed)
{
    for (const bool destroyController : {false, true})
    {
        SCOPED_TRACE(destroyController ? "the controller" : "the clip");
        if (!swing)
        {
            TearDown();
            SetUp();
        }
        BuildTwoStates(*controller, 1);
        MakeAnimator();
        Frame(0.25);
        Frame(0.25);
        EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 45.0f, 0.05f);
        if (destroyController)
            controller.reset();
        else
            swing.reset();
        Frame(0.25);
        EXPECT_GT(std::fabs(ZDegrees(Arm().GetLocalRotation()) - 67.5f), 5.0f) << "the destroyed object still posed the arm";
        // Nor at the pass after.
        Frame(0.25);
        EXPECT_GT(std::fabs(ZDegrees(Arm().GetLocalRotation()) - 90.0f), 5.0f);
    }
}

// "Go" again while the swing fades into the lift interrupts it (the lift's own way back, allowed
// from the destination): the layer's last pose is frozen and played in place of the source, the
// frame the interruption starts exactly, then fading into the swing; a pose pass with no state
// update between takes no second snapshot.
TEST_F(AnimatorRuntimeFixture, AnInterruptedTransitionPlaysTheLayersLastPoseInPlaceOfItsSource)
{
    BuildGoAndItsWayBack(*controller);
    Animator& a = MakeAnimator();
    bool on = true;
    Frame(0.1);
    Frame(0.1);
    ASSERT_EQ(a.SetParameter(kAnimatorParameterTrigger, 7, &on), uint32_t(kParameterSucceeded));
    Frame(0.1);
    Frame(0.1);
    Frame(0.1);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    ASSERT_TRUE(q.inTransition);
    const Vector3f p = Arm().GetLocalPosition();
    const Quaternionf r = Arm().GetLocalRotation();
    // Both clips weigh in: the lift raised the arm a little, the swing still turns it.
    ASSERT_GT(p.y, 5.0f * 0.75f);
    ASSERT_LT(p.y, 5.0f);
    ASSERT_GT(std::fabs(ZDegrees(r)), 5.0f);

    ASSERT_EQ(a.SetParameter(kAnimatorParameterTrigger, 7, &on), uint32_t(kParameterSucceeded));
    Frame(0.1);
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    ASSERT_TRUE(q.inTransition);
    EXPECT_EQ(q.nextFullPathHash, 200u) << "the way back is taken";
    const auto expectPose = [&](const Vector3f& wantP, const Quaternionf& wantR, const char* when) {
        const Vector3f gotP = Arm().GetLocalPosition();
        const Quaternionf gotR = Arm().GetLocalRotation();
        EXPECT_NEAR(gotP.y, wantP.y, 1e-4f) << when;
        const float dot = std::fabs(gotR.x * wantR.x + gotR.y * wantR.y + gotR.z * wantR.z + gotR.w * wantR.w);
        EXPECT_NEAR(dot, 1.0f, 1e-5f) << when;
    };
    expectPose(p, r, "the frame the interruption starts");
    GetDirectorScheduler()->RunStage(a.GetPoseStage());
    expectPose(p, r, "a second pose pass");

    // Then a tenth of the way back to the swing: the frozen pose at 0.9 and the swing at 0.1.
    Frame(0.1);
    const Vector3f wantP = p * 0.9f + Vector3f(0, 5, 0) * 0.1f;
    EXPECT_NEAR(Arm().GetLocalPosition().y, wantP.y, 1e-3f);
    EXPECT_GT(std::fabs(Arm().GetLocalPosition().y - p.y), 1e-3f) << "the snapshot is left";
    // The layer's root weighs the interruption's pose in place of the source state.
    const Playable* root = a.GetControllerPlayable()->GetInput(0)->GetInput(0);
    EXPECT_EQ(GetPlayableInputWeight(root, 0), 0.0f);
    EXPECT_NEAR(GetPlayableInputWeight(root, 1), 0.1f, 1e-5f);
    EXPECT_NEAR(GetPlayableInputWeight(root, 2), 0.9f, 1e-5f);
}

// An upper layer weighs its weight times its machine's motion weight: going from its lift to a
// state with no motion over 1 s, it fades out with the transition instead of staying whole until
// the transition ends, and after it the layer leaves the swing below alone.
TEST_F(AnimatorRuntimeFixture, AnUpperLayerFadesOutWithItsTransitionToAStateWithoutMotion)
{
    ra::ControllerConstant* c = BuildTwoStates(*controller, 1);
    AddSecondLayer(*controller, *c, SecondLayer{});
    rozezaz::memory::ChainedAllocator& alloc = controller->GetAllocator();
    sm::StateMachineConstant& machine = *c->m_StateMachineArray[1];
    sm::StateConstant* lift = machine.m_StateConstantArray[0].Get();
    auto* empty = Blob<sm::StateConstant>(alloc);
    empty->m_NameID = 301;
    empty->m_FullPathID = 401;
    OffsetPtr<sm::StateConstant>* states = BlobPointers(alloc, machine.m_StateConstantCount, machine.m_StateConstantArray, 2);
    states[0] = lift;
    states[1] = empty;
    auto* out = Blob<sm::TransitionConstant>(alloc);
    out->m_DestinationState = 1;
    out->m_TransitionDuration = 1;
    out->m_HasFixedDuration = true;
    out->m_HasExitTime = true;
    out->m_ExitTime = 0.5f;
    BlobPointers(alloc, lift->m_TransitionConstantCount, lift->m_TransitionConstantArray, 1)[0] = out;
    controller->SetControllerConstant(c, 0);
    Animator& a = MakeAnimator();
    // The base swing animates no position (the arm's own 5); the lift puts it at 2 t (until it loops at 1).
    for (int i = 0; i < 4; ++i)
        Frame(0.125);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 1, q));
    ASSERT_TRUE(q.inTransition) << "the exit time at 0.5 is reached";
    EXPECT_NEAR(Arm().GetLocalPosition().y, 1.0f, 1e-4f);
    for (int k = 1; k <= 3; ++k)
    {
        Frame(0.125);
        const float w = 0.125f * k, t = 0.5f + 0.125f * k;
        EXPECT_NEAR(Arm().GetLocalPosition().y, 5.0f * w + 2.0f * t * (1.0f - w), 1e-3f) << "update " << k << " of the transition";
    }
    for (int k = 4; k <= 9; ++k)
        Frame(0.125);
    ASSERT_TRUE(GetAnimatorStateQuery(a, 1, q));
    EXPECT_FALSE(q.inTransition);
    EXPECT_NEAR(Arm().GetLocalPosition().y, 5.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(Arm().GetLocalRotation().y), 0.0f, 1e-4f) << "the lift's turn is gone";
}

// Scripts walking the controller playable find its graph: one input, the layer mixer, whose input
// i is layer i's root with three inputs (the current state, the next one, an interruption's
// pose), weighed as the state machines weigh the layers and states; none of these nodes may be
// rewired, weighed or destroyed by scripts, and their shape stays put while the weights change
// (the prepare pass sees no new topology and may still run on a worker). A controller with
// another number of layers gets its own graph.
TEST_F(AnimatorRuntimeFixture, TheControllersGraphCarriesItsLayersAndTheWeightsItsMachinesGive)
{
    ra::ControllerConstant* c = BuildTwoStates(*controller, 1);
    AddSecondLayer(*controller, *c, SecondLayer{});
    rozezaz::memory::ChainedAllocator& alloc = controller->GetAllocator();
    sm::StateMachineConstant& machine = *c->m_StateMachineArray[1];
    sm::StateConstant* lift = machine.m_StateConstantArray[0].Get();
    auto* empty = Blob<sm::StateConstant>(alloc);
    OffsetPtr<sm::StateConstant>* states = BlobPointers(alloc, machine.m_StateConstantCount, machine.m_StateConstantArray, 2);
    states[0] = lift;
    states[1] = empty;
    auto* out = Blob<sm::TransitionConstant>(alloc);
    out->m_DestinationState = 1;
    out->m_TransitionDuration = 1;
    out->m_HasFixedDuration = true;
    out->m_HasExitTime = true;
    out->m_ExitTime = 0.5f;
    BlobPointers(alloc, lift->m_TransitionConstantCount, lift->m_TransitionConstantArray, 1)[0] = out;
    sm::TransitionConstant& go = *c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0];
    go.m_TransitionDuration = 1;
    go.m_HasFixedDuration = true;
    controller->SetControllerConstant(c, 0);
    Animator& a = MakeAnimator();
    Frame(0.125);
    Playable* playable = a.GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    ASSERT_EQ(playable->GetInputCount(), 1);
    Playable* mixer = playable->GetInput(0);
    ASSERT_NE(mixer, nullptr);
    ASSERT_EQ(mixer->GetInputCount(), 2);
    const auto weights = [](const Playable* node) {
        std::vector<float> w;
        for (int32_t k = 0; k < node->GetInputCount(); ++k)
            w.push_back(GetPlayableInputWeight(node, k));
        return w;
    };
    for (int32_t l = 0; l < 2; ++l)
    {
        Playable* root = mixer->GetInput(l);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetInputCount(), 3);
        for (const Playable* node : {mixer, root, root->GetInput(0), root->GetInput(1), root->GetInput(2)})
            EXPECT_EQ(node->GetPermissions(), uint32_t(kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotBeDestroyed));
        EXPECT_EQ(weights(root), (std::vector<float>{1, 0, 0})) << "layer " << l;
    }
    EXPECT_EQ(weights(mixer), (std::vector<float>{1, 1}));
    // Each state mixer: one clip playable (the layers' trees have one node), then the state's
    // held pose. A port plays its leaf's clip (the duration its length) at the seconds the pose
    // pass samples, at the leaf's weight; a state without that leaf leaves it empty at 0.
    struct Port
    {
        const AnimationClip* clip;
        double time;
        float weight;
    };
    const auto port = [&](uint32_t layer, int32_t which) {
        Playable* state = mixer->GetInput(static_cast<int32_t>(layer))->GetInput(which);
        EXPECT_EQ(state->GetInputCount(), 2) << "layer " << layer << " mixer " << which;
        EXPECT_EQ(GetPlayableInputWeight(state, 1), 0.0f) << "the held pose, layer " << layer;
        auto* clip = dynamic_cast<AnimationClipPlayable*>(state->GetInputCount() > 0 ? state->GetInput(0) : nullptr);
        if (!clip)
        {
            ADD_FAILURE() << "no clip playable in layer " << layer << " mixer " << which;
            return Port{nullptr, -1.0, -1.0f};
        }
        EXPECT_EQ(clip->GetPlayState(), 0) << "the machine sets its time";
        EXPECT_EQ(clip->GetPermissions(), uint32_t(kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotBeDestroyed));
        EXPECT_EQ(clip->GetDuration(), clip->GetClip() ? clip->GetClip()->GetLength() : 0.0f);
        return Port{clip->GetClip(), clip->GetTime(), GetPlayableInputWeight(state, 0)};
    };
    const auto expectPort = [&](uint32_t layer, int32_t which, const AnimationClip* clip, double time, float weight, const char* what) {
        const Port p = port(layer, which);
        EXPECT_EQ(p.clip, clip) << what;
        EXPECT_NEAR(p.time, time, 1e-5) << what;
        EXPECT_EQ(p.weight, weight) << what;
    };
    expectPort(0, 0, swing.get(), 0.125, 1.0f, "the base layer's swing");
    expectPort(0, 1, nullptr, 0.0, 0.0f, "no next state");
    expectPort(1, 0, this->lift.get(), 0.125, 1.0f, "the upper layer's lift");
    expectPort(1, 1, nullptr, 0.0, 0.0f, "no next state above");
    // The duration is the clip's: a new one is refused with a warning.
    {
        auto* clip = dynamic_cast<AnimationClipPlayable*>(mixer->GetInput(0)->GetInput(0)->GetInput(0));
        ASSERT_NE(clip, nullptr);
        LogCapture log;
        clip->SetDuration(5.0);
        EXPECT_TRUE(log.ExpectMessages({"Cannot set duration on AnimationClipPlayable, the duration is inherited from its AnimationClip"}));
        EXPECT_EQ(clip->GetDuration(), swing->GetLength());
    }
    const auto prepare = [&](uint8_t& worker) {
        PlayableFrameData frame;
        PlayableTraverseContext context;
        context.prepareFrame = &frame;
        context.visitPlaying = 1;
        TraverseGraph(context, nullptr, playable, nullptr, nullptr, 0, nullptr, 1.0f);
        worker = context.workerThread;
        return context.topologyHash;
    };
    uint8_t worker = 0;
    const uint64_t shape = prepare(worker);
    EXPECT_EQ(worker, 1);
    // The upper layer's exit at 0.5 starts its fade to the state without motion: its root keeps
    // the lift whole and the layer's own weight goes, an eighth an update. The base layer's
    // trigger starts a 1 s cross-fade between two clips: its root hands the weight on.
    bool on = true;
    ASSERT_EQ(a.SetParameter(kAnimatorParameterTrigger, 7, &on), uint32_t(kParameterSucceeded));
    for (int i = 0; i < 3; ++i)
        Frame(0.125);
    float handed = GetPlayableInputWeight(mixer->GetInput(0), 1);
    for (int k = 1; k <= 3; ++k)
    {
        Frame(0.125);
        const float w = 0.125f * k;
        EXPECT_EQ(weights(mixer->GetInput(1)), (std::vector<float>{1, 0, 0})) << "update " << k;
        EXPECT_NEAR(GetPlayableInputWeight(mixer, 1), 1.0f - w, 1e-5f) << "the layer fades with its motion, update " << k;
        EXPECT_EQ(GetPlayableInputWeight(mixer, 0), 1.0f);
        const std::vector<float> base = weights(mixer->GetInput(0));
        EXPECT_NEAR(base[1], handed + 0.125f, 1e-5f) << "update " << k;
        EXPECT_NEAR(base[0], 1.0f - base[1], 1e-6f) << "update " << k;
        EXPECT_EQ(base[2], 0.0f);
        handed = base[1];
        // The cross-fade's lift started at 0 and has run as long as its weight says (1 s fade).
        const double t = 0.125 * (4 + k);
        expectPort(0, 0, swing.get(), t, 1.0f, "the swing fading out");
        expectPort(0, 1, this->lift.get(), handed, 1.0f, "the lift fading in");
        expectPort(1, 0, this->lift.get(), t, 1.0f, "the upper lift, whole while its layer fades");
        expectPort(1, 1, nullptr, 0.0, 0.0f, "the state without motion");
        EXPECT_EQ(prepare(worker), shape) << "update " << k;
    }
    EXPECT_GT(handed, 0.375f);
    EXPECT_LT(handed, 1.0f);

    std::unique_ptr<AnimatorController, Deleter> single(CreateObjectFromCode<AnimatorController>());
    single->SetAnimationClips({PPtr<AnimationClip>(swing.get()), PPtr<AnimationClip>(this->lift.get())});
    BuildTwoStates(*single, 1);
    a.SetRuntimeAnimatorController(single.get());
    Frame(0.125);
    playable = a.GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    ASSERT_EQ(playable->GetInputCount(), 1);
    ASSERT_NE(playable->GetInput(0), nullptr);
    EXPECT_EQ(playable->GetInput(0)->GetInputCount(), 1);
    DestroyObjectChecked(animator);
    animator = nullptr;
    GetDirectorScheduler()->DrainQueues();
}

// The graph's weighing rules: a state's mixer with one input at weight exactly 1 is that input,
// at 0.999 the defaults fill the rest and above 1 nothing is divided; a single layer plays
// whatever its weight; a state machine two layers play advances its clips once a frame.
TEST_F(AnimatorRuntimeFixture, MixersAndTheLayerMixerWeighTheirInputsByTheirRules)
{
    // The first state plays the lift through a direct blend on float 9.
    const auto build = [&] {
        ra::ControllerConstant* c = BuildTwoStates(*controller, 1);
        rozezaz::memory::ChainedAllocator& alloc = controller->GetAllocator();
        auto* values = Blob<ra::ValueArrayConstant>(alloc);
        auto* items = alloc.ConstructArray<ra::ValueConstant>(2, 16);
        items[0] = ra::ValueConstant{7, 0, ra::kTriggerType, 0};
        items[1] = ra::ValueConstant{9, 0, ra::kFloatType, 0};
        values->m_ValueArray = items;
        values->m_Count = 2;
        c->m_Values = values;
        auto* defaults = Blob<ra::ValueArray>(alloc);
        defaults->m_BoolValues = alloc.ConstructArray<bool>(1, 16);
        defaults->m_BoolCount = 1;
        defaults->m_FloatValues = alloc.ConstructArray<float>(1, 16);
        defaults->m_FloatCount = 1;
        c->m_DefaultValues = defaults;
        sm::StateConstant& first = *c->m_StateMachineArray[0]->m_StateConstantArray[0];
        auto* tree = Blob<ra::BlendTreeConstant>(alloc);
        OffsetPtr<ra::BlendTreeNodeConstant>* nodes = BlobPointers(alloc, tree->m_NodeCount, tree->m_NodeArray, 2);
        auto* root = Blob<ra::BlendTreeNodeConstant>(alloc);
        root->m_BlendType = 4;
        auto* children = alloc.ConstructArray<uint32_t>(1, 16);
        children[0] = 1;
        root->m_ChildIndices = children;
        root->m_ChildCount = 1;
        auto* direct = Blob<ra::BlendDirectDataConstant>(alloc);
        auto* ids = alloc.ConstructArray<uint32_t>(1, 16);
        ids[0] = 9;
        direct->m_ChildBlendEventIDArray = ids;
        direct->m_ChildBlendEventIDCount = 1;
        root->m_BlendDirectData = direct;
        auto* leaf = Blob<ra::BlendTreeNodeConstant>(alloc);
        leaf->m_ClipID = 1;
        leaf->m_Duration = 1;
        nodes[0] = root;
        nodes[1] = leaf;
        first.m_BlendTreeConstantArray[0] = tree;
        controller->SetControllerConstant(c, 0);
        return c;
    };
    // The lift puts the arm at 2 t (its own place is 5). At weight 2 the state lasts 2 s, so the
    // lift is at 0.125 s, and twice its 0.25 is not divided by the sum.
    const struct
    {
        float weight, y, seconds;
    } mixes[] = {{1.0f, 0.5f, 0.25f}, {0.999f, 0.999f * 0.5f + 0.001f * 5.0f, 0.25f}, {2.0f, 0.5f, 0.125f}};
    for (const auto& mix : mixes)
    {
        build();
        Animator& a = MakeAnimator();
        float w = mix.weight;
        ASSERT_EQ(a.SetParameter(kAnimatorParameterFloat, 9, &w), uint32_t(kParameterSucceeded));
        Frame(0.25);
        if (mix.weight == 1.0f)
        {
            EXPECT_EQ(Arm().GetLocalPosition().y, 0.5f) << "exactly the input";
        }
        EXPECT_NEAR(Arm().GetLocalPosition().y, mix.y, 1e-5f) << "weight " << mix.weight;
        // The tree's two nodes give the state's mixer two clip playables: the leaf at the
        // direct weight, the root's port empty; then the held pose.
        Playable* state = a.GetControllerPlayable()->GetInput(0)->GetInput(0)->GetInput(0);
        ASSERT_EQ(state->GetInputCount(), 3);
        auto* leaf = dynamic_cast<AnimationClipPlayable*>(state->GetInput(0));
        auto* empty = dynamic_cast<AnimationClipPlayable*>(state->GetInput(1));
        ASSERT_TRUE(leaf && empty);
        EXPECT_EQ(leaf->GetClip(), this->lift.get());
        EXPECT_EQ(GetPlayableInputWeight(state, 0), mix.weight);
        EXPECT_NEAR(leaf->GetTime(), mix.seconds, 1e-5) << "weight " << mix.weight;
        EXPECT_EQ(empty->GetClip(), nullptr);
        EXPECT_EQ(GetPlayableInputWeight(state, 1), 0.0f);
        EXPECT_EQ(GetPlayableInputWeight(state, 2), 0.0f);
        DestroyObjectChecked(animator);
        animator = nullptr;
        Arm().SetLocalPosition(Vector3f(0, 5, 0));
        Arm().SetLocalRotation(Quaternionf(0, 0, 0, 1));
    }

    // One layer at weight 0 plays as at 1.
    BuildTwoStates(*controller, 1);
    Animator& single = MakeAnimator();
    SetAnimatorLayerWeight(single, 0, 0.0f);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    DestroyObjectChecked(animator);
    animator = nullptr;

    // A second layer on the first layer's machine: one update, the swing at 0.25 s, not 0.5 s.
    ra::ControllerConstant* c = BuildTwoStates(*controller, 1);
    AddSecondLayer(*controller, *c, SecondLayer{});
    c->m_LayerArray[1]->m_StateMachineIndex = 0;
    controller->SetControllerConstant(c, 0);
    Animator& shared = MakeAnimator();
    Frame(0.25);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(shared, 1, q));
    EXPECT_NEAR(q.normalizedTime, 0.25f, 1e-5f);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
}

// A layer's skeleton mask: an empty one lets the layer move every transform, a listed one only
// the listed transforms of weight above 0; what the base layer's mask leaves out keeps its own pose.
TEST_F(AnimatorRuntimeFixture, ALayersSkeletonMaskChoosesTheTransformsItMoves)
{
    using Paths = std::vector<std::pair<std::string, float>>;
    enum Expect
    {
        kSwing,
        kLift,
        kRest
    };
    struct Case
    {
        Paths base, second;
        Expect arm;
    } const cases[] = {
        {{}, {}, kLift},
        {{}, {{"Leg", 1.0f}}, kSwing},
        {{}, {{"Arm", 0.0f}}, kSwing},
        {{}, {{"Leg", 1.0f}, {"Arm", 0.5f}}, kLift},
        {{{"Leg", 1.0f}}, {{"Leg", 1.0f}}, kRest},
        {{{"Leg", 1.0f}}, {{"Arm", 1.0f}}, kLift},
    };
    for (const Case& c : cases)
    {
        ra::ControllerConstant* constant = BuildTwoStates(*controller, 1);
        constant->m_LayerArray[0]->m_SkeletonMask = PathMask(controller->GetAllocator(), c.base);
        SecondLayer second;
        second.paths = c.second;
        AddSecondLayer(*controller, *constant, second);
        MakeAnimator();
        Frame(0.25);
        const Vector3f p = Arm().GetLocalPosition();
        const float z = ZDegrees(Arm().GetLocalRotation());
        const float y = std::fabs(Arm().GetLocalRotation().y);
        const std::string what = "case " + std::to_string(&c - cases);
        switch (c.arm)
        {
        case kSwing:
            EXPECT_NEAR(z, 22.5f, 0.05f) << what;
            EXPECT_NEAR(p.y, 5.0f, 1e-5f) << what;
            break;
        case kLift:
            EXPECT_NEAR(y, std::sqrt(0.5f), 1e-4f) << what;
            EXPECT_NEAR(p.y, 0.5f, 1e-4f) << what;
            break;
        case kRest:
            EXPECT_NEAR(z, 0.0f, 1e-4f) << what;
            EXPECT_NEAR(y, 0.0f, 1e-4f) << what;
            EXPECT_NEAR(p.y, 5.0f, 1e-5f) << what;
            break;
        }
        DestroyObjectChecked(animator);
        animator = nullptr;
        Arm().SetLocalPosition(Vector3f(0, 5, 0));
        Arm().SetLocalRotation(Quaternionf(0, 0, 0, 1));
    }
}

void ExpectRotation(const Quaternionf& got, const rozezaz::math::float4& q, const std::string& what);

// The arm keyed away from the rig's pose (y 5, unturned): y 2 -> 3 and 30 -> 90 degrees about y over 1 s.
AnimationClip* MakeTilt()
{
    AnimationClip* tilt = CreateObjectFromCode<AnimationClip>();
    tilt->GetPositionCurves().emplace_back();
    tilt->GetPositionCurves().back().path = "Arm";
    Linear(tilt->GetPositionCurves().back().curve, Vector3f(0, 2, 0), Vector3f(0, 3, 0));
    tilt->GetEulerCurves().emplace_back();
    tilt->GetEulerCurves().back().path = "Arm";
    Linear(tilt->GetEulerCurves().back().curve, Vector3f(0, 30, 0), Vector3f(0, 90, 0));
    return tilt;
}

// An additive layer adds its clip's change from the clip's own start to what the layers below
// made, times the layer's weight; the rig's pose (the arm at y 5, unturned) plays no part. The tilt
// starts away from it: y 2 -> 3 and 30 -> 90 degrees about y over 1 s, so at 0.25 s it has risen
// 0.25 and turned 15 degrees from its start; the turn's axis part is scaled by the weight and turns
// the swing's 22.5 degrees about z after it. The lift's rise starts at 0 and its turn holds one
// value: it adds its rise alone.
TEST_F(AnimatorRuntimeFixture, AnAdditiveLayerAddsItsClipsChangeFromItsOwnStartByItsWeight)
{
    std::unique_ptr<AnimationClip, Deleter> tilt(MakeTilt());
    controller->SetAnimationClips({PPtr<AnimationClip>(swing.get()), PPtr<AnimationClip>(lift.get()), PPtr<AnimationClip>(tilt.get())});
    const float toHalfRadians = 0.5f * 3.14159265f / 180.0f;
    const Quaternionf swung(0, 0, std::sin(22.5f * toHalfRadians), std::cos(22.5f * toHalfRadians));
    struct Case
    {
        uint32_t clip;
        float weight;
        float rise, turnY;   // the clip's change at 0.25 s: in y, and in degrees about y
    } const cases[] = {{2, 1.0f, 0.25f, 15.0f}, {2, 0.5f, 0.25f, 15.0f}, {1, 1.0f, 0.5f, 0.0f}, {1, 0.5f, 0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        const std::string what = "clip " + std::to_string(c.clip) + " weight " + std::to_string(c.weight);
        ra::ControllerConstant* constant = BuildTwoStates(*controller, 1);
        SecondLayer second;
        second.clip = c.clip;
        second.additive = true;
        second.weight = c.weight;
        AddSecondLayer(*controller, *constant, second);
        MakeAnimator();
        Frame(0.25);
        EXPECT_NEAR(Arm().GetLocalPosition().y, 5.0f + c.rise * c.weight, 1e-4f) << what;
        // The change (0, sy, 0, cy) with its axis part scaled: (0, w sy, 0, cy) made unit; the swing times it.
        const float sy = c.weight * std::sin(c.turnY * toHalfRadians), cy = std::cos(c.turnY * toHalfRadians);
        const float n = std::sqrt(sy * sy + cy * cy);
        const float ty = sy / n, tw = cy / n;
        const rozezaz::math::float4 expected(-swung.z * ty, swung.w * ty, swung.z * tw, swung.w * tw);
        ExpectRotation(Arm().GetLocalRotation(), expected, what);
        DestroyObjectChecked(animator);
        animator = nullptr;
        Arm().SetLocalPosition(Vector3f(0, 5, 0));
        Arm().SetLocalRotation(Quaternionf(0, 0, 0, 1));
    }
}

// An avatar skeleton over paths (parents by index), each node at its rest place.
ra::AvatarConstant* GenericAvatar(Avatar& avatar, const std::vector<std::pair<const char*, int32_t>>& nodes, const std::vector<Vector3f>& rest,
                                  bool nameIDs = false)
{
    rozezaz::memory::ChainedAllocator& alloc = avatar.GetAllocator();
    const uint32_t n = static_cast<uint32_t>(nodes.size());
    rozezaz::skeleton::Skeleton* skeleton = rozezaz::skeleton::SkeletonCreate(n, 0, alloc);
    rozezaz::skeleton::SkeletonPose* pose = rozezaz::skeleton::SkeletonPoseCreate(*skeleton, alloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        skeleton->m_Node[i].m_ParentId = nodes[i].second;
        skeleton->m_ID[i] = AnimationNameHash(nodes[i].first);
        pose->m_X[i].t = rozezaz::math::float3(rest[i].x, rest[i].y, rest[i].z);
    }
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, rozezaz::math::xform(), alloc);
    // The name ids: each node's own name, the last of its path.
    if (uint32_t* names = nameIDs ? alloc.ConstructArray<uint32_t>(n, 4) : nullptr)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            const std::string_view path(nodes[i].first);
            names[i] = AnimationNameHash(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
        }
        constant->m_SkeletonNameIDArray = names;
        constant->m_SkeletonNameIDCount = n;
    }
    avatar.SetAvatarConstant(constant, 0);
    return constant;
}

void ExpectPosition(const Matrix4x4f& m, const Vector3f& p, const char* what)
{
    EXPECT_NEAR(m.GetPosition().x, p.x, 1e-5f) << what;
    EXPECT_NEAR(m.GetPosition().y, p.y, 1e-5f) << what;
    EXPECT_NEAR(m.GetPosition().z, p.z, 1e-5f) << what;
}

// Without its transforms an animator poses its avatar's skeleton: the transforms keep their
// places, and the skinning matrices come from the skeleton's global pose (the arm's swing
// carrying the hand), in the root bone's space with the bind poses or in the animator's space.
TEST_F(AnimatorRuntimeFixture, WithoutItsTransformsAnAnimatorPosesItsAvatarsSkeletonForSkinning)
{
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>()), crooked(CreateObjectFromCode<Avatar>());
    GenericAvatar(*avatar, {{"", -1}, {"Arm", 0}, {"Arm/Hand", 1}}, {Vector3f(0, 0, 0), Vector3f(0, 5, 0), Vector3f(0, 1, 0)});
    // A node naming itself its parent: the skeleton cannot be walked parents first.
    GenericAvatar(*crooked, {{"", -1}, {"Arm", 1}}, {Vector3f(0, 0, 0), Vector3f(0, 5, 0)});
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    a.SetAvatar(avatar.get());
    a.SetHasTransformHierarchy(false);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 0.0f, 1e-6f) << "the arm's transform is not the animator's to move";
    uint32_t count = 0;
    Quaternionf armRotation;
    const Matrix4x4f* pose = GetAnimatorSkeletonPose(a, 1, count, armRotation);
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(count, 3u);
    EXPECT_NEAR(ZDegrees(armRotation), 22.5f, 0.05f);
    // The hand one along the arm's turn (the clip's sampled angle, near 22.5 degrees).
    const float s = std::sin(ZDegrees(armRotation) / 57.29578f), c = std::cos(ZDegrees(armRotation) / 57.29578f);
    ExpectPosition(pose[1], Vector3f(0, 5, 0), "arm");
    ExpectPosition(pose[2], Vector3f(-s, 5 + c, 0), "hand");
    EXPECT_EQ(GetAnimatorSkeletonPose(a, 3, count, armRotation), nullptr) << "a node past the skeleton";

    // Bones hand, arm and one the skeleton lacks; the arm is the root bone.
    const uint16_t bones[3] = {2, 1, 0xFFFF};
    Matrix4x4f bind[3];
    bind[0].SetTranslate(Vector3f(0, -6, 0));
    bind[1].SetTranslate(Vector3f(0, -5, 0));
    bind[2] = Matrix4x4f::identity;
    Matrix4x4f out[3];
    ASSERT_TRUE(ComputeSkinMatricesFromSkeleton(a, bones, 1, 3, bind, 3, false, out));
    // The hand's bind-pose place (0, 6) lands one above the arm's; the arm's own at the root.
    const Vector3f hand = out[0].MultiplyPoint3(Vector3f(0, 6, 0)), arm = out[1].MultiplyPoint3(Vector3f(0, 5, 0));
    EXPECT_NEAR(hand.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hand.y, 1.0f, 1e-5f);
    EXPECT_NEAR(arm.y, 0.0f, 1e-5f);
    EXPECT_NEAR(out[0].Get(0, 0), 1.0f, 1e-5f) << "the root's turn is taken out";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[2].m_Data[i], Matrix4x4f::identity.m_Data[i]);
    ASSERT_TRUE(ComputeSkinMatricesFromSkeleton(a, bones, 1, 3, bind, 3, true, out));
    ExpectPosition(out[0], Vector3f(-s, 5 + c, 0), "world-space hand");
    EXPECT_EQ(out[0].Get(3, 3), 1.0f);

    // Given its transforms back it moves them again and has no skeleton pose.
    a.SetHasTransformHierarchy(true);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 45.0f, 0.05f);
    EXPECT_EQ(GetAnimatorSkeletonPose(a, 1, count, armRotation), nullptr);
    a.SetHasTransformHierarchy(false);
    a.SetAvatar(crooked.get());
    Frame(0.25);
    EXPECT_EQ(GetAnimatorSkeletonPose(a, 1, count, armRotation), nullptr);
    EXPECT_FALSE(ComputeSkinMatricesFromSkeleton(a, bones, 1, 3, bind, 3, false, out));
    DestroyObjectChecked(animator);
    animator = nullptr;
}

// The root's direct children named as skeleton nodes follow those nodes' global poses (and
// before the first pass the skinning takes the reference pose): the arm its swing, a hand kept beside it the hand's place on the swung arm; a child naming no
// node stays, and one destroyed is passed over.
TEST_F(AnimatorRuntimeFixture, WithoutItsTransformsAnAnimatorMovesTheTransformsExposedUnderItsRoot)
{
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>());
    GenericAvatar(*avatar, {{"", -1}, {"Arm", 0}, {"Arm/Hand", 1}}, {Vector3f(0, 0, 0), Vector3f(0, 5, 0), Vector3f(0, 1, 0)}, true);
    const char* const components[] = {"Transform", nullptr};
    GameObject* hand = CreateGameObjectWithComponents("Hand", components);
    GameObject* other = CreateGameObjectWithComponents("Other", components);
    for (GameObject* go : {hand, other})
        go->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), false);
    other->QueryComponent<Transform>()->SetLocalPosition(Vector3f(3, 0, 0));
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    a.SetAvatar(avatar.get());
    a.SetHasTransformHierarchy(false);
    // Drawn before its first pass: the skeleton's reference pose, the hand one above the arm.
    const uint16_t bones[2] = {2, 1};
    Matrix4x4f skin[2];
    ASSERT_TRUE(ComputeSkinMatricesFromSkeleton(a, bones, 1, 2, nullptr, 0, true, skin));
    ExpectPosition(skin[0], Vector3f(0, 6, 0), "the resting hand");
    ExpectPosition(skin[1], Vector3f(0, 5, 0), "the resting arm");
    Frame(0.25);
    uint32_t count = 0;
    Quaternionf armRotation;
    ASSERT_NE(GetAnimatorSkeletonPose(a, 1, count, armRotation), nullptr);
    const float degrees = ZDegrees(armRotation);
    EXPECT_NEAR(degrees, 22.5f, 0.05f);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), degrees, 1e-4f);
    const Vector3f at = hand->QueryComponent<Transform>()->GetLocalPosition();
    const float s = std::sin(degrees / 57.29578f), c = std::cos(degrees / 57.29578f);
    EXPECT_NEAR(at.x, -s, 1e-5f);
    EXPECT_NEAR(at.y, 5 + c, 1e-5f);
    EXPECT_NEAR(ZDegrees(hand->QueryComponent<Transform>()->GetLocalRotation()), degrees, 1e-4f);
    EXPECT_EQ(other->QueryComponent<Transform>()->GetLocalPosition(), Vector3f(3, 0, 0));
    // Moved, turned a quarter about y and doubled, the animator carries the skin: in the world
    // the hand sits by its transform; in the arm's space the skin keeps the doubling but not
    // the move or turn, as bone transforms below the animator would give it.
    Transform& rig = *root->QueryComponent<Transform>();
    rig.SetPosition(Vector3f(2, 0, 0));
    rig.SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    rig.SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(ComputeSkinMatricesFromSkeleton(a, bones, 1, 2, nullptr, 0, true, skin));
    const Vector3f world = hand->QueryComponent<Transform>()->GetPosition();
    ExpectPosition(skin[0], world, "the hand in the world");
    ExpectPosition(skin[1], Vector3f(2, 10, 0), "the arm in the world");
    ASSERT_TRUE(ComputeSkinMatricesFromSkeleton(a, bones, 1, 2, nullptr, 0, false, skin));
    ExpectPosition(skin[1], Vector3f(0, 0, 0), "the arm at its own place");
    // The hand one along the arm in the arm's own turned frame, doubled.
    const Vector3f tip = skin[0].MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_NEAR(tip.x, 0.0f, 1e-4f);
    EXPECT_NEAR(tip.y, 2.0f, 1e-4f);
    EXPECT_NEAR(tip.z, 0.0f, 1e-4f);
    EXPECT_NEAR(skin[1].GetAxisX().x, 2.0f, 1e-4f) << "the doubling kept";
    rig.SetPosition(Vector3f(0, 0, 0));
    rig.SetRotation(Quaternionf::identity());
    rig.SetLocalScale(Vector3f(1, 1, 1));
    DestroyGameObjectHierarchy(*hand);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 45.0f, 0.05f);
    DestroyObjectChecked(animator);
    animator = nullptr;
}

// The recorder: four frames of a 90-degree-a-second swing recorded at 0.1 s steps (9, 18, 27,
// 36 degrees, stamped 0 to 0.3), played back from the first frame later than each playback
// time, then the machine running on from the frame played last.
TEST_F(AnimatorRuntimeFixture, ARecordingPlaysItsPosesAndStatesBackAndTheMachinesRunOnFromIt)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    EXPECT_FALSE(a.SetRecorderMode(3));
    ASSERT_TRUE(a.SetRecorderMode(kAnimatorRecorderRecord));
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.1);
        EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 9.0f * static_cast<float>(i + 1), 0.05f);
    }
    EXPECT_EQ(a.GetRecorder().GetFrameCount(), 4u);
    EXPECT_NEAR(a.GetRecorder().GetLastTime(), 0.3f, 1e-6f);
    EXPECT_FALSE(a.SetPlaybackTime(0.2f)) << "not while recording";
    ASSERT_TRUE(a.SetRecorderMode(kAnimatorRecorderPlayback));
    struct Step
    {
        float degrees, frameTime, stateTime;
    };
    // The playback time 0, 0.1, 0.2, 0.3: the frames after 0, 0.1, 0.2, and the newest.
    const Step steps[] = {{18, 0.1f, 0.2f}, {27, 0.2f, 0.3f}, {36, 0.3f, 0.4f}, {36, 0.3f, 0.4f}};
    AnimatorStateQuery q;
    for (const Step& s : steps)
    {
        Frame(0.1);
        EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), s.degrees, 0.05f) << s.frameTime;
        EXPECT_NEAR(a.GetPlayedFrameTime(), s.frameTime, 1e-6f);
        ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
        EXPECT_NEAR(q.normalizedTime, s.stateTime, 1e-5f) << "the state as recorded";
    }
    // Back before the recording: its first frame.
    EXPECT_FALSE(a.SetPlaybackTime(std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(a.SetPlaybackTime(-1.0f));
    Frame(0.1);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 9.0f, 0.05f);
    // Off: the machine runs on from 0.1 s into the state.
    ASSERT_TRUE(a.SetRecorderMode(kAnimatorRecorderOff));
    Frame(0.1);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 18.0f, 0.05f);
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    EXPECT_NEAR(q.normalizedTime, 0.2f, 1e-5f);
    // Recording again starts a new recording.
    ASSERT_TRUE(a.SetRecorderMode(kAnimatorRecorderRecord, 2));
    EXPECT_EQ(a.GetRecorder().GetCursorTime(), -1.0f);
    Frame(0.1);
    EXPECT_EQ(a.GetRecorder().GetCursorTime(), 0.0f);
}

// An animator is a user of its controller, the controller of its clips: a clip's change or
// destruction, or the controller's, makes the animator bind again instead of playing on
// through curves that are gone.
TEST_F(AnimatorRuntimeFixture, AClipsChangeReachesTheAnimatorsOfItsControllersAndTheyBindAgain)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    EXPECT_EQ(controller->GetUserList().GetSize(), 1);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    // A clip given its own name again is unchanged; a new name is a change.
    swing->SetName(swing->GetName());
    EXPECT_NE(a.EvaluationData(), nullptr);
    swing->SetName("Swung");
    EXPECT_EQ(a.EvaluationData(), nullptr);
    // The curves gone: nothing moves the arm, and nothing reads the old curve list.
    swing->ClearCurves();
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    // A new curve is bound at the next pass: 0 to 180 degrees over the second, at 0.75 s.
    swing->GetEulerCurves().emplace_back();
    swing->GetEulerCurves().back().path = "Arm";
    Linear(swing->GetEulerCurves().back().curve, Vector3f(0, 0, 0), Vector3f(0, 0, 180));
    swing->ClipWasModified();
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 135.0f, 0.1f);
    // The clip destroyed: the animator plays on without it.
    swing.reset();
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 135.0f, 0.1f);
    // The animator leaves the controller's users when it goes.
    DestroyObjectChecked(&a);
    animator = nullptr;
    EXPECT_EQ(controller->GetUserList().GetSize(), 0);
}

std::vector<std::string>* s_AnimatorEvents = nullptr;
void RecordAnimatorEvent(GameObject&, const AnimationEvent& event)
{
    if (s_AnimatorEvents)
        s_AnimatorEvents->push_back(event.functionName.c_str());
}

TEST_F(AnimatorRuntimeFixture, ClipEventsFireOverEachUpdatesRangeAndAcrossLoops)
{
    AnimationEvent a, b;
    a.time = 0.25f, a.functionName = "A";
    b.time = 0.75f, b.functionName = "B";
    swing->GetEvents() = {a, b};
    std::vector<std::string> fired;
    s_AnimatorEvents = &fired;
    SetAnimationEventSender(&RecordAnimatorEvent);
    struct Case
    {
        float speed;
        std::vector<double> frames;
        std::vector<std::vector<std::string>> perFrame;
    };
    // The looping state of 1 s: an event on a frame's edge fires once; one long update passes two cycles.
    const Case cases[] = {
        {1.0f, {0.5, 0.5, 2.0}, {{"A"}, {"B"}, {"A", "B", "A", "B"}}},
        {1.0f, {0.25, 0.5, 0.25}, {{"A"}, {"B"}, {}}},
    };
    for (const Case& c : cases)
    {
        BuildTwoStates(*controller, 1);
        MakeAnimator().SetSpeed(c.speed);
        for (size_t f = 0; f < c.frames.size(); ++f)
        {
            fired.clear();
            Frame(c.frames[f]);
            EXPECT_EQ(fired, c.perFrame[f]) << "speed " << c.speed << " frame " << f;
        }
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    SetAnimationEventSender(nullptr);
    s_AnimatorEvents = nullptr;
}

// While an interrupted transition plays the layer's frozen pose in place of its source, the source
// state stands: its clip's last range fires no event again (nor adds its motion again); the
// destination's clip fires its own as it passes them.
TEST_F(AnimatorRuntimeFixture, AnInterruptedTransitionsStandingSourceFiresNoEventAgain)
{
    AnimationEvent a;
    a.time = 0.55f, a.functionName = "A";
    swing->GetEvents() = {a};
    std::vector<std::string> fired;
    s_AnimatorEvents = &fired;
    SetAnimationEventSender(&RecordAnimatorEvent);
    BuildGoAndItsWayBack(*controller);
    Animator& animator = MakeAnimator();
    bool on = true;
    Frame(0.1);
    Frame(0.1);
    animator.SetParameter(kAnimatorParameterTrigger, 7, &on);
    for (int i = 0; i < 3; ++i)
        Frame(0.1);
    EXPECT_TRUE(fired.empty());
    // The swing passes 0.55 in the frame the interruption starts (0.5 to 0.6): once.
    animator.SetParameter(kAnimatorParameterTrigger, 7, &on);
    Frame(0.1);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(animator, 0, q));
    ASSERT_TRUE(q.inTransition);
    EXPECT_EQ(fired, std::vector<std::string>{"A"});
    // Nine frames more of the way back: the destination's swing from 0 passes 0.55 in its sixth.
    fired.clear();
    std::vector<size_t> counts;
    for (int i = 0; i < 9; ++i)
    {
        Frame(0.1);
        counts.push_back(fired.size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 0, 0, 1, 1, 1, 1}));
    SetAnimationEventSender(nullptr);
    s_AnimatorEvents = nullptr;
}

// Gives the clip a looping muscle clip of 1 s: the arm's position (0, 0, 0) to (0, 2, 0), the rig's
// own position (0, 0, 0) to (0, 3, 0), and the root 1 m along +x (RootT.x): two dense frames of 7 curves.
void GiveMuscleClip(AnimationClip& clip)
{
    rozezaz::memory::ChainedAllocator& a = clip.GetAllocator();
    auto* cmc = a.Construct<ra::ClipMuscleConstant>(16);
    auto* data = a.Construct<ra::Clip>(8);
    ra::DenseClip& d = data->m_DenseClip;
    d.m_FrameCount = 2;
    d.m_CurveCount = 7;
    d.m_SampleRate = 1;
    float* samples = a.ConstructArray<float>(14, 4);
    const float frames[14] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 1};
    std::copy(frames, frames + 14, samples);
    d.m_SampleArray = samples;
    d.m_SampleArraySize = 14;
    cmc->m_Clip = data;
    cmc->m_IndexArray[7] = 6;   // RootT.x
    auto* deltas = a.ConstructArray<ra::ValueDelta>(7, 4);
    deltas[1].m_Stop = 2;
    deltas[4].m_Stop = 3;
    deltas[6].m_Stop = 1;
    cmc->m_ValueArrayDelta = deltas;
    cmc->m_ValueArrayDeltaCount = 7;
    cmc->m_LoopTime = true;
    clip.SetMuscleClip(cmc, 1);
    GenericBinding arm;
    arm.path = AnimationNameHash("Arm");
    arm.attribute = 1;
    arm.classID = static_cast<uint16_t>(ClassID(Transform));
    GenericBinding rig = arm;
    rig.path = AnimationNameHash("");
    GenericBinding root;
    root.attribute = 7;
    root.classID = static_cast<uint16_t>(ClassID(Animator));
    root.customType = kGenericBindMuscleChannel;
    clip.GetGenericBindings() = {arm, rig, root};
}

bool s_MoveHandled = false;
bool HandleMove(Animator&, const char* message, int32_t) { return s_MoveHandled && std::string(message) == "OnAnimatorMove"; }

TEST_F(AnimatorRuntimeFixture, AMuscleClipPosesTheRigAndItsRootMotionMovesTheAnimatorUnlessAScriptTakesIt)
{
    GiveMuscleClip(*swing);
    SetAnimatorMessageSender(&HandleMove);
    struct Case
    {
        bool apply, handled;
        float x;   // the rig's x after 0.25 s and then 1 s more, over the loop's end
        bool additiveLayer = false;   // the same clip again on an additive layer: no more motion
    };
    for (const Case& c : {Case{true, false, 1.25f}, Case{false, false, 0.0f}, Case{true, true, 0.0f}, Case{true, false, 1.25f, true}})
    {
        s_MoveHandled = c.handled;
        root->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
        ra::ControllerConstant* constant = BuildTwoStates(*controller, 1);
        if (c.additiveLayer)
        {
            SecondLayer second;
            second.clip = 0;
            second.additive = true;
            AddSecondLayer(*controller, *constant, second);
        }
        MakeAnimator().SetApplyRootMotion(c.apply);
        Frame(0.25);
        // Sampled from the muscle clip: the clip's Euler curves are not its animator curves.
        if (!c.additiveLayer)
        {
            EXPECT_NEAR(Arm().GetLocalPosition().y, 0.5f, 1e-4f);
            EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 0.0f, 1e-3f);
        }
        EXPECT_NEAR(root->QueryComponent<Transform>()->GetPosition().x, c.apply && !c.handled ? 0.25f : 0.0f, 1e-4f);
        Frame(1.0);
        if (!c.additiveLayer)
        {
            EXPECT_NEAR(Arm().GetLocalPosition().y, 0.5f, 1e-4f) << "looped";
        }
        EXPECT_NEAR(root->QueryComponent<Transform>()->GetPosition().x, c.x, 1e-4f) << "apply " << c.apply << " handled " << c.handled;
        // The rig's own position curve is written only while root motion is not applied.
        EXPECT_NEAR(root->QueryComponent<Transform>()->GetPosition().y, c.apply ? 0.0f : 0.75f, 1e-4f);
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    SetAnimatorMessageSender(nullptr);
}

// Two children of the rig named alike: a clip's key curves and a muscle clip's bindings alike take
// the first one met depth first, and the other keeps its pose.
TEST_F(AnimatorRuntimeFixture, APathNamingTwoTransformsBindsTheFirstInDepthFirstOrder)
{
    for (const bool muscle : {false, true})
    {
        const char* const components[] = {"Transform", nullptr};
        GameObject* twin = CreateGameObjectWithComponents("Arm", components);
        Transform& other = *twin->QueryComponent<Transform>();
        other.SetParent(root->QueryComponent<Transform>(), false);
        other.SetLocalPosition(Vector3f(0, 7, 0));
        Arm().SetLocalPosition(Vector3f(0, 5, 0));
        Arm().SetLocalRotation(Quaternionf::identity());
        if (muscle)
            GiveMuscleClip(*swing);
        BuildTwoStates(*controller, 1);
        MakeAnimator();
        Frame(0.25);
        if (muscle)
            EXPECT_NEAR(Arm().GetLocalPosition().y, 0.5f, 1e-4f) << "muscle clip";
        else
            EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f) << "key curves";
        EXPECT_EQ(other.GetLocalPosition(), Vector3f(0, 7, 0)) << (muscle ? "muscle clip" : "key curves");
        EXPECT_EQ(other.GetLocalRotation(), Quaternionf::identity()) << (muscle ? "muscle clip" : "key curves");
        DestroyObjectChecked(animator);
        animator = nullptr;
        DestroyGameObjectHierarchy(*twin);
    }
}

// Takes object-reference curves named "m_Face" on a transform; records the objects written.
class FaceBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return 0; }
    void SetFloatValue(const AnimationBoundCurve&, float) const override {}
    void SetPPtrValue(const AnimationBoundCurve&, int32_t instanceID) const override { written.push_back(instanceID); }
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return written.empty() ? 0 : written.back(); }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override
    {
        out.hash = 3;
        out.isObjectReference = true;
        return isObjectReference && path == "m_Face";
    }
    int32_t GetValueType(const AnimationGenericBinding&, uint32_t& valueOut) const override
    {
        valueOut = 3;
        return ClassID(Sprite);
    }
    mutable std::vector<int32_t> written;
};

void AddFaceCurve(AnimationClip& clip, std::initializer_list<std::pair<float, InstanceID>> keys)
{
    PPtrCurve c;
    c.path = "Arm";
    c.classID = ClassID(Transform);
    c.attribute = "m_Face";
    for (const auto& [t, id] : keys)
        c.curve.push_back(PPtrKeyframe{t, PPtr<Object>::FromInstanceID(id)});
    clip.GetPPtrCurves().push_back(c);
}

// The animator sets object references from its clips' object curves: the key at or before each
// clip's time (key curves and muscle clips alike, across the loop's end), the heavier state's
// during a cross-fade, and nothing once the target is gone.
TEST_F(AnimatorRuntimeFixture, ObjectCurvesSetTheKeyOfTheHeaviestClipAtItsTime)
{
    FaceBinding faces;
    GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Transform), 24, &faces);
    AddFaceCurve(*swing, {{0, 11}, {0.5f, 12}});
    AddFaceCurve(*lift, {{0, 21}});
    for (const bool muscle : {false, true})
    {
        SCOPED_TRACE(muscle ? "muscle clip" : "key curves");
        if (muscle)
            GiveMuscleClip(*swing);
        faces.written.clear();
        BuildTwoStates(*controller, 1);
        Animator& a = MakeAnimator();
        // State times 0.25, 0.75, then 1.25: a quarter into the second cycle.
        const std::pair<double, int32_t> frames[] = {{0.25, 11}, {0.5, 12}, {0.5, 11}};
        for (const auto& [delta, id] : frames)
        {
            Frame(delta);
            ASSERT_FALSE(faces.written.empty());
            EXPECT_EQ(faces.written.back(), id) << "after " << delta;
        }
        bool on = true;
        a.SetParameter(kAnimatorParameterTrigger, 7, &on);
        Frame(0.1);
        EXPECT_EQ(faces.written.back(), 21);
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    // A cross-fade: the swing keeps the reference until the lift weighs more.
    swing->SetMuscleClip(nullptr, 0);
    BuildTwoStates(*controller, 1);
    Animator& fading = MakeAnimator();
    Frame(0.1);
    ASSERT_TRUE(AnimatorCrossFade(fading, 201, -1, 0.0f, 1.0f, true));
    Frame(0.25);
    EXPECT_EQ(faces.written.back(), 11) << "a quarter into the fade";
    Frame(0.5);
    EXPECT_EQ(faces.written.back(), 21) << "three quarters into the fade";
    const size_t writes = faces.written.size();
    DestroyGameObjectHierarchy(*arm);
    arm = nullptr;
    Frame(0.1);
    EXPECT_EQ(faces.written.size(), writes);
    GetGenericAnimationBindingCache().UnregisterBinding(ClassID(Transform), 24);
}

// Takes float curves named "m_Glow" on a transform; keeps the value and counts the writes.
class GlowBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBoundCurve&) const override { return value; }
    void SetFloatValue(const AnimationBoundCurve&, float v) const override
    {
        value = v;
        ++writes;
    }
    void SetPPtrValue(const AnimationBoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBoundCurve&) const override { return 0; }
    bool GenerateBinding(const std::string& path, bool isObjectReference, AnimationGenericBinding& out) const override
    {
        out.hash = 5;
        out.isObjectReference = false;
        return !isObjectReference && path == "m_Glow";
    }
    int32_t GetValueType(const AnimationGenericBinding&, uint32_t& valueOut) const override
    {
        valueOut = 5;
        return kAnimationValueFloat;
    }
    mutable float value = 0.2f;
    mutable int writes = 0;
};

void AddFloatCurve(AnimationClip& clip, const char* path, int32_t classID, const char* attribute, std::initializer_list<std::pair<float, float>> keys)
{
    FloatCurve c;
    c.path = path;
    c.classID = classID;
    c.attribute = attribute;
    std::vector<std::pair<float, float>> k(keys);
    for (size_t i = 0; i < k.size(); ++i)
    {
        const float slope = i + 1 < k.size() ? (k[i + 1].second - k[i].second) / (k[i + 1].first - k[i].first) : 0.0f;
        const float in = i > 0 ? (k[i].second - k[i - 1].second) / (k[i].first - k[i - 1].first) : slope;
        c.curve.AddKey(AnimationCurve::Keyframe(k[i].first, k[i].second, in, slope));
    }
    clip.GetFloatCurves().push_back(c);
}

// A looping muscle clip of 1 s whose values are the arm's position (held at 0), at offset 3 the
// arm's "m_Glow" from 0 to 2 and at 4 the animator's "Blend" from 0 to 8 (their key curves say 0 to
// 1 and 0 to 4: the muscle's values are the ones played); it has no value for the active flag.
void GiveGlowMuscleClip(AnimationClip& clip)
{
    rozezaz::memory::ChainedAllocator& a = clip.GetAllocator();
    auto* cmc = a.Construct<ra::ClipMuscleConstant>(16);
    auto* data = a.Construct<ra::Clip>(8);
    ra::DenseClip& d = data->m_DenseClip;
    d.m_FrameCount = 2;
    d.m_CurveCount = 5;
    d.m_SampleRate = 1;
    float* samples = a.ConstructArray<float>(10, 4);
    const float frames[10] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 8};
    std::copy(frames, frames + 10, samples);
    d.m_SampleArray = samples;
    d.m_SampleArraySize = 10;
    cmc->m_Clip = data;
    auto* deltas = a.ConstructArray<ra::ValueDelta>(5, 4);
    deltas[3].m_Stop = 2;
    deltas[4].m_Stop = 8;
    cmc->m_ValueArrayDelta = deltas;
    cmc->m_ValueArrayDeltaCount = 5;
    cmc->m_LoopTime = true;
    clip.SetMuscleClip(cmc, 1);
    GenericBinding arm;
    arm.path = AnimationNameHash("Arm");
    arm.attribute = 1;
    arm.classID = static_cast<uint16_t>(ClassID(Transform));
    GenericBinding glow = arm;
    glow.attribute = AnimationNameHash("m_Glow");
    GenericBinding blend;
    blend.attribute = AnimationNameHash("Blend");
    blend.classID = static_cast<uint16_t>(ClassID(Animator));
    clip.GetGenericBindings() = {arm, glow, blend};
}

// Float curves: a module's value blended over the value it held at binding (key curves and muscle
// clips), a child's active flag, and a float parameter named by an animator curve, which the
// curve writes at each pose pass and setters may not change; a destroyed target is skipped.
TEST_F(AnimatorRuntimeFixture, FloatCurvesDriveTheirPropertiesAParameterAndAnActiveFlag)
{
    GlowBinding glow;
    GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Transform), 24, &glow);
    const char* const components[] = {"Transform", nullptr};
    GameObject* spark = CreateGameObjectWithComponents("Spark", components);
    spark->QueryComponent<Transform>()->SetParent(&Arm(), false);
    AddFloatCurve(*swing, "Arm", ClassID(Transform), "m_Glow", {{0, 0}, {1, 1}});
    AddFloatCurve(*swing, "Arm/Spark", ClassID(GameObject), "m_IsActive", {{0, 1}, {0.5f, 1}, {0.6f, 0}, {1, 0}});
    AddFloatCurve(*swing, "", ClassID(Animator), "Blend", {{0, 0}, {1, 4}});
    AddFloatCurve(*swing, "", ClassID(Animator), "Go", {{0, 1}, {1, 1}});   // the trigger: refused to setters, never written
    AddFloatCurve(*swing, "", ClassID(Animator), "MotionT.x", {{0, 0}, {1, 1}});   // a muscle channel: no parameter
    const int32_t blend = static_cast<int32_t>(AnimationNameHash("Blend"));
    const auto withBlend = [&] {
        ra::ControllerConstant* c = BuildTwoStates(*controller, 1);
        rozezaz::memory::ChainedAllocator& a = controller->GetAllocator();
        auto* values = Blob<ra::ValueArrayConstant>(a);
        auto* items = a.ConstructArray<ra::ValueConstant>(2, 16);
        items[0] = ra::ValueConstant{static_cast<uint32_t>(AnimationNameHash("Go")), 0, ra::kTriggerType, 0};
        items[1] = ra::ValueConstant{static_cast<uint32_t>(blend), 0, ra::kFloatType, 0};
        values->m_ValueArray = items;
        values->m_Count = 2;
        c->m_Values = values;
        c->m_DefaultValues->m_FloatValues = a.ConstructArray<float>(1, 16);
        c->m_DefaultValues->m_FloatValues[0] = 0.125f;
        c->m_DefaultValues->m_FloatCount = 1;
        // The transition's trigger is "Go" by its hash.
        c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventID =
            items[0].m_ID;
        controller->SetControllerConstant(c, 0);
    };
    for (const bool muscle : {false, true})
    {
        SCOPED_TRACE(muscle ? "muscle clip" : "key curves");
        if (muscle)
            GiveGlowMuscleClip(*swing);
        withBlend();
        glow.value = 0.2f;
        Animator& a = MakeAnimator();
        float f = 1;
        EXPECT_EQ(a.SetParameter(kAnimatorParameterFloat, blend, &f), uint32_t(kParameterIsControlledByCurve));
        bool on = true;
        const int32_t go = static_cast<int32_t>(AnimationNameHash("Go"));
        EXPECT_EQ(a.SetParameter(kAnimatorParameterTrigger, go, &on), uint32_t(kParameterIsControlledByCurve));
        Frame(0.25);
        EXPECT_NEAR(glow.value, muscle ? 0.5f : 0.25f, 1e-5f);
        EXPECT_TRUE(spark->IsSelfActive());
        ASSERT_EQ(a.GetParameter(kAnimatorParameterFloat, blend, &f), uint32_t(kParameterSucceeded));
        EXPECT_NEAR(f, muscle ? 2.0f : 1.0f, 1e-5f) << "the curve's value at 0.25 s";
        Frame(0.5);
        EXPECT_NEAR(glow.value, muscle ? 1.5f : 0.75f, 1e-5f);
        EXPECT_EQ(spark->IsSelfActive(), muscle);
        a.GetParameter(kAnimatorParameterFloat, blend, &f);
        EXPECT_NEAR(f, muscle ? 6.0f : 3.0f, 1e-5f);
        // The lift has none of these curves: each property takes the value it held at binding.
        ASSERT_TRUE(AnimatorCrossFade(a, 201, -1, 0.0f, 0.0f, true));
        Frame(0.1);
        EXPECT_NEAR(glow.value, 0.2f, 1e-6f);
        EXPECT_TRUE(spark->IsSelfActive());
        a.GetParameter(kAnimatorParameterFloat, blend, &f);
        EXPECT_NEAR(f, 0.125f, 1e-6f);
        // A fade back to the swing over 1 s, its request taken in the first update (the swing at 0):
        // half way, the swing at 0.25 s weighs a half over half the default.
        ASSERT_TRUE(AnimatorCrossFade(a, 200, -1, 0.0f, 1.0f, true));
        Frame(0.25);
        Frame(0.25);
        EXPECT_NEAR(glow.value, 0.5f * (muscle ? 0.5f : 0.25f) + 0.5f * 0.2f, 1e-5f);
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    // A destroyed target is written no more; the others still are.
    swing->SetMuscleClip(nullptr, 0);
    swing->GetGenericBindings().clear();
    withBlend();
    MakeAnimator();
    Frame(0.25);
    DestroyGameObjectHierarchy(*spark);
    Frame(0.25);
    const int writes = glow.writes;
    DestroyGameObjectHierarchy(*arm);
    arm = nullptr;
    Frame(0.1);
    EXPECT_EQ(glow.writes, writes);
    GetGenericAnimationBindingCache().UnregisterBinding(ClassID(Transform), 24);
}

// A recording keeps the float values with the pose: played back, a float property takes the
// value of the frame played (written again over a change made meanwhile), and once the recorder
// is off the clip drives it again from the state played last.
TEST_F(AnimatorRuntimeFixture, ARecordingPlaysItsFloatValuesBack)
{
    GlowBinding glow;
    GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Transform), 24, &glow);
    AddFloatCurve(*swing, "Arm", ClassID(Transform), "m_Glow", {{0, 0}, {1, 1}});
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    ASSERT_TRUE(a.SetRecorderMode(kAnimatorRecorderRecord));
    for (int i = 0; i < 4; ++i)
        Frame(0.1);
    EXPECT_NEAR(glow.value, 0.4f, 1e-5f);
    ASSERT_TRUE(a.SetRecorderMode(kAnimatorRecorderPlayback));
    // The playback time 0, 0.1, 0.2, 0.3: the frames after 0, 0.1, 0.2, and the newest.
    for (const float want : {0.2f, 0.3f, 0.4f, 0.4f})
    {
        glow.value = -1.0f;
        Frame(0.1);
        EXPECT_NEAR(glow.value, want, 1e-5f);
    }
    ASSERT_TRUE(a.SetPlaybackTime(-1.0f));
    Frame(0.1);
    EXPECT_NEAR(glow.value, 0.1f, 1e-5f);
    ASSERT_TRUE(a.SetRecorderMode(kAnimatorRecorderOff));
    Frame(0.1);
    EXPECT_NEAR(glow.value, 0.2f, 1e-5f);
    DestroyObjectChecked(animator);
    animator = nullptr;
    GetGenericAnimationBindingCache().UnregisterBinding(ClassID(Transform), 24);
}

// With constant sampling on (the default), the transform channels that hold one value in every
// clip, in the order position, rotation, scale (then path), are dropped from the end while their
// value is the pose's: the hand's channels found moved by hand after binding show which ones the
// animator still writes. A constant curve is read once, at binding: keys changed behind the
// clip's back show only with the switch off (sampled every pass).
TEST_F(AnimatorRuntimeFixture, ConstantChannelsEqualToThePoseAreDroppedFromTheEndAndTheRestSampledOnce)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* handObject = CreateGameObjectWithComponents("Hand", components);
    Transform& hand = *handObject->QueryComponent<Transform>();
    hand.SetParent(&Arm(), false);
    hand.SetLocalPosition(Vector3f(0, 1, 0));
    const auto hold = [](auto& curve, const auto& value) {
        using Key = typename std::remove_reference_t<decltype(curve)>::Keyframe;
        curve.AddKey(Key(0.0f, value, value * 0.0f, value * 0.0f));
        curve.AddKey(Key(1.0f, value, value * 0.0f, value * 0.0f));
    };
    struct Case
    {
        const char* what;
        bool allow;
        bool position, rotation, scale;   // the swing's constant curves on the hand
        Vector3f positionValue, scaleValue;
        bool liftPosition;                // the lift holds another position for the hand
        bool writesPosition, writesRotation, writesScale;
    };
    const Vector3f rest(0, 1, 0), other(0, 3, 0), one(1, 1, 1), two(2, 2, 2);
    const Case cases[] = {
        {"both at the pose: dropped", true, true, true, false, rest, one, false, false, false, false},
        {"a differing scale last keeps those before it", true, true, true, true, rest, two, false, true, true, true},
        {"a differing position first: the rotation after it dropped", true, true, true, false, other, one, false, true, false, false},
        {"a scale at the pose after a differing position", true, true, false, true, other, one, false, true, false, false},
        {"switched off: all kept", false, true, true, false, rest, one, false, true, true, false},
        {"another clip's other constant: animated, kept", true, true, false, false, rest, one, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        swing->GetPositionCurves().resize(0);
        swing->GetRotationCurves().clear();
        swing->GetScaleCurves().clear();
        lift->GetPositionCurves().resize(1);
        if (c.position)
        {
            swing->GetPositionCurves().emplace_back();
            swing->GetPositionCurves().back().path = "Arm/Hand";
            hold(swing->GetPositionCurves().back().curve, c.positionValue);
        }
        if (c.rotation)
        {
            swing->GetRotationCurves().emplace_back();
            swing->GetRotationCurves().back().path = "Arm/Hand";
            hold(swing->GetRotationCurves().back().curve, Quaternionf(0, 0, 0, 1));
        }
        if (c.scale)
        {
            swing->GetScaleCurves().emplace_back();
            swing->GetScaleCurves().back().path = "Arm/Hand";
            hold(swing->GetScaleCurves().back().curve, c.scaleValue);
        }
        if (c.liftPosition)
        {
            lift->GetPositionCurves().emplace_back();
            lift->GetPositionCurves().back().path = "Arm/Hand";
            hold(lift->GetPositionCurves().back().curve, other);
        }
        hand.SetLocalPosition(rest);
        hand.SetLocalRotation(Quaternionf(0, 0, 0, 1));
        hand.SetLocalScale(one);
        BuildTwoStates(*controller, 1);
        Animator& a = MakeAnimator();
        a.SetAllowConstantClipSamplingOptimization(c.allow);
        a.ClearEvaluationData();
        Frame(0.25);
        EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f) << "the swing still plays";
        const Quaternionf turned = EulerToQuaternion(Vector3f(0.3f, 0, 0));
        hand.SetLocalPosition(Vector3f(9, 9, 9));
        hand.SetLocalRotation(turned);
        hand.SetLocalScale(Vector3f(3, 3, 3));
        Frame(0.25);
        EXPECT_EQ(hand.GetLocalPosition() == c.positionValue, c.writesPosition);
        EXPECT_EQ(CompareApproximately(hand.GetLocalRotation(), Quaternionf(0, 0, 0, 1)), c.writesRotation);
        EXPECT_EQ(hand.GetLocalScale() == c.scaleValue, c.writesScale);
        if (c.writesPosition && c.position)
        {
            // Behind the clip's back: only a curve sampled every pass plays its new keys.
            for (int i = 0; i < 2; ++i)
                swing->GetPositionCurves()[0].curve.GetKey(i).value = Vector3f(0, 7, 0);
            Frame(0.25);
            EXPECT_EQ(hand.GetLocalPosition().y, c.allow ? c.positionValue.y : 7.0f);
        }
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    // A muscle clip's constant part: the hand's position held at the pose is dropped, another kept.
    for (const float y : {1.0f, 3.0f})
    {
        SCOPED_TRACE(y == 1.0f ? "a muscle constant at the pose" : "a muscle constant elsewhere");
        swing->GetPositionCurves().clear();
        swing->GetRotationCurves().clear();
        swing->GetScaleCurves().clear();
        // The swing's Euler curve is not played from a muscle clip: the lift's constant turn of
        // the arm, which differs from its pose, would keep every constant before it.
        lift->GetPositionCurves().resize(1);
        lift->GetRotationCurves().clear();
        rozezaz::memory::ChainedAllocator& alloc = swing->GetAllocator();
        auto* cmc = alloc.Construct<ra::ClipMuscleConstant>(16);
        auto* data = alloc.Construct<ra::Clip>(8);
        float* constants = alloc.ConstructArray<float>(3, 4);
        constants[0] = 0, constants[1] = y, constants[2] = 0;
        data->m_ConstantClip.data = constants;
        data->m_ConstantClip.m_DataCount = 3;
        cmc->m_Clip = data;
        auto* deltas = alloc.ConstructArray<ra::ValueDelta>(3, 4);
        deltas[1].m_Start = deltas[1].m_Stop = y;
        cmc->m_ValueArrayDelta = deltas;
        cmc->m_ValueArrayDeltaCount = 3;
        cmc->m_StopTime = 1;
        cmc->m_LoopTime = true;
        swing->SetMuscleClip(cmc, 1);
        GenericBinding position;
        position.path = AnimationNameHash("Arm/Hand");
        position.attribute = 1;
        position.classID = static_cast<uint16_t>(ClassID(Transform));
        swing->GetGenericBindings() = {position};
        hand.SetLocalPosition(rest);
        BuildTwoStates(*controller, 1);
        MakeAnimator();
        Frame(0.25);
        EXPECT_EQ(hand.GetLocalPosition(), Vector3f(0, y, 0));
        hand.SetLocalPosition(Vector3f(9, 9, 9));
        Frame(0.25);
        EXPECT_EQ(hand.GetLocalPosition(), y == 1.0f ? Vector3f(9, 9, 9) : Vector3f(0, y, 0));
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    swing->SetMuscleClip(nullptr, 0);
    swing->GetGenericBindings().clear();
}

// A humanoid dense clip of two frames 1 s apart over the muscle channels given: each channel's
// first and last value (its start and stop alike), bound by channel. The caller sets what else
// the clip's constant holds (its loop, its cycle's root change).
ra::ClipMuscleConstant& GiveTwoFrameHumanClip(AnimationClip& clip, const std::vector<int32_t>& channels, const std::vector<float>& first,
                                              const std::vector<float>& last)
{
    rozezaz::memory::ChainedAllocator& a = clip.GetAllocator();
    auto* cmc = a.Construct<ra::ClipMuscleConstant>(16);
    auto* data = a.Construct<ra::Clip>(8);
    ra::DenseClip& d = data->m_DenseClip;
    const uint32_t n = static_cast<uint32_t>(channels.size());
    d.m_FrameCount = 2;
    d.m_CurveCount = n;
    d.m_SampleRate = 1;
    float* samples = a.ConstructArray<float>(2 * n, 4);
    std::copy(first.begin(), first.end(), samples);
    std::copy(last.begin(), last.end(), samples + n);
    d.m_SampleArray = samples;
    d.m_SampleArraySize = 2 * n;
    cmc->m_Clip = data;
    auto* deltas = a.ConstructArray<ra::ValueDelta>(n, 4);
    std::vector<GenericBinding> bindings;
    for (uint32_t i = 0; i < n; ++i)
    {
        cmc->m_IndexArray[channels[i]] = static_cast<int32_t>(i);
        deltas[i] = ra::ValueDelta{first[i], last[i]};
        GenericBinding g;
        g.attribute = static_cast<uint32_t>(channels[i]);
        g.classID = static_cast<uint16_t>(ClassID(Animator));
        g.customType = kGenericBindMuscleChannel;
        bindings.push_back(g);
    }
    cmc->m_ValueArrayDelta = deltas;
    cmc->m_ValueArrayDeltaCount = n;
    clip.SetMuscleClip(cmc, 1);
    clip.GetGenericBindings() = bindings;
    return *cmc;
}

// A humanoid muscle clip of 1 s, looping: the body root 1 along +x (RootT.x) and the left arm's
// "Left Arm Down-Up" muscle `from` to `from` + 1; the cycle's root change is its 1 along x.
void GiveHumanoidClip(AnimationClip& clip, float from = 0)
{
    constexpr int32_t kArmDownUp = 42 + 36;
    ra::ClipMuscleConstant& cmc = GiveTwoFrameHumanClip(clip, {7, kArmDownUp}, {0, from}, {1, from + 1});
    cmc.m_DeltaPose.m_RootX.t = rozezaz::math::float3(-1, 0, 0);
    cmc.m_LoopTime = true;
}

// The mannequin's nodes as transforms below the rig, named by index; ids are their path hashes.
std::vector<GameObject*> MannequinNodes(rozezaz_test::Mannequin& m, GameObject* root)
{
    rozezaz::skeleton::Skeleton& skeleton = m.Skeleton();
    std::vector<GameObject*> nodes{root};
    std::vector<std::string> paths{""};
    const char* const components[] = {"Transform", nullptr};
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const std::string name = "B" + std::to_string(i);
        const int32_t parent = skeleton.m_Node[i].m_ParentId;
        GameObject* go = CreateGameObjectWithComponents(name.c_str(), components);
        go->QueryComponent<Transform>()->SetParent(nodes[static_cast<size_t>(parent)]->QueryComponent<Transform>(), false);
        const rozezaz::math::float3 t = m.human->m_SkeletonPose->m_X[i].t;
        go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(t.x, t.y, t.z));
        nodes.push_back(go);
        paths.push_back(parent == 0 ? name : paths[static_cast<size_t>(parent)] + "/" + name);
    }
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        skeleton.m_ID[i] = AnimationNameHash(paths[i]);
    return nodes;
}

// The rotation a muscle value m about z gives a bone of the mannequin.
rozezaz::math::float4 MuscleRotation(rozezaz_test::Mannequin& m, int32_t node, float value)
{
    rozezaz::skeleton::SkeletonPose* pose = rozezaz::skeleton::SkeletonPoseCreate(m.Skeleton(), m.alloc);
    rozezaz::skeleton::SkeletonSetDoF(m.Skeleton(), *pose, rozezaz::math::float4(0, 0, value, 0), node);
    return pose->m_X[node].q;
}

void ExpectRotation(const Quaternionf& got, const rozezaz::math::float4& q, const std::string& what)
{
    const float sign = got.x * q.x + got.y * q.y + got.z * q.z + got.w * q.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(got.x, sign * q.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, sign * q.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, sign * q.z, 1e-4f) << what;
    EXPECT_NEAR(got.w, sign * q.w, 1e-4f) << what;
}

// An animator on a humanoid avatar samples a humanoid clip into a human pose, retargets it onto
// the avatar's bones (the left upper arm takes the muscle's rotation) and moves by the clip's
// humanoid root motion in the avatar's human scale, across the loop's end; a bone destroyed
// since is skipped.
TEST_F(AnimatorRuntimeFixture, AHumanoidClipPosesTheHumanSkeletonAndMovesByItsRootMotion)
{
    namespace rh = rozezaz::human;
    rozezaz_test::Mannequin m;
    m.human->m_Scale = 2;
    rozezaz::skeleton::Skeleton& skeleton = m.Skeleton();
    std::vector<GameObject*> nodes = MannequinNodes(m, root);
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(&skeleton, m.human->m_SkeletonPose.Get(), m.human->m_SkeletonPose.Get(), m.human, nullptr, -1,
                                                            rozezaz::math::xform(), m.alloc);
    ASSERT_NE(constant, nullptr);
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>());
    avatar->SetAvatarConstant(constant, 0);
    ASSERT_TRUE(avatar->IsHuman());
    GiveHumanoidClip(*swing);
    ASSERT_TRUE(swing->IsHumanMotion());
    BuildTwoStates(*controller, 1);
    root->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
    animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
    animator->SetAvatar(avatar.get());
    animator->SetRuntimeAnimatorController(controller.get());
    animator->SetApplyRootMotion(true);
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    const int32_t armNode = m.Node(rh::kLeftUpperArm);
    Transform& arm = *nodes[static_cast<size_t>(armNode)]->QueryComponent<Transform>();
    // The arm's rotation the muscle gives it at clip time t.
    const auto expectedArm = [&](float t) {
        rozezaz::skeleton::SkeletonPose* pose = rozezaz::skeleton::SkeletonPoseCreate(skeleton, m.alloc);
        rozezaz::skeleton::SkeletonSetDoF(skeleton, *pose, rozezaz::math::float4(0, 0, t, 0), armNode);
        return pose->m_X[armNode].q;
    };
    const std::pair<double, float> frames[] = {{0.25, 0.25f}, {1.0, 0.25f}};
    float x = 0;
    for (const auto& [delta, clipTime] : frames)
    {
        Frame(delta);
        x += static_cast<float>(delta) * m.human->m_Scale;
        const rozezaz::math::float4 q = expectedArm(clipTime);
        const Quaternionf got = arm.GetLocalRotation();
        const float sign = got.x * q.x + got.y * q.y + got.z * q.z + got.w * q.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(got.x, sign * q.x, 1e-4f);
        EXPECT_NEAR(got.y, sign * q.y, 1e-4f);
        EXPECT_NEAR(got.z, sign * q.z, 1e-4f);
        EXPECT_NEAR(got.w, sign * q.w, 1e-4f);
        EXPECT_GT(std::fabs(q.z - expectedArm(0).z), 0.1f) << "the muscle turns the arm from its rest";
        EXPECT_NEAR(root->QueryComponent<Transform>()->GetPosition().x, x, 1e-3f) << "after " << delta;
    }
    // The body is centred on the animator: the hips sit where the pose puts them, finite.
    const Vector3f hips = nodes[static_cast<size_t>(m.Node(rh::kHips))]->QueryComponent<Transform>()->GetLocalPosition();
    EXPECT_TRUE(std::isfinite(hips.x) && std::isfinite(hips.y) && std::isfinite(hips.z));
    EXPECT_LT(std::fabs(hips.y), 0.5f) << "the hips near the body's centre, not at their rest height 1";
    DestroyGameObjectHierarchy(*nodes[static_cast<size_t>(armNode)]);
    Frame(0.1);
    // The same constant set again without its human (as a read that finds a bone missing
    // leaves it): the address is unchanged, yet the animator binds again and keeps no human.
    EXPECT_TRUE(GetAnimatorRuntimeEvaluation().hasHumanAvatar(*animator));
    constant->m_Human = nullptr;
    avatar->SetAvatarConstant(constant, 0);
    Frame(0.1);
    EXPECT_FALSE(GetAnimatorRuntimeEvaluation().hasHumanAvatar(*animator));
    // The human back, then the constant taken away: the animator binds again each time.
    constant->m_Human = m.human;
    avatar->SetAvatarConstant(constant, 0);
    Frame(0.1);
    EXPECT_TRUE(GetAnimatorRuntimeEvaluation().hasHumanAvatar(*animator));
    avatar->SetAvatarConstant(nullptr, 0);
    Frame(0.1);
    EXPECT_FALSE(GetAnimatorRuntimeEvaluation().hasHumanAvatar(*animator));
    DestroyObjectChecked(animator);
    animator = nullptr;
}

// A second layer poses the humanoid too, within its body mask: here only the right arm's
// down-up muscle. Mirrored, its clip's left-arm muscle drives the right arm, half a cycle on;
// by the layer's weight, over the base layer, or added to it. The left arm and the root motion
// stay the base layer's.
TEST_F(AnimatorRuntimeFixture, AnotherLayerPosesTheHumanoidWithinItsBodyMaskAndMirrored)
{
    namespace rh = rozezaz::human;
    rozezaz_test::Mannequin m;
    std::vector<GameObject*> nodes = MannequinNodes(m, root);
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(&m.Skeleton(), m.human->m_SkeletonPose.Get(), m.human->m_SkeletonPose.Get(), m.human,
                                                            nullptr, -1, rozezaz::math::xform(), m.alloc);
    ASSERT_NE(constant, nullptr);
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>());
    avatar->SetAvatarConstant(constant, 0);
    constexpr int32_t kRightArmDownUp = 45;
    rh::HumanPoseMask rightArm;
    rightArm.Set(rh::kMaskDoFStartIndex + kRightArmDownUp);
    // The clip's muscle is its time in the 1 s loop (plus its start); the base layer plays it at t,
    // the second at t + 0.5 when mirrored. An additive layer adds the muscle's change from its start.
    struct Case
    {
        bool mirror, additive;
        float weight;
        rh::HumanPoseMask body;
        float left, right;   // muscle values at t = 0.25
        float from = 0;      // the muscle at the clip's start
    } const cases[] = {
        {true, true, 1.0f, rightArm, 0.45f, 0.75f, 0.2f},
        {true, true, 0.5f, rightArm, 0.45f, 0.375f, 0.2f},
        {true, false, 1.0f, rightArm, 0.25f, 0.75f},
        {true, false, 0.5f, rightArm, 0.25f, 0.375f},
        {false, false, 1.0f, rightArm, 0.25f, 0.0f},
        {true, true, 1.0f, rightArm, 0.25f, 0.75f},
        {true, false, 1.0f, rh::HumanPoseMask(), 0.25f, 0.0f},
        // Unmasked and mirrored: the left arm is the mirror's, which animates the right one only.
        {true, false, 1.0f, rh::HumanPoseMaskFull(), 0.0f, 0.75f},
    };
    const int32_t leftNode = m.Node(rh::kLeftUpperArm), rightNode = m.Node(rh::kRightUpperArm);
    for (const Case& c : cases)
    {
        const std::string what = "case " + std::to_string(&c - cases);
        swing->CleanupRozezazData();
        GiveHumanoidClip(*swing, c.from);
        ra::ControllerConstant* cc = BuildTwoStates(*controller, 1);
        SecondLayer second;
        second.clip = 0;
        second.mirror = c.mirror;
        second.additive = c.additive;
        second.weight = c.weight;
        second.body = c.body;
        AddSecondLayer(*controller, *cc, second);
        root->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
        animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
        animator->SetAvatar(avatar.get());
        animator->SetRuntimeAnimatorController(controller.get());
        animator->SetApplyRootMotion(true);
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        Frame(0.25);
        ExpectRotation(nodes[static_cast<size_t>(leftNode)]->QueryComponent<Transform>()->GetLocalRotation(), MuscleRotation(m, leftNode, c.left),
                       what + " left");
        ExpectRotation(nodes[static_cast<size_t>(rightNode)]->QueryComponent<Transform>()->GetLocalRotation(), MuscleRotation(m, rightNode, c.right),
                       what + " right");
        EXPECT_NEAR(root->QueryComponent<Transform>()->GetPosition().x, 0.25f, 1e-3f) << what << ": the base layer's root motion";
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
}

// A humanoid clip holding the two foot goals (channels 14 to 27), constant: each foot's
// position and an unturned rotation; and knees and elbows half bent (a straight limb is not solved).
void GiveFootGoalClip(AnimationClip& clip, const Vector3f& left, const Vector3f& right)
{
    const std::vector<float> values = {left.x, left.y, left.z, 0, 0, 0, 1, right.x, right.y, right.z, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f};
    // Goal channels, then the lower legs' and forearms' stretch muscles.
    GiveTwoFrameHumanClip(clip, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 42 + 21, 42 + 29, 42 + 39, 42 + 48}, values, values).m_LoopTime = true;
}

std::function<void(Animator&, int32_t)>* s_OnAnimatorIK = nullptr;
bool SendAnimatorMessageForTest(Animator& animator, const char* message, int32_t argument)
{
    if (s_OnAnimatorIK && std::string(message) == "OnAnimatorIK")
    {
        (*s_OnAnimatorIK)(animator, argument);
        return true;
    }
    return false;
}

// Humanoid IK: a state asking for foot IK pulls each foot bone to its clip's foot goal (the goal
// is the sole's: the bone sits one foot length behind it along the goal's x); scripts' goals set
// in "OnAnimatorIK" of a layer with its IK pass move a hand to a world position, by their weight.
// Goals that are not finite are not taken, and a step spends the weights it used.
// The feet on their clip goals are checked loosely: the goal's rotation (weight 1 too) turns the
// foot, and the turn handed to the lower leg swings it about an axis the test rig does not align
// with the bone; a script's position goal (no rotation) puts a foot exactly.
TEST_F(AnimatorRuntimeFixture, FootIKAndScriptGoalsPutTheLimbsOnTheirGoals)
{
    namespace rh = rozezaz::human;
    rozezaz_test::Mannequin m;
    std::vector<GameObject*> nodes = MannequinNodes(m, root);
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(&m.Skeleton(), m.human->m_SkeletonPose.Get(), m.human->m_SkeletonPose.Get(), m.human,
                                                            nullptr, -1, rozezaz::math::xform(), m.alloc);
    ASSERT_NE(constant, nullptr);
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>());
    avatar->SetAvatarConstant(constant, 0);
    // The feet bones' targets, below the body (centred on the rig) and within the legs' reach.
    const Vector3f leftFoot(-0.1f, -0.6f, 0.1f), rightFoot(0.12f, -0.55f, -0.05f);
    const auto footLength = [&](int32_t bone) { return m.Skeleton().m_AxesArray[m.Skeleton().m_Node[m.Node(bone)].m_AxesId].m_Length; };
    GiveFootGoalClip(*swing, leftFoot + Vector3f(footLength(rh::kLeftFoot), 0, 0), rightFoot + Vector3f(footLength(rh::kRightFoot), 0, 0));
    ASSERT_TRUE(swing->IsHumanMotion());
    root->QueryComponent<Transform>()->SetPosition(Vector3f(2, 0, 0));
    const auto worldOf = [&](int32_t bone) { return nodes[static_cast<size_t>(m.Node(bone))]->QueryComponent<Transform>()->GetPosition(); };
    const auto near = [](const Vector3f& a, const Vector3f& b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f; };
    const Vector3f rig(2, 0, 0);
    float missed[2][2] = {};   // [footIK][foot]: distance from the goal
    for (const bool footIK : {true, false})
    {
        ra::ControllerConstant* cc = BuildTwoStates(*controller, 1);
        cc->m_StateMachineArray[0]->m_StateConstantArray[0]->m_IKOnFeet = footIK;
        cc->m_LayerArray[0]->m_IKPass = false;
        animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
        animator->SetAvatar(avatar.get());
        animator->SetRuntimeAnimatorController(controller.get());
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        Frame(0.1);
        missed[footIK][0] = Magnitude(worldOf(rh::kLeftFoot) - (rig + leftFoot));
        missed[footIK][1] = Magnitude(worldOf(rh::kRightFoot) - (rig + rightFoot));
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    for (int foot = 0; foot < 2; ++foot)
    {
        EXPECT_GT(missed[0][foot], 0.3f) << "foot " << foot << " far from its goal without foot IK";
        EXPECT_LT(missed[1][foot], 1e-3f) << "foot " << foot;
        EXPECT_LT(missed[1][foot], missed[0][foot] / 4) << "foot " << foot;
    }
    // With the avatar's feet spacing the goals move out along their z (rotations identity here):
    // the left back, the right forward.
    {
        m.human->m_FeetSpacing = 0.05f;
        ra::ControllerConstant* spaced = BuildTwoStates(*controller, 1);
        spaced->m_StateMachineArray[0]->m_StateConstantArray[0]->m_IKOnFeet = true;
        spaced->m_LayerArray[0]->m_IKPass = false;
        animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
        animator->SetAvatar(avatar.get());
        animator->SetRuntimeAnimatorController(controller.get());
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        Frame(0.1);
        const Vector3f out(0, 0, 0.05f);
        EXPECT_LT(Magnitude(worldOf(rh::kLeftFoot) - (rig + leftFoot - out)), 1e-3f) << worldOf(rh::kLeftFoot).z;
        EXPECT_LT(Magnitude(worldOf(rh::kRightFoot) - (rig + rightFoot + out)), 1e-3f) << worldOf(rh::kRightFoot).z;
        DestroyObjectChecked(animator);
        animator = nullptr;
        m.human->m_FeetSpacing = 0;
    }

    // Scripts' goals: the left hand to a world point, in full or half, once per call.
    ra::ControllerConstant* cc = BuildTwoStates(*controller, 1);
    cc->m_StateMachineArray[0]->m_StateConstantArray[0]->m_IKOnFeet = false;
    animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
    animator->SetAvatar(avatar.get());
    animator->SetRuntimeAnimatorController(controller.get());
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    Frame(0.1);
    const Vector3f rest = worldOf(rh::kLeftHand);
    const Vector3f target = rest + Vector3f(0.06f, 0.05f, 0.04f);
    float weight = 1;
    Vector3f goal = target;
    int32_t calls = 0;
    const Vector3f footGoal = rig + leftFoot;
    std::function<void(Animator&, int32_t)> onIK = [&](Animator& a, int32_t layer) {
        EXPECT_EQ(layer, 0);
        ++calls;
        SetAnimatorIKGoal(a, 2, &goal, nullptr, &weight, nullptr);
        SetAnimatorIKGoal(a, 0, &footGoal, nullptr, &weight, nullptr);
    };
    s_OnAnimatorIK = &onIK;
    SetAnimatorMessageSender(&SendAnimatorMessageForTest);
    Frame(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(near(worldOf(rh::kLeftHand), target));
    EXPECT_TRUE(near(worldOf(rh::kLeftFoot), footGoal));
    weight = 0;
    Frame(0.1);
    EXPECT_TRUE(near(worldOf(rh::kLeftHand), rest)) << "weight 0 leaves the retargeted hand";
    weight = 1;
    goal = Vector3f(std::nanf(""), 0, 0);
    Frame(0.1);
    EXPECT_TRUE(near(worldOf(rh::kLeftHand), target)) << "a goal that is not finite keeps the last one";
    s_OnAnimatorIK = nullptr;
    Frame(0.1);
    EXPECT_TRUE(near(worldOf(rh::kLeftHand), rest)) << "weights are spent by the step that used them";
    SetAnimatorMessageSender(nullptr);
    DestroyObjectChecked(animator);
    animator = nullptr;
}

// With the feet correction a foot moves no faster than the body's root motion and its clip's
// foot speed, so a rig put somewhere else while it plays leaves its feet behind; when the
// animator plays its graph again (enabled again, its update mode changed, rebound) the next
// update places the feet on their goals, as the first one does.
TEST_F(AnimatorRuntimeFixture, FeetHeldByTheCorrectionArePlacedAgainWhenTheAnimatorPlaysAgain)
{
    namespace rh = rozezaz::human;
    rozezaz_test::Mannequin m;
    std::vector<GameObject*> nodes = MannequinNodes(m, root);
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(&m.Skeleton(), m.human->m_SkeletonPose.Get(), m.human->m_SkeletonPose.Get(), m.human,
                                                            nullptr, -1, rozezaz::math::xform(), m.alloc);
    ASSERT_NE(constant, nullptr);
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>());
    avatar->SetAvatarConstant(constant, 0);
    const Vector3f leftFoot(-0.1f, -0.6f, 0.1f), rightFoot(0.12f, -0.55f, -0.05f);
    const auto footLength = [&](int32_t bone) { return m.Skeleton().m_AxesArray[m.Skeleton().m_Node[m.Node(bone)].m_AxesId].m_Length; };
    GiveFootGoalClip(*swing, leftFoot + Vector3f(footLength(rh::kLeftFoot), 0, 0), rightFoot + Vector3f(footLength(rh::kRightFoot), 0, 0));
    ra::ControllerConstant* cc = BuildTwoStates(*controller, 1);
    cc->m_StateMachineArray[0]->m_StateConstantArray[0]->m_IKOnFeet = true;
    cc->m_LayerArray[0]->m_IKPass = false;
    Transform& rig = *root->QueryComponent<Transform>();
    rig.SetPosition(Vector3f(2, 0, 0));
    animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
    animator->SetAvatar(avatar.get());
    animator->SetFeetCorrection(true);
    animator->SetRuntimeAnimatorController(controller.get());
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    Frame(0.1);
    const auto leftOff = [&] { return Magnitude(nodes[static_cast<size_t>(m.Node(rh::kLeftFoot))]->QueryComponent<Transform>()->GetPosition() - (rig.GetPosition() + leftFoot)); };
    ASSERT_LT(leftOff(), 1e-3f) << "the first update places the feet";
    struct Case
    {
        const char* what;
        std::function<void(Animator&)> restart;
        bool placed;
    };
    const Case cases[] = {
        {"played on", [](Animator&) {}, false},
        {"enabled again", [](Animator& a) { a.SetEnabled(false), a.SetEnabled(true); }, true},
        {"update mode changed and back", [](Animator& a) { a.SetUpdateMode(kAnimatorUpdateUnscaledFrameTime), a.SetUpdateMode(kAnimatorUpdateFrameTime); }, true},
        {"rebound", [](Animator& a) { RebindAnimator(a); }, true},
    };
    for (const Case& c : cases)
    {
        // One metre along x: the held foot follows slowly and the leg reaches for it.
        rig.SetPosition(rig.GetPosition() + Vector3f(1, 0, 0));
        c.restart(*animator);
        Frame(0.1);
        if (c.placed)
            EXPECT_LT(leftOff(), 1e-3f) << c.what;
        else
            EXPECT_GT(leftOff(), 0.5f) << c.what;
        // Each case starts with the feet on their goals.
        RebindAnimator(*animator);
        Frame(0.1);
        ASSERT_LT(leftOff(), 1e-3f) << c.what;
    }
    DestroyObjectChecked(animator);
    animator = nullptr;
}

TEST_F(AnimatorRuntimeFixture, AControllerWithAClipIdPastItsClipListIsNotPlayed)
{
    // A clip id past the list; a machine with more motion sets than layers (nothing is sized by it).
    for (const bool motionSets : {false, true})
    {
        SCOPED_TRACE(motionSets ? "motion sets" : "clip id");
        if (motionSets)
        {
            TearDown();
            SetUp();
        }
        ra::ControllerConstant* c = BuildTwoStates(*controller, motionSets ? 1 : 5);
        if (motionSets)
            c->m_StateMachineArray[0]->m_MotionSetCount = 0x40000000u;
        controller->SetName("Broken");
        LogCapture log;
        MakeAnimator();
        Frame(0.25);
        Frame(0.25);
        EXPECT_TRUE(log.ExpectMessages({"The Animator Controller (Broken) you have used is not valid. Animations will not play"}));
        EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 0.0f, 1e-4f) << "nothing is evaluated";
        AnimatorStateQuery q;
        EXPECT_FALSE(GetAnimatorStateQuery(*animator, 0, q));
        // Its playable is not valid: 8 for every parameter, and a getter leaves false.
        bool go = true;
        EXPECT_EQ(animator->GetParameter(kAnimatorParameterTrigger, 7, &go), uint32_t(kParameterInvalidPlayable));
        EXPECT_FALSE(go);
        const float one = 1.0f;
        EXPECT_EQ(animator->SetParameter(kAnimatorParameterFloat, 8, &one), uint32_t(kParameterInvalidPlayable));
    }
}
// A controller without parameters has no value arrays, in its constant or its memory: it plays
// its states, and every parameter call answers that there is no such parameter.
TEST_F(AnimatorRuntimeFixture, AControllerWithoutParametersPlaysItsStates)
{
    ra::ControllerConstant* c = BuildTwoStates(*controller, 1);
    c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantCount = 0;
    c->m_Values = nullptr;
    c->m_DefaultValues = nullptr;
    LogCapture log;
    Animator& a = MakeAnimator();
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 45.0f, 0.05f);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    EXPECT_EQ(q.nameHash, 100u);
    float f = 1;
    EXPECT_EQ(a.SetParameter(kAnimatorParameterFloat, 7, &f), uint32_t(kParameterDoesNotExist));
    bool on = true;
    EXPECT_EQ(a.GetParameter(kAnimatorParameterTrigger, 7, &on), uint32_t(kParameterDoesNotExist));
    EXPECT_FALSE(on);
    EXPECT_TRUE(log.ExpectMessages({"Parameter 'Hash 7' does not exist."})) << "once a parameter and status";
}

TEST_F(AnimatorRuntimeFixture, TheControllerMemoryIsOneBlockAndARecordedOnePlaysBack)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    Frame(0.25);
    ASSERT_EQ(a.GetControllerPlayables().size(), 1u);
    AnimatorControllerPlayable& playable = *a.GetControllerPlayables()[0];
    const ra::ControllerMemory* memory = GetControllerMemory(playable);
    ASSERT_NE(memory, nullptr);
    const size_t size = GetControllerMemoryImageSize(playable);
    EXPECT_EQ(size, memory->BlobSize());
    const auto* block = reinterpret_cast<const uint8_t*>(memory);
    const auto* trigger = reinterpret_cast<const uint8_t*>(memory->m_Values->m_BoolValues.Get());
    EXPECT_TRUE(trigger > block && trigger < block + size) << "the parameters live in the one block";

    // Recorded at 0.25 s into the first state, as a copy of the image elsewhere.
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*memory, image, 0);
    std::unique_ptr<rozezaz::math::float4[]> recording(new rozezaz::math::float4[image.size() / 16 + 1]);
    std::memcpy(recording.get(), image.data(), image.size());
    const auto& recorded = *reinterpret_cast<const ra::ControllerMemory*>(recording.get());

    bool on = true;
    a.SetParameter(kAnimatorParameterTrigger, 7, &on);
    Frame(0.25);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    ASSERT_EQ(q.nameHash, 101u);

    ASSERT_TRUE(LoadControllerMemory(playable, recorded));
    EXPECT_TRUE(GetControllerMemory(playable)->m_InPlayback);
    for (int frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
        EXPECT_EQ(q.nameHash, 100u) << frame;
        EXPECT_NEAR(q.normalizedTime, 0.25f, 1e-6f) << "the state machines stay as recorded";
        Frame(0.25);
    }

    // A memory of another controller's shape is refused and changes nothing.
    rozezaz::memory::RozezazAllocator heap(kMemAnimation);
    ra::ControllerConstant other;
    ra::ControllerMemory* foreign = ra::CreateControllerMemory(other, heap);
    EXPECT_FALSE(LoadControllerMemory(playable, *foreign));
    EXPECT_EQ(GetControllerMemory(playable)->m_StateMachineCount, 1u);
    ra::DestroyControllerMemory(foreign, heap);
}

TEST_F(AnimatorRuntimeFixture, CrossFadesFindTheirLayerAndLeaveAPlayingStateAloneAtMinusInfinity)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    Frame(0.25);
    const float minusInfinity = -std::numeric_limits<float>::infinity();
    // The state playing, asked for on any layer at minus infinity: it plays on.
    EXPECT_TRUE(AnimatorCrossFade(a, 100, -1, minusInfinity, 0.0f, false));
    Frame(0.25);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    EXPECT_EQ(q.nameHash, 100u);
    EXPECT_NEAR(q.normalizedTime, 0.5f, 1e-5f) << "not restarted";
    // Another one, by its full path id: found on layer 0 and started.
    EXPECT_TRUE(AnimatorCrossFade(a, 201, -1, minusInfinity, 0.0f, false));
    Frame(0.25);
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    EXPECT_EQ(q.nameHash, 101u);
    EXPECT_LT(q.normalizedTime, 0.3f);
    // A layer the controller does not have, and a state no layer has.
    LogCapture log;
    EXPECT_FALSE(AnimatorCrossFade(a, 100, 3, 0.0f, 0.0f, false));
    EXPECT_FALSE(AnimatorCrossFade(a, 999, -1, 0.0f, 0.0f, false));
    EXPECT_TRUE(log.ExpectMessages({"Invalid Layer Index '3'", "Animator.GotoState: State could not be found", "Invalid Layer Index '-1'"}));
}

// A layer synchronised to the first layer's machine (its motion set 1) shows that machine's state,
// and a cross-fade asked of it is refused with a warning; asked of any layer, the owning layer
// takes it.
TEST_F(AnimatorRuntimeFixture, ASynchronisedLayerFollowsItsMachineAndRefusesACrossFade)
{
    ra::ControllerConstant* c = BuildTwoStates(*controller, 1);
    SecondLayer second;
    second.weight = 0.5f;
    AddSecondLayer(*controller, *c, second);
    rozezaz::memory::ChainedAllocator& blobs = controller->GetAllocator();
    ra::LayerConstant& synced = *c->m_LayerArray[1];
    synced.m_StateMachineIndex = 0;
    synced.m_StateMachineMotionSetIndex = 1;
    sm::StateMachineConstant& machine = *c->m_StateMachineArray[0];
    machine.m_MotionSetCount = 2;
    for (uint32_t i = 0; i < machine.m_StateConstantCount; ++i)
    {
        sm::StateConstant& state = *machine.m_StateConstantArray[i];
        int32_t* sets = blobs.ConstructArray<int32_t>(2, 16);
        sets[0] = sets[1] = 0;
        state.m_BlendTreeConstantIndexArray = sets;
        state.m_BlendTreeConstantIndexCount = 2;
    }
    controller->SetControllerConstant(c, 0);
    Animator& a = MakeAnimator();
    Frame(0.25);
    AnimatorStateQuery base, follower;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, base));
    ASSERT_TRUE(GetAnimatorStateQuery(a, 1, follower));
    EXPECT_EQ(follower.nameHash, 100u);
    EXPECT_EQ(follower.normalizedTime, base.normalizedTime);
    {
        LogCapture log;
        EXPECT_FALSE(AnimatorCrossFade(a, 201, 1, 0.0f, 0.0f, false));
        EXPECT_TRUE(log.ExpectMessages({"Calling Animator.GotoState on Synchronize layer"}));
    }
    Frame(0.25);
    ASSERT_TRUE(GetAnimatorStateQuery(a, 1, follower));
    EXPECT_EQ(follower.nameHash, 100u) << "the refused request changes nothing";
    EXPECT_TRUE(AnimatorCrossFade(a, 201, -1, 0.0f, 0.0f, false));
    Frame(0.25);
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, base));
    ASSERT_TRUE(GetAnimatorStateQuery(a, 1, follower));
    EXPECT_EQ(base.nameHash, 101u);
    EXPECT_EQ(follower.nameHash, 101u) << "the synchronised layer follows its machine";
}

// A synchronised layer plays the machine's states with its own motions (here a 2 s rise under the
// base's 1 s swing) at the machine's times, and with its timing flag set its weight times the
// states: 0.5 gives 0.5 × 1 s + 0.5 × 2 s = 1.5 s.
TEST_F(AnimatorRuntimeFixture, ASynchronisedLayerPosesItsOwnMotionsAndTimesTheStatesByItsWeight)
{
    std::unique_ptr<AnimationClip, Deleter> rise(CreateObjectFromCode<AnimationClip>());
    rise->GetPositionCurves().emplace_back();
    rise->GetPositionCurves().back().path = "Arm";
    AnimationCurveVec3& curve = rise->GetPositionCurves().back().curve;
    curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 2, 0)));
    curve.AddKey(AnimationCurveVec3::Keyframe(2.0f, Vector3f(0, 4, 0), Vector3f(0, 2, 0), Vector3f(0, 2, 0)));
    controller->SetAnimationClips({PPtr<AnimationClip>(swing.get()), PPtr<AnimationClip>(lift.get()), PPtr<AnimationClip>(rise.get())});
    struct Case
    {
        bool affectsTiming;
        float length;
    };
    for (const Case& c : {Case{true, 1.5f}, Case{false, 1.0f}})
    {
        SCOPED_TRACE(c.affectsTiming ? "affecting the timing" : "not affecting the timing");
        ra::ControllerConstant* constant = BuildTwoStates(*controller, 1);
        SecondLayer second;
        second.weight = 0.5f;
        AddSecondLayer(*controller, *constant, second);
        rozezaz::memory::ChainedAllocator& blobs = controller->GetAllocator();
        ra::LayerConstant& synced = *constant->m_LayerArray[1];
        synced.m_StateMachineIndex = 0;
        synced.m_StateMachineMotionSetIndex = 1;
        synced.m_SyncedLayerAffectsTiming = c.affectsTiming;
        sm::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
        machine.m_MotionSetCount = 2;
        // The first state rises in the synced set; the second has no motion there.
        sm::StateConstant& first = *machine.m_StateConstantArray[0];
        auto* tree = Blob<ra::BlendTreeConstant>(blobs);
        auto* leaf = Blob<ra::BlendTreeNodeConstant>(blobs);
        leaf->m_ClipID = 2;
        leaf->m_Duration = 1;
        BlobPointers(blobs, tree->m_NodeCount, tree->m_NodeArray, 1)[0] = leaf;
        ra::BlendTreeConstant* own = first.m_BlendTreeConstantArray[0].Get();
        OffsetPtr<ra::BlendTreeConstant>* trees = BlobPointers(blobs, first.m_BlendTreeCount, first.m_BlendTreeConstantArray, 2);
        trees[0] = own;
        trees[1] = tree;
        for (uint32_t i = 0; i < 2; ++i)
        {
            int32_t* sets = blobs.ConstructArray<int32_t>(2, 16);
            sets[0] = 0;
            sets[1] = i == 0 ? 1 : -1;
            machine.m_StateConstantArray[i]->m_BlendTreeConstantIndexArray = sets;
            machine.m_StateConstantArray[i]->m_BlendTreeConstantIndexCount = 2;
        }
        controller->SetControllerConstant(constant, 0);
        Animator& a = MakeAnimator();
        Frame(0.3);
        AnimatorStateQuery base, follower;
        ASSERT_TRUE(GetAnimatorStateQuery(a, 0, base));
        ASSERT_TRUE(GetAnimatorStateQuery(a, 1, follower));
        EXPECT_NEAR(base.length, c.length, 1e-5f);
        EXPECT_NEAR(base.normalizedTime, 0.3f / c.length, 1e-5f);
        EXPECT_EQ(follower.normalizedTime, base.normalizedTime);
        // The swing at t × 1 s turns the arm; the synced layer at half weight lays the rise at
        // t × 2 s (y = 2 × seconds) over the arm's own 5, and leaves the rotation to the base.
        const float t = 0.3f / c.length;
        EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 90.0f * t, 0.05f);
        EXPECT_NEAR(Arm().GetLocalPosition().y, 0.5f * 5.0f + 0.5f * (2.0f * 2.0f * t), 1e-4f);
        // The synced layer's state mixer holds its own clip.
        Playable* layers = a.GetControllerPlayable()->GetInput(0);
        auto* port = static_cast<AnimationClipPlayable*>(layers->GetInput(1)->GetInput(0)->GetInput(0));
        EXPECT_EQ(port->GetClip(), rise.get());
        if (c.affectsTiming)
        {
            // At weight 1 the synced layer times the state alone.
            SetAnimatorLayerWeight(a, 1, 1.0f);
            Frame(0.1);
            ASSERT_TRUE(GetAnimatorStateQuery(a, 0, base));
            EXPECT_NEAR(base.length, 2.0f, 1e-5f);
            EXPECT_NEAR(Arm().GetLocalPosition().y, 2.0f * 2.0f * base.normalizedTime, 1e-4f);
        }
        // In the second state the synced layer has nothing to play: it weighs 0 and the arm keeps its own 5.
        bool on = true;
        a.SetParameter(kAnimatorParameterTrigger, 7, &on);
        Frame(0.1);
        ASSERT_TRUE(GetAnimatorStateQuery(a, 0, base));
        EXPECT_EQ(base.nameHash, 101u);
        Frame(0.1);
        ASSERT_TRUE(GetAnimatorStateQuery(a, 0, base));
        EXPECT_NEAR(base.length, 1.0f, 1e-6f) << "no synced motion: the base's lift times the state";
        EXPECT_NEAR(Arm().GetLocalPosition().y, 2.0f * base.normalizedTime, 1e-4f) << "the base's lift alone";
        TearDown();
        SetUp();
        controller->SetAnimationClips({PPtr<AnimationClip>(swing.get()), PPtr<AnimationClip>(lift.get()), PPtr<AnimationClip>(rise.get())});
    }
}

TEST_F(AnimatorRuntimeFixture, LayerWeightsStayWithinZeroAndOneAndAMissingLayerIsWarned)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    Frame(0.1);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}, {inf, 0.0f}};
    for (const auto& [in, out] : cases)
    {
        SetAnimatorLayerWeight(a, 0, in);
        EXPECT_EQ(GetAnimatorLayerWeight(a, 0), out) << in;
    }
    LogCapture log;
    SetAnimatorLayerWeight(a, 1, 0.5f);
    EXPECT_EQ(GetAnimatorLayerWeight(a, 1), 0.0f);
    EXPECT_TRUE(log.ExpectMessages({"Invalid Layer Index '1'"}));
    // A rebind drops the bindings; the next pass makes them again and poses as before.
    Frame(0.15);
    const float before = ZDegrees(Arm().GetLocalRotation());
    RebindAnimator(a);
    EXPECT_EQ(a.EvaluationData(), nullptr);
    Frame(0.0);
    EXPECT_NE(a.EvaluationData(), nullptr);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), before, 0.05f);
}

// Behaviour messages through an animator: behaviours stand in as script components
// whose instance has no script class (used as listed, not copied); the invoker records.
struct BehaviourCallRecord
{
    std::vector<std::string> calls;
    std::function<void(const StateMachineBehaviourCall&)> onCall;
    BehaviourInvokeResult answer = kBehaviourInvoked;
};
BehaviourCallRecord* g_BehaviourCalls = nullptr;

BehaviourInvokeResult RecordBehaviourCall(const StateMachineBehaviourCall& call)
{
    BehaviourCallRecord& r = *g_BehaviourCalls;
    const std::string line = std::string(call.method) + (call.stateMessage ? " state " + std::to_string(call.state->m_Name) : " machine " + std::to_string(call.stateMachinePathHash)) +
           " layer " + std::to_string(call.layer);
    r.calls.push_back(line);
    if (r.onCall)
        r.onCall(call);
    return r.answer;
}

StateKey BehaviourKey(uint32_t id, int32_t layer)
{
    StateKey k;
    k.m_StateID = id;
    k.m_LayerIndex = layer;
    return k;
}

struct AnimatorBehaviourFixture : AnimatorRuntimeFixture
{
    void SetUp() override
    {
        AnimatorRuntimeFixture::SetUp();
        g_BehaviourCalls = &record;
        SetStateMachineBehaviourInvoker(&RecordBehaviourCall);
    }
    void TearDown() override
    {
        SetStateMachineBehaviourInvoker(nullptr);
        g_BehaviourCalls = nullptr;
        for (MonoBehaviour* b : behaviours)
            if (FindObjectByInstanceID(ids[b]))
                DestroyObject(b);
        behaviours.clear();
        AnimatorRuntimeFixture::TearDown();
    }
    MonoBehaviour* MakeBehaviour()
    {
        MonoBehaviour* b = CreateObjectFromCode<MonoBehaviour>();
        b->SetEnabled(true);
        b->SetCachedScriptingObject(instance.Get());
        behaviours.push_back(b);
        ids[b] = b->GetInstanceID();
        return b;
    }
    // Ranges as the builder writes them: by full path id, then layer.
    void Describe(std::vector<std::pair<StateKey, std::vector<uint32_t>>> ranges)
    {
        std::vector<PPtr<MonoBehaviour>> list;
        for (MonoBehaviour* b : behaviours)
            list.push_back(PPtr<MonoBehaviour>(b));
        StateMachineBehaviourVectorDescription d;
        for (const auto& [key, indices] : ranges)
        {
            StateRange r;
            r.m_StartIndex = static_cast<uint32_t>(d.m_StateMachineBehaviourIndices.size());
            r.m_Count = static_cast<uint32_t>(indices.size());
            d.m_StateMachineBehaviourRanges.pairs.push_back({key, r});
            d.m_StateMachineBehaviourIndices.insert(d.m_StateMachineBehaviourIndices.end(), indices.begin(), indices.end());
        }
        controller->SetStateMachineBehaviours(list, d);
    }
    BehaviourCallRecord record;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> instance{new OrvanEngine::ScriptObject()};
    std::vector<MonoBehaviour*> behaviours;
    std::map<MonoBehaviour*, InstanceID> ids;
};

TEST(StateMachineBehaviourRanges, AKeyFindsItsOwnRangeByPathThenLayer)
{
    StateMachineBehaviourVectorDescription d;
    const std::pair<StateKey, StateRange> ranges[] = {
        {BehaviourKey(5, 0), StateRange{0, 1}}, {BehaviourKey(5, 1), StateRange{1, 2}}, {BehaviourKey(9, -1), StateRange{3, 1}}, {BehaviourKey(0xF0000000u, 0), StateRange{4, 3}}};
    d.m_StateMachineBehaviourRanges.pairs.assign(std::begin(ranges), std::end(ranges));
    struct Case
    {
        uint32_t id;
        int32_t layer;
        uint32_t first, count;
    };
    // Two layers of one path reach two ranges; ids compare unsigned, layers signed; a key between ranges finds none.
    const Case cases[] = {{5, 0, 0, 1}, {5, 1, 1, 2}, {5, 2, 0, 0}, {9, -1, 3, 1}, {9, 0, 0, 0}, {0xF0000000u, 0, 4, 3}, {7, 0, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        const BehaviourRange r = FindBehaviourRange(d, c.id, c.layer);
        EXPECT_EQ(r.first, c.first) << c.id << " " << c.layer;
        EXPECT_EQ(r.count, c.count) << c.id << " " << c.layer;
    }
}

TEST(StateMachineBehaviourRanges, EveryMessageBitNamesItsMethodAndNoOtherValueDoes)
{
    const std::pair<uint32_t, const char*> names[] = {{1, "OnStateEnter"}, {2, "OnStateExit"}, {4, "OnStateUpdate"}, {8, "OnStateMove"},
                                                      {16, "OnStateIK"}, {32, "OnStateMachineEnter"}, {64, "OnStateMachineExit"}};
    for (const auto& [bit, name] : names)
        EXPECT_STREQ(StateMachineMessageMethod(bit), name);
    for (uint32_t other : {0u, 3u, 128u, 255u})
        EXPECT_EQ(StateMachineMessageMethod(other), nullptr);
}

TEST_F(AnimatorBehaviourFixture, StatesTellTheirBehavioursEnteringUpdatesMovesAndLeavingInOrder)
{
    BuildTwoStates(*controller, 1);
    MakeBehaviour();
    MakeBehaviour();
    MonoBehaviour* off = MakeBehaviour();
    off->SetEnabled(false);
    // Index 7 is past the behaviour list: skipped.
    Describe({{BehaviourKey(200, 0), {0, 2, 7}}, {BehaviourKey(201, 0), {1}}, {BehaviourKey(201, 1), {0}}});
    Animator& a = MakeAnimator();
    Frame(0.25);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"OnStateEnter state 100 layer 0", "OnStateMove state 100 layer 0"}));
    record.calls.clear();
    Frame(0.25);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"OnStateUpdate state 100 layer 0", "OnStateMove state 100 layer 0"}));
    record.calls.clear();
    // The transition of duration 0 leaves the first state and enters the second in one update;
    // the second state's range on layer 1 is never reached from layer 0.
    bool on = true;
    a.SetParameter(kAnimatorParameterTrigger, 7, &on);
    Frame(0.25);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"OnStateExit state 100 layer 0", "OnStateEnter state 101 layer 0", "OnStateMove state 100 layer 0",
                                                      "OnStateMove state 101 layer 0"}));
}

TEST_F(AnimatorBehaviourFixture, TheStateAStateMessageCarriesIsTheOneBeingPlayed)
{
    BuildTwoStates(*controller, 1);
    MakeBehaviour();
    Describe({{BehaviourKey(200, 0), {0}}});
    std::vector<OrvanEngine::AnimatorStateInfo> seen;
    record.onCall = [&](const StateMachineBehaviourCall& call) {
        if (call.message == 4)
            seen.push_back(*call.state);
    };
    MakeAnimator();
    Frame(0.25);
    Frame(0.5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].m_Name, 100);
    EXPECT_EQ(seen[0].m_FullPath, 200);
    EXPECT_NEAR(seen[0].m_NormalizedTime, 0.75f, 1e-5f);
    EXPECT_NEAR(seen[0].m_Length, 1.0f, 1e-6f);
    EXPECT_EQ(seen[0].m_Loop, 1);
}

// Two animators on one controller: the first one's behaviour destroys the other in its first
// message. The other hears nothing more that pass (no message, no root motion): the pass finds
// each animator again once anything was destroyed.
std::vector<Animator*>* s_MovedAnimators = nullptr;
bool RecordAnimatorMove(Animator& animator, const char* message, int32_t)
{
    if (s_MovedAnimators && std::string(message) == "OnAnimatorMove")
        s_MovedAnimators->push_back(&animator);
    return false;
}

TEST_F(AnimatorBehaviourFixture, ABehaviourDestroyingAnotherAnimatorLeavesItOutOfThePass)
{
    std::vector<Animator*> moved;
    s_MovedAnimators = &moved;
    SetAnimatorMessageSender(&RecordAnimatorMove);
    BuildTwoStates(*controller, 1);
    MakeBehaviour();
    Describe({{BehaviourKey(200, 0), {0}}});
    const char* const components[] = {"Transform", nullptr};
    GameObject* second = CreateGameObjectWithComponents("Second", components);
    auto* other = static_cast<Animator*>(AddComponent(*second, ClassID(Animator)));
    other->SetRuntimeAnimatorController(controller.get());
    other->SetEnabled(false);
    other->SetEnabled(true);
    MakeAnimator();
    Animator* first = nullptr;
    Animator* gone = nullptr;
    int32_t heardAfter = 0;
    record.onCall = [&](const StateMachineBehaviourCall& call) {
        if (!first)
        {
            first = call.animator;
            gone = first == animator ? other : animator;
            DestroyObjectChecked(gone);
            return;
        }
        if (call.animator == gone)
            ++heardAfter;
    };
    Frame(0.25);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(heardAfter, 0);
    EXPECT_EQ(moved, (std::vector<Animator*>{first})) << "only the animator left moves";
    if (gone == animator)
        animator = first;
    Frame(0.25);
    EXPECT_EQ(heardAfter, 0);
    SetAnimatorMessageSender(nullptr);
    s_MovedAnimators = nullptr;
    DestroyGameObjectHierarchy(*second);
}

TEST_F(AnimatorBehaviourFixture, ABehaviourDestroyingItsAnimatorStopsTheMessagesAfterIt)
{
    BuildTwoStates(*controller, 1);
    MakeBehaviour();
    MakeBehaviour();
    Describe({{BehaviourKey(200, 0), {0, 1}}});
    record.onCall = [&](const StateMachineBehaviourCall& call) {
        if (call.message == 1)
            DestroyObjectChecked(call.animator);
    };
    MakeAnimator();
    Frame(0.25);
    animator = nullptr;
    EXPECT_EQ(record.calls, (std::vector<std::string>{"OnStateEnter state 100 layer 0"})) << "neither the second behaviour nor the move message";
}

// The dispatch alone, over a sender of fixed answers.
struct FixedBehaviourSender final : IStateMachineBehaviourSender
{
    bool IsValid() const override { return valid; }
    bool HasBehaviourInstances() const override { return !instances.empty(); }
    const std::vector<InstanceID>& GetBehaviourInstances() const override { return instances; }
    const StateMachineBehaviourVectorDescription& GetBehaviourDescription() const override { return description; }
    Animator* GetAnimator() const override { return nullptr; }
    AnimatorControllerPlayable* GetPlayable() const override { return nullptr; }
    bool valid = true;
    std::vector<InstanceID> instances;
    StateMachineBehaviourVectorDescription description;
};

TEST_F(AnimatorBehaviourFixture, AnUnknownMessageIsWarnedForEachBehaviourAndCallsNothing)
{
    FixedBehaviourSender sender;
    sender.instances = {MakeBehaviour()->GetInstanceID(), MakeBehaviour()->GetInstanceID()};
    sender.description.m_StateMachineBehaviourRanges.pairs.push_back({BehaviourKey(42, 0), StateRange{0, 2}});
    sender.description.m_StateMachineBehaviourIndices = {0, 1};
    OrvanEngine::AnimatorStateInfo info;
    {
        LogCapture log;
        EXPECT_FALSE(DispatchBehaviourMessage(sender, 42, 0, 3, true, &info, 0));
        EXPECT_FALSE(DispatchBehaviourMessage(sender, 42, 0, 255, true, &info, 0));
        EXPECT_TRUE(log.ExpectMessages({"Unknow Message ID: 3", "Unknow Message ID: 3", "Unknow Message ID: ff", "Unknow Message ID: ff"}));
    }
    EXPECT_TRUE(record.calls.empty());
    // True when one call ended without an exception; false when every one threw.
    EXPECT_TRUE(DispatchBehaviourMessage(sender, 42, 0, 32, false, nullptr, 42));
    record.answer = kBehaviourThrew;
    EXPECT_FALSE(DispatchBehaviourMessage(sender, 42, 0, 32, false, nullptr, 42));
    EXPECT_EQ(record.calls.size(), 4u);
    EXPECT_EQ(record.calls[0], "OnStateMachineEnter machine 42 layer 0");
    // A sender gone before the first call calls nothing.
    sender.valid = false;
    record.calls.clear();
    EXPECT_FALSE(DispatchBehaviourMessage(sender, 42, 0, 1, true, &info, 0));
    EXPECT_TRUE(record.calls.empty());
}

// Once bound, an animator's frames take nothing from the heap: state machines, a transition
// by trigger, sampling, blending and the transform writes all live in what binding made or in
// the temporary allocators.
TEST_F(AnimatorRuntimeFixture, BoundFramesAllocateNothingOnTheHeap)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeAnimator();
    bool on = true;
    for (int i = 0; i < 4; ++i)
        Frame(0.1);
    ASSERT_EQ(a.SetParameter(kAnimatorParameterTrigger, 7, &on), uint32_t(kParameterSucceeded));
    Frame(0.1);
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
    for (int i = 0; i < 100; ++i)
    {
        if (i == 50)
            a.SetParameter(kAnimatorParameterTrigger, 7, &on);
        Frame(0.1);
    }
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount() - before, 0u);
    AnimatorStateQuery q;
    ASSERT_TRUE(GetAnimatorStateQuery(a, 0, q));
    EXPECT_EQ(q.nameHash, 101u) << "the frames ran the machine";
}
// A job chained on the animator's fence (as a skinned renderer's matrix job is) reads the pose
// late: the next pass and the animator's destroy wait for it, so it reads the pose it was given.
struct SlowPoseReader
{
    Transform* arm = nullptr;
    std::atomic<bool> done{false};
    float seenZ = 0;
};
void ReadPoseLate(void* data)
{
    auto& r = *static_cast<SlowPoseReader*>(data);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    r.seenZ = r.arm->GetLocalRotation().z;
    r.done = true;
}

TEST_F(AnimatorRuntimeFixture, AJobOnTheAnimatorsFenceEndsBeforeItsPoseIsWrittenOrItGoes)
{
    CreateJobSystem(2);   // workers on any machine: the job must race the pose write
    BuildTwoStates(*controller, 1);
    for (const bool destroy : {false, true})
    {
        Animator& a = MakeAnimator();
        Frame(0.1);
        Transform* bone = arm->QueryComponent<Transform>();
        const float before = bone->GetLocalRotation().z;
        SlowPoseReader reader;
        reader.arm = bone;
        JobFence job;
        ScheduleJobDepends(job, &ReadPoseLate, &reader, a.GetJobFence());
        a.GetJobFence() = job;
        if (destroy)
        {
            DestroyObjectChecked(animator);
            animator = nullptr;
        }
        else
            Frame(0.1);
        EXPECT_TRUE(reader.done) << (destroy ? "the destroy" : "the pass") << " did not wait";
        WaitForFence(job);
        EXPECT_EQ(reader.seenZ, before) << "the job read a pose written after it was given";
        if (!destroy)
        {
            EXPECT_NE(bone->GetLocalRotation().z, before) << "the pass wrote the next pose";
            DestroyObjectChecked(animator);
            animator = nullptr;
        }
    }
    DestroyJobSystem();
}

// A graph script code builds of clip playables under a mixer, played on an animator without a
// controller: the clips move on by the frames' time and are sampled by the animator's binding.
struct AnimationGraphFixture : AnimatorRuntimeFixture
{
    Animator& MakeGraphAnimator()
    {
        animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        swingNode = new AnimationClipPlayable(false);
        swingNode->SetClip(swing.get());
        liftNode = new AnimationClipPlayable(false);
        liftNode->SetClip(lift.get());
        mixer = new AnimationMixerPlayable(2);
        EXPECT_TRUE(ConnectPlayables(swingNode, mixer, 0, 0));
        EXPECT_TRUE(ConnectPlayables(liftNode, mixer, 0, 1));
        return *animator;
    }
    AnimationClipPlayable* swingNode = nullptr;
    AnimationClipPlayable* liftNode = nullptr;
    AnimationMixerPlayable* mixer = nullptr;
};

// The swing turns the arm about z (0 -> 90 degrees in 1 s), the lift raises it (y 0 -> 2) and
// holds it turned 90 degrees about y; the arm's own pose is y 5, no turn. A channel the weights
// cover by less than 1 takes the rest from that pose; one input at exactly 1 is that input alone.
TEST_F(AnimationGraphFixture, AMixerBlendsItsClipsByWeightAndTheRigsOwnPoseFillsTheRest)
{
    const float h = std::sqrt(0.5f);
    const auto turnZ = [](float degrees) {
        const float r = degrees * 0.5f / 57.29578f;
        return Quaternionf(0, 0, std::sin(r), std::cos(r));
    };
    const auto nlerp = [](Quaternionf a, float wa, Quaternionf b, float wb) {
        Quaternionf q(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb);
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return Quaternionf(q.x / n, q.y / n, q.z / n, q.w / n);
    };
    const Quaternionf none(0, 0, 0, 1), upright(0, h, 0, h);
    struct Case
    {
        const char* name;
        float swingWeight, liftWeight;
        Quaternionf rotation;
        float y;
    };
    const Case cases[] = {
        {"the swing alone at 1", 1.0f, 0.0f, turnZ(22.5f), 5.0f},
        {"the swing alone at 0.999", 0.999f, 0.0f, nlerp(turnZ(22.5f), 0.999f, none, 0.001f), 5.0f},
        {"half of each", 0.5f, 0.5f, nlerp(turnZ(22.5f), 0.5f, upright, 0.5f), 0.5f * 0.5f + 0.5f * 5.0f},
        {"a sum above 1 is not divided", 1.0f, 1.0f, nlerp(turnZ(22.5f), 1.0f, upright, 1.0f), 0.5f},
        {"nothing weighed", 0.0f, 0.0f, none, 5.0f},
        {"an infinite weight counts as none", 0.0f, std::numeric_limits<float>::infinity(), none, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animator& a = MakeGraphAnimator();
        SetPlayableInputWeight(mixer, 0, c.swingWeight);
        SetPlayableInputWeight(mixer, 1, c.liftWeight);
        a.PlayGraph(mixer);
        EXPECT_EQ(a.GetControllerPlayable(), mixer);
        EXPECT_TRUE(mixer->GetPermissions() & kPlayableCannotBeDestroyed) << "the animator keeps the graph";
        Frame(0.25);
        // A clip at weight 0 is not reached, so not moved on.
        EXPECT_NEAR(swingNode->GetTime(), c.swingWeight > 0.0f ? 0.25 : 0.0, 1e-9);
        const Quaternionf r = Arm().GetLocalRotation();
        const float dot = std::fabs(r.x * c.rotation.x + r.y * c.rotation.y + r.z * c.rotation.z + r.w * c.rotation.w);
        EXPECT_NEAR(dot, 1.0f, 1e-5f) << r.x << " " << r.y << " " << r.z << " " << r.w;
        EXPECT_NEAR(Arm().GetLocalPosition().y, c.y, 1e-4f);
        TearDown();
        SetUp();
    }
}

// The graph's nodes in the walks: a generic node between the mixer and a clip passes its input
// through (its own weight ignored), a paused clip stands, a clip prepared twice in a frame moves
// on once, and a cleared mixer port leaves the rest to the rig's own pose.
TEST_F(AnimationGraphFixture, PassThroughNodesPausedClipsAndAFramePreparedTwice)
{
    Animator& a = MakeGraphAnimator();
    DisconnectPlayableInput(mixer, 0);
    auto* passThrough = new Playable(kPlayableKindGenericMixer);
    ASSERT_TRUE(ConnectPlayables(swingNode, passThrough, 0, -1));
    SetPlayableInputWeight(passThrough, 0, 0.25f);
    ASSERT_TRUE(ConnectPlayables(passThrough, mixer, 0, 0));
    SetPlayableInputWeight(mixer, 0, 1.0f);
    SetPlayableInputWeight(mixer, 1, 0.0f);
    EXPECT_EQ(FindAnimationInput(mixer, 0), swingNode);
    EXPECT_TRUE(HasAnimationTopologyChanged(*mixer)) << "a connection made from outside";
    a.PlayGraph(mixer);
    Frame(0.25);
    EXPECT_FALSE(HasAnimationTopologyChanged(*mixer)) << "cleared by the evaluation's first walk";
    // The pass-through node's 0.25 does not count: the swing at weight 1 is the pose.
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);

    swingNode->SetPlayState(0);
    Frame(0.25);
    EXPECT_NEAR(swingNode->GetTime(), 0.25, 1e-9);
    swingNode->SetPlayState(1);
    PlayableFrameData frame;
    frame.updateCount = 1000;
    frame.previousTime = 1.0;
    frame.time = 1.5;
    swingNode->PrepareFrame(frame);
    swingNode->PrepareFrame(frame);
    EXPECT_NEAR(swingNode->GetTime(), 0.75, 1e-9) << "a frame counted once";
    EXPECT_NEAR(swingNode->GetPreviousTime(), 0.25, 1e-9);

    // A clip playable without a clip writes nothing: the arm keeps the pose it had when the
    // graph's clips (the lift's alone now) were bound again.
    swingNode->SetClip(nullptr);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    EXPECT_NEAR(Arm().GetLocalPosition().y, 5.0f, 1e-5f);
}

// A graph's clips fire the events of the range each moved over since the last state pass: the
// first range takes an event at its start, a paused clip fires nothing again, a time a script
// sets is a jump, a looping clip's range crosses its end, and a clip at weight 0 fires nothing.
TEST_F(AnimationGraphFixture, ClipsFireTheEventsOfTheRangesTheyMovedOver)
{
    AnimationEvent start, half, early;
    start.time = 0.0f, start.functionName = "Start";
    half.time = 0.5f, half.functionName = "Half";
    early.time = 0.1f, early.functionName = "Lift";
    swing->GetEvents() = {start, half};
    lift->GetEvents() = {early};
    std::vector<std::string> fired;
    s_AnimatorEvents = &fired;
    SetAnimationEventSender(&RecordAnimatorEvent);
    Animator& a = MakeGraphAnimator();
    SetPlayableInputWeight(mixer, 0, 1.0f);
    SetPlayableInputWeight(mixer, 1, 0.0f);
    a.PlayGraph(mixer);
    using Names = std::vector<std::string>;
    const auto frame = [&](double delta) {
        fired.clear();
        Frame(delta);
        return fired;
    };
    EXPECT_EQ(frame(0.25), (Names{"Start"}));
    EXPECT_EQ(frame(0.25), (Names{"Half"})) << "an event on the range's end";
    swingNode->SetPlayState(0);
    EXPECT_EQ(frame(0.25), Names{}) << "paused";
    swingNode->SetPlayState(1);
    EXPECT_EQ(frame(0.25), Names{});
    swingNode->SetTime(0.0);
    EXPECT_EQ(frame(0.0), Names{}) << "the jump back plays nothing";
    EXPECT_EQ(frame(0.5), (Names{"Half"})) << "not its first range: the start's event stays behind";
    swing->SetWrapMode(2);
    EXPECT_EQ(frame(1.0), (Names{"Start", "Half"})) << "0.5 to 1.5 over the loop's end";
    // Both at weight 0.5: the lift's first range takes its event too.
    SetPlayableInputWeight(mixer, 0, 0.5f);
    SetPlayableInputWeight(mixer, 1, 0.5f);
    EXPECT_EQ(frame(0.25), (Names{"Lift"}));
    SetAnimationEventSender(nullptr);
    s_AnimatorEvents = nullptr;
}

// Float properties and object references through a graph: a mixer blends each float by its ports'
// weights (a sum below 1 leans towards the value held at binding), the heaviest input's object key
// wins (the first on a tie), and with nothing weighed the float returns to that value and no object is written.
TEST_F(AnimationGraphFixture, AMixerBlendsFloatValuesAndTheHeaviestClipsObjectKeyWins)
{
    GlowBinding glow;
    FaceBinding faces;
    GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Transform), 24, &glow);
    GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Transform), 26, &faces);
    struct Case
    {
        const char* name;
        float swingWeight, liftWeight;
        float glow;
        int32_t face;   // 0: none written
    };
    // At 0.25 s the swing's glow is 0.25 and its face 11; the lift's glow 2 and face 21. At binding the glow is 0.2.
    const Case cases[] = {
        {"the swing alone", 1.0f, 0.0f, 0.25f, 11},
        {"three quarters, the swing heavier", 0.5f, 0.25f, 0.5f * 0.25f + 0.25f * 2.0f + 0.25f * 0.2f, 11},
        {"the lift heavier", 0.25f, 0.75f, 0.25f * 0.25f + 0.75f * 2.0f, 21},
        {"a tie: the first input's key", 0.5f, 0.5f, 0.5f * 0.25f + 0.5f * 2.0f, 11},
        {"nothing weighed", 0.0f, 0.0f, 0.2f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AddFloatCurve(*swing, "Arm", ClassID(Transform), "m_Glow", {{0, 0}, {1, 1}});
        AddFloatCurve(*lift, "Arm", ClassID(Transform), "m_Glow", {{0, 2}, {1, 2}});
        AddFaceCurve(*swing, {{0, 11}, {0.5f, 12}});
        AddFaceCurve(*lift, {{0, 21}});
        glow.value = 0.2f;
        faces.written.clear();
        Animator& a = MakeGraphAnimator();
        SetPlayableInputWeight(mixer, 0, c.swingWeight);
        SetPlayableInputWeight(mixer, 1, c.liftWeight);
        a.PlayGraph(mixer);
        Frame(0.25);
        EXPECT_NEAR(glow.value, c.glow, 1e-5f);
        if (c.face)
        {
            ASSERT_FALSE(faces.written.empty());
            EXPECT_EQ(faces.written.back(), c.face);
        }
        else
            EXPECT_TRUE(faces.written.empty());
        TearDown();
        SetUp();
    }
    GetGenericAnimationBindingCache().UnregisterBinding(ClassID(Transform), 24);
    GetGenericAnimationBindingCache().UnregisterBinding(ClassID(Transform), 26);
}

// Root motion through a graph: each clip's motion over its range, by its weight in the graph (the
// weight no clip's motion fills is no motion); a paused clip and a jump a script makes move nothing.
TEST_F(AnimationGraphFixture, TheClipsRootMotionMovesTheAnimatorByTheirWeights)
{
    GiveMuscleClip(*swing);
    Animator& a = MakeGraphAnimator();
    a.SetApplyRootMotion(true);
    SetPlayableInputWeight(mixer, 0, 0.5f);
    SetPlayableInputWeight(mixer, 1, 0.5f);
    a.PlayGraph(mixer);
    Transform& rig = *root->QueryComponent<Transform>();
    Frame(0.25);
    EXPECT_NEAR(rig.GetPosition().x, 0.125f, 1e-4f) << "half of the swing's quarter metre";
    SetPlayableInputWeight(mixer, 0, 1.0f);
    SetPlayableInputWeight(mixer, 1, 0.0f);
    Frame(0.5);
    EXPECT_NEAR(rig.GetPosition().x, 0.625f, 1e-4f);
    swingNode->SetPlayState(0);
    Frame(0.25);
    EXPECT_NEAR(rig.GetPosition().x, 0.625f, 1e-4f) << "paused";
    swingNode->SetPlayState(1);
    swingNode->SetTime(0.0);
    Frame(0.0);
    EXPECT_NEAR(rig.GetPosition().x, 0.625f, 1e-4f) << "the jump";
    Frame(1.0);
    EXPECT_NEAR(rig.GetPosition().x, 1.625f, 1e-4f) << "a whole loop";
    EXPECT_NEAR(rig.GetPosition().y, 0.0f, 1e-4f) << "the rig's own curve is not written while root motion moves it";

    // Under a layer mixer only the first layer's clips move the rig. The graph played before lets
    // its clips go first: the animator destroys a graph it lets go, inputs and all.
    Playable* played = mixer;
    mixer = nullptr;
    for (const int32_t swingLayer : {1, 0})
    {
        SCOPED_TRACE(swingLayer);
        DisconnectPlayableInput(played, 0);
        DisconnectPlayableInput(played, 1);
        auto* layers = new AnimationLayerMixerPlayable(2);
        ASSERT_TRUE(ConnectPlayables(swingNode, layers, 0, swingLayer));
        ASSERT_TRUE(ConnectPlayables(liftNode, layers, 0, 1 - swingLayer));
        a.PlayGraph(layers);
        played = layers;
        rig.SetPosition(Vector3f(0, 0, 0));
        Frame(0.25);
        EXPECT_NEAR(rig.GetPosition().x, swingLayer == 0 ? 0.25f : 0.0f, 1e-4f);
    }
}

// A layer mixer over the swing (layer 0) and the lift (layer 1, weight A): overriding, each value
// the lift writes goes A of the way from what is below (the rig's own y 5 where layer 0 wrote
// nothing); additive, the layer's clip gives its change from its own start, added A times: the
// lift's rise of 0.5 (its turn holds one value: none), or the tilt's (MakeTilt) rise of 0.25 and
// turn of 15 degrees about y, scaled towards none; a mixer below the additive layer fills no
// defaults (at 0.5 the tilt's rise is halved, its turn made unit again whole). The layer's object
// key counts only above A = 0.5; one layer alone is that layer whatever its port's weight.
TEST_F(AnimationGraphFixture, ALayerMixerLaysEachLayerOverTheOnesBelow)
{
    FaceBinding faces;
    GetGenericAnimationBindingCache().RegisterCustomBinding(ClassID(Transform), 26, &faces);
    const float h = std::sqrt(0.5f);
    const auto turnZ = [](float degrees) {
        const float r = degrees * 0.5f / 57.29578f;
        return Quaternionf(0, 0, std::sin(r), std::cos(r));
    };
    const auto nlerp = [](Quaternionf a, float wa, Quaternionf b, float wb) {
        Quaternionf q(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb);
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return Quaternionf(q.x / n, q.y / n, q.z / n, q.w / n);
    };
    const Quaternionf upright(0, h, 0, h);
    const Quaternionf swung = turnZ(22.5f);
    // The tilt's 15 degrees about y at 0.25 s, its axis part scaled by A.
    const auto tiltTurn = [](float a) {
        const float r = 7.5f / 57.29578f;
        const float y = a * std::sin(r), w = std::cos(r), n = std::sqrt(y * y + w * w);
        return Quaternionf(0, y / n, 0, w / n);
    };
    struct Case
    {
        const char* name;
        float liftWeight;
        bool additive;
        Quaternionf rotation;
        float y;
        int32_t face;
        bool tilt = false;
        float below = 0;   // above 0: the layer's clip under a mixer port of this weight
    };
    const Case cases[] = {
        {"overriding at 0.5", 0.5f, false, nlerp(swung, 0.5f, upright, 0.5f), 5.0f + 0.5f * (0.5f - 5.0f), 11},
        {"overriding at 1", 1.0f, false, upright, 0.5f, 21},
        {"additive at 0.5", 0.5f, true, swung, 5.0f + 0.5f * 0.5f, 11},
        {"additive at 1", 1.0f, true, swung, 5.5f, 21},
        {"the tilt additive at 0.5", 0.5f, true, swung * tiltTurn(0.5f), 5.0f + 0.5f * 0.25f, 11, true},
        {"the tilt additive at 1", 1.0f, true, swung * tiltTurn(1.0f), 5.25f, 21, true},
        {"the tilt additive under a mixer at 0.5", 1.0f, true, swung * tiltTurn(1.0f), 5.0f + 0.5f * 0.25f, 21, true, 0.5f},
        {"the lift at 0", 0.0f, false, swung, 5.0f, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AnimationClip, Deleter> tilt(MakeTilt());
        AddFaceCurve(*swing, {{0, 11}});
        AddFaceCurve(*lift, {{0, 21}});
        AddFaceCurve(*tilt, {{0, 21}});
        faces.written.clear();
        Animator& a = MakeGraphAnimator();
        DisconnectPlayableInput(mixer, 0);
        DisconnectPlayableInput(mixer, 1);
        if (c.tilt)
            liftNode->SetClip(tilt.get());
        auto* layers = new AnimationLayerMixerPlayable(2);
        ASSERT_TRUE(ConnectPlayables(swingNode, layers, 0, 0));
        if (c.below > 0.0f)
        {
            auto* under = new AnimationMixerPlayable(1);
            ASSERT_TRUE(ConnectPlayables(liftNode, under, 0, 0));
            SetPlayableInputWeight(under, 0, c.below);
            ASSERT_TRUE(ConnectPlayables(under, layers, 0, 1));
        }
        else
            ASSERT_TRUE(ConnectPlayables(liftNode, layers, 0, 1));
        SetPlayableInputWeight(layers, 0, 1.0f);
        SetPlayableInputWeight(layers, 1, c.liftWeight);
        layers->SetLayerAdditive(1, c.additive);
        a.PlayGraph(layers);
        Frame(0.25);
        const Quaternionf r = Arm().GetLocalRotation();
        const float dot = std::fabs(r.x * c.rotation.x + r.y * c.rotation.y + r.z * c.rotation.z + r.w * c.rotation.w);
        EXPECT_NEAR(dot, 1.0f, 1e-5f) << r.x << " " << r.y << " " << r.z << " " << r.w;
        EXPECT_NEAR(Arm().GetLocalPosition().y, c.y, 1e-4f);
        ASSERT_FALSE(faces.written.empty());
        EXPECT_EQ(faces.written.back(), c.face);
        DestroyPlayable(mixer);
        TearDown();
        SetUp();
    }
    GetGenericAnimationBindingCache().UnregisterBinding(ClassID(Transform), 26);

    Animator& a = MakeGraphAnimator();
    DisconnectPlayableInput(mixer, 0);
    auto* one = new AnimationLayerMixerPlayable(1);
    ASSERT_TRUE(ConnectPlayables(swingNode, one, 0, 0));
    SetPlayableInputWeight(one, 0, 0.3f);
    a.PlayGraph(one);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f) << "one layer: its weight does not count";
    DestroyPlayable(mixer);
    TearDown();
    SetUp();

    // One additive layer alone adds its clip's whole change to the rig's pose, whatever its weight.
    std::unique_ptr<AnimationClip, Deleter> tilt(MakeTilt());
    Animator& b = MakeGraphAnimator();
    DisconnectPlayableInput(mixer, 1);
    liftNode->SetClip(tilt.get());
    auto* alone = new AnimationLayerMixerPlayable(1);
    ASSERT_TRUE(ConnectPlayables(liftNode, alone, 0, 0));
    SetPlayableInputWeight(alone, 0, 0.3f);
    alone->SetLayerAdditive(0, true);
    b.PlayGraph(alone);
    Frame(0.25);
    EXPECT_NEAR(Arm().GetLocalPosition().y, 5.25f, 1e-4f) << "one additive layer: the rig's y and the tilt's rise";
    const Quaternionf r = Arm().GetLocalRotation();
    EXPECT_NEAR(2.0f * std::atan2(r.y, r.w) * 57.29578f, 15.0f, 0.01f) << "and its turn from its start";
    DestroyPlayable(mixer);
}

// A layer made additive while its clip plays takes the change from the clip's own start, not from
// where the clip stood when the layer turned additive: at 0.5 s the tilt has risen 0.5 and turned 30.
TEST_F(AnimationGraphFixture, ALayerTurnedAdditiveLaterTakesTheChangeFromItsClipsStart)
{
    std::unique_ptr<AnimationClip, Deleter> tilt(MakeTilt());
    Animator& a = MakeGraphAnimator();
    DisconnectPlayableInput(mixer, 1);
    liftNode->SetClip(tilt.get());
    auto* alone = new AnimationLayerMixerPlayable(1);
    ASSERT_TRUE(ConnectPlayables(liftNode, alone, 0, 0));
    SetPlayableInputWeight(alone, 0, 1.0f);
    a.PlayGraph(alone);
    Frame(0.25);
    EXPECT_NEAR(Arm().GetLocalPosition().y, 2.25f, 1e-4f) << "overriding: the tilt's own y";
    alone->SetLayerAdditive(0, true);
    Frame(0.25);
    EXPECT_NEAR(Arm().GetLocalPosition().y, 5.5f, 1e-4f) << "additive: the rig's y and the rise since the clip's start";
    const Quaternionf r = Arm().GetLocalRotation();
    EXPECT_NEAR(2.0f * std::atan2(r.y, r.w) * 57.29578f, 30.0f, 0.01f) << "and its turn since its start";
    DestroyPlayable(mixer);
}

// A looping muscle clip of 1 s over three dense frames (0, 0.5, 1 s): the arm's y 0, 3, 1 and its
// turn about z 0, 60, 90 degrees (components interpolated linearly), with or without loop blend.
void GiveLoopBlendClip(AnimationClip& clip, bool loopBlend)
{
    rozezaz::memory::ChainedAllocator& a = clip.GetAllocator();
    auto* cmc = a.Construct<ra::ClipMuscleConstant>(16);
    auto* data = a.Construct<ra::Clip>(8);
    ra::DenseClip& d = data->m_DenseClip;
    const auto turn = [](float degrees) { return Quaternionf(0, 0, std::sin(degrees / 114.59156f), std::cos(degrees / 114.59156f)); };
    const float ys[3] = {0, 3, 1};
    const Quaternionf qs[3] = {turn(0), turn(60), turn(90)};
    d.m_FrameCount = 3;
    d.m_CurveCount = 7;
    d.m_SampleRate = 2;
    float* samples = a.ConstructArray<float>(21, 4);
    for (int f = 0; f < 3; ++f)
    {
        const float frame[7] = {0, ys[f], 0, qs[f].x, qs[f].y, qs[f].z, qs[f].w};
        std::copy(frame, frame + 7, samples + 7 * f);
    }
    d.m_SampleArray = samples;
    d.m_SampleArraySize = 21;
    cmc->m_Clip = data;
    auto* deltas = a.ConstructArray<ra::ValueDelta>(7, 4);
    for (uint32_t i = 0; i < 7; ++i)
        deltas[i] = ra::ValueDelta{samples[i], samples[14 + i]};
    cmc->m_ValueArrayDelta = deltas;
    cmc->m_ValueArrayDeltaCount = 7;
    cmc->m_LoopTime = true;
    cmc->m_LoopBlend = loopBlend;
    clip.SetMuscleClip(cmc, 1);
    GenericBinding position;
    position.path = AnimationNameHash("Arm");
    position.attribute = 1;
    position.classID = static_cast<uint16_t>(ClassID(Transform));
    GenericBinding rotation = position;
    rotation.attribute = 2;
    clip.GetGenericBindings() = {position, rotation};
}

// With loop blend a looping clip's values close on its start pose: at its place k in the cycle
// each gains k times its start less its stop (y: 1.5 - 0.25 at 0.25 s, 2 - 0.75 at 0.75 s), and a
// turn is turned after by the stop's turn to the start, -90 degrees about z, its axis part scaled
// by k (2 atan(k tan(-45)) degrees: -28.07 at 0.25, -73.74 at 0.75) after its own 30 or 75. Without
// it the values are the clip's own. The same through a controller's state and a script's graph.
TEST_F(AnimationGraphFixture, ALoopBlendedMuscleClipClosesOnItsStartPose)
{
    const auto degrees = [](const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w) * 57.29578f; };
    const float closing25 = 2.0f * std::atan(-0.25f) * 57.29578f, closing75 = 2.0f * std::atan(-0.75f) * 57.29578f;
    struct Case
    {
        bool graph, loopBlend;
        float y25, z25, y75, z75;
    } const cases[] = {
        {false, true, 1.25f, 30.0f + closing25, 1.25f, 75.0f + closing75},
        {true, true, 1.25f, 30.0f + closing25, 1.25f, 75.0f + closing75},
        {false, false, 1.5f, 30.0f, 2.0f, 75.0f},
        {true, false, 1.5f, 30.0f, 2.0f, 75.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.graph ? "graph" : "controller") + (c.loopBlend ? ", loop blend" : ""));
        GiveLoopBlendClip(*swing, c.loopBlend);
        if (c.graph)
        {
            Animator& a = MakeGraphAnimator();
            DisconnectPlayableInput(mixer, 0);
            DisconnectPlayableInput(mixer, 1);
            a.PlayGraph(swingNode);
        }
        else
        {
            BuildTwoStates(*controller, 1);
            MakeAnimator();
        }
        Frame(0.25);
        EXPECT_NEAR(Arm().GetLocalPosition().y, c.y25, 1e-4f);
        EXPECT_NEAR(degrees(Arm().GetLocalRotation()), c.z25, 0.01f);
        Frame(0.5);
        EXPECT_NEAR(Arm().GetLocalPosition().y, c.y75, 1e-4f);
        EXPECT_NEAR(degrees(Arm().GetLocalRotation()), c.z75, 0.01f);
        if (c.graph)
        {
            // The lift was taken off the mixer, so destroying the mixer no longer takes it along
            // (the swing is the animator's graph, which the animator releases).
            DestroyPlayable(mixer);
            DestroyPlayable(liftNode);
        }
        TearDown();
        SetUp();
    }
}

// A pose playable holds the graph's result of the update before its capture was asked for: laid
// over the live swing at weight 1 the arm stands at that pose; before any capture it writes nothing,
// and a new binding drops what it held.
TEST_F(AnimationGraphFixture, APosePlayableHoldsTheGraphsResultFromBeforeItsCapture)
{
    Animator& a = MakeGraphAnimator();
    DisconnectPlayableInput(mixer, 1);
    auto* pose = new AnimationPosePlayable;
    auto* layers = new AnimationLayerMixerPlayable(2);
    ASSERT_TRUE(ConnectPlayables(mixer, layers, 0, 0));
    ASSERT_TRUE(ConnectPlayables(pose, layers, 0, 1));
    SetPlayableInputWeight(mixer, 0, 1.0f);
    a.PlayGraph(layers);
    Frame(0.25);
    EXPECT_FALSE(pose->HasPose());
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f) << "nothing captured: the swing alone";
    pose->RequestCapture();
    Frame(0.25);
    ASSERT_TRUE(pose->HasPose());
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f) << "the result of the update before";
    EXPECT_NEAR(Arm().GetLocalPosition().y, 5.0f, 1e-4f) << "the rig's own position, held too";
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f) << "held while the swing moves on";
    SetPlayableInputWeight(layers, 1, 0.5f);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 0.5f * (22.5f + 90.0f), 0.05f) << "half of the swing at 1 s, half of the pose";
    // The lift joins the graph: a new binding, and the pose goes.
    ASSERT_TRUE(ConnectPlayables(liftNode, mixer, 0, 1));
    SetPlayableInputWeight(mixer, 1, 0.0f);
    Frame(0.25);
    EXPECT_FALSE(pose->HasPose());
}

// A humanoid walk of 1 s, not looping: the body root `speed` along +x (RootT.x), the feet's goals
// (relative to the root) from `left0` to `left1` and `right0` to `right1` along x, unturned.
void GiveWalkClip(AnimationClip& clip, float speed, float left0, float left1, float right0, float right1)
{
    // RootT.x, LeftFootT.x, LeftFootQ, RightFootT.x, RightFootQ.
    ra::ClipMuscleConstant& cmc = GiveTwoFrameHumanClip(clip, {7, 14, 17, 18, 19, 20, 21, 24, 25, 26, 27}, {0, left0, 0, 0, 0, 1, right0, 0, 0, 0, 1},
                                                        {speed, left1, 0, 0, 0, 1, right1, 0, 0, 0, 1});
    cmc.m_DeltaPose.m_RootX.t = rozezaz::math::float3(-speed, 0, 0);
}

// Two humanoid walks whose feet disagree, blended in a script's graph by weights that move from
// the first to the second: the body moves about the feet pivot, as a controller's cross-fade does.
// The slow walk (0.5 m/s) keeps its left foot still in the world, the fast one (1 m/s) its right.
// Each update's blended move p gains how far last update's pivot lies from where this update's
// previous feet, at last update's pivot weight, put it; the new pivot weight is the left foot's
// world speed over both feet's (the pivot leans to the foot that moves less), the pivot the goals'
// blend at it. The first update only places the pivot; a clip's time moves on only while its port
// is weighted. Derived here update by update.
TEST_F(AnimationGraphFixture, HumanoidClipsInAGraphMoveTheBodyAboutTheFeetPivot)
{
    rozezaz_test::Mannequin m;
    m.human->m_Scale = 1;
    MannequinNodes(m, root);
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(&m.Skeleton(), m.human->m_SkeletonPose.Get(), m.human->m_SkeletonPose.Get(), m.human,
                                                            nullptr, -1, rozezaz::math::xform(), m.alloc);
    ASSERT_NE(constant, nullptr);
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>());
    avatar->SetAvatarConstant(constant, 0);
    struct Walk
    {
        float speed, left0, left1, right0, right1;
        float Root(float t) const { return speed * t; }
        float Left(float t) const { return left0 + (left1 - left0) * t; }
        float Right(float t) const { return right0 + (right1 - right0) * t; }
    };
    const Walk slow{0.5f, 0.2f, -0.3f, -0.1f, -0.1f}, fast{1.0f, -0.3f, -0.3f, 0.4f, -0.6f};
    GiveWalkClip(*swing, slow.speed, slow.left0, slow.left1, slow.right0, slow.right1);
    GiveWalkClip(*lift, fast.speed, fast.left0, fast.left1, fast.right0, fast.right1);
    Animator& a = MakeGraphAnimator();
    a.SetAvatar(avatar.get());
    a.SetApplyRootMotion(true);
    Transform& body = *root->QueryComponent<Transform>();
    body.SetPosition(Vector3f(0, 0, 0));
    a.PlayGraph(mixer);
    const float weights[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    const float step = 0.1f;
    float x = 0, loose = 0, pivot = 0, pivotWeight = 0.5f;
    // Each clip's own time: it moves on only while its port is weighted.
    float times[2] = {0, 0};
    for (size_t k = 0; k < std::size(weights); ++k)
    {
        SCOPED_TRACE(k);
        const float w = weights[k];
        SetPlayableInputWeight(mixer, 0, 1.0f - w);
        SetPlayableInputWeight(mixer, 1, w);
        Frame(step);
        float p = 0, L = 0, R = 0, GL = 0, GR = 0;
        const Walk* walks[2] = {&slow, &fast};
        const float leafWeights[2] = {1.0f - w, w};
        for (int i = 0; i < 2; ++i)
        {
            if (!(leafWeights[i] > 0.0f))
                continue;
            const Walk& walk = *walks[i];
            const float weight = leafWeights[i], from = times[i], to = times[i] += step;
            p += weight * (walk.Root(to) - walk.Root(from));
            L += weight * walk.Left(from), R += weight * walk.Right(from);
            GL += weight * walk.Left(to), GR += weight * walk.Right(to);
        }
        const float left = std::fabs(GL + p - L) / step, right = std::fabs(GR + p - R) / step;
        loose += p;
        if (k > 0)
            p += pivot - (L + (R - L) * pivotWeight);
        pivotWeight = left + right > 0.0f ? std::clamp(left / (left + right), 0.0f, 1.0f) : 0.5f;
        pivot = GL + (GR - GL) * pivotWeight;
        x += p;
        EXPECT_NEAR(body.GetPosition().x, x, 1e-4f);
    }
    EXPECT_GT(std::fabs(x - loose), 0.01f) << "the pivot moved the body";
}

// On a humanoid avatar a graph's humanoid clip poses the human skeleton: the arm takes the rotation
// its muscle gives at the clip's time, and a mixer weight below 1 scales the muscle towards the
// rest pose (the arm at half the muscle value); its body motion (1 along x a second, in the human
// scale) moves the rig by that weight; a pose playable keeps the human pose too.
TEST_F(AnimationGraphFixture, AHumanoidClipPosesTheHumanSkeletonThroughTheGraph)
{
    rozezaz_test::Mannequin m;
    m.human->m_Scale = 2;
    rozezaz::skeleton::Skeleton& skeleton = m.Skeleton();
    std::vector<GameObject*> nodes = MannequinNodes(m, root);
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(&skeleton, m.human->m_SkeletonPose.Get(), m.human->m_SkeletonPose.Get(), m.human, nullptr, -1,
                                                            rozezaz::math::xform(), m.alloc);
    ASSERT_NE(constant, nullptr);
    std::unique_ptr<Avatar, Deleter> avatar(CreateObjectFromCode<Avatar>());
    avatar->SetAvatarConstant(constant, 0);
    GiveHumanoidClip(*swing);
    const int32_t armNode = m.Node(rozezaz::human::kLeftUpperArm);
    Transform& arm = *nodes[static_cast<size_t>(armNode)]->QueryComponent<Transform>();
    const auto expectedArm = [&](float muscle) {
        rozezaz::skeleton::SkeletonPose* pose = rozezaz::skeleton::SkeletonPoseCreate(skeleton, m.alloc);
        rozezaz::skeleton::SkeletonSetDoF(skeleton, *pose, rozezaz::math::float4(0, 0, muscle, 0), armNode);
        return pose->m_X[armNode].q;
    };
    const auto near = [&](float muscle) {
        const rozezaz::math::float4 q = expectedArm(muscle);
        const Quaternionf got = arm.GetLocalRotation();
        const float dot = std::fabs(got.x * q.x + got.y * q.y + got.z * q.z + got.w * q.w);
        return dot > 1.0f - 1e-5f;
    };
    ASSERT_FALSE(near(0.25f) && near(0.0f)) << "the muscle turns the arm from its rest";
    for (const float weight : {1.0f, 0.5f})
    {
        SCOPED_TRACE(weight);
        Animator& a = MakeGraphAnimator();
        a.SetAvatar(avatar.get());
        a.SetApplyRootMotion(true);
        root->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
        SetPlayableInputWeight(mixer, 0, weight);
        SetPlayableInputWeight(mixer, 1, 0.0f);
        a.PlayGraph(mixer);
        Frame(0.25);
        EXPECT_TRUE(near(0.25f * weight));
        EXPECT_NEAR(root->QueryComponent<Transform>()->GetPosition().x, 0.25f * weight * m.human->m_Scale, 1e-3f);
        DestroyObjectChecked(animator);
        animator = nullptr;
    }
    Animator& a = MakeGraphAnimator();
    a.SetAvatar(avatar.get());
    DisconnectPlayableInput(mixer, 1);
    auto* pose = new AnimationPosePlayable;
    auto* layers = new AnimationLayerMixerPlayable(2);
    ASSERT_TRUE(ConnectPlayables(mixer, layers, 0, 0));
    ASSERT_TRUE(ConnectPlayables(pose, layers, 0, 1));
    SetPlayableInputWeight(mixer, 0, 1.0f);
    a.PlayGraph(layers);
    Frame(0.25);
    pose->RequestCapture();
    Frame(0.25);
    EXPECT_TRUE(near(0.25f)) << "the kept pose at 1 over the swing";
    DestroyPlayable(liftNode);
    liftNode = nullptr;
}

// A clip a graph plays tells the graph's animator of its changes, as a controller's clip does:
// the animator binds again, so its curves gone move nothing (and nothing reads the old curve
// list), and a new curve is played at the next pass.
TEST_F(AnimationGraphFixture, AClipsChangeReachesTheAnimatorOfItsGraphAndItBindsAgain)
{
    Animator& a = MakeGraphAnimator();
    SetPlayableInputWeight(mixer, 0, 1.0f);
    SetPlayableInputWeight(mixer, 1, 0.0f);
    a.PlayGraph(mixer);
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    EXPECT_EQ(swing->GetUserList().GetSize(), 2) << "the controller's link and the animator";
    swing->ClearCurves();
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f);
    swing->GetEulerCurves().emplace_back();
    swing->GetEulerCurves().back().path = "Arm";
    Linear(swing->GetEulerCurves().back().curve, Vector3f(0, 0, 0), Vector3f(0, 0, 180));
    swing->ClipWasModified();
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 135.0f, 0.1f);
    // The graph let go: the animator is no longer the clip's user.
    BuildTwoStates(*controller, 1);
    a.SetRuntimeAnimatorController(controller.get());
    mixer = nullptr, swingNode = nullptr, liftNode = nullptr;
    Frame(0.1);
    EXPECT_EQ(swing->GetUserList().GetSize(), 1) << "the controller's link alone";
}

// Setting a controller puts it in the graph's place and lets the graph go; a controller
// playable's play state stays its own, so the clips inside stay paused for the state machines.
TEST_F(AnimationGraphFixture, AControllerTakesTheGraphsPlaceAndKeepsItsClipsPaused)
{
    BuildTwoStates(*controller, 1);
    Animator& a = MakeGraphAnimator();
    a.PlayGraph(mixer);
    Frame(0.25);
    EXPECT_EQ(a.GetScriptGraph(), mixer);
    a.SetRuntimeAnimatorController(controller.get());
    EXPECT_EQ(a.GetScriptGraph(), nullptr);
    mixer = nullptr, swingNode = nullptr, liftNode = nullptr;
    Frame(0.25);
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 22.5f, 0.05f) << "the controller's first state from its start";
    AnimatorControllerPlayable* owned = a.GetOwnedControllerPlayable();
    ASSERT_NE(owned, nullptr);
    owned->SetPlayState(1);
    Playable* state = owned->GetStateMixer(0, 0);
    ASSERT_TRUE(state && state->GetInputCount() > 0);
    EXPECT_EQ(state->GetInput(0)->GetPlayState(), 0);
    {
        LogCapture log;
        a.PlayGraph(nullptr);
        EXPECT_TRUE(log.ExpectMessages({"The playable you are trying to bind is null."}));
    }
}
} // namespace animruntimetest
