#pragma once
// OrvanEngine::Object: the script-side base of every wrapper of a native engine
// object. Its cell is the cached native pointer: set when the wrapper is
// connected to its native object, cleared when the native object is destroyed.
// From then on a Ref to the wrapper compares equal to null and tests false,
// while the wrapper stays valid memory for as long as anything refers to it.
//
// The script API (ScriptApi/) adds the statics and members of the script-side
// Object (names, instantiation, finding, destroying) to this class.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
class String;
class TypeObject;
class Transform;
template <class T>
class ObjectArray;
struct Vector3;
struct Quaternion;
enum class HideFlags : int32_t;

class Object : public ScriptObject
{
public:
    Object() noexcept { MarkAsEngineWrapper(); }
    Object(const Object& o) noexcept : ScriptObject(o) {}
    ~Object() override = default;

    // The native object, null once it is gone (m_CachedPtr).
    ::Object* GetCachedPtr() const noexcept { return GetCachedNative(); }
    bool IsNativeAlive() const noexcept { return GetCachedNative() != nullptr; }

    // ---- The script-side Object (ScriptApi/Object.h and Object.cpp) ----------
    // The one comparison behind ==, != and the truth value: both null; one null
    // and the other's native object gone; or the same wrapper.
    static bool CompareObjects(const Object* x, const Object* y) noexcept;
    // CompareObjects with other taken as an engine object (anything else is null).
    bool Equals(const Ref<ScriptObject>& other) const;
    int32_t GetHashCode() const noexcept;
    // The instance ID read from the native object; 0 once it is gone.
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
    static ObjectArray<Object> FindObjectsOfType(const Ref<TypeObject>& type);
    static ObjectArray<Object> FindSceneObjectsOfType(const Ref<TypeObject>& type);
    static ObjectArray<Object> FindObjectsOfTypeIncludingAssets(const Ref<TypeObject>& type);
    static Ref<Object> FindObjectOfType(const Ref<TypeObject>& type);
    // Typed forms (ScriptApi/TypedLookups.h): strict casts to T; the clone's T is
    // named, never deduced, so Instantiate(x) stays the untyped form.
    template <class T>
    static Ref<T> FindObjectOfType();
    template <class T>
    static ObjectArray<T> FindObjectsOfType();
    template <class T>
    static Ref<T> Instantiate(const std::type_identity_t<Ref<T>>& original);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);

    static Ref<Object> Instantiate(const Ref<Object>& original);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Vector3& position, const Quaternion& rotation);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Vector3& position, const Quaternion& rotation, const Ref<Transform>& parent);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Ref<Transform>& parent);
    static Ref<Object> Instantiate(const Ref<Object>& original, const Ref<Transform>& parent, bool worldPositionStays);

    // ArgumentException with the message for a null reference; a dead wrapper passes.
    static void CheckNullArgument(const ScriptObject* argument, const char* message);

private:
    static Ref<Object> Internal_CloneSingle(const Object* data);
    static Ref<Object> Internal_CloneSingleWithParent(const Object* data, const Transform* parent, bool worldPositionStays);
    static Ref<Object> Internal_InstantiateSingle(const Object* data, const Vector3& position, const Quaternion& rotation);
    static Ref<Object> Internal_InstantiateSingleWithParent(const Object* data, const Transform* parent, const Vector3& position, const Quaternion& rotation);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();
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
