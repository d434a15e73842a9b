#pragma once
// The built-in block of names shared by every type tree and by constant strings.
// Its content and order are part of the stored format: type-tree nodes refer to
// these names by offset (top bit set).
#include <cstddef>
#include <cstdint>

enum : uint32_t
{
    kCommonTypeTreeStringsSize = 1042,
    kCommonTypeTreeStringCount = 99,
    kCommonStringReferenceBit = 0x80000000u,
};

extern const char kCommonTypeTreeStrings[kCommonTypeTreeStringsSize];

// The empty name at the block's end (the terminator of its last name).
inline const char* GetCommonEmptyString() { return kCommonTypeTreeStrings + kCommonTypeTreeStringsSize - 1; }

inline bool IsCommonTypeTreeString(const char* s)
{
    return s >= kCommonTypeTreeStrings && s < kCommonTypeTreeStrings + kCommonTypeTreeStringsSize;
}

// The copy of the name inside the block, or null when it is not a common name.
// A pointer that already lies inside the block is returned unchanged.
const char* FindCommonTypeTreeString(const char* text);
// The same for a name of known length (text[length] is its terminator).
const char* FindCommonTypeTreeString(const char* text, size_t length);
