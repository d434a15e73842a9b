#pragma once
// A small string that carries its own memory label, for the places where the
// memory manager itself builds text. Up to 7 characters live in the capacity
// field; a capacity of 0 with an outside pointer means borrowed characters
// (never written, never freed).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Strings/StringUtility.h"

class LabeledString
{
public:
    static constexpr size_t kInlineCapacity = 7;

    explicit LabeledString(MemoryLabel label = kMemTempAlloc) noexcept;
    LabeledString(const char* s, size_t n, MemoryLabel label);
    LabeledString(std::string_view s, MemoryLabel label) : LabeledString(s.data(), s.size(), label) {}
    LabeledString(const LabeledString& o);
    LabeledString(LabeledString&& o) noexcept;
    ~LabeledString();
    LabeledString& operator=(const LabeledString& o);
    LabeledString& operator=(LabeledString&& o) noexcept;

    // Refers to characters owned elsewhere; they must outlive the string.
    static LabeledString Borrow(const char* s, size_t n, MemoryLabel label = kMemTempAlloc) noexcept;

    // Keeps the current buffer when it can hold n characters. A source inside
    // this string's characters makes the string that source up to its end.
    void Assign(const char* s, size_t n);
    void Assign(std::string_view s) { Assign(s.data(), s.size()); }

    const char* c_str() const noexcept { return m_Chars; }
    const char* data() const noexcept { return m_Chars; }
    size_t size() const noexcept { return static_cast<size_t>(m_Length); }
    bool empty() const noexcept { return m_Length == 0; }
    bool is_inline() const noexcept { return m_Chars == InlineBuffer(); }
    bool is_borrowed() const noexcept { return !is_inline() && m_CapacityOrInline == 0; }
    // Characters the current buffer holds without a new allocation (0 when borrowed).
    size_t capacity() const noexcept { return is_inline() ? kInlineCapacity : static_cast<size_t>(m_CapacityOrInline); }
    MemoryLabel label() const noexcept { return m_Label; }
    std::string_view view() const noexcept { return std::string_view(m_Chars, size()); }
    operator std::string_view() const noexcept { return view(); }

    friend bool operator==(const LabeledString& a, std::string_view b) noexcept { return a.view() == b; }

private:
    char* InlineBuffer() noexcept { return reinterpret_cast<char*>(&m_CapacityOrInline); }
    const char* InlineBuffer() const noexcept { return reinterpret_cast<const char*>(&m_CapacityOrInline); }
    bool OwnsHeap() const noexcept { return !is_inline() && m_CapacityOrInline != 0; }
    void FreeHeap() noexcept;
    void SetInlineEmpty() noexcept;

    char* m_Chars;
    uint64_t m_Length;
    uint64_t m_CapacityOrInline;
    MemoryLabel m_Label;
};
static_assert(sizeof(LabeledString) == 32, "{characters, length, capacity or inline text, label}");

// FormatString into a LabeledString under "TempAlloc".
LabeledString FormatLabeledString(const char* format, ...) ORVAN_PRINTF_FORMAT(1, 2);
// "Unknown", "%lld B", "%01.1f KB", "%01.1f MB" or "%01.2f GB"; each unit up to
// 512 of the next smaller one.
LabeledString FormatBytes(int64_t bytes);

// One block under "TempAlloc", freed under that label when the owner goes.
class TempAllocOwner
{
public:
    explicit TempAllocOwner(size_t size, size_t alignment = 16);
    // Takes over a block allocated under "TempAlloc".
    static TempAllocOwner Adopt(void* block) noexcept { return TempAllocOwner(block); }
    TempAllocOwner(TempAllocOwner&& o) noexcept : m_Block(o.m_Block) { o.m_Block = nullptr; }
    TempAllocOwner(const TempAllocOwner&) = delete;
    TempAllocOwner& operator=(const TempAllocOwner&) = delete;
    ~TempAllocOwner();

    void* Get() const noexcept { return m_Block; }
    // Hands the block to the caller, who frees it under "TempAlloc".
    void* Release() noexcept
    {
        void* p = m_Block;
        m_Block = nullptr;
        return p;
    }

private:
    explicit TempAllocOwner(void* block) noexcept : m_Block(block) {}
    void* m_Block;
};
