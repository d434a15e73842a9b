#pragma once
// UTF-16 text as text rendering and the immediate-mode GUI pass it around:
// {code units (not terminated), signed 32-bit length, owns flag}.
#include <cstddef>
#include <cstdint>

class Utf16String
{
public:
    Utf16String() noexcept = default;
    // From NUL-terminated UTF-8. Invalid UTF-8 gives length 0 (the buffer is still owned).
    explicit Utf16String(const char* utf8);
    Utf16String(const Utf16String& o);
    Utf16String(Utf16String&& o) noexcept;
    ~Utf16String();
    Utf16String& operator=(const Utf16String& o);
    Utf16String& operator=(Utf16String&& o) noexcept;

    // Refers to code units owned elsewhere (a script string) without copying.
    void AssignBorrowed(const uint16_t* units, int32_t length) noexcept;

    const uint16_t* text() const noexcept { return m_Text; }
    int32_t length() const noexcept { return m_Length; }
    bool owns() const noexcept { return m_Owns != 0; }

private:
    void Release() noexcept;
    void CopyFrom(const Utf16String& o);

    uint16_t* m_Text = nullptr;
    int32_t m_Length = 0;
    uint8_t m_Owns = 0;
};

// Converts UTF-8 into at most capacity code units; returns the count, or -1
// when the input is not valid UTF-8 (overlong forms, surrogates, values above
// U+10FFFF and cut sequences are invalid).
int32_t ConvertUtf8ToUtf16(const char* utf8, size_t length, uint16_t* out, size_t capacity);
