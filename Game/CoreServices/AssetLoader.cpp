/*
 * Serves prefabs by name from built-in resources or from asset bundles, with UseBundles as the
 * switch between the two. The Start coroutine settles that flag, fills BundleAssets and
 * BundlePrefabs when bundles are in use, and raises IsReady at the end. Instantiate and GetPrefab
 * read the flag on each call, so a lookup made before Start has finished follows its initial false
 * and goes to the built-in resources, unless a caller has set it.
 */
#include "Game/CoreServices/AssetLoader.h"

#include "Game/Base/Errors.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/TypedLookups.h"

namespace Game::Core
{
namespace
{
using OrvanEngine::Ref;

std::vector<Ref<OrvanEngine::Object>> AllAssets(const Ref<OrvanEngine::AssetBundle>& bundle, const Ref<OrvanEngine::Type>& type)
{
    std::vector<Ref<OrvanEngine::Object>> out;
    OrvanEngine::ObjectArray<OrvanEngine::Object> all = Deref(bundle).LoadAssetWithSubAssets("", type);
    if (all.IsNullReference())
        return out;
    for (const Ref<OrvanEngine::Object>& o : all)
        out.push_back(o);
    return out;
}
} // namespace

// The dot is searched for only after the last slash, so a dot in a folder name cuts nothing:
// "ui.v2/Shop" gives "Shop". Only the last extension goes: "ui/Shop.old.prefab" gives "Shop.old".
std::string AssetLoader::BareName(std::string_view name)
{
    const size_t slash = name.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

std::string AssetLoader::BundleLocation(std::string_view name)
{
    // A tier below 2 takes the low variant, so "prefabs" at tier 1 ends in "prefabs-low" and at
    // tier 2 in "prefabs-hd".
    return OrvanEngine::Application::get_streamingAssetsPath()->ToUTF8() + "/" + DeviceTier::GetPlatformFolder() + "/" + std::string(name) +
           (DeviceTier::Get() < 2 ? kLowTierSuffix : kNormalSuffix);
}

Ref<OrvanEngine::WWW> AssetLoader::DownloadBundle(std::string_view name)
{
    return OrvanEngine::New<OrvanEngine::WWW>(OrvanEngine::String::New(kUrlPrefix + BundleLocation(name)), OrvanEngine::Hash128(0, 0, 0, 1), 0u);
}

Ref<OrvanEngine::AssetBundle> AssetLoader::LoadBundleFromFile(std::string_view name)
{
    return OrvanEngine::AssetBundle::LoadFromFile(BundleLocation(name), 0);
}

OrvanEngine::Enumerator AssetLoader::Start()
{
    if (!AppSettings::UseAssetBundles)
    {
        IsReady = true;
        UseBundles = false;
        co_return;
    }
    bool failed = false;
    const char* const names[2] = {kAssetsBundle, kPrefabsBundle};
    // Paired with names by index: the first bundle yields objects of any type, the second game
    // objects.
    const Ref<OrvanEngine::Type> types[2] = {OrvanEngine::TypeOf<OrvanEngine::Object>(), OrvanEngine::TypeOf<OrvanEngine::GameObject>()};
    for (int i = 0; i < 2; ++i)
    {
        Ref<OrvanEngine::AssetBundle> bundle;
        if (!OrvanEngine::Application::get_isEditor())
        {
            Ref<OrvanEngine::WWW> download = DownloadBundle(names[i]);
            co_yield download;
            // A download that ends without a bundle is the null-reference error.
            bundle = download->get_assetBundle();
            Deref(bundle);
        }
        else if (!(bundle = LoadBundleFromFile(names[i])))
        {
            // The loop still goes on to the other bundle, whose list may be filled although
            // UseBundles ends up false.
            failed = true;
            continue;
        }
        (i == 0 ? BundleAssets : BundlePrefabs) = AllAssets(bundle, types[i]);
    }
    // Settled before IsReady turns true, so code that waits for IsReady sees the final choice.
    UseBundles = !failed;
    IsReady = true;
}

// A linear, case-sensitive search in load order that skips null entries; the first match wins when
// names repeat.
Ref<OrvanEngine::Object> AssetLoader::FindBundlePrefab(std::string_view name) const
{
    const std::string key = BareName(name);
    for (const Ref<OrvanEngine::Object>& asset : BundlePrefabs)
        if (asset && asset->get_name()->ToUTF8() == key)
            return asset;
    return nullptr;
}

Ref<OrvanEngine::GameObject> AssetLoader::Instantiate(std::string_view name)
{
    if (!UseBundles)
        return ResourceUtil::LoadCopy<OrvanEngine::GameObject>(name);
    // Checked before cloning, so a wrong asset leaves no copy behind.
    const Ref<OrvanEngine::GameObject> found = CastTo<OrvanEngine::GameObject>(FindBundlePrefab(name), "OrvanEngine.GameObject");
    if (!found)
        return nullptr;
    Ref<OrvanEngine::GameObject> clone = OrvanEngine::Object::Instantiate<OrvanEngine::GameObject>(found);
    clone->set_name(found->get_name());
    return clone;
}

Ref<OrvanEngine::GameObject> AssetLoader::GetPrefab(std::string_view name)
{
    // Built-in resources get the name whole, folders included, while the bundle search reduces it
    // to the bare file name.
    if (!UseBundles)
        return OrvanEngine::Resources::Load<OrvanEngine::GameObject>(name);
    return CastTo<OrvanEngine::GameObject>(FindBundlePrefab(name), "OrvanEngine.GameObject");
}
} // namespace Game::Core
