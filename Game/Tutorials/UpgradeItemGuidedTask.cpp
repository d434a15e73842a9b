#include "Game/Tutorials/UpgradeItemGuidedTask.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tutorials/UiQueries.h"

namespace Game
{
std::shared_ptr<ItemStack> ItemLevelRequirement::Item() const
{
    const int32_t n = static_cast<int32_t>(Slot);
    if (n < 1 || n > 3)
        return nullptr;
    Character& hero = Deref(Deref(UiQueries::GetPlayer()).get_ActiveCharacter());
    return hero.GetEquippedInSlot(static_cast<EquipmentSlotKind>(n - 1));
}

int32_t ItemLevelRequirement::LevelOf(const ItemStack& stack) { return stack.ItemLevel + stack.BonusCount; }

bool ItemLevelRequirement::IsFailed()
{
    const std::shared_ptr<ItemStack> item = Item();
    return !item || LevelOf(*item) > Level;
}

bool ItemLevelRequirement::IsMet()
{
    const std::shared_ptr<ItemStack> item = Item();
    return item && LevelOf(*item) >= Level;
}

bool UpgradeItemGuidedTask::ShouldSkip()
{
    ItemLevelRequirement& requirement = Deref(Requirement.get());
    return requirement.IsFailed() || requirement.IsMet();
}

OrvanEngine::Enumerator UpgradeItemGuidedTask::BeforeHighlight()
{
    // Made inside the routine: the nested step must live as long as its own routine runs.
    const OrvanEngine::Ref<SelectTabGuidedTask> toTab =
        OrvanEngine::New<SelectTabGuidedTask>(TutorialMenuId::TabbedOverview, HudElement::OverviewTab, EquipItemTask::TabForSlot(Slot));
    GAME_FORWARD_ROUTINE(toTab->Execute());
}

OrvanEngine::Ref<OrvanEngine::Transform> UpgradeItemGuidedTask::GetTarget()
{
    MenuManager& menus = Deref(Ui::ServiceRegistry::get_MenuManager().Get());
    TabbedOverviewMenu& overview = Deref(menus.GetMenu(EquipItemTask::kOverviewMenu).As<TabbedOverviewMenu>().Get());
    const auto& cells = overview.get_Cells();
    if (cells.empty() || overview.get_ShownCount() < 1)
        ThrowArgumentOutOfRange("Tutorial: the equipment window shows no row to upgrade");
    return Deref(cells.front()->ActionButton.Get()).get_transform();
}

bool UpgradeItemGuidedTask::KeepWaiting() { return !Deref(Requirement.get()).IsMet(); }

std::shared_ptr<MessagePayload> UpgradeItemGuidedTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kSlotKey, Slot).WithInt(kLevelKey, Level).Build(); }

void UpgradeItemGuidedTask::FromPayload(const MessagePayload& payload)
{
    Slot = GetPayloadEnum<TutorialEquipmentSlot>(payload, kSlotKey);
    Level = payload.GetInt(kLevelKey);
    Requirement = std::make_shared<ItemLevelRequirement>(Slot, Level);
}
} // namespace Game
