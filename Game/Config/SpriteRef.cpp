/*
 * Converts colours between hexadecimal text and float channels, and writes a sprite reference as
 * readable text.
 */
#include "Game/Config/SpriteRef.h"

#include <cmath>
#include <cstdio>

#include "Game/Base/Errors.h"

namespace Game
{
std::string SpriteRef::ToString() const { return "SpriteRef(\"" + m_Sheet + "\" / \"" + m_Sprite + "\")"; }

namespace
{
int HexDigitOfColourText(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Reached only when no digit range matched, so a bad character raises the format error and
    // never yields a channel value.
    ThrowFormat("Could not find any recognizable digits.");
}
} // namespace

OrvanEngine::Color ColorText::FromHex(std::string_view text, float alpha)
{
    if (!text.empty() && text[0] == '#')
        text.remove_prefix(1);
    if (text.size() < 6)
        ThrowArgument("A colour text needs six hexadecimal digits.");
    float channel[3];
    // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    // Characters after the sixth digit are ignored, so alpha comes from the argument alone.
    for (int i = 0; i < 3; ++i)
        channel[i] = static_cast<float>(HexDigitOfColourText(text[2 * i]) * 16 + HexDigitOfColourText(text[2 * i + 1])) / 255.0f;
    return OrvanEngine::Color(channel[0], channel[1], channel[2], alpha);
}

std::string ColorText::ToHex(const OrvanEngine::Color& colour)
{
    auto byteOf = [](float v) {
        const float c = v < 0 ? 0.0f : v > 1 ? 1.0f : v;
        return static_cast<unsigned>(std::lround(c * 255.0f));
    };
    char out[8];
    std::snprintf(out, sizeof out, "%02X%02X%02X", byteOf(colour.r), byteOf(colour.g), byteOf(colour.b));
    return out;
}
} // namespace Game
