#pragma once
// The type object (System.Type) of a registered class: what the component
// queries, the object search and AddComponent take.
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
using Type = TypeObject;

template <class T>
Ref<Type> TypeOf()
{
    return Ref<Type>(static_cast<TypeObject*>(GetTypeObject(ScriptClassOf<T>())));
}
inline Ref<Type> TypeOfClass(const ScriptClass* klass)
{
    return Ref<Type>(static_cast<TypeObject*>(GetTypeObject(klass)));
}
} // namespace OrvanEngine
