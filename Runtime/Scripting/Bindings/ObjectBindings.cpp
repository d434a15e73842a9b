// The internal calls of OrvanEngine.Object.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameObject/CloneObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingObjectOperations.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

using namespace OrvanEngine;
using binding::NativeOf;
using binding::NativeOrNull;

namespace
{
// Script vectors and quaternions arrive by pointer and are copied field by field. The quaternion
// is not normalised on the way.
Vector3f ToNative(const OrvanEngine::Vector3* v) { return Vector3f(v->x, v->y, v->z); }
Quaternionf ToNative(const OrvanEngine::Quaternion* q) { return Quaternionf(q->x, q->y, q->z, q->w); }

// NativeOf gives a reference, for calls that need a native object; NativeOrNull, used further
// down, gives a pointer that may be null. The clone is returned as its script object.
Ref<ScriptObject> Internal_CloneSingle(const ScriptObject* data)
{
    return GetScriptingObjectFor(CloneObject(NativeOf<::Object>(data)));
}

Ref<ScriptObject> Internal_CloneSingleWithParent(const ScriptObject* data, const ScriptObject* parent, bool worldPositionStays)
{
    ::Object& source = NativeOf<::Object>(data);
    ::Transform& father = NativeOf<::Transform>(parent);
    // Both arguments are resolved to native objects before cloning starts, so a bad parent cannot
    // leave a half-finished clone behind.
    return GetScriptingObjectFor(CloneObjectWithParent(source, father, worldPositionStays));
}

Ref<ScriptObject> Internal_InstantiateSingle(const ScriptObject* data, const OrvanEngine::Vector3* position, const OrvanEngine::Quaternion* rotation)
{
    ::Object& source = NativeOf<::Object>(data);
    return GetScriptingObjectFor(InstantiateObject(source, ToNative(position), ToNative(rotation)));
}

Ref<ScriptObject> Internal_InstantiateSingleWithParent(const ScriptObject* data, const ScriptObject* parent, const OrvanEngine::Vector3* position,
                                                       const OrvanEngine::Quaternion* rotation)
{
    ::Object& source = NativeOf<::Object>(data);
    ::Transform& father = NativeOf<::Transform>(parent);
    // The position and rotation are passed on as given; whether they are relative to the parent is
    // decided in InstantiateObjectWithParent, not here.
    return GetScriptingObjectFor(InstantiateObjectWithParent(source, father, ToNative(position), ToNative(rotation)));
}

// A fixed number of bytes, not computed from the native class. If the layout of the native object
// changes, this value has to be changed by hand.
int32_t GetOffsetOfInstanceIDInCPlusPlusObject() { return 8; }

// The object argument is ignored; only the calling thread matters.
void EnsureRunningOnMainThread(const ScriptObject*)
{
    if (!Thread::CurrentThreadIsMainThread())
        RaiseOrvanException("EnsureRunningOnMainThread can only be called from the main thread");
}

void Destroy(const ScriptObject* obj, float t)
{
    // A missing native object makes this a silent no-op. The object is named by its instance ID
    // instead of its address, so a delayed destruction need not hold a pointer to it.
    if (::Object* native = NativeOrNull(obj))
        DestroyObjectFromScripting(native->GetInstanceID(), t);
}

// The flag is not consulted: assets and scene objects go the same way.
void DestroyImmediate(const ScriptObject* obj, bool)
{
    // Unlike in Destroy, a null is not filtered out here but handed on to the callee.
    DestroyObjectImmediateFromScripting(NativeOrNull(obj));
}

// Uses the same search mode as FindSceneObjectsOfType, so both script methods give the same kind
// of result; only the variant below takes in assets.
Ref<ArrayBase> FindObjectsOfType(const ScriptObject* type) { return FindAllObjectsOfType(type, kFindSceneObjectsActive); }
Ref<ArrayBase> FindSceneObjectsOfType(const ScriptObject* type) { return FindAllObjectsOfType(type, kFindSceneObjectsActive); }
Ref<ArrayBase> FindObjectsOfTypeIncludingAssets(const ScriptObject* type) { return FindAllObjectsOfType(type, kFindIncludingAssets); }

Ref<String> get_name(const ScriptObject* self) { return String::New(NativeOf<::Object>(self).GetName()); }
void set_name(const ScriptObject* self, const String* value)
{
    ::Object& o = NativeOf<::Object>(self);
    // The temporary UTF-8 string lives until the end of the statement, so its pointer is valid
    // during SetName but not after it.
    o.SetName(binding::UTF8(value).c_str());
}

void DontDestroyOnLoad(const ScriptObject* target) { DontDestroyOnLoadFromScripting(NativeOrNull(target)); }

int32_t get_hideFlags(const ScriptObject* self) { return static_cast<int32_t>(NativeOf<::Object>(self).GetHideFlags()); }
// The flags are unsigned in the engine and signed in script; the casts keep all the bits, so
// 0xFFFFFFFF reads as -1 and -1 is stored as 0xFFFFFFFF again.
void set_hideFlags(const ScriptObject* self, int32_t value) { NativeOf<::Object>(self).SetHideFlags(static_cast<uint32_t>(value)); }

// Takes the pointer form so that a wrapper without a native object can still be described instead
// of needing a live one.
Ref<String> ToString(const ScriptObject* self) { return String::New(DescribeObject(NativeOrNull(self)).c_str()); }

bool DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    // Zero is answered at once and never looked up.
    if (instanceID == 0)
        return false;
    // Looks for a loaded object first; only when there is none does it ask whether the object is
    // available otherwise. True therefore does not mean that the object is in memory.
    return FindObjectByInstanceID(instanceID) != nullptr || IsObjectAvailable(instanceID);
}
} // namespace

void RegisterObjectBindings()
{
    RegisterInternalCall("OrvanEngine.Object::Internal_CloneSingle", &Internal_CloneSingle);
    RegisterInternalCall("OrvanEngine.Object::Internal_CloneSingleWithParent", &Internal_CloneSingleWithParent);
    RegisterInternalCall("OrvanEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", &Internal_InstantiateSingle);
    RegisterInternalCall("OrvanEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent", &Internal_InstantiateSingleWithParent);
    RegisterInternalCall("OrvanEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", &GetOffsetOfInstanceIDInCPlusPlusObject);
    RegisterInternalCall("OrvanEngine.Object::EnsureRunningOnMainThread", &EnsureRunningOnMainThread);
    RegisterInternalCall("OrvanEngine.Object::Destroy", &Destroy);
    // The same function under a second script name, so a change to Destroy affects both methods.
    RegisterInternalCall("OrvanEngine.Object::DestroyObject", &Destroy);
    RegisterInternalCall("OrvanEngine.Object::DestroyImmediate", &DestroyImmediate);
    RegisterInternalCall("OrvanEngine.Object::FindObjectsOfType", &FindObjectsOfType);
    RegisterInternalCall("OrvanEngine.Object::FindSceneObjectsOfType", &FindSceneObjectsOfType);
    RegisterInternalCall("OrvanEngine.Object::FindObjectsOfTypeIncludingAssets", &FindObjectsOfTypeIncludingAssets);
    RegisterInternalCall("OrvanEngine.Object::get_name", &get_name);
    RegisterInternalCall("OrvanEngine.Object::set_name", &set_name);
    RegisterInternalCall("OrvanEngine.Object::DontDestroyOnLoad", &DontDestroyOnLoad);
    RegisterInternalCall("OrvanEngine.Object::get_hideFlags", &get_hideFlags);
    RegisterInternalCall("OrvanEngine.Object::set_hideFlags", &set_hideFlags);
    RegisterInternalCall("OrvanEngine.Object::ToString", &ToString);
    RegisterInternalCall("OrvanEngine.Object::DoesObjectWithInstanceIDExist", &DoesObjectWithInstanceIDExist);
}
