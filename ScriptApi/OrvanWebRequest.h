#pragma once
// Web requests from script code:
//
//     Enumerator Fetch()
//     {
//         Ref<Networking::OrvanWebRequest> r = Networking::OrvanWebRequest::Get(String::New("http://127.0.0.1:8000/news"));
//         co_yield r->Send();                       // resumes once it is done
//         if (!r->get_isError())
//             Debug::Log(r->get_downloadHandler()->get_text());
//         r->Dispose();                              // and its handlers
//     }
//
// The engine owns the transfer, the redirects and the state; this side adds URL
// completion, method texts, the header legality checks, the form encodings and
// the disposal of handlers together with their request.
#include <cstdint>
#include <vector>

#include "ScriptApi/Hash128.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
class AsyncOperation;
class AudioClip;
class Texture2D;
class WWWForm;

namespace Networking
{
class UploadHandler : public ScriptObject, public IDisposable
{
public:
    // The finalizer destroys the native handler.
    ~UploadHandler() override;
    void Dispose() override;
    void set_contentType(const Ref<String>& type) { SetContentType(type); }
    virtual void SetContentType(const Ref<String>&) {}

    intptr_t m_Ptr = 0;   // the engine's handler (one reference)

protected:
    UploadHandler() = default;
    void InternalDestroy();
};

class UploadHandlerRaw final : public UploadHandler
{
public:
    // Null makes a handler without payload; an empty array raises ArgumentException.
    explicit UploadHandlerRaw(const Ref<Array<uint8_t>>& data);
    void SetContentType(const Ref<String>& type) override;
};

class DownloadHandler : public ScriptObject, public IDisposable
{
public:
    ~DownloadHandler() override;
    void Dispose() override;
    Ref<Array<uint8_t>> get_data() { return GetData(); }
    Ref<String> get_text() { return GetText(); }
    virtual Ref<Array<uint8_t>> GetData() { return nullptr; }
    // The data read as UTF-8; empty without data.
    virtual Ref<String> GetText();

    intptr_t m_Ptr = 0;

protected:
    DownloadHandler() = default;
    void InternalDestroy();
};

class DownloadHandlerBuffer final : public DownloadHandler
{
public:
    DownloadHandlerBuffer();
    Ref<Array<uint8_t>> GetData() override;
    Ref<String> GetText() override;
};

class DownloadHandlerTexture final : public DownloadHandler
{
public:
    DownloadHandlerTexture() : DownloadHandlerTexture(true) {}
    explicit DownloadHandlerTexture(bool readable);
    Ref<Array<uint8_t>> GetData() override;
    // The decoded picture; null before the request is done or for bytes that are no image.
    Ref<Texture2D> get_texture();
};

// Streams the body into an asset-bundle load as it arrives. With a version hash the bundle
// goes into the bundle cache, and a later request for the same URL and hash finishes from
// there without a connection. The bundle is not read through the handler: once loaded it
// is among the loaded asset bundles.
class DownloadHandlerAssetBundle final : public DownloadHandler
{
public:
    DownloadHandlerAssetBundle(const Ref<String>& url, uint32_t crc);
    DownloadHandlerAssetBundle(const Ref<String>& url, const Hash128& hash, uint32_t crc);
};

class DownloadHandlerAudioClip final : public DownloadHandler
{
public:
    DownloadHandlerAudioClip(const Ref<String>& url, int32_t audioType);
    Ref<Array<uint8_t>> GetData() override;
    // The clip of the download: with streamAudio set, playable while the bytes arrive;
    // otherwise null until the download is done. The same clip on every ask.
    Ref<AudioClip> get_audioClip();
    bool get_streamAudio();
    void set_streamAudio(bool value);
    bool get_compressed();
    void set_compressed(bool value);
    // Raises NotSupportedException.
    Ref<String> GetText() override;
};

class IMultipartFormSection
{
public:
    virtual ~IMultipartFormSection() = default;
    virtual Ref<String> get_sectionName() const = 0;
    virtual Ref<Array<uint8_t>> get_sectionData() const = 0;
    virtual Ref<String> get_fileName() const = 0;
    virtual Ref<String> get_contentType() const = 0;
};

// A field or a file of a multipart form.
class MultipartFormDataSection final : public ScriptObject, public IMultipartFormSection
{
public:
    MultipartFormDataSection() = default;
    MultipartFormDataSection(const Ref<String>& name, const Ref<String>& text);
    MultipartFormDataSection(const Ref<String>& name, const Ref<Array<uint8_t>>& data, const Ref<String>& fileName, const Ref<String>& contentType);
    Ref<String> get_sectionName() const override { return m_Name; }
    Ref<Array<uint8_t>> get_sectionData() const override { return m_Data; }
    Ref<String> get_fileName() const override { return m_FileName; }
    Ref<String> get_contentType() const override { return m_ContentType; }

private:
    Ref<String> m_Name, m_FileName, m_ContentType;
    Ref<Array<uint8_t>> m_Data;
};

class OrvanWebRequest final : public ScriptObject, public IDisposable
{
public:
    enum Method : int32_t
    {
        kGet = 0,
        kPost = 1,
        kPut = 2,
        kHead = 3,
        kCustom = 4,
    };

    OrvanWebRequest();
    explicit OrvanWebRequest(const Ref<String>& url);
    OrvanWebRequest(const Ref<String>& url, const Ref<String>& method);
    OrvanWebRequest(const Ref<String>& url, const Ref<String>& method, const Ref<DownloadHandler>& download, const Ref<UploadHandler>& upload);
    // The finalizer destroys the request only, never its handlers.
    ~OrvanWebRequest() override;
    // Destroys the handlers whose dispose flags are set, then the request.
    void Dispose() override;

    static Ref<OrvanWebRequest> Get(const Ref<String>& url);
    static Ref<OrvanWebRequest> Delete(const Ref<String>& url);
    static Ref<OrvanWebRequest> Head(const Ref<String>& url);
    static Ref<OrvanWebRequest> GetTexture(const Ref<String>& url, bool readable = false);
    static Ref<OrvanWebRequest> GetAudioClip(const Ref<String>& url, int32_t audioType);
    static Ref<OrvanWebRequest> Put(const Ref<String>& url, const Ref<Array<uint8_t>>& body);
    static Ref<OrvanWebRequest> Put(const Ref<String>& url, const Ref<String>& body);
    static Ref<OrvanWebRequest> Post(const Ref<String>& url, const Ref<String>& postData);
    static Ref<OrvanWebRequest> Post(const Ref<String>& url, const Ref<WWWForm>& form);
    static Ref<OrvanWebRequest> Post(const Ref<String>& url, const Ref<StringDictionary>& fields);
    static Ref<OrvanWebRequest> Post(const Ref<String>& url, const std::vector<Ref<MultipartFormDataSection>>& sections);
    static Ref<OrvanWebRequest> Post(const Ref<String>& url, const std::vector<Ref<MultipartFormDataSection>>& sections, const Ref<Array<uint8_t>>& boundary);

    // Form encodings.
    static Ref<Array<uint8_t>> SerializeSimpleForm(const Ref<StringDictionary>& fields);
    static Ref<Array<uint8_t>> SerializeFormSections(const std::vector<Ref<MultipartFormDataSection>>& sections, const Ref<Array<uint8_t>>& boundary);
    static Ref<Array<uint8_t>> GenerateBoundary();
    // The runtime's URI data escaping: letters, digits and -_.~!*'() stay, the rest is %XX of UTF-8.
    static Ref<String> EscapeDataString(const Ref<String>& text);
    // Whether script code may set the header (names compared lower-cased).
    static bool IsHeaderNameLegal(const Ref<String>& name);
    static bool IsHeaderValueLegal(const Ref<String>& value);

    Ref<AsyncOperation> Send();
    void Abort();

    Ref<String> get_url() const;
    // Completes relative and host-only addresses against the base address.
    void set_url(const Ref<String>& value);
    Ref<String> get_method() const;
    void set_method(const Ref<String>& value);
    Ref<String> get_error() const;
    int32_t GetErrorCode() const;
    bool get_useHttpContinue() const;
    void set_useHttpContinue(bool value);
    int64_t get_responseCode() const;
    float get_uploadProgress() const;
    float get_downloadProgress() const;
    bool get_isModifiable() const;
    bool get_isDone() const;
    bool get_isError() const;
    uint64_t get_uploadedBytes() const;
    uint64_t get_downloadedBytes() const;
    int32_t get_redirectLimit() const;
    void set_redirectLimit(int32_t limit);
    // The most of the answer's body taken, stopped as it arrives (0: the transport's own limit).
    uint64_t get_maximumBodyLength() const;
    void set_maximumBodyLength(uint64_t bytes);
    bool get_chunkedTransfer() const;
    void set_chunkedTransfer(bool value);
    Ref<String> GetRequestHeader(const Ref<String>& name) const;
    void SetRequestHeader(const Ref<String>& name, const Ref<String>& value);
    Ref<String> GetResponseHeader(const Ref<String>& name) const;
    // Null before the request is done; keys compared ignoring case.
    Ref<StringDictionary> GetResponseHeaders() const;
    Ref<UploadHandler> get_uploadHandler() const;
    void set_uploadHandler(const Ref<UploadHandler>& handler);
    Ref<DownloadHandler> get_downloadHandler() const;
    void set_downloadHandler(const Ref<DownloadHandler>& handler);

    bool get_disposeDownloadHandlerOnDispose() const { return disposeDownloadHandlerOnDispose; }
    void set_disposeDownloadHandlerOnDispose(bool value) { disposeDownloadHandlerOnDispose = value; }
    bool get_disposeUploadHandlerOnDispose() const { return disposeUploadHandlerOnDispose; }
    void set_disposeUploadHandlerOnDispose(bool value) { disposeUploadHandlerOnDispose = value; }

    intptr_t m_Ptr = 0;   // the engine's request (one reference)
    bool disposeDownloadHandlerOnDispose = true;
    bool disposeUploadHandlerOnDispose = true;

private:
    // The handlers set on the request: the engine's handlers know their script
    // objects only weakly, so the request keeps them alive.
    Ref<DownloadHandler> m_DownloadHandlerObject;
    Ref<UploadHandler> m_UploadHandlerObject;

    void InternalCreate();
    void InternalDestroy();
    void InternalSetCustomMethod(const Ref<String>& method);
    void InternalSetMethod(int32_t method);
    void InternalSetUrl(const Ref<String>& url);
    Ref<Array<Ref<String>>> InternalGetResponseHeaderKeys() const;
};
} // namespace Networking
} // namespace OrvanEngine
