// Legacy animation in the player: the loop's animation hooks advance the
// `Animation` components (slot 25 once a frame after the director's hook, slot 12
// in each fixed step after the script fixed updates), and clip events reach the
// game object's script components by method name.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

namespace
{
constexpr int kPlayerLoopAnimationFixedUpdate = 12;
constexpr int kPlayerLoopAnimationUpdate = 25;

void AnimationUpdateHook()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        UpdateLegacyAnimations(false, time->GetCurTime());
}

void AnimationFixedUpdateHook()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        UpdateLegacyAnimations(true, time->GetCurTime());
}

void SendAnimationEvent(GameObject& target, const AnimationEvent& event)
{
    SendScriptMessage(target, std::string_view(event.functionName.c_str(), event.functionName.size()), nullptr);
}

void InitializeAnimationModule()
{
    SetAnimationEventSender(&SendAnimationEvent);
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationUpdate, &AnimationUpdateHook);
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationFixedUpdate, &AnimationFixedUpdateHook);
}

void CleanupAnimationModule()
{
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationUpdate, nullptr);
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationFixedUpdate, nullptr);
    SetAnimationEventSender(nullptr);
}
} // namespace

void InstallAnimationEngineServices()
{
    AddAnimationModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.initializeModules.Register(&InitializeAnimationModule);
    callbacks.cleanupModules.Register(&CleanupAnimationModule);
}
