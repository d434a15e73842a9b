// Behaviour and MonoBehaviour internal calls (enabling, delayed invokes,
// coroutines) and the time the yield instructions read.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "ScriptApi/Coroutine.h"

using namespace OrvanEngine;

namespace
{
// ---- invokes

int InvokeCallback(::Object* o, void* name)
{
    // The delayed call is queued by instance ID, so the object is checked again when the call
    // fires: null, another class or a behaviour without a script instance makes the call do
    // nothing.
    if (o && o->IsDerivedFrom(ClassID(MonoBehaviour)))
    {
        MonoBehaviour& b = static_cast<MonoBehaviour&>(*o);
        if (GetBehaviourInstance(b))
            CallBehaviourMethodByName(b, static_cast<const char*>(name));
    }
    return 1;
}

// Pairs with the malloc in InvokeBehaviourMethodDelayed, so the two must change together; delete
// would not match that allocation.
void FreeName(void* name)
{
    std::free(name);
}

// Compares the characters and not the pointers, because each queued call owns its own copy of the
// name. Case counts: "Fire" does not match "fire".
bool NameMatches(void* callName, void* name)
{
    return std::strcmp(static_cast<const char*>(callName), static_cast<const char*>(name)) == 0;
}

// ---- bindings

Behaviour& SelfBehaviour(const ScriptObject* self)
{
    // Raises for a null or dead wrapper, and an invalid cast for an object of another class, so
    // callers can use the reference at once.
    return binding::NativeOf<Behaviour>(self);
}

// Stricter than SelfBehaviour: a Behaviour that is not a MonoBehaviour raises the invalid cast
// error.
MonoBehaviour& SelfMono(const ScriptObject* self)
{
    return binding::NativeOf<MonoBehaviour>(self);
}

// Start and stop by enumerator or handle name their argument's absence first.
MonoBehaviour& ScriptComponentOrRaise(const ScriptObject* self, const char* error)
{
    ::Object* native = binding::NativeOrNull(self);
    // A missing native object, an instance ID of 0 and a wrong class all give the caller's
    // ArgumentException, where SelfMono would raise different errors. The class test must precede
    // the static_cast.
    if (!native || native->GetInstanceID() == 0 || !native->IsDerivedFrom(ClassID(MonoBehaviour)))
        RaiseArgumentException("%s", error);
    return static_cast<MonoBehaviour&>(*native);
}

bool Behaviour_GetEnabled(const ScriptObject* self) { return SelfBehaviour(self).GetEnabled(); }
void Behaviour_SetEnabled(ScriptObject* self, bool value) { SelfBehaviour(self).SetEnabled(value); }
// Answers from the manager membership and not from the enabled flag, so it can differ from
// get_enabled, for example when the behaviour is enabled but has not been added to its manager.
bool Behaviour_GetIsActiveAndEnabled(const ScriptObject* self) { return SelfBehaviour(self).IsAddedToManager(); }

// A rate of 0 is accepted and queues the same call as Invoke does.
void Mono_InvokeRepeating(ScriptObject* self, const String* name, float time, float rate)
{
    InvokeBehaviourMethodDelayed(SelfMono(self), binding::UTF8(name), time, rate);
}
void Mono_Invoke(ScriptObject* self, const String* name, float time)
{
    // The repeat rate of 0 marks a call that runs once.
    InvokeBehaviourMethodDelayed(SelfMono(self), binding::UTF8(name), time, 0.0f);
}
void Mono_CancelInvoke(ScriptObject* self, const String* name)
{
    // Only calls queued under this name are cancelled. A null name becomes an empty string and
    // does not mean all calls; that is the next binding.
    CancelBehaviourInvoke(SelfMono(self), binding::UTF8(name), false);
}
void Mono_CancelInvokeAll(ScriptObject* self)
{
    // With the last argument true the name is not looked at, so an empty one is enough.
    CancelBehaviourInvoke(SelfMono(self), {}, true);
}
bool Mono_IsInvoking(ScriptObject* self, const String* name)
{
    return IsBehaviourInvoking(SelfMono(self), binding::UTF8(name), false);
}
bool Mono_IsInvokingAll(ScriptObject* self)
{
    return IsBehaviourInvoking(SelfMono(self), {}, true);
}

// The routine is checked before the component, so a null routine raises a null reference error
// even on a dead component. An inactive game object is no exception: it logs an error and the
// script receives null.
Ref<ScriptObject> Mono_StartCoroutineAuto(ScriptObject* self, ScriptObject* routine)
{
    if (!routine)
        RaiseNullException("(null)");
    MonoBehaviour& b = ScriptComponentOrRaise(self, "Coroutines can only be started from a MonoBehaviour");
    // A component without a game object is treated like an inactive one. The test covers the whole
    // hierarchy, so an inactive parent also stops the start.
    GameObject* go = b.GetGameObjectPtr();
    if (!go || !go->IsActiveInHierarchy())
    {
        ErrorStringObject(FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", b.GetName()).c_str(), b.GetInstanceID());
        return nullptr;
    }
    return WrapCoroutineInHandle(CreateCoroutine(b, routine, nullptr));
}

// Starts by method name. The name is checked first, then the component, then the activity of its
// game object, and the method is looked up last; the last two failures log an error and return
// null.
Ref<ScriptObject> Mono_StartCoroutine(ScriptObject* self, const String* name, ScriptObject* value)
{
    if (!name)
        RaiseNullException("(null)");
    MonoBehaviour& b = ScriptComponentOrRaise(self, "Coroutines can only be started from a MonoBehaviour");
    const std::string text = binding::UTF8(name);
    GameObject* go = b.GetGameObjectPtr();
    if (!go || !go->IsActiveInHierarchy())
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", text.c_str(), b.GetName()).c_str(), b.GetInstanceID());
        return nullptr;
    }
    // A behaviour without a script instance has no class to search, so it is led into the same
    // "couldn't be started" error as an unknown method name.
    const ScriptClass* klass = GetBehaviourInstance(b) ? GetBehaviourScriptClass(b) : nullptr;
    const ScriptMethod* method = klass ? FindScriptMethod(klass, text, -1, 1).method : nullptr;
    if (!method)
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started!", text.c_str()).c_str(), b.GetInstanceID());
        return nullptr;
    }
    return WrapCoroutineInHandle(CallMethodOrStartCoroutine(b, *method, value));
}

// Uses SelfMono, so a dead component raises a null reference error here, while the two stops below
// raise an ArgumentException.
void Mono_StopCoroutine(ScriptObject* self, const String* name)
{
    StopCoroutineByName(SelfMono(self), binding::UTF8(name));
}

// The null enumerator is reported before the component is examined.
void Mono_StopCoroutineViaEnumerator(ScriptObject* self, ScriptObject* routine)
{
    if (!routine)
        RaiseNullException("(null)");
    StopCoroutineByEnumerator(ScriptComponentOrRaise(self, "Coroutines can only be stopped on a MonoBehaviour"), routine);
}

// The script handle keeps the address of its record in m_Ptr. A null handle and a handle whose
// address is 0 raise the same error, and both are tested before the component.
void Mono_StopCoroutineAuto(ScriptObject* self, ScriptObject* handle)
{
    CoroutineRecord* record = handle ? reinterpret_cast<CoroutineRecord*>(static_cast<Coroutine*>(handle)->m_Ptr) : nullptr;
    if (!record)
        RaiseNullException("(null)");
    StopCoroutineRecord(ScriptComponentOrRaise(self, "Coroutines can only be stopped on a MonoBehaviour"), record);
}

void Mono_StopAllCoroutines(ScriptObject* self)
{
    StopAllCoroutines(SelfMono(self));
}

bool Mono_GetUseGUILayout(const ScriptObject* self) { return SelfMono(self).GetUseGUILayout(); }
void Mono_SetUseGUILayout(ScriptObject* self, bool value) { SelfMono(self).SetUseGUILayout(value); }

// The integer is the address of a CoroutineRecord; the script side passes it instead of a wrapper.
void Coroutine_Release(intptr_t record)
{
    ReleaseCoroutineFromScript(reinterpret_cast<CoroutineRecord*>(record));
}

// A handle without its operation is a null reference, as for every handle wrapper.
CoroutineWaitableOperation& WaitableOfHandle(intptr_t operation)
{
    if (!operation)
        RaiseNullException("GetRef");
    // The cast does not adjust the pointer, so the integer must be the address of the
    // CoroutineWaitableOperation part itself. The address of a derived object with that base at
    // another offset would break every call made through it.
    return *reinterpret_cast<CoroutineWaitableOperation*>(operation);
}

bool AsyncOperation_IsDone(intptr_t operation)
{
    return WaitableOfHandle(operation).IsDone();
}
// A handle of 0 raises here as well, so it is not a silent no-op.
void AsyncOperation_Release(intptr_t operation)
{
    WaitableOfHandle(operation).Release();
}

} // namespace

void InvokeBehaviourMethodDelayed(MonoBehaviour& b, std::string_view name, float time, float repeatRate)
{
    // The condition is negated so that NaN is refused too. 0 passes as a single call and 0.5 as a
    // repeat, while 0.00001, -1 and NaN raise. Raising comes before the allocation below, so no
    // copy is left behind.
    if (!(repeatRate > 0.00001f || repeatRate == 0.0f))
        RaiseOrvanException("Invoke repeat rate has to be larger than 0.00001F)");
    // The queued call outlives the caller's string, often a temporary from binding::UTF8, so it
    // needs its own copy. A string_view carries no terminator; the extra byte holds the zero that
    // strcmp relies on.
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(copy, name.data(), name.size());
    copy[name.size()] = 0;
    // The target is given by instance ID and not by pointer, so the queue holds no reference to a
    // behaviour that may be destroyed before the time is up. FreeName goes along to release the
    // copy.
    CallDelayed(&InvokeCallback, b.GetInstanceID(), copy, &FreeName, kRunInvoke, time, repeatRate);
}

void CancelBehaviourInvoke(MonoBehaviour& b, std::string_view name, bool all)
{
    if (all)
    {
        // The callback address is part of the match, so delayed calls queued for the same object
        // with other callbacks stay.
        CancelCallDelayed(b.GetInstanceID(), &InvokeCallback);
        return;
    }
    // NameMatches needs a terminated string, which the view does not promise. The copy lives until
    // the cancel returns, and the const_cast only fits the untyped parameter, as NameMatches does
    // not write.
    const std::string text(name);
    CancelCallDelayed(b.GetInstanceID(), &InvokeCallback, &NameMatches, const_cast<char*>(text.c_str()));
}

// Uses the same keys as CancelBehaviourInvoke, instance ID, callback and optionally the name, so
// it reports exactly the calls that a cancel with these arguments looks for.
bool IsBehaviourInvoking(MonoBehaviour& b, std::string_view name, bool all)
{
    if (all)
        return HasDelayedCall(b.GetInstanceID(), &InvokeCallback);
    const std::string text(name);
    return HasDelayedCall(b.GetInstanceID(), &InvokeCallback, &NameMatches, const_cast<char*>(text.c_str()));
}

// Coroutine and AsyncOperation calls take an integer handle, the others a wrapper. The names
// ending in All and Auto are separate script methods, so each needs its own entry.
void RegisterBehaviourBindings()
{
    RegisterInternalCall("OrvanEngine.AsyncOperation::get_isDone", &AsyncOperation_IsDone);
    RegisterInternalCall("OrvanEngine.AsyncOperation::InternalDestroy", &AsyncOperation_Release);
    RegisterInternalCall("OrvanEngine.Behaviour::get_enabled", &Behaviour_GetEnabled);
    RegisterInternalCall("OrvanEngine.Behaviour::set_enabled", &Behaviour_SetEnabled);
    RegisterInternalCall("OrvanEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_GetIsActiveAndEnabled);
    RegisterInternalCall("OrvanEngine.Coroutine::ReleaseCoroutine", &Coroutine_Release);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::Invoke", &Mono_Invoke);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::InvokeRepeating", &Mono_InvokeRepeating);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::CancelInvoke", &Mono_CancelInvoke);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::Internal_CancelInvokeAll", &Mono_CancelInvokeAll);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::IsInvoking", &Mono_IsInvoking);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::Internal_IsInvokingAll", &Mono_IsInvokingAll);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::StartCoroutine_Auto", &Mono_StartCoroutineAuto);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::StartCoroutine", &Mono_StartCoroutine);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::StopCoroutine", &Mono_StopCoroutine);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", &Mono_StopCoroutineViaEnumerator);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::StopCoroutine_Auto", &Mono_StopCoroutineAuto);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::StopAllCoroutines", &Mono_StopAllCoroutines);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::get_useGUILayout", &Mono_GetUseGUILayout);
    RegisterInternalCall("OrvanEngine.MonoBehaviour::set_useGUILayout", &Mono_SetUseGUILayout);
}
