/*
 * Moves object pointers and small math values through a transfer. A pointer is remapped in place,
 * or goes through a temporary PPtr that is turned back into a pointer when reading. The math
 * wrappers hold references to the caller's values, so a read fills those values directly and a
 * wrapper must not outlive them.
 */
#pragma once
// Object pointers that serialize as persistent references: in memory the
// pointer, in the stream a PPtr; resolved as soon as they are read.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferFlags.h"

template <class T, class TransferFunction>
void TransferObjectPointer(TransferFunction& transfer, T*& pointer, const char* name, uint32_t metaFlags)
{
    if constexpr (TransferFunction::kIsRemapping)
    {
        // The remap works on a plain Object pointer, so the typed one is changed only when the
        // transfer writes back.
        Object* o = pointer;
        transfer.RemapObjectPointer(o, metaFlags);
        if (transfer.WritesBack())
            pointer = static_cast<T*>(o);
    }
    else
    {
        PPtr<T> reference(pointer);
        transfer.Transfer(reference, name, metaFlags);
        if constexpr (TransferFunction::kIsReading)
        {
            const bool loadingThread = (transfer.GetFlags() & kLoadReferencesOnLoadingThread) != 0;
            Object* o = ResolveInstanceID(reference.GetInstanceID(), loadingThread);
            // An identifier that resolves to nothing, or to an object of an unrelated class, gives
            // null; the class test has to come before the cast.
            pointer = o && o->IsDerivedFrom(T::kClassID) ? static_cast<T*>(o) : nullptr;
        }
    }
}

// Math values as type-tree structures ("Vector3f", "Quaternionf", "Vector2f").
struct Vector3fField
{
    Vector3f& v;
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainPPtr = false;
    // Three components of 4 bytes each.
    static constexpr size_t kMinBinarySize = 12;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
        t.Transfer(v.z, "z");
    }
};

struct QuaternionfField
{
    Quaternionf& q;
    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 16;
    template <class T>
    void Transfer(T& t)
    {
        // The order of these calls is the order of the fields in the stream, with w last.
        t.Transfer(q.x, "x");
        t.Transfer(q.y, "y");
        t.Transfer(q.z, "z");
        t.Transfer(q.w, "w");
    }
};

struct Vector2fField
{
    Vector2f& v;
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 8;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(v.x, "x");
        t.Transfer(v.y, "y");
    }
};
