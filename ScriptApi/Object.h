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

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
class String;
class TypeObject;
using Type = TypeObject;
class Transform;
class ArrayBase;
template <class T>
class Array;
struct Vector3;
struct Quaternion;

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

class Object : public ScriptObject
{
public:
    // Constructing a wrapper does nothing on the script side: the engine makes
    // wrappers for its objects and connects them.
    Object() noexcept { MarkAsEngineWrapper(); }

    // The one comparison behind ==, != and the truth value (see the top).
    static bool CompareObjects(const Object* x, const Object* y) noexcept;
    // Whether the native object is still there; a null reference raises.
    static bool IsNativeAlive(const Object* o);
    bool Equals(const Ref<ScriptObject>& other) const;
    int32_t GetHashCode() const noexcept;
    // The instance ID read from the native object (0 once it is gone).
    int32_t GetInstanceID() const;
    intptr_t GetNativeAddress() const noexcept { return reinterpret_cast<intptr_t>(GetCachedNative()); }

    Ref<String> get_name() const;
    void set_name(const Ref<String>& value);
    void set_name(std::string_view utf8);
    HideFlags get_hideFlags() const;
    void set_hideFlags(HideFlags value);
    Ref<String> ToString() const;
    void EnsureRunningOnMainThread() const;

    static void Destroy(const Ref<Object>& obj, float t = 0.0f);
    static void DestroyImmediate(const Ref<Object>& obj, bool allowDestroyingAssets = false);
    static void DestroyObject(const Ref<Object>& obj, float t = 0.0f);
    static void DontDestroyOnLoad(const Ref<Object>& target);
    static Ref<Array<Ref<Object>>> FindObjectsOfType(const Ref<Type>& type);
    static Ref<Array<Ref<Object>>> FindSceneObjectsOfType(const Ref<Type>& type);
    static Ref<Array<Ref<Object>>> FindObjectsOfTypeIncludingAssets(const Ref<Type>& type);
    static Ref<Object> FindObjectOfType(const Ref<Type>& type);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);

    static Ref<Object> Instantiate(const Ref<Object>& original);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Vector3& position, const Quaternion& rotation);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Vector3& position, const Quaternion& rotation, const Ref<Transform>& parent);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Ref<Transform>& parent);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Ref<Transform>& parent, bool worldPositionStays);

    // Raises ArgumentException with the message for a null reference; a dead wrapper passes.
    static void CheckNullArgument(const ScriptObject* argument, const char* message);

private:
    static Ref<Object> Internal_CloneSingle(const Object* data);
    static Ref<Object> Internal_CloneSingleWithParent(const Object* data, const Transform* parent, bool worldPositionStays);
    static Ref<Object> Internal_InstantiateSingle(const Object* data, const Vector3& position, const Quaternion& rotation);
    static Ref<Object> Internal_InstantiateSingleWithParent(const Object* data, const Transform* parent, const Vector3& position, const Quaternion& rotation);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();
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
