#pragma once
// Every call from engine code into script code: a method, its target, up to ten
// typed arguments and the instance ID of the engine object the call is made for.
// Invoking catches any exception at the boundary, logs it once against that
// instance ID (mode 0x20104, with its stack trace) and, only when the rethrow
// switch is on, rethrows it; otherwise the engine carries on with a null result.
#include <cstdint>

#include "Runtime/Scripting/ScriptingAPI.h"

class Object;

struct ScriptingArguments
{
    enum Type : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7,
        kInt64 = 8,
        kIntPtr = 9,
    };
    static constexpr int kMaxArguments = 10;

    uint64_t values[kMaxArguments] = {};
    void* pointers[kMaxArguments] = {};
    int32_t types[kMaxArguments] = {};
    int32_t count = 0;
    // Strings made by AddString live as long as the arguments.
    OrvanEngine::ScriptObject* owned[kMaxArguments];
    int32_t ownedCount = 0;

    ScriptingArguments() = default;
    ScriptingArguments(const ScriptingArguments&) = delete;
    ScriptingArguments& operator=(const ScriptingArguments&) = delete;
    ~ScriptingArguments()
    {
        for (int32_t i = 0; i < ownedCount; ++i)
            owned[i]->Release();
    }

    // False (and nothing added, an error logged) once all ten slots are used.
    bool CanAdd();
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr value);
    void AddStruct(void* valueData);
    void AddArray(ScriptingArrayPtr value);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* value);
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodEntry method) : method(method) {}
    ScriptingInvocationNoArgs(ScriptingObjectPtr target, ScriptingMethodEntry method) : method(method), object(target) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> Invoke(OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);
    virtual bool CheckArguments() { return true; }

    ScriptingMethodEntry method;
    ScriptingObjectPtr object = nullptr;
    int32_t logContext = 0;
    ScriptingClassPtr classContext = nullptr;
    uint8_t logException = 1;
    OrvanEngine::Ref<OrvanEngine::ExceptionObject> exception;

protected:
    OrvanEngine::Ref<OrvanEngine::ScriptObject> InvokeWith(void** args, int32_t count, OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exceptionOut, bool convert);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodEntry method) : ScriptingInvocationNoArgs(method) {}
    explicit ScriptingInvocation(ScriptingMethodPtr method) : ScriptingInvocationNoArgs(ScriptingMethodEntry{method, 0}) {}
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodEntry method) : ScriptingInvocationNoArgs(target, method) {}
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr method) : ScriptingInvocationNoArgs(target, ScriptingMethodEntry{method, 0}) {}
    // The first method of the name (any count, instance or static, base classes searched).
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // The class by namespace and name (no nested paths), then the method; a miss
    // leaves the method empty.
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);

    OrvanEngine::Ref<OrvanEngine::ScriptObject> Invoke(OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception) override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Invoke(OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception, bool convert);
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Invoke();
    bool CheckArguments() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> InvokeChecked(OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);
    bool InvokeReturningBool();
    bool InvokeReturningBool(OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);
    // Fewer parameters than arguments added: the extra arguments are dropped.
    void AdjustArgumentsToMethod();

    // A static method with one argument, the script object of the engine object;
    // an exception is logged, not returned.
    static OrvanEngine::Ref<OrvanEngine::ScriptObject> CallWithNativeObject(ScriptingMethodPtr method, Object* native);

    void AddBoolean(bool v) { arguments.AddBoolean(v); }
    void AddInt(int32_t v) { arguments.AddInt(v); }
    void AddFloat(float v) { arguments.AddFloat(v); }
    void AddString(const char* v) { arguments.AddString(v); }
    void AddObject(ScriptingObjectPtr v) { arguments.AddObject(v); }
    void AddStruct(void* v) { arguments.AddStruct(v); }
    void AddArray(ScriptingArrayPtr v) { arguments.AddArray(v); }
    void AddEnum(int32_t v) { arguments.AddEnum(v); }
    void AddInt64(int64_t v) { arguments.AddInt64(v); }
    void AddIntPtr(void* v) { arguments.AddIntPtr(v); }

    ScriptingArguments arguments;
};

// The process-wide rethrow switch (off by default): a failed invoke rethrows the
// script exception after logging it.
void SetScriptingRethrowExceptions(bool rethrow);
bool GetScriptingRethrowExceptions();

// Calling a one-parameter method with one script object, converting between the
// numeric types the way named calls do; falls back to SetupCoroutine.InvokeMember
// when the argument does not fit. Errors are logged with the instance ID.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CallScriptMethodWithArgument(ScriptingObjectPtr target, int32_t instanceID, const char* classNameForErrors,
                                                                         ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                                         OrvanEngine::Ref<OrvanEngine::ExceptionObject>* exception);
