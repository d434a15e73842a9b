#pragma once
// A persistent reference to an engine object: in memory the target's instance
// ID; serialized as m_FileID (32-bit) and m_PathID (64-bit). Dereferencing looks
// the ID up and loads the object from its file when it is not in memory.
#include <cstdint>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

// The object of an instance ID: the table, else the persistent manager; null for
// 0, for unknown IDs, and for objects that are not of the class asked for.
Object* PPtrToObject(InstanceID id, int32_t classID);
// "PPtr<" + class name + ">", kept for the whole run.
const char* GetPPtrTypeString(const char* className);

template <class T>
class PPtr
{
public:
    PPtr() = default;
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}
    static PPtr FromInstanceID(InstanceID id)
    {
        PPtr p;
        p.m_InstanceID = id;
        return p;
    }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }
    bool IsNull() const { return m_InstanceID == 0; }

    operator T*() const { return static_cast<T*>(PPtrToObject(m_InstanceID, T::kClassID)); }
    T* operator->() const { return *this; }
    T& operator*() const { return *static_cast<T*>(*this); }

    bool operator==(const PPtr& o) const { return m_InstanceID == o.m_InstanceID; }
    bool operator!=(const PPtr& o) const { return m_InstanceID != o.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const char* const s = GetPPtrTypeString(T::GetClassStringStatic());
        return s;
    }

private:
    InstanceID m_InstanceID = 0;
};

template <class T>
struct SerializeTraits<PPtr<T>>
{
    static constexpr SerializeKind kKind = SerializeKind::PPtr;
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinBinarySize = 12;
};
