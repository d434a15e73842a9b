// The script request holds one reference of the engine request, a script handler
// one reference of its engine handler; the engine handler knows its script object
// through a weak handle (a strong one would keep the pair alive for good unless
// script code disposed it).
#include "Runtime/Scripting/Bindings/WebRequestBindings.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/WebRequest/OrvanWebRequest.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "ScriptApi/OrvanWebRequest.h"

namespace oe = OrvanEngine;
namespace sn = OrvanEngine::Networking;

namespace webbinding
{
// Connects script web requests and their upload and download handlers to the engine objects whose
// addresses they keep in m_Ptr. A script creates a request, sets it up, attaches handlers and
// begins it; setters go through ModifiableRequestOf and raise once it has been sent, while readers
// go through RequestOf and work before and after. Handlers are bound both ways: the script object
// holds the engine handler, and the engine handler finds its script object by handle, which is how
// a request gives back the object a script attached. Destroying clears m_Ptr first, so later calls
// raise an error instead of reaching a released object.
const char kRequestDestroyed[] = "OrvanWebRequest has already been destroyed";

// Checks for a null self but not for an empty m_Ptr, which makes it fit for creating and
// destroying, where 0 is a normal value. The const_cast lets readers and writers share it.
sn::OrvanWebRequest& ScriptRequest(const oe::ScriptObject* self)
{
    if (!self)
        oe::RaiseNullException("%s", kRequestDestroyed);
    return *const_cast<sn::OrvanWebRequest*>(static_cast<const sn::OrvanWebRequest*>(self));
}

::OrvanWebRequest& RequestOf(const oe::ScriptObject* self)
{
    sn::OrvanWebRequest& s = ScriptRequest(self);
    // A request that was destroyed, or whose creation failed, has 0 here and gets the same error
    // as a null one.
    if (s.m_Ptr == 0)
        oe::RaiseNullException("%s", kRequestDestroyed);
    return *reinterpret_cast<::OrvanWebRequest*>(s.m_Ptr);
}

// The setters that may only run before the request is sent.
::OrvanWebRequest& ModifiableRequestOf(const oe::ScriptObject* self, const char* sentMessage)
{
    ::OrvanWebRequest& r = RequestOf(self);
    // Comes after RequestOf, so a destroyed request is reported as destroyed and not as already
    // sent.
    if (!r.IsModifiable())
        oe::RaiseInvalidOperationException("%s", sentMessage);
    return r;
}

// Serves upload and download handlers alike; the caller supplies the engine type, the script type
// and the error text. Nothing here checks which kind of handler the script object really holds, so
// a caller that needs a subclass has to test for it.
template <class Native, class Script>
Native* HandlerOf(const oe::ScriptObject* self, const char* destroyed)
{
    const Script* s = static_cast<const Script*>(self);
    if (!s || s->m_Ptr == 0)
        oe::RaiseNullException("%s", destroyed);
    // StoreHandler saved the address as a WebHandlerBase pointer and it is read back here as
    // Native without adjustment. That holds as long as the base sits at the very start of Native.
    return reinterpret_cast<Native*>(s->m_Ptr);
}

// Binds handler and script object; a handler already bound forgets its old one.
void AttachScriptObject(WebHandlerBase* handler, oe::ScriptObject* object)
{
    // The old handle is freed before a new one is made, so a handler has at most one at a time; 0
    // stands for none.
    if (handler->GetScriptHandle())
    {
        oe::ScriptHandleFree(handler->GetScriptHandle());
        handler->SetScriptHandle(0);
    }
    // The true asks for the weak kind of handle. With a null object the function just unbinds,
    // which is what DestroyHandler needs.
    if (object)
        handler->SetScriptHandle(oe::ScriptHandleNew(object, true));
}

// The script object takes over the reference a newly made handler starts with, so the callers
// below pass the result of new and do not release it.
template <class Script>
void StoreHandler(oe::ScriptObject* self, WebHandlerBase* handler)
{
    Script* s = static_cast<Script*>(oe::ScriptingRequireNonNull(self));
    s->m_Ptr = reinterpret_cast<intptr_t>(handler);
    // Completes the link in the other direction, so that ScriptObjectOf can later find this script
    // object from the engine handler.
    AttachScriptObject(handler, s);
}

template <class Script, class Native>
void DestroyHandler(oe::ScriptObject* self)
{
    Script* s = static_cast<Script*>(self);
    // Null and already destroyed handlers are passed over quietly, so destroying twice does no
    // harm, unlike the accessors, which raise.
    if (!s || s->m_Ptr == 0)
        return;
    Native* h = reinterpret_cast<Native*>(s->m_Ptr);
    s->m_Ptr = 0;
    // Must come before the release, which may free the handler. If something else still holds it,
    // it lives on without a script object, and ScriptObjectOf then raises for it.
    AttachScriptObject(h, nullptr);
    h->Release();
}

// Copies the received bytes into a new script array. The result is an empty array, not null, when
// the handler has no data.
oe::Ref<oe::Array<uint8_t>> CopyData(const DownloadHandler& h)
{
    const uint64_t n = h.GetDataLength();
    const void* p = h.GetDataPointer();
    // The pointer decides the size: without one the array gets length 0 whatever the handler
    // reports as its length.
    oe::Ref<oe::Array<uint8_t>> out = oe::New<oe::Array<uint8_t>>(p ? static_cast<int32_t>(n) : 0);
    if (p && n)
        std::memcpy(out->begin(), p, size_t(n));
    return out;
}

// Has three outcomes: no handler gives null, a handler with a living script object gives that
// object, and a handler whose script object is gone raises the error.
oe::Ref<oe::ScriptObject> ScriptObjectOf(WebHandlerBase* h, const char* destroyed)
{
    if (!h)
        return nullptr;
    // The target is held by a Ref from here on, so it cannot be collected between the test and the
    // return. A weak handle yields null once its object has been collected.
    oe::Ref<oe::ScriptObject> target = h->GetScriptHandle() ? oe::ScriptHandleGetTarget(h->GetScriptHandle()) : nullptr;
    if (!target)
        oe::RaiseNullException("%s", destroyed);
    return target;
}

// ------------------------------------------------------------------ request

void Request_InternalCreate(oe::ScriptObject* self)
{
    // Uses ScriptRequest and not RequestOf, since m_Ptr has no request in it yet.
    sn::OrvanWebRequest& s = ScriptRequest(self);
    ::OrvanWebRequest* r = ::OrvanWebRequest::Create();
    // Failure is logged and not raised here. With m_Ptr still 0, the next accessor raises the
    // destroyed error.
    if (!r)
    {
        ErrorString("Unable to initialize OrvanWebRequest");
        return;
    }
    s.m_Ptr = reinterpret_cast<intptr_t>(r);
}

void Request_InternalDestroy(oe::ScriptObject* self)
{
    // ScriptRequest again, because RequestOf would raise on a second destroy; this way the call
    // returns quietly when m_Ptr is 0. A null self still raises.
    sn::OrvanWebRequest& s = ScriptRequest(self);
    ::OrvanWebRequest* r = reinterpret_cast<::OrvanWebRequest*>(s.m_Ptr);
    if (!r)
        return;
    s.m_Ptr = 0;
    // Aborts the transfer before giving up the reference, as r may no longer exist after Release
    // and something else may be keeping the request alive.
    r->GetTransport().Abort();
    r->Release();
}

oe::Ref<oe::ScriptObject> Request_InternalBegin(oe::ScriptObject* self)
{
    ::OrvanWebRequest& r = ModifiableRequestOf(self, "OrvanWebRequest has already been sent; cannot begin sending the request again");
    OrvanWebRequestAsyncOperation* operation = new OrvanWebRequestAsyncOperation(&r);
    // Attached before Begin, so the request already has its operation when it starts.
    r.SetAsyncOperation(operation);
    const int32_t code = r.Begin();
    // Any code but 0 means the request did not start, and the setup is undone. The request lets go
    // of the operation before it is released, so it keeps no pointer to it.
    if (code != 0)
    {
        r.SetAsyncOperation(nullptr);
        operation->Release();
        // A code without a text would pass a null pointer to %s, so an empty string takes its
        // place.
        oe::RaiseInvalidOperationException("%s", GetWebErrorString(code) ? GetWebErrorString(code) : "");
    }
    // The script receives the operation as an object of the asyncOperation class.
    return WrapAsyncOperation(operation, GetCoreScriptingClasses().asyncOperation);
}

// Allowed in any state, so it does not ask whether the request is modifiable; a destroyed request
// still raises.
void Request_InternalAbort(oe::ScriptObject* self) { RequestOf(self).GetTransport().Abort(); }

void Request_InternalSetMethod(oe::ScriptObject* self, int32_t method)
{
    ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its request method can no longer be altered").SetMethod(method);
}

void Request_InternalSetCustomMethod(oe::ScriptObject* self, const oe::String* method)
{
    ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its request method can no longer be altered")
        .SetCustomMethod(binding::UTF8(method));
}

int32_t Request_InternalGetMethod(const oe::ScriptObject* self) { return RequestOf(self).GetMethod(); }
oe::Ref<oe::String> Request_InternalGetCustomMethod(const oe::ScriptObject* self) { return oe::String::New(RequestOf(self).GetCustomMethod()); }

int32_t Request_InternalGetError(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    // The code is reported for the failed state alone; otherwise the answer is 0, whatever the
    // request has stored.
    return r.GetState() == ::OrvanWebRequest::kStateFailed ? r.GetErrorCode() : 0;
}

oe::Ref<oe::String> Request_GetError(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    // Null means the request has not failed.
    if (r.GetState() != ::OrvanWebRequest::kStateFailed)
        return nullptr;
    const char* text = GetWebErrorString(r.GetErrorCode());
    // A failed request whose code has no text also gives null, so get_isError is the surer test
    // for failure.
    return text ? oe::String::New(text) : nullptr;
}

bool Request_GetUseHttpContinue(const oe::ScriptObject* self) { return RequestOf(self).GetUseHttpContinue(); }
void Request_SetUseHttpContinue(oe::ScriptObject* self, bool value)
{
    ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its 100-Continue setting cannot be altered").SetUseHttpContinue(value);
}

oe::Ref<oe::String> Request_InternalGetUrl(const oe::ScriptObject* self) { return oe::String::New(RequestOf(self).GetUrl()); }
void Request_InternalSetUrl(oe::ScriptObject* self, const oe::String* url)
{
    ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its URL cannot be altered").SetUrl(binding::UTF8(url));
}

int64_t Request_GetResponseCode(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    // Reads -1 until the request is done, so a script can tell a missing answer from a status
    // code.
    return r.IsDone() ? r.GetLatestStatusCode() : -1;
}

// Gives -1 before sending, the handler's own figure while transmitting, and 1 in any other state.
// A failed request therefore also reads 1: the value tells that the transfer is over, not that it
// succeeded.
float Request_GetUploadProgress(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    // Read once, so both tests below judge the same state even if the request moves on in between.
    const int32_t state = r.GetState();
    if (state == ::OrvanWebRequest::kStateCreated)
        return -1.0f;
    if (state != ::OrvanWebRequest::kStateTransmitting)
        return 1.0f;
    // Sending without an upload handler reads 0 until the state changes, then jumps to 1.
    return r.GetUploadHandler() ? r.GetUploadHandler()->GetProgress() : 0.0f;
}

// Follows the same steps as the upload figure, from -1 to 1, but asks the download handler while
// transmitting.
float Request_GetDownloadProgress(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    const int32_t state = r.GetState();
    if (state == ::OrvanWebRequest::kStateCreated)
        return -1.0f;
    if (state != ::OrvanWebRequest::kStateTransmitting)
        return 1.0f;
    return r.GetDownloadHandler() ? r.GetDownloadHandler()->GetProgress() : 0.0f;
}

bool Request_GetIsModifiable(const oe::ScriptObject* self) { return RequestOf(self).IsModifiable(); }
bool Request_GetIsDone(const oe::ScriptObject* self) { return RequestOf(self).IsDone(); }
bool Request_GetIsError(const oe::ScriptObject* self) { return RequestOf(self).GetState() == ::OrvanWebRequest::kStateFailed; }

uint64_t Request_GetUploadedBytes(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    // A request without a handler counts 0 bytes; the state is not looked at.
    return r.GetUploadHandler() ? r.GetUploadHandler()->GetBytesRead() : 0;
}

uint64_t Request_GetDownloadedBytes(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    return r.GetDownloadHandler() ? r.GetDownloadHandler()->GetReceivedBytes() : 0;
}

// The limit is kept by the transport, not by the request, so reader and setter both reach through
// GetTransport.
uint64_t Request_GetMaximumBodyLength(const oe::ScriptObject* self) { return RequestOf(self).GetTransport().GetMaximumBodyLength(); }
void Request_SetMaximumBodyLength(oe::ScriptObject* self, uint64_t bytes)
{
    ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its body limit cannot be altered").GetTransport().SetMaximumBodyLength(bytes);
}

int32_t Request_GetRedirectLimit(const oe::ScriptObject* self) { return RequestOf(self).GetRedirects().GetRedirectLimit(); }
// Refusals come in a fixed order: a request already sent, then a limit above the maximum, then
// whatever SetRedirectLimit itself turns down.
void Request_SetRedirectLimit(oe::ScriptObject* self, int32_t limit)
{
    ::OrvanWebRequest& r = ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its redirect limit cannot be altered");
    // The message spells out 128 while the test uses the constant, so the two have to be changed
    // together.
    if (limit > RedirectHelper::kMaxRedirectLimit)
        oe::RaiseArgumentException("Cannot set a redirect limit higher than 128 redirects");
    const int32_t code = r.GetRedirects().SetRedirectLimit(limit);
    if (code != 0)
        oe::RaiseInvalidOperationException("%s", GetWebErrorString(code));
}

bool Request_GetChunkedTransfer(const oe::ScriptObject* self) { return RequestOf(self).GetChunkedTransfer(); }
void Request_SetChunkedTransfer(oe::ScriptObject* self, bool value)
{
    ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its chunked transfer encoding setting cannot be altered").SetChunkedTransfer(value);
}

oe::Ref<oe::String> Request_GetRequestHeader(const oe::ScriptObject* self, const oe::String* name)
{
    std::string value;
    // A header that is not set gives null, while one set to an empty value gives an empty string.
    return RequestOf(self).GetRequestHeader(binding::UTF8(name), &value) ? oe::String::New(value) : nullptr;
}

void Request_InternalSetRequestHeader(oe::ScriptObject* self, const oe::String* name, const oe::String* value)
{
    ::OrvanWebRequest& r = ModifiableRequestOf(self, "OrvanWebRequest has already been sent and its request headers cannot be altered");
    // SetHeader judges the name and value; a code other than 0 is turned into an exception with
    // its text.
    const int32_t code = r.GetRequestHeaders().SetHeader(binding::UTF8(name), binding::UTF8(value), true);
    if (code != 0)
        oe::RaiseInvalidOperationException("%s", GetWebErrorString(code));
}

oe::Ref<oe::String> Request_GetResponseHeader(const oe::ScriptObject* self, const oe::String* name)
{
    std::string value;
    return RequestOf(self).GetResponseHeader(binding::UTF8(name), &value) ? oe::String::New(value) : nullptr;
}

// Returns null both before the request is done and when no headers came back, so scripts do not
// receive an empty array.
oe::Ref<oe::Array<oe::Ref<oe::String>>> Request_InternalGetResponseHeaderKeys(const oe::ScriptObject* self)
{
    const ::OrvanWebRequest& r = RequestOf(self);
    if (!r.IsDone())
        return nullptr;
    const std::vector<std::string> keys = r.GetResponseHeaderKeys();
    if (keys.empty())
        return nullptr;
    // The keys were taken into a local vector first, so the array's size and the loop work from
    // the same list.
    oe::Ref<oe::Array<oe::Ref<oe::String>>> out = oe::New<oe::Array<oe::Ref<oe::String>>>(static_cast<int32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        (*out)[static_cast<int32_t>(i)] = oe::String::New(keys[i]);
    return out;
}

oe::Ref<oe::ScriptObject> Request_GetUploadHandler(const oe::ScriptObject* self)
{
    // Gives back the very script object that was attached, not a new wrapper. It raises if that
    // object was destroyed or collected while the request kept the engine handler.
    return ScriptObjectOf(RequestOf(self).GetUploadHandler(), "UploadHandler has already been destroyed");
}

void Request_SetUploadHandler(oe::ScriptObject* self, oe::ScriptObject* handler)
{
    ::OrvanWebRequest& r = ModifiableRequestOf(self, "OrvanWebRequest has already been sent; cannot modify the upload handler");
    // A null handler is allowed and passed on as a null pointer; a handler that was already
    // destroyed raises.
    UploadHandler* native = handler ? HandlerOf<UploadHandler, sn::UploadHandler>(handler, "UploadHandler has already been destroyed") : nullptr;
    r.SetUploadHandler(native);
}

oe::Ref<oe::ScriptObject> Request_GetDownloadHandler(const oe::ScriptObject* self)
{
    return ScriptObjectOf(RequestOf(self).GetDownloadHandler(), "DownloadHandler has already been destroyed");
}

// Takes the same steps as the upload setter: first the sent check, then the handler's own check,
// then the change.
void Request_SetDownloadHandler(oe::ScriptObject* self, oe::ScriptObject* handler)
{
    ::OrvanWebRequest& r = ModifiableRequestOf(self, "OrvanWebRequest has already been sent; cannot modify the download handler");
    DownloadHandler* native =
        handler ? HandlerOf<DownloadHandler, sn::DownloadHandler>(handler, "DownloadHandler has already been destroyed") : nullptr;
    r.SetDownloadHandler(native);
}

// ------------------------------------------------------------------ handlers

void Upload_InternalCreateRaw(oe::ScriptObject* self, const oe::ArrayBase* data)
{
    // A null array passes and makes a handler with no bytes and length 0, but an array that exists
    // and is empty is refused.
    if (data && data->Length() <= 0)
        oe::RaiseArgumentException("Cannot create a data handler without payload data");
    const void* bytes = data ? data->Data() : nullptr;
    const size_t length = data ? size_t(data->Length()) : 0;
    StoreHandler<sn::UploadHandler>(self, new UploadHandlerRaw(bytes, length));
}

void Upload_InternalDestroy(oe::ScriptObject* self) { DestroyHandler<sn::UploadHandler, UploadHandler>(self); }

void UploadRaw_InternalSetContentType(oe::ScriptObject* self, const oe::String* type)
{
    // SetContentType is called through the UploadHandler base, so no cast to the raw handler is
    // needed; just the error text names it.
    HandlerOf<UploadHandler, sn::UploadHandler>(self, "UploadHandlerRaw has already been destroyed")->SetContentType(binding::UTF8(type));
}

void Download_InternalCreateBuffer(oe::ScriptObject* self) { StoreHandler<sn::DownloadHandler>(self, new DownloadHandlerBuffer()); }
// The flag is turned round on the way: the script says whether the texture is readable, so true
// from the script reaches the constructor as false.
void Download_InternalCreateTexture(oe::ScriptObject* self, bool readable) { StoreHandler<sn::DownloadHandler>(self, new DownloadHandlerTexture(!readable)); }
void Download_InternalCreateAudioClip(oe::ScriptObject* self, const oe::String* url, int32_t audioType)
{
    StoreHandler<sn::DownloadHandler>(self, new DownloadHandlerAudioClip(binding::UTF8(url), audioType));
}
void Download_InternalCreateAssetBundle(oe::ScriptObject* self, const oe::String* url, uint32_t crc)
{
    // Without a hash the constructor taking a URL and a checksum is used; the cached form below
    // picks the overload with two more numbers.
    StoreHandler<sn::DownloadHandler>(self, new DownloadHandlerAssetBundle(binding::UTF8(url), crc));
}
void Download_InternalCreateAssetBundleCached(oe::ScriptObject* self, const oe::String* url, const OrvanEngine::Hash128* hash, uint32_t crc)
{
    ::Hash128 h;
    // A null hash leaves h as its constructor made it, and the cached constructor is called all
    // the same.
    if (hash)
        std::memcpy(h.hashData.bytes, hash, 16);
    // The 16 bytes copied in are read back as two 64-bit halves, in the machine's own byte order.
    StoreHandler<sn::DownloadHandler>(self, new DownloadHandlerAssetBundle(binding::UTF8(url), h.hashData.u64[0], h.hashData.u64[1], crc));
}
void Download_InternalDestroy(oe::ScriptObject* self) { DestroyHandler<sn::DownloadHandler, DownloadHandler>(self); }

oe::Ref<oe::Array<uint8_t>> Buffer_InternalGetData(oe::ScriptObject* self)
{
    // Dereferenced at once, which is sound because HandlerOf raises rather than return null.
    return CopyData(*HandlerOf<DownloadHandler, sn::DownloadHandler>(self, "DownloadHandlerBuffer has already been destroyed"));
}

oe::Ref<oe::String> Buffer_InternalGetText(oe::ScriptObject* self)
{
    const DownloadHandler& h = *HandlerOf<DownloadHandler, sn::DownloadHandler>(self, "DownloadHandlerBuffer has already been destroyed");
    const void* p = h.GetDataPointer();
    // Built from pointer and length, so the data needs no closing zero and a zero byte inside does
    // not cut the text short. No data gives an empty string, not null.
    return oe::String::New(p ? std::string_view(static_cast<const char*>(p), size_t(h.GetDataLength())) : std::string_view());
}

oe::Ref<oe::Array<uint8_t>> Texture_InternalGetData(oe::ScriptObject* self)
{
    return CopyData(*HandlerOf<DownloadHandler, sn::DownloadHandler>(self, "DownloadHandlerTexture has already been destroyed"));
}

oe::Ref<oe::ScriptObject> Texture_InternalGetTexture(oe::ScriptObject* self)
{
    DownloadHandler* h = HandlerOf<DownloadHandler, sn::DownloadHandler>(self, "DownloadHandlerTexture has already been destroyed");
    // HandlerOf does not check the subclass, so the cast does: a handler of another kind gives
    // null here instead of being read as a texture handler.
    DownloadHandlerTexture* t = dynamic_cast<DownloadHandlerTexture*>(h);
    Texture2D* texture = t ? t->GetTexture() : nullptr;
    // Null also comes back while the handler has no texture to give.
    return texture ? GetScriptingObjectFor(texture) : nullptr;
}

oe::Ref<oe::Array<uint8_t>> AudioClip_InternalGetData(oe::ScriptObject* self)
{
    return CopyData(*HandlerOf<DownloadHandler, sn::DownloadHandler>(self, "DownloadHandlerAudioClip has already been destroyed"));
}
} // namespace webbinding

void RegisterWebRequestBindings()
{
    using namespace webbinding;
    // A std::string, so that the plus in each line below joins prefix and method name; two string
    // literals could not be added that way.
    const std::string r = "OrvanEngine.Networking.OrvanWebRequest::";
    oe::RegisterInternalCall(r + "InternalCreate", &Request_InternalCreate);
    oe::RegisterInternalCall(r + "InternalDestroy", &Request_InternalDestroy);
    oe::RegisterInternalCall(r + "InternalBegin", &Request_InternalBegin);
    oe::RegisterInternalCall(r + "InternalAbort", &Request_InternalAbort);
    oe::RegisterInternalCall(r + "InternalSetMethod", &Request_InternalSetMethod);
    oe::RegisterInternalCall(r + "InternalSetCustomMethod", &Request_InternalSetCustomMethod);
    oe::RegisterInternalCall(r + "InternalGetMethod", &Request_InternalGetMethod);
    oe::RegisterInternalCall(r + "InternalGetCustomMethod", &Request_InternalGetCustomMethod);
    oe::RegisterInternalCall(r + "InternalGetError", &Request_InternalGetError);
    oe::RegisterInternalCall(r + "get_error", &Request_GetError);
    oe::RegisterInternalCall(r + "get_useHttpContinue", &Request_GetUseHttpContinue);
    oe::RegisterInternalCall(r + "set_useHttpContinue", &Request_SetUseHttpContinue);
    oe::RegisterInternalCall(r + "InternalGetUrl", &Request_InternalGetUrl);
    oe::RegisterInternalCall(r + "InternalSetUrl", &Request_InternalSetUrl);
    oe::RegisterInternalCall(r + "get_responseCode", &Request_GetResponseCode);
    oe::RegisterInternalCall(r + "get_uploadProgress", &Request_GetUploadProgress);
    oe::RegisterInternalCall(r + "get_downloadProgress", &Request_GetDownloadProgress);
    oe::RegisterInternalCall(r + "get_isModifiable", &Request_GetIsModifiable);
    oe::RegisterInternalCall(r + "get_isDone", &Request_GetIsDone);
    oe::RegisterInternalCall(r + "get_isError", &Request_GetIsError);
    oe::RegisterInternalCall(r + "get_uploadedBytes", &Request_GetUploadedBytes);
    oe::RegisterInternalCall(r + "get_downloadedBytes", &Request_GetDownloadedBytes);
    oe::RegisterInternalCall(r + "get_redirectLimit", &Request_GetRedirectLimit);
    oe::RegisterInternalCall(r + "get_maximumBodyLength", &Request_GetMaximumBodyLength);
    oe::RegisterInternalCall(r + "set_maximumBodyLength", &Request_SetMaximumBodyLength);
    oe::RegisterInternalCall(r + "set_redirectLimit", &Request_SetRedirectLimit);
    oe::RegisterInternalCall(r + "get_chunkedTransfer", &Request_GetChunkedTransfer);
    oe::RegisterInternalCall(r + "set_chunkedTransfer", &Request_SetChunkedTransfer);
    oe::RegisterInternalCall(r + "GetRequestHeader", &Request_GetRequestHeader);
    oe::RegisterInternalCall(r + "InternalSetRequestHeader", &Request_InternalSetRequestHeader);
    oe::RegisterInternalCall(r + "GetResponseHeader", &Request_GetResponseHeader);
    oe::RegisterInternalCall(r + "InternalGetResponseHeaderKeys", &Request_InternalGetResponseHeaderKeys);
    oe::RegisterInternalCall(r + "get_uploadHandler", &Request_GetUploadHandler);
    oe::RegisterInternalCall(r + "set_uploadHandler", &Request_SetUploadHandler);
    oe::RegisterInternalCall(r + "get_downloadHandler", &Request_GetDownloadHandler);
    oe::RegisterInternalCall(r + "set_downloadHandler", &Request_SetDownloadHandler);

    oe::RegisterInternalCall("OrvanEngine.Networking.UploadHandler::InternalCreateRaw", &Upload_InternalCreateRaw);
    oe::RegisterInternalCall("OrvanEngine.Networking.UploadHandler::InternalDestroy", &Upload_InternalDestroy);
    oe::RegisterInternalCall("OrvanEngine.Networking.UploadHandlerRaw::InternalSetContentType", &UploadRaw_InternalSetContentType);
    // The create calls are registered on the DownloadHandler base class, while the calls that read
    // the data belong to the script class of each kind.
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandler::InternalCreateBuffer", &Download_InternalCreateBuffer);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandler::InternalCreateTexture", &Download_InternalCreateTexture);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandler::InternalCreateAudioClip", &Download_InternalCreateAudioClip);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandler::InternalCreateAssetBundle", &Download_InternalCreateAssetBundle);
    // Both asset bundle forms are called InternalCreateAssetBundle on the script side; the one
    // passing its hash by pointer has the INTERNAL_CALL_ prefix, which keeps the two entries
    // apart.
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandler::INTERNAL_CALL_InternalCreateAssetBundle", &Download_InternalCreateAssetBundleCached);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandler::InternalDestroy", &Download_InternalDestroy);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerBuffer::InternalGetData", &Buffer_InternalGetData);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerBuffer::InternalGetText", &Buffer_InternalGetText);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerTexture::InternalGetData", &Texture_InternalGetData);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerTexture::InternalGetTexture", &Texture_InternalGetTexture);
    oe::RegisterInternalCall("OrvanEngine.Networking.DownloadHandlerAudioClip::InternalGetData", &AudioClip_InternalGetData);
}
