#pragma once
// The player's timed offers ("slots"): each entry names a definition of the
// balance configuration (a store product or up to three reward items, how long
// it stays open, how often it may be used, its priority and who may get it).
// One entry is open at a time, and a cooldown window keeps the next one from
// opening at once. Stored with the player record.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
class Player;
class PlayerSlots;

struct SlotDefinition
{
    int64_t pauseAfter = 0;
    int64_t duration = 0;
    bool enabled = false;
    bool notify = false;
    std::string productId;
    int32_t maxUses = 0;
    int32_t countCheck = 0;
    int32_t priority = 0;
    // The eligibility condition, as the configuration holds it.
    JsonValue condition;
    std::vector<std::string> rewardItems;
    bool conditionWithoutContext = false;
    bool excluded = false;

    static void Describe(JsonFields<SlotDefinition>& f);
    bool IsEligible(Player& player) const;
    // A further query of the definition; it always answers false.
    bool IsSpecial() const { return false; }
    // The best reward item of the definition (or of its product) by kind rank; none without one.
    std::optional<std::string> GetBestRewardItem() const;
    static int32_t RankRewardKind(const std::string& kindName);
};

// What the slots read of the configuration and the rest of the game; each
// subsystem sets its part at start-up.
struct SlotSettings
{
    // The balance's slot definitions by key (ordinal keys).
    static OrderedDict<std::string, SlotDefinition>& Definitions();
    static int64_t& DefaultPause();
    // The eligibility condition (player, condition, the table's context or none).
    static std::function<bool(Player&, const JsonValue& condition, const JsonValue* context)>& ConditionCheck();
    // A product's reward item ids; none for a product the catalogue lacks.
    static std::function<std::optional<std::vector<std::string>>(const std::string& productId)>& ProductItems();
    // The kind name of a reward item id.
    static std::function<std::string(const std::string& itemId)>& RewardItemKind();
    // The slot operations: add (key), reset, activate, complete; each raises its event.
    static std::function<void(Player&, const std::string& key)>& AddOperation();
    static std::function<void(class PlayerSlot&)>& ResetOperation();
    static std::function<void(class PlayerSlot&)>& ActivateOperation();
    static std::function<void(class PlayerSlot&)>& CompleteOperation();
    static std::function<int64_t()>& Now();
    static void Reset();
};

class PlayerSlot
{
public:
    std::string key;
    bool active = false;
    bool completed = false;
    bool seen = false;
    int32_t uses = 0;
    int64_t start = 0;

    static void Describe(JsonFields<PlayerSlot>& f);

    // None for an empty key or one the configuration lacks.
    const SlotDefinition* GetDefinition() const;
    bool IsActive() const { return active && !completed; }
    bool IsUsable() const;
    // An open slot that can no longer be used is reset.
    void Validate();
    PlayerSlots* get_Owner() const { return m_Owner; }
    void set_Owner(PlayerSlots* owner) { m_Owner = owner; }

private:
    PlayerSlots* m_Owner = nullptr;
};
using PlayerSlotRef = std::shared_ptr<PlayerSlot>;

class PlayerSlots
{
public:
    int64_t windowStart = 0;
    int64_t windowLength = 0;
    std::vector<PlayerSlotRef> entries;
    // Passed to the eligibility conditions: an empty requirement row.
    JsonValue conditionContext;

    static void Describe(JsonFields<PlayerSlots>& f);

    PlayerSlot* FindByKey(const std::string& key) const;
    PlayerSlot* FindFirstUsable() const;
    PlayerSlot* PickBest(bool force) const;
    bool HasUnseenHighlight() const;
    bool IsInCooldownWindow() const;
    void StartCooldownWindow(std::optional<int64_t> length = std::nullopt);
    void AttachAndValidate();
    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }

private:
    Player* m_Owner = nullptr;
};

// Keeps the entries in step with the configuration and with gameplay: adds the
// slots the player has become eligible for, completes those that ran out and
// opens the best one when none is open and offers are allowed.
struct PlayerSlotsWatcher
{
    static void ExpireFinished(PlayerSlots& slots, bool checkUses, bool checkTime);
    static bool OffersAllowed(const Player& player);
    static void DeactivateIfDisallowed(PlayerSlots& slots);
    static void TryActivateBest(Player& player);
    static void SyncWithConfig(Player& player);
};
} // namespace Game
