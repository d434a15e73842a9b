#pragma once
// The skills: one definition per skill kind from the skill table, and the
// skills settings asset (the default skill order and 29 tuning sections),
// reachable through TuningConfig.
//
// Skill table columns: kind, unlock threshold (int), values 1 to 5 (float),
// flags 1 to 3, sort key (int), text 2, text 3, text 1, text 4, position "(x;y;z)".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Config/SkillSections.h"
#include "Game/Generic/KeyedRegistry.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class TextTable;
class Character;

// The characters a skill brought into play, as the configuration code hands them on.
// The battlefield owns the characters; this record only refers to them.
struct CharacterConfiguration
{
    std::vector<Character*> summonedCharacters;
};

struct SkillDefinition
{
    float Countdown = 0;
    float Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0;
    int32_t UnlockThreshold = 0;
    std::string Text1, Text2, Text3;
    bool Flag1 = false, Flag2 = false, Flag3 = false;
    std::string Text4;
    int32_t SortKey = 0;
    bool Flag4 = false;
    OrvanEngine::Vector3 Position{0, 0, 0};

    std::string ToString() const;
    bool Equals(const SkillDefinition* other) const;
};

class SkillTable : public KeyedRegistry<SkillKind, SkillDefinition>
{
public:
    static constexpr const char* kTablePath = "Config/Skills";
    SkillTable() : SkillTable(kTablePath) {}
    explicit SkillTable(std::string_view path);
    // The rows of a table already read; a failing row leaves the rows before it stored.
    explicit SkillTable(const TextTable& table) { Fill(table); }

private:
    void Fill(const TextTable& table);
};

// The skills settings asset ("Config/ConfigSkillsData").
class ConfigSkillsData : public OrvanEngine::ScriptableObject
{
public:
    ConfigSkillsData();
    static constexpr const char* kResourcePath = "Config/ConfigSkillsData";
    OrvanEngine::Ref<OrvanEngine::List<int32_t>> skillOrder;
    // The skill tab's rows: skill kinds read two at a time (the builder refuses an odd count or an unknown kind).
    OrvanEngine::Ref<OrvanEngine::List<int32_t>> skillPairs;
#define GAME_SKILL_SECTION_FIELDS(X)                                                                                   \
    X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) \
    X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29)
#define GAME_SKILL_SECTION_FIELD(n) OrvanEngine::Ref<SkillsSection##n> section##n;
    GAME_SKILL_SECTION_FIELDS(GAME_SKILL_SECTION_FIELD)
#undef GAME_SKILL_SECTION_FIELD
};

struct TuningConfig
{
    static std::shared_ptr<SkillTable>& Definitions();
    static OrvanEngine::Ref<ConfigSkillsData>& Settings();
    static std::vector<SkillKind>& SortedSkillOrder();
    // Filled from the settings' skillPairs by LoadSettings: whole pairs only.
    static std::vector<int32_t>& SkillPairs();
    static std::vector<int32_t> ReadSkillPairs(const ConfigSkillsData* settings);

    // Reads the skill table into a new registry.
    static void Initialize();
    // A copy of the settings asset becomes Settings; without the asset an error
    // is logged and Settings stays none.
    static void LoadSettings();
    static const SkillDefinition& GetDefinition(SkillKind kind);
    // skillOrder by sort key, equal keys in their order.
    static std::vector<SkillKind> SortSkillOrder(const std::vector<SkillKind>& order);
    static OrvanEngine::Ref<OrvanEngine::List<int32_t>> get_SkillOrder();
    static OrvanEngine::Ref<OrvanEngine::List<int32_t>> get_DefaultSkillOrder() { return get_SkillOrder(); }
#define GAME_SKILL_SECTION_GETTER(n) static SkillsSection##n& get_Section##n();
    GAME_SKILL_SECTION_FIELDS(GAME_SKILL_SECTION_GETTER)
#undef GAME_SKILL_SECTION_GETTER
    static SkillsSection29& get_BehaviourSection() { return get_Section29(); }
    // The sections the stat descriptions read by name: combat (factors 3 and 10,
    // whole numbers 4, 6 and 11), character (factor 1) and camera (factor 5).
    static SkillsSection01& get_CombatSection() { return get_Section01(); }
    static SkillsSection03& get_CharacterSection() { return get_Section03(); }
    static SkillsSection05& get_CameraSection() { return get_Section05(); }
};

// The script classes of the settings asset (called by the game's registration).
void RegisterSkillsConfigClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
