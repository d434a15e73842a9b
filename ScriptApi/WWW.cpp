/*
 * Gives scripts a download object, a form builder and the byte encoders both rely on. A request is
 * reduced to an address, a body and a flat name/value header array, then handed to the engine
 * through internal calls; state, bytes and header text are fetched back the same way. Text and
 * parsed headers are refused until the download is done. A form collects its parts in parallel
 * lists and produces headers and body on request, URL-encoded or, once it holds binary data, as
 * multipart. Escaping converts text to bytes first and then escapes byte by byte.
 */
#include "ScriptApi/WWW.h"

#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine
{
namespace
{
// The two escape styles differ in digit case: byte 0xAF is written %af in a URL component and =AF
// in an encoded word.
const char kURLHexDigits[] = "0123456789abcdef";
const char kQPHexDigits[] = "0123456789ABCDEF";
// Bytes a URL component or an encoded word must not carry as they are.
const char kURLForbidden[] = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
// Includes =, ? and _ because an encoded word uses them itself, for escapes, delimiters and
// spaces. Without them a literal underscore would read back as a space.
const char kQPForbidden[] = "&;=?\"'%+_";
const uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Meant for the zero-terminated tables above; the terminator is not copied. Data that may hold
// zero bytes has to take the std::string overload.
Ref<Array<uint8_t>> BytesOf(const char* text)
{
    const size_t n = std::strlen(text);
    Ref<Array<uint8_t>> a = New<Array<uint8_t>>(static_cast<int32_t>(n));
    std::memcpy(a->begin(), text, n);
    return a;
}

Ref<Array<uint8_t>> BytesOf(const std::string& bytes)
{
    Ref<Array<uint8_t>> a = New<Array<uint8_t>>(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(a->begin(), bytes.data(), bytes.size());
    return a;
}

// strchr also matches the terminating zero of the set, so without the first test byte 0 would
// count as a member of every set.
bool InSet(const char* set, uint8_t b)
{
    return b != 0 && std::strchr(set, b) != nullptr;
}

// Encode over raw bytes and the fixed tables (what every public form comes down to).
std::string EncodeBytes(const uint8_t* p, size_t n, uint8_t escape, uint8_t space, const char* forbidden, const char* digits)
{
    std::string out;
    // Only a starting guess: an escaped byte takes three characters, so the string can still grow.
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t b = p[i];
        if (b == 32)
            out.push_back(char(space));
        else if (b < 32 || b > 126 || InSet(forbidden, b))
        {
            out.push_back(char(escape));
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
        else
            out.push_back(char(b));
    }
    return out;
}

// A null encoding means UTF-8 here, unlike in WWW::EscapeURL, which returns null for it.
std::string EncodedText(const Ref<String>& text, const Ref<Encoding>& e)
{
    return (e.IsNullReference() ? Encoding::get_UTF8() : e)->Encode(text->Units());
}

// Stricter than its name: control characters such as CR and LF, and 127, fail as well. Empty input
// passes.
bool AllSevenBit(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if (c < 32 || c > 126)
            return false;
    return true;
}

// Changes a to z only, so the result does not depend on the locale and other characters stay as
// they are.
std::u16string UpperAscii(const std::u16string& s)
{
    std::u16string out = s;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return out;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// A null chars trims whitespace; otherwise exactly the listed characters go. Only the ends are
// cut, and a string made up of such characters comes back empty.
std::u16string Trim(const std::u16string& s, const char16_t* chars)
{
    auto in = [&](char16_t c) { return chars ? std::char_traits<char16_t>::find(chars, std::char_traits<char16_t>::length(chars), c) != nullptr : IsSpace(c); };
    size_t b = 0, e = s.size();
    while (b < e && in(s[b]))
        ++b;
    while (e > b && in(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Returns the offset of the first match in hay, or npos. Case folding covers ASCII letters only,
// and subtracting 32 turns a lower-case letter into its capital.
size_t FindIgnoringCase(const std::u16string& hay, std::u16string_view needle)
{
    if (needle.size() > hay.size())
        return std::u16string::npos;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    {
        bool same = true;
        for (size_t j = 0; same && j < needle.size(); ++j)
        {
            char16_t a = hay[i + j], b = needle[j];
            if (a >= u'a' && a <= u'z')
                a = char16_t(a - 32);
            if (b >= u'a' && b <= u'z')
                b = char16_t(b - 32);
            same = a == b;
        }
        if (same)
            return i;
    }
    return std::u16string::npos;
}

[[noreturn]] void RaiseNotDone(const char* what)
{
    RaiseOrvanException("WWW is not ready downloading yet, so its %s cannot be read.", what);
}
} // namespace

// ---- WWW

WWW::WWW(const Ref<String>& url) { InitWWW(url, nullptr, nullptr); }

WWW::WWW(const Ref<String>& url, const Ref<Array<uint8_t>>& postData) { InitWWW(url, postData, nullptr); }

WWW::WWW(const Ref<String>& url, const Ref<Array<uint8_t>>& postData, const Ref<StringDictionary>& headers)
{
    InitWWW(url, postData, FlattenedHeadersFrom(headers));
}

WWW::WWW(const Ref<String>& url, const Ref<WWWForm>& form)
{
    if (form.IsNullReference())
        RaiseNullException("%s", "");
    // Both calls read the same form, so the boundary named in the Content-Type header is the one
    // that separates the parts in the body.
    Ref<Array<Ref<String>>> headers = FlattenedHeadersFrom(form->get_headers());
    InitWWW(url, form->get_data(), headers);
}

// Bypasses InitWWW: this engine call takes a hash and a checksum, with no body or headers.
WWW::WWW(const Ref<String>& url, const Hash128& hash, uint32_t crc)
{
    static InternalCall<void(ScriptObject*, const String*, const Hash128*, uint32_t)> ic{
        "OrvanEngine.WWW::INTERNAL_CALL_WWW(OrvanEngine.WWW,System.String,OrvanEngine.Hash128&,System.UInt32)"};
    ic(this, url.Get(), &hash, crc);
}

WWW::~WWW()
{
    // A failure in a finalizer reaches nobody: it is dropped like the runtime drops it.
    try
    {
        DestroyWWW(false);
    }
    catch (...)
    {
    }
}

void WWW::Dispose() { DestroyWWW(true); }

void WWW::InitWWW(const Ref<String>& url, const Ref<Array<uint8_t>>& postData, const Ref<Array<Ref<String>>>& headers)
{
    // The static is constructed on the first call and reused afterwards. The signature text lists
    // three parameters while the function type has four, because the object itself is passed
    // first.
    static InternalCall<void(ScriptObject*, const String*, const ArrayBase*, const ArrayBase*)> ic{
        "OrvanEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])"};
    ic(this, url.Get(), postData.Get(), headers.Get());
}

void WWW::DestroyWWW(bool cancel)
{
    // Zero means no download is held, as after default construction, so there is nothing to
    // release.
    if (m_Ptr == 0)
        return;
    static InternalCall<void(ScriptObject*, bool)> ic{"OrvanEngine.WWW::DestroyWWW(System.Boolean)"};
    ic(this, cancel);
}

Ref<WWW> WWW::LoadFromCacheOrDownload(const Ref<String>& url, int32_t version, uint32_t crc)
{
    // The version fills the last word of the hash and the rest stay zero, so version 5 is the same
    // request as Hash128(0, 0, 0, 5). A negative version wraps: -1 becomes 0xFFFFFFFF.
    return LoadFromCacheOrDownload(url, Hash128(0, 0, 0, static_cast<uint32_t>(version)), crc);
}

Ref<WWW> WWW::LoadFromCacheOrDownload(const Ref<String>& url, const Hash128& hash, uint32_t crc)
{
    return New<WWW>(url, hash, crc);
}

bool WWW::get_isDone() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.WWW::get_isDone()"};
    return ic(this);
}

float WWW::get_progress() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.WWW::get_progress()"};
    return ic(this);
}

Ref<String> WWW::get_url() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.WWW::get_url()"};
    return ic(this);
}

Ref<String> WWW::get_error() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.WWW::get_error()"};
    return ic(this);
}

Ref<Array<uint8_t>> WWW::get_bytes() const
{
    static InternalCall<Ref<Array<uint8_t>>(const ScriptObject*)> ic{"OrvanEngine.WWW::get_bytes()"};
    return ic(this);
}

Ref<String> WWW::get_responseHeadersString() const
{
    static InternalCall<Ref<String>(const ScriptObject*)> ic{"OrvanEngine.WWW::get_responseHeadersString()"};
    return ic(this);
}

Ref<Texture2D> WWW::GetTexture(bool markNonReadable) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, bool)> ic{"OrvanEngine.WWW::GetTexture(System.Boolean)"};
    return detail::WrapperAs<Texture2D>(ic(this, markNonReadable));
}

Ref<Texture2D> WWW::get_texture() const { return GetTexture(false); }
Ref<Texture2D> WWW::get_textureNonReadable() const { return GetTexture(true); }

Ref<AudioClip> WWW::GetAudioClip(bool stream, bool compressed, int32_t audioType) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, bool, bool, int32_t)> ic{
        "OrvanEngine.WWW::GetAudioClipInternal(System.Boolean,System.Boolean,OrvanEngine.AudioType)"};
    return detail::WrapperAs<AudioClip>(ic(this, stream, compressed, audioType));
}

Ref<AssetBundle> WWW::get_assetBundle() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.WWW::get_assetBundle()"};
    return detail::WrapperAs<AssetBundle>(ic(this));
}

// Parses the header text again on each call, so the caller gets a table of its own, and repeated
// lookups are cheaper on a kept copy.
Ref<StringDictionary> WWW::get_responseHeaders() const
{
    if (!get_isDone())
        RaiseNotDone("response headers");
    return ParseResponseHeaderText(get_responseHeadersString());
}

Ref<String> WWW::get_text() const
{
    if (!get_isDone())
        RaiseNotDone("text");
    // No bytes gives null text, which callers must tell apart from an empty string.
    Ref<Array<uint8_t>> bytes = get_bytes();
    if (bytes.IsNullReference())
        return nullptr;
    return GetTextEncoder()->GetString(bytes);
}

// For a content type of text/html; charset="utf-8"; x=y the name is cut to "utf-8" with its
// quotes, then stripped to utf-8. A missing header, a missing charset or an unsupported name ends
// in UTF-8.
Ref<Encoding> WWW::GetTextEncoder() const
{
    Ref<StringDictionary> headers = ParseResponseHeaderText(get_responseHeadersString());
    Ref<String> contentType = headers->Find(String::New("CONTENT-TYPE"));
    if (!contentType.IsNullReference())
    {
        const std::u16string& value = contentType->Units();
        const size_t at = FindIgnoringCase(value, u"charset");
        // The search starts at the charset position so that the = of an earlier parameter is not
        // taken.
        const size_t equals = at == std::u16string::npos ? at : value.find(u'=', at);
        if (equals != std::u16string::npos)
        {
            // Cut at the next parameter first, so a quoted name followed by one still reads.
            std::u16string name = value.substr(equals + 1);
            const size_t semicolon = name.find(u';');
            if (semicolon != std::u16string::npos)
                name = name.substr(0, semicolon);
            // The order matters: outer whitespace must go before the quotes are at the ends, and
            // the last pass removes whitespace that stood inside the quotes.
            name = Trim(Trim(Trim(name, nullptr), u"'\""), nullptr);
            try
            {
                return Encoding::GetEncoding(String::NewUTF16(name));
            }
            catch (const ArgumentException&)
            {
                const std::string message = "Unsupported encoding: '" + UTF16ToUTF8(name) + "'";
                Debug::Log(message.c_str());
            }
        }
    }
    return Encoding::get_UTF8();
}

Ref<String> WWW::EscapeURL(const Ref<String>& text) { return EscapeURL(text, Encoding::get_UTF8()); }

Ref<String> WWW::EscapeURL(const Ref<String>& text, const Ref<Encoding>& encoding)
{
    if (text.IsNullReference())
        return nullptr;
    // Tested before the encoding, so empty text gives an empty string even with a null encoding;
    // other text then gives null.
    if (text->Length() == 0)
        return String::New("");
    if (encoding.IsNullReference())
        return nullptr;
    return WWWTranscoder::URLEncode(text, encoding);
}

Ref<Array<Ref<String>>> WWW::FlattenedHeadersFrom(const Ref<StringDictionary>& headers)
{
    if (headers.IsNullReference())
        return nullptr;
    // Two slots per header, so three headers need six, filled in the table's own order.
    Ref<Array<Ref<String>>> flat = New<Array<Ref<String>>>(headers->get_Count() * 2);
    int32_t i = 0;
    for (const StringDictionary::Entry& e : headers->Entries())
    {
        if (e.second.IsNullReference())
            RaiseNullException("%s", "");
        (*flat)[i++] = e.first;
        (*flat)[i++] = e.second;
    }
    return flat;
}

// Turns raw header lines into a table, with the status line kept under its own key. Lines without
// a separator, including blank ones, are dropped.
Ref<StringDictionary> WWW::ParseResponseHeaderText(const Ref<String>& input)
{
    if (input.IsNullReference())
        RaiseArgumentException("input was null to ParseResponseHeaderText");
    Ref<StringDictionary> table = New<StringDictionary>(true);
    const std::u16string& text = input->Units();
    bool first = true;
    size_t pos = 0;
    // One pass over the text: each line is looked at once.
    while (pos < text.size())
    {
        size_t end = pos;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const std::u16string line = text.substr(pos, end - pos);
        pos = end;
        // CR, LF and CRLF each end one line. Taking at least one character here is also what moves
        // the loop past an empty line.
        if (pos < text.size() && text[pos] == u'\r')
            ++pos;
        if (pos < text.size() && text[pos] == u'\n')
            ++pos;
        if (first)
        {
            first = false;
            // Only the very first line can be the status line. If it does not start with HTTP/ it
            // falls through and is read as an ordinary header.
            if (line.compare(0, 5, u"HTTP/") == 0)
            {
                table->set_Item(String::New(kWWWStatusKey), String::NewUTF16(line));
                continue;
            }
        }
        // Splits at the first colon followed by a space, so a later one stays in the value: "A: b:
        // c" stores "b: c" under A.
        const size_t separator = line.find(u": ");
        if (separator == std::u16string::npos)
            continue;
        Ref<String> name = String::NewUTF16(UpperAscii(line.substr(0, separator)));
        std::u16string value = line.substr(separator + 2);
        // A repeated header is joined instead of overwritten: values a and then b are stored as
        // "a, b", in order of arrival.
        if (Ref<String> old = table->Find(name); !old.IsNullReference())
            value = old->Units() + u", " + value;
        table->set_Item(name, String::NewUTF16(value));
    }
    return table;
}

// ---- WWWForm

WWWForm::WWWForm()
{
    // Drawn once per form and kept, because get_headers and get_data must agree on it even when
    // called separately.
    boundary.resize(40);
    for (uint8_t& b : boundary)
    {
        // Folds the 62 values from 48 to 109 onto digits and letters by jumping the gaps in ASCII.
        // 57 stays 9, 58 becomes 65 (A), 84 becomes 91 and then 97 (a), and 109 ends at 122 (z).
        // The second test must see the already shifted value.
        int32_t r = Random::RangeInt(48, 110);
        if (r > 57)
            r += 7;
        if (r > 90)
            r += 6;
        b = static_cast<uint8_t>(r);
    }
}

void WWWForm::AddField(const Ref<String>& fieldName, const Ref<String>& value) { AddField(fieldName, value, Encoding::get_UTF8()); }

void WWWForm::AddField(const Ref<String>& fieldName, const Ref<String>& value, const Ref<Encoding>& encoding)
{
    // Checked before anything is appended, since the four lists are read by a common index and
    // must keep equal lengths.
    if (encoding.IsNullReference() || value.IsNullReference())
        RaiseNullException("%s", "");
    fieldNames.push_back(fieldName);
    // The null file name marks a plain field, and get_data then leaves out the filename attribute.
    fileNames.push_back(nullptr);
    formData.push_back(encoding->GetBytes(value));
    types.push_back(String::New("text/plain; charset=\"" + ToUTF8(encoding->get_WebName()) + "\""));
}

void WWWForm::AddField(const Ref<String>& fieldName, int32_t i) { AddField(fieldName, String::New(std::to_string(i))); }

void WWWForm::AddBinaryData(const Ref<String>& fieldName, const Ref<Array<uint8_t>>& contents) { AddBinaryData(fieldName, contents, nullptr, nullptr); }

void WWWForm::AddBinaryData(const Ref<String>& fieldName, const Ref<Array<uint8_t>>& contents, const Ref<String>& fileName)
{
    AddBinaryData(fieldName, contents, fileName, nullptr);
}

void WWWForm::AddBinaryData(const Ref<String>& fieldName, const Ref<Array<uint8_t>>& contents, const Ref<String>& fileName, const Ref<String>& mimeType)
{
    // One binary part switches the whole form to multipart, including fields added earlier, and
    // nothing sets this back.
    containsFiles = true;
    if (contents.IsNullReference())
        RaiseNullException("%s", "");
    // The length test comes first so that memcmp does not read past a short array.
    const bool png = contents->Length() > 8 && std::memcmp(contents->begin(), kPngSignature, 8) == 0;
    // The name and type are guessed separately, each only when the caller gave none. PNG contents
    // in field "shot" become shot.png with image/png, other contents shot.dat with
    // application/octet-stream.
    Ref<String> file = fileName;
    if (file.IsNullReference())
        file = String::New(ToUTF8(fieldName) + (png ? ".png" : ".dat"));
    Ref<String> type = mimeType;
    if (type.IsNullReference())
        type = String::New(png ? "image/png" : "application/octet-stream");
    fieldNames.push_back(fieldName);
    fileNames.push_back(file);
    formData.push_back(contents);
    types.push_back(type);
}

Ref<StringDictionary> WWWForm::get_headers() const
{
    Ref<StringDictionary> headers = New<StringDictionary>();
    if (containsFiles)
        headers->set_Item(String::New("Content-Type"),
                          String::New("multipart/form-data; boundary=\"" + std::string(boundary.begin(), boundary.end()) + "\""));
    else
        headers->set_Item(String::New("Content-Type"), String::New("application/x-www-form-urlencoded"));
    return headers;
}

// Builds the body anew on each call. Names are encoded as UTF-8 here, while values are already
// bytes in the encoding given to AddField. Without files, field "a b" with value 1&2 gives
// a+b=1%262.
Ref<Array<uint8_t>> WWWForm::get_data() const
{
    std::string out;
    const Ref<Encoding> utf8 = Encoding::get_UTF8();
    if (!containsFiles)
    {
        for (size_t i = 0; i < formData.size(); ++i)
        {
            if (i > 0)
                out.push_back('&');
            const std::string name = fieldNames[i].IsNullReference() ? std::string() : utf8->Encode(fieldNames[i]->Units());
            out += EncodeBytes(reinterpret_cast<const uint8_t*>(name.data()), name.size(), '%', '+', kURLForbidden, kURLHexDigits);
            out.push_back('=');
            const Ref<Array<uint8_t>>& d = formData[i];
            out += EncodeBytes(d->begin(), size_t(d->Length()), '%', '+', kURLForbidden, kURLHexDigits);
        }
        return BytesOf(out);
    }
    out.reserve(1024);
    const std::string b(boundary.begin(), boundary.end());
    // A name that is not plain 7-bit text (or that looks like an encoded word) goes as one.
    auto headerText = [&](const Ref<String>& s) {
        // Both checks are needed: text that merely contains =? could be decoded by the receiver as
        // an encoded word. The UTF-8 bytes C3 A9 come out as =C3=A9 inside the word.
        const std::string bytes = s.IsNullReference() ? std::string() : utf8->Encode(s->Units());
        if (AllSevenBit(bytes) && bytes.find("=?") == std::string::npos)
            return bytes;
        return "=?" + ToUTF8(utf8->get_HeaderName()) + "?Q?" +
               EncodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), '=', '_', kQPForbidden, kQPHexDigits) + "?=";
    };
    for (size_t i = 0; i < formData.size(); ++i)
    {
        // Each part opens with the boundary on its own line after two hyphens, and an empty line
        // separates its headers from its content.
        out += "\r\n--" + b + "\r\n";
        out += "Content-Type: " + utf8->Encode(types[i]->Units()) + "\r\n";
        out += "Content-disposition: form-data; name=\"" + headerText(fieldNames[i]) + "\"";
        if (!fileNames[i].IsNullReference())
            out += "; filename=\"" + headerText(fileNames[i]) + "\"";
        out += "\r\n\r\n";
        const Ref<Array<uint8_t>>& d = formData[i];
        // Appended by length and unescaped, so zero bytes survive; the boundary alone tells where
        // the part ends.
        out.append(reinterpret_cast<const char*>(d->begin()), size_t(d->Length()));
    }
    // The two extra hyphens after the boundary mark the end of the multipart body.
    out += "\r\n--" + b + "--\r\n";
    return BytesOf(out);
}

// ---- WWWTranscoder

Ref<Array<uint8_t>> WWWTranscoder::UrlHexChars() { return BytesOf(kURLHexDigits); }
Ref<Array<uint8_t>> WWWTranscoder::QpHexChars() { return BytesOf(kQPHexDigits); }
Ref<Array<uint8_t>> WWWTranscoder::UrlForbidden() { return BytesOf(kURLForbidden); }
Ref<Array<uint8_t>> WWWTranscoder::QpForbidden() { return BytesOf(kQPForbidden); }

// High digit first: 0x2F picks entries 2 and 15. The caller's table therefore needs at least 16
// entries.
Ref<Array<uint8_t>> WWWTranscoder::Byte2Hex(uint8_t b, const Ref<Array<uint8_t>>& hexChars)
{
    ScriptingRequireNonNull(hexChars.Get());
    Ref<Array<uint8_t>> out = New<Array<uint8_t>>(2);
    (*out)[0] = (*hexChars)[b >> 4];
    (*out)[1] = (*hexChars)[b & 15];
    return out;
}

// Follows the same steps as EncodeBytes, but with the caller's own forbidden bytes. That table is
// looked at only for printable bytes other than space, so a null one raises when the first such
// byte arrives.
Ref<Array<uint8_t>> WWWTranscoder::Encode(const Ref<Array<uint8_t>>& input, uint8_t escapeChar, uint8_t space, const Ref<Array<uint8_t>>& forbidden,
                                          bool uppercase)
{
    ScriptingRequireNonNull(input.Get());
    const Ref<Array<uint8_t>> digits = uppercase ? QpHexChars() : UrlHexChars();
    std::string out;
    out.reserve(size_t(input->Length()) * 2);
    for (uint8_t b : *input)
    {
        if (b == 32)
            out.push_back(char(space));
        else if (b < 32 || b > 126 || ByteArrayContains(forbidden, b))
        {
            out.push_back(char(escapeChar));
            out.push_back(char((*digits)[b >> 4]));
            out.push_back(char((*digits)[b & 15]));
        }
        else
            out.push_back(char(b));
    }
    return BytesOf(out);
}

bool WWWTranscoder::ByteArrayContains(const Ref<Array<uint8_t>>& array, uint8_t b)
{
    ScriptingRequireNonNull(array.Get());
    for (uint8_t x : *array)
        if (x == b)
            return true;
    return false;
}

Ref<String> WWWTranscoder::URLEncode(const Ref<String>& toEncode) { return URLEncode(toEncode, Encoding::get_UTF8()); }

// The encoding decides the escapes: é is %c3%a9 in UTF-8, because each encoded byte is escaped,
// not each character.
Ref<String> WWWTranscoder::URLEncode(const Ref<String>& toEncode, const Ref<Encoding>& e)
{
    ScriptingRequireNonNull(toEncode.Get());
    const std::string bytes = EncodedText(toEncode, e);
    return String::New(EncodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), '%', '+', kURLForbidden, kURLHexDigits));
}

// Takes the bytes as they are, with no encoding step, so it suits data that is already encoded.
Ref<Array<uint8_t>> WWWTranscoder::URLEncode(const Ref<Array<uint8_t>>& toEncode)
{
    ScriptingRequireNonNull(toEncode.Get());
    return BytesOf(EncodeBytes(toEncode->begin(), size_t(toEncode->Length()), '%', '+', kURLForbidden, kURLHexDigits));
}

Ref<String> WWWTranscoder::QPEncode(const Ref<String>& toEncode) { return QPEncode(toEncode, Encoding::get_UTF8()); }

// Yields only the escaped text, without the =?...?Q? frame that get_data adds. "a_b c" becomes
// a=5Fb_c.
Ref<String> WWWTranscoder::QPEncode(const Ref<String>& toEncode, const Ref<Encoding>& e)
{
    ScriptingRequireNonNull(toEncode.Get());
    const std::string bytes = EncodedText(toEncode, e);
    return String::New(EncodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), '=', '_', kQPForbidden, kQPHexDigits));
}

bool WWWTranscoder::SevenBitClean(const Ref<String>& s) { return SevenBitClean(s, Encoding::get_UTF8()); }

// Judges the encoded bytes, not the characters, so the answer can depend on the encoding.
bool WWWTranscoder::SevenBitClean(const Ref<String>& s, const Ref<Encoding>& e)
{
    ScriptingRequireNonNull(s.Get());
    return AllSevenBit(EncodedText(s, e));
}

bool WWWTranscoder::SevenBitClean(const Ref<Array<uint8_t>>& input)
{
    ScriptingRequireNonNull(input.Get());
    for (uint8_t b : *input)
        if (b < 32 || b > 126)
            return false;
    return true;
}
} // namespace OrvanEngine
