// The internal calls of OrvanEngine.Transform: values in world and local space, parenting,
// sibling order, child look-ups and the point and direction conversions, over the
// engine's transform hierarchy.
#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

using OrvanEngine::RaiseOrvanException;
using OrvanEngine::Ref;
using OrvanEngine::RegisterInternalCall;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;
using binding::NativeOf;

namespace
{
// Script calls on a transform become calls on the engine object behind it, which T looks up from
// the script object. Vectors and quaternions arrive by pointer and are converted by V and Q;
// results leave through an out pointer, written by the Out overload that fits its type. Macros
// stamp out the uniform getters, setters and conversions, while calls with a choice or an error
// case are written by hand. Results that are themselves transforms are wrapped by
// GetScriptingObjectFor. Nothing is stored here between calls.
static_assert(sizeof(OrvanEngine::Vector3) == sizeof(Vector3f) && sizeof(OrvanEngine::Quaternion) == sizeof(Quaternionf));
// The matrix overload of Out copies sizeof(Matrix4x4f) raw bytes, so a smaller script matrix would
// be written past its end. The check covers the size alone; the order of the elements has to be
// kept the same by hand.
static_assert(sizeof(OrvanEngine::Matrix4x4) == sizeof(Matrix4x4f));

// Copies field by field into a new value, so the result no longer depends on the script's memory.
Vector3f V(const OrvanEngine::Vector3* v) { return Vector3f(v->x, v->y, v->z); }
void Out(OrvanEngine::Vector3* out, const Vector3f& v) { *out = OrvanEngine::Vector3(v.x, v.y, v.z); }
// Component order is x, y, z, w on both sides, with w last.
Quaternionf Q(const OrvanEngine::Quaternion* q) { return Quaternionf(q->x, q->y, q->z, q->w); }
void Out(OrvanEngine::Quaternion* out, const Quaternionf& q) { *out = OrvanEngine::Quaternion(q.x, q.y, q.z, q.w); }
// Both sides keep sixteen floats column by column.
void Out(OrvanEngine::Matrix4x4* out, const Matrix4x4f& m) { std::memcpy(static_cast<void*>(out), &m, sizeof(Matrix4x4f)); }

::Transform& T(const ScriptObject* self) { return NativeOf<Transform>(self); }
::Transform* ParentArgument(const ScriptObject* parent) { return parent ? &NativeOf<::Transform>(parent) : nullptr; }

// Name is pasted into both the binding and the engine method, so it must be spelt as the engine
// spells it. ORVAN_VALUE_GET(Position, Vector3) gives a GetPosition that writes
// T(self).GetPosition() to out.
#define ORVAN_VALUE_GET(Name, Type)                                                                                     \
    void Get##Name(const ScriptObject* self, OrvanEngine::Type* out) { Out(out, T(self).Get##Name()); }
// Conv has to suit Type: V for a Vector3, Q for a Quaternion.
#define ORVAN_VALUE_SET(Name, Type, Conv)                                                                               \
    void Set##Name(const ScriptObject* self, const OrvanEngine::Type* v) { T(self).Set##Name(Conv(v)); }
// LossyScale and the two matrices are given a getter without a setter, so scripts can read them
// but not assign them here.
ORVAN_VALUE_GET(Position, Vector3)
ORVAN_VALUE_SET(Position, Vector3, V)
ORVAN_VALUE_GET(LocalPosition, Vector3)
ORVAN_VALUE_SET(LocalPosition, Vector3, V)
ORVAN_VALUE_GET(Rotation, Quaternion)
ORVAN_VALUE_SET(Rotation, Quaternion, Q)
ORVAN_VALUE_GET(LocalRotation, Quaternion)
ORVAN_VALUE_SET(LocalRotation, Quaternion, Q)
ORVAN_VALUE_GET(LocalScale, Vector3)
ORVAN_VALUE_SET(LocalScale, Vector3, V)
ORVAN_VALUE_GET(LossyScale, Vector3)
ORVAN_VALUE_GET(WorldToLocalMatrix, Matrix4x4)
ORVAN_VALUE_GET(LocalToWorldMatrix, Matrix4x4)
#undef ORVAN_VALUE_GET
#undef ORVAN_VALUE_SET

Ref<ScriptObject> GetParentInternal(const ScriptObject* self) { return GetScriptingObjectFor(T(self).GetParent()); }
// The property form passes true for worldPositionStays and drops the engine's answer. A null
// parent goes on as a null pointer instead of through NativeOf.
void SetParentInternal(const ScriptObject* self, const ScriptObject* parent) { T(self).SetParent(ParentArgument(parent), true); }
// Same engine call as the property form, but the caller picks worldPositionStays and gets the
// result back.
bool SetParentBinding(const ScriptObject* self, const ScriptObject* parent, bool worldPositionStays)
{
    return T(self).SetParent(ParentArgument(parent), worldPositionStays);
}

// The angle is handed on in radians, with no conversion from degrees on this side.
void RotateAroundInternal(const ScriptObject* self, const OrvanEngine::Vector3* axis, float radians)
{
    T(self).RotateAround(V(axis), radians);
}

// Sets the rotation from the direction to the point, taking up as the hint for roll, and falls
// back to a plain turn when LookRotation finds no answer. The position is left alone.
void LookAtBinding(const ScriptObject* self, const OrvanEngine::Vector3* point, const OrvanEngine::Vector3* up)
{
    ::Transform& t = T(self);
    // Kept at full length, not normalised, because the fallback measures it to tell a point on the
    // transform itself from a direction along up.
    const Vector3f forward = V(point) - t.GetPosition();
    Quaternionf q;
    if (!LookRotation(forward, V(up), q))
    {
        // Looking at itself leaves it be; a forward along up turns the z axis onto it.
        const float length = Magnitude(forward);
        // Written as a negated greater-than so that a NaN length also returns here. It guards the
        // division below against zero as well.
        if (!(length > 0.00001f))
            return;
        // With the transform at the origin, point (0, 5, 0) and up (0, 1, 0), the length is 5 and
        // the direction becomes (0, 1, 0), so z is turned a quarter circle onto y. The up vector
        // has no part in this result.
        q = FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
    }
    // Both ways of finding q end here, and the rotation is set in world space, as the direction
    // was taken from world positions.
    t.SetRotation(q);
}

// The input is copied by V before the result is written, so in and out may point to the same
// vector.
#define ORVAN_CONVERSION(Name)                                                                                          \
    void Name##Binding(const ScriptObject* self, const OrvanEngine::Vector3* in, OrvanEngine::Vector3* out)             \
    {                                                                                                                   \
        Out(out, T(self).Name(V(in)));                                                                                  \
    }
ORVAN_CONVERSION(TransformDirection)
ORVAN_CONVERSION(InverseTransformDirection)
ORVAN_CONVERSION(TransformVector)
ORVAN_CONVERSION(TransformPoint)
ORVAN_CONVERSION(InverseTransformPoint)
#undef ORVAN_CONVERSION

Ref<ScriptObject> GetRoot(const ScriptObject* self) { return GetScriptingObjectFor(T(self).GetRoot()); }
int32_t GetChildCount(const ScriptObject* self) { return static_cast<int32_t>(T(self).GetChildCount()); }
// Resolves the transform before it looks at the index, so a bad self is reported ahead of a bad
// index.
Ref<ScriptObject> GetChildBinding(const ScriptObject* self, int32_t index)
{
    ::Transform& t = T(self);
    // With three children the indices 0 to 2 pass and 3 raises; with no children every index
    // raises. The cast makes the comparison unsigned, and the test for a negative index comes
    // before it.
    if (index < 0 || static_cast<size_t>(index) >= t.GetChildCount())
        RaiseOrvanException("Transform child out of bounds");
    return GetScriptingObjectFor(t.GetChild(index));
}
void SetAsFirstSiblingBinding(const ScriptObject* self) { T(self).SetSiblingIndex(0); }
// Asks for the largest int32 instead of counting the siblings, and so relies on SetSiblingIndex to
// bring the index down to the last place.
void SetAsLastSiblingBinding(const ScriptObject* self) { T(self).SetSiblingIndex(0x7FFFFFFF); }
void SetSiblingIndexBinding(const ScriptObject* self, int32_t index) { T(self).SetSiblingIndex(index); }
int32_t GetSiblingIndexBinding(const ScriptObject* self) { return T(self).GetSiblingIndex(); }
Ref<ScriptObject> FindBinding(const ScriptObject* self, const String* path)
{
    ::Transform& t = T(self);
    // The converted path is held in a local so that the pointer from c_str stays valid throughout
    // Find. Being a C string, it ends at the first zero character.
    const std::string p = binding::UTF8(path);
    return GetScriptingObjectFor(t.Find(p.c_str()));
}
bool IsChildOfBinding(const ScriptObject* self, const ScriptObject* parent)
{
    ::Transform& t = T(self);
    // The parent goes straight to NativeOf, without the allowance for null that ParentArgument
    // makes for SetParent.
    return t.IsChildOf(&NativeOf<::Transform>(parent));
}
} // namespace

void RegisterTransformBindings()
{
    // The INTERNAL_ entries are the ones that pass vectors, quaternions or matrices by pointer;
    // the plain names further down take and return simple values, strings and object references.
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_position", &GetPosition);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_set_position", &SetPosition);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_localPosition", &GetLocalPosition);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_set_localPosition", &SetLocalPosition);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_rotation", &GetRotation);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_set_rotation", &SetRotation);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_localRotation", &GetLocalRotation);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_set_localRotation", &SetLocalRotation);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_localScale", &GetLocalScale);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_set_localScale", &SetLocalScale);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_lossyScale", &GetLossyScale);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_worldToLocalMatrix", &GetWorldToLocalMatrix);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_get_localToWorldMatrix", &GetLocalToWorldMatrix);
    RegisterInternalCall("OrvanEngine.Transform::get_parentInternal", &GetParentInternal);
    RegisterInternalCall("OrvanEngine.Transform::set_parentInternal", &SetParentInternal);
    RegisterInternalCall("OrvanEngine.Transform::SetParent", &SetParentBinding);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_CALL_RotateAroundInternal", &RotateAroundInternal);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_CALL_LookAt", &LookAtBinding);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_CALL_TransformDirection", &TransformDirectionBinding);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_CALL_InverseTransformDirection", &InverseTransformDirectionBinding);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_CALL_TransformVector", &TransformVectorBinding);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_CALL_TransformPoint", &TransformPointBinding);
    RegisterInternalCall("OrvanEngine.Transform::INTERNAL_CALL_InverseTransformPoint", &InverseTransformPointBinding);
    RegisterInternalCall("OrvanEngine.Transform::get_root", &GetRoot);
    RegisterInternalCall("OrvanEngine.Transform::get_childCount", &GetChildCount);
    RegisterInternalCall("OrvanEngine.Transform::GetChild", &GetChildBinding);
    RegisterInternalCall("OrvanEngine.Transform::SetAsFirstSibling", &SetAsFirstSiblingBinding);
    RegisterInternalCall("OrvanEngine.Transform::SetAsLastSibling", &SetAsLastSiblingBinding);
    RegisterInternalCall("OrvanEngine.Transform::SetSiblingIndex", &SetSiblingIndexBinding);
    RegisterInternalCall("OrvanEngine.Transform::GetSiblingIndex", &GetSiblingIndexBinding);
    RegisterInternalCall("OrvanEngine.Transform::Find", &FindBinding);
    RegisterInternalCall("OrvanEngine.Transform::IsChildOf", &IsChildOfBinding);
}
