#pragma once
// The equip lesson: the player's listed rewards granted, then a guided walk
// through the equipment window (its tab for the slot, the item's row, the item
// window's equip button, the window's close button) while the rest of the input
// is held back. The gameplay input is held for the walk and released at every end.
#include <cstdint>
#include <memory>

#include "Game/Menus/TutorialMessages/RequirementMessages.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Tutorials/UiQueries.h"

namespace Game
{
class EquipItemTask final : public PayloadTask
{
public:
    GAME_PAYLOAD_TYPE("Game.EquipItemTask")
    static constexpr const char* kSlotKey = "slot";
    static constexpr const char* kItemKey = "itemId";
    static constexpr int32_t kOverviewMenu = 23;
    static constexpr int32_t kItemWindow = 27;
    static constexpr float kSettleSeconds = 0.3f;

    EquipItemTask() = default;
    EquipItemTask(TutorialEquipmentSlot slot, NullableText itemId) : Slot(slot), ItemId(std::move(itemId)) {}

    UiQueries Queries;
    TutorialEquipmentSlot Slot = TutorialEquipmentSlot::None;
    NullableText ItemId;

    // Slots 1 to 3 are tabs 0 to 2; any other slot is the argument error naming it.
    static int32_t TabForSlot(TutorialEquipmentSlot slot);
    OrvanEngine::Enumerator Execute() override;
    std::shared_ptr<MessagePayload> ToPayload() const override;
    void FromPayload(const MessagePayload& payload) override;
};
} // namespace Game
