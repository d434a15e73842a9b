#pragma once
// The core library image: System.Object, the primitive value types, String,
// Array, Type, the exception classes and System.Collections.Generic.List`1.
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace OrvanEngine
{
// System.Collections.IEnumerator and System.IDisposable: C++ interfaces that
// implementing script classes derive from beside their ScriptObject base.
class IEnumerator
{
public:
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual Ref<ScriptObject> get_Current() = 0;
    virtual void Reset() {}
};
class IDisposable
{
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};
class IList
{
public:
    virtual ~IList() = default;
};
class IDictionary
{
public:
    virtual ~IDictionary() = default;
};

// A type object (System.Type): one per class, made on first request.
class TypeObject final : public ScriptObject
{
public:
    const ScriptClass* klass = nullptr;
};
ScriptObject* GetTypeObject(const ScriptClass* klass);
const ScriptClass* ClassFromTypeObject(const ScriptObject* typeObject);

// Registers the core library (once; the class table asks for it first).
void RegisterCoreLibraryClasses();
void SetCoreScriptClass(CoreScriptClass which, const ScriptClass* klass);
} // namespace OrvanEngine
