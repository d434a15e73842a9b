// libFuzzer target: animator controller bytes through the three readers. The first
// byte picks the reader (0 plain, 1 byte-swapped, 2 against the controller's own
// type tree); the rest is the stream of an AnimatorController object. What was read
// is then walked as the evaluation would walk it, every array by its count, and
// bound to an animator on a small hierarchy that runs three updates. Every input
// must end cleanly, within the memory a stream of its size can ask for.
#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
bool ControllerFuzzQuiet(int, const char*, va_list) { return false; }

bool ControllerFuzzSetUpOnce()
{
    SetConsoleCallback(&ControllerFuzzQuiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    InitializeAnimationModuleClasses();
    CreateDirectorScheduler();
    SetAnimatorEvaluation(&GetAnimatorRuntimeEvaluation());
    return true;
}

// A rig with a child the clips could name, its animator on the controller, three frames.
void ControllerFuzzRunAnimator(AnimatorController& controller)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* root = CreateGameObjectWithComponents("Rig", components);
    GameObject* child = CreateGameObjectWithComponents("Arm", components);
    child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), false);
    if (auto* animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator))))
    {
        animator->SetRuntimeAnimatorController(&controller);
        animator->SetEnabled(false);
        animator->SetEnabled(true);
        DirectorScheduler& s = *GetDirectorScheduler();
        for (int frame = 0; frame < 3; ++frame)
        {
            s.AdvanceFrameTime(0.1, 0.1, 1.0f);
            s.RunStage(animator->GetStateEvaluationStage());
            s.RunStage(animator->GetPoseStage());
        }
    }
    DestroyGameObjectHierarchy(*root);
    GetDirectorScheduler()->DrainQueues();
}

// Touches every element an evaluation would read.
uint64_t ControllerFuzzWalk(const rozezaz::animation::ControllerConstant& c)
{
    uint64_t sum = 0;
    for (uint32_t i = 0; i < c.m_LayerCount; ++i)
        if (const rozezaz::animation::LayerConstant* layer = c.m_LayerArray[i].Get())
            sum += layer->m_StateMachineIndex + (layer->m_SkeletonMask ? layer->m_SkeletonMask->m_Count : 0);
    for (uint32_t i = 0; i < c.m_StateMachineCount; ++i)
    {
        const rozezaz::statemachine::StateMachineConstant* sm = c.m_StateMachineArray[i].Get();
        if (!sm)
            continue;
        for (uint32_t s = 0; s < sm->m_StateConstantCount; ++s)
        {
            const rozezaz::statemachine::StateConstant* state = sm->m_StateConstantArray[s].Get();
            if (!state)
                continue;
            for (uint32_t t = 0; t < state->m_TransitionConstantCount; ++t)
                if (const rozezaz::statemachine::TransitionConstant* tr = state->m_TransitionConstantArray[t].Get())
                    for (uint32_t k = 0; k < tr->m_ConditionConstantCount; ++k)
                        if (const rozezaz::statemachine::ConditionConstant* cond = tr->m_ConditionConstantArray[k].Get())
                            sum += cond->m_EventID;
            for (uint32_t b = 0; b < state->m_BlendTreeCount; ++b)
                if (const rozezaz::animation::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[b].Get())
                    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
                        if (const rozezaz::animation::BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get())
                            sum += node->m_ClipID + node->m_ChildCount;
        }
    }
    if (const rozezaz::animation::ValueArrayConstant* values = c.m_Values.Get())
        for (uint32_t i = 0; i < values->m_Count; ++i)
            sum += values->m_ValueArray[i].m_ID;
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = ControllerFuzzSetUpOnce();
    (void)ready;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 3;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    if (mode == 0)
        ReadObjectFromVector(*controller, bytes);
    else if (mode == 1)
        ReadObjectFromVectorSwapped(*controller, bytes);
    else
    {
        AnimatorController* shape = CreateObjectFromCode<AnimatorController>();
        TypeTree tree;
        GenerateTypeTree(*shape, tree);
        DestroyObject(shape);
        ReadObjectFromVectorByTypeTree(*controller, bytes, tree);
    }
    if (const rozezaz::animation::ControllerConstant* c = controller->GetControllerConstant())
    {
        (void)ControllerFuzzWalk(*c);
        ControllerFuzzRunAnimator(*controller);
    }
    DestroyObject(controller);
    return 0;
}
