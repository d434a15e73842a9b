// bench-deps: OrvanAnimation OrvanDirector
// Fighters animated by their animators, each against a reference in the same run:
//   - 100 fighters evaluated (the state pass, the pose pass and the transform writes through
//     the director's stages) against a hand-written loop that samples the same clip keys and
//     writes the same 12 bone rotations per fighter;
//   - 1,000 fighters with the animator batches on 4 job workers against the same passes on one
//     thread (no job system), by the wall clock.
// A fighter is the sample fighters' rig (Hips, Spine, Head, arms with a hand, legs: 12 bones)
// whose controller loops one clip of linear Euler keys on every bone, as the fighters' walk.
// Argument 0: the fighter keeps its bone transforms, which the animator writes; 1: it poses its
// avatar's skeleton (its global pose and one matrix a node, for the skinning) and writes only
// the hand it exposes, as the floor's fighters do.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Animation/Rozezaz/Skeleton.h"
#include "Runtime/Animation/Rozezaz/ControllerConstant.h"
#include "Runtime/Animation/Rozezaz/HumanPose.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

namespace
{
namespace ra = rozezaz::animation;
namespace sm = rozezaz::statemachine;
using rozezaz::OffsetPtr;

constexpr int kBones = 12;
// Each bone's path below the fighter and its parent among the bones (-1: the fighter).
const char* const kBonePaths[kBones] = {"Hips",
                                        "Hips/Spine",
                                        "Hips/Spine/Head",
                                        "Hips/Spine/UpperArm.L",
                                        "Hips/Spine/UpperArm.L/LowerArm.L",
                                        "Hips/Spine/UpperArm.R",
                                        "Hips/Spine/UpperArm.R/LowerArm.R",
                                        "Hips/Spine/UpperArm.R/LowerArm.R/Hand",
                                        "Hips/UpperLeg.L",
                                        "Hips/UpperLeg.L/LowerLeg.L",
                                        "Hips/UpperLeg.R",
                                        "Hips/UpperLeg.R/LowerLeg.R"};
const int kBoneParents[kBones] = {-1, 0, 1, 1, 3, 1, 5, 6, 0, 8, 0, 10};
// Three keys a bone over the 1 s loop, in degrees: a swing about x, a little about z.
constexpr float kKeyTimes[3] = {0.0f, 0.5f, 1.0f};
Vector3f KeyValue(int bone, int key)
{
    const float swing = 10.0f + 2.0f * static_cast<float>(bone);
    return key == 1 ? Vector3f(-swing, 0, 0.25f * swing) : Vector3f(swing, 0, -0.25f * swing);
}
constexpr double kFrame = 1.0 / 30.0;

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

// One layer, one looping state playing clip 0.
void BuildOneState(AnimatorController& controller)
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
    auto* s = Blob<sm::StateConstant>(a);
    s->m_NameID = 100;
    s->m_FullPathID = 200;
    s->m_Loop = true;
    auto* tree = Blob<ra::BlendTreeConstant>(a);
    auto* leaf = Blob<ra::BlendTreeNodeConstant>(a);
    leaf->m_ClipID = 0;
    leaf->m_Duration = 1;
    BlobPointers(a, tree->m_NodeCount, tree->m_NodeArray, 1)[0] = leaf;
    BlobPointers(a, s->m_BlendTreeCount, s->m_BlendTreeConstantArray, 1)[0] = tree;
    s->m_BlendTreeConstantIndexArray = a.ConstructArray<int32_t>(1, 16);
    s->m_BlendTreeConstantIndexCount = 1;
    BlobPointers(a, machine->m_StateConstantCount, machine->m_StateConstantArray, 1)[0] = s;
    c->m_Values = Blob<ra::ValueArrayConstant>(a);
    c->m_DefaultValues = Blob<ra::ValueArray>(a);
    controller.SetControllerConstant(c, 0);
}

// The rig as a generic avatar: the fighter's root, then the bones, each at its rest place.
Avatar* FighterAvatar()
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    rozezaz::memory::ChainedAllocator& alloc = avatar->GetAllocator();
    constexpr uint32_t n = kBones + 1;
    rozezaz::skeleton::Skeleton* skeleton = rozezaz::skeleton::SkeletonCreate(n, 0, alloc);
    rozezaz::skeleton::SkeletonPose* pose = rozezaz::skeleton::SkeletonPoseCreate(*skeleton, alloc);
    uint32_t* names = alloc.ConstructArray<uint32_t>(n, 4);
    skeleton->m_Node[0].m_ParentId = -1;
    skeleton->m_ID[0] = 0;
    names[0] = 0;
    for (uint32_t b = 0; b < kBones; ++b)
    {
        const std::string path = kBonePaths[b];
        skeleton->m_Node[b + 1].m_ParentId = kBoneParents[b] + 1;
        skeleton->m_ID[b + 1] = AnimationNameHash(path);
        names[b + 1] = AnimationNameHash(path.substr(path.rfind('/') + 1));
        pose->m_X[b + 1].t = rozezaz::math::float3(0, 0.3f, 0);
    }
    ra::AvatarConstant* constant = ra::CreateAvatarConstant(skeleton, pose, pose, nullptr, nullptr, -1, rozezaz::math::xform(), alloc);
    constant->m_SkeletonNameIDArray = names;
    constant->m_SkeletonNameIDCount = n;
    avatar->SetAvatarConstant(constant, 0);
    return avatar;
}

struct FighterWorld
{
    explicit FighterWorld(int fighters, bool skeleton = false)
    {
        InitializeAnimationModuleClasses();
        CreateDirectorScheduler();
        SetAnimatorEvaluation(&GetAnimatorRuntimeEvaluation());
        clip = CreateObjectFromCode<AnimationClip>();
        for (int b = 0; b < kBones; ++b)
        {
            Vector3Curve c;
            c.path = kBonePaths[b];
            for (int k = 0; k < 3; ++k)
            {
                const Vector3f slope = k == 2 ? KeyValue(b, 2) - KeyValue(b, 1) : KeyValue(b, k + 1) - KeyValue(b, k);
                c.curve.AddKey(AnimationCurveVec3::Keyframe(kKeyTimes[k], KeyValue(b, k), slope * 2.0f, slope * 2.0f));
            }
            clip->GetEulerCurves().push_back(c);
        }
        controller = CreateObjectFromCode<AnimatorController>();
        controller->SetAnimationClips({PPtr<AnimationClip>(clip)});
        BuildOneState(*controller);
        const char* const components[] = {"Transform", nullptr};
        if (skeleton)
            avatar = FighterAvatar();
        for (int f = 0; f < fighters; ++f)
        {
            GameObject* root = CreateGameObjectWithComponents("Fighter", components);
            roots.push_back(root);
            if (skeleton)
            {
                // Only the hand stays, under the root.
                GameObject* hand = CreateGameObjectWithComponents("Hand", components);
                hand->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), false);
                hands.push_back(hand->QueryComponent<Transform>());
                auto* animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
                animator->SetAvatar(avatar);
                animator->SetHasTransformHierarchy(false);
                animator->SetRuntimeAnimatorController(controller);
                animator->SetEnabled(false);
                animator->SetEnabled(true);
                animators.push_back(animator);
                // The reference's bones, on a rig of their own.
                root = CreateGameObjectWithComponents("Reference", components);
                roots.push_back(root);
            }
            Transform* bones[kBones];
            for (int b = 0; b < kBones; ++b)
            {
                const std::string path = kBonePaths[b];
                GameObject* bone = CreateGameObjectWithComponents(path.substr(path.rfind('/') + 1).c_str(), components);
                bones[b] = bone->QueryComponent<Transform>();
                bones[b]->SetParent(kBoneParents[b] < 0 ? root->QueryComponent<Transform>() : bones[kBoneParents[b]], false);
                bones[b]->SetLocalPosition(Vector3f(0, 0.3f, 0));
                targets.push_back(bones[b]);
            }
            if (skeleton)
                continue;
            auto* animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
            animator->SetRuntimeAnimatorController(controller);
            animator->SetEnabled(false);
            animator->SetEnabled(true);
            animators.push_back(animator);
        }
    }
    ~FighterWorld()
    {
        for (GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        GetDirectorScheduler()->DrainQueues();
        DestroyObject(controller);
        DestroyObject(clip);
        if (avatar)
            DestroyObject(avatar);
        SetAnimatorEvaluation(nullptr);
        DestroyDirectorScheduler();
    }
    // One frame of every animator: the state pass, then the pose pass with the writes.
    void EngineFrame()
    {
        DirectorScheduler& s = *GetDirectorScheduler();
        s.AdvanceFrameTime(kFrame, kFrame, 1.0f);
        s.RunStage(animators[0]->GetStateEvaluationStage());
        s.RunStage(animators[0]->GetPoseStage());
    }
    // The same keys sampled by hand (linear between the two keys around the time, the Euler
    // angles applied z, then x, then y) and written to the same bones.
    void ReferenceFrame()
    {
        referenceTime += kFrame;
        const float t = static_cast<float>(referenceTime - std::floor(referenceTime));
        const int k = t < kKeyTimes[1] ? 0 : 1;
        const float f = (t - kKeyTimes[k]) / (kKeyTimes[k + 1] - kKeyTimes[k]);
        Quaternionf rotations[kBones];
        for (int b = 0; b < kBones; ++b)
        {
            const Vector3f e = (KeyValue(b, k) + (KeyValue(b, k + 1) - KeyValue(b, k)) * f) * (3.14159265f / 360.0f);
            const Quaternionf qx(std::sin(e.x), 0, 0, std::cos(e.x)), qy(0, std::sin(e.y), 0, std::cos(e.y)), qz(0, 0, std::sin(e.z), std::cos(e.z));
            rotations[b] = qy * qx * qz;
        }
        for (size_t i = 0; i < targets.size(); ++i)
            targets[i]->SetLocalRotation(rotations[i % kBones]);
    }

    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    std::vector<GameObject*> roots;
    std::vector<Animator*> animators;
    std::vector<Transform*> targets;
    std::vector<Transform*> hands;
    Avatar* avatar = nullptr;
    double referenceTime = 0;
};

// The engine's writes landed: a bone turned from its rest, or the exposed hand moved off its
// rest place (0, 1.5, 0) by the swing.
bool Posed(const FighterWorld& world)
{
    if (!world.hands.empty())
        return std::fabs(world.hands[0]->GetLocalPosition().z) > 1e-4f || std::fabs(world.hands[0]->GetLocalPosition().y - 1.5f) > 1e-4f;
    return !world.targets.empty() && !(std::fabs(world.targets[3]->GetLocalRotation().w) > 0.99999f && std::fabs(world.targets[3]->GetLocalRotation().x) < 1e-5f);
}

void BM_Pair_100FightersVsHandWrittenSampling(benchmark::State& state)
{
    FighterWorld world(benchsmoke::SmokeOr(100, 10), state.range(0) != 0);
    world.EngineFrame();
    benchpair::RunPair(
        state, 10, [&] { world.EngineFrame(); }, [&] { world.ReferenceFrame(); });
    if (!Posed(world))
        state.SkipWithError("the animators wrote no pose");
    state.counters["bones"] = double(world.targets.size());
}
BENCHMARK(BM_Pair_100FightersVsHandWrittenSampling)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The job system's workers come from the CPUs the process may use: five of them give four
// workers beside the main thread. The one-thread side runs with no job system, where the
// animator batches run inline; the job system is made and removed around each timed frame.
// CI's brief run takes 100 fighters (10 for the first pair).
bool KeepFiveProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0 || CPU_COUNT(&set) < 5)
        return false;
    cpu_set_t five;
    CPU_ZERO(&five);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < 5; ++cpu)
        if (CPU_ISSET(cpu, &set))
        {
            CPU_SET(cpu, &five);
            ++kept;
        }
    return sched_setaffinity(0, sizeof(five), &five) == 0;
}

void BM_Pair_1000FightersOnFourWorkersVsOneThread(benchmark::State& state)
{
    // With fewer processors the workers are fewer: the "workers" counter says how many.
    KeepFiveProcessors();
    FighterWorld world(benchsmoke::SmokeOr(1000, 100), state.range(0) != 0);
    world.EngineFrame();
    benchpair::RunTimedPair(
        state, 1,
        [&](benchpair::Stopwatch& watch) {
            CreateJobSystem();
            watch.Start();
            world.EngineFrame();
            watch.Stop();
            state.counters["workers"] = GetJobQueueThreadCount();
            DestroyJobSystem();
        },
        [&](benchpair::Stopwatch& watch) {
            watch.Start();
            world.EngineFrame();
            watch.Stop();
        },
        benchpair::Timing::Wall);
    if (!Posed(world))
        state.SkipWithError("the animators wrote no pose");
    state.counters["fighters"] = double(world.animators.size());
}
BENCHMARK(BM_Pair_1000FightersOnFourWorkersVsOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
