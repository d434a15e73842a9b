/*
 * Converts strict UTF-8 to UTF-16 and manages the buffer that holds the result. A string either
 * owns its allocation or borrows units from elsewhere, and m_Owns alone decides whether Release
 * frees them. Copies own their units even when the source borrowed, while moves hand over pointer
 * and flag together.
 */
#include "Runtime/Core/Strings/Utf16String.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Memory/Memory.h"

int32_t ConvertUtf8ToUtf16(const char* utf8, size_t length, uint16_t* out, size_t capacity)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0, n = 0;
    while (i < length)
    {
        uint32_t c = p[i];
        size_t extra;
        uint32_t minimum;
        if (c < 0x80)
            extra = 0, minimum = 0;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, c &= 0x1F, minimum = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, c &= 0x0F, minimum = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, c &= 0x07, minimum = 0x10000;
        else
            return -1;
        // i is below length here, so the subtraction cannot wrap, and the continuation bytes read
        // below stay inside the input.
        if (extra > length - i - 1)
            return -1;
        for (size_t k = 1; k <= extra; ++k)
        {
            unsigned char b = p[i + k];
            if ((b & 0xC0) != 0x80)
                return -1;
            c = (c << 6) | (b & 0x3F);
        }
        // minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return -1;
        i += extra + 1;
        size_t units = c >= 0x10000 ? 2 : 1;
        // The INT32_MAX bound keeps the returned count from turning negative and passing for an
        // error.
        if (n + units > capacity || n + units > INT32_MAX)
            return -1;
        if (units == 2)
        {
            // U+1F600 leaves 0xF600: the top ten bits give D83D, the low ten DE00.
            c -= 0x10000;
            out[n++] = static_cast<uint16_t>(0xD800 | (c >> 10));
            out[n++] = static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
        }
        else
            out[n++] = static_cast<uint16_t>(c);
    }
    return static_cast<int32_t>(n);
}

Utf16String::Utf16String(const char* utf8)
{
    size_t bytes = utf8 ? std::strlen(utf8) : 0;
    // Null and empty input keep the default members, with no buffer to free.
    if (bytes == 0)
        return;
    // UTF-8 never needs more code units than bytes.
    m_Text = static_cast<uint16_t*>(AllocateMemory(bytes * 2, 16, kMemUTF16String, 0, "", __LINE__));
    if (!m_Text)
        throw std::bad_alloc();
    m_Owns = 1;
    int32_t n = ConvertUtf8ToUtf16(utf8, bytes, m_Text, bytes);
    m_Length = n < 0 ? 0 : n;
}

// Overwrites the members without freeing them, so an existing string must call Release first.
void Utf16String::CopyFrom(const Utf16String& o)
{
    if (o.m_Length <= 0)
    {
        m_Text = nullptr;
        m_Length = 0;
        m_Owns = 0;
        return;
    }
    size_t bytes = static_cast<size_t>(o.m_Length) * 2;
    m_Text = static_cast<uint16_t*>(AllocateMemory(bytes, 16, kMemUTF16String, 0, "", __LINE__));
    if (!m_Text)
        throw std::bad_alloc();
    std::memcpy(m_Text, o.m_Text, bytes);
    m_Length = o.m_Length;
    m_Owns = 1;
}

Utf16String::Utf16String(const Utf16String& o) { CopyFrom(o); }

Utf16String::Utf16String(Utf16String&& o) noexcept : m_Text(o.m_Text), m_Length(o.m_Length), m_Owns(o.m_Owns)
{
    // Without this reset both destructors would free the same buffer.
    o.m_Text = nullptr;
    o.m_Length = 0;
    o.m_Owns = 0;
}

Utf16String::~Utf16String() { Release(); }

void Utf16String::Release() noexcept
{
    if (m_Owns)
        FreeMemoryNoThrow(m_Text, kMemUTF16String);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = 0;
}

Utf16String& Utf16String::operator=(const Utf16String& o)
{
    if (this != &o)
    {
        // If CopyFrom then throws, this string is left empty, not dangling.
        Release();
        CopyFrom(o);
    }
    return *this;
}

Utf16String& Utf16String::operator=(Utf16String&& o) noexcept
{
    if (this != &o)
    {
        Release();
        m_Text = o.m_Text;
        m_Length = o.m_Length;
        m_Owns = o.m_Owns;
        o.m_Text = nullptr;
        o.m_Length = 0;
        o.m_Owns = 0;
    }
    return *this;
}

void Utf16String::AssignBorrowed(const uint16_t* units, int32_t length) noexcept
{
    Release();
    if (!units || length <= 0)
        return;
    // Borrowed units are neither written nor freed here; the caller must keep them alive while
    // this string refers to them.
    m_Text = const_cast<uint16_t*>(units);
    m_Length = length;
}
