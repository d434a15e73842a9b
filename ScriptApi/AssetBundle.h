#pragma once
// OrvanEngine.AssetBundle: content shipped as bundles, loaded from a file or
// from bytes in memory, synchronously or as a request that a coroutine yields.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/TypeOf.h"

namespace OrvanEngine
{
class AssetBundle;

// The request of an asynchronous bundle load; assetBundle is null until it is done (or when it failed).
class AssetBundleCreateRequest final : public AsyncOperation
{
public:
    Ref<AssetBundle> get_assetBundle() const;
    uint32_t get_compatibilityChecks() const;
    void set_compatibilityChecks(uint32_t checks);
};

// The request of an asynchronous asset load from a bundle: asset is the first asset
// it loaded (null until done, or when none matched), allAssets every one.
class AssetBundleRequest final : public AsyncOperation
{
public:
    Ref<Object> get_asset() const;
    ObjectArray<Object> get_allAssets() const;
};

class AssetBundle final : public Object
{
public:
    // Null when the file is not a bundle that can be loaded (the reason is logged).
    static Ref<AssetBundle> LoadFromFile(std::string_view path, uint32_t crc = 0, uint64_t offset = 0);
    static Ref<AssetBundleCreateRequest> LoadFromFileAsync(std::string_view path, uint32_t crc = 0, uint64_t offset = 0);
    static Ref<AssetBundle> LoadFromMemory(const Ref<Array<uint8_t>>& binary, uint32_t crc = 0);
    static Ref<AssetBundleCreateRequest> LoadFromMemoryAsync(const Ref<Array<uint8_t>>& binary, uint32_t crc = 0);

    // Every asset of the bundle whose class derives from the type (a null type raises ArgumentNullException).
    ObjectArray<Object> LoadAllAssets(const Ref<Type>& type);
    template <class T>
    ObjectArray<T> LoadAllAssets()
    {
        return ObjectArray<T>::Convert(LoadAllAssets(TypeOf<T>()).GetArray());
    }
    // The assets under a name (a path, a file name with or without extension) that are of the type.
    ObjectArray<Object> LoadAssetWithSubAssets(std::string_view name, const Ref<Type>& type);
    template <class T>
    ObjectArray<T> LoadAssetWithSubAssets(std::string_view name)
    {
        return ObjectArray<T>(LoadAssetWithSubAssets(name, TypeOf<T>()).GetArray());
    }
    // Frees the bundle; with unloadAllLoadedObjects also every object loaded from it.
    void Unload(bool unloadAllLoadedObjects);
};
} // namespace OrvanEngine
