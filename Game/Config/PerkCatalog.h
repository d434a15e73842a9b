#pragma once
// The perks items, characters and runestones carry: one definition per perk type
// from the perk table, the item and character pools perks are rolled from, and
// the runestones (one per name from the runestone table) that grant perks.
//
// Perk table cells (44; the icon takes two): type; min, max, third value (float); three tags;
// four requirements; the requirement; four unlock ids; two flags; the unlock id;
// icon sheet and sprite; texts 1 to 4; a flag; the category; the mark; three
// numbers; three flags; the source name; a flag; a number; item pools 1 to 3;
// character pools 19 and 20; two flags.
//
// Runestone table columns: name, unlock id, order, kind, icon sheet and sprite,
// perk type, stored.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Config/PerkSettings.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Events/CharacterPerks.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Generic/KeyedRegistry.h"

namespace Game
{
class TextTable;

struct PerkDefinition
{
    float MinValue = 0, MaxValue = 0, ThirdValue = 0;
    PerkTag Tags[3] = {};
    PerkRequirement Requirements[4] = {};
    PerkRequirement Requirement = PerkRequirement::None;
    UnlockId Unlocks[4] = {};
    bool Flags1[2] = {};
    UnlockId Unlock = UnlockId::None;
    OptionalSprite Icon;
    std::string Text1, Text2, Text3, Text4;
    bool Flag25 = false;
    PerkCategory Category = PerkCategory::None;
    bool IsMarked = false;
    float Numbers[3] = {};
    bool Flags2[3] = {};
    std::string SourceName;
    bool Flag35 = false;
    float Number36 = 0;
    bool InItemPool[3] = {};
    bool InCharacterPool19 = false, InCharacterPool20 = false;
    bool Flags3[2] = {};

    // Every value from MinValue to Number36, each after its label; texts quoted,
    // an empty text as "(none)".
    std::string ToString() const;
    // MinValue to Flag35 equal (texts by content, the icon by its sheet and sprite).
    bool Equals(const PerkDefinition* other) const;
};

class PerkTable : public KeyedRegistry<PerkType, PerkDefinition>
{
public:
    static constexpr const char* kTablePath = "Config/Perks";
    PerkTable() : PerkTable(kTablePath) {}
    explicit PerkTable(std::string_view path);
    // The rows of a table already read (a failing row raises; nothing is kept).
    explicit PerkTable(const TextTable& table) { Fill(table); }

private:
    void Fill(const TextTable& table);
};

// What a perk roll asks of the item being made and of the player.
class IPerkRollFacts
{
public:
    virtual ~IPerkRollFacts() = default;
    virtual bool ItemHasPerk(const EquipmentItem& item, PerkType type) = 0;
    virtual bool HasUnlockId(Player& player, UnlockId unlock) = 0;
    // In the active character's or the player's requirement records.
    virtual bool HasRequirement(Player& player, PerkRequirement requirement) = 0;
};

// What a character's perk is picked by (character prototypes, player record).
class ICharacterPerkFacts
{
public:
    virtual ~ICharacterPerkFacts() = default;
    // False for a name the prototype registry lacks.
    virtual bool FindPrototype(const std::string& name, PerkType& perk, int32_t& poolKind) = 0;
    virtual int32_t GetProgressCounter0(Player& player) = 0;
};

struct PerkCatalog
{
    static constexpr int32_t kRollAttempts = 1000;
    // Every perk type, in value order.
    static const std::vector<PerkType>& AllTypes();
    // Read from the perk table on first use.
    static PerkTable& Definitions();
    // Replaces the definitions (tests, a reload); the pools are rebuilt.
    static void SetDefinitions(std::shared_ptr<PerkTable> table);
    static std::map<int32_t, std::vector<PerkType>>& ItemPools();
    static std::map<int32_t, std::vector<PerkType>>& CharacterPools();
    static std::shared_ptr<IPerkRollFacts>& RollFacts();

    // Each runestone that names a perk gives it its name and unlock id (later rows win).
    static void Initialize();
    // Item categories 1 to 3 and character kinds 19 and 20, in registry order.
    static void BuildPools();
    // MaxValue when it is 0 or more, else MinValue.
    static float GetFloatSetting(PerkType type);
    // A value uniform in [MinValue, MaxValue).
    static IdValuePair CreatePerkRoll(PerkType type);
    // Up to 1000 draws from the category's pool for a perk the item lacks and the
    // player may have; then an error logged and the pool's first perk.
    static IdValuePair RollPerk(int32_t itemCategory, const EquipmentItem& item, Player& player);
    static std::shared_ptr<ICharacterPerkFacts>& CharacterFacts();
    // The prototype's own perk, or with pooled character perks on, the element
    // (counter 0 + |hash of the name|) modulo the size of its kind's pool.
    static PerkType PickCharacterPerk(Player& player, const std::string& prototypeName);
    static bool IsInItemPool(int32_t itemCategory, PerkType type);
    static bool HasUnlockId(PerkType type, UnlockId unlock);

    // The perk settings asset (a copy, PerkSetup); its readers raise the null
    // reference error while there is none.
    static OrvanEngine::Ref<ConfigPerksData>& Settings();
#define GAME_PERK_SETTING_FIELDS(X)                                                                                    \
    X(PerkRangeSection, ChanceHitMultiplier) X(PerkRangeSection, ForcedHitMultiplier) X(PerkCountSection, RepeatCount)  \
    X(PerkCountSection, SplitCount) X(PerkValueSection, Radius1) X(PerkValueSection, Radius2)                           \
    X(PerkValueSection, Radius3) X(PerkValueSection, Radius4) X(PerkValueSection, Radius5)                              \
    X(PerkValueSection, EffectValue1) X(PerkValueSection, Radius6) X(PerkPairSection, EffectSection)                    \
    X(PerkCategorySection, SecondCategory) X(PerkCategorySection, FirstCategory) X(PerkPairSection, OffsetSection)
#define GAME_PERK_SETTING_GETTER(Type, Name) static Type& Get##Name();
    GAME_PERK_SETTING_FIELDS(GAME_PERK_SETTING_GETTER)
#undef GAME_PERK_SETTING_GETTER
    static OrvanEngine::Ref<OrvanEngine::List<int32_t>> GetWeightsByIndex();
};

struct RunestoneDefinition
{
    std::string Name;
    UnlockId Unlock = UnlockId::None;
    int32_t Order = 0;
    int32_t Kind = 0;
    OptionalSprite Icon;
    std::optional<IdValuePair> Perk;
    std::string get_IconName() const { return Icon ? Icon->Sprite() : std::string(); }
};

class RunestoneTable : public KeyedRegistry<std::string, RunestoneDefinition>
{
public:
    static constexpr const char* kTablePath = "Config/Runestones";
    RunestoneTable() : RunestoneTable(kTablePath) {}
    explicit RunestoneTable(std::string_view path);
    explicit RunestoneTable(const TextTable& table) { Fill(table); }

private:
    void Fill(const TextTable& table);
};

struct RunestoneCatalog
{
    // Read from the runestone table on first use (each row asks the perk catalogue for its value).
    static RunestoneTable& Definitions();
    static void SetDefinitions(std::shared_ptr<RunestoneTable> table);
    static bool Contains(const std::string& name);
    static const RunestoneDefinition* FindEntry(const std::string& name);
    // The null-reference error for a name not in the catalogue.
    static UnlockId GetEntryValue(const std::string& name);
    // The shared scratch list: valid until the next group or kind query.
    static const RunestoneDefinition* PickRandomOfKind(int32_t kind);
    static const std::vector<const RunestoneDefinition*>& GetGroup(UnlockId unlock);
    static std::string GetNameInGroup(UnlockId unlock, int32_t index);
    static int32_t IndexInGroup(const std::string& name, UnlockId unlock);
    static std::string GetPerkText2(const std::string& name);
    static std::string GetPerkText3(const std::string& name);
    static std::string GetPerkText4(const std::string& name);

    // The runestone settings asset (a copy, PerkSetup); its readers raise while there is none.
    static OrvanEngine::Ref<ConfigRunestonesData>& Settings();
    static OrvanEngine::Ref<OrvanEngine::List<int32_t>> GetKinds();
    static RunestoneSpriteTable& GetSprites();
};

// The perk catalogue as the character perk list reads it.
class PerkCatalogSeam final : public IPerkCatalog
{
public:
    int32_t PickCharacterPerk(Player* player, const std::string& prototypeKey) override;
    float GetFloatSetting(int32_t perkId) override;
};
} // namespace Game
