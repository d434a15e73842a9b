#pragma once
// OrvanEngine.Object: the script-side base of every wrapper of an engine object.
//
// A reference to an engine object counts as null once its native object is gone:
// `obj == nullptr` and `!obj` then hold although the wrapper itself lives on, and
// every engine call made through it raises NullReferenceException. Two distinct
// wrappers are never equal, dead or alive.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "ScriptApi/ObjectArray.h"

namespace OrvanEngine
{
class ArrayBase;
using Type = TypeObject;

// The engine's hide-flag bits, passed through unchanged.
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

// Equality of engine-object references, as CompareObjects: more specific than
// the runtime's identity comparison, so it is the one chosen for wrappers.
template <class T, class U>
    requires(std::is_base_of_v<Object, T> && std::is_base_of_v<Object, U>)
bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept
{
    return Object::CompareObjects(a.Get(), b.Get());
}
template <class T, class U>
    requires(std::is_base_of_v<Object, T> && std::is_base_of_v<Object, U>)
bool operator!=(const Ref<T>& a, const Ref<U>& b) noexcept
{
    return !Object::CompareObjects(a.Get(), b.Get());
}

// OrvanEngine.NativeReference: a script object over native data that is not an
// engine object; references compare by the native address, zero equals null
// (test with == nullptr: the truth value of a Ref is the plain one here).
class NativeReference : public ScriptObject
{
public:
    intptr_t m_NativeAddress = 0;

    static bool Equal(const NativeReference* x, const NativeReference* y) noexcept;
    bool Equals(const Ref<ScriptObject>& other) const;
    int32_t GetHashCode() const noexcept { return static_cast<int32_t>(m_NativeAddress); }
};
template <class T>
    requires std::is_base_of_v<NativeReference, T>
bool operator==(const Ref<T>& a, std::nullptr_t) noexcept
{
    return NativeReference::Equal(a.Get(), nullptr);
}
template <class T>
    requires std::is_base_of_v<NativeReference, T>
bool operator!=(const Ref<T>& a, std::nullptr_t) noexcept
{
    return !NativeReference::Equal(a.Get(), nullptr);
}
template <class T, class U>
    requires(std::is_base_of_v<NativeReference, T> && std::is_base_of_v<NativeReference, U>)
bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept
{
    return NativeReference::Equal(a.Get(), b.Get());
}
template <class T, class U>
    requires(std::is_base_of_v<NativeReference, T> && std::is_base_of_v<NativeReference, U>)
bool operator!=(const Ref<T>& a, const Ref<U>& b) noexcept
{
    return !NativeReference::Equal(a.Get(), b.Get());
}

namespace detail
{
// The wrapper an internal call answered, as the class the call promises.
template <class T>
Ref<T> WrapperAs(const Ref<ScriptObject>& r) noexcept
{
    return Ref<T>(static_cast<T*>(r.Get()));
}
} // namespace detail
} // namespace OrvanEngine
