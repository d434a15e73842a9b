#pragma once
// Engine-wide objects are not made by the process's static construction (whose
// order is not ours to choose). A static object registers an init and a clean-up
// function with an order in one table; the runtime runs the inits in ascending
// order at start-up and the clean-ups in reverse table order at shut-down. A start
// after a shut-down runs again the inits whose work a clean-up undid.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/Memory.h"

typedef void (*StaticInitCleanupFunction)(void* context);

class StaticInitCleanupTable
{
public:
    enum { kMaxEntries = 400 };

    struct Entry
    {
        int32_t order;
        void* context;
        StaticInitCleanupFunction init;
        StaticInitCleanupFunction cleanup;
        uint8_t initialised;
    };

    // Ends the process with status 255 when the table is full.
    void Register(StaticInitCleanupFunction init, StaticInitCleanupFunction cleanup, int32_t order, void* context);
    void ExecuteInitializers();
    void ExecuteCleanup();

    int GetCount() const { return m_Count; }

private:
    Entry m_Entries[kMaxEntries] = {};
    int32_t m_Count = 0;
};

// The process-wide table (constant-initialised: usable from any static constructor).
StaticInitCleanupTable& GetStaticInitCleanupTable();

void RegisterStaticInitCleanup(StaticInitCleanupFunction init, StaticInitCleanupFunction cleanup, int32_t order, void* context);
void ExecuteStaticInitializers();
void ExecuteStaticCleanup();

struct StaticInitCleanupEntry
{
    StaticInitCleanupEntry(StaticInitCleanupFunction init, StaticInitCleanupFunction cleanup, int32_t order, void* context = nullptr)
    {
        RegisterStaticInitCleanup(init, cleanup, order, context);
    }
};

enum StaticObjectCreationMode
{
    kStaticObjectCreateNow = 0,
    kStaticObjectCreateOnInit = 1,
    kStaticObjectCreateManually = 2,
};

// A static slot for one heap object that the table creates and destroys.
// Define it at namespace scope; its storage is zero before its constructor runs,
// so Get() answers null during earlier static construction.
template <class T>
class StaticObjectHolder
{
public:
    StaticObjectHolder(MemoryLabel label, size_t alignment, const char* name, const char* secondName,
                       int creationMode, int32_t order, StaticInitCleanupTable& table = GetStaticInitCleanupTable())
        : m_Label(label), m_Alignment(alignment)
    {
        CopyName(m_Name, name);
        CopyName(m_SecondName, secondName);
        if (creationMode == kStaticObjectCreateNow)
            Create();
        table.Register(creationMode == kStaticObjectCreateOnInit ? &InitCallback : nullptr, &CleanupCallback, order, this);
    }

    StaticObjectHolder(const StaticObjectHolder&) = delete;
    StaticObjectHolder& operator=(const StaticObjectHolder&) = delete;

    T* Get() const { return m_Object; }
    bool Exists() const { return m_Object != nullptr; }
    const char* GetName() const { return m_Name; }
    const char* GetSecondName() const { return m_SecondName; }

    void Create()
    {
        if (m_Object)
            return;
        void* mem = AllocateMemory(sizeof(T), m_Alignment, m_Label, 0, "", __LINE__);
        m_Object = new (mem) T();
    }

    void Destroy()
    {
        if (!m_Object)
            return;
        T* object = m_Object;
        m_Object = nullptr;
        object->~T();
        FreeMemory(object, m_Label);
    }

private:
    static void InitCallback(void* context) { static_cast<StaticObjectHolder*>(context)->Create(); }
    static void CleanupCallback(void* context) { static_cast<StaticObjectHolder*>(context)->Destroy(); }

    static void CopyName(char (&dst)[32], const char* src)
    {
        std::memset(dst, 0, sizeof(dst));
        if (src)
            std::memcpy(dst, src, strnlen(src, sizeof(dst) - 1));
    }

    T* m_Object = nullptr;
    MemoryLabel m_Label;
    uint64_t m_Alignment;
    char m_Name[32];
    char m_SecondName[32];
};
