#pragma once
// Loading of assets from the build's resource folders, with missing-asset
// messages and a refused asset class while playing, and copies that keep their
// source's name (the engine gives a copy the source's name and a clone suffix).
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/TypeName.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct ResourceUtil
{
    // The class never handed out by the checked load while playing (and its
    // subclasses): the engine's script asset, by default. None: nothing refused.
    static const OrvanEngine::ScriptClass*& RefusedClass();

    // The asset at the path, checked: a refused one while playing gives an error
    // and null; a missing one gives null, with a warning (warnOnly) or an error
    // while playing and no message otherwise.
    static OrvanEngine::Ref<OrvanEngine::Object> LoadChecked(std::string_view path, bool warnOnly);
    template <class T>
    static OrvanEngine::Ref<T> Load(std::string_view path, bool warnOnly)
    {
        OrvanEngine::Ref<OrvanEngine::Object> asset = OrvanEngine::Resources::Load(path, OrvanEngine::TypeOf<T>());
        return CastTo<T>(Check(asset, path, warnOnly), TypeNameOf<T>());
    }
    // The engine's load of any type, without checks or messages.
    static OrvanEngine::Ref<OrvanEngine::Object> LoadAny(std::string_view path) { return OrvanEngine::Resources::Load(path); }
    // Whether an asset of any type is at the path.
    static bool Exists(std::string_view path) { return static_cast<bool>(LoadAny(path)); }
    // Whether the asset at the path is of exactly that class (a subclass does not count).
    static bool ExistsOfType(std::string_view path, const OrvanEngine::ScriptClass* type)
    {
        OrvanEngine::Ref<OrvanEngine::Object> asset = LoadAny(path);
        return asset && asset->GetScriptClass() == type;
    }
    // Every asset of any type in the resource folder.
    static std::vector<OrvanEngine::Ref<OrvanEngine::Object>> LoadAll(std::string_view folder) { return LoadAll<OrvanEngine::Object>(folder); }
    // The engine's typed load, without checks or messages.
    template <class T>
    static OrvanEngine::Ref<T> LoadRaw(std::string_view path) { return OrvanEngine::Resources::Load<T>(path); }
    // A named copy of the asset at the path; a missing asset logs an error and gives null.
    static OrvanEngine::Ref<OrvanEngine::Object> LoadInstance(std::string_view path);
    // As LoadInstance, a game object placed at the position with the rotation.
    static OrvanEngine::Ref<OrvanEngine::GameObject> LoadInstanceAt(std::string_view path, const OrvanEngine::Vector3& position, const OrvanEngine::Quaternion& rotation);
    template <class T>
    static OrvanEngine::Ref<T> LoadCopy(std::string_view path) { return CastTo<T>(LoadInstance(path), TypeNameOf<T>()); }
    // Every asset of the type under the folder, in path order (none: empty).
    template <class T>
    static std::vector<OrvanEngine::Ref<T>> LoadAll(std::string_view folder)
    {
        std::vector<OrvanEngine::Ref<T>> out;
        OrvanEngine::ObjectArray<OrvanEngine::Object> all = OrvanEngine::Resources::LoadAll(folder, OrvanEngine::TypeOf<T>());
        if (all.IsNullReference())
            return out;
        for (const OrvanEngine::Ref<OrvanEngine::Object>& o : all)
            out.push_back(CastTo<T>(o, TypeNameOf<T>()));
        return out;
    }

    // A null source is the argument error of the engine's instantiate.
    template <class T>
    static OrvanEngine::Ref<T> InstantiateKeepName(const OrvanEngine::Ref<T>& source)
    {
        return InstantiateKeepNameAs<T>(OrvanEngine::Ref<OrvanEngine::Object>(source.Get()));
    }
    // The copy as a T (another type: the invalid-cast error).
    template <class T>
    static OrvanEngine::Ref<T> InstantiateKeepNameAs(const OrvanEngine::Ref<OrvanEngine::Object>& source)
    {
        OrvanEngine::Ref<OrvanEngine::Object> copy = OrvanEngine::Object::Instantiate(source);
        OrvanEngine::Ref<T> typed = CastTo<T>(copy, TypeNameOf<T>());
        if (typed)
            typed->set_name(source->get_name());
        return typed;
    }

private:
    static OrvanEngine::Ref<OrvanEngine::Object> Check(const OrvanEngine::Ref<OrvanEngine::Object>& asset, std::string_view path, bool warnOnly);
};
} // namespace Game
