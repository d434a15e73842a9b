/*
 * Keeps the registry of loaded bundles, answers lookups by bundle name and scene name, and turns a
 * list of object ids into an ordered load list. A bundle enters through RegisterAssetBundle and
 * leaves through UnregisterAssetBundle, which UnloadAssetBundle calls before taking the bundle
 * apart. The collections share one read-write lock, which FindAssetBundleByName and
 * GetLoadedBundles expect the caller to hold. CollectPreloadObjects walks preload ranges through
 * Expand, which resolves dependencies by name, then sorts the result. The Check functions return
 * false with a message at the first mismatch.
 */
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Resources/ResourceFile.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
AssetBundleManager* s_Manager = nullptr;

void CreateManager(void*)
{
    // GetAssetBundleManager may already have made the manager; a second one would lose the bundles
    // registered so far.
    if (!s_Manager)
        s_Manager = new AssetBundleManager();
}
void DestroyManager(void*)
{
    delete s_Manager;
    // With the pointer nulled, a later GetAssetBundleManager call makes a new, empty manager
    // instead of returning the deleted one.
    s_Manager = nullptr;
}
StaticInitCleanupEntry s_ManagerEntry(&CreateManager, &DestroyManager, 1);

// Byte order by strcmp, so names are case-sensitive. m_BundlesByName stays sorted in this order,
// and a binary search with another order would miss entries.
bool NameLess(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0;
}

struct LoadEntry
{
    InstanceID instanceID;
    int32_t fileIndex;
    int64_t localIdentifier;
    // First sort key: -1 for class 115 and 0 for the rest, so class 115 objects lead whatever file
    // they are in.
    int32_t orderKey;
};
} // namespace

AssetBundleManager& GetAssetBundleManager()
{
    if (!s_Manager)
        CreateManager(nullptr);
    return *s_Manager;
}

bool AssetBundleManager::SceneNameLess(const core::string& a, const core::string& b)
{
    return AssetPathLess()(a, b);
}

// Clashes are settled in opposite ways: a new bundle takes over a bundle name already present,
// while a scene stays with the bundle that registered it first.
void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    if (!bundle)
        return;
    std::vector<core::string> scenes;
    bundle->GetSceneNames(scenes);
    WriteLockScope lock(m_Lock);
    m_Registered.insert(bundle);
    const char* name = bundle->m_AssetBundleName.c_str();
    // An unnamed bundle cannot be reached as a dependency, but it is still in m_Registered and its
    // scenes are still added.
    if (name[0])
    {
        // The search gives either the entry with this name or the place where it belongs. With "a"
        // and "c" stored, "b" lands on "c", the names differ, and inserting before "c" keeps the
        // order.
        auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                                   [](const NamedBundle& e, const char* n) { return NameLess(e.name.c_str(), n); });
        if (it != m_BundlesByName.end() && std::strcmp(it->name.c_str(), name) == 0)
            it->bundle = bundle;
        else
            m_BundlesByName.insert(it, NamedBundle{bundle->m_AssetBundleName, bundle});
    }
    for (const core::string& scene : scenes)
        if (!m_ScenesByName.emplace(scene, bundle).second)
            WarningString(FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str()).c_str());
}

// The keys to remove are worked out again from the bundle's name and scenes, so these must be the
// same as at registration, or an entry pointing to the bundle would stay behind.
void AssetBundleManager::UnregisterAssetBundle(AssetBundle* bundle)
{
    if (!bundle)
        return;
    std::vector<core::string> scenes;
    bundle->GetSceneNames(scenes);
    WriteLockScope lock(m_Lock);
    m_Registered.erase(bundle);
    const char* name = bundle->m_AssetBundleName.c_str();
    if (name[0])
    {
        auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                                   [](const NamedBundle& e, const char* n) { return NameLess(e.name.c_str(), n); });
        // Only this bundle's entry: a newer bundle that took the name keeps it.
        if (it != m_BundlesByName.end() && std::strcmp(it->name.c_str(), name) == 0 && it->bundle == bundle)
            m_BundlesByName.erase(it);
    }
    for (const core::string& scene : scenes)
    {
        auto it = m_ScenesByName.find(scene);
        // A scene that clashed at registration belongs to the other bundle and must stay in the
        // map.
        if (it != m_ScenesByName.end() && it->second == bundle)
            m_ScenesByName.erase(it);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name) const
{
    if (!name || !name[0])
        return nullptr;
    auto it = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name,
                               [](const NamedBundle& e, const char* n) { return NameLess(e.name.c_str(), n); });
    return it != m_BundlesByName.end() && std::strcmp(it->name.c_str(), name) == 0 ? it->bundle : nullptr;
}

std::vector<AssetBundle*> AssetBundleManager::GetLoadedBundles() const
{
    return std::vector<AssetBundle*>(m_Registered.begin(), m_Registered.end());
}

std::string AssetBundleManager::GetScenePath(const std::string& sceneName)
{
    std::string first;
    {
        ReadLockScope lock(m_Lock);
        auto it = m_ScenesByName.find(core::string(sceneName.c_str()));
        if (it == m_ScenesByName.end())
            return std::string();
        const ArchiveStorageReader* reader = it->second->m_StorageReader;
        if (!reader || !reader->IsDirectoryComplete() || reader->GetNodes().empty())
            return std::string();
        // Copied under the lock because the node belongs to the bundle's reader, and unloading
        // needs the write lock to unregister the bundle before it gives the reader up.
        first = reader->GetNodes().front().path;
    }
    return std::string(std::string_view(JoinPath(GetArchivePath(first), "BuildPlayer-" + sceneName)));
}

// Depth-first walk that adds to visited the ids in list and those their preload ranges lead to.
// Items hold raw pointers to bundles and dependency lists while the lock is released between
// steps, so those bundles must stay alive for the whole walk.
void AssetBundleManager::Expand(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, const std::vector<InstanceID>& list,
                                std::set<InstanceID>& visited)
{
    // An explicit stack: stored preload ranges decide how deep the walk goes.
    struct Item
    {
        const AssetBundle* bundle;
        const std::vector<ConstantString>* dependencies;
        InstanceID id;
    };
    std::vector<Item> stack;
    // Pushed in reverse so that they pop in list order: for {A, B}, B goes in first and A comes
    // out first, with A's whole range handled before B.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        stack.push_back({bundle, &dependencies, *it});
    std::vector<InstanceID> range;
    while (!stack.empty())
    {
        const Item item = stack.back();
        stack.pop_back();
        // Marking an id on its first visit also ends cycles, where two objects name each other in
        // their ranges.
        if (!visited.insert(item.id).second)
            continue;
        bool loaded;
        {
            ObjectTableLock tableLock;
            loaded = FindObjectByInstanceID(item.id) != nullptr;
        }
        // A loaded object's range is not followed, but its id is already in visited and so stays
        // in the result.
        if (loaded)
            continue;
        range.clear();
        const AssetBundle* owner = nullptr;
        {
            ReadLockScope lock(m_Lock);
            // The bundle that led to this id is asked first, then its dependencies in stored
            // order; the first one with preload data wins. If none has any, the id stays in the
            // result as a leaf.
            if (item.bundle && item.bundle->GetPreloadData(item.id, range))
                owner = item.bundle;
            else
                for (const ConstantString& name : *item.dependencies)
                {
                    const AssetBundle* candidate = FindAssetBundleByName(name.c_str());
                    if (candidate && candidate->GetPreloadData(item.id, range))
                    {
                        owner = candidate;
                        break;
                    }
                }
        }
        // Ids in the range are resolved against the owner's dependencies, not those of the bundle
        // the walk began with, which is how indirect dependencies are reached.
        if (owner)
            for (auto it = range.rbegin(); it != range.rend(); ++it)
                stack.push_back({owner, &owner->m_Dependencies, *it});
    }
}

void AssetBundleManager::CollectPreloadObjects(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, bool scriptsOnly,
                                               std::vector<InstanceID>& ids)
{
    if (ids.empty())
        return;
    std::vector<InstanceID> source;
    // Without dependencies no preload range is followed: the given ids are only filtered and
    // sorted, and duplicates among them remain.
    if (dependencies.empty())
        source = ids;
    else
    {
        std::set<InstanceID> visited;
        Expand(bundle, dependencies, ids, visited);
        source.assign(visited.begin(), visited.end());
    }
    PersistentManager* pm = GetPersistentManagerPtr();
    std::vector<LoadEntry> entries;
    entries.reserve(source.size());
    for (InstanceID id : source)
    {
        const int32_t classID = pm ? pm->GetSerializedClassID(id) : -1;
        // An id whose class is unknown has -1 here, so a scripts-only request drops it.
        if (scriptsOnly && classID != 115)
            continue;
        SerializedObjectIdentifier where;
        // Ids that map to no file are kept under file 0, identifier 0, so they still reach the
        // load list.
        if (!pm || !pm->InstanceIDToSerializedObjectIdentifier(id, where))
            where = {0, 0};
        entries.push_back({id, where.serializedFileIndex, where.localIdentifierInFile, classID == 115 ? -1 : 0});
    }
    // Grouping by file and then by identifier gives each file one run of entries. For example,
    // (file 2, id 5), (file 1, id 9), (file 1, id 3) becomes 1/3, 1/9, 2/5. Being stable, the sort
    // leaves ties in source order.
    std::stable_sort(entries.begin(), entries.end(), [](const LoadEntry& a, const LoadEntry& b) {
        if (a.orderKey != b.orderKey)
            return a.orderKey < b.orderKey;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localIdentifier < b.localIdentifier;
    });
    ids.clear();
    for (const LoadEntry& e : entries)
        ids.push_back(e.instanceID);
}

void AssetBundleManager::CollectPendingRequestObjects(std::vector<InstanceID>& ids)
{
    // The set removes duplicates between requests, but ids already in the caller's list are not
    // checked and may appear again.
    std::set<InstanceID> all;
    {
        ReadLockScope lock(m_Lock);
        for (AssetBundleAssetRequest* r : m_PendingRequests)
            if (r->IsDone())
            {
                all.insert(r->m_PreloadList.begin(), r->m_PreloadList.end());
                all.insert(r->m_SecondList.begin(), r->m_SecondList.end());
            }
    }
    ids.insert(ids.end(), all.begin(), all.end());
}

void AssetBundleManager::AddPendingRequest(AssetBundleAssetRequest* request)
{
    WriteLockScope lock(m_Lock);
    m_PendingRequests.insert(request);
}

void AssetBundleManager::RemovePendingRequest(AssetBundleAssetRequest* request)
{
    WriteLockScope lock(m_Lock);
    m_PendingRequests.erase(request);
}

bool CheckTypeHashes(const std::string& path, const std::string& bundleName, std::string& message)
{
    message.clear();
    SerializedFile* file = GetPersistentManager().GetSerializedFile(path);
    // Passes without comparing hashes when the file is not open or carries its own type trees.
    if (!file || file->GetContents().hasTypeTrees)
        return true;
    const BuildSettings* build = GetBuildSettingsIfExists();
    for (const auto& [key, type] : file->GetContents().types)
    {
        // The top bit of the key marks a script type, which is looked up by its script ID; other
        // types are looked up by class ID.
        const bool script = (uint32_t(key) & 0x80000000u) != 0;
        Hash128 expected;
        if (build)
        {
            if (script)
            {
                Hash128 id;
                std::memcpy(id.hashData.u32, type.scriptID, sizeof(type.scriptID));
                expected = build->GetScriptHash(id);
            }
            else
                expected = build->GetClassHash(type.classID);
        }
        if (std::memcmp(expected.hashData.u32, type.typeHash, sizeof(type.typeHash)) != 0)
        {
            message = script ? FormatString("The AssetBundle '%s' could not be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                                            bundleName.c_str())
                                   .c_str()
                             : FormatString("The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.",
                                            bundleName.c_str())
                                   .c_str();
            return false;
        }
    }
    return true;
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& bundleName, std::string& message)
{
    message.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    message = FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of the Orvan runtime. Rebuild the AssetBundle to fix this error.",
                           bundleName.c_str())
                  .c_str();
    return false;
}

bool CheckClassVersions(const AssetBundle& bundle, const std::bitset<327>& classesOfFile, const std::string& bundleName, std::string& message)
{
    message.clear();
    for (const auto& [classID, packed] : GetRuntimeClassVersionTable())
    {
        // The range test must come first: bitset::test throws for a position past the end, and a
        // negative ID would turn into a huge one.
        if (classID < 0 || size_t(classID) >= classesOfFile.size() || !classesOfFile.test(size_t(classID)))
            continue;
        const auto* stored = bundle.FindClassVersion(classID);
        const int32_t version = stored ? stored->second : 0;
        // The upper 16 bits hold the minimum as a signed number. For 0x00030001 it is 3, so a
        // stored version of 2 fails and 3 passes. A class the bundle has no version for counts as
        // 0 and fails only when the minimum is above 0.
        const int32_t minimum = int16_t(uint16_t(packed >> 16));
        if (version < minimum)
        {
            message = FormatString("The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.",
                                   bundleName.c_str())
                          .c_str();
            message += " ";
            const char* className = ClassIDToName(classID);
            message += FormatString("Incompatible class: %s", className ? className : "").c_str();
            return false;
        }
    }
    return true;
}

std::vector<std::string> GetAssetBundleSerializedFilePaths(const AssetBundle& bundle)
{
    std::vector<std::string> paths;
    const ArchiveStorageReader* reader = bundle.m_StorageReader;
    if (!reader || reader->GetNodes().empty())
        return paths;
    // The first node's path gives the archive path for all entries, so the empty check above has
    // to come before front().
    const std::string archivePath = GetArchivePath(reader->GetNodes().front().path);
    for (const StorageNode& node : reader->GetNodes())
        if (node.flags & kArchiveNodeSerializedFile)
            paths.push_back(std::string(std::string_view(JoinPath(archivePath, node.path))));
    return paths;
}

void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllObjects)
{
    if (!bundle)
        return;
    // Unregistering comes first so that GetScenePath and dependency lookups can no longer find the
    // bundle while its reader is being taken away.
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    // Takes over the reader and data folder, so that the unload at the end does not touch the
    // bundle after it has been destroyed.
    ResourceFile file;
    file.reader = bundle->m_StorageReader;
    file.path = bundle->m_DataFolder;
    file.pathIsCached = bundle->m_DataFolderIsCache;
    bundle->m_StorageReader = nullptr;
    bundle->m_DataFolder.clear();
    // The bundle object goes in any case, while its file is still open; the file's other objects go with it when asked.
    if (FindObjectByInstanceID(bundle->GetInstanceID()))
        DestroyObject(bundle);
    if (file.reader)
        UnloadResourceFile(file, unloadAllObjects);
}

void UnloadAllAssetBundles(bool unloadAllObjects)
{
    // Works on a copy made under the read lock. UnloadAssetBundle takes the write lock and erases
    // from m_Registered, so looping over the set itself would break the iterator, and keeping the
    // read lock would block the write.
    std::vector<AssetBundle*> bundles;
    {
        ReadLockScope lock(GetAssetBundleManager().GetLock());
        bundles = GetAssetBundleManager().GetLoadedBundles();
    }
    for (AssetBundle* b : bundles)
        UnloadAssetBundle(b, unloadAllObjects);
}
