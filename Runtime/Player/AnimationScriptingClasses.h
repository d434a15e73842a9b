#pragma once
// The script classes the animation code makes objects of or hands to scripts
// (events, states, state records, playables, bone descriptions), found by name in
// "OrvanEngine.dll" on first use and rebuilt with the scripting runtime's other class
// tables. A missing required class is reported once a build; users get null for it.
namespace OrvanEngine
{
struct ScriptClass;
}

struct AnimationScriptingClasses
{
    const OrvanEngine::ScriptClass* animationEvent = nullptr;
    const OrvanEngine::ScriptClass* animationState = nullptr;
    const OrvanEngine::ScriptClass* animator = nullptr;
    const OrvanEngine::ScriptClass* animatorClipInfo = nullptr;
    const OrvanEngine::ScriptClass* animatorStateInfo = nullptr;
    const OrvanEngine::ScriptClass* animatorTransitionInfo = nullptr;
    const OrvanEngine::ScriptClass* animationClipPlayable = nullptr;
    const OrvanEngine::ScriptClass* animationLayerMixerPlayable = nullptr;
    const OrvanEngine::ScriptClass* animationMixerPlayable = nullptr;
    const OrvanEngine::ScriptClass* animationPlayable = nullptr;
    const OrvanEngine::ScriptClass* animatorControllerPlayable = nullptr;
    const OrvanEngine::ScriptClass* customAnimationPlayable = nullptr;
    const OrvanEngine::ScriptClass* humanBone = nullptr;
    const OrvanEngine::ScriptClass* skeletonBone = nullptr;
};

// The table; the first call builds it and registers its build and release with the runtime.
const AnimationScriptingClasses& GetAnimationScriptingClasses();
void InitAnimationScriptingClasses();
void CleanupAnimationScriptingClasses();
