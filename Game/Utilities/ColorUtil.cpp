/*
 * Turns hexadecimal text into colours and back, and offers small adjustments and a random colour.
 * Parsing runs one way: an optional prefix is dropped, three pairs are cut out, and each pair is
 * read as a byte. Text that is too short raises an argument error and a bad digit a format error,
 * so no half-read colour is returned.
 */
#include "Game/Utilities/ColorUtil.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"

namespace Game
{
namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Not 0, which is a valid digit.
    return -1;
}

// Two characters as a hexadecimal byte; white space around the digits is allowed.
uint8_t ParseHexByte(std::string_view pair)
{
    // Trimming can leave a single digit, so a pair of a blank and 7 reads as 7.
    const std::string_view digits = Trim(pair);
    if (digits.empty())
        ThrowFormat("Could not find any recognizable digits.");
    int value = 0;
    for (char c : digits)
    {
        const int d = HexDigit(c);
        if (d < 0)
            ThrowFormat("Could not find any recognizable digits.");
        // "3F" gives 3, then 3 * 16 + 15 = 63. Two digits reach 255 at most, so the cast below
        // loses nothing.
        value = value * 16 + d;
    }
    return static_cast<uint8_t>(value);
}

std::string_view Channel(std::string_view hex, size_t index)
{
    // Five digits fail for the pair at 4, which needs six; substr alone would return a single
    // character there.
    if (hex.size() < index + 2)
        ThrowArgumentOutOfRange("Index and length must refer to a location within the string.");
    return hex.substr(index, 2);
}

std::string_view WithoutPrefix(std::string_view hex) { return !hex.empty() && hex[0] == ColorUtil::kPrefix ? hex.substr(1) : hex; }
} // namespace

OrvanEngine::Color ColorUtil::HexToColor(std::string_view hex, float alpha)
{
    // The 255 is never read, as the caller's alpha goes straight into the result.
    const OrvanEngine::Color32 c = HexToColor32(hex, 255);
    return OrvanEngine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}

OrvanEngine::Color32 ColorUtil::HexToColor32(std::string_view hex, uint8_t alpha)
{
    // Only the first six digits count. A fourth pair is ignored, and alpha comes from the
    // parameter.
    const std::string_view digits = WithoutPrefix(hex);
    const uint8_t r = ParseHexByte(Channel(digits, 0));
    const uint8_t g = ParseHexByte(Channel(digits, 2));
    const uint8_t b = ParseHexByte(Channel(digits, 4));
    return OrvanEngine::Color32(r, g, b, alpha);
}

std::string ColorUtil::ColorToHex(OrvanEngine::Color32 color)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t v : {color.r, color.g, color.b})
    {
        // High half first: 200 gives 12 and 8, written "C8". Alpha and prefix are left out.
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

std::vector<OrvanEngine::Color> ColorUtil::HexListToColors(const std::vector<std::string>& hexes)
{
    std::vector<OrvanEngine::Color> out;
    out.reserve(hexes.size());
    for (const std::string& h : hexes)
        out.push_back(HexToColor(h, 1.0f));
    return out;
}

std::vector<OrvanEngine::Color32> ColorUtil::HexListToColor32s(const std::vector<std::string>& hexes)
{
    std::vector<OrvanEngine::Color32> out;
    out.reserve(hexes.size());
    for (const std::string& h : hexes)
        out.push_back(HexToColor32(h, 255));
    return out;
}

bool ColorUtil::IsHex(const NullableText& text)
{
    if (IsNullOrEmpty(text))
        return false;
    // Length is not tested: "ABC" passes here, yet HexToColor32 throws on it.
    for (char c : *text)
        if (HexDigit(c) < 0)
            return false;
    return true;
}

// Nothing is clamped: 0.8 times 2 gives 1.6.
OrvanEngine::Color ColorUtil::MultiplyRgb(OrvanEngine::Color c, float f) { return OrvanEngine::Color(c.r * f, c.g * f, c.b * f, c.a); }
OrvanEngine::Color ColorUtil::MultiplyAlpha(OrvanEngine::Color c, float f) { return OrvanEngine::Color(c.r, c.g, c.b, c.a * f); }
OrvanEngine::Color ColorUtil::WithAlpha(OrvanEngine::Color c, float alpha) { return OrvanEngine::Color(c.r, c.g, c.b, alpha); }

OrvanEngine::Color ColorUtil::Grayscale(OrvanEngine::Color c)
{
    const float grey = c.get_grayscale();
    return OrvanEngine::Color(grey, grey, grey, c.a);
}

OrvanEngine::Color ColorUtil::RandomColor()
{
    OrvanEngine::Color c(0.0f, 0.0f, 0.0f, 1.0f);
    // Both numbers are drawn before any channel, even though each branch uses them differently;
    // another order would give other colours from the same random sequence.
    const int32_t one = GameRandom::RangeInt(0, 2);
    const int32_t which = GameRandom::RangeInt(0, 3);
    if (one == 1)
    {
        float& channel = which == 0 ? c.r : which == 1 ? c.g : c.b;
        channel = GameRandom::Range(0.0f, 1.0f);
        return c;
    }
    // Two channels, each drawn in the order red, green, blue.
    const bool red = which != 1, green = which != 2, blue = which != 0;
    // 0 leaves out blue, 1 red and 2 green; the channel left out stays at 0.
    if (red)
        c.r = GameRandom::Range(0.0f, 1.0f);
    if (green)
        c.g = GameRandom::Range(0.0f, 1.0f);
    if (blue)
        c.b = GameRandom::Range(0.0f, 1.0f);
    return c;
}
} // namespace Game
