#pragma once
// The player's runestones: the owned ones with their level and experience, and
// the socket entries that put them to work (own sockets the player fills, card
// sockets that mirror what the selected upgrade card grants). An own socket of
// an ability the character has adds its runestone's bonus line to the stats.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Player/ModifierSource.h"

namespace Game
{
class Player;
class Reward;
class UpgradeCard;
struct RunestoneDefinition;

class Runestone
{
public:
    NullableText id;
    int32_t level = 0;
    int32_t experience = 0;
    bool enabled = false;
    bool seen = false;

    static void Describe(JsonFields<Runestone>& f)
    {
        f("id", &Runestone::id)("level", &Runestone::level)("experience", &Runestone::experience)("enabled", &Runestone::enabled)("seen", &Runestone::seen);
    }

    // Reaching level n from n - 1 takes 2n - 2 experience: level L needs L(L - 1) in all.
    static int64_t ExperienceForLevel(int32_t level);
    int32_t get_ExperienceIntoLevel() const;
    int32_t get_ExperienceForNextLevel() const;
    bool get_IsMaxLevel() const;
    float get_Progress() const;
    bool get_CanLevelUp() const;
    // The null-reference error for an id without a definition.
    int32_t get_ModifierId() const;
    float get_Zero() const { return 0; }
};
using RunestoneRef = std::shared_ptr<Runestone>;

// The socket kinds: 1 the player's own, 2 filled by the selected upgrade card.
struct SocketEntry
{
    static constexpr int32_t kOwn = 1, kCard = 2;
    static constexpr int32_t kSlotKinds[] = {kOwn, kCard};
    NullableText id;
    int32_t slotKind = 0;
    static void Describe(JsonFields<SocketEntry>& f) { f("id", &SocketEntry::id)("slotKind", &SocketEntry::slotKind); }
};
using SocketEntryRef = std::shared_ptr<SocketEntry>;

// The runestone settings this collection reads: the highest level and, per
// prototype key, the runestone slots its upgrade card opens by card level.
struct RunestoneRules
{
    struct CardSlot
    {
        int32_t openLevel = 0;
        int32_t abilityKind = 0;
        std::string runestoneId;
    };
    static int32_t& MaxLevel();
    // None for a prototype without slots.
    static const std::vector<CardSlot>* FindCardSlots(const std::string& prototypeKey);
    static void SetCardSlots(const std::string& prototypeKey, std::vector<CardSlot> slots);
    static void ClearCardSlots();

    static bool IsRunestoneId(const std::string& id);
    // Re-rolls within the runestone's group until it is one the player does not
    // have, unless the group is complete; then appends it to the reward's ids.
    static void AddToReward(Reward& reward, const std::string& id, Player* player);
};

class RunestoneCollection final : public ModifierSource
{
public:
    std::vector<RunestoneRef> owned;
    std::vector<std::string> extraIds;
    std::vector<SocketEntryRef> sockets;

    static void Describe(JsonFields<RunestoneCollection>& f)
    {
        f("owned", &RunestoneCollection::owned)("extraIds", &RunestoneCollection::extraIds)("sockets", &RunestoneCollection::sockets);
    }

    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }

    // Shares the other's runestone and socket objects in new lists.
    void CopyFrom(const RunestoneCollection& other);
    Runestone* FindOwned(const std::string& id) const;
    // Owned, offered by a queued reward, or still to be granted.
    bool Contains(const std::string& id) const;
    bool OwnsAllOfGroup(int32_t group) const;
    int32_t get_OwnedCount() const { return static_cast<int32_t>(owned.size()); }
    float get_CollectedFraction() const;
    int32_t CountUnseen() const;
    int32_t CountOwnedForAbility(int32_t abilityKind) const;
    int32_t CountUnseenForAbility(int32_t abilityKind) const;

    SocketEntry* FindSocket(const NullableText& id) const;
    bool IsSocketed(const std::string& id) const { return FindSocket(id) != nullptr; }
    bool IsSocketedAs(const std::string& id, int32_t slotKind) const;
    int32_t GetSocketKind(const std::string& id) const;
    NullableText GetSocketed(int32_t abilityKind, int32_t slotKind) const;
    bool HasNoOwnSocket(int32_t abilityKind) const { return !GetSocketed(abilityKind, SocketEntry::kOwn); }
    // One shared result list, overwritten by the next call.
    const std::vector<SocketEntryRef>& GetSockets(int32_t abilityKind, int32_t slotKind) const;

    // Card sockets follow the owner's selected upgrade card; an own socket that
    // holds the card's runestone of that ability moves on to the next one.
    void RefreshCardSockets();
    // The same for a given card (none: no card selected).
    void RefreshCardSocketsFor(const UpgradeCard* card);
    // Drops owned runestones without a definition, keeps the last socket per
    // ability and socket kind, then refreshes the card sockets.
    void Validate();
    // The ability kinds in use (unlock ids); each has its runestone list in the catalogue.
    static std::vector<int32_t>& AbilityKinds();
    // The level the ability that the runestone's bonus line modifies opens at; the
    // null-reference error for a runestone, modifier or ability without a definition.
    static int32_t GetAbilitySetting(const std::string& id);

    // ---- The modifier queries: own sockets of abilities the character has ----
    int32_t CountOf(int32_t id, Character* character) override;
    void CollectInto(int32_t id, std::vector<ModifierRecord>& list, Character* character) override;
    float SumOfId(int32_t id, Character* character) override;
    float SumMatching(ModifierKey kind, int32_t key, Character* character) override;
    int32_t CountMatching(ModifierKey kind, int32_t key, Character* character) override;
    bool AnyMatching(ModifierKey kind, int32_t key, Character* character) override;

private:
    template <class F>
    void ForEachWorkingLine(Character* character, F&& f) const;
    // A queued reward offers the id, or it is still to be granted.
    static bool OwnerHolds(const Player& owner, const std::string& id);
    static const UpgradeCard* SelectedCardOf(const Player& owner);
    Player* m_Owner = nullptr;
};
} // namespace Game
