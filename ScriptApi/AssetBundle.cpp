/*
 * Wraps the engine's bundle loading: the static loaders return either a bundle at once or a
 * request object that gives access to it later. Requests identify themselves to the engine by
 * their stored m_Ptr, while a bundle passes itself as a script object. Results arrive as untyped
 * references or arrays and are given their C++ type here, so the type in each wrapper has to agree
 * with what the engine entry returns.
 */
#include "ScriptApi/AssetBundle.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
Ref<AssetBundle> AssetBundleCreateRequest::get_assetBundle() const
{
    static InternalCall<Ref<ScriptObject>(intptr_t)> ic{"OrvanEngine.AssetBundleCreateRequest::get_assetBundle(System.IntPtr)"};
    Ref<ScriptObject> o = ic(m_Ptr);
    // The downcast is not checked at run time. A null pointer stays null through static_cast, so a
    // load that is unfinished or failed still reads as a null reference.
    return Ref<AssetBundle>(static_cast<AssetBundle*>(o.Get()));
}

uint32_t AssetBundleCreateRequest::get_compatibilityChecks() const
{
    static InternalCall<uint32_t(intptr_t)> ic{"OrvanEngine.AssetBundleCreateRequest::get_compatibilityChecks(System.IntPtr)"};
    return ic(m_Ptr);
}

void AssetBundleCreateRequest::set_compatibilityChecks(uint32_t checks)
{
    static InternalCall<void(intptr_t, uint32_t)> ic{"OrvanEngine.AssetBundleCreateRequest::set_compatibilityChecks(System.IntPtr,System.UInt32)"};
    ic(m_Ptr, checks);
}

Ref<Object> AssetBundleRequest::get_asset() const
{
    static InternalCall<Ref<ScriptObject>(intptr_t)> ic{"OrvanEngine.AssetBundleRequest::get_asset(System.IntPtr)"};
    // Goes through WrapperAs instead of a plain static_cast, since the asset can be of many
    // classes derived from Object.
    return detail::WrapperAs<Object>(ic(m_Ptr));
}

ObjectArray<Object> AssetBundleRequest::get_allAssets() const
{
    static InternalCall<Ref<ArrayBase>(intptr_t)> ic{"OrvanEngine.AssetBundleRequest::get_allAssets(System.IntPtr)"};
    return ObjectArray<Object>(ic(m_Ptr));
}

Ref<AssetBundle> AssetBundle::LoadFromFile(std::string_view path, uint32_t crc, uint64_t offset)
{
    // The template's parameter types must follow the signature text in order: string pointer,
    // 32-bit checksum, 64-bit offset.
    static InternalCall<Ref<ScriptObject>(const String*, uint32_t, uint64_t)> ic{
        "OrvanEngine.AssetBundle::LoadFromFile(System.String,System.UInt32,System.UInt64)"};
    Ref<ScriptObject> o = ic(String::New(path).Get(), crc, offset);
    return Ref<AssetBundle>(static_cast<AssetBundle*>(o.Get()));
}

Ref<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string_view path, uint32_t crc, uint64_t offset)
{
    // The asynchronous entry carries an _Internal suffix that the synchronous file load lacks, so
    // its name cannot be derived from the method name.
    static InternalCall<Ref<ScriptObject>(const String*, uint32_t, uint64_t)> ic{
        "OrvanEngine.AssetBundle::LoadFromFileAsync_Internal(System.String,System.UInt32,System.UInt64)"};
    Ref<ScriptObject> o = ic(String::New(path).Get(), crc, offset);
    return Ref<AssetBundleCreateRequest>(static_cast<AssetBundleCreateRequest*>(o.Get()));
}

Ref<AssetBundle> AssetBundle::LoadFromMemory(const Ref<Array<uint8_t>>& binary, uint32_t crc)
{
    static InternalCall<Ref<ScriptObject>(const ArrayBase*, uint32_t)> ic{"OrvanEngine.AssetBundle::LoadFromMemory_Internal(System.Byte[],System.UInt32)"};
    Ref<ScriptObject> o = ic(binary.Get(), crc);
    return Ref<AssetBundle>(static_cast<AssetBundle*>(o.Get()));
}

Ref<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(const Ref<Array<uint8_t>>& binary, uint32_t crc)
{
    // The byte array is passed as its ArrayBase pointer, without a copy made here.
    static InternalCall<Ref<ScriptObject>(const ArrayBase*, uint32_t)> ic{
        "OrvanEngine.AssetBundle::LoadFromMemoryAsync_Internal(System.Byte[],System.UInt32)"};
    Ref<ScriptObject> o = ic(binary.Get(), crc);
    return Ref<AssetBundleCreateRequest>(static_cast<AssetBundleCreateRequest*>(o.Get()));
}

ObjectArray<Object> AssetBundle::LoadAssetWithSubAssets(std::string_view name, const Ref<Type>& type)
{
    // The bundle itself is the first argument although the signature text does not list it;
    // instance calls put the object before the named parameters.
    static InternalCall<Ref<ArrayBase>(const ScriptObject*, const String*, const ScriptObject*)> ic{
        "OrvanEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)"};
    return ObjectArray<Object>(ic(this, String::New(name).Get(), type.Get()));
}

ObjectArray<Object> AssetBundle::LoadAllAssets(const Ref<Type>& type)
{
    // Tested here because LoadAssetWithSubAssets passes the type on without a check of its own.
    if (type.IsNullReference())
        RaiseArgumentNullException("type");
    return LoadAssetWithSubAssets("", type);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.AssetBundle::Unload(System.Boolean)"};
    ic(this, unloadAllLoadedObjects);
}
} // namespace OrvanEngine
