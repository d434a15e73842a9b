#pragma once
// Small text helpers used across the engine: printf-style formatting, number
// conversion, comparison, splitting, trimming and hexadecimal text.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Strings/String.h"

template <class T>
class dynamic_array;

#if defined(__GNUC__)
#define ORVAN_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ORVAN_PRINTF_FORMAT(fmt, args)
#endif

// Formatting goes through a 10,240-byte buffer: output past 10,239 characters is cut.
constexpr size_t kFormatStringBufferSize = 10240;
core::string FormatString(const char* format, ...) ORVAN_PRINTF_FORMAT(1, 2);
core::string FormatStringV(const char* format, va_list args) ORVAN_PRINTF_FORMAT(1, 0);

core::string IntToString(int32_t value);
core::string UnsignedIntToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string DoubleToString(double value);  // six decimals

// Lower-case hexadecimal, high nibble first; BytesToHex writes 2 * count characters, no NUL.
void BytesToHex(const void* bytes, size_t count, char* out);
core::string BytesToHexString(const void* bytes, size_t count);
// Reads up to 2 * count characters; characters are not validated. Reading stops
// at the end of the text, and missing digits count as 0.
void HexToBytes(const char* hex, size_t count, void* out);
void HexToBytes(std::string_view hex, size_t count, void* out);
// SHA-1 of the bytes as 40 lower-case hexadecimal characters.
core::string Sha1Hex(const void* bytes, size_t count);

// Parsing never fails: text without digits gives 0.
int64_t StringToInt(const char* text);
uint64_t StringToUInt64(const char* text);
// Sign, digits, optionally '.' and digits; no exponent, no white space.
// consumed receives the number of characters used.
float StringToFloat(const char* text, size_t* consumed = nullptr);

// Difference of the first differing bytes (as unsigned), 0 when equal.
int CompareStrings(const char* a, const char* b);
// The same with 'A'..'Z' folded to lower case; nothing else is folded.
int CompareIgnoreCase(const char* a, const char* b);
bool BeginsWith(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithIgnoreCase(const char* text, size_t textLength, const char* suffix, size_t suffixLength);

core::string ConcatStrings(const char* a, const char* b);
core::string ConcatStringAndChars(std::string_view a, const char* chars);
// a, the separator only when both a and b are non-empty, then b.
TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);
// The text without leading and trailing characters from the set.
core::string TrimChars(std::string_view text, std::string_view set);
// Appends the non-empty pieces between delimiters. At most maxParts pieces
// (0 or below: no limit); the last piece of a limited split keeps its delimiters.
void SplitString(std::string_view text, std::string_view delimiter, dynamic_array<core::string>& out, int maxParts = 0);
