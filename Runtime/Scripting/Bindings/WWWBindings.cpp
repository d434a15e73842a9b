// The script download's handle holds one reference of the engine download; a
// disposed one (handle 0) refuses every accessor with the disposed error.
#include "Runtime/Scripting/Bindings/WWWBindings.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Network/WWWCached.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/WWW.h"

namespace oe = OrvanEngine;

namespace
{
// Ties a script download to the engine download whose address it keeps in m_Ptr. InitWWW and the
// cached constructor call store a download there, the accessors reach it through DownloadOf, and
// DestroyWWW clears the field and gives the reference back. The calls that hand out content look
// at the download first: a cached one yields nothing but its asset bundle, and the security policy
// decides whether bytes or pixels may be read by the script.
const char kDisposed[] = "WWW class has already been disposed.";
// Logged, not raised: the bytes and texture calls print this and return null.
const char kCachedData[] = "WWWCached data can only be accessed using the assetBundle property!";

::WWW& DownloadOf(const oe::ScriptObject* self)
{
    const OrvanEngine::WWW* script = static_cast<const OrvanEngine::WWW*>(oe::ScriptingRequireNonNull(self));
    // Tested before the cast below, which would otherwise form a reference from address zero.
    if (script->m_Ptr == 0)
        oe::RaiseNullException("%s", kDisposed);
    return *reinterpret_cast<::WWW*>(script->m_Ptr);
}

// Takes over the reference the caller holds on the download and adds none of its own; DestroyWWW
// or a later store releases it.
void StoreDownload(oe::ScriptObject* self, ::WWW* download)
{
    OrvanEngine::WWW* script = static_cast<OrvanEngine::WWW*>(oe::ScriptingRequireNonNull(self));
    // A handle that already holds a download gives it up first.
    if (script->m_Ptr != 0)
        reinterpret_cast<::WWW*>(script->m_Ptr)->Release(false);
    script->m_Ptr = reinterpret_cast<intptr_t>(download);
}

void WWW_InitWWW(oe::ScriptObject* self, const oe::String* url, const oe::ArrayBase* postData, const oe::ArrayBase* headers)
{
    WWWHeaderMap map;
    if (headers)
    {
        // Entries are read two at a time: for A, 1, B, 2, C the loop runs at 0 and 2 and stops at
        // 4, since 5 is not below 5. An empty list leaves the map empty, as a null one does.
        const oe::Array<oe::Ref<oe::String>>* list = static_cast<const oe::Array<oe::Ref<oe::String>>*>(headers);
        // Pairs of name and value; a trailing name without a value is dropped, a later name wins.
        for (int32_t i = 0; i + 1 < list->Length(); i += 2)
            map[binding::UTF8((*list)[i].Get())] = binding::UTF8((*list)[i + 1].Get());
    }
    const void* body = postData ? postData->Data() : nullptr;
    // A length of -1 tells the engine there is no post data at all, which differs from an empty
    // array, whose length is 0.
    const int64_t length = postData ? int64_t(postData->Length()) : -1;
    StoreDownload(self, ::WWW::Create(binding::UTF8(url), body, length, map));
}

void WWW_CreateCached(oe::ScriptObject* self, const oe::String* url, const OrvanEngine::Hash128* hash, uint32_t crc)
{
    ::Hash128 h;
    // Copies the 128 bits as 16 raw bytes. Without a hash, h stays as its constructor made it.
    if (hash)
        std::memcpy(h.hashData.bytes, hash, 16);
    StoreDownload(self, new WWWCached(binding::UTF8(url), h, crc));
}

void WWW_DestroyWWW(oe::ScriptObject* self, bool cancel)
{
    OrvanEngine::WWW* script = static_cast<OrvanEngine::WWW*>(oe::ScriptingRequireNonNull(self));
    ::WWW* download = reinterpret_cast<::WWW*>(script->m_Ptr);
    // Cleared before the release so that the script object is not left pointing at a download it
    // no longer holds. A second call finds 0 and does nothing.
    script->m_Ptr = 0;
    if (download)
        download->Release(cancel);
}

bool WWW_IsDone(const oe::ScriptObject* self) { return DownloadOf(self).IsDone(); }
float WWW_Progress(const oe::ScriptObject* self) { return DownloadOf(self).GetProgress(); }
oe::Ref<oe::String> WWW_Url(const oe::ScriptObject* self) { return oe::String::New(DownloadOf(self).GetUrl()); }

oe::Ref<oe::String> WWW_Error(const oe::ScriptObject* self)
{
    std::string error;
    // No error gives a null string, so scripts can tell it from an error with empty text.
    return DownloadOf(self).GetError(&error) ? oe::String::New(error) : nullptr;
}

oe::Ref<oe::String> WWW_ResponseHeaders(const oe::ScriptObject* self) { return oe::String::New(DownloadOf(self).GetResponseHeaders()); }

oe::Ref<oe::Array<uint8_t>> WWW_Bytes(const oe::ScriptObject* self)
{
    ::WWW& www = DownloadOf(self);
    // The order of the checks matters: the kind comes first, then the policy, then whether there
    // is anything to copy.
    if (www.GetKind() == kWWWKindCached)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    // Any policy value but 1 raises, even while the download is still running.
    if (www.GetSecurityPolicy() != 1)
        oe::RaiseSecurityException("No valid crossdomain policy available to allow access");
    // Still running without an error gives an empty array, not null. A failed download goes on and
    // returns whatever CopyData has.
    if (!www.GetError(nullptr) && !www.IsDone())
        return oe::New<oe::Array<uint8_t>>(0);
    const std::vector<uint8_t> data = www.CopyData();
    oe::Ref<oe::Array<uint8_t>> out = oe::New<oe::Array<uint8_t>>(static_cast<int32_t>(data.size()));
    // An empty vector may have a null data pointer, so the copy is skipped for it.
    if (!data.empty())
        std::memcpy(out->begin(), data.data(), data.size());
    return out;
}

oe::Ref<oe::ScriptObject> WWW_GetTexture(const oe::ScriptObject* self, bool markNonReadable)
{
    ::WWW& www = DownloadOf(self);
    if (www.GetKind() == kWWWKindCached)
    {
        ErrorString(kCachedData);
        return nullptr;
    }
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture)
        return nullptr;
    // An unfinished download still yields a texture, loaded from no bytes; markNonReadable is not
    // applied to it.
    if (!www.IsDone())
        LoadImageIntoTexture(*texture, nullptr, 0, false, false);
    else
    {
        const std::vector<uint8_t> data = www.CopyData();
        LoadImageIntoTexture(*texture, data.data(), data.size(), false, markNonReadable);
        // A picture the site did not allow: neither it nor the screen may be read back from now on.
        if (www.GetSecurityPolicy() != 1)
        {
            // Where the bytes call raises for the same policy, the picture is still handed over,
            // but its pixels are closed to scripts.
            texture->SetReadAllowed(false);
            SetScreenReadAllowed(false);
        }
    }
    return GetScriptingObjectFor(texture);
}

oe::Ref<oe::ScriptObject> WWW_AssetBundle(const oe::ScriptObject* self)
{
    // Takes both ordinary and cached downloads, so there is no check of the kind here. No bundle
    // gives null.
    AssetBundle* bundle = GetAssetBundleFromDownload(DownloadOf(self));
    return bundle ? GetScriptingObjectFor(bundle) : nullptr;
}
} // namespace

void RegisterWWWBindings()
{
    oe::RegisterInternalCall("OrvanEngine.WWW::InitWWW", &WWW_InitWWW);
    // The cached form has its own entry because the hash comes by pointer.
    oe::RegisterInternalCall("OrvanEngine.WWW::INTERNAL_CALL_WWW", &WWW_CreateCached);
    oe::RegisterInternalCall("OrvanEngine.WWW::DestroyWWW", &WWW_DestroyWWW);
    oe::RegisterInternalCall("OrvanEngine.WWW::get_isDone", &WWW_IsDone);
    oe::RegisterInternalCall("OrvanEngine.WWW::get_progress", &WWW_Progress);
    oe::RegisterInternalCall("OrvanEngine.WWW::get_url", &WWW_Url);
    oe::RegisterInternalCall("OrvanEngine.WWW::get_error", &WWW_Error);
    oe::RegisterInternalCall("OrvanEngine.WWW::get_responseHeadersString", &WWW_ResponseHeaders);
    oe::RegisterInternalCall("OrvanEngine.WWW::get_bytes", &WWW_Bytes);
    oe::RegisterInternalCall("OrvanEngine.WWW::GetTexture", &WWW_GetTexture);
    oe::RegisterInternalCall("OrvanEngine.WWW::get_assetBundle", &WWW_AssetBundle);
}
