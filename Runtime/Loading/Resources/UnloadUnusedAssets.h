#pragma once
// Unloading unused assets: a mark and sweep over every loaded object. Roots are
// the scene objects made at run time, objects kept by hide flag 32, the global
// and per-scene managers, and every engine object script memory references;
// whatever they do not reach is unregistered on the main thread and freed by
// the "BatchDeleteObjects" thread in batches of at most 256. Main thread.
#include <cstddef>
#include <cstdint>

#include "Runtime/Objects/BaseObject.h"

class Object;
struct GarbageCollectContext;

// Marks the object with the ID as live when the collection has it as a candidate.
void MarkInstanceID(InstanceID id, GarbageCollectContext& context);

// The script side of the walk (installed by the scripting layer).
struct UnloadScriptingHooks
{
    // Reports every engine object script memory references (MarkInstanceID each).
    void (*markFromScriptMemory)(GarbageCollectContext& context) = nullptr;
    // What a script component's own script object reaches.
    void (*markFromScriptObject)(Object& behaviour, GarbageCollectContext& context) = nullptr;
    // A script component about to be unloaded (a data asset) is disabled first.
    void (*disableForUnload)(Object& behaviour) = nullptr;
};
void SetUnloadScriptingHooks(const UnloadScriptingHooks& hooks);

// Objects a load has read and not registered yet: a scene load holds its scene's
// objects while its integration runs code (unload events, destruction) that may
// start a nested synchronous load and with it a collection. While the scope
// lives, every collection keeps what those objects reference. Main thread; scopes nest.
class AwakeOrderBuckets;
class UnloadKeepsReferencesOf
{
public:
    explicit UnloadKeepsReferencesOf(const AwakeOrderBuckets& objects);
    ~UnloadKeepsReferencesOf();
    UnloadKeepsReferencesOf(const UnloadKeepsReferencesOf&) = delete;
    UnloadKeepsReferencesOf& operator=(const UnloadKeepsReferencesOf&) = delete;

private:
    const AwakeOrderBuckets& m_Objects;
};

struct UnloadUnusedAssetsResult
{
    size_t removed = 0;
    size_t left = 0;
};
UnloadUnusedAssetsResult GarbageCollectSharedAssets();

// The deletion thread: started with the engine, ended at its clean-up. Without
// it, BatchDelete frees on the calling thread.
void CreateBatchDeleteThread();
void ShutdownBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
void BatchDelete(const InstanceID* instanceIDs, size_t count);
// Waits until the thread has freed every batch submitted so far.
void WaitForBatchDeletes();
