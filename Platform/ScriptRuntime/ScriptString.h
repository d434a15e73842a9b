#pragma once
// Script strings: immutable, UTF-16. Lengths and indices count UTF-16 units, a
// char is one 16-bit unit. Game code converts at the edge (New, ToUTF8).
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
class String final : public ScriptObject
{
public:
    // From UTF-8 text; ill-formed bytes become U+FFFD, encoded surrogates are kept.
    static Ref<String> New(std::string_view utf8);
    static Ref<String> NewUTF16(std::u16string_view units);

    explicit String(std::u16string units);

    int32_t Length() const noexcept { return static_cast<int32_t>(m_Units.size()); }
    char16_t operator[](int32_t index) const;   // IndexOutOfRangeException when outside
    const std::u16string& Units() const noexcept { return m_Units; }
    std::string ToUTF8() const;

    bool Equals(std::string_view utf8) const;

private:
    std::u16string m_Units;
};

// The lenient conversions: a surrogate pair becomes one 4-byte sequence, a lone
// surrogate is encoded by its own value in 3 bytes (and read back the same way).
std::string UTF16ToUTF8(std::u16string_view units);
// The UTF-8 form written into out, which has room for kMaxUTF8BytesPerUnit bytes
// a unit (a surrogate pair takes four for two); the count of bytes written.
constexpr size_t kMaxUTF8BytesPerUnit = 3;
size_t WriteUTF8(std::u16string_view units, char* out);
std::u16string UTF8ToUTF16(std::string_view utf8);

// UTF-8 of a string reference; null gives "".
std::string ToUTF8(const Ref<String>& s);
inline Ref<String> MakeString(std::string_view utf8) { return String::New(utf8); }
} // namespace OrvanEngine
