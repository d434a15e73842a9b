#pragma once
// The registry of loaded asset bundles: by name (how bundles reach their
// dependencies) and by scene name (how the scene manager finds scenes in
// bundles); the dependency expansion of objects to load; and the checks a
// bundle must pass before it is registered.
#include <bitset>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Files/ReadWriteLock.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ConstantString.h"

class AssetBundle;
class AssetBundleAssetRequest;

class AssetBundleManager
{
public:
    void RegisterAssetBundle(AssetBundle* bundle);
    void UnregisterAssetBundle(AssetBundle* bundle);
    // The caller holds the read lock.
    AssetBundle* FindAssetBundleByName(const char* name) const;
    std::string GetScenePath(const std::string& sceneName);
    // Replaces ids by everything their preload ranges need across the dependency
    // bundles: scripts first, then file by file and by local identifier.
    void CollectPreloadObjects(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, bool scriptsOnly,
                               std::vector<InstanceID>& ids);
    void CollectPendingRequestObjects(std::vector<InstanceID>& ids);
    void AddPendingRequest(AssetBundleAssetRequest* request);
    void RemovePendingRequest(AssetBundleAssetRequest* request);

    ReadWriteLock& GetLock() { return m_Lock; }
    size_t GetBundleCount() const { return m_BundlesByName.size(); }
    std::vector<AssetBundle*> GetLoadedBundles() const;

private:
    struct NamedBundle
    {
        ConstantString name;
        AssetBundle* bundle;
    };
    void Expand(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, const std::vector<InstanceID>& list,
                std::set<InstanceID>& visited);

    std::vector<NamedBundle> m_BundlesByName;
    std::set<AssetBundleAssetRequest*> m_PendingRequests;
    std::map<core::string, AssetBundle*, bool (*)(const core::string&, const core::string&)> m_ScenesByName{&SceneNameLess};
    std::set<AssetBundle*> m_Registered;
    ReadWriteLock m_Lock;

    static bool SceneNameLess(const core::string& a, const core::string& b);
};

AssetBundleManager& GetAssetBundleManager();

// Compatibility checks; each clears message first and fills it on failure.
bool CheckTypeHashes(const std::string& path, const std::string& bundleName, std::string& message);
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& bundleName, std::string& message);
bool CheckClassVersions(const AssetBundle& bundle, const std::bitset<327>& classesOfFile, const std::string& bundleName,
                        std::string& message);

// The serialized-file paths of a loaded bundle's archive ("archive:/" + prefix + entry).
std::vector<std::string> GetAssetBundleSerializedFilePaths(const AssetBundle& bundle);
// Unregisters the bundle, unloads its serialized files (with every object loaded
// from them when unloadAllObjects is set), unmounts and frees its reader, gives
// its data folder back, and destroys the bundle object.
void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllObjects);

// Unloads every registered bundle (engine shutdown, before the objects go).
void UnloadAllAssetBundles(bool unloadAllObjects);
