/*
 * Forwards asset calls to engine functions, each reached through a function-local static
 * InternalCall that is built from a full signature string on first use and reused afterwards. The
 * string_view overloads of Load and LoadAll make a String and pass it to the overloads taking a
 * Ref. Results arrive as untyped script objects or arrays and are given their declared type here.
 * An asynchronous load keeps its path and type on the request, and reading the asset later runs an
 * ordinary Load with them.
 */
#include "ScriptApi/Resources.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
Ref<String> TextAsset::get_text() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.TextAsset::get_text()"};
    return ic(this);
}

Ref<Array<uint8_t>> TextAsset::get_bytes() const
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*)> ic{"OrvanEngine.TextAsset::get_bytes()"};
    Ref<ArrayBase> a = ic(this);
    // The call is declared with the untyped ArrayBase, so the element type is restored by an
    // unchecked cast that relies on the engine returning a byte array. A null result stays null
    // through the cast.
    return Ref<Array<uint8_t>>(static_cast<Array<uint8_t>*>(a.Get()));
}

Ref<Object> ResourceRequest::get_asset() const
{
    // Nothing is cached on the request: each read loads again by the stored path and type, which
    // LoadAsync must have filled in.
    return Resources::Load(m_Path, m_Type);
}

Ref<Object> Resources::Load(const Ref<String>& path, const Ref<Type>& type)
{
    static InternalCall<Ref<ScriptObject>(const String*, const ScriptObject*)> ic{"OrvanEngine.Resources::Load(System.String,System.Type)"};
    return detail::WrapperAs<Object>(ic(path.Get(), type.Get()));
}

Ref<Object> Resources::Load(std::string_view path, const Ref<Type>& type)
{
    return Load(String::New(path), type);
}

ObjectArray<Object> Resources::LoadAll(const Ref<String>& path, const Ref<Type>& type)
{
    static InternalCall<Ref<ArrayBase>(const String*, const ScriptObject*)> ic{"OrvanEngine.Resources::LoadAll(System.String,System.Type)"};
    return ObjectArray<Object>(ic(path.Get(), type.Get()));
}

ObjectArray<Object> Resources::LoadAll(std::string_view path, const Ref<Type>& type)
{
    return LoadAll(String::New(path), type);
}

Ref<ResourceRequest> Resources::LoadAsync(std::string_view path, const Ref<Type>& type)
{
    static InternalCall<Ref<ScriptObject>(const String*, const ScriptObject*)> ic{"OrvanEngine.Resources::LoadAsyncInternal(System.String,System.Type)"};
    // Held in a local because it is used twice, as the call's argument and then as the request's
    // m_Path.
    Ref<String> p = String::New(path);
    Ref<ResourceRequest> request(static_cast<ResourceRequest*>(ic(p.Get(), type.Get()).Get()));
    // A null request is returned as it is; otherwise both fields must be set before the caller can
    // reach get_asset.
    if (request)
    {
        request->m_Path = p;
        request->m_Type = type;
    }
    return request;
}

ObjectArray<Object> Resources::FindObjectsOfTypeAll(const Ref<Type>& type)
{
    static InternalCall<Ref<ArrayBase>(const ScriptObject*)> ic{"OrvanEngine.Resources::FindObjectsOfTypeAll(System.Type)"};
    return ObjectArray<Object>(ic(type.Get()));
}

Ref<Object> Resources::GetBuiltinResource(const Ref<Type>& type, std::string_view path)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const String*)> ic{"OrvanEngine.Resources::GetBuiltinResource(System.Type,System.String)"};
    // The engine function takes the type first and the path second, the reverse of Load. The
    // temporary String lives until the end of the full expression, so its raw pointer outlasts the
    // call.
    return detail::WrapperAs<Object>(ic(type.Get(), String::New(path).Get()));
}

void Resources::UnloadAsset(const Ref<Object>& asset)
{
    static InternalCall<void(const ScriptObject*)> ic{"OrvanEngine.Resources::UnloadAsset(OrvanEngine.Object)"};
    ic(asset.Get());
}

Ref<AsyncOperation> Resources::UnloadUnusedAssets()
{
    static InternalCall<Ref<ScriptObject>()> ic{"OrvanEngine.Resources::UnloadUnusedAssets()"};
    return Ref<AsyncOperation>(static_cast<AsyncOperation*>(ic().Get()));
}
} // namespace OrvanEngine
