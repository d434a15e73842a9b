/*
 * Packs a string into 24 bytes whose last byte tells which of two layouts is in use; the accessors
 * test that byte and work out the address of the text on each call. Edits that take source
 * characters funnel into replace, fills go through append(n, c), and cuts only set the length. The
 * label is part of the type, so a buffer changes hands only between strings of one flavour, and
 * other flavours get a copy of the characters. Searches, comparisons and hashes all work on a
 * string_view of the text, which makes them independent of layout and flavour.
 */
#pragma once
// The engine string: 22 characters inline, longer text in a heap buffer that
// comes from the engine allocator under the flavour's memory label.
//
// Flavours:
//   core::string  - "NewDelete": what the formatting helpers return
//   EngineString  - "String": long-lived strings kept by engine objects
//   TempString    - "TempAlloc": strings that live within one operation
//
// Heap capacities are one less than a multiple of 16 (the buffer holds the NUL);
// appending grows to at least twice the old capacity. A request above
// kMaxSize characters throws std::length_error.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Memory/MemoryLabels.h"

static_assert(std::endian::native == std::endian::little, "the string's form flag lives in the top byte of the capacity");

namespace core
{
// Throwing out of line keeps <stdexcept> out of this header.
[[noreturn]] void ThrowStringLengthError();
[[noreturn]] void ThrowStringAllocationError();

template <MemoryLabel kLabel>
class basic_string;

// Tells engine strings of any flavour from other types, so that the generic view constructor below
// leaves them to the constructors made for them.
template <class T>
struct is_engine_string : std::false_type {};
template <MemoryLabel L>
struct is_engine_string<basic_string<L>> : std::true_type {};

template <MemoryLabel kLabel>
class basic_string
{
public:
    using value_type = char;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using iterator = char*;
    using const_iterator = const char*;
    using reference = char&;
    using const_reference = const char&;

    // Same value as std::string_view::npos, so search results from the view can be returned and
    // compared unchanged.
    static constexpr size_t npos = static_cast<size_t>(-1);
    // The 24 bytes less the flag byte and the NUL. StringCapacityFor repeats this 22 as a literal,
    // so the two must change together.
    static constexpr size_t kInlineCapacity = 22;
    // One less than a multiple of 16, like the heap capacities, so StringCapacityFor(kMaxSize) is
    // kMaxSize itself. StringGrownCapacity and the length error's message repeat the number.
    static constexpr size_t kMaxSize = 2147483631;
    static constexpr MemoryLabel kMemoryLabel = kLabel;

    basic_string() noexcept { SetInlineSize(0); }
    // s must point to NUL-terminated text; strlen cannot take null.
    basic_string(const char* s) { Construct(s, std::strlen(s)); }
    basic_string(const char* s, size_t n) { Construct(s, n); }
    basic_string(std::string_view s) { Construct(s.data(), s.size()); }
    basic_string(size_t n, char c) { ConstructFill(n, c); }
    basic_string(const char* first, const char* last) { Construct(first, static_cast<size_t>(last - first)); }
    basic_string(const basic_string& o) { Construct(o.data(), o.size()); }
    // Copying the raw bytes is enough for both layouts, since neither holds a pointer into the
    // object. Resetting o makes this string the buffer's only owner.
    basic_string(basic_string&& o) noexcept
    {
        std::memcpy(m_Rep, o.m_Rep, sizeof(m_Rep));
        o.SetInlineSize(0);
    }
    // A buffer must be freed under the label it came from, so text from another flavour is copied
    // and there is no move counterpart.
    template <MemoryLabel kOther, std::enable_if_t<kOther != kLabel, int> = 0>
    basic_string(const basic_string<kOther>& o) { Construct(o.data(), o.size()); }
    // std::string and other views: explicit, as with the standard string.
    template <class T,
              std::enable_if_t<std::is_convertible_v<const T&, std::string_view> &&
                                   !std::is_convertible_v<const T&, const char*> &&
                                   !std::is_same_v<T, std::string_view> && !is_engine_string<T>::value,
                               int> = 0>
    explicit basic_string(const T& t)
    {
        // Going through a view keeps the source's length, so embedded NULs survive.
        std::string_view v = t;
        Construct(v.data(), v.size());
    }
    basic_string(const basic_string& o, size_t pos, size_t n = npos)
    {
        // string_view::substr throws for a position past the end. The clamp turns that case into
        // an empty string.
        std::string_view v = o.view().substr(pos <= o.size() ? pos : o.size(), n);
        Construct(v.data(), v.size());
    }

    ~basic_string()
    {
        if (!IsInline())
            FreeHeap(HeapPtr());
    }

    // Goes through replace, so a buffer that is large enough is kept, and assigning a string to
    // itself leaves the text as it was.
    basic_string& operator=(const basic_string& o) { return assign(o.data(), o.size()); }
    basic_string& operator=(basic_string&& o) noexcept
    {
        // Without this test a self-move would free its own buffer and end up empty.
        if (this != &o)
        {
            if (!IsInline())
                FreeHeap(HeapPtr());
            std::memcpy(m_Rep, o.m_Rep, sizeof(m_Rep));
            o.SetInlineSize(0);
        }
        return *this;
    }
    basic_string& operator=(const char* s) { return assign(s, std::strlen(s)); }
    basic_string& operator=(std::string_view s) { return assign(s.data(), s.size()); }
    basic_string& operator=(char c) { return assign(&c, 1); }
    template <MemoryLabel kOther, std::enable_if_t<kOther != kLabel, int> = 0>
    basic_string& operator=(const basic_string<kOther>& o) { return assign(o.data(), o.size()); }

    // Size and storage.
    size_t size() const noexcept { return IsInline() ? InlineSize() : HeapSize(); }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    // Characters that fit without a new buffer, not counting the NUL: 22 inline, otherwise 31, 47,
    // 63 and so on.
    size_t capacity() const noexcept { return IsInline() ? kInlineCapacity : HeapCapacity(); }
    static constexpr size_t max_size() noexcept { return kMaxSize; }
    bool is_inline() const noexcept { return IsInline(); }
    static constexpr MemoryLabel get_memory_label() noexcept { return kLabel; }

    // Inline text lives in the object itself, so this pointer goes stale when the string is moved
    // or swapped, as well as when it gets a new buffer.
    char* data() noexcept { return IsInline() ? reinterpret_cast<char*>(m_Rep) : HeapPtr(); }
    const char* data() const noexcept { return IsInline() ? reinterpret_cast<const char*>(m_Rep) : HeapPtr(); }
    const char* c_str() const noexcept { return data(); }
    std::string_view view() const noexcept { return std::string_view(data(), size()); }
    operator std::string_view() const noexcept { return view(); }

    // No bounds check. Index size() is valid and reads the NUL.
    char& operator[](size_t i) noexcept { return data()[i]; }
    const char& operator[](size_t i) const noexcept { return data()[i]; }
    char& front() noexcept { return data()[0]; }
    const char& front() const noexcept { return data()[0]; }
    // The string must not be empty, since size() - 1 would wrap around.
    char& back() noexcept { return data()[size() - 1]; }
    const char& back() const noexcept { return data()[size() - 1]; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return data(); }
    const_iterator cend() const noexcept { return data() + size(); }

    // Reserving never goes below the length; below the capacity it shrinks the
    // buffer (back inline when 22 characters suffice), unless that allocation fails.
    void reserve(size_t n);
    // reserve raises a request below the length to the length, so 0 asks for the tightest buffer.
    void shrink_to_fit() { reserve(0); }
    // The buffer and its capacity stay, ready for reuse.
    void clear() noexcept { SetSize(0); }
    void resize(size_t n, char c = '\0');
    // Trades the 24 bytes, which works for any mix of inline and heap strings and never allocates.
    // Both sides have the same label, so each buffer is still freed correctly.
    void swap(basic_string& o) noexcept
    {
        unsigned char tmp[sizeof(m_Rep)];
        std::memcpy(tmp, m_Rep, sizeof(m_Rep));
        std::memcpy(m_Rep, o.m_Rep, sizeof(m_Rep));
        std::memcpy(o.m_Rep, tmp, sizeof(m_Rep));
    }

    // Editing. Positions past the end are clamped to the end.
    basic_string& assign(const char* s, size_t n) { return replace(0, size(), s, n); }
    basic_string& assign(std::string_view s) { return assign(s.data(), s.size()); }
    basic_string& assign(size_t n, char c)
    {
        // Clearing first keeps old characters from being copied if append has to grow. A throw
        // from append therefore leaves the string empty.
        clear();
        return append(n, c);
    }
    // s may point into this string: replace either copies it aside or finishes reading it before
    // the old buffer goes.
    basic_string& append(const char* s, size_t n) { return replace(size(), 0, s, n); }
    basic_string& append(std::string_view s) { return append(s.data(), s.size()); }
    basic_string& append(const char* s) { return append(s, std::strlen(s)); }
    basic_string& append(size_t n, char c);
    basic_string& append(const char* first, const char* last) { return append(first, static_cast<size_t>(last - first)); }
    // Each growth at least doubles the capacity, so a loop of single characters reallocates
    // rarely: 22, 47, 95, 191.
    void push_back(char c) { append(1, c); }
    // The string must not be empty, because the length is reduced without a check.
    void pop_back() noexcept { SetSize(size() - 1); }
    basic_string& operator+=(std::string_view s) { return append(s.data(), s.size()); }
    basic_string& operator+=(const char* s) { return append(s, std::strlen(s)); }
    basic_string& operator+=(char c) { return append(1, c); }
    template <MemoryLabel kOther>
    basic_string& operator+=(const basic_string<kOther>& s) { return append(s.data(), s.size()); }

    basic_string& insert(size_t pos, std::string_view s) { return replace(pos, 0, s.data(), s.size()); }
    basic_string& insert(size_t pos, const char* s, size_t n) { return replace(pos, 0, s, n); }
    // The fill is built as a temporary string, which lives until the insert has finished.
    basic_string& insert(size_t pos, size_t n, char c) { return insert(pos, basic_string(n, c)); }
    // replace cuts npos down to what follows pos. The result is never longer than the text, so the
    // string is edited in place and the capacity stays.
    basic_string& erase(size_t pos = 0, size_t n = npos) { return replace(pos, n, "", 0); }
    iterator erase(const_iterator it)
    {
        // Turned into an index because replace works with positions. Erasing at 'b' in "abc"
        // returns an iterator to 'c'; erasing at end() changes nothing.
        size_t pos = static_cast<size_t>(it - data());
        replace(pos, 1, "", 0);
        return data() + pos;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        size_t pos = static_cast<size_t>(first - data());
        replace(pos, static_cast<size_t>(last - first), "", 0);
        return data() + pos;
    }
    // The source may lie inside this string.
    basic_string& replace(size_t pos, size_t n, const char* s, size_t count);
    basic_string& replace(size_t pos, size_t n, std::string_view s) { return replace(pos, n, s.data(), s.size()); }

    // Engine-style names used across the code base. Init gives the string
    // exactly the capacity a new string of n characters gets.
    void Init(const char* s, size_t n)
    {
        // The new text is complete before the swap, so s may lie inside this string and a throw
        // leaves it unchanged. The old buffer goes with tmp. Assign differs in that it keeps a
        // buffer that is large enough.
        basic_string tmp(s, n);
        swap(tmp);
    }
    void Assign(const char* s, size_t n) { assign(s, n); }
    void Append(const char* s, size_t n) { append(s, n); }
    void Reserve(size_t n) { reserve(n); }

    // Searching.
    size_t find(std::string_view s, size_t pos = 0) const noexcept { return view().find(s, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
    size_t find(const char* s, size_t pos = 0) const noexcept { return view().find(s, pos); }
    size_t rfind(std::string_view s, size_t pos = npos) const noexcept { return view().rfind(s, pos); }
    size_t rfind(char c, size_t pos = npos) const noexcept { return view().rfind(c, pos); }
    size_t rfind(const char* s, size_t pos = npos) const noexcept { return view().rfind(s, pos); }
    size_t find_first_of(std::string_view s, size_t pos = 0) const noexcept { return view().find_first_of(s, pos); }
    size_t find_first_of(char c, size_t pos = 0) const noexcept { return view().find_first_of(c, pos); }
    size_t find_last_of(std::string_view s, size_t pos = npos) const noexcept { return view().find_last_of(s, pos); }
    size_t find_last_of(char c, size_t pos = npos) const noexcept { return view().find_last_of(c, pos); }
    size_t find_first_not_of(std::string_view s, size_t pos = 0) const noexcept { return view().find_first_not_of(s, pos); }
    size_t find_first_not_of(char c, size_t pos = 0) const noexcept { return view().find_first_not_of(c, pos); }
    size_t find_last_not_of(std::string_view s, size_t pos = npos) const noexcept { return view().find_last_not_of(s, pos); }
    size_t find_last_not_of(char c, size_t pos = npos) const noexcept { return view().find_last_not_of(c, pos); }
    bool contains(std::string_view s) const noexcept { return find(s) != npos; }
    bool contains(char c) const noexcept { return find(c) != npos; }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool starts_with(char c) const noexcept { return view().starts_with(c); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    bool ends_with(char c) const noexcept { return view().ends_with(c); }

    basic_string substr(size_t pos = 0, size_t n = npos) const
    {
        // A start past the end gives an empty string instead of the exception string_view would
        // throw.
        if (pos > size())
            pos = size();
        return basic_string(view().substr(pos, n));
    }
    int compare(std::string_view s) const noexcept { return view().compare(s); }
    int compare(size_t pos, size_t n, std::string_view s) const noexcept
    {
        // The clamp matters because the function is noexcept: an exception from
        // string_view::substr would end the program.
        return view().substr(pos <= size() ? pos : size(), n).compare(s);
    }

    // Stream output without pulling in <ostream>.
    template <class Stream>
    friend auto operator<<(Stream& os, const basic_string& s) -> decltype(os << std::string_view())
    {
        // The return type names os << string_view, so this operator takes part only for streams
        // that accept a view.
        return os << s.view();
    }

private:
    // Layout: short form {22 characters, NUL, flag byte}; long form
    // {pointer, 64-bit length, 64-bit capacity}. The flag bit 0x80 of the last
    // byte marks the short form; a heap capacity never reaches that byte.
    static constexpr unsigned char kInlineFlag = 0x80;

    // Byte 23 is the top byte of the little-endian capacity. kMaxSize fits in 31 bits, so bytes 20
    // to 23 of a heap string are zero and the flag reads as clear.
    bool IsInline() const noexcept { return (m_Rep[23] & kInlineFlag) != 0; }
    size_t InlineSize() const noexcept { return m_Rep[23] & 0x7F; }
    // n must be at most 22. For 22 the last byte becomes 0x96 and the NUL goes to byte 22, just
    // before it; a larger n would put the NUL on the flag byte. A heap pointer held in these bytes
    // is not freed here, so callers free it, save it or hand it over first.
    void SetInlineSize(size_t n) noexcept
    {
        m_Rep[23] = static_cast<unsigned char>(kInlineFlag | n);
        m_Rep[n] = 0;
    }
    // Meaningful only in the long form; inline, these bytes are text. memcpy reads the pointer
    // from the byte array without breaking the aliasing rules.
    char* HeapPtr() const noexcept
    {
        char* p;
        std::memcpy(&p, m_Rep, sizeof(p));
        return p;
    }
    size_t HeapSize() const noexcept
    {
        uint64_t v;
        std::memcpy(&v, m_Rep + 8, sizeof(v));
        return static_cast<size_t>(v);
    }
    size_t HeapCapacity() const noexcept
    {
        uint64_t v;
        std::memcpy(&v, m_Rep + 16, sizeof(v));
        return static_cast<size_t>(v);
    }
    // Overwrites all 24 bytes, and the zero top byte of cap switches the string to the long form.
    // The previous buffer must already be released, and p must have room for cap + 1 bytes.
    void SetHeap(char* p, size_t n, size_t cap) noexcept
    {
        uint64_t n64 = n, c64 = cap;
        std::memcpy(m_Rep, &p, sizeof(p));
        std::memcpy(m_Rep + 8, &n64, sizeof(n64));
        std::memcpy(m_Rep + 16, &c64, sizeof(c64));
        p[n] = 0;
    }
    // Changes the length and writes the NUL but never the layout, so a heap string cut to 3
    // characters stays on the heap. n must not exceed capacity().
    void SetSize(size_t n) noexcept
    {
        if (IsInline())
            SetInlineSize(n);
        else
        {
            uint64_t n64 = n;
            std::memcpy(m_Rep + 8, &n64, sizeof(n64));
            HeapPtr()[n] = 0;
        }
    }

    // Fresh state for n characters (copied from s when not null), exact capacity.
    void Construct(const char* s, size_t n);
    void ConstructFill(size_t n, char c);
    // Moves the text to a new heap buffer; newCapacity must be at least the current length.
    void GrowTo(size_t newCapacity);
    static char* AllocateHeap(size_t capacity, bool mayFail);
    static void FreeHeap(char* p) noexcept;

    // The whole state of the string, which is why moves and swaps can treat it as plain bytes.
    alignas(8) unsigned char m_Rep[24];
};

// Capacity rules, shared by every flavour.
// Capacity for n characters: 22 inline, else (n + 16) rounded down to 16, less one.
constexpr size_t StringCapacityFor(size_t n)
{
    // 22 stays 22; 23 gives (39 & ~15) - 1 = 31, 31 also gives 31, and 32 gives 47. With the NUL,
    // every heap buffer fills whole 16-byte steps.
    return n <= 22 ? 22 : ((n + 16) & ~size_t(15)) - 1;
}
// Capacity after growing from oldCapacity to hold needed characters.
constexpr size_t StringGrownCapacity(size_t oldCapacity, size_t needed)
{
    // Near the limit the result goes straight to the maximum, so doubling cannot pass it. Callers
    // have already checked that needed is at most kMaxSize.
    if (oldCapacity >= 1073741799)
        return 2147483631;
    // From 22 with 23 needed, twice is 44 and the result is 47. A single large append wins over
    // doubling: from 22 with 100 needed the result is 111.
    size_t twice = oldCapacity * 2;
    return StringCapacityFor(twice > needed ? twice : needed);
}

// Comparison across flavours, with views and with C strings.
template <MemoryLabel A, MemoryLabel B>
inline bool operator==(const basic_string<A>& a, const basic_string<B>& b) noexcept { return a.view() == b.view(); }
// C++20 also tries this with the operands swapped, so a view on the left needs no overload of its
// own.
template <MemoryLabel A>
inline bool operator==(const basic_string<A>& a, std::string_view b) noexcept { return a.view() == b; }
// b must not be null, and it is compared only up to its first NUL.
template <MemoryLabel A>
inline bool operator==(const basic_string<A>& a, const char* b) noexcept { return a.view() == std::string_view(b); }
// The order is that of string_view: characters compare as unsigned bytes, and a prefix sorts
// before the longer text.
template <MemoryLabel A, MemoryLabel B>
inline auto operator<=>(const basic_string<A>& a, const basic_string<B>& b) noexcept { return a.view() <=> b.view(); }
template <MemoryLabel A>
inline auto operator<=>(const basic_string<A>& a, std::string_view b) noexcept { return a.view() <=> b; }
template <MemoryLabel A>
inline auto operator<=>(const basic_string<A>& a, const char* b) noexcept { return a.view() <=> std::string_view(b); }

// Concatenation: the result takes the left operand's flavour (the right one's
// when the left is not an engine string).
template <MemoryLabel A>
basic_string<A> ConcatViews(std::string_view a, std::string_view b)
{
    basic_string<A> r;
    // One reservation covers both parts, so the appends do not allocate again: 20 and 10
    // characters get a capacity of 31 at once, and up to 22 stay inline.
    r.reserve(a.size() + b.size());
    r.append(a);
    r.append(b);
    return r;
}
template <MemoryLabel A, MemoryLabel B>
inline basic_string<A> operator+(const basic_string<A>& a, const basic_string<B>& b) { return ConcatViews<A>(a, b); }
template <MemoryLabel A>
inline basic_string<A> operator+(const basic_string<A>& a, std::string_view b) { return ConcatViews<A>(a, b); }
template <MemoryLabel A>
inline basic_string<A> operator+(std::string_view a, const basic_string<A>& b) { return ConcatViews<A>(a, b); }
template <MemoryLabel A>
inline basic_string<A> operator+(const basic_string<A>& a, const char* b) { return ConcatViews<A>(a, b); }
template <MemoryLabel A>
inline basic_string<A> operator+(const char* a, const basic_string<A>& b) { return ConcatViews<A>(a, b); }
// The view refers to the parameter b, which lives until ConcatViews has copied it.
template <MemoryLabel A>
inline basic_string<A> operator+(const basic_string<A>& a, char b) { return ConcatViews<A>(a, std::string_view(&b, 1)); }
template <MemoryLabel A>
inline basic_string<A> operator+(char a, const basic_string<A>& b) { return ConcatViews<A>(std::string_view(&a, 1), b); }
// A temporary on the left is extended in place, so a chain of + keeps using one buffer while it
// fits. append returns an lvalue reference, so without std::move the result would be copied.
template <MemoryLabel A>
inline basic_string<A> operator+(basic_string<A>&& a, std::string_view b) { return std::move(a.append(b)); }
template <MemoryLabel A>
inline basic_string<A> operator+(basic_string<A>&& a, const char* b) { return std::move(a.append(b)); }
template <MemoryLabel A>
inline basic_string<A> operator+(basic_string<A>&& a, char b) { return std::move(a.append(1, b)); }
template <MemoryLabel A, MemoryLabel B>
inline basic_string<A> operator+(basic_string<A>&& a, const basic_string<B>& b) { return std::move(a.append(b.view())); }

// Found by argument-dependent lookup, so an unqualified swap call trades the bytes without a
// temporary string.
template <MemoryLabel A>
inline void swap(basic_string<A>& a, basic_string<A>& b) noexcept { a.swap(b); }

// Transparent hash and equality for unordered containers keyed by any flavour.
struct string_hash
{
    using is_transparent = void;
    // is_transparent allows lookup with a view or another flavour without building a key. This
    // needs equal text to hash alike, which taking a view ensures.
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};
// Belongs with string_hash: an unordered container accepts other key types in lookups only when
// both its hash and its equality are transparent.
struct string_equal
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

using string = basic_string<kMemNewDelete>;

// Stops each including file from generating its own copy of these three; the code comes from the
// matching instantiations in String.cpp.
extern template class basic_string<kMemNewDelete>;
extern template class basic_string<kMemString>;
extern template class basic_string<kMemTempAlloc>;
}  // namespace core

using EngineString = core::basic_string<kMemString>;
using TempString = core::basic_string<kMemTempAlloc>;

// Lets the strings serve as keys with the default hash. It gives the same value as string_hash and
// as hashing a view of the same text.
template <MemoryLabel L>
struct std::hash<core::basic_string<L>>
{
    size_t operator()(const core::basic_string<L>& s) const noexcept { return std::hash<std::string_view>()(s.view()); }
};
