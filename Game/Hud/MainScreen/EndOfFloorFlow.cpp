/*
 * Carries the game from a finished floor, or from a switch of the mode, to the next floor in play.
 * Run hands RunRoutine a share of the flow, and that steps WalkOffRoutine, LoadRoutine and
 * FinishRoutine in turn through RunEndOfFloorPart, which logs an error and lets the next part
 * start. The loading window opened in the walk-off shows the load's progress and is closed in the
 * finish. m_ModeSwitch tells a mode flow from a main floor's, and m_Failed collects errors for the
 * closing log. The events and the mode's introduction come last, even after a failed part.
 */
#include "Game/Hud/MainScreen/EndOfFloorFlow.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"

namespace Game
{
namespace
{
void EndOfFloorLog(const std::string& text) { Log(std::string(EndOfFloorFlow::kLogPrefix) + text); }

OrvanEngine::Ref<MenuManager> EndOfFloorManager() { return Ui::ServiceRegistry::get_MenuManager(); }

Player* EndOfFloorPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

} // namespace

// Steps a part of the flow to its end, handing on what it yields; an error is
// logged, marks the flow failed and ends the part, and the flow goes on.
// The part is made inside the guard: a routine runs up to its first step as it is made.
OrvanEngine::Enumerator RunEndOfFloorPart(std::function<OrvanEngine::Enumerator()> make, std::string name, std::shared_ptr<bool> failed, std::string prefix)
{
    OrvanEngine::Enumerator part;
    for (;;)
    {
        bool more = false;
        try
        {
            // Made on the first turn only; a factory that returns no routine ends the part without
            // an error.
            if (!part)
                part = make();
            more = part && part->MoveNext();
        }
        catch (const std::exception& e)
        {
            LogError(prefix + "the " + name + " failed: " + ErrorMessage(e));
            *failed = true;
            more = false;
        }
        if (!more)
            co_return;
        co_yield part->get_Current();
    }
}

// The active hero, none for a player without one (the record's lookup throws there).
Character* EndOfFloorFlow::ActiveHero(const Player* player)
{
    if (!player || player->activeCharacterIndex < 0 || player->activeCharacterIndex >= static_cast<int32_t>(player->characters.size()))
        return nullptr;
    return player->get_ActiveCharacter();
}
EndOfFloorFlow::NextFloor EndOfFloorFlow::ChooseNextFloor(const Player* player)
{
    const DungeonLevelRegistry& levels = Deref(ServiceRegistry::get_DungeonLevels());
    const std::shared_ptr<ModeController>& controller = Mode::ServiceRegistry::get_Controller();
    if (controller && controller->get_IsActive())
    {
        if (const FloorDefinitionRef& own = levels.get_SpecialFloor(); own && !own->levelKey.empty())
        {
            // A saved index is trusted only as far as a number can go.
            const int64_t index = player && player->modeState.get_IsRunActive() ? std::max<int64_t>(player->GetFloorIndex(false), 0) : 0;
            // The index counts from 0, the number from 1: index 4 gives floor 5, a negative index
            // or no active run gives floor 1. Adding in 64 bits keeps an index of INT32_MAX at
            // INT32_MAX instead of overflowing.
            return {static_cast<int32_t>(std::min<int64_t>(index + 1, INT32_MAX)), own->levelKey, true};
        }
        // Does not stop the flow: the choice falls through to the main floors, so there is still a
        // floor to enter.
        LogWarning(std::string(kLogPrefix) + "the mode is on, but the dungeon has no floor of its own: the main floors go on");
    }
    NextFloor next;
    next.number = MainScreenController::NextFloorNumber();
    next.key = levels.KeyOfFloor(next.number);
    return next;
}

std::shared_ptr<EndOfFloorFlow> EndOfFloorFlow::CreateForMainFloor(std::shared_ptr<FloorState> floor, std::string message)
{
    return std::shared_ptr<EndOfFloorFlow>(new EndOfFloorFlow(std::move(floor), std::move(message)));
}

std::shared_ptr<EndOfFloorFlow> EndOfFloorFlow::CreateForMode(bool mode, std::string message)
{
    // Starts without a floor, as WalkOffRoutine takes the one in play. The parts test m_ModeSwitch
    // for >= 0, so 0, turning the mode off, marks a mode flow just as 1 does.
    std::shared_ptr<EndOfFloorFlow> flow(new EndOfFloorFlow(nullptr, std::move(message)));
    flow->m_ModeSwitch = mode ? 1 : 0;
    return flow;
}

// Asked after LoadRoutine has set the mode, so the introduction can follow the very flow that
// turned it on.
bool EndOfFloorFlow::ShouldShowModeIntro(const Player* player)
{
    const std::shared_ptr<ModeController>& controller = Mode::ServiceRegistry::get_Controller();
    return player && !player->modeIntroSeen && controller && controller->get_IsActive();
}

OrvanEngine::Enumerator EndOfFloorFlow::ModeIntroRoutine(Player* player)
{
    if (!ShouldShowModeIntro(player))
        co_return;
    MenuManager& manager = Deref(EndOfFloorManager().Get());
    if (const auto opening = manager.OpenMenuWhenFree(kIntroWindow, kIntroContent))
        co_yield opening;
    EndOfFloorLog("the mode's introduction is open, top menu " + std::to_string(manager.GetTopMenuId()));
    // The flag is set only after this wait, so an error before the window closes leaves the
    // introduction unseen.
    if (const auto closed = Deref(EndOfFloorManager().Get()).WaitUntilMenuClosed(kIntroWindow))
        co_yield closed;
    // The record may have been replaced meanwhile: the flag goes on the player of now.
    if (Player* now = EndOfFloorPlayer())
        now->modeIntroSeen = true;
    EndOfFloorLog("the mode's introduction is closed and will not show again");
}

// The routine's frame holds the shared pointer, so the flow lives until the routine is done even
// if the caller lets go. shared_from_this needs a shared owner, which both Create functions
// provide.
OrvanEngine::Enumerator EndOfFloorFlow::Run() { return RunRoutine(shared_from_this()); }

OrvanEngine::Enumerator EndOfFloorFlow::RunRoutine(std::shared_ptr<EndOfFloorFlow> self)
{
    *self->m_Failed = false;
    EndOfFloorFlow* flow = self.get();
    // The order matters: the loading window must be open before the load looks for its bar, and
    // the old floor is left before the next is entered. The bare pointer in the lambdas holds
    // because self stays in this frame.
    GAME_RUN_TO_END(RunEndOfFloorPart([flow] { return flow->WalkOffRoutine(); }, "walk-off", self->m_Failed, kLogPrefix));
    GAME_RUN_TO_END(RunEndOfFloorPart([flow] { return flow->LoadRoutine(); }, "load of the next floor", self->m_Failed, kLogPrefix));
    GAME_RUN_TO_END(RunEndOfFloorPart([flow] { return flow->FinishRoutine(); }, "close of the loading window", self->m_Failed, kLogPrefix));
    // Whatever failed on the way, the menus go and both events are raised.
    if (const OrvanEngine::Ref<MenuManager> manager = EndOfFloorManager(); manager && manager->GetTopMenuId() != 0)
        manager->CloseAllMenusAtOnce();
    Player* player = EndOfFloorPlayer();
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        // Raised with no hero when the player is missing or has no valid active index.
        events->RaiseHeroCue(ActiveHero(player));
        events->RaiseModeSequenceFinished();
    }
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    EndOfFloorLog("events 15 and 132 raised" + (floor ? "; floor " + std::to_string(floor->floorNumber) + " is in play" : std::string("; no floor is in play")) +
                  (*self->m_Failed ? " after an error" : ""));
    // Comes after the events, so they do not wait for the player to close the introduction. An
    // error here is logged but is too late for the line above.
    GAME_RUN_TO_END(RunEndOfFloorPart([] { return ModeIntroRoutine(EndOfFloorPlayer()); }, "mode's introduction", self->m_Failed, kLogPrefix));
}

OrvanEngine::Enumerator EndOfFloorFlow::WalkOffRoutine()
{
    ICoroutineService& coroutines = Deref(ServiceRegistry::get_Coroutines());
    // A mode flow walks off the floor in play.
    if (!m_Floor && m_ModeSwitch >= 0)
        if (auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
            m_Floor = model->currentFloor;
    // Floor 0 in the log means there was no floor to leave; the walk-off goes on all the same.
    EndOfFloorLog("floor " + std::to_string(m_Floor ? m_Floor->floorNumber : 0) + (m_ModeSwitch >= 0 ? " is left" : " is won") + "; the walk-off begins");
    co_yield coroutines.RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Outro, 0.0f), 0.0f);
    if (const auto closing = Deref(EndOfFloorManager().Get()).CloseAllMenus())
        co_yield closing;
    // The HUD's hide, the hero's walk off the floor with its effect, the hero hidden.
    GAME_RUN_TO_END(WaitSeconds::Create(kSettleSeconds));
    GAME_RUN_TO_END(WaitSeconds::Create(kWalkOffSeconds));
    // Without a manager or a hero the effect is left out, but the waits around it still run.
    if (EffectsManager* effects = EffectsManager::Current())
        if (const Player* player = EndOfFloorPlayer(); player && player->get_ActiveCharacter())
            effects->PlayEffect(CharacterEffectTarget(*player->get_ActiveCharacter()), kWalkOffEffect, -1.0f);
    GAME_RUN_TO_END(WaitSeconds::Create(kEffectSeconds));
    GAME_RUN_TO_END(WaitSeconds::Create(kHideSeconds));
    // Checks once a frame, so the loading window opens only after a running fade has ended.
    if (Ui::IScreenFader* fader = Ui::ServiceRegistry::get_ScreenFader())
        while (fader->get_IsFading())
            co_yield nullptr;
    auto parameters = OrvanEngine::New<LevelProgressBar::InputParameters>();
    parameters->MessageText = m_Message;
    if (const auto opening = Deref(EndOfFloorManager().Get()).OpenMenuWhenFree(kLoadingWindow, 0, parameters))
        co_yield opening;
    if (const auto bar = Deref(EndOfFloorManager().Get()).GetMenu(kLoadingWindow).As<LevelProgressBar>())
        EndOfFloorLog("the loading window is open with a tip \"" + bar->get_Tip() + "\"");
    // The floor is left: its characters reset, its state dropped.
    if (m_Floor)
        co_yield coroutines.RunDelayed(std::make_shared<ObjectKindArgs>(m_Floor, 0), 0.0f);
    // Gives up the flow's own hold on the old floor before the load begins, so that the flow does
    // not keep its state alive beside the next one.
    m_Floor = nullptr;
}

OrvanEngine::Enumerator EndOfFloorFlow::LoadRoutine()
{
    if (m_ModeSwitch >= 0)
    {
        // The controller must be there: a missing one is the error the guard logs.
        Deref(Mode::ServiceRegistry::get_Controller().get());
        // Must precede ChooseNextFloor, which asks the controller whether the mode is active. The
        // save below also runs with the switch already made.
        ModeOps::SetModeActive(EndOfFloorPlayer(), m_ModeSwitch == 1);
        EndOfFloorLog(m_ModeSwitch == 1 ? "the mode is on" : "the mode is off");
    }
    if (Player* player = EndOfFloorPlayer())
        SaveOps::Save(player);
    const NextFloor next = ChooseNextFloor(EndOfFloorPlayer());
    m_NextFloor = next.number;
    const std::string key = next.key;
    EndOfFloorLog("entering " + std::string(next.mode ? "the mode's " : "") + "floor " + std::to_string(m_NextFloor) + " (" + key + ")");
    OrvanEngine::Ref<LevelProgressBar> bar;
    // The bar can be missing, for instance when the walk-off failed before opening the window; the
    // load then runs without showing progress.
    if (const OrvanEngine::Ref<MenuManager> manager = EndOfFloorManager())
        bar = manager->GetMenu(kLoadingWindow).As<LevelProgressBar>();
    FloorLoadProgressHandler progress = [bar](float value) {
        if (bar)
            bar->SetProgress(value);
    };
    co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<EnterFloorOperation>(key, m_NextFloor, false, progress), 0.0f);
}

OrvanEngine::Enumerator EndOfFloorFlow::FinishRoutine()
{
    // Scaled waits: the floor's own time.
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(kSettleSeconds);
    // Unlike in WalkOffRoutine, the closing is not yielded. The fixed wait after it leaves it
    // time, and RunRoutine then closes at once whatever is still open.
    Deref(EndOfFloorManager().Get()).CloseAllMenus();
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(kSettleSeconds);
}
} // namespace Game
