#pragma once
// How the game instantiates its screen and scene prefabs by name. From the
// built-in resources in the shipped configuration; when the build uses asset
// bundles, two bundles (one variant per tier class) are loaded first and
// prefabs then come from the second by file name.
#include <string>
#include <string_view>
#include <vector>

#include "Game/Generic/UiGenerics.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/WWW.h"

namespace Game::Core
{
class IAssetLoader : public IPrefabInstantiator
{
public:
    // Nothing calls these four; they hold the places before the two that are used.
    virtual bool get_IsReady() const = 0;
    virtual bool get_UseBundles() const = 0;
    virtual void set_UseBundles(bool use) = 0;
    virtual int32_t PrefabCount() const = 0;
    // A new instance of the named prefab, or none.
    virtual OrvanEngine::Ref<OrvanEngine::GameObject> Instantiate(std::string_view name) = 0;
    // The named prefab itself, or none.
    virtual OrvanEngine::Ref<OrvanEngine::GameObject> GetPrefab(std::string_view name) = 0;
    GameObjectRef InstantiatePrefab(std::string_view path) override { return Instantiate(path); }
};

class AssetLoader : public OrvanEngine::MonoBehaviour, public IAssetLoader
{
public:
    static constexpr const char* kAssetsBundle = "assets";
    static constexpr const char* kPrefabsBundle = "prefabs";
    static constexpr const char* kUrlPrefix = "file://";
    static constexpr const char* kLowTierSuffix = "-low";
    static constexpr const char* kNormalSuffix = "-hd";

    bool IsReady = false;
    bool UseBundles = false;
    std::vector<OrvanEngine::Ref<OrvanEngine::Object>> BundleAssets;
    std::vector<OrvanEngine::Ref<OrvanEngine::Object>> BundlePrefabs;

    bool get_IsReady() const override { return IsReady; }
    bool get_UseBundles() const override { return UseBundles; }
    void set_UseBundles(bool use) override { UseBundles = use; }
    int32_t PrefabCount() const override { return static_cast<int32_t>(BundlePrefabs.size()); }

    // The first frame after creation: ready at once without bundles; otherwise
    // both bundles loaded (a bundle that cannot be opened keeps the built-in resources).
    OrvanEngine::Enumerator Start();
    // Without bundles a named copy of the built-in resource; with them a clone of
    // the first prefab named by the bare file name (a non-game object there is the
    // invalid-cast error), named as the prefab.
    OrvanEngine::Ref<OrvanEngine::GameObject> Instantiate(std::string_view name) override;
    OrvanEngine::Ref<OrvanEngine::GameObject> GetPrefab(std::string_view name) override;

    // "<streaming assets>/<platform folder>/<name><tier suffix>".
    static std::string BundleLocation(std::string_view name);
    static OrvanEngine::Ref<OrvanEngine::WWW> DownloadBundle(std::string_view name);
    static OrvanEngine::Ref<OrvanEngine::AssetBundle> LoadBundleFromFile(std::string_view name);
    // The name without folders and extension.
    static std::string BareName(std::string_view name);

private:
    OrvanEngine::Ref<OrvanEngine::Object> FindBundlePrefab(std::string_view name) const;
};
} // namespace Game::Core
