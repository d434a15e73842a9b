/*
 * Builds and runs HTTP requests for scripts by forwarding to engine calls that are looked up by a
 * method name with its script-side parameter types. A request is created natively first, then
 * given its address, method and handlers. An upload handler carries the body to send, and a
 * download handler receives the reply as bytes, text, a texture, an asset bundle or an audio clip.
 * The static Get, Put, Post and similar helpers assemble these pieces and serialize form data, and
 * Send then starts the transfer. Addresses, methods and header names are normalized or checked
 * here before they reach the engine. The native side is released by Dispose or by the destructor,
 * whichever finds a native pointer still set.
 */
#include "ScriptApi/OrvanWebRequest.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/WWW.h"

namespace OrvanEngine
{
namespace Networking
{
namespace
{
// Names scripts may not set (lower case) and prefixes they may not begin with.
const char* const kForbiddenRequestHeaders[] = {
    "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method", "connection",
    "content-length", "cookie", "cookie2", "date", "dnt", "expect", "host", "keep-alive", "origin", "referer", "te",
    "trailer", "transfer-encoding", "upgrade", "via",
};
// Guards the list against accidental edits: adding or removing a name fails to compile until the
// 20 is changed too.
static_assert(sizeof(kForbiddenRequestHeaders) / sizeof(kForbiddenRequestHeaders[0]) == 20);
// Compared with the lower-cased name, so these must stay lower case. The hyphen matters:
// "Sec-Test" is refused, while "Secure" passes.
const char* const kForbiddenHeaderPrefixes[] = {"proxy-", "sec-"};

// Scheme and host that set_url puts in front of addresses lacking them.
const char kBaseScheme[] = "http";
const char kBaseHost[] = "localhost";
const char kFormContentType[] = "application/x-www-form-urlencoded";
// Ends right after the equals sign because the boundary text is appended directly to it.
const char kMultipartContentType[] = "multipart/form-data; boundary=";
// Multipart bodies separate their lines with CR LF, whatever the platform's own line ending is.
const char kLineBreak[] = "\r\n";

// Changes just the bytes A to Z, independent of the locale. Bytes of multi-byte UTF-8 characters
// are 128 or above and pass through untouched, so the text stays valid.
std::string WebLowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The counterpart for a to z, used to bring request methods to one spelling before they are
// compared.
std::string WebUpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// Copies the bytes one for one, without a terminating zero, so the array length equals the text's
// byte count.
Ref<Array<uint8_t>> BytesOfText(const std::string& bytes)
{
    Ref<Array<uint8_t>> a = New<Array<uint8_t>>(static_cast<int32_t>(bytes.size()));
    // An empty text gives an array of length zero, and the copy is skipped.
    if (!bytes.empty())
        std::memcpy(a->begin(), bytes.data(), bytes.size());
    return a;
}

// Null and empty arrays both give an empty string, so callers that must tell them apart have to
// test beforehand.
std::string TextOfBytes(const Ref<Array<uint8_t>>& a)
{
    if (a.IsNullReference() || a->Length() == 0)
        return std::string();
    // The length is passed explicitly, so zero bytes inside binary section data are kept instead
    // of ending the text.
    return std::string(reinterpret_cast<const char*>(a->begin()), size_t(a->Length()));
}

bool UrlHasScheme(const std::string& url)
{
    // The casts to unsigned char are required: the character tests are undefined for negative
    // values, which UTF-8 bytes become where char is signed.
    size_t i = 0;
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    return i < url.size() && url[i] == ':';
}

// A host name given without a scheme: "example.com", "127.0.0.1:8080/x", "localhost/a".
bool UrlIsBareHost(const std::string& url)
{
    // Cuts off path, query and fragment. When none is present, end is npos and substr takes the
    // whole text.
    const size_t end = url.find_first_of("/?#");
    const std::string hostPort = url.substr(0, end);
    const size_t colon = hostPort.find(':');
    const std::string host = hostPort.substr(0, colon);
    // An empty address, or one starting with '?' or '#', has no host part and is left for set_url
    // to place under the default host.
    if (host.empty())
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    if (colon != std::string::npos)
    {
        const std::string port = hostPort.substr(colon + 1);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
    }
    // A plain word is ambiguous, so it needs a dot, a port or the name localhost to count as a
    // host. In "images/a.png" the host part is "images", which has none of these, so the text is
    // taken as a path.
    return host.find('.') != std::string::npos || host == kBaseHost || colon != std::string::npos;
}

// Rejects an array that exists but is empty, while null passes through and means a request without
// payload. Put or Post with an empty text therefore raises an ArgumentException.
Ref<Array<uint8_t>> RequireBody(const Ref<Array<uint8_t>>& body)
{
    if (!body.IsNullReference() && body->Length() == 0)
        RaiseArgumentException("Cannot create a data handler without payload data");
    return body;
}

// Turns the wrapper answered by an engine call into the handler or operation class the caller
// expects.
template <class H>
Ref<H> WebHandlerAs(const Ref<ScriptObject>& r)
{
    return r.As<H>();
}
} // namespace

// ------------------------------------------------------------------ handlers

UploadHandler::~UploadHandler()
{
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    // A failure of the engine call is dropped here, whereas Dispose lets it reach the caller.
    try
    {
        InternalDestroy();
    }
    catch (...)
    {
    }
}

void UploadHandler::Dispose() { InternalDestroy(); }

void UploadHandler::InternalDestroy()
{
    // Without a native pointer there is nothing to destroy, and the engine is not called.
    if (m_Ptr == 0)
        return;
    // The static is constructed on the first pass through this line and reused afterwards; the
    // other engine calls follow the same pattern.
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Networking.UploadHandler::InternalDestroy()"};
    ic(this);
}

// Null data is handed on as a null pointer. The check for empty data is made by RequireBody in the
// request helpers, not here.
UploadHandlerRaw::UploadHandlerRaw(const Ref<Array<uint8_t>>& data)
{
    static InternalCall<void(ScriptObject*, const ArrayBase*)> ic{"OrvanEngine.Networking.UploadHandler::InternalCreateRaw(System.Byte[])"};
    ic(this, data.Get());
}

void UploadHandlerRaw::SetContentType(const Ref<String>& type)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.Networking.UploadHandlerRaw::InternalSetContentType(System.String)"};
    ic(this, type.Get());
}

// Swallows errors for the same reason as the upload handler's destructor.
DownloadHandler::~DownloadHandler()
{
    try
    {
        InternalDestroy();
    }
    catch (...)
    {
    }
}

void DownloadHandler::Dispose() { InternalDestroy(); }

void DownloadHandler::InternalDestroy()
{
    if (m_Ptr == 0)
        return;
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandler::InternalDestroy()"};
    ic(this);
}

// Takes the bytes from GetData and makes a string of them without looking at any charset in the
// reply. Null data gives an empty string, not null.
Ref<String> DownloadHandler::GetText()
{
    Ref<Array<uint8_t>> data = GetData();
    return String::New(TextOfBytes(data));
}

DownloadHandlerBuffer::DownloadHandlerBuffer()
{
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandler::InternalCreateBuffer()"};
    ic(this);
}

Ref<Array<uint8_t>> DownloadHandlerBuffer::GetData()
{
    static InternalCall<Ref<Array<uint8_t>>(ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerBuffer::InternalGetData()"};
    return ic(this);
}

// Leaves the decoding to the engine instead of converting the bytes from GetData.
Ref<String> DownloadHandlerBuffer::GetText()
{
    static InternalCall<Ref<String>(ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerBuffer::InternalGetText()"};
    return ic(this);
}

DownloadHandlerTexture::DownloadHandlerTexture(bool readable)
{
    static InternalCall<void(ScriptObject*, bool)> ic{"OrvanEngine.Networking.DownloadHandler::InternalCreateTexture(System.Boolean)"};
    ic(this, readable);
}

Ref<Array<uint8_t>> DownloadHandlerTexture::GetData()
{
    static InternalCall<Ref<Array<uint8_t>>(ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerTexture::InternalGetData()"};
    return ic(this);
}

// The engine answers a general script object, which WrapperAs casts statically. The result is
// valid as long as the engine really returns a Texture2D or null.
Ref<Texture2D> DownloadHandlerTexture::get_texture()
{
    static InternalCall<Ref<ScriptObject>(ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerTexture::InternalGetTexture()"};
    return detail::WrapperAs<Texture2D>(ic(this));
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const Ref<String>& url, uint32_t crc)
{
    static InternalCall<void(ScriptObject*, const String*, uint32_t)> ic{
        "OrvanEngine.Networking.DownloadHandler::InternalCreateAssetBundle(System.String,System.UInt32)"};
    ic(this, url.Get(), crc);
}

// The hash is passed by address, matching the reference parameter in the engine's method name. It
// has to stay alive just for the duration of the call.
DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const Ref<String>& url, const Hash128& hash, uint32_t crc)
{
    static InternalCall<void(ScriptObject*, const String*, const Hash128*, uint32_t)> ic{
        "OrvanEngine.Networking.DownloadHandler::INTERNAL_CALL_InternalCreateAssetBundle(System.String,OrvanEngine.Hash128&,System.UInt32)"};
    ic(this, url.Get(), &hash, crc);
}

DownloadHandlerAudioClip::DownloadHandlerAudioClip(const Ref<String>& url, int32_t audioType)
{
    static InternalCall<void(ScriptObject*, const String*, int32_t)> ic{
        "OrvanEngine.Networking.DownloadHandler::InternalCreateAudioClip(System.String,OrvanEngine.AudioType)"};
    ic(this, url.Get(), audioType);
}

Ref<Array<uint8_t>> DownloadHandlerAudioClip::GetData()
{
    static InternalCall<Ref<Array<uint8_t>>(ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerAudioClip::InternalGetData()"};
    return ic(this);
}

Ref<AudioClip> DownloadHandlerAudioClip::get_audioClip()
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerAudioClip::get_audioClip()"};
    return detail::WrapperAs<AudioClip>(ic(this));
}

bool DownloadHandlerAudioClip::get_streamAudio()
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerAudioClip::get_streamAudio()"};
    return ic(this);
}

void DownloadHandlerAudioClip::set_streamAudio(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.Networking.DownloadHandlerAudioClip::set_streamAudio(System.Boolean)"};
    ic(this, value);
}

bool DownloadHandlerAudioClip::get_compressed()
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Networking.DownloadHandlerAudioClip::get_compressed()"};
    return ic(this);
}

void DownloadHandlerAudioClip::set_compressed(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{"OrvanEngine.Networking.DownloadHandlerAudioClip::set_compressed(System.Boolean)"};
    ic(this, value);
}

// Has no return value because it always raises. The raw bytes of a clip are still available
// through GetData.
Ref<String> DownloadHandlerAudioClip::GetText()
{
    RaiseScriptException("OrvanCorlib.dll", "System", "NotSupportedException", "String access is not supported for audio clips");
}

// Null text becomes an empty byte array, so the section can still be serialized. File name and
// content type are not set, and SerializeFormSections then leaves out their header parts.
MultipartFormDataSection::MultipartFormDataSection(const Ref<String>& name, const Ref<String>& text)
    : m_Name(name), m_Data(BytesOfText(text.IsNullReference() ? std::string() : text->ToUTF8()))
{
}

// Stores the data as given. A null name, file name or content type just omits its header part, but
// null data makes SerializeFormSections raise.
MultipartFormDataSection::MultipartFormDataSection(const Ref<String>& name, const Ref<Array<uint8_t>>& data, const Ref<String>& fileName,
                                                   const Ref<String>& contentType)
    : m_Name(name), m_FileName(fileName), m_ContentType(contentType), m_Data(data)
{
}

// ------------------------------------------------------------------ request

OrvanWebRequest::OrvanWebRequest() { InternalCreate(); }

// Creation has to come first here and in the overloads below, since the setters work on the native
// request.
OrvanWebRequest::OrvanWebRequest(const Ref<String>& url)
{
    InternalCreate();
    set_url(url);
}

OrvanWebRequest::OrvanWebRequest(const Ref<String>& url, const Ref<String>& method)
{
    InternalCreate();
    set_url(url);
    set_method(method);
}

// Either handler may be null, as in Delete and Head.
OrvanWebRequest::OrvanWebRequest(const Ref<String>& url, const Ref<String>& method, const Ref<DownloadHandler>& download,
                                 const Ref<UploadHandler>& upload)
{
    InternalCreate();
    set_url(url);
    set_method(method);
    set_downloadHandler(download);
    set_uploadHandler(upload);
}

// Releases the request's own native object and, unlike Dispose, does not dispose the handlers.
OrvanWebRequest::~OrvanWebRequest()
{
    try
    {
        InternalDestroy();
    }
    catch (...)
    {
    }
}

// Disposes the attached handlers first, because they are looked up through the native request and
// could not be found once it is destroyed. Clearing one of the two flags keeps that handler usable
// after the request is gone. With no native pointer both lookups are skipped.
void OrvanWebRequest::Dispose()
{
    if (disposeDownloadHandlerOnDispose)
        if (Ref<DownloadHandler> d = m_Ptr ? get_downloadHandler() : nullptr)
            d->Dispose();
    if (disposeUploadHandlerOnDispose)
        if (Ref<UploadHandler> u = m_Ptr ? get_uploadHandler() : nullptr)
            u->Dispose();
    InternalDestroy();
}

void OrvanWebRequest::InternalCreate()
{
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalCreate()"};
    ic(this);
}

void OrvanWebRequest::InternalDestroy()
{
    if (m_Ptr == 0)
        return;
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalDestroy()"};
    ic(this);
}

Ref<OrvanWebRequest> OrvanWebRequest::Get(const Ref<String>& url)
{
    return New<OrvanWebRequest>(url, String::New("GET"), Ref<DownloadHandler>(New<DownloadHandlerBuffer>()), nullptr);
}

// Attaches no download handler, so a caller who wants the reply body has to set one before Send.
Ref<OrvanWebRequest> OrvanWebRequest::Delete(const Ref<String>& url)
{
    return New<OrvanWebRequest>(url, String::New("DELETE"), nullptr, nullptr);
}

// A HEAD reply carries no body, so no download handler is needed.
Ref<OrvanWebRequest> OrvanWebRequest::Head(const Ref<String>& url)
{
    return New<OrvanWebRequest>(url, String::New("HEAD"), nullptr, nullptr);
}

Ref<OrvanWebRequest> OrvanWebRequest::GetTexture(const Ref<String>& url, bool readable)
{
    return New<OrvanWebRequest>(url, String::New("GET"), Ref<DownloadHandler>(New<DownloadHandlerTexture>(readable)), nullptr);
}

Ref<OrvanWebRequest> OrvanWebRequest::GetAudioClip(const Ref<String>& url, int32_t audioType)
{
    return New<OrvanWebRequest>(url, String::New("GET"), Ref<DownloadHandler>(New<DownloadHandlerAudioClip>(url, audioType)), nullptr);
}

Ref<OrvanWebRequest> OrvanWebRequest::Put(const Ref<String>& url, const Ref<Array<uint8_t>>& body)
{
    Ref<UploadHandler> upload = New<UploadHandlerRaw>(RequireBody(body));
    return New<OrvanWebRequest>(url, String::New("PUT"), Ref<DownloadHandler>(New<DownloadHandlerBuffer>()), upload);
}

Ref<OrvanWebRequest> OrvanWebRequest::Put(const Ref<String>& url, const Ref<String>& body)
{
    // Must precede the conversion, which dereferences body. An empty text gets past this test and
    // is refused by RequireBody.
    if (body.IsNullReference())
        RaiseNullException("%s", "");
    return Put(url, BytesOfText(body->ToUTF8()));
}

// The whole text is URL-encoded as one piece and not split into fields. For name and value pairs
// use the dictionary overload, which encodes them separately and keeps '=' and '&' as separators.
Ref<OrvanWebRequest> OrvanWebRequest::Post(const Ref<String>& url, const Ref<String>& postData)
{
    if (postData.IsNullReference())
        RaiseNullException("%s", "");
    Ref<String> encoded = WWWTranscoder::URLEncode(postData, Encoding::get_UTF8());
    Ref<UploadHandler> upload = New<UploadHandlerRaw>(RequireBody(BytesOfText(encoded->ToUTF8())));
    upload->set_contentType(String::New(kFormContentType));
    return New<OrvanWebRequest>(url, String::New("POST"), Ref<DownloadHandler>(New<DownloadHandlerBuffer>()), upload);
}

// Sets no content type on the upload handler, unlike the other Post overloads, and copies the
// form's headers to the request instead.
Ref<OrvanWebRequest> OrvanWebRequest::Post(const Ref<String>& url, const Ref<WWWForm>& form)
{
    if (form.IsNullReference())
        RaiseNullException("%s", "");
    Ref<UploadHandler> upload = New<UploadHandlerRaw>(RequireBody(form->get_data()));
    Ref<OrvanWebRequest> r = New<OrvanWebRequest>(url, String::New("POST"), Ref<DownloadHandler>(New<DownloadHandlerBuffer>()), upload);
    // These headers go through the same checks as those set by scripts, so a forbidden name or an
    // empty value raises here. A form without headers skips the loop.
    if (Ref<StringDictionary> headers = form->get_headers())
        for (const auto& h : headers->Entries())
            r->SetRequestHeader(h.first, h.second);
    return r;
}

// Null fields raise in SerializeSimpleForm. An empty dictionary serializes to nothing, which
// RequireBody then refuses.
Ref<OrvanWebRequest> OrvanWebRequest::Post(const Ref<String>& url, const Ref<StringDictionary>& fields)
{
    Ref<UploadHandler> upload = New<UploadHandlerRaw>(RequireBody(SerializeSimpleForm(fields)));
    upload->set_contentType(String::New(kFormContentType));
    return New<OrvanWebRequest>(url, String::New("POST"), Ref<DownloadHandler>(New<DownloadHandlerBuffer>()), upload);
}

// Draws a fresh boundary for the request. The other overload lets the caller supply one.
Ref<OrvanWebRequest> OrvanWebRequest::Post(const Ref<String>& url, const std::vector<Ref<MultipartFormDataSection>>& sections)
{
    return Post(url, sections, GenerateBoundary());
}

// The same boundary has to appear in the body and in the content type, or the receiver cannot
// split the parts. An empty section list is accepted, because the closing delimiter alone makes
// the body non-empty.
Ref<OrvanWebRequest> OrvanWebRequest::Post(const Ref<String>& url, const std::vector<Ref<MultipartFormDataSection>>& sections,
                                           const Ref<Array<uint8_t>>& boundary)
{
    Ref<UploadHandler> upload = New<UploadHandlerRaw>(RequireBody(SerializeFormSections(sections, boundary)));
    upload->set_contentType(String::New(kMultipartContentType + TextOfBytes(boundary)));
    return New<OrvanWebRequest>(url, String::New("POST"), Ref<DownloadHandler>(New<DownloadHandlerBuffer>()), upload);
}

// Percent-encodes the UTF-8 bytes, not the characters. A space becomes %20, and an e with an acute
// accent, the bytes C3 A9, becomes %C3%A9.
Ref<String> OrvanWebRequest::EscapeDataString(const Ref<String>& text)
{
    if (text.IsNullReference())
        RaiseNullException("%s", "");
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that the shift below yields an index from 0 to 15 for bytes
    // of 128 and above.
    for (unsigned char c : text->ToUTF8())
    {
        if (std::isalnum(c) || std::strchr("-_.~!*'()", c) != nullptr)
            out.push_back(char(c));
        else
        {
            // The high four bits come first: C3 splits into 12 and 3, giving 'C' and '3'.
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return String::New(out);
}

// Fields "a" with "1 2" and "b" with null give "a=1%202&b=". Names and values are escaped
// separately, so an '&' or '=' inside them cannot be mistaken for a separator.
Ref<Array<uint8_t>> OrvanWebRequest::SerializeSimpleForm(const Ref<StringDictionary>& fields)
{
    if (fields.IsNullReference())
        RaiseNullException("%s", "");
    std::string text;
    for (const auto& e : fields->Entries())
    {
        // Any earlier entry has left at least its "=", so a non-empty text reliably means a
        // separator is due, even after an empty name.
        if (!text.empty())
            text += "&";
        text += EscapeDataString(e.first)->ToUTF8();
        text += "=";
        text += EscapeDataString(e.second.IsNullReference() ? String::New("") : e.second)->ToUTF8();
    }
    return BytesOfText(text);
}

// Each part opens with "--" and the boundary on a line of its own; the body ends
// with the closing delimiter (RFC 2046), so a reader knows where the last part ends.
Ref<Array<uint8_t>> OrvanWebRequest::SerializeFormSections(const std::vector<Ref<MultipartFormDataSection>>& sections,
                                                          const Ref<Array<uint8_t>>& boundary)
{
    const std::string b = TextOfBytes(boundary);
    // The first pass validates the sections before any output is built and sums a rough size. The
    // 64 bytes per part are an allowance for its headers; a low estimate costs a reallocation, not
    // correctness.
    size_t estimate = 0;
    for (const auto& s : sections)
    {
        if (s.IsNullReference() || s->get_sectionData().IsNullReference())
            RaiseNullException("%s", "");
        estimate += size_t(s->get_sectionData()->Length()) + 64;
    }
    std::string body;
    body.reserve(estimate + b.size() + 8);
    for (const auto& s : sections)
    {
        const std::string name = s->get_sectionName().IsNullReference() ? std::string() : s->get_sectionName()->ToUTF8();
        const std::string file = s->get_fileName().IsNullReference() ? std::string() : s->get_fileName()->ToUTF8();
        const std::string type = s->get_contentType().IsNullReference() ? std::string() : s->get_contentType()->ToUTF8();
        // The header lines are collected first, each ending in CR LF, and the optional pieces
        // appear only when their text is non-empty.
        std::string disposition = "Content-Disposition: form-data";
        if (!name.empty())
            disposition += "; name=\"" + name + "\"";
        if (!file.empty())
            disposition += "; filename=\"" + file + "\"";
        disposition += kLineBreak;
        if (!type.empty())
            disposition += "Content-Type: " + type + kLineBreak;
        // The extra line break after the headers makes the blank line that separates them from the
        // data. With boundary "b", name "n" and data "x" the part reads "--b", the disposition
        // line, an empty line, then "x".
        body += "--" + b + kLineBreak + disposition + kLineBreak + TextOfBytes(s->get_sectionData()) + kLineBreak;
    }
    body += "--" + b + "--" + kLineBreak;
    return BytesOfText(body);
}

// Makes 40 random ASCII letters and digits, which need no quoting in the content type header.
Ref<Array<uint8_t>> OrvanWebRequest::GenerateBoundary()
{
    Ref<Array<uint8_t>> b = New<Array<uint8_t>>(40);
    for (int32_t i = 0; i < 40; ++i)
    {
        // Maps the numbers 48 to 109 onto the 62 letters and digits by jumping the gaps in ASCII.
        // 57 stays '9'; 58 becomes 65, 'A'; 83 becomes 90, 'Z'; 84 becomes 91 and then 97, 'a';
        // 109 becomes 116 and then 122, 'z'. The second test must see the result of the first.
        int32_t r = Random::RangeInt(48, 110);
        if (r >= 58)
            r += 7;
        if (r >= 91)
            r += 6;
        (*b)[i] = uint8_t(r);
    }
    return b;
}

// Answers false for null and empty names instead of raising, so it can be called on unchecked
// input.
bool OrvanWebRequest::IsHeaderNameLegal(const Ref<String>& name)
{
    if (name.IsNullReference())
        return false;
    // Header names ignore case, and the forbidden lists are in lower case, so the comparison needs
    // this form.
    const std::string lower = WebLowerAscii(name->ToUTF8());
    if (lower.empty())
        return false;
    // Refuses control characters, the space and DEL. The unsigned type keeps bytes of 128 and
    // above from turning negative and failing the first test.
    for (unsigned char c : lower)
        if (c < 33 || c == 127)
            return false;
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // The list below it is compared for the full name.
    for (const char* p : kForbiddenHeaderPrefixes)
        if (lower.rfind(p, 0) == 0)
            return false;
    for (const char* n : kForbiddenRequestHeaders)
        if (lower == n)
            return false;
    return true;
}

// Works on UTF-16 units and refuses control characters, including tab. CR and LF must stay out
// because they would end the header line early. Spaces are allowed.
bool OrvanWebRequest::IsHeaderValueLegal(const Ref<String>& value)
{
    if (value.IsNullReference() || value->Units().empty())
        return false;
    for (char16_t c : value->Units())
        if (c < 32 || c == 127)
            return false;
    return true;
}

// Starts the transfer and returns the operation object for it. Address, method, handlers and
// headers should be in place by then.
Ref<AsyncOperation> OrvanWebRequest::Send()
{
    static InternalCall<Ref<ScriptObject>(ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalBegin()"};
    return WebHandlerAs<AsyncOperation>(ic(this));
}

void OrvanWebRequest::Abort()
{
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalAbort()"};
    ic(this);
}

// Reads the address back from the engine, so it reflects the completed form stored by set_url and
// not necessarily the text a script passed in.
Ref<String> OrvanWebRequest::get_url() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalGetUrl()"};
    return ic(this);
}

void OrvanWebRequest::set_url(const Ref<String>& value)
{
    if (value.IsNullReference())
        RaiseNullException("%s", "");
    std::string url = value->ToUTF8();
    // Each prefix goes onto the address itself: gcc 12 misreads the bounds of a moved temporary
    // that a literal is appended to.
    if (url.rfind("//", 0) == 0)
        url = kBaseScheme + (":" + url);
    // An address that began with two slashes starts with "http:" by now, so it does not match here
    // as a path.
    if (url.rfind("/", 0) == 0)
        url = kBaseScheme + ("://" + (kBaseHost + url));
    // Has to run before the scheme test, because "localhost:8080/x" looks like an address whose
    // scheme is "localhost".
    if (UrlIsBareHost(url))
        url = kBaseScheme + ("://" + url);
    // Whatever still lacks a scheme is treated as a path relative to the default host.
    if (!UrlHasScheme(url))
        url = kBaseScheme + ("://" + (kBaseHost + ("/" + url)));
    InternalSetUrl(String::New(url));
}

void OrvanWebRequest::InternalSetUrl(const Ref<String>& url)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalSetUrl(System.String)"};
    ic(this, url.Get());
}

// The engine stores the four common methods as numbers and other ones as text, so the text is
// fetched only when the number is none of these four.
Ref<String> OrvanWebRequest::get_method() const
{
    static InternalCall<int32_t(const ScriptObject*)> getMethod{"OrvanEngine.Networking.OrvanWebRequest::InternalGetMethod()"};
    static InternalCall<Ref<String>(const ScriptObject*)> getCustom{"OrvanEngine.Networking.OrvanWebRequest::InternalGetCustomMethod()"};
    switch (getMethod(this))
    {
        case kGet: return String::New("GET");
        case kPost: return String::New("POST");
        case kPut: return String::New("PUT");
        case kHead: return String::New("HEAD");
        default: return getCustom(this);
    }
}

// Ignores the case of the input. "get" is stored as kGet, while "delete" is not in the table and
// is stored as the custom text "DELETE".
void OrvanWebRequest::set_method(const Ref<String>& value)
{
    if (value.IsNullReference() || value->Units().empty())
        RaiseArgumentException("Cannot set a null or empty method for custom OrvanWebRequests");
    const std::string upper = WebUpperAscii(value->ToUTF8());
    const std::pair<const char*, int32_t> map[] = {{"GET", kGet}, {"POST", kPost}, {"PUT", kPut}, {"HEAD", kHead}};
    for (const auto& m : map)
        if (upper == m.first)
        {
            InternalSetMethod(m.second);
            return;
        }
    InternalSetCustomMethod(String::New(upper));
}

void OrvanWebRequest::InternalSetMethod(int32_t method)
{
    static InternalCall<void(ScriptObject*, int32_t)> ic{
        "OrvanEngine.Networking.OrvanWebRequest::InternalSetMethod(OrvanEngine.Networking.OrvanWebRequest/OrvanWebRequestMethod)"};
    ic(this, method);
}

void OrvanWebRequest::InternalSetCustomMethod(const Ref<String>& method)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalSetCustomMethod(System.String)"};
    ic(this, method.Get());
}

Ref<String> OrvanWebRequest::get_error() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::get_error()"};
    return ic(this);
}

// The numeric counterpart of get_error, which returns text.
int32_t OrvanWebRequest::GetErrorCode() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalGetError()"};
    return ic(this);
}

// The method name is turned into part of the engine call's name, so renaming a generated getter
// also changes which engine method is requested.
#define ORVAN_WEB_GETTER(type, name)                                                                            \
    type OrvanWebRequest::name() const                                                                          \
    {                                                                                                           \
        static InternalCall<type(const ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::" #name "()"}; \
        return ic(this);                                                                                        \
    }
// Here argType is the script-side spelling of the parameter type and has to agree with the C++
// type: int32_t goes with "System.Int32", giving the name ending in
// "set_redirectLimit(System.Int32)".
#define ORVAN_WEB_SETTER(type, name, argType)                                                                                   \
    void OrvanWebRequest::name(type value)                                                                                      \
    {                                                                                                                           \
        static InternalCall<void(ScriptObject*, type)> ic{"OrvanEngine.Networking.OrvanWebRequest::" #name "(" argType ")"}; \
        ic(this, value);                                                                                                        \
    }
ORVAN_WEB_GETTER(bool, get_useHttpContinue)
ORVAN_WEB_SETTER(bool, set_useHttpContinue, "System.Boolean")
ORVAN_WEB_GETTER(int64_t, get_responseCode)
ORVAN_WEB_GETTER(float, get_uploadProgress)
ORVAN_WEB_GETTER(float, get_downloadProgress)
ORVAN_WEB_GETTER(bool, get_isModifiable)
ORVAN_WEB_GETTER(bool, get_isDone)
ORVAN_WEB_GETTER(bool, get_isError)
ORVAN_WEB_GETTER(uint64_t, get_uploadedBytes)
ORVAN_WEB_GETTER(uint64_t, get_downloadedBytes)
ORVAN_WEB_GETTER(int32_t, get_redirectLimit)
ORVAN_WEB_SETTER(int32_t, set_redirectLimit, "System.Int32")
ORVAN_WEB_GETTER(uint64_t, get_maximumBodyLength)
ORVAN_WEB_SETTER(uint64_t, set_maximumBodyLength, "System.UInt64")
ORVAN_WEB_GETTER(bool, get_chunkedTransfer)
ORVAN_WEB_SETTER(bool, set_chunkedTransfer, "System.Boolean")
#undef ORVAN_WEB_GETTER
#undef ORVAN_WEB_SETTER

Ref<String> OrvanWebRequest::GetRequestHeader(const Ref<String>& name) const
{
    static InternalCall<Ref<String>(const ScriptObject*, const String*)> ic{"OrvanEngine.Networking.OrvanWebRequest::GetRequestHeader(System.String)"};
    return ic(this, name.Get());
}

// Null and empty arguments are tested ahead of the legality checks so that they get their own
// messages; both checks would otherwise report them as illegal. Nothing reaches the engine until
// all four tests pass.
void OrvanWebRequest::SetRequestHeader(const Ref<String>& name, const Ref<String>& value)
{
    if (name.IsNullReference() || name->Units().empty())
        RaiseArgumentException("Cannot set a Request Header with a null or empty name");
    if (value.IsNullReference() || value->Units().empty())
        RaiseArgumentException("Cannot set a Request header with a null or empty value");
    if (!IsHeaderNameLegal(name))
        RaiseArgumentException("Cannot set Request Header %s - name contains illegal characters or is not user-overridable", name->ToUTF8().c_str());
    if (!IsHeaderValueLegal(value))
        RaiseArgumentException("Cannot set Request Header - value contains illegal characters");
    static InternalCall<void(ScriptObject*, const String*, const String*)> ic{
        "OrvanEngine.Networking.OrvanWebRequest::InternalSetRequestHeader(System.String,System.String)"};
    ic(this, name.Get(), value.Get());
}

Ref<String> OrvanWebRequest::GetResponseHeader(const Ref<String>& name) const
{
    static InternalCall<Ref<String>(const ScriptObject*, const String*)> ic{"OrvanEngine.Networking.OrvanWebRequest::GetResponseHeader(System.String)"};
    return ic(this, name.Get());
}

Ref<Array<Ref<String>>> OrvanWebRequest::InternalGetResponseHeaderKeys() const
{
    static InternalCall<Ref<Array<Ref<String>>>(const ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::InternalGetResponseHeaderKeys()"};
    return ic(this);
}

// Fetches the header names first and then asks the engine for their values one by one. Returns
// null when the engine answers no name array, but an empty dictionary when that array is empty.
Ref<StringDictionary> OrvanWebRequest::GetResponseHeaders() const
{
    Ref<Array<Ref<String>>> keys = InternalGetResponseHeaderKeys();
    if (keys.IsNullReference())
        return nullptr;
    Ref<StringDictionary> d = New<StringDictionary>(true);
    for (int32_t i = 0; i < keys->Length(); ++i)
        d->set_Item((*keys)[i], GetResponseHeader((*keys)[i]));
    return d;
}

// Asks the engine for the handler instead of returning m_UploadHandlerObject.
Ref<UploadHandler> OrvanWebRequest::get_uploadHandler() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::get_uploadHandler()"};
    return WebHandlerAs<UploadHandler>(ic(this));
}

// Passing null detaches the handler on both sides.
void OrvanWebRequest::set_uploadHandler(const Ref<UploadHandler>& handler)
{
    static InternalCall<void(ScriptObject*, ScriptObject*)> ic{
        "OrvanEngine.Networking.OrvanWebRequest::set_uploadHandler(OrvanEngine.Networking.UploadHandler)"};
    ic(this, handler.Get());
    // Keeps a reference beside the native link, since the handler's destructor destroys its native
    // object and helpers such as Put hold theirs just in a local variable. It is stored after the
    // engine call, so a call that raises leaves the previous reference in place.
    m_UploadHandlerObject = handler;
}

Ref<DownloadHandler> OrvanWebRequest::get_downloadHandler() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Networking.OrvanWebRequest::get_downloadHandler()"};
    return WebHandlerAs<DownloadHandler>(ic(this));
}

void OrvanWebRequest::set_downloadHandler(const Ref<DownloadHandler>& handler)
{
    static InternalCall<void(ScriptObject*, ScriptObject*)> ic{
        "OrvanEngine.Networking.OrvanWebRequest::set_downloadHandler(OrvanEngine.Networking.DownloadHandler)"};
    ic(this, handler.Get());
    // Holds the download handler for the same reason and in the same order as set_uploadHandler
    // does.
    m_DownloadHandlerObject = handler;
}
} // namespace Networking
} // namespace OrvanEngine
