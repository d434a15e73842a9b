#pragma once
// An engine singleton made in labelled memory when the engine runs its static
// initialisers and freed by the matching clean-up. Define one at namespace scope:
// its storage is zero until constructed, so Get() answers null before that.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

template <class T>
class RuntimeStatic
{
public:
    enum { kMaxNameLength = 31 };

    RuntimeStatic(MemoryLabel label, int32_t alignment) : m_Object(nullptr), m_Label(label), m_Alignment(alignment)
    {
        m_AreaName[0] = 0;
        m_ObjectName[0] = 0;
    }

    // Creation mode 0 makes the object now, 1 when the static initialisers run
    // (unless it exists by then), 2 only through Create.
    void Initialize(const char* areaName, const char* objectName, int creationMode, int32_t order,
                    StaticInitCleanupTable& table = GetStaticInitCleanupTable())
    {
        CopyName(m_AreaName, areaName);
        CopyName(m_ObjectName, objectName);
        if (creationMode == kStaticObjectCreateNow)
            Create();
        table.Register(creationMode == kStaticObjectCreateOnInit ? &InitCallback : nullptr, &CleanupCallback, order, this);
    }

    RuntimeStatic(const RuntimeStatic&) = delete;
    RuntimeStatic& operator=(const RuntimeStatic&) = delete;

    T* Get() const { return m_Object; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

    void Create()
    {
        if (m_Object)
            return;
        // Value-initialised: a record without its own constructor starts all zero.
        void* memory = AllocateMemory(sizeof(T), size_t(m_Alignment), m_Label, 0, "", __LINE__);
        m_Object = new (memory) T();
    }

    void Destroy()
    {
        T* object = m_Object;
        if (!object)
            return;
        m_Object = nullptr;
        object->~T();
        FreeMemory(object, m_Label);
    }

private:
    static void InitCallback(void* context) { static_cast<RuntimeStatic*>(context)->Create(); }
    static void CleanupCallback(void* context) { static_cast<RuntimeStatic*>(context)->Destroy(); }

    static void CopyName(char (&to)[kMaxNameLength + 1], const char* from)
    {
        size_t n = from ? strnlen(from, kMaxNameLength) : 0;
        if (n)
            std::memcpy(to, from, n);
        to[n] = 0;
    }

    T* m_Object;
    MemoryLabel m_Label;
    int32_t m_Alignment;
    char m_AreaName[kMaxNameLength + 1];
    char m_ObjectName[kMaxNameLength + 1];
};
