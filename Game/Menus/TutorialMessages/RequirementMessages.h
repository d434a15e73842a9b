#pragma once
// Requirements on the player record: the intro's flag, the count of passed
// entries and a pending reward to claim. The counting ones compare by
// ComparisonMode under the one key every comparison uses.
#include <cstdint>
#include <memory>

#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"

namespace Game
{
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
} // namespace Game
