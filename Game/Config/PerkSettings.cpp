/*
 * Supplies the default values, lookups and script registration of the perk and runestone settings.
 * The two asset constructors fill themselves through small factory helpers, one new section object
 * per field. The registration function binds the same fields to script names. At set-up, each
 * asset is loaded by path, copied and handed to its catalogue, and the perk pools are rebuilt in
 * between. Readers then go through the catalogues to the sections, where a range is drawn from, a
 * category name is parsed or a sprite is searched by kind.
 */
#include "Game/Config/PerkSettings.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using OrvanEngine::List;
using OrvanEngine::New;
using OrvanEngine::Ref;

float PerkRangeSection::GetRandom() const
{
    // The draw includes its maximum; a multiplier stays below it.
    float v = GameRandom::Range(min, max);
    // With bounds 24 and 26, a draw of exactly 26 becomes the next float below it, about
    // 25.999998. The max > min test leaves equal or reversed bounds alone: there the draw is
    // returned as it came, since stepping from max towards a larger min would move the value up.
    if (max > min && v >= max)
        v = std::nextafter(max, min);
    return v;
}

// Parses the stored text on each call, so a changed category string takes effect at the next read.
// A null string is treated like an empty one.
EnumValue<PerkCategory> PerkCategorySection::get_Category() const
{
    EnumValue<PerkCategory> value;
    value.set_Name(category ? OrvanEngine::ToUTF8(category) : std::string());
    // Must follow set_Name, because it is the name just set that gets parsed into the value.
    value.ParseName();
    return value;
}

namespace
{
Ref<PerkRangeSection> MakeRange(float min, float max)
{
    Ref<PerkRangeSection> s = New<PerkRangeSection>();
    s->min = min;
    s->max = max;
    return s;
}
Ref<PerkCountSection> MakeCount(int32_t min, int32_t max)
{
    Ref<PerkCountSection> s = New<PerkCountSection>();
    s->range = IntRange(min, max);
    return s;
}
Ref<PerkValueSection> MakeValue(float value)
{
    Ref<PerkValueSection> s = New<PerkValueSection>();
    s->value = value;
    return s;
}
Ref<PerkPairSection> MakePair(float value1, float value2)
{
    Ref<PerkPairSection> s = New<PerkPairSection>();
    s->value1 = value1;
    s->value2 = value2;
    return s;
}
Ref<PerkCategorySection> MakeCategory(float value1, PerkCategory category, float value2)
{
    Ref<PerkCategorySection> s = New<PerkCategorySection>();
    s->value1 = value1;
    // Stored as the member's text, not its number, so that get_Category can parse it back.
    // Renaming an enum member therefore breaks text already stored, while renumbering does not.
    s->category = OrvanEngine::String::New(EnumText(category));
    s->value2 = value2;
    return s;
}
Ref<BasicRunestoneSpritesDataContainer> MakeSprite(int32_t kind, const char* sprite)
{
    Ref<BasicRunestoneSpritesDataContainer> e = New<BasicRunestoneSpritesDataContainer>();
    e->Kind = kind;
    e->Sheet = OrvanEngine::String::New(SpriteRef::kMainSheet);
    e->Sprite = OrvanEngine::String::New(sprite);
    return e;
}
} // namespace

// Each field gets its own section object even where the numbers match: Radius1 and Radius2 both
// start at 5, yet changing one leaves the other as it was.
ConfigPerksData::ConfigPerksData()
{
    ChanceHitMultiplier = MakeRange(24.0f, 26.0f);
    ForcedHitMultiplier = MakeRange(24.0f, 26.0f);
    RepeatCount = MakeCount(3, 4);
    SplitCount = MakeCount(1, 1);
    Radius1 = MakeValue(5.0f);
    Radius2 = MakeValue(5.0f);
    Radius3 = MakeValue(5.0f);
    Radius4 = MakeValue(10.0f);
    Radius5 = MakeValue(5.0f);
    EffectValue1 = MakeValue(5.0f);
    Radius6 = MakeValue(10.0f);
    EffectSection = MakePair(1.0f, 5.0f);
    SecondCategory = MakeCategory(3.0f, PerkCategory::Fortune, -0.333f);
    FirstCategory = MakeCategory(5.0f, PerkCategory::Fury, 0.9f);
    OffsetSection = MakePair(-0.33f, 0.66f);
    // Position matters here: indexes 0 and 4 hold 0, index 1 holds 1, and indexes 2 and 3 hold 2.
    // Inserting an entry shifts the weights after it.
    WeightsByIndex = New<List<int32_t>>();
    for (int32_t w : {0, 1, 2, 2, 0})
        WeightsByIndex->Add(w);
}

// The default kinds are distinct, so their order does not affect lookups. If a kind is added
// twice, GetSprite finds only the earlier entry.
RunestoneSpriteTable::RunestoneSpriteTable()
{
    entries = New<List<Ref<BasicRunestoneSpritesDataContainer>>>();
    const std::pair<int32_t, const char*> initial[] = {{2, "runestone_kind_2"},   {1, "runestone_kind_1"},   {14, "runestone_kind_14"},
                                                       {11, "runestone_kind_11"}, {10, "runestone_kind_10"}, {13, "runestone_kind_13"}};
    for (const auto& [kind, sprite] : initial)
        entries->Add(MakeSprite(kind, sprite));
}

// A linear search that skips null entries and treats a null list as empty. With the defaults, kind
// 14 stops at the third entry, while kind 3 matches nothing and gives kind 0 without a sprite.
RunestoneSprite RunestoneSpriteTable::GetSprite(int32_t kind) const
{
    if (entries)
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            const Ref<BasicRunestoneSpritesDataContainer>& e = (*entries)[i];
            if (e && e->Kind == kind)
            {
                // The kind is filled in before the sprite is checked, so a matching entry with a
                // null or empty sprite name still reports its kind. The search ends there, and
                // later entries of that kind are not tried. A null sheet becomes an empty sheet
                // name.
                RunestoneSprite found{e->Kind, std::nullopt};
                if (e->Sprite && !OrvanEngine::ToUTF8(e->Sprite).empty())
                    found.Value = SpriteRef(e->Sheet ? OrvanEngine::ToUTF8(e->Sheet) : std::string(), OrvanEngine::ToUTF8(e->Sprite));
                return found;
            }
        }
    return {};
}

ConfigRunestonesData::ConfigRunestonesData()
{
    Kinds = New<List<int32_t>>();
    for (int32_t k : {0, 3, 7, 20})
        Kinds->Add(k);
    Sprites = New<RunestoneSpriteTable>();
}

namespace
{
// A copy: changes at run time never touch the loaded asset. None (logged) when the build lacks it.
template <class T>
Ref<T> LoadSettingsCopy(const char* path)
{
    const Ref<T> asset = ResourceUtil::Load<T>(path, false);
    if (!asset)
    {
        LogError(std::string("The settings '") + path + "' are not a resource of this build.");
        return nullptr;
    }
    return OrvanEngine::Object::Instantiate<T>(asset);
}
} // namespace

// Both settings are assigned whatever the load returned, so running this again discards run-time
// changes to the earlier copies, and a missing asset replaces an earlier copy with null. One
// failed load stops neither the pool rebuild nor the other load.
void PerkSetup::Run()
{
    PerkCatalog::Settings() = LoadSettingsCopy<ConfigPerksData>(ConfigPerksData::kResourcePath);
    PerkCatalog::BuildPools();
    RunestoneCatalog::Settings() = LoadSettingsCopy<ConfigRunestonesData>(ConfigRunestonesData::kResourcePath);
}

// The quoted names are separate from the C++ members: IntRange's Min is registered as "min".
// Renaming a member leaves its script name unchanged, and a new field stays unknown to the script
// side until it is added here.
void RegisterPerkSettingsClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::kScriptClassSerializable;
    img.ValueType<IntRange>("Game", "IntRange", kScriptClassSerializable).Field("min", &IntRange::Min).Field("max", &IntRange::Max);
    img.Class<PerkRangeSection>("Game", "PerkRangeSection", kScriptClassSerializable)
        .Field("min", &PerkRangeSection::min)
        .Field("max", &PerkRangeSection::max);
    img.Class<PerkCountSection>("Game", "PerkCountSection", kScriptClassSerializable).Field("range", &PerkCountSection::range);
    img.Class<PerkValueSection>("Game", "PerkValueSection", kScriptClassSerializable).Field("value", &PerkValueSection::value);
    img.Class<PerkPairSection>("Game", "PerkPairSection", kScriptClassSerializable)
        .Field("value1", &PerkPairSection::value1)
        .Field("value2", &PerkPairSection::value2);
    img.Class<PerkCategorySection>("Game", "PerkCategorySection", kScriptClassSerializable)
        .Field("value1", &PerkCategorySection::value1)
        .Field("category", &PerkCategorySection::category)
        .Field("value2", &PerkCategorySection::value2);
    // Registered with ScriptableObject as its base because it is loaded as an asset of its own;
    // the sections above exist only as values of its fields and carry the serializable flag
    // instead.
    img.Class<ConfigPerksData>("Game", "ConfigPerksData")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("ChanceHitMultiplier", &ConfigPerksData::ChanceHitMultiplier)
        .Field("ForcedHitMultiplier", &ConfigPerksData::ForcedHitMultiplier)
        .Field("RepeatCount", &ConfigPerksData::RepeatCount)
        .Field("SplitCount", &ConfigPerksData::SplitCount)
        .Field("Radius1", &ConfigPerksData::Radius1)
        .Field("Radius2", &ConfigPerksData::Radius2)
        .Field("Radius3", &ConfigPerksData::Radius3)
        .Field("Radius4", &ConfigPerksData::Radius4)
        .Field("Radius5", &ConfigPerksData::Radius5)
        .Field("EffectValue1", &ConfigPerksData::EffectValue1)
        .Field("Radius6", &ConfigPerksData::Radius6)
        .Field("EffectSection", &ConfigPerksData::EffectSection)
        .Field("SecondCategory", &ConfigPerksData::SecondCategory)
        .Field("FirstCategory", &ConfigPerksData::FirstCategory)
        .Field("OffsetSection", &ConfigPerksData::OffsetSection)
        .Field("WeightsByIndex", &ConfigPerksData::WeightsByIndex);
    // The runestone asset nests two levels deep, from the asset to its sprite table to the table's
    // entries, so both inner classes need the serializable flag.
    img.Class<BasicRunestoneSpritesDataContainer>("Game", "BasicRunestoneSpritesDataContainer", kScriptClassSerializable)
        .Field("Kind", &BasicRunestoneSpritesDataContainer::Kind)
        .Field("Sheet", &BasicRunestoneSpritesDataContainer::Sheet)
        .Field("Sprite", &BasicRunestoneSpritesDataContainer::Sprite);
    img.Class<RunestoneSpriteTable>("Game", "RunestoneSpriteTable", kScriptClassSerializable).Field("entries", &RunestoneSpriteTable::entries);
    img.Class<ConfigRunestonesData>("Game", "ConfigRunestonesData")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("Kinds", &ConfigRunestonesData::Kinds)
        .Field("Sprites", &ConfigRunestonesData::Sprites);
}
} // namespace Game
