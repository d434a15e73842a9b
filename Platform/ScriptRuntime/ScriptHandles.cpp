/*
 * Maps 32-bit numbers to script objects through one process-wide table behind a single mutex. A
 * new handle takes a slot from the free list or appends one, and holds its object by a counted
 * pointer or a weak reference. Freeing empties the slot under the lock and drops the count after
 * it.
 */
#include "Platform/ScriptRuntime/ScriptHandles.h"

#include <mutex>
#include <vector>

namespace OrvanEngine
{
namespace
{
struct Slot
{
    ScriptObject* strong = nullptr;
    WeakRef<ScriptObject> weak;
    bool used = false;
    uint32_t nextFree = 0;
};

struct Table
{
    std::mutex lock;
    std::vector<Slot> slots;
    uint32_t freeHead = 0; // slot index + 1
    size_t live = 0;
};

Table& GetTable()
{
    // Never deleted, so handle calls made by static destructors at exit still find it.
    static Table* t = new Table();
    return *t;
}
} // namespace

uint32_t ScriptHandleNew(ScriptObject* object, bool weak)
{
    if (!object)
        return 0;
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    uint32_t index;
    if (t.freeHead)
    {
        index = t.freeHead - 1;
        t.freeHead = t.slots[index].nextFree;
    }
    else
    {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    s.used = true;
    s.nextFree = 0;
    if (weak)
        s.weak = WeakRef<ScriptObject>(object);
    else
    {
        object->Retain();
        s.strong = object;
    }
    ++t.live;
    return index + 1;
}

Ref<ScriptObject> ScriptHandleGetTarget(uint32_t handle)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    if (handle == 0 || handle > t.slots.size() || !t.slots[handle - 1].used)
        return nullptr;
    const Slot& s = t.slots[handle - 1];
    // The count is taken under the lock: ScriptHandleFree clears strong there before it releases,
    // so a pointer seen here still has the slot's count.
    return s.strong ? Ref<ScriptObject>(s.strong) : s.weak.Lock();
}

ScriptObject* ScriptHandleGetTargetRaw(uint32_t handle)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    if (handle == 0 || handle > t.slots.size() || !t.slots[handle - 1].used)
        return nullptr;
    // A weak slot has no strong pointer, so a weak handle gives null here.
    return t.slots[handle - 1].strong;
}

void ScriptHandleFree(uint32_t handle)
{
    ScriptObject* release = nullptr;
    {
        Table& t = GetTable();
        std::lock_guard<std::mutex> guard(t.lock);
        if (handle == 0 || handle > t.slots.size() || !t.slots[handle - 1].used)
            return;
        Slot& s = t.slots[handle - 1];
        release = s.strong;
        s.strong = nullptr;
        s.weak = WeakRef<ScriptObject>();
        s.used = false;
        // Last freed is first reused: freeing 3 and then 5 leaves freeHead at 5 with nextFree 3,
        // so the next new handles are 5 and 3.
        s.nextFree = t.freeHead;
        t.freeHead = handle;
        --t.live;
    }
    // Outside the lock: the object's destructor may free handles of its own.
    if (release)
        release->Release();
}

size_t ScriptHandleLiveCount()
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.live;
}
} // namespace OrvanEngine
