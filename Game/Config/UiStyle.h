#pragma once
// The interface style every screen, cell and popup reads: the content kinds'
// cell styles, the palettes and named colours, the reward, level and type
// icons, the reference resolutions, and the icon of a content definition.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Config/MathUtil.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Events/GameEventList.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct CeremonyPreset;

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
    // The counters' icons by counter kind 0 to 4 (kind 2 has none).
    static const std::vector<OptionalSprite>& CounterIcons();
    // The marks of items not owned yet (an item card's preview shows the first).
    static const std::vector<SpriteRef>& PreviewSprites();

    // The kinds' presentation icons, copied from the balance's kind catalogue
    // at start and whenever the configuration changes.
    static std::map<int32_t, OptionalSprite>& RuntimeIcons();
    static void RefreshRuntimeIcons();
    // None for an empty id or an unhandled type (logged); an unknown id: the null-reference error.
    static OptionalSprite GetDefinitionIcon(const std::string& definitionId);
    // The timed effect's code, else the perk's category, else (kind visual 25)
    // the perk settings' first category, else 0.
    static int32_t GetEffectCode(const EffectRecord& record);
    // The ceremony a reward is presented with (its parts read through
    // PresentationSeams::RewardFrames): type 14, the special product's source,
    // type 28 and frame kind 6 have their own; any other the general one.
    static const CeremonyPreset& GetRewardFrame(const Reward& reward);

    // The values the screens' layouts and timings read, in table order.
    static constexpr bool Flag = false;
    static const FloatRange RangeA, RangeB;
    static constexpr int32_t IntA = 0, IntB = 4;
    static constexpr float ScaleA = 1.0f, ScaleB = 0.85f;
    static const std::string TextA, TextB;
    static const std::vector<std::string>& TipKeys();   // 24 consecutive keys
    static const std::map<int32_t, std::string>& KeysByIndex();
    static constexpr int32_t IntC = 0, IntD = 8;
    static constexpr int32_t Switch1 = 1;
    static constexpr float Switch2 = 0.4f;
    static constexpr int32_t Switch3 = 1, Switch4 = 1, IntE = 0;
    static const SpriteRef& SecondFrameIcon();
    static constexpr float Spacing[19] = {0.1f, 0.1f, 0.1f, 0.12f, 1, 1, 0.15f, 10, 4, 1.0f, 0.2f, 0.15f, 0.15f, 18, 4, 0.1f, 0.05f, 0.9f, 0.25f};
    static const OrvanEngine::Color CyanColor1, CyanColor2, CyanColor3, CyanColor4;
    static const OrvanEngine::Color HighlightColorA, GreenColorA, HighlightColorB, GreenColorB, YellowColor;
    static const std::string HighlightHexA, GreenHexA, HighlightHexB, GreenHexB, YellowHex;
    static const OrvanEngine::Color GreyColorA, GreyColorB, YellowColor2, YellowColor3, White2, CreamColor, White3;
    static constexpr int32_t Sizes[3] = {38, 40, 40};
    static const OrvanEngine::Vector3 Offsets[3];
    // Timings in seconds and a count; the loading view fades over twice LoadingFadeStep.
    static constexpr float TimingA = 5.0f, TimingB = 0.7f, LoadingFadeStep = 0.3f, TimingD = 0.3f, TimingE = 0.75f;
    static constexpr int32_t TimingCount = 3;
    // 1 to 4; entries 0 to 4.
    static const std::map<int32_t, std::string>& NamesByIndex(int32_t which);
    static constexpr bool IconsReady = true;
    static const OrvanEngine::Color FurtherColorA, FurtherColorB, FurtherColorC, FurtherColorD, FurtherColorE, FurtherColorF;
    static constexpr float FurtherValueA = 0.5f;
    static constexpr int32_t FurtherIntA = 3, FurtherIntB = 1, FurtherIntC = 1;
    static constexpr bool FurtherFlagA = false, FurtherFlagB = true;
    static constexpr float FurtherValues[6] = {0.2f, 2.0f, 0.2f, 0.85f, 0.21f, 0.04f};
    static constexpr int32_t FurtherInts[4] = {16, 14, 14, 16};
    static constexpr float FurtherValuesB[4] = {0.125f, 0.075f, 0.8f, 0};
    static const OrvanEngine::Vector3 FurtherOffsetA, FurtherOffsetB;
    // The floor map shows this many locked floors beyond the furthest open one; further ones hide their locked overlay.
    static constexpr int32_t LevelsShownAhead = 1;
    // A floor revealed on the map shows its bar empty (else none).
    static constexpr bool RevealShowsProgress = true;
};
} // namespace Game
