#pragma once
// The legacy download from script code:
//
//     Enumerator Fetch()
//     {
//         Ref<WWW> www = New<WWW>("https://example.com/news.txt");
//         co_yield www;                                   // resumes once it is done
//         if (www->get_error().IsNullReference())
//             Debug::Log(www->get_text());
//         www->Dispose();
//     }
//
// A WWW holds only the engine's download; a form or a header table is turned
// into the flat header list and body the engine takes, and the response's
// header text is parsed here.
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptText.h"
#include "ScriptApi/Hash128.h"

namespace OrvanEngine
{
class AssetBundle;
class AudioClip;
class Texture2D;
class WWWForm;

class WWW final : public ScriptObject, public IDisposable
{
public:
    WWW() = default;
    explicit WWW(const Ref<String>& url);
    WWW(const Ref<String>& url, const Ref<Array<uint8_t>>& postData);
    WWW(const Ref<String>& url, const Ref<Array<uint8_t>>& postData, const Ref<StringDictionary>& headers);
    WWW(const Ref<String>& url, const Ref<WWWForm>& form);
    WWW(const Ref<String>& url, const Hash128& hash, uint32_t crc);
    // The finalizer: releases the download without cancelling it.
    ~WWW() override;

    // Cancels the transfer and releases the download.
    void Dispose() override;

    static Ref<WWW> LoadFromCacheOrDownload(const Ref<String>& url, int32_t version, uint32_t crc = 0);
    static Ref<WWW> LoadFromCacheOrDownload(const Ref<String>& url, const Hash128& hash, uint32_t crc = 0);

    bool get_isDone() const;
    float get_progress() const;
    Ref<String> get_url() const;
    Ref<String> get_error() const;
    Ref<Array<uint8_t>> get_bytes() const;
    // Raises OrvanException before the download is done.
    Ref<String> get_text() const;
    Ref<String> get_responseHeadersString() const;
    // Keys upper-cased and compared ignoring case; raises before the download is done.
    Ref<StringDictionary> get_responseHeaders() const;
    Ref<Texture2D> get_texture() const;
    Ref<Texture2D> get_textureNonReadable() const;
    Ref<Texture2D> GetTexture(bool markNonReadable) const;
    Ref<AssetBundle> get_assetBundle() const;
    // A new clip reading the download (`stream`: played while it arrives); `audioType` 0 takes
    // the type from the address. Null when the clip refuses it (logged) or audio is off.
    Ref<AudioClip> GetAudioClip(bool stream, bool compressed, int32_t audioType) const;

    static Ref<String> EscapeURL(const Ref<String>& text);
    static Ref<String> EscapeURL(const Ref<String>& text, const Ref<Encoding>& encoding);
    static Ref<Encoding> get_DefaultEncoding() { return Encoding::get_ASCII(); }

    // Name, value, name, value ...; null for null.
    static Ref<Array<Ref<String>>> FlattenedHeadersFrom(const Ref<StringDictionary>& headers);
    static Ref<StringDictionary> ParseResponseHeaderText(const Ref<String>& input);
    // The response's charset, else UTF-8.
    Ref<Encoding> GetTextEncoder() const;

    intptr_t m_Ptr = 0; // the engine's download (one reference)

private:
    void InitWWW(const Ref<String>& url, const Ref<Array<uint8_t>>& postData, const Ref<Array<Ref<String>>>& headers);
    void DestroyWWW(bool cancel);
};

// The status line is kept under this key of the parsed headers.
inline constexpr const char* kWWWStatusKey = "STATUS";

class WWWForm final : public ScriptObject
{
public:
    WWWForm();

    void AddField(const Ref<String>& fieldName, const Ref<String>& value);
    void AddField(const Ref<String>& fieldName, const Ref<String>& value, const Ref<Encoding>& encoding);
    void AddField(const Ref<String>& fieldName, int32_t i);
    void AddBinaryData(const Ref<String>& fieldName, const Ref<Array<uint8_t>>& contents);
    void AddBinaryData(const Ref<String>& fieldName, const Ref<Array<uint8_t>>& contents, const Ref<String>& fileName);
    void AddBinaryData(const Ref<String>& fieldName, const Ref<Array<uint8_t>>& contents, const Ref<String>& fileName, const Ref<String>& mimeType);

    Ref<StringDictionary> get_headers() const;
    Ref<Array<uint8_t>> get_data() const;
    const std::vector<uint8_t>& GetBoundary() const { return boundary; }

private:
    std::vector<Ref<Array<uint8_t>>> formData;
    std::vector<Ref<String>> fieldNames;
    std::vector<Ref<String>> fileNames;
    std::vector<Ref<String>> types;
    std::vector<uint8_t> boundary;
    bool containsFiles = false;
};

class WWWTranscoder final : public ScriptObject
{
public:
    static Ref<Array<uint8_t>> Byte2Hex(uint8_t b, const Ref<Array<uint8_t>>& hexChars);
    static Ref<String> URLEncode(const Ref<String>& toEncode);
    static Ref<String> URLEncode(const Ref<String>& toEncode, const Ref<Encoding>& e);
    static Ref<Array<uint8_t>> URLEncode(const Ref<Array<uint8_t>>& toEncode);
    static Ref<String> QPEncode(const Ref<String>& toEncode);
    static Ref<String> QPEncode(const Ref<String>& toEncode, const Ref<Encoding>& e);
    static Ref<Array<uint8_t>> Encode(const Ref<Array<uint8_t>>& input, uint8_t escapeChar, uint8_t space, const Ref<Array<uint8_t>>& forbidden,
                                      bool uppercase);
    static bool ByteArrayContains(const Ref<Array<uint8_t>>& array, uint8_t b);
    static bool SevenBitClean(const Ref<String>& s);
    static bool SevenBitClean(const Ref<String>& s, const Ref<Encoding>& e);
    static bool SevenBitClean(const Ref<Array<uint8_t>>& input);

    // The fixed tables (new arrays each call).
    static Ref<Array<uint8_t>> UrlHexChars();
    static Ref<Array<uint8_t>> QpHexChars();
    static Ref<Array<uint8_t>> UrlForbidden();
    static Ref<Array<uint8_t>> QpForbidden();
};
} // namespace OrvanEngine
