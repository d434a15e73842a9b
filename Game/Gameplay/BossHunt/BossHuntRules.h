#pragma once
// Rules of the boss hunt: the fill of the tier bar, the augments a run holds
// (its own, granted during the run, and those shared by the other participants
// of its hunt, one entry per key with its count and summed value), what a run
// collected from its drops and offers of three augments to choose from.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Config/BossHuntTables.h"
#include "Game/Events/CharacterPerks.h"
#include "Game/Gameplay/Player/ProductRegistry.h"

namespace Game
{
class IGameEvents;
class Player;
class Reward;

// The fill of the tier bar for the points, 0 to 1: exactly 1 at the top tier.
float GetTierProgress(int32_t points);

class AugmentEntry
{
public:
    AugmentEntry() = default;
    AugmentEntry(std::string key, int32_t count, float value) : Key(std::move(key)), Count(count), Value(value) {}
    // Copies the key, count and value; no modifier.
    AugmentEntry(const AugmentEntry& other) : Key(other.Key), Count(other.Count), Value(other.Value) {}
    AugmentEntry& operator=(const AugmentEntry&) = default;

    std::shared_ptr<IdValuePair> Modifier;
    std::string Key;
    int32_t Count = 0;
    float Value = 0;
    uint8_t New = 0;

    // Made on first use from the key's definition; none without one or for kind 0.
    std::shared_ptr<IdValuePair> GetModifier();
    void AddCount(int32_t n) { Count += n; }
    // The modifier keeps the entry's value.
    void AddValue(float x);
    void SetValue(float x);

    static void Describe(JsonFields<AugmentEntry>& f)
    {
        f("key", &AugmentEntry::Key)("count", &AugmentEntry::Count)("value", &AugmentEntry::Value)("new", &AugmentEntry::New);
    }
};
using AugmentEntryRef = std::shared_ptr<AugmentEntry>;
using AugmentTable = OrderedDict<std::string, AugmentEntryRef>;

// One participant of a run's hunt as the hunt reports it: the name and its augments.
struct ParticipantLine
{
    std::string Name;
    OrderedDict<std::string, AugmentEntry> FirstKind, SecondKind;
    static void Describe(JsonFields<ParticipantLine>& f)
    {
        f("name", &ParticipantLine::Name)("firstKind", &ParticipantLine::FirstKind)("secondKind", &ParticipantLine::SecondKind);
    }
};

// The augments of one run, by kind (0 and 1) and source, with the modifiers
// they add to the player's totals. The own tables are stored with the run; the
// shared ones and every modifier are rebuilt.
class RunAugmentSet
{
public:
    // A set listens for the end of a floor's completion sequence (event 132) on the
    // hub current when it is made, and a copy listens for itself.
    RunAugmentSet();
    RunAugmentSet(const RunAugmentSet& other);
    RunAugmentSet& operator=(const RunAugmentSet& other);
    ~RunAugmentSet();

    AugmentTable OwnFirstKind, OwnSecondKind, SharedFirstKind, SharedSecondKind;
    std::vector<std::string> AppliedKeys;
    // The modifiers applied; their totals are the run's bonuses (Totals), which
    // the character stats read while the run is active.
    std::vector<std::shared_ptr<IdValuePair>> Modifiers;
    std::shared_ptr<BonusAggregate> Totals = std::make_shared<BonusAggregate>();
    // While set, the next rebuild from the participants marks what grew and announces it.
    bool Announce = true;
    // Raised when shared augments were announced.
    std::function<void()> AugmentsChanged;

    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }

    // The balance's augment value of the key at the level: a key granted again
    // counts once more and adds the value; a new one is stored and applied.
    void Grant(const std::string& key, int32_t kind, int32_t level);
    // A key already in the own table of the kind takes the value and keeps its
    // count; a new one is stored with count 1 and applied.
    void Put(const std::string& key, int32_t kind, float value);
    void ApplyFirstKind(AugmentEntry& entry, bool recompute) { Apply(entry, recompute); }
    void ApplySecondKind(AugmentEntry& entry, bool recompute) { Apply(entry, recompute); }
    // Drops own entries without key, count, finite value or definition (the balance's
    // augments, then the card table's cards), then applies the rest again.
    void Rebuild();
    // The other participants' augments become the shared tables.
    void RebuildShared(const std::vector<ParticipantLine>& participants);
    // The totals again from the modifier list.
    void Recompute();
    void RequestAnnounce() { Announce = true; }

    int32_t GetFirstKindCount(const std::string& key) const { return CountIn(OwnFirstKind, key) + CountIn(SharedFirstKind, key); }
    int32_t GetSecondKindCount(const std::string& key) const { return CountIn(OwnSecondKind, key) + CountIn(SharedSecondKind, key); }
    float GetFirstKindValue(const std::string& key) const { return ValueIn(OwnFirstKind, key) + ValueIn(SharedFirstKind, key); }
    float GetSecondKindValue(const std::string& key) const { return ValueIn(OwnSecondKind, key) + ValueIn(SharedSecondKind, key); }
    // The flag of the first table, own first kind to shared second kind, holding the key.
    bool IsNew(const std::string& key) const;
    bool HasNew() const;
    void ClearNewFlags();
    const AugmentDefinition* GetDefinition(const IdValuePair& modifier) const;

private:
    void Apply(AugmentEntry& entry, bool recompute);
    void ApplyOwn(bool recompute);
    void ApplyShared(bool recompute);
    void ClearDerived();
    OrderedDict<std::string, int32_t> TakeSnapshot() const;
    void MarkNew(const OrderedDict<std::string, int32_t>& snapshot, AugmentTable& table);
    static int32_t CountIn(const AugmentTable& table, const std::string& key);
    static float ValueIn(const AugmentTable& table, const std::string& key);

    void Subscribe();
    void Unsubscribe();
    // A finished sequence may have brought the other participants' augments
    // on: the next rebuild from them announces what grew.
    void OnSequenceFinished() { RequestAnnounce(); }

    Player* m_Owner = nullptr;
    std::unordered_map<const IdValuePair*, AugmentDefinition> m_Definitions;
    IGameEvents* m_Events = nullptr;
};

struct LootItem
{
    std::string Key;
    int32_t Count = 0;
    static void Describe(JsonFields<LootItem>& f) { f("key", &LootItem::Key)("count", &LootItem::Count); }
};

// A drop of the hunt: its factor, its whole amount, an item it may carry and the value the screen shows.
struct ModeDrop
{
    float Factor = 0;
    int32_t Amount = 0;
    std::optional<LootItem> Item;
    int32_t ShownValue = 0;
};

// What a run collected from its drops, paid out as rewards.
class RunLoot
{
public:
    double FirstAmount = 0;
    double SecondAmount = 0;
    std::vector<LootItem> Items;

    static constexpr const char* kLootDisplayKey = "mode.loot";
    // The scaled value of a drop for the player: 0 for a factor of 0, else the
    // player's value factor times the factor, rounded.
    static std::function<double(const ModeDrop&, Player*)>& ScaledDropValue();

    // Returns the new first amount.
    double Add(const ModeDrop& drop);
    int32_t GetItemCount() const;
    std::vector<std::shared_ptr<Reward>> BuildRewards() const;
    std::string ToString() const;

    static void Describe(JsonFields<RunLoot>& f)
    {
        f("firstAmount", &RunLoot::FirstAmount)("secondAmount", &RunLoot::SecondAmount)("items", &RunLoot::Items);
    }
};

struct AugmentChoice
{
    std::string Key;
    uint8_t Premium = 0;
    uint8_t Taken = 0;
};

class AugmentOffer
{
public:
    static constexpr const char* kPremiumSuffix = ".premium";
    static constexpr const char* kPlainSuffix = ".plain";
    std::vector<AugmentChoice> Choices;
    int32_t Value = 0;
    int32_t Level = 0;

    // Three choices; a key already offered is drawn again, at most 1000 times.
    static std::shared_ptr<AugmentOffer> Create(int32_t value, int32_t level);
    bool Contains(const std::string& key) const;
    int32_t CountTaken() const;
    std::string GetChoiceKey(int32_t index) const;
    double GetChoiceAmount(int32_t index) const;
    void ClearTaken();
};
} // namespace Game
