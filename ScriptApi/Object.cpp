/*
 * Implements the script-side base object as a thin layer over the engine: the wrapper's operations
 * are forwarded through internal calls bound by signature text, while equality, hashing and
 * instance IDs are worked out here from the wrapper and its cached native pointer. A wrapper can
 * outlive its native object, so a null cached pointer counts as null in comparisons. The
 * Instantiate overloads choose between cloning in place, at a pose or under a parent, then hand
 * over to private helpers that wrap the engine's result. The only state kept between calls is the
 * bound calls and the instance ID offset. A smaller native reference type at the end compares by
 * address alone.
 */
#include "ScriptApi/Object.h"

#include <atomic>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
namespace
{
// -1 until the first GetInstanceID of a live object asks the engine.
std::atomic<int32_t> s_InstanceIDOffset{-1};

const char* const kInstantiateNullMessage = "The Object you want to instantiate is null.";

// Takes over the untyped array reference from the engine and gives it the typed view that the Find
// methods return; the elements are not copied here.
ObjectArray<Object> AsObjectArray(Ref<ArrayBase> a)
{
    return ObjectArray<Object>(std::move(a));
}
} // namespace

// Null and a wrapper without a native object are equal in either order, which is why each side is
// tested for null before the pointers are compared.
bool Object::CompareObjects(const Object* x, const Object* y) noexcept
{
    if (!x && !y)
        return true;
    if (!y)
        return x->GetCachedNative() == nullptr;
    if (!x)
        return y->GetCachedNative() == nullptr;
    // With both wrappers present only identity counts, so two different wrappers are unequal even
    // when both have lost their native objects, though each of them equals null.
    return x == y;
}

bool Object::Equals(const Ref<ScriptObject>& other) const
{
    // An argument that is not an Object turns into null in the cast, so it is unequal to a live
    // object but equal to one whose native pointer is null.
    return CompareObjects(this, dynamic_cast<const Object*>(other.Get()));
}

int32_t Object::GetHashCode() const noexcept
{
    // Hashes the wrapper's address and never reads the native object, so the value stays the same
    // after the native object is gone. The upper half is folded into the lower: 0x00007F1234567890
    // gives 0x34567890 ^ 0x7F12 = 0x34560782.
    const uintptr_t p = reinterpret_cast<uintptr_t>(this);
    return static_cast<int32_t>(p ^ (p >> 32));
}

int32_t Object::GetInstanceID() const
{
    const ::Object* native = GetCachedNative();
    // Without a native object there is no memory to read the ID from, so the result is 0.
    if (!native)
        return 0;
    // Relaxed order is enough because the offset is a lone number that publishes no other data.
    // Threads that meet -1 together each ask the engine and store its answer.
    int32_t offset = s_InstanceIDOffset.load(std::memory_order_relaxed);
    if (offset == -1)
    {
        offset = GetOffsetOfInstanceIDInCPlusPlusObject();
        s_InstanceIDOffset.store(offset, std::memory_order_relaxed);
    }
    int32_t id;
    // The ID is read straight out of the native object at a byte offset; memcpy does this without
    // alignment or aliasing trouble.
    std::memcpy(&id, reinterpret_cast<const unsigned char*>(native) + offset, sizeof(id));
    return id;
}

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // The call object is a function-local static, built on first use and then reused. The text
    // spells out the parameter types, so it has to change together with the template signature.
    static InternalCall<int32_t()> ic{"OrvanEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()"};
    return ic();
}

Ref<String> Object::get_name() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.Object::get_name()"};
    return ic(this);
}

void Object::set_name(const Ref<String>& value)
{
    static InternalCall<void(const ScriptObject*, const String*)> ic{"OrvanEngine.Object::set_name(System.String)"};
    ic(this, value.Get());
}

void Object::set_name(std::string_view utf8) { set_name(String::New(utf8)); }

HideFlags Object::get_hideFlags() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Object::get_hideFlags()"};
    return static_cast<HideFlags>(ic(this));
}

void Object::set_hideFlags(HideFlags value)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Object::set_hideFlags(OrvanEngine.HideFlags)"};
    ic(this, static_cast<int32_t>(value));
}

Ref<String> Object::ToString() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.Object::ToString()"};
    return ic(this);
}

void Object::EnsureRunningOnMainThread() const
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Object::EnsureRunningOnMainThread()"};
    ic(this);
}

void Object::Destroy(const Ref<Object>& obj, float t)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.Object::Destroy(OrvanEngine.Object,System.Single)"};
    ic(obj.Get(), t);
}

void Object::DestroyImmediate(const Ref<Object>& obj, bool allowDestroyingAssets)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.Object::DestroyImmediate(OrvanEngine.Object,System.Boolean)"};
    ic(obj.Get(), allowDestroyingAssets);
}

void Object::DestroyObject(const Ref<Object>& obj, float t)
{
    static InternalCall<void(const ScriptObject*, float)> ic{"OrvanEngine.Object::DestroyObject(OrvanEngine.Object,System.Single)"};
    ic(obj.Get(), t);
}

void Object::DontDestroyOnLoad(const Ref<Object>& target)
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Object::DontDestroyOnLoad(OrvanEngine.Object)"};
    ic(target.Get());
}

ObjectArray<Object> Object::FindObjectsOfType(const Ref<Type>& type)
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*)> ic{"OrvanEngine.Object::FindObjectsOfType(System.Type)"};
    return AsObjectArray(ic(type.Get()));
}

ObjectArray<Object> Object::FindSceneObjectsOfType(const Ref<Type>& type)
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*)> ic{"OrvanEngine.Object::FindSceneObjectsOfType(System.Type)"};
    return AsObjectArray(ic(type.Get()));
}

ObjectArray<Object> Object::FindObjectsOfTypeIncludingAssets(const Ref<Type>& type)
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*)> ic{"OrvanEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)"};
    return AsObjectArray(ic(type.Get()));
}

Ref<Object> Object::FindObjectOfType(const Ref<Type>& type)
{
    ObjectArray<Object> objects = FindObjectsOfType(type);
    // A null array reference raises here, whereas an empty array is an ordinary result and gives
    // null.
    if (objects.IsNullReference())
        ThrowNullReferenceForRef();
    if (objects->Length() == 0)
        return nullptr;
    return (*objects)[0];
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)"};
    return ic(instanceID);
}

void Object::CheckNullArgument(const ScriptObject* argument, const char* message)
{
    // Tests the pointer only, so a wrapper whose native object is gone still passes. The message
    // goes through "%s" so that a percent sign in it is not read as a format.
    if (!argument)
        RaiseArgumentException("%s", message);
}

Ref<Object> Object::Internal_CloneSingle(const Object* data)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Object::Internal_CloneSingle(OrvanEngine.Object)"};
    return detail::WrapperAs<Object>(ic(data));
}

Ref<Object> Object::Internal_CloneSingleWithParent(const Object* data, const Transform* parent, bool worldPositionStays)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*, bool)> ic{
        "OrvanEngine.Object::Internal_CloneSingleWithParent(OrvanEngine.Object,OrvanEngine.Transform,System.Boolean)"};
    return detail::WrapperAs<Object>(ic(data, parent, worldPositionStays));
}

Ref<Object> Object::Internal_InstantiateSingle(const Object* data, const Vector3& position, const Quaternion& rotation)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const Vector3*, const Quaternion*)> ic{
        "OrvanEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(OrvanEngine.Object,OrvanEngine.Vector3&,OrvanEngine.Quaternion&)"};
    // The bound signature takes both structs by reference, so it gets the addresses of local
    // copies, which live until the call returns and keep the caller's constants out of its reach.
    Vector3 p = position;
    Quaternion r = rotation;
    return detail::WrapperAs<Object>(ic(data, &p, &r));
}

Ref<Object> Object::Internal_InstantiateSingleWithParent(const Object* data, const Transform* parent, const Vector3& position, const Quaternion& rotation)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*, const Vector3*, const Quaternion*)> ic{
        "OrvanEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(OrvanEngine.Object,OrvanEngine.Transform,OrvanEngine.Vector3&,OrvanEngine.Quaternion&)"};
    Vector3 p = position;
    Quaternion r = rotation;
    return detail::WrapperAs<Object>(ic(data, parent, &p, &r));
}

Ref<Object> Object::Instantiate(const Ref<Object>& original)
{
    CheckNullArgument(original.Get(), kInstantiateNullMessage);
    return Internal_CloneSingle(original.Get());
}

Ref<Object> Object::Instantiate(const Ref<Object>& original, const Vector3& position, const Quaternion& rotation)
{
    CheckNullArgument(original.Get(), kInstantiateNullMessage);
    return Internal_InstantiateSingle(original.Get(), position, rotation);
}

Ref<Object> Object::Instantiate(const Ref<Object>& original, const Vector3& position, const Quaternion& rotation, const Ref<Transform>& parent)
{
    // A dead parent counts as none; the engine then refuses a null source itself.
    if (parent == nullptr)
        return Internal_InstantiateSingle(original.Get(), position, rotation);
    CheckNullArgument(original.Get(), kInstantiateNullMessage);
    return Internal_InstantiateSingleWithParent(original.Get(), parent.Get(), position, rotation);
}

Ref<Object> Object::Instantiate(const Ref<Object>& original, const Ref<Transform>& parent)
{
    // Without an explicit choice, worldPositionStays is true.
    return Instantiate(original, parent, true);
}

Ref<Object> Object::Instantiate(const Ref<Object>& original, const Ref<Transform>& parent, bool worldPositionStays)
{
    // Without a usable parent this is a plain clone: worldPositionStays is ignored and the null
    // check below is not reached.
    if (parent == nullptr)
        return Internal_CloneSingle(original.Get());
    CheckNullArgument(original.Get(), kInstantiateNullMessage);
    return Internal_CloneSingleWithParent(original.Get(), parent.Get(), worldPositionStays);
}

// ---------------------------------------------------------------- NativeReference

bool NativeReference::Equal(const NativeReference* x, const NativeReference* y) noexcept
{
    // A null reference equals one that holds address 0, in either order. Unlike Object, two
    // separate references are equal when their addresses match, including two that both hold 0.
    if (!y)
        return !x || x->m_NativeAddress == 0;
    if (!x)
        return y->m_NativeAddress == 0;
    return x->m_NativeAddress == y->m_NativeAddress;
}

bool NativeReference::Equals(const Ref<ScriptObject>& other) const
{
    // An argument of another type becomes null in the cast, so it equals this reference only when
    // the address here is 0.
    return Equal(dynamic_cast<const NativeReference*>(other.Get()), this);
}
} // namespace OrvanEngine
