// The animator's trigger internal calls as script code reaches them: a trigger set or
// reset by name warns with that name, one set by id with its hash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorEvaluation.h"
#include "Runtime/Animation/AnimatorHash.h"
#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace
{
namespace se = OrvanEngine;

// The length leaves out the terminating zero. Tests and the stub below both take their ids from
// here, so they agree on what "Go" is.
int32_t Hash(const char* name) { return AnimatorStringToHash(name, std::strlen(name)); }

// The controller playable knows one trigger, "Go"; every other id is missing.
uint32_t OnlyGo(AnimatorControllerPlayable&, AnimatorParameterKind, int32_t id, const void*)
{
    // The id alone decides the answer; the parameter kind and the value play no part in it.
    return id == Hash("Go") ? uint32_t(kParameterSucceeded) : uint32_t(kParameterDoesNotExist);
}

class AnimatorTriggerBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static runs its initializer once per process, so later tests skip the
        // registrations while the per-test objects below are still made anew.
        static const bool s_Ready = [] {
            if (!FindClassInfo(ClassID(GameObject)))
                InitializeObjectsModuleClasses();
            InitializeAnimationModuleClasses();
            if (!se::FindClassInImage(se::FindScriptImage(se::kEngineImageName), "OrvanEngine", "GameObject"))
                se::RegisterOrvanEngineScriptClasses();
            InstallBindingObjectHooks();
            RegisterAnimatorBindings();
            return true;
        }();
        (void)s_Ready;
        // Made before the animator and its playable and destroyed after them, so a scheduler
        // exists for as long as they do.
        CreateDirectorScheduler();
        m_Evaluation.setParameter = &OnlyGo;
        // The table is a member of the fixture and is passed by address, so TearDown takes it out
        // with a null before the fixture goes.
        SetAnimatorEvaluation(&m_Evaluation);
        m_Animator = CreateObjectFromCode<Animator>();
        // The playable is created here by hand, and TearDown destroys it by hand as well, apart
        // from the animator.
        m_Animator->Play(new AnimatorControllerPlayable, nullptr);
        m_Script = se::detail::WrapperAs<se::Animator>(GetScriptingObjectFor(m_Animator));
        ASSERT_TRUE(m_Script);
    }
    void TearDown() override
    {
        // The script reference is dropped first, while the animator it wraps still exists.
        m_Script = nullptr;
        // The playable has to be fetched before Stop, while the animator still has its playback;
        // without a playback there is none to ask for.
        Playable* root = m_Animator->GetPlayback() ? m_Animator->GetControllerPlayable() : nullptr;
        m_Animator->Stop();
        if (root)
            DestroyPlayable(root);
        DestroyObject(m_Animator);
        GetDirectorScheduler()->DrainQueues();
        SetAnimatorEvaluation(nullptr);
        DestroyDirectorScheduler();
    }

    AnimatorEvaluation m_Evaluation;
    Animator* m_Animator = nullptr;
    se::Ref<se::Animator> m_Script;
};
} // namespace

TEST_F(AnimatorTriggerBindings, ANamedTriggerWarnsByItsNameAndOneByIdByItsHash)
{
    LogCapture log;
    m_Script->SetTrigger(se::String::New("Go"));
    m_Script->SetTrigger(se::String::New("Jump"));
    m_Script->SetTrigger(se::String::New("Jump"));
    m_Script->ResetTrigger(se::String::New("Fall"));
    m_Script->SetTrigger(Hash("Jump"));
    m_Script->ResetTrigger(Hash("Go"));
    // Six calls leave three warnings. "Go" exists, so setting it by name and resetting it by id
    // are silent, and the second "Jump" by name is not reported again. "Jump" by id does warn,
    // because its text carries the hash as a signed decimal number instead of the name.
    EXPECT_TRUE(log.ExpectRecords({{"Parameter 'Jump' does not exist.", kLogTypeWarning},
                                   {"Parameter 'Fall' does not exist.", kLogTypeWarning},
                                   {"Parameter 'Hash " + std::to_string(Hash("Jump")) + "' does not exist.", kLogTypeWarning}}));
}
