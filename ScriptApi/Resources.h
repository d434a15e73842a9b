#pragma once
// OrvanEngine.Resources: assets of the build's resource folders by path, the
// engine's built-in resources by name, and the unloading of unused assets;
// OrvanEngine.TextAsset and OrvanEngine.ResourceRequest.
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/TypedLookups.h"

namespace OrvanEngine
{
class TextAsset : public Object
{
public:
    Ref<String> get_text() const;
    Ref<Array<uint8_t>> get_bytes() const;
    Ref<String> ToString() const { return get_text(); }
};

// The asynchronous form of Resources.Load: done once the asset is in memory.
class ResourceRequest : public AsyncOperation
{
public:
    Ref<String> m_Path;
    Ref<Type> m_Type;
    Ref<Object> get_asset() const;
};

class Resources final : public ScriptObject
{
public:
    // The first asset stored under the path (any case, '\' or '/') of the type
    // or, for a game object, its first component of the type; null when none.
    static Ref<Object> Load(std::string_view path, const Ref<Type>& type);
    static Ref<Object> Load(std::string_view path) { return Load(path, TypeOf<Object>()); }
    template <class T>
    static Ref<T> Load(std::string_view path) { return detail::StrictCast<T>(Load(path, TypeOf<T>())); }
    // Every asset under the folder, in path order.
    static ObjectArray<Object> LoadAll(std::string_view path, const Ref<Type>& type);
    static ObjectArray<Object> LoadAll(std::string_view path) { return LoadAll(path, TypeOf<Object>()); }
    template <class T>
    static ObjectArray<T> LoadAll(std::string_view path) { return ObjectArray<T>::Convert(LoadAll(path, TypeOf<T>()).GetArray()); }
    static Ref<ResourceRequest> LoadAsync(std::string_view path, const Ref<Type>& type);
    static Ref<ResourceRequest> LoadAsync(std::string_view path) { return LoadAsync(path, TypeOf<Object>()); }
    template <class T>
    static Ref<ResourceRequest> LoadAsync(std::string_view path) { return LoadAsync(path, TypeOf<T>()); }
    static ObjectArray<Object> FindObjectsOfTypeAll(const Ref<Type>& type);
    static Ref<Object> GetBuiltinResource(const Ref<Type>& type, std::string_view path);
    template <class T>
    static Ref<T> GetBuiltinResource(std::string_view path) { return detail::StrictCast<T>(GetBuiltinResource(TypeOf<T>(), path)); }
    static void UnloadAsset(const Ref<Object>& asset);
    static Ref<AsyncOperation> UnloadUnusedAssets();

    // The untyped calls as the engine sees them (a null path or type raises).
    static Ref<Object> Load(const Ref<String>& path, const Ref<Type>& type);
    static ObjectArray<Object> LoadAll(const Ref<String>& path, const Ref<Type>& type);
};
} // namespace OrvanEngine
