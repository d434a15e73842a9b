/*
 * Declares the script-side view of a transform, whose state stays in the engine. Small inline
 * methods derive Euler angles, direction vectors and component-wise overloads from a few core
 * accessors, so a change to get_rotation or set_rotation reaches all that are built on it.
 * Children can be walked by index or through the nested Enumerator, which calls get_childCount and
 * GetChild on its transform.
 */
#pragma once
// OrvanEngine.Transform: position, rotation, scale and parenting of a game object.
// Value properties cross to the engine once per read; directions and Euler angles are
// computed here from that one read.
#include "ScriptApi/Component.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
// The methods that move and turn default to Self.
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

class Transform : public Component
{
public:
    Vector3 get_position() const;
    void set_position(Vector3 value);
    Vector3 get_localPosition() const;
    void set_localPosition(Vector3 value);
    Quaternion get_rotation() const;
    void set_rotation(Quaternion value);
    Quaternion get_localRotation() const;
    void set_localRotation(Quaternion value);
    Vector3 get_localScale() const;
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale() const;
    Matrix4x4 get_worldToLocalMatrix() const;
    Matrix4x4 get_localToWorldMatrix() const;

    // Euler angles are not stored: they are worked out from the quaternion. Angles read back may
    // therefore differ from those set while describing the same rotation.
    Vector3 get_eulerAngles() const { return get_rotation().get_eulerAngles(); }
    void set_eulerAngles(Vector3 v) { set_rotation(Quaternion::Euler(v)); }
    Vector3 get_localEulerAngles() const { return get_localRotation().get_eulerAngles(); }
    void set_localEulerAngles(Vector3 v) { set_localRotation(Quaternion::Euler(v)); }
    // The world axis vector turned by the current rotation, so scale has no part in it. Reading
    // right, up and forward costs three engine reads; a caller needing all of them can read the
    // rotation once.
    Vector3 get_right() const { return get_rotation() * Vector3::get_right(); }
    Vector3 get_up() const { return get_rotation() * Vector3::get_up(); }
    Vector3 get_forward() const { return get_rotation() * Vector3::get_forward(); }
    // Replaces the whole rotation, including any roll about the forward axis, since only a
    // direction is given.
    void set_forward(Vector3 v) { set_rotation(Quaternion::LookRotation(v)); }

    Ref<Transform> get_parent() const { return get_parentInternal(); }
    void set_parent(const Ref<Transform>& parent) { set_parentInternal(parent); }
    Ref<Transform> get_parentInternal() const;
    void set_parentInternal(const Ref<Transform>& parent);
    // False when the engine refuses the change (a cycle, a game object being destroyed
    // or (de)activated).
    bool SetParent(const Ref<Transform>& parent, bool worldPositionStays = true);
    Ref<Transform> get_root() const;
    int32_t get_childCount() const;
    Ref<Transform> GetChild(int32_t index) const;
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex() const;
    // A "/"-separated path below this transform ("/" first: from the scene roots).
    Ref<Transform> Find(const Ref<String>& name) const;
    Ref<Transform> Find(std::string_view name) const;
    // Another name for Find, with the same path rules.
    Ref<Transform> FindChild(const Ref<String>& name) const { return Find(name); }
    bool IsChildOf(const Ref<Transform>& parent) const;

    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Translate(float x, float y, float z, Space relativeTo = Space::Self) { Translate(Vector3(x, y, z), relativeTo); }
    void Rotate(Vector3 eulerAngles, Space relativeTo = Space::Self);
    void Rotate(float x, float y, float z, Space relativeTo = Space::Self) { Rotate(Vector3(x, y, z), relativeTo); }
    // relativeTo has no default here because the two-argument overload below covers that case; a
    // default would make Rotate(axis, angle) ambiguous.
    void Rotate(Vector3 axis, float angle, Space relativeTo);
    void Rotate(Vector3 axis, float angle) { Rotate(axis, angle, Space::Self); }
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void RotateAroundRadians(Vector3 axis, float angle);
    void LookAt(const Ref<Transform>& target, Vector3 worldUp = Vector3::get_up());
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::get_up());

    Vector3 TransformDirection(Vector3 direction) const;
    Vector3 InverseTransformDirection(Vector3 direction) const;
    Vector3 TransformVector(Vector3 vector) const;
    Vector3 TransformVector(float x, float y, float z) const { return TransformVector(Vector3(x, y, z)); }
    Vector3 TransformPoint(Vector3 point) const;
    Vector3 TransformPoint(float x, float y, float z) const { return TransformPoint(Vector3(x, y, z)); }
    Vector3 InverseTransformPoint(Vector3 point) const;

    // The direct children, asked of the engine at every step (children added or
    // removed meanwhile count).
    class Enumerator : public ScriptObject
    {
    public:
        // Refers to the transform whose children are walked. It must be set before MoveNext or
        // get_Current, as both go through it; GetEnumerator does this.
        Ref<Transform> outer;
        int32_t currentIndex = -1;
        // Steps first, then compares with the current count. With two children the index goes 0,
        // 1, 2 and the results are true, true, false; with none the first call is already false.
        bool MoveNext() { return ++currentIndex < outer->get_childCount(); }
        // Meaningful only after MoveNext has returned true; before that the index is -1.
        Ref<Transform> get_Current() const { return outer->GetChild(currentIndex); }
        void Reset() { currentIndex = -1; }
    };
    // Each call makes a new enumerator, so several walks over one transform keep separate
    // positions.
    Ref<Enumerator> GetEnumerator();
};
} // namespace OrvanEngine
