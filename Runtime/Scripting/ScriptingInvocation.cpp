/*
 * Carries engine calls into script code. A caller fills the argument slots, and the Invoke
 * variants pass them to InvokeWith, which checks the parameter count, runs the method, and then
 * logs, hands out or rethrows an exception, in that order. CallScriptMethodWithArgument builds on
 * this for a single script object: it fits the object to the parameter type, or lets the script
 * side make the call by name. The rethrow switch is shared by the whole process.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace OrvanEngine;

namespace
{
// Relaxed access is enough: the flag stands alone and no other data is published through it.
std::atomic<bool> s_Rethrow{false};
} // namespace

void SetScriptingRethrowExceptions(bool rethrow)
{
    s_Rethrow.store(rethrow, std::memory_order_relaxed);
}

bool GetScriptingRethrowExceptions()
{
    return s_Rethrow.load(std::memory_order_relaxed);
}

// ---- Arguments ---------------------------------------------------------------------

bool ScriptingArguments::CanAdd()
{
    // Slots 0 to 9 are usable. The eleventh argument is refused, so the call goes on with ten, and
    // the parameter count check in InvokeWith decides whether that suffices.
    if (count < kMaxArguments)
        return true;
    ErrorString("ScriptingArguments: no more than 10 arguments can be passed; the argument is dropped.");
    return false;
}

// Scalars are passed by address, so each is copied into its own 8-byte slot and the pointer aims
// at that slot. The slot is zeroed first because the copy may be shorter: a bool writes one byte
// and the other seven stay 0. As pointers refers into values, the struct must stay where it is,
// which is why its copying is deleted.
#define ORVAN_ADD_SCALAR(Function, CType, TypeCode)             \
    void ScriptingArguments::Function(CType value)              \
    {                                                           \
        if (!CanAdd())                                          \
            return;                                             \
        values[count] = 0;                                      \
        std::memcpy(&values[count], &value, sizeof(value));     \
        pointers[count] = &values[count];                       \
        types[count] = TypeCode;                                \
        ++count;                                                \
    }
ORVAN_ADD_SCALAR(AddBoolean, bool, kBoolean)
ORVAN_ADD_SCALAR(AddInt, int32_t, kInt)
ORVAN_ADD_SCALAR(AddFloat, float, kFloat)
ORVAN_ADD_SCALAR(AddEnum, int32_t, kEnum)
ORVAN_ADD_SCALAR(AddInt64, int64_t, kInt64)
ORVAN_ADD_SCALAR(AddIntPtr, void*, kIntPtr)
#undef ORVAN_ADD_SCALAR

void ScriptingArguments::AddString(const char* utf8)
{
    if (!CanAdd())
        return;
    // Detach hands the reference to this struct; the destructor releases it through owned. Without
    // that the string could die before the call, as pointers holds no reference.
    OrvanEngine::String* s = ScriptingStringNew(utf8).Detach(); // the count is kept here
    owned[ownedCount++] = s;
    pointers[count] = s;
    types[count] = kString;
    ++count;
}

// The slot holds the object pointer itself, not the address of a slot as for scalars. No reference
// is taken, so the caller keeps the object alive until the call is done.
void ScriptingArguments::AddObject(ScriptingObjectPtr value)
{
    if (!CanAdd())
        return;
    pointers[count] = value;
    types[count] = kObject;
    ++count;
}

// Only the address is stored. The value must outlive the invocation, and a change made to it
// before the call is seen by the call.
void ScriptingArguments::AddStruct(void* valueData)
{
    if (!CanAdd())
        return;
    pointers[count] = valueData;
    types[count] = kStruct;
    ++count;
}

void ScriptingArguments::AddArray(ScriptingArrayPtr value)
{
    if (!CanAdd())
        return;
    pointers[count] = value;
    types[count] = kArray;
    ++count;
}

// ---- Invocation ----------------------------------------------------------------------

Ref<ScriptObject> ScriptingInvocationNoArgs::InvokeWith(void** args, int32_t count, Ref<ExceptionObject>* exceptionOut, bool convert)
{
    // Results of an earlier call are cleared first, both the caller's and the member, so a reused
    // invocation can't report an old exception.
    if (exceptionOut && !exceptionOut->IsNullReference())
        *exceptionOut = nullptr;
    if (!exception.IsNullReference())
        exception = nullptr;
    // A failed method look-up ends here quietly: null result, no exception and no log entry.
    if (!method.method) [[unlikely]]
        return nullptr;
    // Only too few arguments are an error. One argument for a two-parameter method raises the
    // mismatch exception without entering the runtime, while three arguments pass this test.
    if (count < method.method->GetArgumentCount())
    {
        // The runtime would read past the arguments given.
        exception = NewExceptionObject(FindClassInImage(&GetCoreLibraryImage(), "System.Reflection", "TargetParameterCountException"), "Parameter count mismatch.");
    }
    else
    {
        Ref<ScriptObject> result = InvokeScriptMethod(method.method, object, args, &exception, convert);
        if (exception.IsNullReference())
            return result;
    }
    // Both failures, the count mismatch and an exception from the script, meet here and are
    // treated alike.
    if (logException)
        LogScriptException(exception.Get(), logContext);
    // Set before the rethrow below, which would otherwise leave the caller's reference empty.
    if (exceptionOut)
        *exceptionOut = exception;
    if (GetScriptingRethrowExceptions())
        ThrowScriptException(exception);
    return nullptr;
}

Ref<ScriptObject> ScriptingInvocationNoArgs::Invoke(Ref<ExceptionObject>* exceptionOut)
{
    return InvokeWith(nullptr, 0, exceptionOut, false);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    // The look-up takes any parameter count, so an overloaded name gives whichever method is found
    // first. A null class leaves the entry empty, and Invoke then returns null.
    method = klass ? OrvanEngine::FindScriptMethod(klass, methodName, -1, 0) : ScriptingMethodEntry{};
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = ScriptingClassFromName(assembly, nameSpace, className);
    method = klass ? OrvanEngine::FindScriptMethod(klass, methodName, -1, 0) : ScriptingMethodEntry{};
}

Ref<ScriptObject> ScriptingInvocation::Invoke(Ref<ExceptionObject>* exceptionOut)
{
    return Invoke(exceptionOut, false);
}

Ref<ScriptObject> ScriptingInvocation::Invoke(Ref<ExceptionObject>* exceptionOut, bool convert)
{
    return InvokeWith(arguments.pointers, arguments.count, exceptionOut, convert);
}

Ref<ScriptObject> ScriptingInvocation::Invoke()
{
    return Invoke(nullptr, false);
}

// Stricter than InvokeWith: the count must match exactly, so surplus arguments fail here too. A
// missing method also fails.
bool ScriptingInvocation::CheckArguments()
{
    return ScriptingInvocationNoArgs::CheckArguments() && method.method && arguments.count == method.method->GetArgumentCount();
}

Ref<ScriptObject> ScriptingInvocation::InvokeChecked(Ref<ExceptionObject>* exceptionOut)
{
    if (!CheckArguments())
    {
        // A refused call is silent: the caller gets null and no exception, the same as from a
        // method that returned null.
        if (exceptionOut)
            *exceptionOut = nullptr;
        return nullptr;
    }
    return Invoke(exceptionOut);
}

bool ScriptingInvocation::InvokeReturningBool(Ref<ExceptionObject>* exceptionOut)
{
    // A local reference is always passed, so an exception is noticed even when the caller didn't
    // ask for it.
    Ref<ExceptionObject> local;
    Ref<ScriptObject> result = Invoke(&local);
    if (exceptionOut)
        *exceptionOut = local;
    // An exception, a null result and a boxed false all give false; exceptionOut is what tells the
    // first one apart.
    if (!local.IsNullReference() || result.IsNullReference())
        return false;
    const void* data = Unbox(result.Get());
    return data && *static_cast<const bool*>(data);
}

bool ScriptingInvocation::InvokeReturningBool()
{
    return InvokeReturningBool(nullptr);
}

// Lowers count only. With three arguments and a one-parameter method count becomes 1, and strings
// among the dropped ones are still released by the destructor. After this, CheckArguments can pass
// where surplus arguments made it fail.
void ScriptingInvocation::AdjustArgumentsToMethod()
{
    if (method.method && method.method->GetArgumentCount() < arguments.count)
        arguments.count = method.method->GetArgumentCount();
}

Ref<ScriptObject> ScriptingInvocation::CallWithNativeObject(ScriptingMethodPtr method, Object* native)
{
    ScriptingInvocation invocation(method);
    // Held in a local because the argument slot keeps only the raw pointer; the wrapper must live
    // until Invoke returns.
    Ref<ScriptObject> wrapper = GetScriptingObjectForNative(native);
    invocation.AddObject(wrapper.Get());
    invocation.logContext = native ? native->GetInstanceID() : 0;
    return invocation.Invoke();
}

// ---- One argument with conversions ---------------------------------------------------

Ref<ScriptObject> CallScriptMethodWithArgument(ScriptingObjectPtr target, int32_t instanceID, const char* classNameForErrors, ScriptingMethodPtr method,
                                               ScriptingObjectPtr argument, Ref<ExceptionObject>* exceptionOut)
{
    // Cleared up front so that the path with a wrong parameter count, which makes no call, still
    // leaves it null.
    if (exceptionOut)
        *exceptionOut = nullptr;
    ScriptingInvocation invocation(target, method);
    // Exceptions are not logged here but handed to the caller through exceptionOut; logging them
    // is the caller's part.
    invocation.logException = 0;
    invocation.logContext = instanceID;
    const int32_t parameters = method->GetArgumentCount();
    // A method without parameters is called anyway and the argument is ignored.
    if (parameters == 0)
        return invocation.Invoke(exceptionOut);
    if (!argument || parameters > 1)
    {
        const core::string head = FormatString("Failed to call function %s of class %s\n", method->name.c_str(), classNameForErrors ? classNameForErrors : "");
        const core::string tail = argument ? FormatString("Calling function %s with 1 parameter but the function requires %d.", method->name.c_str(), parameters)
                                           : FormatString("Calling function %s with no parameters but the function requires %d.", method->name.c_str(), parameters);
        ErrorStringObject((head + tail).c_str(), instanceID);
        return nullptr;
    }

    ScriptType t = method->params[0];
    ScriptingClassPtr c = argument->GetScriptClass();
    const int32_t code = t ? t->code : 0;
    const int32_t argumentCode = c ? c->selfType.code : 0;
    Ref<ScriptObject> converted;
    // The numeric branch. An argument of exactly the parameter's type is passed as it lies in its
    // box; otherwise only float, double and int arguments are converted, and only to those same
    // three types. What fits neither adds no argument.
    if (code >= kScriptTypeBoolean && code <= kScriptTypeR8)
    {
        void* data = Unbox(argument);
        if (argumentCode == code && data)
            invocation.AddStruct(data);
        else if (data && (argumentCode == kScriptTypeR4 || argumentCode == kScriptTypeR8 || argumentCode == kScriptTypeI4))
        {
            const double value = argumentCode == kScriptTypeR4 ? *static_cast<float*>(data)
                               : argumentCode == kScriptTypeR8 ? *static_cast<double*>(data)
                                                               : *static_cast<int32_t*>(data);
            if (code == kScriptTypeR8)
                converted = BoxValue(value);
            else if (code == kScriptTypeR4)
                converted = BoxValue(static_cast<float>(value));
            else if (code == kScriptTypeI4 && std::isfinite(value))
            {
                // Truncated toward zero, saturated to the integer range.
                const double clamped = value < -2147483648.0 ? -2147483648.0 : value > 2147483647.0 ? 2147483647.0 : value;
                // A float 3.9 becomes 3 and 3e9 becomes 2147483647. The clamp must come before the
                // cast, because casting an out-of-range double is undefined. NaN and infinity
                // don't get here and leave converted null.
                converted = BoxValue(static_cast<int32_t>(clamped));
            }
            // AddStruct stores an address inside the new box, so converted is declared outside
            // this block to last until the call.
            if (!converted.IsNullReference())
                invocation.AddStruct(Unbox(converted.Get()));
        }
    }
    else if (code == kScriptTypeString)
    {
        if (argumentCode == kScriptTypeString)
            invocation.AddObject(argument);
    }
    else if (code == kScriptTypeValueType)
    {
        // Value types need the very same class, since their bytes are passed on unconverted.
        if (c && c == t->GetClass())
            invocation.AddStruct(Unbox(argument));
    }
    else if (code == kScriptTypeClass)
    {
        if (ScriptClassIsSubclassOf(c, t->GetClass()))
            invocation.AddObject(argument);
    }
    else if (code == kScriptTypeObject)
        invocation.AddObject(argument);

    // Each branch above adds the argument only if it fits, so a count of 0 means that no direct
    // call is possible.
    if (invocation.arguments.count != 1)
    {
        // The script side performs the call by name with its own conversions.
        ScriptingMethodPtr invokeMember = GetEngineScriptingClasses().invokeMember;
        // InvokeMember is static: the target goes in as its first argument, then the method name,
        // then the argument. If the method wasn't found, Invoke returns null.
        ScriptingInvocation byName(invokeMember);
        byName.logException = 0;
        byName.logContext = instanceID;
        byName.AddObject(target);
        byName.AddString(method->name.c_str());
        byName.AddObject(argument);
        return byName.Invoke(exceptionOut);
    }
    return invocation.Invoke(exceptionOut);
}
