#pragma once
// What every binding does with its arguments: the native object of a wrapper
// (null or dead: NullReferenceException with an empty message), script strings
// as UTF-8, tag names as tag numbers.
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Objects/BaseObject.h"

class GameObject;
namespace Orvan
{
class Component;
}

namespace binding
{
// The native object of the wrapper as T; a wrapper of another class is refused.
template <class T>
T& NativeOf(const OrvanEngine::ScriptObject* wrapper)
{
    ::Object* native = OrvanEngine::GetNativeOrRaise(wrapper);
    if (!native->IsDerivedFrom(T::kClassID)) [[unlikely]]
        OrvanEngine::RaiseInvalidCastException("The object is not a %s.", T::GetClassStringStatic());
    return *static_cast<T*>(native);
}
// The native object or null, without raising (the null-safe bindings).
inline ::Object* NativeOrNull(const OrvanEngine::ScriptObject* wrapper)
{
    return wrapper ? wrapper->GetCachedNative() : nullptr;
}
inline std::string UTF8(const OrvanEngine::String* s) { return s ? s->ToUTF8() : std::string(); }

// The owner of a component; a component without one raises the engine's error.
GameObject& OwnerOf(const OrvanEngine::ScriptObject* component);
// A tag name's number: null raises "Tag: tag name is null.", an undefined name
// "Tag: <name> is not defined.".
uint32_t TagFromName(const OrvanEngine::String* tag);
// Changes whenever a component is added to, removed from or moved within the object's list.
int64_t ComponentListSignature(const GameObject& go);
} // namespace binding

// The registrations, one per script class, in the internal-call list's order.
void RegisterComponentBindings();
void RegisterGameObjectBindings();
void RegisterObjectBindings();
// The object model's seams that script classes fill (class names of script
// components, their class tests, the handles wrappers are kept by).
void InstallBindingObjectHooks();
