/*
 * Answers which assets lie under a resource path and loads what such an asset needs. The container
 * is looked up by lowered path, and the dependency records by binary search over instance IDs, so
 * both rely on their order being kept. Reading sorts the records, and AddDependencies inserts in
 * order. PreloadDependencies then walks them twice through LoadDependencies, first for scripts and
 * then for everything.
 */
#include "Runtime/Loading/Resources/ResourceManager.h"

#include <algorithm>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

ResourceManager* GetResourceManagerIfExists()
{
    return static_cast<ResourceManager*>(GetManagerIfExists(kResourceManager));
}

bool ResourcePathIsUnderFolder(const core::string& key, const core::string& folder)
{
    // The empty folder is accepted here because the last line of the function reads
    // folder[folder.size() - 1].
    if (folder.empty())
        return true;
    if (key.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (LowerAscii(key[i]) != LowerAscii(folder[i]))
            return false;
    // An equal prefix must also end at a path boundary. For key "prefabs/hero" and folder
    // "prefabs/", key[8] is 'h', but the folder's own trailing slash is that boundary, so the key
    // matches.
    return key.size() == folder.size() || key[folder.size()] == '/' || folder[folder.size() - 1] == '/';
}

// Only the query is lowered, so a key has to be stored in lower case to be found. An unknown path
// gives an empty range, with both iterators equal.
ResourceManager::Range ResourceManager::GetPathRange(const core::string& path) const
{
    core::string lower(path);
    for (size_t i = 0; i < lower.size(); ++i)
        lower[i] = LowerAscii(lower[i]);
    return m_Container.equal_range(lower);
}

void ResourceManager::AddDependencies(InstanceID asset, const std::vector<InstanceID>& dependencies)
{
    ResourceManagerDependency d;
    d.m_Object.SetInstanceID(asset);
    for (InstanceID id : dependencies)
        d.m_Dependencies.push_back(PPtr<Object>::FromInstanceID(id));
    // In place, after equal keys: a builder adding many records in order stays linear.
    auto at = std::upper_bound(m_DependentAssets.begin(), m_DependentAssets.end(), asset,
                               [](InstanceID key, const ResourceManagerDependency& e) { return key < e.m_Object.GetInstanceID(); });
    m_DependentAssets.insert(at, std::move(d));
}

void ResourceManager::SortDependentAssets()
{
    // LoadDependencies finds records with lower_bound, which needs ascending instance IDs; the
    // order found in the data is not relied on.
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), [](const ResourceManagerDependency& a, const ResourceManagerDependency& b) {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    });
}

void ResourceManager::PreloadDependencies(InstanceID id)
{
    std::set<InstanceID> scripts;
    LoadDependencies(id, scripts, true);
    // The second pass needs its own set: with the first one, the root would already count as
    // visited and the walk would end at once.
    std::set<InstanceID> all;
    LoadDependencies(id, all, false);
}

void ResourceManager::LoadDependencies(InstanceID root, std::set<InstanceID>& visited, bool scriptsOnly)
{
    // Depth first with an explicit stack: a chain read from data may be as long as the file is.
    struct Frame
    {
        size_t record;
        size_t next;
    };
    std::vector<Frame> stack;
    auto enter = [&](InstanceID id) {
        if (visited.count(id))
            return;
        // An ID without a record has nothing further to follow and is not put in the visited set.
        // One with a record is entered once, so cycles in the data end.
        auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), id,
                                   [](const ResourceManagerDependency& d, InstanceID key) { return d.m_Object.GetInstanceID() < key; });
        if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != id)
            return;
        visited.insert(id);
        stack.push_back({size_t(it - m_DependentAssets.begin()), 0});
    };
    enter(root);
    // Records stay put while dependencies load: nothing changes the tables after loading.
    while (!stack.empty())
    {
        Frame& top = stack.back();
        const std::vector<PPtr<Object>>& dependencies = m_DependentAssets[top.record].m_Dependencies;
        if (top.next >= dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const InstanceID dependency = dependencies[top.next++].GetInstanceID();
        if (scriptsOnly)
        {
            const Object* loaded = FindObjectByInstanceID(dependency);
            // The class of an object that is not loaded is asked for by ID, so that a non-script
            // is not loaded in the script pass just to learn what it is.
            const int32_t classID = loaded ? loaded->GetClassID() : GetPersistentManager().GetSerializedClassID(dependency);
            if (classID == ClassID(MonoScript))
                FindObjectOrLoad(dependency);
        }
        else
            FindObjectOrLoad(dependency);
        // Its own dependencies come before the next of this record's.
        enter(dependency);
    }
}

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::kIsReading)
        SortDependentAssets();
}

ORVAN_IMPLEMENT_SERIALIZE(ResourceManager)
