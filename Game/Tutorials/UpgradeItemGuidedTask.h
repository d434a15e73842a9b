#pragma once
// The upgrade lesson: the equipment window opened on the slot's tab by guided
// taps, then the first row's upgrade control pointed at until the slot's item
// reaches the level. Nothing is taught for an empty slot or an item at or past it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Tutorials/EquipItemTask.h"

namespace Game
{
class ItemStack;

// The level (its own and the upgrades bought) of the active hero's item in a slot.
class ItemLevelRequirement final : public IRequirementMessage
{
public:
    ItemLevelRequirement(TutorialEquipmentSlot slot, int32_t level) : Slot(slot), Level(level) {}
    TutorialEquipmentSlot Slot;
    int32_t Level;
    // The hero's item in the slot; none for an empty slot or a slot outside 1 to 3.
    std::shared_ptr<ItemStack> Item() const;
    static int32_t LevelOf(const ItemStack& stack);
    // No item in the slot, or one already past the level.
    bool IsFailed() override;
    bool IsMet() override;
    void Fulfil(Player&) override {}
};

class UpgradeItemGuidedTask final : public GuidedTaskMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.UpgradeItemGuidedTask")
    static constexpr const char* kSlotKey = EquipItemTask::kSlotKey;
    static constexpr const char* kLevelKey = "level";
    UpgradeItemGuidedTask() = default;
    UpgradeItemGuidedTask(TutorialEquipmentSlot slot, int32_t level) : Slot(slot), Level(level), Requirement(std::make_shared<ItemLevelRequirement>(slot, level)) {}

    TutorialEquipmentSlot Slot = TutorialEquipmentSlot::None;
    int32_t Level = 0;
    // Rebuilt from the two values by the value constructor and by FromPayload.
    std::shared_ptr<ItemLevelRequirement> Requirement;

    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

protected:
    bool ShouldSkip() override;
    OrvanEngine::Enumerator BeforeHighlight() override;
    OrvanEngine::Ref<OrvanEngine::Transform> GetTarget() override;
    bool KeepWaiting() override;
};

GAME_ENUM(ComparisonKind, "Game.ComparisonKind", false, GAME_COMPARISON_KIND)

// Met while the floor in play rates the active hero at its grade (a difficulty label, as the tier
// step names them), equal to it, at least or at most it; never where the floor rates no one.
class FloorGradeRequirement final : public RequirementMessage
{
public:
    GAME_PAYLOAD_TYPE("Game.FloorGradeRequirement")
    static constexpr const char* kGradeKey = "grade";
    static constexpr const char* kComparisonKey = "comparison";
    FloorGradeRequirement() = default;
    // An unknown grade name is the argument error naming it.
    FloorGradeRequirement(std::string grade, ComparisonKind comparison);
    std::string GradeName;
    // Worked out from GradeName whenever it is set, not stored.
    int32_t GradeIndex = 0;
    ComparisonKind Comparison = ComparisonKind::Equal;
    // 0 (rating.easy) to 3 (rating.deadly); another name is the argument error naming it.
    static int32_t IndexOf(const std::string& grade);
    static bool Compare(ComparisonKind comparison, int32_t present, int32_t grade);
    bool IsFailed() override { return false; }
    bool IsMet() override;
    void Fulfil(Player&) override {}
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};

// Guided upgrades of the worn items, the lowest first, until the floor in play rates the hero at the
// tier (a difficulty label, rating.easy the lowest tier to rating.deadly) or lower. When no worn item
// can be upgraded as it starts, only the fallback runs.
class UpgradeToTierTask : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.UpgradeToTierTask")
    static constexpr const char* kTierKey = "tier";
    static constexpr const char* kFallbackKey = "fallback";
    UpgradeToTierTask() = default;
    UpgradeToTierTask(std::string tier, OrvanEngine::Ref<TypedMessage> fallback) : Tier(std::move(tier)), Fallback(std::move(fallback)) {}
    std::string Tier;
    // Without one it stores a DefaultTask (and keeps it).
    mutable OrvanEngine::Ref<TypedMessage> Fallback;

    // The floor in play's rating of the active hero (0 the easiest to 3), as its progress panel shows it;
    // none where the floor names no character to rate against.
    static std::optional<int32_t> PresentTier();

    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;

protected:
    // PresentTier, asked again after each upgrade.
    virtual std::optional<int32_t> RatePresent() { return PresentTier(); }
    // One guided upgrade of the worn item in the slot to the level.
    virtual OrvanEngine::Ref<OrvanEngine::ScriptObject> UpgradeStep(TutorialEquipmentSlot slot, int32_t level);
};
} // namespace Game
