/*
 * Holds the engine-facing side of coroutines: freeing the engine's records, reading and setting
 * asynchronous operations, and tying a C++ coroutine frame to the script enumerator that owns it.
 * The engine steps an enumerator through InvokeMoveNext and calls methods by name through
 * InvokeMember. An exception that escapes a coroutine body is stored in its frame, then raised
 * again by RaiseError from the step that ran it.
 */
#include "ScriptApi/Coroutine.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "ScriptApi/Time.h"

namespace OrvanEngine
{
Coroutine::~Coroutine()
{
    // Zero means no engine record was ever attached, as in a default-made Coroutine, so there is
    // nothing to release.
    if (!m_Ptr)
        return;
    static InternalCall<void(intptr_t)> ic{"OrvanEngine.Coroutine::ReleaseCoroutine(System.IntPtr)"};
    try
    {
        ic(m_Ptr);
    }
    catch (...)
    {
        // A finaliser never raises; without the engine there is nothing to free.
    }
}

AsyncOperation::~AsyncOperation()
{
    if (!m_Ptr)
        return;
    static InternalCall<void(intptr_t)> ic{"OrvanEngine.AsyncOperation::InternalDestroy(System.IntPtr)"};
    // The same rule as for Coroutine: an exception leaving a destructor would end the process, so
    // it is swallowed.
    try
    {
        ic(m_Ptr);
    }
    catch (...)
    {
    }
}

bool AsyncOperation::get_isDone() const
{
    static InternalCall<bool(intptr_t)> ic{"OrvanEngine.AsyncOperation::get_isDone(System.IntPtr)"};
    return ic(m_Ptr);
}

float AsyncOperation::get_progress() const
{
    static InternalCall<float(intptr_t)> ic{"OrvanEngine.AsyncOperation::get_progress(System.IntPtr)"};
    return ic(m_Ptr);
}

int32_t AsyncOperation::get_priority() const
{
    static InternalCall<int32_t(intptr_t)> ic{"OrvanEngine.AsyncOperation::get_priority(System.IntPtr)"};
    return ic(m_Ptr);
}

void AsyncOperation::set_priority(int32_t priority)
{
    static InternalCall<void(intptr_t, int32_t)> ic{"OrvanEngine.AsyncOperation::set_priority(System.IntPtr,System.Int32)"};
    ic(m_Ptr, priority);
}

bool AsyncOperation::get_allowSceneActivation() const
{
    static InternalCall<bool(intptr_t)> ic{"OrvanEngine.AsyncOperation::get_allowSceneActivation(System.IntPtr)"};
    return ic(m_Ptr);
}

void AsyncOperation::set_allowSceneActivation(bool allow)
{
    static InternalCall<void(intptr_t, bool)> ic{"OrvanEngine.AsyncOperation::set_allowSceneActivation(System.IntPtr,System.Boolean)"};
    ic(m_Ptr, allow);
}

// Runs when the coroutine method is called, before any of its body. The enumerator becomes the
// frame's only owner.
Ref<CoroutineEnumerator> CoroutineEnumerator::promise_type::get_return_object()
{
    Ref<CoroutineEnumerator> e = New<CoroutineEnumerator>();
    e->m_Handle = Handle::from_promise(*this);
    return e;
}

CoroutineEnumerator::~CoroutineEnumerator()
{
    // final_suspend always suspends, so a finished frame stays allocated until this destroy.
    // Destroying a frame stopped at a co_yield also destroys the locals alive at that point.
    if (m_Handle)
        m_Handle.destroy();
}

// Clears the stored error before raising it, so it is reported once. The body has already reached
// its final suspend, and a later Step returns false.
void CoroutineEnumerator::RaiseError(promise_type& p)
{
    std::exception_ptr error = p.error;
    p.error = nullptr;
    std::rethrow_exception(error);
}

WaitForSecondsRealtime::WaitForSecondsRealtime(float seconds) : m_WaitUntil(Time::get_realtimeSinceStartup() + seconds)
{
}

bool WaitForSecondsRealtime::get_keepWaiting()
{
    return Time::get_realtimeSinceStartup() < m_WaitUntil;
}

bool SetupCoroutine::InvokeMoveNext(Ref<ScriptObject> enumerator)
{
    // ScriptObject and IEnumerator are unrelated bases, so only a dynamic_cast can cross between
    // them. Null or an object that is no enumerator gives false, the same answer as one that has
    // ended.
    IEnumerator* e = dynamic_cast<IEnumerator*>(enumerator.Get());
    return e && e->MoveNext();
}

namespace
{
// Whether the argument can be handed to a parameter of that type.
bool ArgumentFits(ScriptType type, const ScriptObject* argument)
{
    if (!argument)
        return !type->IsValueType();
    const ScriptClass* argumentClass = argument->GetScriptClass();
    const ScriptClass* parameterClass = type->GetClass();
    // Value types and by-reference parameters need the exact class, with no numeric conversion: a
    // boxed int does not fit a float parameter, though it does fit an object one.
    if (type->IsValueType() || type->byRef)
        return argumentClass == parameterClass;
    return type->code == kScriptTypeObject || !parameterClass || ScriptClassIsSubclassOf(argumentClass, parameterClass);
}
} // namespace

Ref<ScriptObject> SetupCoroutine::InvokeMember(Ref<ScriptObject> behaviour, Ref<String> name, Ref<ScriptObject> argument)
{
    if (behaviour.IsNullReference())
        RaiseNullException("%s", "");
    const ScriptClass* klass = behaviour->GetScriptClass();
    const std::string methodName = ToUTF8(name);
    // A null argument selects the overload without parameters, so a one-parameter method cannot be
    // called with null this way.
    const int32_t count = argument.IsNullReference() ? 0 : 1;
    const ScriptMethod* method = FindScriptMethod(klass, methodName, count, kMethodInstanceOnly).method;
    if (!method)
        RaiseMissingMethodException(ScriptClassFullName(klass) + "." + methodName);
    // Checked before the call because args carries bare pointers, which no longer say what type
    // the parameter expects.
    if (count == 1 && !ArgumentFits(method->params[0], argument.Get()))
        RaiseArgumentException("Object of type '%s' cannot be converted to type '%s'.", ScriptClassFullName(argument->GetScriptClass()).c_str(),
                               ScriptTypeName(method->params[0]).c_str());
    void* args[1] = {argument.Get()};
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> result = InvokeScriptMethod(method, behaviour.Get(), count ? args : nullptr, &exception, true);
    // The invoked method's exception comes back through the slot, and is thrown here so that the
    // caller sees it.
    if (!exception.IsNullReference())
        ThrowScriptException(exception);
    return result;
}

} // namespace OrvanEngine
