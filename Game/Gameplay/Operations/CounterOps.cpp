/*
 * Starts a player's run of floors and trades a ticket, the active hero's counter of kind 4, for
 * the walk into the game mode. UseTicket asks CanUseTicket first, then takes one from the counter
 * and hands the rest to the tutorial runner's floor-end flow. StartRun leaves the run itself to
 * FloorOps and spends no counter.
 */
#include "Game/Gameplay/Operations/CounterOps.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
constexpr int32_t kTicketCounter = 4;
constexpr const char* kTicketMessageKey = "counters.ticket.message";
} // namespace

int32_t CounterOps::RunAmount() { return std::max(1, Core::ServiceRegistry::get_Balance().CounterRunFloors); }

int32_t CounterOps::TicketLevel() { return std::max(0, Core::ServiceRegistry::get_Balance().CounterTicketLevel); }

bool CounterOps::StartRun(FloorState* floor, Player* player, int32_t amount)
{
    Player& p = Deref(player);
    // Off a floor there is nothing to count the run from.
    if (p.streak.active || !floor)
        return false;
    FloorOps::BeginAdvance(floor, player, amount);
    // The flag is read back after BeginAdvance, so the answer tells whether the run is really
    // under way.
    return p.streak.active;
}

bool CounterOps::CanUseTicket()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    Character* hero = player ? player->get_ActiveCharacter() : nullptr;
    if (!hero || CharacterOps::GetValue(*hero, kTicketCounter) <= 0)
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return false;
    TutorialRunner* runner = TutorialRunner::Current();
    if (!runner || runner->get_IsRunning())
        return false;
    // A missing mode controller counts as no active mode, while a missing menu manager or tutorial
    // runner above refuses the ticket.
    if (const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller(); mode && mode->get_IsActive())
        return false;
    return PlayerRules::GetCappedLevel(*player) >= TicketLevel();
}

void CounterOps::UseTicket(const std::function<void(bool)>& callback)
{
    // Kept from before the spending: with one ticket left the counter is 0 afterwards, and asking
    // again would give the callback false.
    const bool can = CanUseTicket();
    if (can)
    {
        // CanUseTicket has just found the model, player, hero and runner, so they are used without
        // a further test.
        Character* hero = Deref(ServiceRegistry::get_Game()).get_Player()->get_ActiveCharacter();
        CharacterOps::AddValue(hero, kTicketCounter, -1);
        Log("Counters: a ticket is used, " + std::to_string(CharacterOps::GetValue(*hero, kTicketCounter)) + " left; the hero walks off into the mode");
        TutorialRunner::Current()->StartFloorEndFlow(true, TextUtils::ToUpper(LocalizedText::Get(kTicketMessageKey)));
    }
    if (callback)
        callback(can);
}
} // namespace Game
