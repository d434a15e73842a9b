/*
 * Builds fixed lookup tables in code and hands out const references to them. Each table is a
 * function-local static, built by the first call to its accessor and shared by later callers, so
 * pointers into it stay good until the program shuts down. The effect and group tables pair row i
 * with enum value i + 1, so their rows must keep the enum's order. The groups take their names
 * from the key table, and the lookups by key or name answer with pointers into the tables.
 */
#include "Game/Config/PresentationTables.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/LevelTables.h"

namespace Game
{
namespace
{
SpriteRef Sprite(const std::string& name) { return SpriteRef(SpriteRef::kMainSheet, name); }
// Scales channels from 0-255 to 0-1: 255 becomes 1 and 75 about 0.294. The float divisor matters,
// since an integer division would turn 75 into 0.
OrvanEngine::Color Rgba(int r, int g, int b, int a) { return OrvanEngine::Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
} // namespace

const std::vector<int32_t>& AudioIds::Ids()
{
    static const std::vector<int32_t> s_Ids = {1, 2, 3, 4, 5, 6, 533};
    return s_Ids;
}

float TimedEffect::RemainingSeconds(int64_t startedAt, int64_t now) const
{
    // The times are subtracted as integers first, so large clock values lose nothing before the
    // conversion. With a duration of 60 and a start at 1000, now = 1045 leaves 15 and now = 1100
    // gives 0. A now before the start gives more than the duration.
    const double left = static_cast<double>(DurationSeconds) - static_cast<double>(now - startedAt);
    return left > 0 ? static_cast<float>(left) : 0.0f;
}

const std::vector<TimedEffectKind>& TimedEffectTable::EffectKinds()
{
    static const std::vector<TimedEffectKind> s_Kinds = [] {
        std::vector<TimedEffectKind> v;
        // None stands for no effect and has no row in Effects, so it is left out here too.
        for (TimedEffectKind k : EnumValuesDeclared<TimedEffectKind>())
            if (k != TimedEffectKind::None)
                v.push_back(k);
        return v;
    }();
    return s_Kinds;
}

const std::map<TimedEffectKind, TimedEffect>& TimedEffectTable::Effects()
{
    static const std::map<TimedEffectKind, TimedEffect> s_Effects = [] {
        struct Row
        {
            float duration;
            int32_t a, b;
            float factor;
            int32_t code;
        };
        // Row i belongs to the kind with value i + 1: the first row is Frenzy with 60 seconds and
        // factor 3, the fourth Haste with 180 seconds and factor 0.25. A new kind needs a row in
        // its place and a higher loop bound.
        const Row rows[] = {{60, 0, 0, 3.0f, 64}, {180, 11, 0, 1.0f, 65}, {300, 13, 0, 1.0f, 66}, {180, 4, 12, 0.25f, 67}, {180, 9, 2, 1.0f, 68}};
        std::map<TimedEffectKind, TimedEffect> m;
        for (int32_t i = 0; i < 5; ++i)
        {
            const TimedEffectKind kind = static_cast<TimedEffectKind>(i + 1);
            TimedEffect e;
            e.Name = "effect." + ToLowerInvariant(EnumText(kind));
            e.DurationSeconds = rows[i].duration;
            e.Icon = Sprite("effect_" + ToLowerInvariant(EnumText(kind)));
            e.ValueA = rows[i].a;
            e.ValueB = rows[i].b;
            e.Factor = rows[i].factor;
            e.Code = rows[i].code;
            m[kind] = e;
        }
        return m;
    }();
    return s_Effects;
}

const std::map<std::string, float>& FeatureSettings::RateByRating()
{
    static const std::map<std::string, float> s_Rates = {{GameplayConstants::RatingLabel0, 0.005f},
                                                         {GameplayConstants::RatingLabel1, 0.01f},
                                                         {GameplayConstants::RatingLabel2, 0.015f},
                                                         {GameplayConstants::RatingLabel3, 0.025f}};
    return s_Rates;
}

const std::map<int32_t, EnvironmentRecord>& FeatureSettings::EnvironmentPresets()
{
    static const std::map<int32_t, EnvironmentRecord> s_Presets = [] {
        // The arguments are positional and the third colour comes last, after the integer, unlike
        // its place in the record.
        auto make = [](OrvanEngine::Color first, OrvanEngine::Color second, float n1, float n2, float n3, float n4, int32_t integer,
                       OrvanEngine::Color third) {
            EnvironmentRecord e;
            e.FirstColour = first;
            e.SecondColour = second;
            e.Number1 = n1;
            e.Number2 = n2;
            e.Number3 = n3;
            e.Number4 = n4;
            e.Integer = integer;
            e.ThirdColour = third;
            return e;
        };
        std::map<int32_t, EnvironmentRecord> m;
        m[0] = make(Rgba(75, 115, 255, 255), Rgba(255, 100, 0, 0), 9, 5, 42, 8, 114, Rgba(255, 100, 0, 0));
        m[1] = make(Rgba(65, 105, 255, 255), Rgba(255, 100, 0, 0), 10, 5, 30, 10, 114, Rgba(85, 145, 220, 0));
        m[2] = make(Rgba(255, 80, 45, 255), Rgba(25, 115, 255, 0), 3, 10, 40, 10, 114, Rgba(255, 100, 0, 0));
        return m;
    }();
    return s_Presets;
}

const std::map<int32_t, LabelledIcon>& FeatureSettings::LabelledIcons()
{
    static const std::map<int32_t, LabelledIcon> s_Icons = [] {
        std::map<int32_t, LabelledIcon> m;
        // Key 3 gets the text key "feature.icon3" and the sprite "feature_icon3"; keys outside 1
        // to 10 have no entry.
        for (int32_t key = 1; key <= 10; ++key)
            m[key] = LabelledIcon{"feature.icon" + ToText(key), Sprite("feature_icon" + ToText(key))};
        return m;
    }();
    return s_Icons;
}

const LabelledIcon* FeatureSettings::GetLabelledIcon(int32_t key)
{
    auto it = LabelledIcons().find(key);
    return it == LabelledIcons().end() ? nullptr : &it->second;
}

const std::vector<float>& CameraTuning::Angles()
{
    static const std::vector<float> s_Angles = {0, 90, 180, 270};
    return s_Angles;
}

// Groups reads this table while it is being built, so a group kind needs its "group." key here in
// lower case.
const std::map<std::string, std::string>& KindGroupTable::NamesByKey()
{
    static const std::map<std::string, std::string> s_Names = {{"group.warrior", "Warrior"}, {"group.ranger", "Ranger"},
                                                               {"group.mage", "Mage"},       {"group.rogue", "Rogue"},
                                                               {"group.cleric", "Cleric"},   {"group.summoner", "Summoner"}};
    return s_Names;
}

const std::map<KindGroupKind, KindGroup>& KindGroupTable::Groups()
{
    static const std::map<KindGroupKind, KindGroup> s_Groups = [] {
        // List i belongs to the kind with value i + 1. A member may sit in several lists: 29 is in
        // the Rogue, Cleric and Summoner ones. The numbers stay within 1 to 35, the keys Visuals
        // has.
        const std::vector<int32_t> members[6] = {{33, 28, 21, 23, 12}, {30, 28, 24, 22, 26}, {31, 27, 24, 17, 14, 6},
                                                 {32, 29, 18, 15, 8},  {34, 29, 16, 1, 7},   {35, 29, 19, 11, 9}};
        std::map<KindGroupKind, KindGroup> m;
        for (int32_t i = 0; i < 6; ++i)
        {
            const KindGroupKind kind = static_cast<KindGroupKind>(i + 1);
            const std::string lower = ToLowerInvariant(EnumText(kind));
            KindGroup g;
            // at() throws when the key is missing. The static then stays unbuilt, and the next
            // call tries again.
            g.Name = NamesByKey().at("group." + lower);
            g.TitleKey = "group." + lower + ".title";
            g.Icon = Sprite("group_" + lower);
            g.SmallIcon = Sprite("group_" + lower + "_small");
            g.Members = members[i];
            m[kind] = g;
        }
        return m;
    }();
    return s_Groups;
}

// Computes the visuals for kinds 1 to 35 from number ranges instead of listing them. The ranges
// overlap on purpose of the data: 30 to 35 get a title, a text and a low/high pair, while 27 to 29
// get a level but no title.
const std::map<int32_t, KindVisual>& KindGroupTable::Visuals()
{
    static const std::map<int32_t, KindVisual> s_Visuals = [] {
        std::map<int32_t, KindVisual> m;
        for (int32_t kind = 1; kind <= 35; ++kind)
        {
            KindVisual v;
            // Kinds 14 and 27 to 29 keep an empty optional here, which a reader must check before
            // using the title key.
            if (kind != 14 && (kind < 27 || kind > 29))
                v.TitleKey = "kind" + ToText(kind) + ".title";
            const bool own = (kind >= 6 && kind <= 9) || kind == 11 || kind == 12 || (kind >= 15 && kind <= 19) || (kind >= 21 && kind <= 24) ||
                             kind == 26;
            // Kind 19 is tested first because it borrows the sprite of 16, although it also falls
            // in the own range. Kind 8 gives "kind8", and kind 10, outside the ranges, gives
            // "kind_common".
            v.Icon = Sprite(kind == 19 ? "kind16" : own ? "kind" + ToText(kind) : "kind_common");
            if (kind >= 30)
                v.Text = "kind" + ToText(kind) + ".text";
            // Kinds 27, 28 and 29 become levels 1, 2 and 3; the others keep 0.
            if (kind >= 27 && kind <= 29)
                v.Level = kind - 26;
            // Indexed by kind - 30, so kind 32 reads the third value and spans 3 to 5. The guard
            // below keeps the index within the six values.
            const int32_t lows[6] = {2, 1, 3, 2, 3, 3};
            if (kind >= 30)
            {
                v.Low = lows[kind - 30];
                v.High = 5;
            }
            m[kind] = v;
        }
        return m;
    }();
    return s_Visuals;
}

const std::vector<KindGroupKind>& KindGroupTable::GroupKinds()
{
    static const std::vector<KindGroupKind> s_Kinds = [] {
        std::vector<KindGroupKind> v;
        for (KindGroupKind k : EnumValuesDeclared<KindGroupKind>())
            if (k != KindGroupKind::None)
                v.push_back(k);
        return v;
    }();
    return s_Kinds;
}

const KindGroup* KindGroupTable::FindByName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    KindGroupKind kind = KindGroupKind::None;
    if (!TryParseEnumName(name, kind))
    {
        LogError("Kind groups: no group is named '" + name + "'");
        return nullptr;
    }
    // A name that parses to a kind without a group, as None would be, raises here instead of
    // giving null like an unknown name.
    auto it = Groups().find(kind);
    if (it == Groups().end())
        ThrowKeyNotFound("The given key '" + name + "' was not present in the dictionary.");
    return &it->second;
}
} // namespace Game
