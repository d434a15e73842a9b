#pragma once
// System.Text.Encoding: the text encodings script code converts bytes with
// (UTF-8, US-ASCII, ISO-8859-1, UTF-16 in both byte orders, UTF-32), found by
// their web names and aliases, ignoring case.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
class ScriptImageBuilder;

class Encoding final : public ScriptObject
{
public:
    enum Kind : int32_t
    {
        kUTF8,
        kASCII,
        kLatin1,
        kUTF16LE,
        kUTF16BE,
        kUTF32LE,
    };

    explicit Encoding(Kind kind = kUTF8) : m_Kind(kind) {}

    static Ref<Encoding> get_UTF8();
    static Ref<Encoding> get_ASCII();
    static Ref<Encoding> get_Unicode();
    static Ref<Encoding> get_BigEndianUnicode();
    static Ref<Encoding> get_UTF32();
    // A null name raises ArgumentNullException, an unknown one ArgumentException.
    static Ref<Encoding> GetEncoding(const Ref<String>& name);
    // Null when the name is not known.
    static Ref<Encoding> Find(std::string_view name);

    // A null string raises ArgumentNullException. Characters the encoding
    // cannot hold become '?'.
    Ref<Array<uint8_t>> GetBytes(const Ref<String>& text) const;
    // A null array raises ArgumentNullException. Ill-formed input becomes U+FFFD.
    Ref<String> GetString(const Ref<Array<uint8_t>>& bytes) const;
    Ref<String> GetString(const uint8_t* bytes, size_t count) const;
    Ref<String> get_WebName() const;
    // The name used in mail and form headers.
    Ref<String> get_HeaderName() const { return get_WebName(); }
    Kind GetKind() const { return m_Kind; }

    std::u16string Decode(const uint8_t* bytes, size_t count) const;
    std::string Encode(std::u16string_view units) const;

private:
    Kind m_Kind;
};

void RegisterCoreTextClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
