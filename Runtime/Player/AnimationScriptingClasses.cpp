/*
 * Keeps one heap-allocated table of script classes behind a file-level pointer. The getter builds
 * it when the pointer is null and, the first time it has to, registers the build and release
 * functions so the scripting runtime can run them later. A null pointer is the sole sign that the
 * table is absent, so build, release and getter all work through it.
 */
#include "Runtime/Player/AnimationScriptingClasses.h"

#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
AnimationScriptingClasses* s_AnimationScriptingClasses = nullptr;

constexpr const char* kAnimationClassesImage = "OrvanEngine.dll";
constexpr const char* kAnimationClassesDirector = "OrvanEngine.Experimental.Director";

const OrvanEngine::ScriptClass* FindAnimationScriptClass(bool required, const char* nameSpace, const char* name)
{
    return required ? FindScriptClassOrError(kAnimationClassesImage, nameSpace, name) : FindScriptClass(kAnimationClassesImage, nameSpace, name);
}
} // namespace

void InitAnimationScriptingClasses()
{
    // Frees any earlier table, so a rebuild does not leak it. References handed out before then
    // dangle, so callers should fetch the table again rather than keep it.
    CleanupAnimationScriptingClasses();
    auto* t = new AnimationScriptingClasses();
    s_AnimationScriptingClasses = t;
    // In the table's order: the required ones report a missing class.
    t->animationEvent = FindAnimationScriptClass(true, "OrvanEngine", "AnimationEvent");
    t->animationState = FindAnimationScriptClass(false, "OrvanEngine", "AnimationState");
    t->animator = FindAnimationScriptClass(false, "OrvanEngine", "Animator");
    t->animatorClipInfo = FindAnimationScriptClass(false, "OrvanEngine", "AnimatorClipInfo");
    t->animatorStateInfo = FindAnimationScriptClass(true, "OrvanEngine", "AnimatorStateInfo");
    t->animatorTransitionInfo = FindAnimationScriptClass(true, "OrvanEngine", "AnimatorTransitionInfo");
    t->animationClipPlayable = FindAnimationScriptClass(false, kAnimationClassesDirector, "AnimationClipPlayable");
    t->animationLayerMixerPlayable = FindAnimationScriptClass(false, kAnimationClassesDirector, "AnimationLayerMixerPlayable");
    t->animationMixerPlayable = FindAnimationScriptClass(false, kAnimationClassesDirector, "AnimationMixerPlayable");
    t->animationPlayable = FindAnimationScriptClass(false, kAnimationClassesDirector, "AnimationPlayable");
    t->animatorControllerPlayable = FindAnimationScriptClass(false, kAnimationClassesDirector, "AnimatorControllerPlayable");
    t->customAnimationPlayable = FindAnimationScriptClass(true, kAnimationClassesDirector, "CustomAnimationPlayable");
    t->humanBone = FindAnimationScriptClass(true, "OrvanEngine", "HumanBone");
    t->skeletonBone = FindAnimationScriptClass(true, "OrvanEngine", "SkeletonBone");
}

void CleanupAnimationScriptingClasses()
{
    delete s_AnimationScriptingClasses;
    // Nulling makes a second clean-up harmless and lets the next getter call build afresh.
    s_AnimationScriptingClasses = nullptr;
}

const AnimationScriptingClasses& GetAnimationScriptingClasses()
{
    if (!s_AnimationScriptingClasses)
    {
        // The flag outlives the table: after a clean-up the getter comes back here to rebuild, and
        // without the flag it would register the same callbacks twice.
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            RegisterScriptingClassesCallbacks(&InitAnimationScriptingClasses, &CleanupAnimationScriptingClasses);
        }
        InitAnimationScriptingClasses();
    }
    return *s_AnimationScriptingClasses;
}
