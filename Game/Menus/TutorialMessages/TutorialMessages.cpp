/*
 * Implements the messages tutorial routines are built from: requirements that test the player's
 * record, tasks that run as coroutines, and the guided tasks that lead the player to a screen
 * element. Each message writes its settings to a payload and reads them back under the same keys,
 * and the factory registration at the end ties the classes to their names. Requirements and tasks
 * hold no link to the floor, player or menus but look them up at each call. Guided tasks share one
 * Execute, which calls the subclass hooks in a fixed order and drives the auto player's active
 * input step.
 */
#include "Game/Menus/TutorialMessages/TutorialMessages.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TabbedMenu.h"
#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/RequirementMessages.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"

namespace Game
{
namespace tutorial_detail
{
FloorState* CurrentFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

MenuManager* Menus() { return Ui::ServiceRegistry::get_MenuManager().Get(); }

// The auto player's active input step, or none without the auto player.
InputOverrideStep* ActiveStep()
{
    // Looked up again at each use instead of being kept over a yield: GetActiveStep switches
    // between the two steps as an on-demand routine begins or ends.
    TutorialAutoPlayer* player = TutorialAutoPlayer::Current();
    return player ? &player->GetActiveStep() : nullptr;
}

// A busy manager counts as no match, so a wait built on this ends only once the menu is on top and
// the manager has settled. Without a manager the answer is false too.
bool MenuOnTop(int32_t id)
{
    MenuManager* menus = Menus();
    return menus && !menus->get_IsBusy() && menus->GetTopMenuId() == id;
}
} // namespace tutorial_detail

Player* TutorialPlayerRecord()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Returns -1 when there is no floor, which lies outside the 1 to 6 range that
// FloorRequirement::IsMet accepts.
int32_t TutorialFloorPhase()
{
    const FloorState* floor = tutorial_detail::CurrentFloor();
    return floor ? floor->phase : -1;
}

// ---- FloorRequirement ------------------------------------------------------

bool FloorRequirement::IsReached(int32_t floorIndex) const
{
    // Floor counts from 1 and floorIndex from 0. With Floor 3, Exactly matches index 2 alone,
    // while AtLeast matches 2, 3 and up.
    switch (Comparison)
    {
    case FloorComparison::Exactly:
        return Floor == floorIndex + 1;
    case FloorComparison::AtLeast:
        return floorIndex >= Floor - 1;
    }
    // Reached only by a comparison value without a case above; it throws instead of passing for an
    // unmet requirement.
    ThrowArgumentOutOfRange("Tutorial messages: no floor comparison " + EnumText(Comparison));
}

bool FloorRequirement::IsFailed()
{
    // A minimum floor can still be reached later, so it never fails for good.
    if (Comparison == FloorComparison::AtLeast)
        return false;
    // True once the player is past the floor: with Floor 3, index 2 is the floor itself and index
    // 3 is the first that fails.
    return Deref(TutorialPlayerRecord()).GetFloorIndex(false) >= Floor;
}

bool FloorRequirement::IsMet()
{
    if (!IsReached(Deref(TutorialPlayerRecord()).GetFloorIndex(false)))
        return false;
    // The right floor index is not enough: the floor must also exist and be in one of the phases 1
    // to 6.
    const int32_t phase = TutorialFloorPhase();
    return phase >= 1 && phase <= 6;
}

// Moves the player's index to the floor, which satisfies both comparisons (Floor 3 sets index 2).
// The floor's phase is untouched, so IsMet can still be false afterwards.
void FloorRequirement::Fulfil(Player& player) { player.SetFloorIndex(Floor - 1, false); }

std::shared_ptr<MessagePayload> FloorRequirement::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithInt(kFloorKey, Floor).WithEnum(kComparisonKey, Comparison).Build();
}

void FloorRequirement::FromPayload(const MessagePayload& payload)
{
    Floor = payload.GetInt(kFloorKey);
    Comparison = GetPayloadEnum<FloorComparison>(payload, kComparisonKey);
}

bool PlayerMarkerRequirement::IsMet()
{
    const std::vector<std::string>& flags = Deref(TutorialPlayerRecord()).flags;
    // An unset marker is never met, and Fulfil does nothing for it, so the two agree.
    return Marker && std::find(flags.begin(), flags.end(), *Marker) != flags.end();
}

void PlayerMarkerRequirement::Fulfil(Player& player)
{
    // The search before the push keeps a repeated Fulfil from adding the same marker twice.
    if (Marker && std::find(player.flags.begin(), player.flags.end(), *Marker) == player.flags.end())
        player.flags.push_back(*Marker);
}

std::shared_ptr<MessagePayload> PlayerMarkerRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithString(kMarkerKey, Marker).Build(); }
void PlayerMarkerRequirement::FromPayload(const MessagePayload& payload) { Marker = payload.GetString(kMarkerKey); }

// ---- Tasks -----------------------------------------------------------------

OrvanEngine::Enumerator WaitForFloorPhaseTask::Execute()
{
    // The coroutine reads the task again after each yield, so it holds its own reference to keep
    // the task alive.
    const OrvanEngine::Ref<WaitForFloorPhaseTask> self = OrvanEngine::RefTo(this);
    // Waits for this exact phase, not for it or a later one. If the floor is already in it, the
    // task ends without a yield.
    while (TutorialFloorPhase() != static_cast<int32_t>(self->Phase))
        co_yield nullptr;
}
std::shared_ptr<MessagePayload> WaitForFloorPhaseTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kPhaseKey, Phase).Build(); }
void WaitForFloorPhaseTask::FromPayload(const MessagePayload& payload) { Phase = GetPayloadEnum<FloorPhase>(payload, kPhaseKey); }

OrvanEngine::Enumerator SetGameInputTask::Execute()
{
    const bool enabled = Enabled;
    Deref(ServiceRegistry::get_Input().Get()).set_Enabled(enabled);
    Log(std::string("Tutorial: gameplay input ") + (enabled ? "on" : "off"));
    co_return;
}
std::shared_ptr<MessagePayload> SetGameInputTask::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kEnabledKey, Enabled).Build(); }
void SetGameInputTask::FromPayload(const MessagePayload& payload) { Enabled = payload.GetBool(kEnabledKey); }

OrvanEngine::Enumerator WaitSecondsTask::Execute()
{
    // Copied up front, so nothing of the task is read after a yield and no reference to it is
    // needed.
    const float seconds = Seconds;
    if (!RealTime)
    {
        co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(seconds);
        co_return;
    }
    // The real-time wait is polled here, one yield per check, instead of being handed to the
    // scheduler like the scaled wait above.
    const OrvanEngine::Ref<OrvanEngine::WaitForSecondsRealtime> wait = OrvanEngine::New<OrvanEngine::WaitForSecondsRealtime>(seconds);
    while (wait->get_keepWaiting())
        co_yield nullptr;
}
std::shared_ptr<MessagePayload> WaitSecondsTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithFloat(kSecondsKey, Seconds).WithBool(kRealTimeKey, RealTime).Build();
}
void WaitSecondsTask::FromPayload(const MessagePayload& payload)
{
    Seconds = payload.GetFloat(kSecondsKey);
    RealTime = payload.GetBool(kRealTimeKey);
}

OrvanEngine::Enumerator ReportOnceTask::Execute()
{
    Player& player = Deref(TutorialPlayerRecord());
    const std::string id = Id.value_or("");
    std::vector<std::string>& reported = player.reportedIds;
    if (std::find(reported.begin(), reported.end(), id) == reported.end())
    {
        Log("Tutorial: reported " + id);
        if (const OrvanEngine::Ref<Online::AnalyticsController>& analytics = Online::OnlineRegistry::Controller())
            analytics->TrackUnlock(&player, id);
        // Recorded even when there was no analytics controller, so an id is handled once per
        // player record and is not sent later when a controller appears.
        reported.push_back(id);
    }
    co_return;
}
std::shared_ptr<MessagePayload> ReportOnceTask::ToPayload() const { return MessagePayloadBuilder(*this).WithString(kIdKey, Id).Build(); }
void ReportOnceTask::FromPayload(const MessagePayload& payload) { Id = payload.GetString(kIdKey); }

OrvanEngine::Enumerator WaitForMenuTask::Execute()
{
    const int32_t menu = static_cast<int32_t>(Menu);
    // Drops a target left on the step, since a live one would hold the menu input off while the
    // player has to find the menu alone.
    if (InputOverrideStep* step = tutorial_detail::ActiveStep())
        step->SetTarget(nullptr);
    while (!tutorial_detail::MenuOnTop(menu))
    {
        // Repeated each frame because the active step can change during the wait, and the new one
        // may still be forced.
        if (InputOverrideStep* step = tutorial_detail::ActiveStep())
            step->SetForced(false);
        co_yield nullptr;
    }
}
std::shared_ptr<MessagePayload> WaitForMenuTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kMenuKey, Menu).Build(); }
void WaitForMenuTask::FromPayload(const MessagePayload& payload) { Menu = GetPayloadEnum<TutorialMenuId>(payload, kMenuKey); }

// ---- Guided tasks ----------------------------------------------------------

OrvanEngine::Enumerator GuidedTaskMessage::Execute()
{
    const OrvanEngine::Ref<GuidedTaskMessage> self = OrvanEngine::RefTo(this);
    // The hooks run in order: Prepare brings the screen into a state ShouldSkip can judge, and a
    // skipped task leaves before it touches the input step, the highlight or AfterRelease.
    GAME_FORWARD_ROUTINE(self->Prepare());
    if (self->ShouldSkip())
        co_return;
    GAME_FORWARD_ROUTINE(self->BeforeHighlight());
    // Forced before the target is looked up, so input is already off when the highlight appears.
    // BeforeHighlight has finished by now and ran without this hold.
    if (InputOverrideStep* step = tutorial_detail::ActiveStep())
        step->SetForced(true);
    const OrvanEngine::Ref<OrvanEngine::Transform> target = self->GetTarget();
    if (const std::shared_ptr<ITutorialFinder>& finder = TutorialFinder::Current())
        finder->Highlight(target);
    // Either hook can end the wait: KeepWaiting turning false or StopWaiting turning true.
    while (self->KeepWaiting() && !self->StopWaiting())
    {
        // Set again each frame: the relay's released flag only clears with a new target.
        if (InputOverrideStep* step = tutorial_detail::ActiveStep(); step && step->get_Target() != target)
            step->SetTarget(target);
        co_yield nullptr;
    }
    TutorialAutoPlayer::ClearGuidance(true);
    // Both holds must go, because the step stays at input off while either the target or the
    // forced flag is set. AfterRelease then runs with this step released.
    if (InputOverrideStep* step = tutorial_detail::ActiveStep())
    {
        step->SetTarget(nullptr);
        step->SetForced(false);
    }
    GAME_FORWARD_ROUTINE(self->AfterRelease());
}

OrvanEngine::Enumerator OpenMenuGuidedTask::Prepare()
{
    // The manager is fetched again after each yield, so the wait also ends if it disappears.
    while (MenuManager* menus = tutorial_detail::Menus())
    {
        if (!menus->get_IsBusy())
            break;
        co_yield nullptr;
    }
}

bool OpenMenuGuidedTask::ShouldSkip()
{
    MenuManager* menus = tutorial_detail::Menus();
    // Only the default mode is skipped when the menu is already on top; with other modes the task
    // goes on to the highlight.
    return menus && menus->GetTopMenu() && menus->GetTopMenuId() == static_cast<int32_t>(Menu) && Mode == MenuMode::Default;
}

OrvanEngine::Enumerator OpenMenuGuidedTask::BeforeHighlight()
{
    if (!CloseAllFirst)
        co_return;
    if (MenuManager* menus = tutorial_detail::Menus())
    {
        const OrvanEngine::Ref<MenuManager> manager = OrvanEngine::RefTo(menus);
        manager->CloseAllMenus();
        // Waits for the closing to finish, so the element is looked up and highlighted only after
        // the menus have settled.
        while (manager->get_IsBusy())
            co_yield nullptr;
    }
}

OrvanEngine::Ref<OrvanEngine::Transform> OpenMenuGuidedTask::GetTarget()
{
    // A target given beforehand wins over Element; a found one is kept for later calls. It is not
    // part of the payload.
    if (!Target)
        Target = Deref(TutorialFinder::Current().get()).FindElement(Element, false);
    return Target;
}

bool OpenMenuGuidedTask::KeepWaiting() { return !tutorial_detail::MenuOnTop(static_cast<int32_t>(Menu)); }

std::shared_ptr<MessagePayload> OpenMenuGuidedTask::ToPayload() const
{
    return MessagePayloadBuilder(*this)
        .WithEnum(kMenuKey, Menu)
        .WithEnum(kModeKey, Mode)
        .WithEnum(kElementKey, Element)
        .WithBool(kCloseAllKey, CloseAllFirst)
        .Build();
}

void OpenMenuGuidedTask::FromPayload(const MessagePayload& payload)
{
    Menu = GetPayloadEnum<TutorialMenuId>(payload, kMenuKey);
    Mode = GetPayloadEnum<MenuMode>(payload, kModeKey);
    Element = GetPayloadEnum<HudElement>(payload, kElementKey);
    CloseAllFirst = payload.GetBool(kCloseAllKey);
}

OrvanEngine::Enumerator SelectTabGuidedTask::Prepare()
{
    const OrvanEngine::Ref<SelectTabGuidedTask> self = OrvanEngine::RefTo(this);
    while (MenuManager* menus = tutorial_detail::Menus())
    {
        if (!menus->get_IsBusy())
            break;
        co_yield nullptr;
    }
    MenuManager* menus = tutorial_detail::Menus();
    // With the right menu already on top there is nothing to open, and Execute goes straight on to
    // the tab check.
    if (menus && menus->GetTopMenuId() == static_cast<int32_t>(self->Menu))
        co_return;
    const OrvanEngine::Ref<OrvanEngine::Transform> opener = Deref(TutorialFinder::Current().get()).FindElement(self->Element, false);
    const OrvanEngine::Ref<OpenMenuGuidedTask> open = OrvanEngine::New<OpenMenuGuidedTask>(self->Menu, MenuMode::Default, opener, true);
    // Runs a whole guided task inside this one's Prepare. It releases the input step at its end,
    // and the outer Execute then forces it again for the tab button.
    GAME_FORWARD_ROUTINE(open->Execute());
}

ITabbedMenu& SelectTabGuidedTask::TabbedMenu() const
{
    MenuManager& menus = Deref(tutorial_detail::Menus());
    const OrvanEngine::Ref<CanvasMenuBase> menu = menus.GetMenu(static_cast<int32_t>(Menu));
    // The menu must also implement ITabbedMenu; for one that does not, the cast gives null.
    // ShouldSkip calls this first, after Prepare has led the player to the menu.
    return Deref(dynamic_cast<ITabbedMenu*>(menu.Get()));
}

bool SelectTabGuidedTask::ShouldSkip() { return TabbedMenu().GetCurrentTab() == Tab; }

OrvanEngine::Ref<OrvanEngine::Transform> SelectTabGuidedTask::GetTarget() { return TabbedMenu().GetTabButton(Tab); }

bool SelectTabGuidedTask::KeepWaiting() { return TabbedMenu().GetCurrentTab() != Tab; }

// A pause after the guided tab change, with input released. It does not run when the tab was
// already selected, as Execute returns before it.
OrvanEngine::Enumerator SelectTabGuidedTask::AfterRelease() { return WaitSeconds::Create(kSettleSeconds); }

std::shared_ptr<MessagePayload> SelectTabGuidedTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithEnum(kMenuKey, Menu).WithEnum(kElementKey, Element).WithInt(kTabKey, Tab).Build();
}

void SelectTabGuidedTask::FromPayload(const MessagePayload& payload)
{
    Menu = GetPayloadEnum<TutorialMenuId>(payload, kMenuKey);
    Element = GetPayloadEnum<HudElement>(payload, kElementKey);
    Tab = payload.GetInt(kTabKey);
}

// The tutorials folder's classes (Game/Tutorials/TutorialTasks.cpp).
void RegisterTutorialRoutineMessages();

void MessageFactory::RegisterTutorialMessages()
{
#define GAME_TUTORIAL_REGISTER(Class, Name) MessageFactory::Register<Class>(Name);
    // The type list expands the macro once per entry, giving one Register call for each class and
    // name. A class added to that list needs no change here.
    GAME_TUTORIAL_MESSAGE_TYPES(GAME_TUTORIAL_REGISTER)
#undef GAME_TUTORIAL_REGISTER
    RegisterTutorialRoutineMessages();
}
} // namespace Game
