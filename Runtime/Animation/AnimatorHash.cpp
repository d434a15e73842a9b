/*
 * Turns names into 32-bit ids with zlib's CRC-32, from UTF-8 bytes or UTF-16 units. The UTF-16
 * entry checksums the units directly and keeps that result only if they all prove to be ASCII;
 * otherwise it encodes them and calls the byte entry. Both routes must agree on the same text, so
 * they have to change together.
 */
#include "Runtime/Animation/AnimatorHash.h"

#include <string>

#include <zlib.h>

int32_t AnimatorStringToHash(const char* utf8, size_t length)
{
    if (!utf8 || length == 0)
        return 0;
    uLong crc = 0;   // zlib's starting value
    // zlib takes 32-bit lengths; a longer name is fed in pieces.
    while (length > 0)
    {
        const uInt piece = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        // The running value goes back in, so the pieces hash as one buffer.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(utf8), piece);
        utf8 += piece;
        length -= piece;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

int32_t AnimatorStringToHashUnits(const char16_t* units, size_t count)
{
    if (!units || count == 0)
        return 0;
    // ASCII text: its units are its UTF-8 bytes, run through zlib's own table in one pass.
    const z_crc_t* table = get_crc_table();
    // crc32() inverts its register on entry and exit; here the start value and the final ~crc do
    // that.
    uint32_t crc = 0xFFFFFFFFu;
    uint32_t high = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t unit = units[i];
        high |= unit;
        crc = static_cast<uint32_t>(table[(crc ^ unit) & 0xFFu]) ^ (crc >> 8);
    }
    if (high < 0x80)
        return static_cast<int32_t>(~crc);
    // Other text as UTF-8, lone surrogates as U+FFFD.
    std::string utf8;
    // Three bytes a unit is the ceiling: a surrogate pair spends two units on four bytes.
    utf8.reserve(count * 3);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t c = units[i];
        // The pair's low half is consumed by ++i: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(units[++i]) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80)
            utf8 += static_cast<char>(c);
        else if (c < 0x800)
        {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return AnimatorStringToHash(utf8.data(), utf8.size());
}
