#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"
#include "Runtime/Director/DirectorScheduler.h"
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
    BlobPointers(a, c->m_LayerCount, c->m_LayerArray, 1)[0] = layer;
    auto* machine = Blob<sm::StateMachineConstant>(a);
    machine->m_MotionSetCount = 1;
    BlobPointers(a, c->m_StateMachineCount, c->m_StateMachineArray, 1)[0] = machine;
    OffsetPtr<sm::StateConstant>* states = BlobPointers(a, machine->m_StateConstantCount, machine->m_StateConstantArray, 2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        auto* s = Blob<sm::StateConstant>(a);
        s->m_NameID = 100 + i;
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
        s.RunStage(animator->GetStateEvaluationStage());
        s.RunStage(animator->GetPoseStage());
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

    // Statuses: another type 2, a missing id 4.
    float f = 1;
    EXPECT_EQ(a.SetParameter(kAnimatorParameterFloat, 7, &f), uint32_t(kParameterTypeMismatch));
    EXPECT_EQ(a.SetParameter(kAnimatorParameterFloat, 8, &f), uint32_t(kParameterDoesNotExist));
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

TEST_F(AnimatorRuntimeFixture, AControllerWithAClipIdPastItsClipListIsNotPlayed)
{
    BuildTwoStates(*controller, 5);
    controller->SetName("Broken");
    LogCapture log;
    MakeAnimator();
    Frame(0.25);
    Frame(0.25);
    EXPECT_TRUE(log.ExpectMessages({"The Animator Controller (Broken) you have used is not valid. Animations will not play"}));
    EXPECT_NEAR(ZDegrees(Arm().GetLocalRotation()), 0.0f, 1e-4f) << "nothing is evaluated";
    AnimatorStateQuery q;
    EXPECT_FALSE(GetAnimatorStateQuery(*animator, 0, q));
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
} // namespace animruntimetest
