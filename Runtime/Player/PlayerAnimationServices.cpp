// The director and legacy animation in the player: the scheduler's nine hooks
// and the playable graph behind the script API; the loop's animation hooks advance the
// `Animation` components (slot 25 once a frame after the director's hook, slot 12
// in each fixed step after the script fixed updates), and clip events reach the
// game object's script components by method name.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachineBehaviours.h"
#include "Runtime/Player/AnimatorScriptBindings.h"
#include "Runtime/Camera/AnimationModule.h"
#include "Runtime/Player/AnimationModuleHooks.h"
#include "Runtime/Player/AnimationScriptingClasses.h"
#include "Runtime/Player/LegacyAnimationBindings.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptMessages.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "ScriptApi/Animation.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Scripting/Bindings/PlayableBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

namespace
{
constexpr int kPlayerLoopAnimationFixedUpdate = 12;
constexpr int kPlayerLoopAnimationUpdate = 25;

void AnimationUpdateHook()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        UpdateLegacyAnimations(false, time->GetCurTime());
    // The director's stage 4 (the animators' pose pass): its own slot, 26, is the particles' update.
    if (DirectorScheduler* scheduler = GetDirectorScheduler())
        scheduler->RunStage(4);
}

void AnimationFixedUpdateHook()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        UpdateLegacyAnimations(true, time->GetCurTime());
}

// The director's hooks: time advance before the fixed steps and first in each,
// then its seven stages (slot of stage s below).
constexpr int kDirectorFrameTimeSlot = 8;
constexpr int kDirectorFixedTimeSlot = 9;
constexpr int kDirectorStageSlots[kDirectorStageCount] = {11, 16, 22, 24, 26, 32, 37};

void DirectorFrameTimeHook()
{
    DirectorScheduler* scheduler = GetDirectorScheduler();
    TimeManager* time = GetTimeManagerIfExists();
    if (scheduler && time)
        scheduler->AdvanceFrameTime(time->GetDeltaTime(), time->GetUnscaledDeltaTime(), time->GetTimeScale());
}

void DirectorFixedTimeHook()
{
    DirectorScheduler* scheduler = GetDirectorScheduler();
    TimeManager* time = GetTimeManagerIfExists();
    if (scheduler && time)
        scheduler->AdvanceFixedTime(time->GetFixedDeltaTime(), time->GetTimeScale());
}

template <int Stage>
void DirectorStageHook()
{
    if (DirectorScheduler* scheduler = GetDirectorScheduler())
        scheduler->RunStage(Stage);
}

void SetDirectorHooks(bool on)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.Set(kDirectorFrameTimeSlot, on ? &DirectorFrameTimeHook : nullptr);
    hooks.Set(kDirectorFixedTimeSlot, on ? &DirectorFixedTimeHook : nullptr);
    const PlayerLoopHook stages[kDirectorStageCount] = {&DirectorStageHook<0>, &DirectorStageHook<1>, &DirectorStageHook<2>, &DirectorStageHook<3>,
                                                        &DirectorStageHook<4>, &DirectorStageHook<5>, &DirectorStageHook<6>};
    for (int s = 0; s < kDirectorStageCount; ++s)
        if (s != 4)   // run from the animation update hook
            hooks.Set(kDirectorStageSlots[s], on ? stages[s] : nullptr);
}

// The script class of an engine object as a handler's parameter must accept it: a script
// component's own class (null without its instance), else the class wrapping its native class.
const OrvanEngine::ScriptClass* ScriptClassOfReferenced(Object& referenced)
{
    if (referenced.GetClassID() == ClassID(MonoBehaviour))
    {
        const auto* instance = static_cast<OrvanEngine::ScriptObject*>(static_cast<MonoBehaviour&>(referenced).GetCachedScriptingObject());
        return instance ? instance->GetScriptClass() : nullptr;
    }
    return ScriptingClassForClassID(referenced.GetClassID());
}

// One event to every script component of the game object that has the method, in
// component order, with at most one argument taken from the event by the parameter's type.
void SendAnimationEvent(GameObject& target, const AnimationEvent& event)
{
    if (!target.IsActiveInHierarchy())
        return;
    using namespace OrvanEngine;
    const std::string_view name(event.functionName.c_str(), event.functionName.size());
    const InstanceID goID = target.GetInstanceID();
    for (int i = 0; i < target.GetComponentCount(); ++i)
    {
        if (target.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(target.GetComponentAtIndex(i));
        ScriptObject* instance = static_cast<ScriptObject*>(behaviour.GetCachedScriptingObject());
        const ScriptMethod* method = instance ? FindMessageMethod(instance->GetScriptClass(), name) : nullptr;
        if (!method)
            continue;
        Ref<ScriptObject> argument;
        bool callable = method->params.size() <= 1;
        if (method->params.size() == 1)
        {
            const ScriptTypeInfo* type = method->params[0];
            const ScriptClass* klass = type ? type->GetClass() : nullptr;
            if (type && type->code == kScriptTypeR4)
                argument = BoxValue<float>(event.floatParameter);
            else if (type && type->code == kScriptTypeI4)
                argument = BoxValue<int32_t>(event.intParameter);
            else if (type && type->code == kScriptTypeString)
                argument = Ref<ScriptObject>(ScriptingStringNewLength(event.data.c_str(), event.data.size()).Get());
            else if (klass && klass == GetAnimationScriptingClasses().animationEvent)
            {
                Ref<OrvanEngine::AnimationEvent> e = New<OrvanEngine::AnimationEvent>();
                e->m_Time = event.time;
                e->m_FunctionName = MakeString(name);
                e->m_StringParameter = MakeString(std::string_view(event.data.c_str(), event.data.size()));
                e->m_FloatParameter = event.floatParameter;
                e->m_IntParameter = event.intParameter;
                e->m_MessageOptions = event.messageOptions;
                if (::Object* referenced = event.objectReferenceParameter)
                    e->m_ObjectReferenceParameter = detail::WrapperAs<OrvanEngine::Object>(GetScriptingObjectFor(referenced));
                if (::AnimationState* state = GetFiringAnimationState())
                {
                    e->m_Source = 1;
                    e->m_StateSender = detail::WrapperAs<OrvanEngine::AnimationState>(GetLegacyStateScriptObject(state));
                }
                argument = Ref<ScriptObject>(e.Get());
            }
            else if (klass && ScriptingClassToClassID(klass) != -1)
            {
                // An engine object: the referenced one when the parameter's class accepts it, null
                // when the reference resolves to nothing.
                if (::Object* referenced = event.objectReferenceParameter)
                {
                    const ScriptClass* actual = ScriptClassOfReferenced(*referenced);
                    if (actual && ScriptClassIsSubclassOf(actual, klass))
                        argument = GetScriptingObjectFor(referenced);
                    else
                        callable = false;
                }
            }
            else if (klass && klass->Is(kScriptClassEnum))
                argument = BoxValue<int32_t>(event.intParameter);
            else
                callable = false;
        }
        if (!callable)
        {
            const ScriptClass* owner = instance->GetScriptClass();
            ErrorStringObject(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can "
                                           "only be: string, float, int, enum, Object and AnimationEvent.",
                                           event.functionName.c_str(), owner ? owner->name.c_str() : "")
                                  .c_str(),
                              behaviour.GetInstanceID());
            continue;
        }
        // A handler written as a coroutine runs as one of its behaviour (its first step at once).
        const ScriptClass* returns = method->returnType ? method->returnType->GetClass() : nullptr;
        if (returns && ScriptClassIsSubclassOf(returns, FindClassInImage(&GetCoreLibraryImage(), "System.Collections", "IEnumerator")) &&
            (method->params.empty() || argument))
            CallMethodOrStartCoroutine(behaviour, *method, argument.Get());
        else
            InvokeMessageMethod(behaviour, *method, argument.Get());
        if (!FindObjectByInstanceID(goID))
            return;
    }
}

// The animator's messages to the script components of its game object: "OnAnimatorMove"
// (handled when one has it) and "OnAnimatorIK" with the layer. The builtin move is for
// physics bodies, which take no script message.
bool SendAnimatorMessage(Animator& animator, const char* message, int32_t argument)
{
    GameObject* go = animator.GetGameObjectPtr();
    const std::string_view name(message);
    if (!go || name == "OnAnimatorMoveBuiltin")
        return false;
    if (name == "OnAnimatorIK")
    {
        OrvanEngine::Ref<OrvanEngine::ScriptObject> layer = OrvanEngine::BoxValue<int32_t>(argument);
        return SendScriptMessage(*go, name, layer.Get());
    }
    return SendScriptMessage(*go, name, nullptr);
}

// What legacy clips need of renderers: the first one of a game object, its material
// slots (written in the renderer's own copy of the material) and its visibility.
Object* FindLegacyAnimatedRenderer(GameObject& go) { return go.QueryComponent<Renderer>(); }
int32_t LegacyRendererMaterialCount(Object& renderer) { return static_cast<Renderer&>(renderer).GetMaterialCount(); }
int32_t LegacyMaterialPropertyID(const char* name) { return FastPropertyName::GetOrCreate(name); }
bool SetLegacyMaterialValue(Object& renderer, int32_t index, int32_t kind, int32_t propertyID, int32_t component, float value)
{
    Material* m = static_cast<Renderer&>(renderer).GetMaterialInstance(index, 0);
    if (!m)
        return false;
    if (kind == kLegacyMaterialFloat)
        m->SetFloat(propertyID, value);
    else if (kind == kLegacyMaterialVector)
        m->SetColorIndexed(propertyID, component, value);
    else if (kind == kLegacyMaterialScaleOffset)
        m->SetTextureScaleAndOffsetIndexed(propertyID, component, value);
    else
        return false;
    return true;
}
// What curves on script components need: the component playing a script asset's class, its
// instance, its class's fields that hold engine objects, and those fields read and written.
Object* FindScriptComponentOfScript(GameObject& go, int32_t scriptInstanceID)
{
    const auto* script = dynamic_cast<MonoScript*>(FindObjectByInstanceID(scriptInstanceID));
    const OrvanEngine::ScriptClass* klass = script ? script->GetScriptClass() : nullptr;
    if (!klass)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(go.GetComponentAtIndex(i));
        const auto* instance = static_cast<OrvanEngine::ScriptObject*>(behaviour.GetCachedScriptingObject());
        if (instance && OrvanEngine::ScriptClassIsSubclassOf(instance->GetScriptClass(), klass))
            return &behaviour;
    }
    return nullptr;
}
void* ScriptComponentInstance(Object& behaviour) { return static_cast<MonoBehaviour&>(behaviour).GetCachedScriptingObject(); }
const void* ScriptComponentClass(Object& behaviour)
{
    const auto* instance = static_cast<OrvanEngine::ScriptObject*>(static_cast<MonoBehaviour&>(behaviour).GetCachedScriptingObject());
    return instance ? instance->GetScriptClass() : nullptr;
}
bool ScriptReferenceField(Object& behaviour, const char* name, uint32_t& offset, int32_t& classID)
{
    const auto* klass = static_cast<const OrvanEngine::ScriptClass*>(ScriptComponentClass(behaviour));
    for (const OrvanEngine::ScriptClass* k = klass; k; k = k->parent)
        for (const OrvanEngine::ScriptField& field : k->fields)
            if (field.name == name && !(field.flags & OrvanEngine::kScriptFieldStatic))
            {
                const OrvanEngine::ScriptClass* type = field.type && !field.type->IsValueType() ? field.type->GetClass() : nullptr;
                if (!type || type->IsValueType())
                    return false;
                offset = static_cast<uint32_t>(field.offset);
                classID = ScriptingClassToClassID(type);
                return true;
            }
    return false;
}
InstanceID ScriptReferenceValue(void* field) { return ScriptingObjectGetInstanceID(static_cast<OrvanEngine::Ref<OrvanEngine::ScriptObject>*>(field)->Get()); }
bool SetScriptReferenceValue(void* field, InstanceID id)
{
    auto& slot = *static_cast<OrvanEngine::Ref<OrvanEngine::ScriptObject>*>(field);
    OrvanEngine::Ref<OrvanEngine::ScriptObject> value = id != 0 ? ScriptingObjectForInstanceID(id) : OrvanEngine::Ref<OrvanEngine::ScriptObject>();
    const bool changed = slot.Get() != value.Get();
    slot = value;
    return changed;
}
const ScriptBindingAccess kPlayerScriptBindingAccess = {&FindScriptComponentOfScript, &ScriptComponentInstance, &ScriptComponentClass,
                                                        &ScriptReferenceField, &ScriptReferenceValue, &SetScriptReferenceValue};

bool IsLegacyRendererVisible(Object& renderer) { return static_cast<Renderer&>(renderer).IsVisibleInScene(); }
const LegacyRendererAccess kPlayerLegacyRendererAccess = {&FindLegacyAnimatedRenderer, &LegacyRendererMaterialCount, &LegacyMaterialPropertyID,
                                                          &SetLegacyMaterialValue, &IsLegacyRendererVisible};

void InitializeAnimationModule()
{
    SetLegacyRendererAccess(&kPlayerLegacyRendererAccess);
    SetScriptBindingAccess(&kPlayerScriptBindingAccess);
    SetAnimationEventSender(&SendAnimationEvent);
    RegisterAnimatorBindings();
    RegisterAnimatorScriptBindings();
    SetStateMachineBehaviourInvoker(&InvokeStateMachineBehaviour);
    SetAnimatorMessageSender(&SendAnimatorMessage);
    RegisterLegacyAnimationBindings();
    SetFindAnimatorForGameObject(&FindAnimatorForGameObject);
    SetAnimatorEvaluation(&GetAnimatorRuntimeEvaluation());
    CreateDirectorScheduler();
    SetPlayableGraphServices(&GetPlayableGraphServicesTable());
    SetDirectorHooks(true);
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationUpdate, &AnimationUpdateHook);
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationFixedUpdate, &AnimationFixedUpdateHook);
}

void CleanupAnimationModule()
{
    SetLegacyRendererAccess(nullptr);
    SetScriptBindingAccess(nullptr);
    GetGenericAnimationBindingCache().DropScriptTables();
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationUpdate, nullptr);
    GetPlayerLoopHooks().Set(kPlayerLoopAnimationFixedUpdate, nullptr);
    SetAnimationEventSender(nullptr);
    SetDirectorHooks(false);
    SetFindAnimatorForGameObject(nullptr);
    SetAnimatorEvaluation(nullptr);
    SetStateMachineBehaviourInvoker(nullptr);
    SetAnimatorMessageSender(nullptr);
    SetPlayableGraphServices(nullptr);
    DestroyDirectorScheduler();
}
} // namespace

void InstallAnimationEngineServices()
{
    // One registry: the renderer, light, sprite and particle bindings register into the cache
    // when their classes start.
    SetAnimationBindingRegistry(&GetGenericAnimationBindingCache());
    AddAnimationModuleClasses();
    AddDirectorClasses();
    SetAnimationClassHooks(&CreateAnimationStateNetworkProvider, &DestroyAnimationStateNetworkProvider);
    EngineCallbacks& callbacks = GetEngineCallbacks();
    // The module objects first: the first module start-up and clean-up hooks.
    RegisterOnce(callbacks.initializeModules, &CreateAnimationModule);
    RegisterOnce(callbacks.cleanupModules, &DestroyAnimationModule);
    RegisterOnce(callbacks.initializeModules, &InitializeAnimationModule);
    RegisterOnce(callbacks.cleanupModules, &CleanupAnimationModule);
}
