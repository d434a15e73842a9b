#pragma once
// The definition of one kind of character (a hero, a companion or an enemy
// type): texts, base stats by stat name and classification values. Built once
// by the prototype registry; a character names its prototype by id.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Gameplay/Characters/LevelPerkList.h"

namespace Game
{
// The character stats; the member names are the keys of a prototype's stats in
// the tables and prototype texts.
#define GAME_STAT_KIND(X)                                                                                              \
    X(None, 0) X(MaxHealth, 1) X(AttackRate, 2) X(AttackRange, 3) X(Attack, 4) X(CritChance, 5) X(CritMultiplier, 6)  \
    X(SplashFraction, 7) X(SplashRadius, 8) X(MoveSpeed, 9) X(Threat, 10) X(Stat11, 11) X(SkillPower, 12) X(DamageBonus, 13)
GAME_ENUM(StatKind, "Game.StatKind", false, GAME_STAT_KIND)

// Kind 1: a companion that takes its values from its owner's active hero.
#define GAME_CHARACTER_KIND(X) X(None, 0) X(Follower, 1) X(Fighter, 2) X(Caster, 3) X(Brute, 4) X(Hero, 5)
GAME_ENUM(CharacterKind, "Game.CharacterKind", false, GAME_CHARACTER_KIND)
// Categories 24 to 26 are one group; companions are 15.
#define GAME_CHARACTER_CATEGORY(X) \
    X(None, 0) X(Beast, 1) X(Undead, 2) X(Demon, 3) X(Construct, 4) X(Companion, 15) X(Minion, 23) X(Boss, 24) X(Champion, 25) X(Elite, 26) X(Hero, 27)
GAME_ENUM(CharacterCategory, "Game.CharacterCategory", false, GAME_CHARACTER_CATEGORY)
// Second tag 20 selects the crowd rule of the attack.
#define GAME_CHARACTER_TAG(X) X(None, 0) X(Melee, 1) X(Ranged, 2) X(Flying, 3) X(Swarm, 20)
GAME_ENUM(CharacterTag, "Game.CharacterTag", false, GAME_CHARACTER_TAG)
#define GAME_CHARACTER_OPTION(X) X(None, 0) X(Alternate, 1)
GAME_ENUM(CharacterOption, "Game.CharacterOption", false, GAME_CHARACTER_OPTION)

class CharacterPrototype
{
public:
    static constexpr const char* kIconSheet = "CharacterIcons";

    std::string Id;
    std::string DisplayName;
    std::string Description;
    std::string IconName;
    // The behaviour the AI host makes for a character of this prototype (0: none);
    // only prototype texts set it.
    int32_t AiType = 0;
    // An enemy's ability besides its attack (19: at a health threshold or by a
    // timer, 20: while the fight is thin), for an AI type of 14 or more; its
    // texts name the ability kind and, for 20, the perks it carries.
    int32_t SpecialKind = 0;
    std::vector<std::string> SpecialParameters;
    int32_t Index = 0;
    CharacterKind Kind = CharacterKind::None;
    CharacterCategory Category = CharacterCategory::None;
    CharacterTag Tag = CharacterTag::None;
    CharacterTag SecondTag = CharacterTag::None;
    std::array<NullableText, 3> AssetNames;
    int32_t ModifierId = 0;
    float Radius = 0;
    CharacterOption Option = CharacterOption::None;
    float Factor = 0;
    OrderedDict<std::string, double> StatValues;
    float HeroFactor = 0;
    float Duration = 0;
    float FurtherFloat = 10.0f;
    LevelPerkList LevelModifiers;
    OrderedDict<StatKind, double> IntStats;
    OrderedDict<StatKind, float> FloatStats;

    // The stat tables from StatValues (None skipped; MaxHealth, Attack and
    // SkillPower as doubles, the rest as floats) and the icon. A name that is no
    // stat is the argument error; what was added before it stays.
    void Initialize();
    // The missing-key error for a stat the prototype does not define. Read from
    // the table Initialize makes (every stat query asks).
    double GetStat(StatKind stat) const;
    float GetFloatStat(StatKind stat) const;
    const OptionalSprite& get_AssetRef() const { return m_AssetRef; }
    void set_AssetRef(OptionalSprite ref) { m_AssetRef = std::move(ref); }

    // The prototype texts' members (Radius is the registry's, whatever the text says).
    static void Describe(JsonFields<CharacterPrototype>& f);

private:
    OptionalSprite m_AssetRef;
    // By stat number: the value and whether the prototype has it.
    struct StatSlot
    {
        double value = 0;
        bool set = false;
    };
    std::array<StatSlot, 14> m_Ints{};
    std::array<StatSlot, 14> m_Floats{};
};
} // namespace Game
