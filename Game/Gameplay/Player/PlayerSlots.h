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
#include "Game/Base/Text.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Player;
class PlayerSlots;
class FloorState;
class Reward;

// What a slot shows of its contents: a store product's label key with the reward
// of its best line, or the reward of a reward slot's best item (no label).
struct SlotRewardPreview
{
    NullableText labelKey;
    std::shared_ptr<Reward> reward;
};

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
    // The best item's reward, labelled for a product; none when there is no item,
    // no such product or no reward for it.
    std::optional<SlotRewardPreview> GetRewardPreview() const;
    static constexpr const char* kProductPreviewLabel = "slot.preview.product";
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
    // The reward of an item: a product's line (product id not empty) or a reward item.
    static std::function<std::shared_ptr<Reward>(const std::string& productId, const std::string& item)>& ItemReward();
    // What a slot shows when its definition shows nothing.
    static SlotRewardPreview& DefaultPreview();
    static constexpr const char* kDefaultPreviewLabel = "slot.preview.default";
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
    // The definition's preview; the default one without a definition or when it shows nothing.
    SlotRewardPreview GetRewardPreview() const;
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
// opens the best one when none is open and offers are allowed. The component
// does it on the gameplay events while it is enabled.
class PlayerSlotsWatcher : public OrvanEngine::MonoBehaviour
{
public:
    static void ExpireFinished(PlayerSlots& slots, bool checkUses, bool checkTime);
    static bool OffersAllowed(const Player& player);
    static void DeactivateIfDisallowed(PlayerSlots& slots);
    static void TryActivateBest(Player& player);
    static void SyncWithConfig(Player& player);

    void OnEnable();
    void OnDisable();

    // The handlers. A floor entered: new slots, then the best one opened.
    void OnFloorEntered(FloorState*);
    // A promotion started: an open slot closes where offers are not allowed (the run's table first).
    static void OnPromotionStarted(Player* player, const std::string&);
    // A promotion ended: the window restarts with the default pause, then the best slot opens.
    static void OnPromotionExpired(Player* player, const std::string&);
    // A slot used: used-up and timed-out slots complete, then the best one opens.
    static void OnSlotUsed(PlayerSlot* slot);
    // A slot completed: the window restarts with its pause (the default for an unusable one).
    static void OnSlotCompleted(PlayerSlot* slot);
    // The clock moved back: the window restarts from now, keeping its length.
    void OnClockRewound(int64_t);
    // A run modifier granted: new slots, finished ones complete, the best one opens.
    void OnModeModifierAdded(Player*, const std::string&, bool, int32_t);

private:
    void Subscribe(bool add);
};
} // namespace Game
