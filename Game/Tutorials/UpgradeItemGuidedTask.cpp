/*
 * Teaches item upgrades at two scales: a single guided upgrade of one slot's item, and a loop of
 * such upgrades that runs until the floor in play rates the hero at a wanted tier or an easier
 * one. The loop chooses a worn item, asks the single step for one level more, then reads the
 * rating again before it goes on. The single step uses one requirement both to decide whether to
 * teach and to know when to stop waiting. Grades and tiers are positions in one label list, so a
 * lower number means an easier floor.
 */
#include "Game/Tutorials/UpgradeItemGuidedTask.h"

#include <string_view>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/LevelTables.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/MessageTypeTable.h"
#include "Game/Menus/TutorialMessages/TutorialOps.h"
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
    // Needs a player with an active character; only the slot number is tested here.
    Character& hero = Deref(Deref(UiQueries::GetPlayer()).get_ActiveCharacter());
    // The lesson counts slots from 1 and the hero's slot kinds from 0, so slot 3 reads kind 2.
    // TierSlotOf makes the opposite shift.
    return hero.GetEquippedInSlot(static_cast<EquipmentSlotKind>(n - 1));
}

// An item of level 5 with a bonus count of 2 stands at 7. Every level compared or asked for in the
// upgrade steps is this sum.
int32_t ItemLevelRequirement::LevelOf(const ItemStack& stack) { return stack.ItemLevel + stack.BonusCount; }

bool ItemLevelRequirement::IsFailed()
{
    const std::shared_ptr<ItemStack> item = Item();
    // Strictly above, so an item exactly at the level is met and not failed. For level 7, an item
    // at 6 is neither and one at 8 is both.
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
    // Teaching goes on only for an item below the level. IsMet already covers an item at or past
    // it, so what IsFailed adds is the empty slot.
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
    // Both are asked because a cell in the list need not be shown, and the first cell can't be
    // taken from an empty list.
    if (cells.empty() || overview.get_ShownCount() < 1)
        ThrowArgumentOutOfRange("Tutorial: the equipment window shows no row to upgrade");
    // The row is chosen by its position alone; the wait afterwards watches the item in the slot,
    // not this row.
    return Deref(cells.front()->ActionButton.Get()).get_transform();
}

// The requirement looks the slot up afresh on each call, so the wait follows whatever item the
// slot holds at that moment.
bool UpgradeItemGuidedTask::KeepWaiting() { return !Deref(Requirement.get()).IsMet(); }

std::shared_ptr<MessagePayload> UpgradeItemGuidedTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kSlotKey, Slot).WithInt(kLevelKey, Level).Build(); }

void UpgradeItemGuidedTask::FromPayload(const MessagePayload& payload)
{
    Slot = GetPayloadEnum<TutorialEquipmentSlot>(payload, kSlotKey);
    Level = payload.GetInt(kLevelKey);
    // Must come after both values are read, as the requirement keeps its own copies and would
    // otherwise wait for the old slot and level.
    Requirement = std::make_shared<ItemLevelRequirement>(Slot, Level);
}

namespace
{
// The data builder checks tier names against the table's list: it must be the rating's labels in order.
constexpr std::string_view kTierLabels[] = {
#define GAME_TIER_LABEL_ENTRY(label) label,
    GAME_EQUIPMENT_TIER_LABELS(GAME_TIER_LABEL_ENTRY)
#undef GAME_TIER_LABEL_ENTRY
};
// The constants' numbers run against the index: RatingLabel3 sits at 0 and RatingLabel0 at 3.
// Grade indexes are compared with those of GetRatingIndex, so a reordered list would quietly turn
// the comparisons round; this stops the build instead.
static_assert(kTierLabels[0] == GameplayConstants::RatingLabel3 && kTierLabels[1] == GameplayConstants::RatingLabel2 &&
              kTierLabels[2] == GameplayConstants::RatingLabel1 && kTierLabels[3] == GameplayConstants::RatingLabel0);

// The slot that holds the stack among the active hero's, as the lesson names it.
TutorialEquipmentSlot TierSlotOf(const ItemStack& stack)
{
    // The stack is matched by address, so another stack of the same item does not count as the
    // worn one.
    const Player* player = UiQueries::GetPlayer();
    const Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    if (hero)
        for (const EquipmentSlotRef& held : hero->EquipmentSlots)
            if (held && held->Stack.get() == &stack)
                return static_cast<TutorialEquipmentSlot>(static_cast<int32_t>(held->Slot) + 1);
    return TutorialEquipmentSlot::None;
}

// An index outside the four labels is written as its number, so a log line can be made for any
// rating.
std::string TierLabelOf(int32_t index) { return index >= 0 && index < 4 ? std::string(kTierLabels[index]) : std::to_string(index); }
} // namespace

int32_t FloorGradeRequirement::IndexOf(const std::string& grade)
{
    for (int32_t i = 0; i < 4; ++i)
        if (kTierLabels[i] == grade)
            return i;
    ThrowArgument("No floor grade is named '" + grade + "'");
}

// Members are set in the order the class declares them, so GradeName must stay declared before
// GradeIndex. The index is worked out from the member because the parameter has already been moved
// from.
FloorGradeRequirement::FloorGradeRequirement(std::string grade, ComparisonKind comparison)
    : GradeName(std::move(grade)), GradeIndex(IndexOf(GradeName)), Comparison(comparison)
{
}

bool FloorGradeRequirement::Compare(ComparisonKind comparison, int32_t present, int32_t grade)
{
    // With a present rating of 1 and a grade of 2, AtMost holds while Equal and AtLeast do not. A
    // value outside the three kinds falls through to the error below.
    switch (comparison)
    {
    case ComparisonKind::Equal:
        return present == grade;
    case ComparisonKind::AtLeast:
        return present >= grade;
    case ComparisonKind::AtMost:
        return present <= grade;
    }
    ThrowArgumentOutOfRange("A floor grade comparison of " + std::to_string(static_cast<int32_t>(comparison)) + " is none");
}

bool FloorGradeRequirement::IsMet()
{
    // Not while a step waits for the floor's boss: the grade is the placed boss's.
    if (const Player* player = TutorialPlayerRecord(); player && TutorialOps::GetTutorialWait(*player))
        return false;
    const std::optional<int32_t> present = UpgradeToTierTask::PresentTier();
    // A floor without a rating meets no comparison, not even AtMost.
    return present && Compare(Comparison, *present, GradeIndex);
}

std::shared_ptr<MessagePayload> FloorGradeRequirement::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithString(kGradeKey, GradeName).WithEnum(kComparisonKey, Comparison).Build();
}

void FloorGradeRequirement::FromPayload(const MessagePayload& payload)
{
    // A missing grade becomes an empty name and goes through the same lookup as any other name.
    GradeName = payload.GetString(kGradeKey).value_or(std::string());
    GradeIndex = IndexOf(GradeName);
    Comparison = GetPayloadEnum<ComparisonKind>(payload, kComparisonKey);
}

std::optional<int32_t> UpgradeToTierTask::PresentTier()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    Player* player = UiQueries::GetPlayer();
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    // Answers nothing rather than 0 when something the rating needs is absent, because 0 is a real
    // tier, the easiest.
    if (!floor || !player || !player->get_ActiveCharacter() || !prototypes || !GameplayConstants::EncounterFacts() || !ConfigProvider::Current().get_Config())
        return std::nullopt;
    const std::string& named = PlayerRules::NamedCharacterOf(*floor);
    if (named.empty() || !prototypes->Has(named))
        return std::nullopt;
    // Execute passes its tier label through the same GetRatingIndex, which puts the goal and the
    // present rating on one scale.
    return GameplayConstants::GetRatingIndex(ConfigTables::GetCharacterKey(*player, floor->floorNumber, floor->get_HasContent(), named));
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> UpgradeToTierTask::UpgradeStep(TutorialEquipmentSlot slot, int32_t level)
{
    // The step is held by the routine that runs it: its own routine starts only when first stepped,
    // after this returns, and reads the step throughout.
    return OrvanEngine::Ref<OrvanEngine::ScriptObject>([](const OrvanEngine::Ref<UpgradeItemGuidedTask> step) -> OrvanEngine::Enumerator {
               // The step is a parameter and not a capture: a coroutine copies its by-value
               // parameters into its frame, while captures would go with the temporary lambda.
               GAME_FORWARD_ROUTINE(step->Run());
           }(OrvanEngine::New<UpgradeItemGuidedTask>(slot, level)).Get());
}

OrvanEngine::Enumerator UpgradeToTierTask::Execute()
{
    // The routine starts lazily: the task is held from here, so a caller dropping it does not leave the routine dangling.
    return [](const OrvanEngine::Ref<UpgradeToTierTask> self) -> OrvanEngine::Enumerator {
        const int32_t goal = GameplayConstants::GetRatingIndex(self->Tier);
        std::optional<int32_t> present = self->RatePresent();
        if (!present)
        {
            LogWarning("Tutorial: the floor in play rates no equipment; the step to " + self->Tier + " ends");
            co_return;
        }
        Log("Tutorial: the floor rates the equipment " + TierLabelOf(*present) + ", the step leads to " + self->Tier);
        // Already at the tier or easier: a goal of 2 ends here for a present 2 or 1, and goes on
        // for 3. The fallback does not run in this case.
        if (goal >= *present)
            co_return;
        std::shared_ptr<ItemStack> item = UiQueries::GetLowestEquippedItem();
        // Asked once before the loop, so the fallback belongs to a step that can't begin. Running
        // short of coins after some upgrades leaves the loop without it.
        if (!UiQueries::CanAffordUpgrade(item))
        {
            Log("Tutorial: no worn item can be upgraded now; the fallback runs");
            // The local reference keeps the message alive for as long as its routine runs.
            if (const OrvanEngine::Ref<TypedMessage> fallback = self->Fallback)
                GAME_FORWARD_ROUTINE(fallback->Run());
            co_return;
        }
        while (present && goal < *present)
        {
            // The same item is kept while its next upgrade can be paid; only then is the lowest
            // one looked up again. The new pick may be too dear as well, hence the second test.
            if (!UiQueries::CanAffordUpgrade(item))
                item = UiQueries::GetLowestEquippedItem();
            if (!UiQueries::CanAffordUpgrade(item))
                break;
            // Taken before the step, both to set its target and to measure progress: an item at 7
            // is sent to 8 and must read above 7 afterwards.
            const int32_t before = ItemLevelRequirement::LevelOf(*item);
            GAME_FORWARD_ROUTINE(self->UpgradeStep(TierSlotOf(*item), before + 1));
            // A step that taught nothing (its slot emptied, the lesson left) would only be asked again.
            if (ItemLevelRequirement::LevelOf(*item) <= before)
            {
                LogWarning("Tutorial: " + item->ItemId + " was not upgraded; the step to " + self->Tier + " ends");
                co_return;
            }
            // The loop's condition reads this value. If the floor stops giving a rating, the loop
            // ends and the last line logs the step as short of its tier.
            present = self->RatePresent();
            Log("Tutorial: " + item->ItemId + " is at level " + std::to_string(ItemLevelRequirement::LevelOf(*item)) + "; the floor rates the equipment " +
                (present ? TierLabelOf(*present) : std::string("(none)")));
        }
        Log(std::string("Tutorial: the step to ") + self->Tier + (present && goal >= *present ? " is reached" : " ends short of it"));
    }(OrvanEngine::RefTo(this));
}

std::shared_ptr<MessagePayload> UpgradeToTierTask::ToPayload() const
{
    // Filled in first so that the payload carries the fallback key, which FromPayload looks for.
    if (!Fallback)
        Fallback = OrvanEngine::Ref<TypedMessage>(OrvanEngine::New<DefaultTask>().Get());
    return MessagePayloadBuilder(*this).WithString(kTierKey, Tier).WithPayload(kFallbackKey, Fallback->ToPayload().get()).Build();
}

void UpgradeToTierTask::FromPayload(const MessagePayload& payload)
{
    Tier = payload.GetString(kTierKey).value_or(std::string());
    // A missing fallback is logged and not thrown; the tier just read stays set, and any earlier
    // fallback is dropped.
    if (!payload.HasPayload(kFallbackKey))
    {
        LogError("Tutorial: an equipment tier step's payload holds no fallback");
        Fallback = nullptr;
        return;
    }
    const OrvanEngine::Ref<OrvanEngine::ScriptObject> m = StoredMessage(payload.GetPayload(kFallbackKey)).get_Message();
    // A stored message of another type casts to null, which Execute treats as having no fallback.
    Fallback = OrvanEngine::Ref<TypedMessage>(dynamic_cast<TypedMessage*>(m.Get()));
}
} // namespace Game
