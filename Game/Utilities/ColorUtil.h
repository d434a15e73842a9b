#pragma once
// Colour conversions between hexadecimal texts ("#FF8000" or "ff8000": red,
// green, blue, two digits each; anything after the sixth digit ignored), the
// engine's float colour and its byte colour, a few channel operations and a
// random colour. A short text is the argument-out-of-range error, a pair that is
// no hexadecimal byte the format error; nothing is caught here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Text.h"
#include "ScriptApi/Color.h"

namespace Game
{
struct ColorUtil
{
    static constexpr char kPrefix = '#';

    static OrvanEngine::Color HexToColor(std::string_view hex, float alpha = 1.0f);
    static OrvanEngine::Color32 HexToColor32(std::string_view hex, uint8_t alpha = 255);
    // Red, green and blue as two upper-case digits each; alpha is not written.
    static std::string ColorToHex(OrvanEngine::Color32 color);
    static std::vector<OrvanEngine::Color> HexListToColors(const std::vector<std::string>& hexes);
    static std::vector<OrvanEngine::Color32> HexListToColor32s(const std::vector<std::string>& hexes);
    // Every character a hexadecimal digit (no prefix); false for a missing or empty text.
    static bool IsHex(const NullableText& text);
    static OrvanEngine::Color MultiplyRgb(OrvanEngine::Color color, float factor);
    static OrvanEngine::Color MultiplyAlpha(OrvanEngine::Color color, float factor);
    static OrvanEngine::Color WithAlpha(OrvanEngine::Color color, float alpha);
    static OrvanEngine::Color Grayscale(OrvanEngine::Color color);
    // Opaque, with one or two random channels and the rest 0.
    static OrvanEngine::Color RandomColor();
};
} // namespace Game
