/*
 * Loads in the background the assets the resource manager lists under one path. The constructor
 * resolves the path to instance IDs, Perform loads them and notes which objects joined the
 * activation queue, and IntegrateMainThread registers and awakes just those. m_Loaded needs no
 * lock, as the manager integrates only after Perform has ended.
 */
#include "Runtime/Loading/Resources/ResourceLoadOperation.h"

#include <algorithm>

#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
// The load writes value through the progress pointer, and the callback copies it to the operation.
struct ResourceProgress
{
    PreloadManagerOperation* operation;
    float value;
};
void PublishResourceProgress(Object*, void* userData)
{
    ResourceProgress& p = *static_cast<ResourceProgress*>(userData);
    p.operation->SetProgress(p.value);
}
} // namespace

ResourceLoadOperation::ResourceLoadOperation(const std::string& path)
{
    std::string p = path;
    // Paths are looked up with forward slashes. Several assets may share one path, and each
    // non-null one is loaded.
    std::replace(p.begin(), p.end(), '\\', '/');
    if (const ResourceManager* m = GetResourceManagerIfExists())
    {
        const ResourceManager::Range range = m->GetPathRange(core::string(p));
        for (auto it = range.first; it != range.second; ++it)
            if (!it->second.IsNull())
                m_Assets.push_back(it->second.GetInstanceID());
    }
}

void ResourceLoadOperation::Perform()
{
    PersistentManager& pm = GetPersistentManager();
    std::vector<InstanceID> before;
    pm.CopyActivationQueueOrder(before);
    ResourceProgress target{this, 0.0f};
    LoadProgress progress;
    progress.progress = &target.value;
    // Loading covers progress up to 0.9; integration sets the rest.
    progress.scale = 0.9f;
    progress.total = float(m_Assets.size());
    progress.callbacks.push_back({&PublishResourceProgress, &target});
    if (!m_Assets.empty())
        pm.LoadObjectsByInstanceID(m_Assets.data(), int(m_Assets.size()), progress);
    SetProgress(0.9f);
    // What this load put in the activation queue: the assets and what they reference.
    std::vector<InstanceID> after;
    pm.CopyActivationQueueOrder(after);
    // Only the old list is sorted, for the search; the new one keeps its queue order. With 7, 3
    // before and 7, 3, 9, 4 after, m_Loaded becomes 9, 4.
    std::sort(before.begin(), before.end());
    for (InstanceID id : after)
        if (!std::binary_search(before.begin(), before.end(), id))
            m_Loaded.push_back(id);
}

void ResourceLoadOperation::IntegrateMainThread()
{
    PersistentManager& pm = GetPersistentManager();
    AwakeOrderBuckets awake;
    awake.Init(kMemTempAlloc);
    {
        // Extraction and registration share one hold of the lock, so whoever takes it finds an
        // object either queued or registered. Awaking follows outside it, when all are registered.
        MutexLock integration(pm.GetIntegrationLock());
        pm.ExtractFromActivationQueue(m_Loaded.data(), int(m_Loaded.size()), awake);
        awake.RegisterAll();
    }
    awake.SortAndAwake();
    awake.Free();
    m_Loaded.clear();
    SetProgress(1.0f);
}

ResourceLoadOperation* CreateResourceLoadOperation(const std::string& path)
{
    ResourceLoadOperation* op = new ResourceLoadOperation(path);
    GetPreloadManager().AddToQueue(op);
    return op;
}
