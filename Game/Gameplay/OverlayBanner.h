#pragma once
// A scene object that builds an overlay canvas at start: an image of a texture
// sampled nearest and one line of text in the built-in font, placed in screen
// pixels (origin at the bottom left). It logs where the text's pens stand so
// that a check outside the engine can draw the same glyphs. A check of the
// canvas, not part of the game: built only when asked (the console line
// "debug overlay" the program starts with, or that debug switch already on).
#include <string>
#include <vector>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
class OverlayBanner : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Vector2 imageCorner{40.0f, 406.0f};   // bottom left, pixels
    float imageSize = 64.0f;
    OrvanEngine::Vector2 textCorner{40.0f, 548.0f};   // top left, pixels
    int32_t fontSize = 32;

    void Start();

    static constexpr const char* kSwitchName = "overlay";
    // The debug switch that asks for the banner.
    static bool& Asked();
    // Whether the program's start lines ask for it ("debug overlay"): the scene starts before they run.
    static bool AskedByStartLines();

    static constexpr const char* kText = "Orvan canvas: 41 glyphs";
    // "OverlayBanner: line top <y>, pens <x0> <x1> ..." (pixels from the bottom left)
    static std::string PenText(float lineTop, const std::vector<float>& pens);
};
} // namespace Game
