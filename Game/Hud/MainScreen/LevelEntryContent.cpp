/*
 * Fills and drives the entry panel of one floor. OnAwake wires the two buttons and writes their
 * captions; each OnOpened turns its parameters into a floor number within range, keeps it in
 * m_FloorNumber and fills the labels and the reward list from it. A play click hands that stored
 * number to the main screen controller, so the floor entered is the one the panel last showed.
 * OnClosed empties the reward list but leaves the number as it was.
 */
#include "Game/Hud/MainScreen/LevelEntryContent.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/RewardLineList.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void LevelEntrySetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

// The number goes in as given, without a range check; a localized text of "Floor $number$" and the
// number 3 give "Floor 3".
std::string LevelEntryContent::FloorTitle(int32_t floorNumber)
{
    return MenuHelper::Replace(LocalizedText::Get(kFloorTitleKey), kNumberPlaceholder, std::to_string(floorNumber));
}

void LevelEntryContent::OnAwake()
{
    if (PlayButton)
        PlayButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &LevelEntryContent::OnPlayClicked));
    LevelEntrySetText(PlayLabel, ToUpperInvariant(LocalizedText::Get(kPlayKey)));
    if (MapButton)
        MapButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &LevelEntryContent::OnMapClicked));
    LevelEntrySetText(MapLabel, ToUpperInvariant(LocalizedText::Get(kMapKey)));
}

void LevelEntryContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    int32_t number = 1;
    if (parameters)
    {
        // An object of another type ends in the cast error before m_FloorNumber or a label has
        // changed.
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        number = boxed->FloorNumber;
    }
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    const int32_t floors = levels ? static_cast<int32_t>(levels->get_Floors().size()) : 0;
    // The inner max keeps the upper bound at 1 or more, since std::clamp needs its low bound not
    // to exceed its high one. With 10 floors 0 becomes 1 and 14 becomes 10; with no floors each
    // number becomes 1.
    m_FloorNumber = std::clamp(number, 1, std::max(floors, 1));
    std::string name;
    std::string floorId;
    // After the clamp this fails only when there are no floors; name and floorId then stay empty.
    // Floor numbers start at 1 and the table at 0, so floor 3 is element 2.
    if (levels && m_FloorNumber <= floors)
    {
        const FloorDefinition& floor = Deref(levels->get_Floors()[static_cast<size_t>(m_FloorNumber - 1)].get());
        name = floor.DisplayName;
        floorId = floor.levelKey;
    }
    LevelEntrySetText(NameLabel, name);
    if (Rewards)
    {
        const UnlockRewardPreview preview(*Rewards, floorId, RewardsUnlock);
        IGameModel* model = ServiceRegistry::get_Game();
        const Player* player = model ? model->get_Player() : nullptr;
        // A requirement of 0 shows the lines even without a player; with any other value a missing
        // player counts as locked.
        const bool unlocked = RewardsUnlock == 0 || (player && preview.IsUnlocked(*player));
        // Set in both directions on each opening, because an earlier opening may have left the
        // parents hidden.
        for (const auto& parent : {Rewards->ItemParent, Rewards->KindParent})
            if (parent)
                parent->get_gameObject()->SetActive(unlocked);
        if (unlocked)
        {
            std::string shown;
            for (int32_t i = 0; i < Rewards->get_Count(); ++i)
                if (const OrvanEngine::Ref<RewardCell> cell = Rewards->GetCell(i); cell && !cell->get_Data().AmountText.empty())
                    shown += (shown.empty() ? "" : ", ") + cell->get_Data().AmountText;
            Log("Level entry: floor " + std::to_string(m_FloorNumber) + " shows " + std::to_string(preview.get_LineCount()) + " reward lines (" + shown + ")");
        }
        else
        {
            Rewards->SetTitle(ToUpperInvariant(UnlockRewardPreview::LockedText()));
            Log("Level entry: floor " + std::to_string(m_FloorNumber) + " keeps its reward lines locked behind unlock " + std::to_string(RewardsUnlock));
        }
    }
    LevelEntrySetText(NumberLabel, ToUpperInvariant(FloorTitle(m_FloorNumber)));
    // The title is set only if the opener is a canvas menu; a null opener fails the cast and is
    // skipped.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()))
        window->SetTitle(ToUpperInvariant(LocalizedText::Get(kTitleKey)), std::string(), std::string());
}

void LevelEntryContent::OnClosed()
{
    if (Rewards)
        Rewards->Clear();
}

void LevelEntryContent::OnPlayClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A missing manager counts as a busy one: the click is dropped, not kept for later.
    if (!manager || manager->get_IsBusy())
        return;
    if (MainScreenController* controller = MainScreenController::Current())
        controller->PlayFloor(m_FloorNumber);
}

void LevelEntryContent::OnMapClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    // With no controller there is no entry to wait for, so the map still opens.
    if (const MainScreenController* controller = MainScreenController::Current(); controller && controller->get_IsEntering())
        return;
    manager->OpenMenu(kMapWindow, 0, nullptr, true);
}
} // namespace Game
