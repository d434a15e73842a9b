/*
 * Runs the tutorial steps that touch the floor's fight, the HUD and two game events. Each Execute
 * is a coroutine that looks up the floor, HUD or player through the service registries when it
 * needs them, so a missing one is met at that moment and not when the step was built. The two
 * event waits share one scheme: clear Done, keep a handler subscribed for the coroutine's
 * lifetime, and yield frames until the handler sets Done. A step with a setting writes and reads
 * it under one payload key, so ToPayload and FromPayload must change together.
 */
#include "Game/Tutorials/MenuHudTasks.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/TutorialMessages/TutorialOps.h"
#include "Game/Tutorials/EventSubscription.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/RoutineHelpers.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "ScriptApi/Debug.h"

namespace Game
{
namespace
{
// Null both without a game model and without a current floor, so callers have one pointer to test.
FloorState* MenuTaskFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

// The cast turns a missing HUD service and an object of another class into the same null.
Hud::HudController* MenuTaskHud() { return dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get()); }

// Each bar is tested alone, so one that is unset does not stop the other. Nothing here waits for
// the slide; a caller that needs the bars at rest has to wait for the same number of seconds.
void SlideHeader(Hud::HudController& hud, bool show, float seconds)
{
    for (const OrvanEngine::Ref<PanelSlider>& bar : {hud.TopBarA, hud.TopBarB})
        if (bar)
            show ? bar->SlideIn(Hud::HudController::kSlideInEasing, seconds, 0.0f) : bar->SlideOut(Hud::HudController::kSlideOutEasing, seconds, 0.0f);
}
} // namespace

// ---- Fight -------------------------------------------------------------------

OrvanEngine::Enumerator BeginCombatTask::Execute()
{
    FloorState* floor = MenuTaskFloor();
    if (!floor)
    {
        LogWarning("Tutorial: no floor in play; no fight to begin");
        co_return;
    }
    if (floor->phase == static_cast<int32_t>(FloorPhase::Fight) || EnterFloorPhaseTask::IsEnding(floor->phase))
    {
        Log("Tutorial: the floor is in phase " + EnumText(static_cast<FloorPhase>(floor->phase)) + "; no fight to begin");
        co_return;
    }
    // The phase operation runs on the coroutine service and not inside this routine, so the step
    // ends while the change of phase may still be under way. A later step that needs the fight has
    // to wait for it itself.
    TutorialRoutines::tutorial_routine_detail::RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Fight, 0.0f), 0.0f);
    Log("Tutorial: the fight is asked to begin");
}
std::shared_ptr<MessagePayload> BeginCombatTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

// ---- HUD ---------------------------------------------------------------------

OrvanEngine::Enumerator HudHeaderTask::Execute()
{
    const bool show = Show;
    if (Hud::HudController* hud = MenuTaskHud())
    {
        SlideHeader(*hud, show, kSlideSeconds);
        Log(std::string("Tutorial: the HUD's header slides ") + (show ? "in" : "out"));
    }
    else
        LogWarning("Tutorial: no HUD; its header does not slide");
    // Waits for the same constant the slide was given, so the next step begins as the bars come to
    // rest.
    GAME_FORWARD_ROUTINE(TutorialRoutines::Wait()(kSlideSeconds));
}
std::shared_ptr<MessagePayload> HudHeaderTask::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kShowKey, Show).Build(); }
void HudHeaderTask::FromPayload(const MessagePayload& payload) { Show = payload.GetBool(kShowKey); }

OrvanEngine::Enumerator HudFullLayoutTask::Execute()
{
    if (Layout != HudLayout::Full)
    {
        OrvanEngine::Debug::LogWarningFormat(kWarning, {static_cast<int32_t>(Layout)});
        co_return;
    }
    Hud::HudController* hud = MenuTaskHud();
    if (!hud)
    {
        LogWarning("Tutorial: no HUD; its full layout is not shown");
        co_return;
    }
    // The HUD and its side buttons are started only when they are not in yet, so repeating the
    // step does not replay them. The header has no such test and is told to slide in each time.
    if (!hud->get_IsShowingIn())
        hud->Show(true, false);
    if (!hud->get_SideButtonsShown())
        hud->AnimateSideButtons(true);
    SlideHeader(*hud, true, Hud::HudController::kShowDuration);
    Log("Tutorial: the HUD takes its full layout");
}
std::shared_ptr<MessagePayload> HudFullLayoutTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kLayoutKey, Layout).Build(); }
void HudFullLayoutTask::FromPayload(const MessagePayload& payload) { Layout = GetPayloadEnum<HudLayout>(payload, kLayoutKey); }

// ---- Event waits -------------------------------------------------------------

namespace
{
// The player the waits flag, if the game has one.
Player* WaitingPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

// The flag is lowered here and not left to the coroutine, which sees Done only when it is next
// resumed.
void WaitForBossPlacedTask::OnBossPlaced()
{
    Done = true;
    if (Player* player = WaitingPlayer())
        TutorialOps::SetTutorialWait(*player, false);
}

OrvanEngine::Enumerator WaitForBossPlacedTask::Execute()
{
    // The coroutine outlives this call, and its frame would otherwise hold only a bare this; the
    // reference keeps the task alive across the yields.
    const OrvanEngine::Ref<WaitForBossPlacedTask> self = OrvanEngine::RefTo(this);
    // Cleared before the handler is subscribed, so an event cannot set Done and then have it
    // wiped.
    self->Done = false;
    // Left however the run ends: no handler stays behind, and no flag stays set for a wait that is over.
    const EventSubscription<GameEvent125Handler> subscription(GameEvent125Handler::Bind<&WaitForBossPlacedTask::OnBossPlaced>(self), &IGameEvents::add_FloorRestarted,
                                                              &IGameEvents::remove_FloorRestarted);
    // Declared after the subscription and so destroyed before it: the flag goes down, then the
    // handler is removed, and self is released last. This also holds when the coroutine is
    // destroyed while suspended at the yield.
    struct FlagGuard
    {
        ~FlagGuard()
        {
            if (Player* player = WaitingPlayer())
                TutorialOps::SetTutorialWait(*player, false);
        }
    } const flag;
    Log("Tutorial: waiting for the floor's boss to be placed");
    while (!self->Done)
    {
        // Set again each frame and not once, so a player that appears or is replaced during the
        // wait is flagged too, and a flag cleared elsewhere comes back.
        if (Player* player = WaitingPlayer())
            TutorialOps::SetTutorialWait(*player, true);
        co_yield nullptr;
    }
    Log("Tutorial: the floor's boss is placed");
}
std::shared_ptr<MessagePayload> WaitForBossPlacedTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

bool WaitForCharacterEventTask::Accepts(const Character* defeated, const Character* by)
{
    // A marked character felled by a living enemy passes. The same fall with no opponent given, by
    // an enemy already dead or by one who is no enemy gives false, and the wait goes on.
    return defeated && by && defeated->IsMarked && !by->IsDead && by->IsEnemy;
}

void WaitForCharacterEventTask::OnCharacterDied(Character* defeated, Character* by, bool, SkillKind)
{
    // Accepts also proves both pointers non-null, which the log line below relies on. A later
    // death that does not match leaves Done as it is.
    if (Accepts(defeated, by))
    {
        Log("Tutorial: the marked " + defeated->PrototypeName + " fell to " + by->PrototypeName);
        Done = true;
    }
}

OrvanEngine::Enumerator WaitForCharacterEventTask::Execute()
{
    const OrvanEngine::Ref<WaitForCharacterEventTask> self = OrvanEngine::RefTo(this);
    self->Done = false;
    // Removes the handler when the coroutine ends or is destroyed. No player flag is raised for
    // this wait, so there is nothing else to undo.
    const EventSubscription<GameEvent013Handler> subscription(GameEvent013Handler::Bind<&WaitForCharacterEventTask::OnCharacterDied>(self),
                                                              &IGameEvents::add_CharacterDied, &IGameEvents::remove_CharacterDied);
    // Through a lost floor's restart too: a lesson whose fall has not come does not report.
    Log("Tutorial: waiting for a marked character to fall to a foe");
    while (!self->Done)
        co_yield nullptr;
}
std::shared_ptr<MessagePayload> WaitForCharacterEventTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }
} // namespace Game
