/*
 * Turns stats given as name and number pairs into tables indexed by stat number, and answers stat
 * queries from those. Initialize must run after StatValues is filled; it writes each value to an
 * ordered dictionary and to a slot array. The getters read the slots alone, so a later change to
 * StatValues or the dictionaries does not reach them.
 */
#include "Game/Gameplay/Characters/CharacterPrototype.h"

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
// The stats' member names by number, compared as whole texts (length first).
const std::array<std::string, 14>& PrototypeStatNames()
{
    // The size 14 covers stat numbers 0 to 13; a new stat needs this array and both slot arrays to
    // grow with it, or its name would not be found.
    static const std::array<std::string, 14> names = [] {
        std::array<std::string, 14> n;
        for (size_t k = 0; k < n.size(); ++k)
            n[k] = EnumText(static_cast<StatKind>(k));
        return n;
    }();
    return names;
}
// Tables and texts list the stats in number order, so the name after the last
// one found is tried first.
bool TryStatNamed(const std::string& name, size_t hint, StatKind& stat)
{
    const std::array<std::string, 14>& names = PrototypeStatNames();
    if (hint < names.size() && names[hint] == name)
    {
        stat = static_cast<StatKind>(hint);
        return true;
    }
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name)
        {
            stat = static_cast<StatKind>(k);
            return true;
        }
    return false;
}
} // namespace

void CharacterPrototype::Initialize()
{
    IntStats.Reserve(3);
    FloatStats.Reserve(StatValues.size());
    // Starts at 1 because the tables begin after None. With MaxHealth then AttackRate, the hints 1
    // and 2 both match at once; if Attack follows directly, hint 3 misses, the full search finds
    // 4, and the next hint is 5.
    size_t next = 1;
    for (const auto& [name, value] : StatValues)
    {
        StatKind stat = StatKind::None;
        if (!TryStatNamed(name, next, stat))
            ThrowArgument("Requested value '" + name + "' was not found.");
        const size_t slot = static_cast<size_t>(stat);
        next = slot + 1;
        if (stat == StatKind::None)
            continue;
        if (stat == StatKind::MaxHealth || stat == StatKind::Attack || stat == StatKind::SkillPower)
        {
            IntStats.Set(stat, value);
            m_Ints[slot] = {value, true};
        }
        else
        {
            FloatStats.Set(stat, static_cast<float>(value));
            m_Floats[slot] = {static_cast<float>(value), true};
        }
    }
    if (IconName.empty())
        m_AssetRef.reset();
    else
        m_AssetRef = SpriteRef(kIconSheet, IconName);
}

namespace
{
[[noreturn]] void MissingStat(StatKind stat) { ThrowKeyNotFound("The given key '" + EnumText(stat) + "' was not present in the dictionary."); }
} // namespace

double CharacterPrototype::GetStat(StatKind stat) const
{
    const size_t slot = static_cast<size_t>(stat);
    // The range test comes first, so a number such as 14, or a negative one that wraps to a huge
    // index, ends in the missing-key error instead of a read past the array. AttackRate fails here
    // as well, because its value is kept in the float slots.
    if (slot >= m_Ints.size() || !m_Ints[slot].set)
        MissingStat(stat);
    return m_Ints[slot].value;
}

float CharacterPrototype::GetFloatStat(StatKind stat) const
{
    const size_t slot = static_cast<size_t>(stat);
    if (slot >= m_Floats.size() || !m_Floats[slot].set)
        MissingStat(stat);
    // The value was already narrowed to float when it was stored, so this cast loses nothing
    // further.
    return static_cast<float>(m_Floats[slot].value);
}

// The quoted names are the keys in the prototype texts, so renaming one breaks the texts that use
// it. AssetNames, LevelModifiers and FurtherFloat are not listed, so a prototype read from a text
// keeps their defaults.
void CharacterPrototype::Describe(JsonFields<CharacterPrototype>& f)
{
    f("Id", &CharacterPrototype::Id)("DisplayName", &CharacterPrototype::DisplayName)("Description", &CharacterPrototype::Description)(
        "IconName", &CharacterPrototype::IconName)("AiType", &CharacterPrototype::AiType)("Index", &CharacterPrototype::Index)("Kind", &CharacterPrototype::Kind)(
        "Category", &CharacterPrototype::Category)("Tag", &CharacterPrototype::Tag)("SecondTag", &CharacterPrototype::SecondTag)(
        "ModifierId", &CharacterPrototype::ModifierId)("Radius", &CharacterPrototype::Radius)("Option", &CharacterPrototype::Option)(
        "Factor", &CharacterPrototype::Factor)("StatValues", &CharacterPrototype::StatValues)("HeroFactor", &CharacterPrototype::HeroFactor)(
        "Duration", &CharacterPrototype::Duration)("SpecialKind", &CharacterPrototype::SpecialKind)("SpecialParameters", &CharacterPrototype::SpecialParameters);
}
} // namespace Game
