/*
 * Carries a transform's position, rotation, scale and hierarchy calls to the engine and builds the
 * compound moves on top of them. Macros generate the property accessors and the space conversions,
 * which pass structures by address; the hierarchy methods pass object pointers and wrap what comes
 * back as Transform. Translate, Rotate and RotateAround hold no state of their own: they read the
 * current pose, compute with it and write it back through the same accessors, or hand the turn to
 * RotateAroundRadians.
 */
#include "ScriptApi/Transform.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
namespace
{
// Pi / 180. The public rotation methods take degrees while RotateAroundRadians takes radians, so
// 180 becomes about 3.1415926.
constexpr float kDegToRad = 0.017453292f;
}

// Builds a getter whose result returns through a pointer: v starts zeroed and the engine fills it.
// The signature is joined from the name and the script type, so position gives
// "OrvanEngine.Transform::INTERNAL_get_position(OrvanEngine.Vector3&)". Type and ScriptType must
// describe the same layout, since the engine writes straight into v.
#define ORVAN_TRANSFORM_VALUE(Type, name, ScriptType)                                                                              \
    Type Transform::get_##name() const                                                                                             \
    {                                                                                                                              \
        static InternalCall<void(const ScriptObject*, Type*)> ic{"OrvanEngine.Transform::INTERNAL_get_" #name "(" ScriptType "&)"}; \
        Type v{};                                                                                                                  \
        ic(this, &v);                                                                                                              \
        return v;                                                                                                                  \
    }
// Adds the setter to the getter above. The value is the method's own copy, so its address stays
// valid during the call.
#define ORVAN_TRANSFORM_PROPERTY(Type, name, ScriptType)                                                                           \
    ORVAN_TRANSFORM_VALUE(Type, name, ScriptType)                                                                                  \
    void Transform::set_##name(Type value)                                                                                         \
    {                                                                                                                              \
        static InternalCall<void(const ScriptObject*, const Type*)> ic{"OrvanEngine.Transform::INTERNAL_set_" #name "(" ScriptType "&)"}; \
        ic(this, &value);                                                                                                          \
    }
// Properties listed with ORVAN_TRANSFORM_VALUE alone, lossyScale and the two matrices, can be read
// but not set.
ORVAN_TRANSFORM_PROPERTY(Vector3, position, "OrvanEngine.Vector3")
ORVAN_TRANSFORM_PROPERTY(Vector3, localPosition, "OrvanEngine.Vector3")
ORVAN_TRANSFORM_PROPERTY(Quaternion, rotation, "OrvanEngine.Quaternion")
ORVAN_TRANSFORM_PROPERTY(Quaternion, localRotation, "OrvanEngine.Quaternion")
ORVAN_TRANSFORM_PROPERTY(Vector3, localScale, "OrvanEngine.Vector3")
ORVAN_TRANSFORM_VALUE(Vector3, lossyScale, "OrvanEngine.Vector3")
ORVAN_TRANSFORM_VALUE(Matrix4x4, worldToLocalMatrix, "OrvanEngine.Matrix4x4")
ORVAN_TRANSFORM_VALUE(Matrix4x4, localToWorldMatrix, "OrvanEngine.Matrix4x4")
#undef ORVAN_TRANSFORM_PROPERTY
#undef ORVAN_TRANSFORM_VALUE

Ref<Transform> Transform::get_parentInternal() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Transform::get_parentInternal()"};
    // The engine call is typed as returning a plain ScriptObject, so the result is converted to a
    // Transform reference here, as in get_root, GetChild and Find.
    return detail::WrapperAs<Transform>(ic(this));
}

// Takes no worldPositionStays choice and returns nothing; SetParent is the form that offers both.
void Transform::set_parentInternal(const Ref<Transform>& parent)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Transform::set_parentInternal(OrvanEngine.Transform)"};
    ic(this, parent.Get());
}

bool Transform::SetParent(const Ref<Transform>& parent, bool worldPositionStays)
{
    static InternalCall<bool(const ScriptObject*, const ScriptObject*, bool)> ic{"OrvanEngine.Transform::SetParent(OrvanEngine.Transform,System.Boolean)"};
    // The engine's answer is handed back as it is, so a caller that depends on the new parent has
    // to test it.
    return ic(this, parent.Get(), worldPositionStays);
}

Ref<Transform> Transform::get_root() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Transform::get_root()"};
    return detail::WrapperAs<Transform>(ic(this));
}

int32_t Transform::get_childCount() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Transform::get_childCount()"};
    return ic(this);
}

Ref<Transform> Transform::GetChild(int32_t index) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, int32_t)> ic{"OrvanEngine.Transform::GetChild(System.Int32)"};
    return detail::WrapperAs<Transform>(ic(this, index));
}

void Transform::SetAsFirstSibling()
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Transform::SetAsFirstSibling()"};
    ic(this);
}

void Transform::SetAsLastSibling()
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Transform::SetAsLastSibling()"};
    ic(this);
}

void Transform::SetSiblingIndex(int32_t index)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.Transform::SetSiblingIndex(System.Int32)"};
    ic(this, index);
}

int32_t Transform::GetSiblingIndex() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Transform::GetSiblingIndex()"};
    return ic(this);
}

Ref<Transform> Transform::Find(const Ref<String>& name) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const String*)> ic{"OrvanEngine.Transform::Find(System.String)"};
    return detail::WrapperAs<Transform>(ic(this, name.Get()));
}

// Makes a script string for the other overload, which does the search. A caller repeating the same
// search can keep a String and skip this step.
Ref<Transform> Transform::Find(std::string_view name) const
{
    return Find(String::New(name));
}

bool Transform::IsChildOf(const Ref<Transform>& parent) const
{
    static InternalCall<bool(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Transform::IsChildOf(OrvanEngine.Transform)"};
    return ic(this, parent.Get());
}

// The axis is in world space and the angle in radians. Rotate and RotateAround convert both before
// they come here.
void Transform::RotateAroundRadians(Vector3 axis, float angle)
{
    static InternalCall<void(const ScriptObject*, const Vector3*, float)> ic{
        "OrvanEngine.Transform::INTERNAL_CALL_RotateAroundInternal(OrvanEngine.Transform,OrvanEngine.Vector3&,System.Single)"};
    ic(this, &axis, angle);
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    static InternalCall<void(const ScriptObject*, const Vector3*, const Vector3*)> ic{
        "OrvanEngine.Transform::INTERNAL_CALL_LookAt(OrvanEngine.Transform,OrvanEngine.Vector3&,OrvanEngine.Vector3&)"};
    ic(this, &worldPosition, &worldUp);
}

// Reads the target's position once, so the transform does not keep following a target that moves
// later.
void Transform::LookAt(const Ref<Transform>& target, Vector3 worldUp)
{
    // A dead or null target is ignored, not an error.
    if (target)
        LookAt(target->get_position(), worldUp);
}

// Builds a conversion that hands the engine the address of the local copy v and receives the
// answer in result, so the caller's vector is untouched. The method name becomes part of the
// signature: TransformPoint calls INTERNAL_CALL_TransformPoint.
#define ORVAN_TRANSFORM_CONVERSION(name)                                                                                           \
    Vector3 Transform::name(Vector3 v) const                                                                                       \
    {                                                                                                                              \
        static InternalCall<void(const ScriptObject*, const Vector3*, Vector3*)> ic{                                               \
            "OrvanEngine.Transform::INTERNAL_CALL_" #name "(OrvanEngine.Transform,OrvanEngine.Vector3&,OrvanEngine.Vector3&)"};    \
        Vector3 result{};                                                                                                          \
        ic(this, &v, &result);                                                                                                     \
        return result;                                                                                                             \
    }
ORVAN_TRANSFORM_CONVERSION(TransformDirection)
ORVAN_TRANSFORM_CONVERSION(InverseTransformDirection)
ORVAN_TRANSFORM_CONVERSION(TransformVector)
ORVAN_TRANSFORM_CONVERSION(TransformPoint)
ORVAN_TRANSFORM_CONVERSION(InverseTransformPoint)
#undef ORVAN_TRANSFORM_CONVERSION

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    // An offset in the transform's own axes is first turned into world axes, because it is added
    // to the world position. Any value other than World is handled as Self.
    const Vector3 offset = relativeTo == Space::World ? translation : TransformDirection(translation);
    set_position(get_position() + offset);
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion q = Quaternion::Euler(eulerAngles);
    // Self multiplies on the right of the local rotation, which turns about the transform's own
    // axes. Swapping the factors would turn about the parent's axes instead.
    if (relativeTo == Space::Self)
    {
        set_localRotation(get_localRotation() * q);
        return;
    }
    // For world space the turn is re-expressed in the transform's own frame: b is Inverse(r) * q *
    // r.
    const Quaternion r = get_rotation();
    const Quaternion a = Quaternion::Inverse(r) * q;
    const Quaternion b = a * r;
    // Multiplying by r again cancels the inverse, leaving q * r, that is the old rotation followed
    // by q about the world axes. The order of the factors matters, as quaternion products do not
    // commute.
    set_rotation(r * b);
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    // RotateAroundRadians expects a world axis, so an axis given in the transform's own space is
    // converted first.
    const Vector3 worldAxis = relativeTo == Space::Self ? TransformDirection(axis) : axis;
    RotateAroundRadians(worldAxis, angle * kDegToRad);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    // The position is read before anything is written, so the whole orbit is computed from the
    // starting pose.
    const Vector3 p = get_position();
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Turns the offset from the point, then adds the point back. With the point at (1,0,0), the
    // position at (3,0,0) and 180 degrees about y, the offset (2,0,0) becomes (-2,0,0) and the new
    // position is (-1,0,0).
    set_position(point + q * (p - point));
    // The orbit has only moved the position; this turns the transform itself by the same angle.
    // AngleAxis took degrees, this call takes radians.
    RotateAroundRadians(axis, angle * kDegToRad);
}

Ref<Transform::Enumerator> Transform::GetEnumerator()
{
    Ref<Enumerator> e = New<Enumerator>();
    e->outer = RefTo(this);
    // One before the first child, so MoveNext has to be called before get_Current.
    e->currentIndex = -1;
    return e;
}
} // namespace OrvanEngine
