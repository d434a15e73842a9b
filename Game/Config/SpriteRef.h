#pragma once
// A sprite named by its sheet and its name in the sheet, and the colours'
// hexadecimal text forms.
#include <optional>
#include <string>
#include <string_view>

#include "ScriptApi/Color.h"

namespace Game
{
class SpriteRef
{
public:
    SpriteRef() = default;
    SpriteRef(std::string sheet, std::string sprite) : m_Sheet(std::move(sheet)), m_Sprite(std::move(sprite)) {}
    const std::string& Sheet() const { return m_Sheet; }
    const std::string& Sprite() const { return m_Sprite; }
    bool operator==(const SpriteRef&) const = default;
    // Both none are equal, one none is not; else sheet and sprite compared ordinally.
    static bool Equals(const std::optional<SpriteRef>& a, const std::optional<SpriteRef>& b) { return a == b; }
    std::string ToString() const;

    // The sheets the game's sprites live on.
    static constexpr const char* kMainSheet = "MainSheet";
    static constexpr const char* kSecondSheet = "SecondSheet";

private:
    std::string m_Sheet;
    std::string m_Sprite;
};
using OptionalSprite = std::optional<SpriteRef>;

struct ColorText
{
    // "#rrggbb" or "rrggbb"; fewer than six digits: the argument error; bad digits: the format error.
    static OrvanEngine::Color FromHex(std::string_view text, float alpha);
    // Six upper-case digits, no '#'; alpha is not written.
    static std::string ToHex(const OrvanEngine::Color& colour);
};
} // namespace Game
