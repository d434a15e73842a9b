/*
 * Lists the animation module's classes for the class registry and prepares its static tables. Two
 * static entries do this at start-up: one adds the classes, the other registers the renames and
 * the muscle clip channels. AddAnimationModuleClasses can also be called directly, and a flag
 * makes the later calls do nothing. The Animation class's start and clean-up entries pass through
 * hooks that another module may set.
 */
#include "Runtime/Animation/AnimationClasses.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Rozezaz/AvatarConstant.h"
#include "Runtime/Animation/Rozezaz/ControllerMemory.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
AnimationClassHook s_AnimationClassStarted = nullptr;
AnimationClassHook s_AnimationClassCleanedUp = nullptr;
// The class table holds this forwarder and not the hook itself, so a hook set after the table was
// built still runs. With no hook set it does nothing.
void AnimationClassStarted()
{
    if (s_AnimationClassStarted)
        s_AnimationClassStarted();
}
void AnimationClassCleanedUp()
{
    if (s_AnimationClassCleanedUp)
        s_AnimationClassCleanedUp();
}

const ClassImplementation kAnimationImplementations[] = {
    {ClassID(Motion), &RegisterClassDescriptor<Motion>, nullptr, nullptr, nullptr},
    {ClassID(AnimationClip), &RegisterClassDescriptor<AnimationClip>, nullptr, nullptr, nullptr},
    {ClassID(Animation), &RegisterClassDescriptor<Animation>, nullptr, &AnimationClassStarted, &AnimationClassCleanedUp},
    {ClassID(Avatar), &RegisterClassDescriptor<Avatar>, nullptr, nullptr, nullptr},
    {ClassID(RuntimeAnimatorController), &RegisterClassDescriptor<RuntimeAnimatorController>, &RuntimeAnimatorController::InitializeClass, nullptr, nullptr},
    {ClassID(AnimatorController), &RegisterClassDescriptor<AnimatorController>, nullptr, nullptr, nullptr},
    {ClassID(Animator), &RegisterClassDescriptor<Animator>, &Animator::InitializeClass, nullptr, nullptr},
};

// A program that links the module has its classes before any are registered.
void AddAnimationModuleClassesAtStart(void*) { AddAnimationModuleClasses(); }
StaticInitCleanupEntry s_AnimationClasses(&AddAnimationModuleClassesAtStart, nullptr, 0);

// The stored names of older constants and the humanoid clip channels, once,
// before anything is read (the CRC-32 table is a constant).
void InitializeAnimationStatics(void*)
{
    rozezaz::animation::RegisterAvatarConstantRenames();
    rozezaz::animation::RegisterControllerConstantRenames();
    rozezaz::RegisterStateConstantRename();
    rozezaz::InitMuscleClipChannels();
}
StaticInitCleanupEntry s_AnimationStatics(&InitializeAnimationStatics, nullptr, 0);
} // namespace

void AddAnimationModuleClasses()
{
    static bool added = false;
    if (added)
        return;
    // Set before the work, so that a second call, from the static entry or from
    // InitializeAnimationModuleClasses, does not add the table twice.
    added = true;
    AddDirectorClasses();
    AddClassImplementations(kAnimationImplementations, sizeof(kAnimationImplementations) / sizeof(kAnimationImplementations[0]));
}

// Replaces both hooks at once; passing null for one turns it off.
void SetAnimationClassHooks(AnimationClassHook started, AnimationClassHook cleanedUp)
{
    s_AnimationClassStarted = started;
    s_AnimationClassCleanedUp = cleanedUp;
}

void InitializeAnimationModuleClasses()
{
    // The classes go in before the loading module is initialized, so they are already listed when
    // that step runs. It makes no difference if the static entry has added them.
    AddAnimationModuleClasses();
    InitializeLoadingModuleClasses();
}
