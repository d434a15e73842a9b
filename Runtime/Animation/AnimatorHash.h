#pragma once
// Animator parameter and state names as 32-bit ids: zlib's CRC-32 of the UTF-8
// bytes read as a signed value; 0 for an empty or missing name.
#include <cstddef>
#include <cstdint>

int32_t AnimatorStringToHash(const char* utf8, size_t length);
// Script text (UTF-16 units); ASCII names are hashed without an allocation.
int32_t AnimatorStringToHashUnits(const char16_t* units, size_t count);
