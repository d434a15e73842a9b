#pragma once
// Requirements on the player record and the screen: the intro's flag, the count of
// passed entries, a pending reward to claim, the window on top and the item worn in a slot. The counting ones compare by
// ComparisonMode under the one key every comparison uses.
#include <cstdint>
#include <memory>

#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"

namespace Game
{
GAME_ENUM(TutorialEquipmentSlot, "Game.EquipmentSlot", false, GAME_TUTORIAL_EQUIPMENT_SLOT)

// Equal: the quantity is the value; AtLeast: at least it. Another mode is the argument error.
bool ComparisonMet(ComparisonMode mode, int32_t quantity, int32_t value);
// Only Equal fails, once the quantity has passed the value.
inline bool ComparisonFailed(ComparisonMode mode, int32_t quantity, int32_t value) { return mode == ComparisonMode::Equal && value < quantity; }

// Met while the player's intro flag is as asked; fulfilling it sets or clears the flag.
class PlayerFlagRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.PlayerFlagRequirement")
    static constexpr const char* kFlagKey = "flag";
    PlayerFlagRequirement() = default;
    explicit PlayerFlagRequirement(bool flag) : Flag(flag) {}
    bool Flag = false;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The number of entries the player has passed against a value; fulfilling it appends exactly
// value new entries (none for 0 or less), not only the missing ones.
class EntryCountRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.EntryCountRequirement")
    static constexpr const char* kValueKey = "value";
    static constexpr const char* kModeKey = PlayerLevelRequirement::kModeKey;
    static constexpr const char* kEntryKey = "tutorial.entry";
    // Fulfilling appends at most this many; more is refused with a warning (the builder refuses it in data).
    static constexpr int32_t kMaxFulfilled = 1000;
    EntryCountRequirement() = default;
    EntryCountRequirement(int32_t value, ComparisonMode mode) : Value(value), Mode(mode) {}
    int32_t Value = 0;
    ComparisonMode Mode = ComparisonMode::Equal;
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Met while the player has a pending reward with something in it; fulfilling it queues a
// reward of type 3 and a pending one of 100 keys.
class PendingRewardRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.PendingRewardRequirement")
    static constexpr double kFulfilAmount = 100;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload&) override {}
};

// Met while the menus are idle with the window on top (None: no window open).
class TopMenuRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.TopMenuRequirement")
    static constexpr const char* kMenuKey = "menu";
    TopMenuRequirement() = default;
    explicit TopMenuRequirement(TutorialMenuId menu) : Menu(menu) {}
    TutorialMenuId Menu = TutorialMenuId::None;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The active hero's item in a slot by its total count (its own count and the upgrades bought):
// failed without an item or once past the count, met from the count on; fulfilling it sets the
// upgrades so the total is the count (never below none).
class EquippedItemRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.EquippedItemRequirement")
    static constexpr const char* kSlotKey = "slot";
    static constexpr const char* kCountKey = "count";
    EquippedItemRequirement() = default;
    EquippedItemRequirement(TutorialEquipmentSlot slot, int32_t count) : Slot(slot), Count(count) {}
    TutorialEquipmentSlot Slot = TutorialEquipmentSlot::None;
    int32_t Count = 0;
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// An item the active hero carries in the bag, not worn: by its id when one is given, else any
// item of the slot's type. Failed once the hero wears the named item (nothing left to teach);
// fulfilling it puts one of the item (or the first of the type in the item tables) in the bag.
class BagItemRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.BagItemRequirement")
    static constexpr const char* kItemKey = "itemId";
    static constexpr const char* kSlotKey = EquippedItemRequirement::kSlotKey;
    BagItemRequirement() = default;
    BagItemRequirement(NullableText itemId, TutorialEquipmentSlot slot) : ItemId(std::move(itemId)), Slot(slot) {}
    NullableText ItemId;
    TutorialEquipmentSlot Slot = TutorialEquipmentSlot::None;
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// The item worn in a slot can be upgraded now: the player has the coins its row asks for the
// next level. Fulfilling it raises the coins to that price.
class UpgradeReadyRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.UpgradeReadyRequirement")
    static constexpr const char* kSlotKey = EquippedItemRequirement::kSlotKey;
    UpgradeReadyRequirement() = default;
    explicit UpgradeReadyRequirement(TutorialEquipmentSlot slot) : Slot(slot) {}
    TutorialEquipmentSlot Slot = TutorialEquipmentSlot::None;
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player& player) override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};
} // namespace Game
