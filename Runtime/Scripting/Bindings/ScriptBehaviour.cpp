/*
 * Connects MonoBehaviour to its script instance: the engine calls a table of hooks, and the hooks
 * call the script class's methods through the method table of a shared, counted class cache.
 * Rebuild sets up the cache, table and instance, HookCleanup lets them go, and Entry is how the
 * hooks look a method up. Script code may destroy its own behaviour, so the hooks hold the
 * instance in a Ref, copy the instance ID beforehand and go on only while Alive says the script
 * object still has its native side. The first call of an update method goes through HookCall,
 * which may arm it so that RunArmedCallbacks can make the later ones straight from the list.
 */
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"

#include <string>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

using namespace OrvanEngine;

namespace
{
MonoScriptCache* CacheOf(const MonoBehaviour& b)
{
    return static_cast<MonoScriptCache*>(b.GetClassCache());
}

// Null stands both for a class without the method and for a behaviour without a table, so callers
// need no separate test. Rebuild leaves the table null for a class of unusable kind, which keeps
// its methods from being called.
const ScriptMethod* Entry(const MonoBehaviour& b, int entry)
{
    const ScriptMethodEntry* table = static_cast<const ScriptMethodEntry*>(b.GetMethodTable());
    return table ? table[entry].method : nullptr;
}

// The Ref keeps the script object's memory valid, so this can be asked after the behaviour itself
// is gone. The reference must not be null.
bool Alive(const Ref<ScriptObject>& instance)
{
    return instance->GetCachedNative() != nullptr;
}

MonoScript* ScriptAssetOf(const MonoBehaviour& b)
{
    // An ID of 0 means no script is assigned. The resolved object is checked for its type as well,
    // because the ID alone does not prove that it names a MonoScript.
    const InstanceID id = b.GetScriptInstanceID();
    if (id == 0)
        return nullptr;
    ::Object* o = ResolveInstanceID(id);
    return o && o->IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(o) : nullptr;
}

// Calls a parameterless method of the instance; the exception is logged with the
// behaviour's instance ID. True while the script object is still alive.
bool CallPlain(InstanceID id, const Ref<ScriptObject>& instance, const ScriptMethod* method, bool* raised = nullptr)
{
    Ref<ExceptionObject> exception;
    // Takes the ID and not the behaviour, since the method may destroy the behaviour before the
    // exception is logged. A static method gets no target.
    InvokeScriptMethod(method, method->isStatic ? nullptr : instance.Get(), nullptr, &exception);
    if (!exception.IsNullReference())
    {
        LogScriptException(exception.Get(), id);
        if (raised)
            *raised = true;
    }
    return Alive(instance);
}

// Awake; false when the script object died in it.
bool RunAwake(MonoBehaviour& b, const Ref<ScriptObject>& instance)
{
    const InstanceID id = b.GetInstanceID();
    // Marked before any script code runs: if Awake causes the behaviour to be added to the
    // manager, HookAddToManager sees it as done and does not run Awake a second time.
    b.SetDidAwake();
    if (const ScriptMethod* m = Entry(b, kMethodInternalAwake))
        if (!CallPlain(id, instance, m))
            return false;
    if (const ScriptMethod* m = Entry(b, kMethodAwake))
    {
        bool raised = false;
        if (!CallPlain(id, instance, m, &raised))
            return false;
        // An exception in Awake disables the behaviour, while one in the internal awake method
        // above is only logged. The caller still gets true and has to test GetEnabled itself, as
        // HookAddToManager does.
        if (raised)
            b.SetEnabled(false);
        // CallPlain's answer dates from before SetEnabled, so the object is tested once more
        // before the caller goes on using the behaviour.
        if (!Alive(instance))
            return false;
    }
    return true;
}

// Runs the start methods at most once per mark. The delayed call, the first update, the first
// render callback, the GUI and the image filter all come through here, and whichever is first
// wins.
void RunStart(MonoBehaviour& b)
{
    if (b.DidStart())
        return;
    // Set before the calls, so that a start method which leads back here does not start the
    // behaviour again. It is set even when there is no instance to call.
    b.SetDidStart();
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference())
        return;
    // The coroutine main method goes first. If the script object dies in it, the behaviour may be
    // gone too, so nothing of it is read for the second method.
    if (const ScriptMethod* m = Entry(b, kMethodCoroutineMain))
    {
        CallMethodOrStartCoroutine(b, *m, nullptr);
        if (!Alive(instance))
            return;
    }
    if (const ScriptMethod* m = Entry(b, kMethodCoroutineStart))
        CallMethodOrStartCoroutine(b, *m, nullptr);
}

int StartCallback(::Object* o, void*)
{
    // The delayed call was queued by ID, so the object may be missing by now; the type is checked
    // before the cast.
    if (o && o->IsDerivedFrom(ClassID(MonoBehaviour)))
        RunStart(static_cast<MonoBehaviour&>(*o));
    return 1;
}

int32_t ExecutionOrderOf(const MonoBehaviour& b)
{
    const MonoScript* script = ScriptAssetOf(b);
    return script ? script->GetExecutionOrder() : 0;
}

// Filled in by the modules that implement these features. Each function pointer is tested before
// it is called, since a module may not have set its hooks.
ScriptImageFilterHooks s_ImageFilterHooks;
ScriptGUIHooks s_GUIHooks;
ScriptAudioFilterHooks s_AudioFilterHooks;

// ---- hooks

// The native object's handle keeps the instance; the call's frame pins it.
void CallCallback(ScriptObject* target, const ScriptMethod* method, InstanceID id)
{
    Ref<ExceptionObject> exception;
    InvokeScriptMethod(method, target, nullptr, &exception);
    if (!exception.IsNullReference()) [[unlikely]]
        LogScriptException(exception.Get(), id);
}

// The update lists' armed entries: what CallCallback does for each, in one frame
// taken over by every call. The frame is closed before an exception is logged.
size_t RunArmedCallbacks(BehaviourListEntry* slots, size_t i, size_t count)
{
    // Script objects are scattered and their targets known early: fetch ahead.
    constexpr size_t kAhead = 8;
    // Lives outside the inner block, so that it outlasts the call frame and can be logged once
    // that is closed.
    Ref<ExceptionObject> exception;
    // Returns the index of the first entry not dealt with. With count 5 and a throw in entry 2, i
    // becomes 3, the frame closes, the exception is logged, and a new frame goes on from entry 3
    // if that is armed.
    for (;;)
    {
        InstanceID failed = 0;
        {
            ScriptCallbackRun run;
            // The first entry is armed now: it is called whatever follows.
            for (bool first = true; i < count; ++i, first = false)
            {
                // The bound keeps the look-ahead inside the list: with count 10, i = 1 fetches for
                // slot 9 and i = 2 fetches nothing.
                if (i + kAhead < count)
                    __builtin_prefetch(slots[i + kAhead].target);
                const BehaviourListEntry& e = slots[i];
                // A slot without a node has nothing to call and is passed over; it does not end
                // the run.
                if (!e.node)
                    continue;
                // The epoch is read anew for each entry, because the call before it may have
                // changed what is active. An entry no longer armed ends the run and is left to the
                // caller at index i.
                if (!first && !IsArmedNow(e, GetActivationEpoch()))
                    break;
                // Copied before the call, so that the report does not depend on what the slot
                // holds afterwards.
                const InstanceID id = e.ownerID;
                if (!run.Call(static_cast<const ScriptMethod*>(e.method), static_cast<ScriptObject*>(e.target), &exception)) [[unlikely]]
                {
                    failed = id;
                    // Steps past the entry that threw; without this the next round would call it
                    // again.
                    ++i;
                    break;
                }
            }
        }
        if (exception.IsNullReference())
            return i;
        LogScriptException(exception.Get(), failed);
        exception = nullptr;
        // The next round calls its first entry without a test, so that entry is tested here, after
        // the logging.
        if (i == count || !slots[i].node || !IsArmedNow(slots[i], GetActivationEpoch()))
            return i;
    }
}

// The full path for one update call: skip rule, late start, method lookup and activity check.
// RunArmedCallbacks repeats none of these except through IsArmedNow, so a new condition here must
// also hold for armed entries.
void HookCall(MonoBehaviour& b, MonoBehaviour::Method which)
{
    if (IsBehaviourSkipped(b))
        return;
    ScriptObject* raw = static_cast<ScriptObject*>(b.GetCachedScriptingObject());
    if (!raw)
        return;
    if (!b.DidStart()) [[unlikely]]
    {
        // Start may destroy the behaviour. Without this reference the script object could be
        // freed, and Alive would then read it after its end.
        Ref<ScriptObject> hold(raw);
        RunStart(b);
        if (!Alive(hold))
            return;
    }
    // Indexed by MonoBehaviour::Method, so the order must match that enumeration.
    static constexpr int kEntries[] = {kMethodUpdate, kMethodFixedUpdate, kMethodLateUpdate};
    const ScriptMethod* method = Entry(b, kEntries[which]);
    if (!method)
        return;
    // Asked after Start, which may have deactivated the game object.
    GameObject* go = b.GetGameObjectPtr();
    if (!go || !go->IsActiveInHierarchy())
        return;
    const InstanceID id = b.GetInstanceID();
    // Until one of them changes, later passes make this same call from the list.
    // A state-machine class's skip rule also depends on persistence, which is not
    // watched, and a Start that replaced the instance leaves the old one here.
    const MonoScriptCache* cache = CacheOf(b);
    // A state-machine class that is not shared is never armed, so each pass comes back here and
    // applies IsBehaviourSkipped again. A shared one is never skipped and can be armed like any
    // other class.
    if (raw == b.GetCachedScriptingObject() && method->voidMember && !(cache->IsStateMachine() && !cache->IsShared()))
        b.ArmCall(which, raw, method);
    CallCallback(raw, method, id);
}

void HookRenderObject(MonoBehaviour& b)
{
    if (IsBehaviourSkipped(b))
        return;
    ScriptObject* raw = static_cast<ScriptObject*>(b.GetCachedScriptingObject());
    if (!raw)
        return;
    // Held through the whole call, not just through Start as in HookCall.
    Ref<ScriptObject> hold(raw);
    if (!b.DidStart())
    {
        RunStart(b);
        if (!Alive(hold))
            return;
    }
    // Looked up after Start, since Start may have changed the behaviour's script and with it the
    // method table.
    const ScriptMethod* method = Entry(b, kMethodRenderObject);
    GameObject* go = b.GetGameObjectPtr();
    if (!method || !go || !go->IsActiveInHierarchy())
        return;
    CallCallback(hold.Get(), method, b.GetInstanceID());
}

// Runs Awake, and for some classes OnEnable, for behaviours that are not both enabled and active.
// An enabled, active one is left to HookAddToManager, which runs Awake when the behaviour is
// added.
void HookAwakeAfterLoad(MonoBehaviour& b, int awakeMode)
{
    GameObject* go = b.GetGameObjectPtr();
    if (go)
        go->UpdateSupportedMessages();
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference())
    {
        b.BehaviourAwakeAfterLoad(awakeMode);
        return;
    }
    const bool skipped = IsBehaviourSkipped(b);
    const InstanceID id = b.GetInstanceID();
    if ((awakeMode & 0x10) && go && go->IsActiveInHierarchy() && !skipped)
        if (const ScriptMethod* m = Entry(b, kMethodDidApplyAnimationProperties))
            if (!CallPlain(id, instance, m))
                return;
    // Computed afresh, because the script method just called may have changed the hierarchy.
    const bool active = go && go->IsActiveInHierarchy();
    if (!skipped && b.GetEnabled() && active)
    {
        b.BehaviourAwakeAfterLoad(awakeMode);
        return;
    }
    const MonoScriptCache* cache = CacheOf(b);
    const int kind = cache->GetKind();
    // Two separate grounds. A disabled behaviour of kind 0 on an active object has awakeNow only:
    // Awake runs, OnEnable does not. One of kind 1 without a game object has enableNow only: it
    // gets Awake and then OnEnable.
    const bool awakeNow = !skipped && !b.DidAwake() && active;
    // Needs no test of skipped: for a state-machine class, shared or not persistent is exactly the
    // opposite of the skip rule, and other classes are never skipped.
    const bool enableNow = !b.DidAwake() &&
                           (cache->IsStateMachine() ? (cache->IsShared() || !b.IsPersistent()) : (kind == 1 || kind == 2));
    if (!awakeNow && !enableNow)
    {
        b.BehaviourAwakeAfterLoad(awakeMode);
        return;
    }
    // Returns without the native step when the script object died, as the behaviour may have gone
    // with it.
    if (!RunAwake(b, instance))
        return;
    if (enableNow)
        if (const ScriptMethod* m = Entry(b, kMethodOnEnable))
            if (!CallPlain(id, instance, m))
                return;
    b.BehaviourAwakeAfterLoad(awakeMode);
}

// Order matters: Start is queued and the lists are joined before any script code runs, then come
// Awake and OnEnable, and the camera and audio filters last. A behaviour that dies or disables
// itself on the way is never registered as a filter.
void HookAddToManager(MonoBehaviour& b)
{
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference() || IsBehaviourSkipped(b))
        return;
    const InstanceID id = b.GetInstanceID();
    // Start is queued, not run here, so it comes after Awake and OnEnable. HookCall runs it
    // earlier if an update reaches the behaviour first.
    if (Entry(b, kMethodCoroutineStart) || Entry(b, kMethodCoroutineMain))
        CallDelayed(&StartCallback, id, nullptr, nullptr, kRunOnceAtStartOfAnyPass, -10.0f, 0.0f);
    MonoBehaviour::ScriptMethods lists;
    lists.update = Entry(b, kMethodUpdate) != nullptr;
    lists.fixedUpdate = Entry(b, kMethodFixedUpdate) != nullptr;
    lists.lateUpdate = Entry(b, kMethodLateUpdate) != nullptr;
    // Comes from the script asset; a behaviour whose class has no asset gets 0.
    lists.executionOrder = ExecutionOrderOf(b);
    b.JoinUpdateLists(lists);
    if (Entry(b, kMethodRenderObject))
        b.LinkRenderObject();
    if (Entry(b, kMethodGUI))
    {
        if (s_GUIHooks.add)
            s_GUIHooks.add(b);
        else
            PrintConsole("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    }
    if (!b.DidAwake())
    {
        // Awake may have disabled the behaviour, or thrown, which disables it too. OnEnable must
        // not follow in either case.
        if (!RunAwake(b, instance) || !b.GetEnabled())
            return;
    }
    GameObject* go = b.GetGameObjectPtr();
    if (const ScriptMethod* m = Entry(b, kMethodOnEnable))
        if (go && go->IsActiveInHierarchy())
            if (!CallPlain(id, instance, m) || !b.GetEnabled())
                return;
    bool afterOpaque = false, toLDR = false;
    // The flags function returns false for a class without the render image method, so such a
    // behaviour is not added as a filter.
    if (s_ImageFilterHooks.add && GetScriptImageFilterFlags(b, afterOpaque, toLDR))
        s_ImageFilterHooks.add(b, afterOpaque, toLDR);
    if (s_AudioFilterHooks.setEnabled && Entry(b, kMethodAudioFilterRead))
        s_AudioFilterHooks.setEnabled(b, true);
}

// Undoes HookAddToManager. The engine's registrations go first and without regard to the skip rule
// or the instance, so that they are removed even when no script method can be called.
void HookRemoveFromManager(MonoBehaviour& b)
{
    b.LeaveUpdateLists();
    if (s_AudioFilterHooks.setEnabled)
        s_AudioFilterHooks.setEnabled(b, false);
    if (s_GUIHooks.remove)
        s_GUIHooks.remove(b);
    // Whatever the class is now: no camera may keep a filter of a behaviour that left.
    if (s_ImageFilterHooks.remove)
        s_ImageFilterHooks.remove(b);
    if (IsBehaviourSkipped(b))
        return;
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference())
        return;
    const InstanceID id = b.GetInstanceID();
    // OnDisable is paired with Awake: a behaviour that never woke gets no call to disable it.
    if (b.DidAwake())
    {
        if (const ScriptMethod* m = Entry(b, kMethodOnDisable))
            if (!CallPlain(id, instance, m))
                return;
        if (const ScriptMethod* m = Entry(b, kMethodOnDisableInternal))
            if (!CallPlain(id, instance, m))
                return;
    }
    // Drops a Start that is still waiting. The ID and function must be the ones HookAddToManager
    // queued. DidStart stays unset, so adding the behaviour again queues Start anew.
    if (Entry(b, kMethodCoroutineStart) || Entry(b, kMethodCoroutineMain))
        CancelCallDelayed(id, &StartCallback);
}

void HookDeactivate(MonoBehaviour& b)
{
    StopAllCoroutines(b);
}

void HookWillDestroy(MonoBehaviour& b)
{
    if (b.IsDestroyingOnce())
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    // Set before any script code runs, so that a destroy call from within OnDisable or OnDestroy
    // ends in the error above and not in a second round.
    b.SetDestroyOnce(true);
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    // Without Awake there is no OnDestroy either.
    if (instance.IsNullReference() || !b.DidAwake())
        return;
    const InstanceID id = b.GetInstanceID();
    const int kind = GetBehaviourScriptKind(b);
    // Kinds 1 and 2 get OnDisable here, matching the OnEnable that HookAwakeAfterLoad gives them.
    // For kind 0 it comes from HookRemoveFromManager.
    if (kind == 1 || kind == 2)
    {
        if (const ScriptMethod* m = Entry(b, kMethodOnDisable))
            if (!CallPlain(id, instance, m))
                return;
        if (const ScriptMethod* m = Entry(b, kMethodOnDisableInternal))
            if (!CallPlain(id, instance, m))
                return;
    }
    if (const ScriptMethod* m = Entry(b, kMethodOnDestroy))
        CallPlain(id, instance, m);
}

void ReleaseCache(MonoBehaviour& b)
{
    if (MonoScriptCache* cache = CacheOf(b))
    {
        // The behaviour's pointers are cleared before the count drops, so it never points to a
        // cache that has been freed.
        b.SetClassCache(nullptr, nullptr);
        cache->Release();
    }
}

// A behaviour going away lets go of the engine objects its fields name: two
// components of a scene that refer to each other would otherwise keep each
// other's script instances alive for good.
void ReleaseFieldReferences(MonoBehaviour& b)
{
    // Held for the walk: a field let go may hold the last other reference to it.
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    const ScriptClass* klass = instance ? instance->GetScriptClass() : nullptr;
    if (!klass)
        return;
    struct NoObject : GenerateIDFunctor
    {
        // Answers 0 for whatever ID the walk finds, which turns the remapping into a clearing of
        // the object references.
        InstanceID GenerateInstanceID(InstanceID, uint32_t) override { return 0; }
    } none;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&none);
    transfer.SetSkipsCallbacks(true);
    // The same field walk as in HookTransferFields, so what is cleared are the references that
    // saving and loading would also visit.
    TransferScriptFields(transfer, instance.Get(), klass);
}

void HookCleanup(MonoBehaviour& b)
{
    // Records must not keep a pointer to a behaviour that is going away.
    StopAllCoroutines(b);
    if (s_AudioFilterHooks.cleanup)
        s_AudioFilterHooks.cleanup(b);
    ReleaseFieldReferences(b);
    ReleaseCache(b);
}

uint32_t HookSupportedMessages(MonoBehaviour& b)
{
    if (!GetBehaviourInstance(b))
        return 0;
    // Cache entries follow the message list's order.
    const dynamic_array<MessageIdentifier*>& list = GetMessageIdentifierList();
    // Finds the message by address in the list. The method table holds the fixed entries first and
    // then one per message: the message at index 3 has its method at kMethodCount + 3. A message
    // not in the list counts as not handled.
    auto has = [&](const MessageIdentifier& message) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == &message)
                return Entry(b, kMethodCount + static_cast<int>(i)) != nullptr;
        return false;
    };
    // The bits are agreed with the code that reads the mask and must not be renumbered. Several
    // messages can share one: a class with only OnCollisionExit and OnTriggerStay gives 0x2 |
    // 0x200 = 0x202.
    uint32_t mask = 0;
    if (has(kMessageOnCollisionStay))
        mask |= 0x1;
    if (has(kMessageOnCollisionEnter) || has(kMessageOnCollisionExit))
        mask |= 0x2;
    if (has(kMessageOnWillRenderObject))
        mask |= 0x10;
    if (has(kMessageOnAnimatorMove))
        mask |= 0x40;
    if (has(kMessageOnAnimatorIK))
        mask |= 0x80;
    if (has(kMessageOnCollisionEnter2D) || has(kMessageOnCollisionExit2D) || has(kMessageOnCollisionStay2D))
        mask |= 0x100;
    if (has(kMessageOnTriggerStay))
        mask |= 0x200;
    return mask;
}

// The cache entry of an engine message: entries follow the message list, whose
// identifiers carry the number the handler sends with.
const ScriptMethod* MessageMethod(const MonoBehaviour& b, int messageIndex)
{
    if (!GetBehaviourInstance(b) || messageIndex < 0)
        return nullptr;
    const dynamic_array<MessageIdentifier*>& list = GetMessageIdentifierList();
    // Does not stop at the first matching number: if that identifier has no method in this class,
    // a later one with the same number may still supply it.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->messageID == messageIndex)
            if (const ScriptMethod* m = Entry(b, kMethodCount + static_cast<int>(i)))
                return m;
    return nullptr;
}

bool HookCanHandleMessage(MonoBehaviour& b, int messageIndex)
{
    return MessageMethod(b, messageIndex) != nullptr;
}

// The message's data as the script method's argument, by the message's parameter
// type. The physics modules hand their collision records over as script objects.
Ref<ScriptObject> MessageArgument(int32_t parameterType, const MessageData& data, const ScriptMethod& method)
{
    switch (parameterType)
    {
        case MessageIdentifier::kNoParameter:
            return nullptr;
        case MessageIdentifier::kInt:
        {
            const int32_t value = static_cast<int32_t>(data.intValue);
            const ScriptClass* wanted = method.params.empty() || !method.params[0] ? nullptr : method.params[0]->GetClass();
            // A value type made of one int (a NetworkPlayer of the network events) or an enum of int size (a
            // NetworkDisconnection, a MasterServerEvent) takes the int as itself.
            if (wanted && (wanted->flags & kScriptClassValueType) && wanted->valueSize == sizeof(int32_t))
                return Box(wanted, &value);
            return BoxValue<int32_t>(value);
        }
        case MessageIdentifier::kBool:
            return BoxValue<bool>(data.boolValue);
        case MessageIdentifier::kFloat:
            return BoxValue<float>(data.floatValue);
        case MessageIdentifier::kScriptObject:
        case MessageIdentifier::kCollision:
        case MessageIdentifier::kCollision2D:
        {
            ScriptObject* o = static_cast<ScriptObject*>(data.scriptObject);
            const ScriptClass* wanted = method.params.empty() || !method.params[0] ? nullptr : method.params[0]->GetClass();
            // An object the parameter cannot take is not passed.
            if (o && wanted && !ScriptClassIsSubclassOf(o->GetScriptClass(), wanted))
                return nullptr;
            return Ref<ScriptObject>(o);
        }
        default:
            // Any other parameter type is taken as a native engine object and passed as its script
            // wrapper; no object gives null.
            return data.objectValue ? GetScriptingObjectFor(static_cast<::Object*>(data.objectValue)) : nullptr;
    }
}

void HookHandleMessage(MonoBehaviour& b, int messageIndex, MessageData& data)
{
    const ScriptMethod* method = MessageMethod(b, messageIndex);
    if (!method || !MessageHandlerExists())
        return;
    const MessageIdentifier info = GetMessageHandler().GetMessageInfo(messageIndex);
    // The message itself decides whether a disabled behaviour receives it.
    if ((info.options & MessageIdentifier::kDontSendToDisabled) && !b.GetEnabled())
        return;
    // The call holds the instance: the method may destroy its behaviour.
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    const InstanceID id = b.GetInstanceID();
    Ref<ExceptionObject> exception;
    // A script may declare the method without the message's parameter; it is then called and the
    // data is dropped.
    if (method->params.empty())
        InvokeScriptMethod(method, method->isStatic ? nullptr : instance.Get(), nullptr, &exception);
    else
    {
        Ref<ScriptObject> argument = MessageArgument(info.parameterClassId, data, *method);
        const ScriptClass* klass = instance->GetScriptClass();
        CallScriptMethodWithArgument(instance.Get(), id, klass ? klass->name.c_str() : "", method, argument.Get(), &exception);
    }
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), id);
}

// Takes a counted class cache for the class (one per class while a manager keeps them).
MonoScriptCache* AcquireCache(const ScriptClass* klass, ::Object* owner)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    std::unique_lock<std::recursive_mutex> guard;
    // Locked only when a manager exists. The lock spans both the lookup and AddRef, so that
    // another holder of it cannot release the cache in between.
    if (manager)
        guard = std::unique_lock<std::recursive_mutex>(manager->GetCacheLock());
    MonoScriptCache* cache = MonoScriptCache::FindOrBuild(klass, owner);
    cache->AddRef();
    // Without a manager nothing else keeps the cache. A count of 2 here is one reference besides
    // the caller's; dropping it leaves 1, so that ReleaseCache later frees the cache.
    if (!manager && cache->GetRefCount() == 2)
        cache->Release();
    return cache;
}

void LogMissingScript(MonoBehaviour& b)
{
    const GameObject* go = b.GetGameObjectPtr();
    const char* name = go && go->GetName() && *go->GetName() ? go->GetName() : "<null>";
    WarningStringObject(FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", name).c_str(), b.GetInstanceID());
}

// Gives the behaviour a new cache, method table and instance. With existing set, that script
// object is attached and none is created.
void Rebuild(MonoBehaviour& b, const ScriptClass* klass, ScriptObject* existing)
{
    const bool wasAdded = b.IsAddedToManager();
    // Done while the old class is still in place, so that OnDisable and the unregistering work on
    // the old instance and its methods.
    if (wasAdded)
        b.RemoveFromManager();
    b.SetCachedScriptingObject(nullptr);
    ReleaseCache(b);
    // The class held by the script asset wins over the one passed in, so callers must set the
    // script's instance ID before they call.
    if (MonoScript* script = ScriptAssetOf(b))
        if (script->GetClassCache() && script->GetClassCache()->GetClass())
            klass = script->GetClassCache()->GetClass();
    MonoScriptCache* cache = AcquireCache(klass, &b);
    // The table stays null until the kind is known to be usable. A class of another kind thus
    // keeps its cache, and its name and kind can still be asked for, but has no callable methods.
    b.SetClassCache(cache, nullptr);
    b.SetScriptClassRaw(const_cast<ScriptClass*>(klass));
    const int kind = cache->GetKind();
    if (kind != 0 && kind != 1 && kind != 2)
    {
        const std::string name = GetBehaviourScriptFullClassName(b);
        WarningStringObject(MonoScriptCache::GetKindMessage(kind, name.c_str()).c_str(), b.GetInstanceID());
        return;
    }
    b.SetClassCache(cache, cache->GetMethods().data());
    if (existing)
        AttachScriptingWrapper(existing, &b);
    else
    {
        Ref<ScriptObject> instance;
        // Creating the instance can throw, from script code or from native code. Both are logged
        // against the behaviour and go no further, and the behaviour is left without an instance.
        try
        {
            instance = CreateScriptInstance(b, klass);
        }
        catch (const ScriptException& e)
        {
            LogScriptException(e.Object().Get(), b.GetInstanceID());
        }
        catch (const std::exception& e)
        {
            ErrorStringObject(e.what(), b.GetInstanceID());
        }
        if (instance.IsNullReference())
            WarningStringObject(FormatString("The script behaviour '%s' could not be instantiated!", GetBehaviourScriptFullClassName(b).c_str()).c_str(), b.GetInstanceID());
    }
    if (wasAdded && b.IsAddedToManager())
        b.AddToManager();
}
} // namespace

namespace
{
// The script instance's fields follow the native ones only while it exists.
template <class Transfer>
void HookTransferFields(MonoBehaviour& b, Transfer& transfer)
{
    ScriptObject* instance = GetBehaviourInstance(b);
    const ScriptClass* klass = instance ? instance->GetScriptClass() : nullptr;
    if (!klass)
        return;
    // The fields lie in the script object and not in the behaviour, so the tree builder is told
    // that object's address and size. The test is made at compile time, as other transfer types
    // need not have this call.
    if constexpr (std::is_same_v<Transfer, TypeTreeBuildTransfer>)
        transfer.SetSecondRange(instance, klass->instanceSize);
    if constexpr (std::is_same_v<Transfer, TypeTreeReadTransfer>)
        transfer.OverrideCurrentTypeName(klass->name.c_str());   // renames registered for the class apply
    // One walk serves writing, reading, remapping and tree building, so that they agree on the
    // fields and their order.
    TransferScriptFields(transfer, instance, klass);
}
} // namespace

void InstallScriptBehaviourHooks()
{
    MonoBehaviour::ScriptHooks hooks;
    hooks.awakeAfterLoad = &HookAwakeAfterLoad;
    hooks.addToManager = &HookAddToManager;
    hooks.removeFromManager = &HookRemoveFromManager;
    hooks.call = &HookCall;
    hooks.willDestroy = &HookWillDestroy;
    hooks.deactivate = &HookDeactivate;
    hooks.cleanup = &HookCleanup;
    hooks.supportedMessages = &HookSupportedMessages;
    hooks.handleMessage = &HookHandleMessage;
    hooks.canHandleMessage = &HookCanHandleMessage;
    // The hook carries the class as an untyped pointer; it must really be a ScriptClass.
    hooks.setScriptClass = [](MonoBehaviour& b, void* klass) { SetBehaviourScriptClass(b, static_cast<const ScriptClass*>(klass)); };
    hooks.setScript = &SetBehaviourScript;
    hooks.loadedScriptName = [](InstanceID id) -> core::string {
        ::Object* o = FindObjectByInstanceID(id);
        if (!o || !o->IsDerivedFrom(ClassID(MonoScript)))
            return core::string();
        return static_cast<MonoScript*>(o)->GetFullClassName();
    };
    hooks.writeFields = &HookTransferFields<BinaryWriteTransfer>;
    hooks.readFields = &HookTransferFields<BinaryReadTransfer>;
    hooks.readFieldsSwapped = &HookTransferFields<SwappedBinaryReadTransfer>;
    hooks.remapFields = &HookTransferFields<PPtrRemapTransfer>;
    hooks.buildFieldTree = &HookTransferFields<TypeTreeBuildTransfer>;
    hooks.readFieldsByTree = &HookTransferFields<TypeTreeReadTransfer>;
    hooks.renderObject = &HookRenderObject;
    MonoBehaviour::SetScriptHooks(hooks);
    // The runner casts the target and method of each entry back to the types HookCall gave to
    // ArmCall, so the two must change together.
    SetArmedBehaviourRun(&RunArmedCallbacks);
}

// Replaces the whole set. Behaviours already in the manager are not registered with the new hooks
// until they are added again.
void SetScriptImageFilterHooks(const ScriptImageFilterHooks& hooks) { s_ImageFilterHooks = hooks; }

void SetScriptGUIHooks(const ScriptGUIHooks& hooks) { s_GUIHooks = hooks; }

void SetScriptAudioFilterHooks(const ScriptAudioFilterHooks& hooks) { s_AudioFilterHooks = hooks; }

bool HasScriptAudioFilter(const MonoBehaviour& b)
{
    return !IsBehaviourSkipped(b) && Entry(b, kMethodAudioFilterRead) != nullptr;
}

// False covers both a call that was not made and one that threw, so true means the method ran to
// its end.
bool CallScriptAudioFilter(MonoBehaviour& b, ScriptObject* samples, int32_t channels)
{
    if (IsBehaviourSkipped(b))
        return false;
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    const ScriptMethod* method = Entry(b, kMethodAudioFilterRead);
    if (instance.IsNullReference() || !method)
        return false;
    // An object argument is passed as its pointer, a value argument as the address of the value.
    void* args[2] = {samples, &channels};
    Ref<ExceptionObject> exception;
    InvokeScriptMethod(method, method->isStatic ? nullptr : instance.Get(), args, &exception);
    if (exception.IsNullReference())
        return true;
    LogScriptException(exception.Get(), b.GetInstanceID());
    return false;
}

// Returns the method ready to be called, with Start already run, or null when the behaviour must
// not be called now.
const ScriptMethod* PrepareBehaviourGUI(MonoBehaviour& b)
{
    if (IsBehaviourSkipped(b) || !Entry(b, kMethodGUI))
        return nullptr;
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference())
        return nullptr;
    RunStart(b);
    // Start may have destroyed the behaviour or replaced its script.
    if (!Alive(instance) || GetBehaviourInstance(b) != instance.Get())
        return nullptr;
    // Looked up again and not kept from the first test, because the method table may have been
    // swapped during Start.
    return Entry(b, kMethodGUI);
}

bool GetScriptImageFilterFlags(const MonoBehaviour& b, bool& afterOpaque, bool& transformsToLDR)
{
    // The two flags are written only when the method exists; on false the caller's values are
    // untouched.
    const ScriptMethod* method = Entry(b, kMethodRenderImage);
    if (!method)
        return false;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // If the attribute class was not found, the flag is simply false.
    afterOpaque = core.imageEffectOpaque && ScriptingMethodHasAttribute(method, core.imageEffectOpaque);
    transformsToLDR = core.imageEffectTransformsToLDR && ScriptingMethodHasAttribute(method, core.imageEffectTransformsToLDR);
    return true;
}

void CallScriptImageFilter(MonoBehaviour& b, ::Object* source, ::Object* destination)
{
    if (IsBehaviourSkipped(b))
        return;
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference())
        return;
    // Wrappers first: they notice a texture that Start destroys.
    Ref<ScriptObject> from = source ? GetScriptingObjectFor(source) : nullptr;
    Ref<ScriptObject> to = destination ? GetScriptingObjectFor(destination) : nullptr;
    const InstanceID id = b.GetInstanceID();
    if (!b.DidStart())
    {
        RunStart(b);
        if (!Alive(instance))
            return;
    }
    const ScriptMethod* method = Entry(b, kMethodRenderImage);
    if (!method)
        return;
    // The wrappers stay held by from and to during the call. A missing texture arrives in the
    // script as null.
    void* args[2] = {from.Get(), to.Get()};
    Ref<ExceptionObject> exception;
    InvokeScriptMethod(method, method->isStatic ? nullptr : instance.Get(), args, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), id);
}

ScriptObject* GetBehaviourInstance(const MonoBehaviour& b)
{
    ScriptObject* o = static_cast<ScriptObject*>(b.GetCachedScriptingObject());
    // The link must hold both ways. A cached script object whose native side was cleared or
    // belongs to another object does not count as an instance.
    return o && o->GetCachedNative() == &b ? o : nullptr;
}

MonoScriptCache* GetBehaviourClassCache(const MonoBehaviour& b)
{
    return CacheOf(b);
}

const ScriptClass* GetBehaviourScriptClass(const MonoBehaviour& b)
{
    const MonoScriptCache* cache = CacheOf(b);
    return cache ? cache->GetClass() : nullptr;
}

int GetBehaviourScriptKind(const MonoBehaviour& b)
{
    const MonoScriptCache* cache = CacheOf(b);
    // A behaviour without a cache gives -1, which matches none of the usable kinds 0, 1 and 2.
    return cache ? cache->GetKind() : -1;
}

std::string GetBehaviourScriptFullClassName(const MonoBehaviour& b)
{
    if (const MonoScript* script = ScriptAssetOf(b))
        return script->GetFullClassName().c_str();
    // The script asset's own name comes first; this is for classes without one. Namespace Game and
    // class Door give Game.Door, an empty namespace just Door.
    if (const ScriptClass* k = GetBehaviourScriptClass(b))
        return k->nameSpace.empty() ? k->name : k->nameSpace + "." + k->name;
    return std::string();
}

bool IsBehaviourSkipped(const MonoBehaviour& b)
{
    const MonoScriptCache* cache = CacheOf(b);
    // All the conditions must hold together. A behaviour without a cache is not skipped, so
    // callers still have to check for an instance.
    return cache && cache->IsStateMachine() && !cache->IsShared() && b.IsPersistent();
}

void SetBehaviourScript(MonoBehaviour& b, InstanceID scriptID)
{
    // Setting the same script again keeps the instance and its field values; the missing script is
    // only reported once more.
    if (scriptID == b.GetScriptInstanceID())
    {
        if (!GetBehaviourScriptClass(b))
            LogMissingScript(b);
        return;
    }
    const InstanceID previous = b.GetScriptInstanceID();
    // Stored first, because ScriptAssetOf reads the ID back from the behaviour, here and in
    // Rebuild.
    b.SetScriptInstanceID(scriptID);
    const MonoScript* script = ScriptAssetOf(b);
    const MonoScriptCache* cache = script ? script->GetClassCache() : nullptr;
    const ScriptClass* klass = cache ? cache->GetClass() : nullptr;
    // A copy made for its class already has an instance of the class its script
    // names: it keeps it, so that the copies' references to it, remapped before
    // its own data is read, stay its own.
    if (previous == 0 && klass && klass == GetBehaviourScriptClass(b) && b.GetCachedScriptingObject())
        return;
    Rebuild(b, klass, nullptr);
}

void SetBehaviourScriptClass(MonoBehaviour& b, const ScriptClass* klass, ScriptObject* existing)
{
    if (!klass)
    {
        if (!GetBehaviourScriptClass(b))
            LogMissingScript(b);
        return;
    }
    ScriptingManager* manager = GetScriptingManagerIfExists();
    MonoScript* script = manager ? manager->FindScriptByClass(klass) : nullptr;
    if (!script)
    {
        // A class without a script asset is still usable: the instance is built from the class
        // alone and the behaviour's script ID stays as it was.
        Rebuild(b, klass, existing);
        return;
    }
    const int kind = script->GetScriptKind();
    if (kind != 0 && kind != 1 && kind != 2)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", klass->name.c_str()).c_str());
        // The error does not stop the rebuild, which looks at the kind in the class cache and
        // decides for itself whether to make an instance.
        Rebuild(b, klass, existing);
        return;
    }
    if (script->GetScriptClass())
    {
        // Must come before Rebuild, which finds the script asset through this ID.
        b.SetScriptInstanceID(script->GetInstanceID());
        Rebuild(b, script->GetScriptClass(), existing);
        return;
    }
    ErrorString(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", klass->name.c_str()).c_str());
    Rebuild(b, klass, existing);
}

// True means that a method of that name was found, even if it threw or there was no instance to
// call it on. False means that the class or the method is missing.
bool CallBehaviourMethodByName(MonoBehaviour& b, std::string_view name)
{
    const ScriptClass* klass = GetBehaviourScriptClass(b);
    if (!klass)
        return false;
    const ScriptMethod* method = FindScriptMethod(klass, name, 0, 0).method;
    if (!method)
        return false;
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference() && !method->isStatic)
        return true;
    Ref<ExceptionObject> exception;
    const InstanceID id = b.GetInstanceID();
    InvokeScriptMethod(method, method->isStatic ? nullptr : instance.Get(), nullptr, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), id);
    return true;
}

CoroutineRecord* CallMethodOrStartCoroutine(MonoBehaviour& b, const ScriptMethod& method, ScriptObject* argument)
{
    Ref<ScriptObject> instance(GetBehaviourInstance(b));
    if (instance.IsNullReference())
        return nullptr;
    const InstanceID id = b.GetInstanceID();
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> result;
    // The method's own parameter count decides. An argument given to a method without parameters
    // is ignored, and a method with one parameter but no argument ends in the error below.
    if (method.GetArgumentCount() == 0)
        result = InvokeScriptMethod(&method, instance.Get(), nullptr, &exception);
    else if (method.GetArgumentCount() == 1 && argument)
    {
        void* args[1] = {argument};
        result = InvokeScriptMethod(&method, instance.Get(), args, &exception, true);
    }
    else
    {
        ErrorStringObject(FormatString("Failed to call function %s of class %s\nCalling function %s with no parameters but the function requires %d.",
                                       method.name.c_str(), method.klass ? method.klass->name.c_str() : "", method.name.c_str(), method.GetArgumentCount())
                              .c_str(),
                          id);
        return nullptr;
    }
    if (!exception.IsNullReference())
    {
        LogScriptException(exception.Get(), id);
        return nullptr;
    }
    // A script object that died in the call gets no coroutine, as the behaviour may no longer be
    // there to own it.
    if (result.IsNullReference() || !Alive(instance))
        return nullptr;
    const ScriptClass* enumerator = FindClassInImage(&GetCoreLibraryImage(), "System.Collections", "IEnumerator");
    const ScriptClass* returns = method.returnType ? method.returnType->GetClass() : nullptr;
    // Goes by the declared return type, not by the object returned: a method declared to return a
    // plain object starts no coroutine, even if it hands back an enumerator. Null to the caller is
    // therefore not a sign of failure.
    if (!returns || !ScriptClassIsSubclassOf(returns, enumerator))
        return nullptr;
    return CreateCoroutine(b, result.Get(), &method);
}
