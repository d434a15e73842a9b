#pragma once
// OrvanEngine::Object: the script-side base of every wrapper of a native engine
// object. Its cell is the cached native pointer: set when the wrapper is
// connected to its native object, cleared when the native object is destroyed.
// From then on a Ref to the wrapper compares equal to null and tests false,
// while the wrapper stays valid memory for as long as anything refers to it.
//
// The script API (ScriptApi/) adds the statics and members of the script-side
// Object (names, instantiation, finding, destroying) to this class.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
class Object : public ScriptObject
{
public:
    Object() noexcept { MarkAsEngineWrapper(); }
    Object(const Object& o) noexcept : ScriptObject(o) {}
    ~Object() override = default;

    // The native object, null once it is gone (m_CachedPtr).
    ::Object* GetCachedPtr() const noexcept { return GetCachedNative(); }
    bool IsNativeAlive() const noexcept { return GetCachedNative() != nullptr; }
};

// The native object of a wrapper for a binding: NullReferenceException with an
// empty message for a null or dead wrapper.
[[noreturn]] void RaiseNullExceptionForDeadObject(const ScriptObject* object);
inline ::Object* GetNativeOrRaise(const ScriptObject* wrapper)
{
    ::Object* native = wrapper ? wrapper->GetCachedNative() : nullptr;
    if (!native) [[unlikely]]
        RaiseNullExceptionForDeadObject(wrapper);
    return native;
}
} // namespace OrvanEngine
