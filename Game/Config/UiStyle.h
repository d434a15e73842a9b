#pragma once
// The interface style every screen, cell and popup reads: the content kinds'
// cell styles, the palettes and named colours, the reward, level and type
// icons, the reference resolutions, and the icon of a content definition.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SpriteRef.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector2.h"

namespace Game
{
struct KindStyle
{
    OrvanEngine::Vector2 Offset;
    OrvanEngine::Vector2 Size;
    SpriteRef Icon;
    OrvanEngine::Color Tint;
};

// What an effect's presentation is chosen by.
struct EffectRecord
{
    int32_t TimedEffectKind = 0;
    int32_t PerkType = 0;
    int32_t KindVisual = 0;   // the kind visual's entry, 0 for none
};

struct UiStyle
{
    static const OrvanEngine::Vector2& ReferenceResolution();
    static const OrvanEngine::Vector2& TallReferenceResolution();
    // (width / height, height).
    static std::pair<float, float> GetReferenceAspect();
    static std::pair<float, float> GetTallReferenceAspect();

    static const std::map<int32_t, KindStyle>& KindStyles();
    static const OrvanEngine::Color EvenRowColor, OddRowColor, White, HalfWhite, FaintWhite, GoldColor, VioletColor, HighlightColor;
    // The highlight colour as six hex digits, for rich-text colour tags.
    static const std::string& HighlightHex();
    static const std::map<int32_t, OrvanEngine::Color>& Palette(int32_t which);   // 1 to 4

    static const std::map<int32_t, OptionalSprite>& RewardIcons();
    static const std::map<int32_t, OptionalSprite>& RewardIconsAlt();
    static const std::map<int32_t, OptionalSprite>& LevelIcons();
    static const std::map<int32_t, SpriteRef>& TypeIconsA();
    static const std::map<int32_t, SpriteRef>& TypeIconsB();
    static const SpriteRef& FrameIcon();

    // The kinds' presentation icons, copied from the balance's kind catalogue
    // at start and whenever the configuration changes.
    static std::map<int32_t, OptionalSprite>& RuntimeIcons();
    static void RefreshRuntimeIcons();
    // None for an empty id or an unhandled type (logged); an unknown id: the null-reference error.
    static OptionalSprite GetDefinitionIcon(const std::string& definitionId);
    // The timed effect's code, else the perk's category, else (kind visual 25)
    // the first stat-descriptor category, else 0.
    static int32_t GetEffectCode(const EffectRecord& record);
};
} // namespace Game
