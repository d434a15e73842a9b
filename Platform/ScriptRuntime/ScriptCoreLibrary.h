#pragma once
// The core library image: System.Object, the primitive value types, String,
// Array, Type, the exception classes and System.Collections.Generic.List`1.
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace OrvanEngine
{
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
