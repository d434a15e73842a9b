/*
 * Loads assets by path and either checks them or copies them. LoadChecked passes what the engine
 * returns to Check, which filters out the refused class and reports a missing asset. The two
 * LoadInstance forms bypass Check, so the refused class is not tested there; they load,
 * instantiate, and put the source's name on the copy.
 */
#include "Game/Generic/ResourceUtil.h"

#include "Game/Base/GameLog.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
// Begins with the quote that closes the path: for the path a/b the message ends in 'a/b' is not in
// the resources.
constexpr const char* kMissingSuffix = "' is not in the resources.";
std::string Quoted(std::string_view prefix, std::string_view path, std::string_view suffix)
{
    return std::string(prefix) + std::string(path) + std::string(suffix);
}
} // namespace

// Returns the static itself by reference, so an assignment through the result changes what Check
// refuses from then on. The class lookup runs once, at the first call.
const OrvanEngine::ScriptClass*& ResourceUtil::RefusedClass()
{
    static const OrvanEngine::ScriptClass* refused =
        OrvanEngine::FindClassInImage(OrvanEngine::FindScriptImage(OrvanEngine::kEngineImageName), "OrvanEngine", "MonoScript");
    return refused;
}

OrvanEngine::Ref<OrvanEngine::Object> ResourceUtil::Check(const OrvanEngine::Ref<OrvanEngine::Object>& asset, std::string_view path, bool warnOnly)
{
    const bool playing = OrvanEngine::Application::get_isPlaying();
    // The order of the tests matters: the asset is known to be present before its class is read,
    // and a null refused class ends the test before any comparison.
    if (asset && playing && RefusedClass() && asset->GetScriptClass() &&
        (asset->GetScriptClass() == RefusedClass() || OrvanEngine::ScriptClassIsSubclassOf(asset->GetScriptClass(), RefusedClass())))
    {
        LogError(Quoted("The resource '", path, "' is of a class the game does not load while playing."));
        return nullptr;
    }
    if (asset)
        return asset;
    if (playing)
    {
        const std::string text = Quoted("The resource '", path, kMissingSuffix);
        if (warnOnly)
            LogWarning(text);
        else
            LogError(text);
    }
    return nullptr;
}

OrvanEngine::Ref<OrvanEngine::Object> ResourceUtil::LoadChecked(std::string_view path, bool warnOnly)
{
    return Check(OrvanEngine::Resources::Load(path), path, warnOnly);
}

OrvanEngine::Ref<OrvanEngine::Object> ResourceUtil::LoadInstance(std::string_view path)
{
    OrvanEngine::Ref<OrvanEngine::Object> asset = OrvanEngine::Resources::Load(path);
    if (!asset)
    {
        // Logged whether or not the game is playing, unlike the missing-asset message of Check.
        LogError(Quoted("No copy made: the resource '", path, kMissingSuffix));
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::String> name = asset->get_name();
    OrvanEngine::Ref<OrvanEngine::Object> copy = OrvanEngine::Object::Instantiate(asset);
    copy->set_name(name);
    return copy;
}

OrvanEngine::Ref<OrvanEngine::GameObject> ResourceUtil::LoadInstanceAt(std::string_view path, const OrvanEngine::Vector3& position, const OrvanEngine::Quaternion& rotation)
{
    OrvanEngine::Ref<OrvanEngine::Object> asset = OrvanEngine::Resources::Load(path);
    if (!asset)
    {
        LogError(Quoted("No placed copy made: the resource '", path, kMissingSuffix));
        return nullptr;
    }
    // An asset of another type raises the invalid-cast error here, before any copy has been made.
    OrvanEngine::Ref<OrvanEngine::GameObject> prefab = CastTo<OrvanEngine::GameObject>(asset, "OrvanEngine.GameObject");
    OrvanEngine::Ref<OrvanEngine::String> name = prefab->get_name();
    OrvanEngine::Ref<OrvanEngine::GameObject> copy =
        CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab, position, rotation), "OrvanEngine.GameObject");
    copy->set_name(name);
    return copy;
}
} // namespace Game
