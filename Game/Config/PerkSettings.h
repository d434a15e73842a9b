#pragma once
// The perk and runestone settings assets ("Config/ConfigPerksData",
// "Config/ConfigRunestonesData"): the tuning sections combat, characters and
// screens read through PerkCatalog, and the runestone kinds and sprites read
// through RunestoneCatalog. PerkSetup loads copies of both.
//
// ConfigPerksData fields and their sections (defaults in brackets):
//   ChanceHitMultiplier, ForcedHitMultiplier  float range [24, 26)
//   RepeatCount [3..4], SplitCount [1..1]     integer range
//   Radius1..Radius3 [5], Radius4 [10], Radius5 [5], EffectValue1 [5], Radius6 [10]  one float
//   EffectSection [1, 5], OffsetSection [-0.33, 0.66]                           two floats
//   SecondCategory [3, Fortune, -0.333], FirstCategory [5, Fury, 0.9]           float, category by name, float
//   WeightsByIndex [0, 1, 2, 2, 0]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Config/MathUtil.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Generic/EnumValue.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// [min, max): a hit multiplier.
class PerkRangeSection : public OrvanEngine::ScriptObject
{
public:
    float min = 0;
    float max = 0;
    FloatRange get_Range() const { return FloatRange(min, max); }
    // Uniform in [min, max).
    float GetRandom() const;
};

class PerkCountSection : public OrvanEngine::ScriptObject
{
public:
    IntRange range;
    const IntRange& get_Range() const { return range; }
};

class PerkValueSection : public OrvanEngine::ScriptObject
{
public:
    float value = 0;
};

class PerkPairSection : public OrvanEngine::ScriptObject
{
public:
    float value1 = 0;
    float value2 = 0;
};

// A perk category kept by its member name, with a value on either side.
class PerkCategorySection : public OrvanEngine::ScriptObject
{
public:
    float value1 = 0;
    OrvanEngine::Ref<OrvanEngine::String> category;
    float value2 = 0;
    // The name parsed: empty is None; an unknown name raises the argument error.
    EnumValue<PerkCategory> get_Category() const;
};

class ConfigPerksData : public OrvanEngine::ScriptableObject
{
public:
    ConfigPerksData();
    static constexpr const char* kResourcePath = "Config/ConfigPerksData";
    OrvanEngine::Ref<PerkRangeSection> ChanceHitMultiplier, ForcedHitMultiplier;
    OrvanEngine::Ref<PerkCountSection> RepeatCount, SplitCount;
    OrvanEngine::Ref<PerkValueSection> Radius1, Radius2, Radius3, Radius4, Radius5, EffectValue1, Radius6;
    OrvanEngine::Ref<PerkPairSection> EffectSection;
    OrvanEngine::Ref<PerkCategorySection> SecondCategory, FirstCategory;
    OrvanEngine::Ref<PerkPairSection> OffsetSection;
    OrvanEngine::Ref<OrvanEngine::List<int32_t>> WeightsByIndex;
};

// One runestone kind's sprite on a sheet.
class BasicRunestoneSpritesDataContainer : public OrvanEngine::ScriptObject
{
public:
    int32_t Kind = 0;
    OrvanEngine::Ref<OrvanEngine::String> Sheet;
    OrvanEngine::Ref<OrvanEngine::String> Sprite;
};

// A kind and its sprite; kind 0 and no sprite when the table has none.
struct RunestoneSprite
{
    int32_t Kind = 0;
    OptionalSprite Value;
};

class RunestoneSpriteTable : public OrvanEngine::ScriptObject
{
public:
    RunestoneSpriteTable();
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<BasicRunestoneSpritesDataContainer>>> entries;
    // The first entry of the kind, in list order.
    RunestoneSprite GetSprite(int32_t kind) const;
};

class ConfigRunestonesData : public OrvanEngine::ScriptableObject
{
public:
    ConfigRunestonesData();
    static constexpr const char* kResourcePath = "Config/ConfigRunestonesData";
    OrvanEngine::Ref<OrvanEngine::List<int32_t>> Kinds;
    OrvanEngine::Ref<RunestoneSpriteTable> Sprites;
};

// The perk set-up: copies of both settings assets become the catalogues'
// settings, and the perk pools are filled again from the perk flags. A missing
// asset is logged and leaves that catalogue without settings (its readers raise).
struct PerkSetup
{
    static void Run();
};

// The script classes of both assets (called by the game's registration).
void RegisterPerkSettingsClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
