/*
 * Holds text in one of three forms, inline, owned heap or borrowed, told apart by where m_Chars
 * points and whether the capacity is zero. Constructors that copy text first set the empty inline
 * form and then go through Assign, the one place where a string allocates. FreeHeap acts only on
 * the owned form and uses the label the string carries. The formatting helpers print into a stack
 * buffer and copy the result out, and TempAllocOwner ties one block to a scope.
 */
#include "Runtime/Core/Strings/LabeledString.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/Memory.h"

void LabeledString::SetInlineEmpty() noexcept
{
    // Zeroing the field also writes the NUL of the inline text, since both share the same eight
    // bytes.
    m_CapacityOrInline = 0;
    m_Chars = InlineBuffer();
    m_Length = 0;
}

LabeledString::LabeledString(MemoryLabel label) noexcept : m_Label(label) { SetInlineEmpty(); }

LabeledString::LabeledString(const char* s, size_t n, MemoryLabel label) : m_Label(label)
{
    // Assign reads the current pointer and capacity, so a valid empty state must exist first.
    SetInlineEmpty();
    Assign(s, n);
}

LabeledString::LabeledString(const LabeledString& o) : m_Label(o.m_Label)
{
    SetInlineEmpty();
    Assign(o.m_Chars, o.size());
}

LabeledString::LabeledString(LabeledString&& o) noexcept
    : m_Chars(o.m_Chars), m_Length(o.m_Length), m_CapacityOrInline(o.m_CapacityOrInline), m_Label(o.m_Label)
{
    // The inline text came over with the capacity field, but the copied pointer still aims at o's
    // own field.
    if (o.is_inline())
        m_Chars = InlineBuffer();
    o.SetInlineEmpty();
}

LabeledString::~LabeledString() { FreeHeap(); }

LabeledString& LabeledString::operator=(const LabeledString& o)
{
    if (this != &o)
        Assign(o.m_Chars, o.size());
    return *this;
}

LabeledString& LabeledString::operator=(LabeledString&& o) noexcept
{
    if (this != &o)
    {
        FreeHeap();
        m_Chars = o.is_inline() ? InlineBuffer() : o.m_Chars;
        m_Length = o.m_Length;
        m_CapacityOrInline = o.m_CapacityOrInline;
        // A buffer must be freed under the label it was allocated with, so the label moves along;
        // copy assignment keeps the target's label.
        m_Label = o.m_Label;
        o.SetInlineEmpty();
    }
    return *this;
}

LabeledString LabeledString::Borrow(const char* s, size_t n, MemoryLabel label) noexcept
{
    LabeledString r(label);
    r.m_Chars = const_cast<char*>(s);
    r.m_Length = n;
    r.m_CapacityOrInline = 0;
    return r;
}

void LabeledString::FreeHeap() noexcept
{
    if (OwnsHeap())
        FreeMemoryNoThrow(m_Chars, m_Label);
}

void LabeledString::Assign(const char* s, size_t n)
{
    uintptr_t src = reinterpret_cast<uintptr_t>(s);
    uintptr_t lo = reinterpret_cast<uintptr_t>(m_Chars);
    // Only the characters themselves count: the address one past the end may
    // be the start of unrelated text (always so for borrowed characters).
    bool inside = src >= lo && src < lo + m_Length;
    // The given n is ignored here: with "hello world" and s at the 'w', n becomes 11 - 6 = 5.
    if (inside)
    {
        // A tail of our own text: it runs to the current end.
        n = static_cast<size_t>(lo + m_Length - src);
        if (!is_borrowed())
        {
            std::memmove(m_Chars, s, n);
            m_Chars[n] = '\0';
            m_Length = n;
            return;
        }
        // Borrowed characters are never written: copy below, before letting go.
    }
    if (!is_borrowed() && n <= capacity())
    {
        std::memcpy(m_Chars, s, n);
        m_Chars[n] = '\0';
        m_Length = n;
        return;
    }
    char* old = OwnsHeap() ? m_Chars : nullptr;
    // Only borrowed text gets here with n up to 7, because inline and heap buffers hold at least
    // 7.
    if (n <= kInlineCapacity)
    {
        char tmp[kInlineCapacity + 1];
        std::memcpy(tmp, s, n);
        m_CapacityOrInline = 0;
        m_Chars = InlineBuffer();
        std::memcpy(m_Chars, tmp, n);
    }
    else
    {
        // The allocation comes before any member changes, so a throw leaves the string as it was.
        char* p = static_cast<char*>(AllocateMemory(n + 1, 16, m_Label, 0, "", __LINE__));
        if (!p)
            throw std::bad_alloc();
        std::memcpy(p, s, n);
        m_Chars = p;
        m_CapacityOrInline = n;
    }
    m_Chars[n] = '\0';
    m_Length = n;
    if (old)
        FreeMemoryNoThrow(old, m_Label);
}

LabeledString FormatLabeledString(const char* format, ...)
{
    char buffer[kFormatStringBufferSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return LabeledString(kMemTempAlloc);
    // vsnprintf returns the length the full text needs, so a longer result is cut to the buffer
    // size less the NUL.
    size_t len = static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1;
    return LabeledString(buffer, len, kMemTempAlloc);
}

LabeledString FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return LabeledString("Unknown", 7, kMemTempAlloc);
    if (bytes <= 511)
        return FormatLabeledString("%lld B", static_cast<long long>(bytes));
    if (bytes <= 524287)
        return FormatLabeledString("%01.1f KB", static_cast<double>(bytes) / 1024.0);
    // The whole-number division drops part of a KB first: 524288 gives 512 / 1024.0, printed as
    // "0.5 MB".
    if (bytes <= 536870911)
        return FormatLabeledString("%01.1f MB", static_cast<double>(bytes / 1024) / 1024.0);
    return FormatLabeledString("%01.2f GB", static_cast<double>(bytes / 1048576) / 1024.0);
}

TempAllocOwner::TempAllocOwner(size_t size, size_t alignment)
    : m_Block(AllocateMemory(size, alignment, kMemTempAlloc, 0, "", __LINE__))
{
}

TempAllocOwner::~TempAllocOwner()
{
    // Release and a move leave null behind, so the block is freed by one owner only.
    if (m_Block)
        FreeMemoryNoThrow(m_Block, kMemTempAlloc);
}
