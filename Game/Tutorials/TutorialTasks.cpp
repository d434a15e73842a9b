/*
 * Implements the conditions and steps from which scripted tutorial routines are put together. A
 * requirement answers IsMet from the player's record, the floor, the menus or the balance
 * settings, and some can also report failure or change the record so that they hold. A task is a
 * coroutine that acts on the HUD, the menus or the floor and yields while it waits. Settings
 * travel through ToPayload and FromPayload under shared keys, so the two sides of a class have to
 * change together. Services are looked up when needed, and waiting steps tend to ask again after a
 * yield, because floors, menus and heroes can go meanwhile. RegisterTutorialRoutineMessages makes
 * the listed types known to the message factory.
 */
#include "Game/Tutorials/TutorialTasks.h"
#include "Game/Tutorials/LessonMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/ConfigTables.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudRefreshStepRoutine.h"
#include "Game/Hud/Hud/HudProgressPanel.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Menus/TutorialMessages/RequirementMessages.h"
#include "Game/Menus/TutorialMessages/TutorialOps.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Tutorials/EquipItemTask.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/MenuHudTasks.h"
#include "Game/Tutorials/RewardMenuTask.h"
#include "Game/Tutorials/RoutineHelpers.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Menus/SelectionMenu.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Events/GameEvents.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/UpgradeItemGuidedTask.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Presentation/Animation/AnimatorStateStep.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace tutorial_tasks_detail
{
const FloorState* FloorInPlay()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

// A floor without a definition, or with one of another kind, gives an empty key.
// FloorLevelRequirement therefore treats it as a different level from a named one instead of
// stopping on it.
std::string LevelOf(const FloorState& floor)
{
    const auto* definition = dynamic_cast<const FloorDefinition*>(floor.definition.get());
    return definition ? definition->levelKey : std::string();
}

// The step belongs to the auto player and may be absent, so callers ask for it anew around their
// yields and test the result instead of keeping the pointer.
InputOverrideStep* ActiveStep()
{
    TutorialAutoPlayer* player = TutorialAutoPlayer::Current();
    return player ? &player->GetActiveStep() : nullptr;
}

Hud::HudController* TaskHud() { return dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get()); }

// Stricter than interactable alone: the component has to be enabled and its object active along
// with its parents, so a button in a closed panel does not count.
bool IsUsable(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button)
{
    return button && button->IsInteractable() && button->get_enabled() && button->get_gameObject()->get_activeInHierarchy();
}
// The modifier on the character, its health keeping its share of the new maximum (a health
// modifier heals nobody).
void GrantModifier(Character& character, const IdValuePair& pair, const std::string& prefix)
{
    // Read before the modifier goes in, as the share needs the old maximum. Health 50 of 200 is a
    // share of 0.25; if the modifier lifts the maximum to 300, the health becomes 75.
    const double before = character.Prototype ? character.GetMaxHealth(true) : 0.0;
    // With no usable maximum or a health that is not finite there is no share to keep, and the
    // character counts as full.
    const double share = before > 0 && std::isfinite(character.Health) ? character.Health / before : 1.0;
    character.GrantedModifiers.Add(pair.id, pair.value);
    const double after = character.Prototype ? character.GetMaxHealth(true) : 0.0;
    // The share is held between 0 and 1, so health above the old maximum comes down to the new
    // one. If the new maximum is zero or not finite, the health stays as it was.
    if (std::isfinite(after) && after > 0)
        character.Health = std::clamp(share, 0.0, 1.0) * after;
    Log(prefix + "modifier " + std::to_string(pair.id) + " at " + std::to_string(pair.value) + " given to " + character.PrototypeName);
}

// The stored pair, else the modifier at its configured value (kept from then on).
const IdValuePair& PairOrConfigured(std::optional<IdValuePair>& pair, int32_t modifier)
{
    if (!pair)
        pair = IdValuePair{modifier, ConfigTables::GetFloatSetting(modifier)};
    // The reference points into the caller's optional. Both steps that call this copy the pair at
    // once, because they wait over frames before granting it.
    return *pair;
}

// The modifier once on its target: none there (who is missing), or one that holds the id already, gets nothing.
void GrantOnce(Character* target, const IdValuePair& pair, const std::string& prefix, const std::string& missing, const std::string& holder)
{
    if (!target)
    {
        LogWarning(prefix + missing + "; modifier " + std::to_string(pair.id) + " not given");
        return;
    }
    // The id alone decides, not the value: a replayed routine does not stack the modifier, and a
    // second grant of the same id with another value is dropped too.
    if (target->GrantedModifiers.CountById(pair.id) > 0)
    {
        Log(prefix + (holder.empty() ? target->PrototypeName : holder) + " holds modifier " + std::to_string(pair.id) + " already");
        return;
    }
    GrantModifier(*target, pair, prefix);
}

// A stored pair whose value is a finite number; none (the configured value stands in) otherwise, with a warning.
std::optional<IdValuePair> StoredPair(const MessagePayload& payload, const char* valueKey, int32_t id, const std::string& prefix)
{
    // A payload without the value is the ordinary case and passes silently; a value that is
    // present but infinite or NaN gets the warning below.
    if (!payload.HasFloat(valueKey))
        return std::nullopt;
    const float value = payload.GetFloat(valueKey);
    if (!std::isfinite(value))
    {
        LogWarning(prefix + "a stored value that is no finite number; the configured one stands in");
        return std::nullopt;
    }
    return IdValuePair{id, value};
}
} // namespace tutorial_tasks_detail

// ---- Requirements ------------------------------------------------------------

bool FloorLevelRequirement::IsFailed()
{
    // With no floor in play the requirement is neither failed nor met, so it stays open. A floor
    // of another level fails it, whatever the phase.
    const FloorState* floor = tutorial_tasks_detail::FloorInPlay();
    return floor && Level && tutorial_tasks_detail::LevelOf(*floor) != *Level;
}

bool FloorLevelRequirement::IsMet()
{
    const FloorState* floor = tutorial_tasks_detail::FloorInPlay();
    // On the right level the phase decides between met and still open: phases 1 to 6 meet it,
    // while 0 or 7 leave it unmet without failing it.
    return floor && Level && tutorial_tasks_detail::LevelOf(*floor) == *Level && floor->phase >= 1 && floor->phase <= 6;
}

void ButtonClickedRequirement::OnClicked() { Clicked = true; }

// Called by Begin, and again by IsMet for as long as no button has been found. A failed search
// leaves m_Watched empty, which is what makes IsMet try again.
void ButtonClickedRequirement::Attach()
{
    if (!Button)
        Button = UiQueries().FindButton(Element, true);
    if (!Button)
        return;
    m_Watched = Button;
    // The button's own event has to be remembered before it may be replaced below; End puts it
    // back.
    m_Remembered = Button->get_onClick();
    // Holding off the action means swapping in an empty event, so the listeners the game put on
    // the button do not run. Our listener is added after the swap and so lands on whichever event
    // the button then carries.
    if (SuppressAction)
        Button->set_onClick(OrvanEngine::New<OrvanEngine::UI::Button::ButtonClickedEvent>());
    Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ButtonClickedRequirement::OnClicked));
    Log("Tutorial: waiting for a click on " + Button->get_gameObject()->get_name()->ToUTF8() + (SuppressAction ? ", its own action held off" : "") +
        ", from frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void ButtonClickedRequirement::Begin()
{
    // A second Begin on a running watch must not attach again: with the action held off, it would
    // remember the empty event as the button's own, and End could no longer give the real one
    // back.
    if (m_Begun)
        return;
    m_Begun = true;
    Attach();
}

bool ButtonClickedRequirement::IsMet()
{
    // A button that was not there when the watch began is taken up once it is.
    if (m_Begun && !m_Watched)
        Attach();
    return Clicked;
}

void ButtonClickedRequirement::End()
{
    m_Begun = false;
    // Moved to a local and cleared first, so a second End finds nothing to undo. Clicked is left
    // as it is, and IsMet keeps its answer after the watch has ended.
    const OrvanEngine::Ref<OrvanEngine::UI::Button> button = m_Watched;
    m_Watched = nullptr;
    if (!button)
        return;
    // The listener comes off before the remembered event goes back. The other way round, with the
    // action held off, the removal would look in the wrong event.
    button->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ButtonClickedRequirement::OnClicked));
    if (m_Remembered)
        button->set_onClick(m_Remembered);
    m_Remembered = nullptr;
}

std::shared_ptr<MessagePayload> ButtonClickedRequirement::ToPayload() const
{
    // The settings alone are stored; the click, the watched button and the remembered event belong
    // to a single run.
    return MessagePayloadBuilder(*this).WithEnum(kElementKey, Element).WithBool(kSuppressKey, SuppressAction).Build();
}

void ButtonClickedRequirement::FromPayload(const MessagePayload& payload)
{
    Element = GetPayloadEnum<UiElementId>(payload, kElementKey);
    SuppressAction = payload.GetBool(kSuppressKey);
}

std::shared_ptr<MessagePayload> FloorLevelRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithString(kLevelKey, Level).Build(); }
void FloorLevelRequirement::FromPayload(const MessagePayload& payload) { Level = payload.GetString(kLevelKey); }

bool RunCountRequirement::IsMet()
{
    const Player* player = TutorialPlayerRecord();
    // The comparison is strict: exactly kMoreThan completed ids are not enough, one more is.
    return player && player->modeState.completedIds.size() > kMoreThan;
}
std::shared_ptr<MessagePayload> RunCountRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

bool CatalogUnseenRequirement::IsMet()
{
    const Player* player = TutorialPlayerRecord();
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    // An offer is looked for only with both a record and a catalogue, so a found offer also proves
    // that there is a player to ask in the return below.
    const ModeContentEntry* offer = player && catalog ? catalog->PickOffer() : nullptr;
    return offer && !player->modeState.IsSeen(offer->get_Id());
}
std::shared_ptr<MessagePayload> CatalogUnseenRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

bool ContentAvailableRequirement::IsMet()
{
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    return catalog && catalog->PickOffer() != nullptr;
}
std::shared_ptr<MessagePayload> ContentAvailableRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

std::shared_ptr<MessagePayload> BalanceSwitchRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }
// This one and the next read the same switch from opposite sides, so for a given setting exactly
// one of the two is met.
bool BalanceSwitchOnRequirement::IsMet() { return Core::ServiceRegistry::get_Balance().LessonSwitchA; }
bool BalanceSwitchOffRequirement::IsMet() { return !Core::ServiceRegistry::get_Balance().LessonSwitchA; }
bool BalanceSecondSwitchRequirement::IsMet() { return Core::ServiceRegistry::get_Balance().LessonSwitchB; }

// Judged by the lowest worn item alone, with the same two queries that
// UpgradeAffordableTask::CanAffordLowestEquipped makes and logs.
bool UpgradeAvailableRequirement::IsMet() { return UiQueries::CanAffordUpgrade(UiQueries::GetLowestEquippedItem()); }
std::shared_ptr<MessagePayload> UpgradeAvailableRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

bool OverviewMenuRequirement::IsMet()
{
    // Without a manager or the overview menu the answer is false for both settings of Inverted, so
    // the inverted form is not simply the opposite of the plain one.
    const OrvanEngine::Ref<MenuManager> menus = Ui::ServiceRegistry::get_MenuManager();
    if (!menus || !menus->GetMenu(TabbedOverviewMenu::kMenuId).As<TabbedOverviewMenu>())
        return false;
    // The inequality flips the answer when Inverted is set: a prompt that is due meets the plain
    // requirement and not the inverted one.
    return TabbedOverviewMenu::ShouldPrompt() != Inverted;
}
std::shared_ptr<MessagePayload> OverviewMenuRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kInvertedKey, Inverted).Build(); }
void OverviewMenuRequirement::FromPayload(const MessagePayload& payload) { Inverted = payload.GetBool(kInvertedKey); }

// A missing button fails the requirement, whichever state was asked for; IsMet on its own would
// just stay false.
bool UiElementStateRequirement::IsFailed() { return !UiQueries().FindButton(Element, false); }

bool UiElementStateRequirement::IsMet()
{
    const OrvanEngine::Ref<OrvanEngine::UI::Button> button = UiQueries().FindButton(Element, false);
    if (!button)
        return false;
    const bool usable = button->IsInteractable() && button->get_gameObject()->get_activeInHierarchy();
    // Asked for the not interactable state, a hidden button meets it as well as a greyed one, but
    // the button has to exist.
    return Interactable ? usable : !usable;
}

std::shared_ptr<MessagePayload> UiElementStateRequirement::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithEnum(kElementKey, Element).WithBool(kInteractableKey, Interactable).Build();
}

void UiElementStateRequirement::FromPayload(const MessagePayload& payload)
{
    Element = GetPayloadEnum<UiElementId>(payload, kElementKey);
    Interactable = payload.GetBool(kInteractableKey);
}

namespace
{
Player* RequirementPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

bool FloorKindRequirement::IsMet()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // Phase is matched exactly, so a floor that has already gone past the phase no longer meets
    // it.
    return floor && floor->phase == static_cast<int32_t>(Phase);
}

std::shared_ptr<MessagePayload> FloorKindRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kPhaseKey, Phase).Build(); }
void FloorKindRequirement::FromPayload(const MessagePayload& payload) { Phase = GetPayloadEnum<FloorPhase>(payload, kPhaseKey); }

bool ModeActiveRequirement::IsMet()
{
    const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller();
    // A missing mode controller counts as inactive. A State other than Active is therefore met
    // without one.
    return (mode && mode->get_IsActive()) == (State == ModeActivity::Active);
}

std::shared_ptr<MessagePayload> ModeActiveRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kStateKey, State).Build(); }
void ModeActiveRequirement::FromPayload(const MessagePayload& payload) { State = GetPayloadEnum<ModeActivity>(payload, kStateKey); }

bool RunActiveRequirement::IsMet()
{
    const Player* player = RequirementPlayer();
    // A player is needed for both values of Expected: with no player, even "no run active" is not
    // met.
    return player && player->modeState.get_IsRunActive() == Expected;
}

std::shared_ptr<MessagePayload> RunActiveRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kExpectedKey, Expected).Build(); }
void RunActiveRequirement::FromPayload(const MessagePayload& payload) { Expected = payload.GetBool(kExpectedKey); }

bool GameModelPredicateRequirement::IsMet()
{
    const Player* player = RequirementPlayer();
    // Both the shared pointer and the function inside it can be empty, and calling an empty
    // std::function throws, so each is tested before the call.
    return player && m_Predicate && *m_Predicate && (*m_Predicate)(*player);
}

const std::shared_ptr<const GameModelPredicateRequirement::Predicate>& GameModelCheckRequirement::SharedPredicate()
{
    // Made on the first call and shared by later ones. It holds while the player has no custom
    // name.
    static const std::shared_ptr<const Predicate> predicate = std::make_shared<const Predicate>([](const Player& player) { return !player.profile.customName; });
    return predicate;
}

std::shared_ptr<MessagePayload> GameModelCheckRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

bool FloorEntryRequirement::IsMet()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    // A missing floor, registry or character name leaves the requirement unmet; it is not an
    // error.
    if (!floor || !levels || !Character)
        return false;
    // Wide sums: a stored ahead near the int limits never wraps onto a real floor.
    const int64_t number = static_cast<int64_t>(floor->floorNumber) + Ahead;
    const std::vector<FloorDefinitionRef>& floors = levels->get_Floors();
    if (number < 1 || number > static_cast<int64_t>(floors.size()))
        return false;
    // Floor numbers start at 1 and the list at 0. From floor 10 with Ahead 2 the number is 12 and
    // the definition is element 11; a negative Ahead looks back in the same way.
    const FloorDefinition* definition = floors[static_cast<size_t>(number - 1)].get();
    // A floor without boss entries simply does not hold the character.
    return definition && definition->bossEntries && definition->bossEntries->ContainsKey(*Character);
}

std::shared_ptr<MessagePayload> FloorEntryRequirement::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithString(kCharacterKey, Character).WithInt(kAheadKey, Ahead).Build();
}

void FloorEntryRequirement::FromPayload(const MessagePayload& payload)
{
    Character = payload.GetString(kCharacterKey);
    Ahead = payload.GetInt(kAheadKey);
}

bool RoutineCompletedRequirement::IsMet()
{
    const Player* player = RequirementPlayer();
    // Either record will do, the list of completed routines or a flag of the same name.
    return player && Routine && (player->HasCompletedRoutine(*Routine) || player->HasFlag(*Routine));
}

void RoutineCompletedRequirement::Fulfil(Player& player)
{
    // Asks the completed list alone, so a player who holds just the flag is still marked. One
    // already in the list is not marked twice.
    if (Routine && !player.HasCompletedRoutine(*Routine))
        TutorialOps::MarkRoutineCompleted(player, *Routine);
}

std::shared_ptr<MessagePayload> RoutineCompletedRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithString(kRoutineKey, Routine).Build(); }
void RoutineCompletedRequirement::FromPayload(const MessagePayload& payload) { Routine = payload.GetString(kRoutineKey); }

// ---- Guided steps ------------------------------------------------------------

OrvanEngine::Enumerator GuidedStepTask::Execute()
{
    using namespace tutorial_tasks_detail;
    // The coroutine outlives this call, and its frame holds the step through this reference; a
    // bare this would not keep the step alive between frames.
    const OrvanEngine::Ref<GuidedStepTask> self = OrvanEngine::RefTo(this);
    // The same step object can be played again, so what an earlier run left is cleared before
    // anything is judged.
    self->ResetRun();
    // Runs ahead of ShouldSkip, which thus judges the screen as the pre-steps left it. A skipped
    // step ends before Setup and so has nothing to undo.
    GAME_FORWARD_ROUTINE(self->PreSteps());
    if (self->ShouldSkip())
        co_return;
    GAME_FORWARD_ROUTINE(self->Setup());
    if (InputOverrideStep* step = ActiveStep())
        step->SetForced(true);
    // Fetched after Setup, once for the whole wait; the loop below compares against this one
    // target.
    const OrvanEngine::Ref<OrvanEngine::Transform> target = self->GetTarget();
    self->Queries.PointAt(target);
    while (self->IsPending() && !self->ShouldAbort())
    {
        // Something else may move the input target during the wait, so it is checked once a frame
        // and put back if it differs.
        if (InputOverrideStep* step = ActiveStep(); step && step->get_Target() != target)
            step->SetTarget(target);
        co_yield nullptr;
    }
    // Reached both when the step was done and when it was aborted, so the pointer, the forced
    // input and the post-steps are dealt with in either case.
    self->Queries.ClearPointer(true);
    if (InputOverrideStep* step = ActiveStep())
        step->SetForced(false);
    GAME_FORWARD_ROUTINE(self->PostSteps());
}

// Undoes what Execute has put up when the step is given up midway. PostSteps does not run from
// here, so a subclass that set up more in Setup has to release it in its own Abandon.
void GuidedStepTask::Abandon()
{
    Queries.ClearPointer(false);
    if (InputOverrideStep* step = tutorial_tasks_detail::ActiveStep())
        step->SetForced(false);
}

void ButtonStepTask::Abandon()
{
    GuidedStepTask::Abandon();
    // The same release as in PostSteps. Before Setup m_Listened is empty, and afterwards it is
    // emptied, so calling Abandon early or after the end does nothing here.
    if (m_Listened)
        m_Listened->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ButtonStepTask::OnClicked));
    m_Listened = nullptr;
}

OrvanEngine::Ref<OrvanEngine::UI::Button> ButtonStepTask::GetButton()
{
    // Found once and then kept. While there is no button, each call searches again, so one that
    // appears later is still picked up.
    if (!Button)
        Button = Queries.FindButton(Element, false);
    return Button;
}

bool ButtonStepTask::IsUsable() { return tutorial_tasks_detail::IsUsable(GetButton()); }

bool ButtonStepTask::ShouldSkip()
{
    if (!GetButton())
    {
        LogWarning("Tutorial: no button for " + EnumText(Element) + "; the step is skipped");
        return true;
    }
    // A button that exists but cannot be tapped skips the step without a warning; waiting for a
    // tap on it could hold the routine up.
    return !IsUsable();
}

OrvanEngine::Enumerator ButtonStepTask::Setup()
{
    // Used without a test because Execute calls ShouldSkip first, and that lets the step go on
    // only with a usable button. Kept apart from Button so that the listener is later taken off
    // the very button it was put on.
    m_Listened = GetButton();
    Log("Tutorial: the step waits for a tap on element " + std::to_string(static_cast<int32_t>(Element)) + " (" + EnumText(Element) + "), " +
        m_Listened->get_gameObject()->get_name()->ToUTF8());
    m_Listened->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ButtonStepTask::OnClicked));
    co_return;
}

OrvanEngine::Ref<OrvanEngine::Transform> ButtonStepTask::GetTarget()
{
    const OrvanEngine::Ref<OrvanEngine::UI::Button> button = GetButton();
    return button ? button->get_transform() : nullptr;
}

OrvanEngine::Enumerator ButtonStepTask::PostSteps()
{
    if (m_Listened)
        m_Listened->get_onClick()->RemoveListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &ButtonStepTask::OnClicked));
    m_Listened = nullptr;
    co_return;
}

std::shared_ptr<MessagePayload> ButtonStepTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithEnum(kElementKey, Element).WithInt(kClicksKey, RequiredClicks).Build();
}

void ButtonStepTask::FromPayload(const MessagePayload& payload)
{
    Element = GetPayloadEnum<UiElementId>(payload, kElementKey);
    RequiredClicks = payload.GetInt(kClicksKey);
}

// ---- HUD and player ----------------------------------------------------------

OrvanEngine::Enumerator HudVisibilityTask::Execute()
{
    using namespace tutorial_tasks_detail;
    // Copied before the first yield: the menus may take frames to close, and the slide should
    // follow the settings the step began with.
    const bool show = Show, sideButtons = WithSideButtons;
    if (const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager())
        if (const auto closing = manager->CloseAllMenus())
            co_yield closing;
    // The HUD is fetched after the menus have closed, not before, so the pointer is not carried
    // across the yield.
    if (Hud::HudController* hud = TaskHud(); hud && MovesSideButtons(show, sideButtons))
        hud->AnimateSideButtons(show);
    Log(std::string("Tutorial: the HUD slides ") + (show ? "in" : "out"));
    // The slide's time is waited out even if there was no HUD or no button to move, so the step's
    // length does not depend on them.
    GAME_FORWARD_ROUTINE(TutorialRoutines::Wait()(kSlideSeconds));
}

std::shared_ptr<MessagePayload> HudVisibilityTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithBool(kShowKey, Show).WithBool(kSideButtonsKey, WithSideButtons).Build();
}

void HudVisibilityTask::FromPayload(const MessagePayload& payload)
{
    Show = payload.GetBool(kShowKey);
    WithSideButtons = payload.GetBool(kSideButtonsKey);
}

OrvanEngine::Enumerator RefreshUnlocksTask::Execute()
{
    if (Hud::HudController* hud = tutorial_tasks_detail::TaskHud())
        hud->RefreshAbilityButtons();
    Log("Tutorial: the HUD's unlocks are read again");
    co_return;
}
std::shared_ptr<MessagePayload> RefreshUnlocksTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

OrvanEngine::Enumerator RefreshHudTask::Execute()
{
    if (Hud::HudController* hud = tutorial_tasks_detail::TaskHud())
    {
        hud->Refresh();
        Log("Tutorial: the HUD reads the game again");
    }
    else
        LogWarning("Tutorial: no HUD to refresh; the step is skipped");
    co_return;
}
std::shared_ptr<MessagePayload> RefreshHudTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

OrvanEngine::Enumerator RefreshProgressPanelTask::Execute()
{
    Hud::HudController* hud = tutorial_tasks_detail::TaskHud();
    const OrvanEngine::Ref<Hud::HudProgressPanel> panel = hud ? hud->Progress : nullptr;
    if (panel)
    {
        panel->Refresh();
        Log("Tutorial: the progress panel draws its bar again");
    }
    else
        LogWarning("Tutorial: the HUD has no progress panel to refresh; the step is skipped");
    co_return;
}
std::shared_ptr<MessagePayload> RefreshProgressPanelTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

OrvanEngine::Enumerator StampServerTimeTask::Execute()
{
    Player& player = Deref(TutorialPlayerRecord());
    player.stampTime = App::ServiceRegistry::Clock().GetUnixTime();
    Log("Tutorial: the record is stamped with the game clock's time");
    co_return;
}
std::shared_ptr<MessagePayload> StampServerTimeTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

OrvanEngine::Enumerator CloseAllMenusTask::Execute()
{
    if (const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager())
        if (const auto closing = manager->CloseAllMenus())
            co_yield closing;
    Log("Tutorial: the menus are closed");
}
std::shared_ptr<MessagePayload> CloseAllMenusTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

OrvanEngine::Enumerator WaitForActiveCharacterTask::Execute()
{
    for (;;)
    {
        // Read anew each frame, since the floor can change during the wait. With no floor yet the
        // step keeps waiting; it has no time limit of its own.
        IGameModel* model = ServiceRegistry::get_Game();
        const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        if (floor && floor->battlefield && floor->battlefield->CountActiveCharacters() > 0)
            break;
        co_yield nullptr;
    }
    Log("Tutorial: an active character is on the floor");
}
std::shared_ptr<MessagePayload> WaitForActiveCharacterTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

namespace
{
const FloorState* StepFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}
} // namespace

bool CountOpponentEventsTask::IsWaiting() const
{
    const FloorState* floor = StepFloor();
    IGameModel* model = ServiceRegistry::get_Game();
    Character* hero = model && model->get_Player() ? model->get_Player()->get_ActiveCharacter() : nullptr;
    if (!floor || !floor->battlefield || !hero)
        return false;
    // Stops a wait that cannot succeed. With 5 required and 2 counted, 3 more have to fall; if 2
    // enemies are left, the wait ends. Once the count is reached the difference is 0 or less, and
    // the last line answers instead.
    if (floor->battlefield->CountEnemies(*hero, true) < Required - Counted)
        return false;
    return Counted < Required;
}

void CountOpponentEventsTask::OnCharacterDied(Character* character, Character*, bool, SkillKind)
{
    // Who struck the blow is not looked at: an enemy's death counts whatever the killer.
    if (character && character->IsEnemy)
        ++Counted;
}

OrvanEngine::Enumerator CountOpponentEventsTask::Execute()
{
    const OrvanEngine::Ref<CountOpponentEventsTask> self = OrvanEngine::RefTo(this);
    // A replayed routine counts again from none.
    self->Counted = 0;
    // Bound to the owning reference, and the same handler value is used to add and to remove.
    const GameEvent013Handler handler = GameEvent013Handler::Bind<&CountOpponentEventsTask::OnCharacterDied>(self);
    struct Subscription
    {
        OrvanEngine::Ref<CountOpponentEventsTask> task;
        GameEvent013Handler handler;
        bool active = false;
        // Runs when the routine ends and also when its frame is destroyed midway, so a stopped
        // wait does not leave its handler behind. The event service is looked up again because it
        // may have gone by then.
        ~Subscription()
        {
            if (IGameEvents* events = active ? ServiceRegistry::get_Events() : nullptr)
                events->remove_CharacterDied(handler);
        }
    } subscription{self, handler};
    // Without the event service nothing is counted, and active stays false so the guard has
    // nothing to take off.
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_CharacterDied(handler);
        subscription.active = true;
    }
    Log("Tutorial: waiting for " + std::to_string(self->Required) + " foes to fall");
    while (self->IsWaiting())
        co_yield nullptr;
    Log(self->Counted >= self->Required ? "Tutorial: " + std::to_string(self->Counted) + " foes fell"
                                        : "Tutorial: " + std::to_string(self->Counted) + " foes fell, too few are left for " + std::to_string(self->Required));
}
std::shared_ptr<MessagePayload> CountOpponentEventsTask::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kRequiredKey, Required).Build(); }
void CountOpponentEventsTask::FromPayload(const MessagePayload& payload)
{
    // A count of zero or less is let through and asks for nothing: IsWaiting is false at the first
    // look. The limit below applies to the upper side.
    Required = payload.GetInt(kRequiredKey);
    // Held to what a floor can field: a stored count beyond it would wait on nothing.
    if (Required > kMaxRequired)
    {
        LogWarning("Tutorial: a foe count of " + std::to_string(Required) + " is held to " + std::to_string(kMaxRequired));
        Required = kMaxRequired;
    }
}

bool GameEventFlagRequirement::IsMet()
{
    // The first question starts the listening, so a floor won before it does not count. Once Met
    // is set there is no second subscription.
    if (!Subscribed && !Met)
        if (IGameEvents* events = ServiceRegistry::get_Events())
        {
            events->add_FloorFinished(GameEvent006Handler::Bind<&GameEventFlagRequirement::OnFloorFinished>(OrvanEngine::RefTo(this)));
            Subscribed = true;
        }
    return Met;
}

void GameEventFlagRequirement::Unsubscribe()
{
    if (!Subscribed)
        return;
    // Cleared whether or not the service is still there; if it has gone, there is no list left to
    // be removed from.
    Subscribed = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_FloorFinished(GameEvent006Handler::Bind<&GameEventFlagRequirement::OnFloorFinished>(OrvanEngine::RefTo(this)));
}

// Listening starts again at the next IsMet, not here.
void GameEventFlagRequirement::ResetRun()
{
    Unsubscribe();
    Met = false;
}

void GameEventFlagRequirement::OnFloorFinished(Battlefield* field)
{
    // Outcomes 0 and 2 are the won ones.
    if (!field || (field->outcome != 0 && field->outcome != 2))
        return;
    Met = true;
    // One won floor is enough, so the requirement stops listening at once. A lost floor leaves it
    // subscribed for the next result.
    Unsubscribe();
}
std::shared_ptr<MessagePayload> GameEventFlagRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

void AwaitFlaggedEventTask::OnFieldCleared(Character* character)
{
    // The event's character tells which side cleared the field. If it is an enemy, or there is
    // none, the wait goes on.
    if (character && !character->IsEnemy)
        Done = true;
}

OrvanEngine::Enumerator AwaitFlaggedEventTask::Execute()
{
    const OrvanEngine::Ref<AwaitFlaggedEventTask> self = OrvanEngine::RefTo(this);
    // Reset before subscribing, so a replayed step waits for a new clearing.
    self->Done = false;
    const GameEvent036Handler handler = GameEvent036Handler::Bind<&AwaitFlaggedEventTask::OnFieldCleared>(self);
    struct Subscription
    {
        GameEvent036Handler handler;
        bool active = false;
        // As in CountOpponentEventsTask, the destructor takes the handler off however the
        // coroutine ends.
        ~Subscription()
        {
            if (IGameEvents* events = active ? ServiceRegistry::get_Events() : nullptr)
                events->remove_BattlefieldCleared(handler);
        }
    } subscription{handler};
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_BattlefieldCleared(handler);
        subscription.active = true;
    }
    while (!self->Done)
    {
        // Once the floor has gone the event can no longer be expected from it, so the step ends
        // instead of holding up its routine.
        if (!StepFloor())
        {
            LogWarning("Tutorial: no floor in play; not waiting for the field to be cleared");
            co_return;
        }
        co_yield nullptr;
    }
    Log("Tutorial: the player's side cleared the field");
}
std::shared_ptr<MessagePayload> AwaitFlaggedEventTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

OrvanEngine::Enumerator ShowProgressPanelTask::Execute()
{
    const OrvanEngine::Ref<Hud::HudController> hud = Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).As<Hud::HudController>();
    const OrvanEngine::Ref<Hud::HudProgressPanel> panel = hud ? hud->Progress : nullptr;
    if (!panel)
    {
        LogWarning("Tutorial: the HUD has no progress panel; the step is skipped");
        co_return;
    }
    // Switched on before it is refreshed, so the panel is active when it draws. A panel being
    // hidden is not refreshed.
    panel->get_gameObject()->SetActive(Show);
    if (Show)
    {
        panel->Refresh();
        panel->UpdateProgress(true);
    }
    Log(std::string("Tutorial: the progress panel ") + (Show ? "shows" : "hides"));
    co_return;
}
std::shared_ptr<MessagePayload> ShowProgressPanelTask::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kShowKey, Show).Build(); }
void ShowProgressPanelTask::FromPayload(const MessagePayload& payload) { Show = payload.GetBool(kShowKey); }

OrvanEngine::Enumerator AnimateSideButtonsTask::Execute()
{
    const bool show = Show;
    if (Hud::HudController* hud = tutorial_tasks_detail::TaskHud())
        hud->AnimateSideButtons(show, UiTuning::SideButtonSeconds);
    else
    {
        LogWarning("Tutorial: the HUD has no side buttons to slide; the step is skipped");
        co_return;
    }
    Log(std::string("Tutorial: the side buttons slide ") + (show ? "in" : "out"));
    // The wait equals the slide's own time, so the next step finds the buttons at rest. Without a
    // HUD the step has ended above and waits for nothing.
    GAME_FORWARD_ROUTINE(TutorialRoutines::Wait()(UiTuning::SideButtonSeconds));
}
std::shared_ptr<MessagePayload> AnimateSideButtonsTask::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kShowKey, Show).Build(); }
void AnimateSideButtonsTask::FromPayload(const MessagePayload& payload) { Show = payload.GetBool(kShowKey); }

OrvanEngine::Enumerator ShowHudTask::Execute()
{
    const bool show = Show;
    const OrvanEngine::Ref<Hud::HudController> hud = OrvanEngine::RefTo(tutorial_tasks_detail::TaskHud());
    if (!hud)
    {
        LogWarning("Tutorial: there is no HUD to show or hide; the step is skipped");
        co_return;
    }
    // A HUD already where it is asked to be is left alone: a show would slide its panels out and in again.
    if (!hud->get_IsAnimating() && hud->get_IsShowingIn() == show)
    {
        // A HUD still sliding does not get here, even if it is heading the right way: it is asked
        // again below and its slide is waited out.
        Log(std::string("Tutorial: the HUD ") + (show ? "already shows" : "is already hidden"));
        co_return;
    }
    hud->Show(show, false);
    Log(std::string("Tutorial: the HUD ") + (show ? "shows" : "hides"));
    // Held by a reference: the HUD may go with the floor while the slide runs.
    while (hud && hud->get_IsAnimating())
        co_yield nullptr;
}
std::shared_ptr<MessagePayload> ShowHudTask::ToPayload() const { return MessagePayloadBuilder(*this).WithBool(kShowKey, Show).Build(); }
void ShowHudTask::FromPayload(const MessagePayload& payload) { Show = payload.GetBool(kShowKey); }

OrvanEngine::Enumerator SetHudButtonFlagTask::Execute()
{
    Hud::HudController* hud = tutorial_tasks_detail::TaskHud();
    if (!hud)
    {
        LogWarning("Tutorial: there is no HUD to hold a side button on; the step is skipped");
        co_return;
    }
    hud->SetButtonFlag(Button, Flag);
}
std::shared_ptr<MessagePayload> SetHudButtonFlagTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithInt(kButtonKey, Button).WithBool(kFlagKey, Flag).Build();
}
void SetHudButtonFlagTask::FromPayload(const MessagePayload& payload)
{
    Button = payload.GetInt(kButtonKey);
    Flag = payload.GetBool(kFlagKey);
}

// Negative, NaN and infinite times become 0, and longer ones are cut to kMaxSeconds. An infinite
// time thus means no wait here, not the longest one.
float ScreenOverlayTask::Held(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? std::min(seconds, kMaxSeconds) : 0.0f; }

OrvanEngine::Enumerator ScreenOverlayTask::Execute()
{
    const float fade = Held(FadeSeconds), wait = Held(WaitSeconds);
    // The other modes move no cover and just wait.
    if (Mode == ScreenOverlayMode::Lift)
    {
        if (Hud::HudController* hud = tutorial_tasks_detail::TaskHud())
            hud->SetScreenOverlay(false, nullptr, fade);
        // The UI's screen fader is a second cover that may lie over the same view. It is asked to
        // reveal only if it is a MaterialFader and covers something at this moment.
        if (auto* curtain = dynamic_cast<MaterialFader*>(Ui::ServiceRegistry::get_ScreenFader()); curtain && curtain->get_CoverAmount() > 0.0f)
            curtain->Reveal(0.0f);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(fade));
        Log(std::string("Tutorial: the screen overlay lifts over ") + seconds + " s");
    }
    // Counted from the start of the lift, as the fade itself is not waited for: with a fade of 2 s
    // and a wait of 0.5 s the routine goes on while the overlay is still lifting.
    if (wait > 0.0f)
        GAME_FORWARD_ROUTINE(TutorialRoutines::Wait()(wait));
}
std::shared_ptr<MessagePayload> ScreenOverlayTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithEnum(kModeKey, Mode).WithFloat(kFadeKey, FadeSeconds).WithFloat(kWaitKey, WaitSeconds).Build();
}
void ScreenOverlayTask::FromPayload(const MessagePayload& payload)
{
    Mode = GetPayloadEnum<ScreenOverlayMode>(payload, kModeKey);
    FadeSeconds = payload.GetFloat(kFadeKey);
    WaitSeconds = payload.GetFloat(kWaitKey);
}

// The phases that mean the floor is on its way out. Execute uses them to stop waiting for a phase
// that the floor has passed by.
bool EnterFloorPhaseTask::IsEnding(int32_t phase)
{
    return phase == static_cast<int32_t>(FloorPhase::Finish) || phase == static_cast<int32_t>(FloorPhase::Return) ||
           phase == static_cast<int32_t>(FloorPhase::Outro) || phase == static_cast<int32_t>(FloorPhase::Leave);
}

OrvanEngine::Enumerator EnterFloorPhaseTask::Execute()
{
    const FloorPhase phase = Phase;
    GameModel& model = TutorialRoutines::tutorial_routine_detail::RoutineModel();
    // Held, so the floor state outlives a floor left while the phase operation runs.
    const std::shared_ptr<FloorState> floor = model.currentFloor;
    Deref(floor.get());
    const OrvanEngine::Ref<OrvanEngine::Coroutine> request =
        TutorialRoutines::tutorial_routine_detail::RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(phase, 0.0f), 0.0f);
    Log("Tutorial: the floor is asked for phase " + EnumText(phase));
    // The request's end does not prove that the phase has been reached, so the floor itself is
    // polled afterwards.
    co_yield request;
    for (;;)
    {
        // Tested before the ending check: if the step asked for an ending phase such as Finish,
        // arriving there is success and not a floor that slipped away.
        if (floor->phase == static_cast<int32_t>(phase))
            break;
        // Comparing addresses is sound because the held reference keeps the old floor alive, so a
        // new floor cannot sit at the same address.
        if (model.get_CurrentFloor() != floor.get() || IsEnding(floor->phase))
        {
            LogWarning("Tutorial: the floor went on to its end before phase " + EnumText(phase) + "; the step ends");
            co_return;
        }
        co_yield nullptr;
    }
    Log("Tutorial: the floor is in phase " + EnumText(phase));
}
std::shared_ptr<MessagePayload> EnterFloorPhaseTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kPhaseKey, Phase).Build(); }
void EnterFloorPhaseTask::FromPayload(const MessagePayload& payload) { Phase = GetPayloadEnum<FloorPhase>(payload, kPhaseKey); }

namespace
{
// Takes the instance away unless it has gone already: a lesson stopped midway leaves no card behind.
struct ShownPrefabGuard
{
    OrvanEngine::Ref<OrvanEngine::GameObject> instance;
    ~ShownPrefabGuard()
    {
        if (instance)
            OrvanEngine::Object::Destroy(instance);
    }
};
} // namespace

OrvanEngine::Enumerator ShowPrefabTask::Execute()
{
    const std::string path = Path.value_or("");
    // The text may stand anywhere in the path, and its case has to match.
    if (SkipOptional && path.find(kOptionalText) != std::string::npos)
    {
        Log("Tutorial: the optional prefab " + path + " is skipped");
        co_return;
    }
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    // The guard owns the instance from the moment it is made, so leaving this routine at a later
    // point destroys it. An empty path is not handed to the loader.
    ShownPrefabGuard shown{loader && !path.empty() ? loader->Instantiate(path) : nullptr};
    if (!shown.instance)
    {
        LogWarning("Tutorial: there is no prefab \"" + path + "\" to show; the step is skipped");
        co_return;
    }
    shown.instance->SetActive(true);
    Log("Tutorial: the prefab " + path + " shows at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    // The step lasts as long as the instance: a reference to a destroyed object reads as empty,
    // which is how the card's closing is noticed.
    while (shown.instance)
        co_yield nullptr;
    Log("Tutorial: the prefab " + path + " is gone");
}
std::shared_ptr<MessagePayload> ShowPrefabTask::ToPayload() const { return MessagePayloadBuilder(*this).WithString(kPathKey, Path).Build(); }
void ShowPrefabTask::FromPayload(const MessagePayload& payload) { Path = payload.GetString(kPathKey); }

OrvanEngine::Enumerator SetProgressPanelValueTask::Execute()
{
    Hud::HudController* hud = tutorial_tasks_detail::TaskHud();
    const OrvanEngine::Ref<Hud::HudProgressPanel> panel = hud ? hud->Progress : nullptr;
    if (!panel)
    {
        LogWarning("Tutorial: the HUD has no progress panel to set a value on; the step is skipped");
        co_return;
    }
    // A missing Value takes the override away, while an empty string is still a value and is
    // handed on as one.
    panel->set_DifficultyOverride(Value ? &*Value : nullptr);
    panel->UpdateDifficulty();
    Log("Tutorial: the progress panel shows " + (Value ? "\"" + *Value + "\"" : std::string("the floor's own value")));
}
std::shared_ptr<MessagePayload> SetProgressPanelValueTask::ToPayload() const { return MessagePayloadBuilder(*this).WithString(kValueKey, Value).Build(); }
void SetProgressPanelValueTask::FromPayload(const MessagePayload& payload) { Value = payload.GetString(kValueKey); }

OrvanEngine::Enumerator SetFloorNameTask::Execute()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor)
    {
        LogWarning("Tutorial: there is no floor in play to name; the step is skipped");
        co_return;
    }
    // A step without a name clears the one the floor had.
    floor->name = Name.value_or("");
    Log("Tutorial: the floor's named character is " + (floor->get_HasName() ? floor->name : std::string("none")));
}
std::shared_ptr<MessagePayload> SetFloorNameTask::ToPayload() const { return MessagePayloadBuilder(*this).WithString(kNameKey, Name).Build(); }
void SetFloorNameTask::FromPayload(const MessagePayload& payload) { Name = payload.GetString(kNameKey); }

OrvanEngine::Enumerator SetProgressFloorTask::Execute()
{
    Player& player = Deref(TutorialPlayerRecord());
    // Below 1 there is no floor, and 1 less than the lowest integer is no index.
    if (Floor < 1)
    {
        LogWarning("Tutorial: floor " + std::to_string(Floor) + " is no progress floor; the step is skipped");
        co_return;
    }
    // The step counts floors from 1 and the player's index from 0, so floor 25 is stored as index
    // 24. Main chooses which of the two progress values is set.
    player.SetFloorIndex(Floor - 1, Main);
    Log("Tutorial: the " + std::string(Main ? "record's" : "current") + " progress floor is " + std::to_string(Floor));
}
std::shared_ptr<MessagePayload> SetProgressFloorTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithInt(kFloorKey, Floor).WithBool(kMainKey, Main).Build();
}
void SetProgressFloorTask::FromPayload(const MessagePayload& payload)
{
    Floor = payload.GetInt(kFloorKey);
    Main = payload.GetBool(kMainKey);
}

OrvanEngine::Enumerator SetUiTuningValueTask::Execute()
{
    // A static shared by the whole UI: the value stays after the step and its routine have ended,
    // until something sets it again.
    UiTuning::Value = Value;
    Log("Tutorial: the UI tuning value is " + std::to_string(Value));
    co_return;
}
std::shared_ptr<MessagePayload> SetUiTuningValueTask::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kValueKey, Value).Build(); }
void SetUiTuningValueTask::FromPayload(const MessagePayload& payload) { Value = payload.GetInt(kValueKey); }

int64_t FloorProgressRequirement::Progress(const Player& player, const FloorState& floor)
{
    // How far the player's progress lies ahead of the floor in play: progress floor 12 while
    // playing floor 10 gives 2, and a floor beyond the progress gives a negative number. Widened
    // first, since the difference of two 32-bit values may not fit in 32 bits.
    return static_cast<int64_t>(player.GetFloorNumber(false)) - floor.floorNumber;
}
bool FloorProgressRequirement::IsMet()
{
    const Player& player = Deref(TutorialPlayerRecord());
    const FloorState* floor = tutorial_tasks_detail::FloorInPlay();
    return floor && Progress(player, *floor) >= Count;
}
std::shared_ptr<MessagePayload> FloorProgressRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kCountKey, Count).Build(); }
void FloorProgressRequirement::FromPayload(const MessagePayload& payload) { Count = payload.GetInt(kCountKey); }

bool CollectionTotalRequirement::IsMet()
{
    const size_t owned = Deref(TutorialPlayerRecord()).collectionState.unlocked.size();
    // Capped before the cast, as a larger size would not fit the signed type the comparison takes.
    return ComparisonMet(Mode, static_cast<int32_t>(std::min<size_t>(owned, INT32_MAX)), Value);
}
std::shared_ptr<MessagePayload> CollectionTotalRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kValueKey, Value).WithEnum(kModeKey, Mode).Build(); }
void CollectionTotalRequirement::FromPayload(const MessagePayload& payload)
{
    Value = payload.GetInt(kValueKey);
    Mode = GetPayloadEnum<ComparisonMode>(payload, kModeKey);
}

bool PlayerStateRequirement::IsMet() { return Deref(TutorialPlayerRecord()).modeIntroSeen; }
std::shared_ptr<MessagePayload> PlayerStateRequirement::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

bool RankRequirement::IsMet() { return Deref(TutorialPlayerRecord()).level >= Count; }
std::shared_ptr<MessagePayload> RankRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kCountKey, Count).Build(); }
void RankRequirement::FromPayload(const MessagePayload& payload) { Count = payload.GetInt(kCountKey); }

bool UnlockIdRequirement::IsFailed()
{
    const Character* hero = Deref(TutorialPlayerRecord()).get_ActiveCharacter();
    // Failure looks at the active hero's abilities, while IsMet looks at the player's unlock ids.
    // They are separate records, so both answers can be true at once.
    return hero && hero->HasAbilityId(static_cast<int32_t>(Unlock));
}
bool UnlockIdRequirement::IsMet() { return Deref(TutorialPlayerRecord()).HasUnlockId(static_cast<int32_t>(Unlock)); }
void UnlockIdRequirement::Fulfil(Player& player)
{
    // Tested first so that the id is not entered twice.
    if (!player.HasUnlockId(static_cast<int32_t>(Unlock)))
        player.unlockIds.push_back(static_cast<int32_t>(Unlock));
}
std::shared_ptr<MessagePayload> UnlockIdRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kUnlockKey, Unlock).Build(); }
void UnlockIdRequirement::FromPayload(const MessagePayload& payload) { Unlock = GetPayloadEnum<UnlockId>(payload, kUnlockKey); }

// Product is a position in the product table, not an id; the entry found there supplies the id
// that the balance settings price. A position outside the table has no price.
std::optional<double> AffordProductRequirement::Price() const
{
    const std::vector<ProductEntryRef>& entries = Deref(Products::Current()).get_All();
    if (Product < 0 || static_cast<size_t>(Product) >= entries.size())
        return std::nullopt;
    return Core::ServiceRegistry::get_Balance().GetScaledPrice(Deref(entries[static_cast<size_t>(Product)].get()).id);
}
bool AffordProductRequirement::IsMet()
{
    const std::optional<double> price = Price();
    // A wrong position is an error in the routine's data and raises here, whereas Fulfil passes
    // over it without a word.
    if (!price)
        ThrowArgument("Product " + std::to_string(Product) + " is outside the " + std::to_string(Deref(Products::Current()).get_All().size()) +
                      " products of the table.");
    return Deref(TutorialPlayerRecord()).GetCurrency(kCurrency) >= *price;
}
void AffordProductRequirement::Fulfil(Player& player)
{
    // The currency is raised to exactly the price and not reduced: at a price of 120, a player
    // with 80 ends up with 120 and one with 500 keeps 500.
    const std::optional<double> price = Price();
    // Not below the price (a NaN amount counts as below it).
    if (price && !(player.GetCurrency(kCurrency) >= *price))
        player.SetCurrency(kCurrency, *price);
}
std::shared_ptr<MessagePayload> AffordProductRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kProductKey, Product).Build(); }
void AffordProductRequirement::FromPayload(const MessagePayload& payload) { Product = payload.GetInt(kProductKey); }

bool ProgressCountRequirement::IsMet() { return Deref(TutorialPlayerRecord()).levelRecord.CompletedCount >= Count; }
void ProgressCountRequirement::Fulfil(Player& player) { player.levelRecord.CompletedCount = Count; }
std::shared_ptr<MessagePayload> ProgressCountRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kCountKey, Count).Build(); }
void ProgressCountRequirement::FromPayload(const MessagePayload& payload) { Count = payload.GetInt(kCountKey); }

bool ProgressValueRequirement::IsFailed() { return ComparisonFailed(Mode, Deref(TutorialPlayerRecord()).levelRecord.HighestFloor, Value); }
bool ProgressValueRequirement::IsMet()
{
    // With a Value of 30 and AtLeast, a record of 25 or 30 meets the requirement and 31 does not.
    // The other modes are compared in the usual order.
    const int32_t floor = Deref(TutorialPlayerRecord()).levelRecord.HighestFloor;
    // AtLeast the other way round: the record's floor is at most the value.
    return Mode == ComparisonMode::AtLeast ? Value >= floor : ComparisonMet(Mode, floor, Value);
}
void ProgressValueRequirement::Fulfil(Player& player) { player.levelRecord.HighestFloor = Value; }
std::shared_ptr<MessagePayload> ProgressValueRequirement::ToPayload() const { return MessagePayloadBuilder(*this).WithInt(kValueKey, Value).WithEnum(kModeKey, Mode).Build(); }
void ProgressValueRequirement::FromPayload(const MessagePayload& payload)
{
    Value = payload.GetInt(kValueKey);
    Mode = GetPayloadEnum<ComparisonMode>(payload, kModeKey);
}

OrvanEngine::Enumerator WaitForMenusIdleTask::Execute()
{
    for (;;)
    {
        const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
        // No manager means no menus to wait for, so it counts as idle.
        if (!manager || !manager->get_IsBusy())
            break;
        co_yield nullptr;
    }
    Log("Tutorial: the menus are idle");
}
std::shared_ptr<MessagePayload> WaitForMenusIdleTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

OrvanEngine::Enumerator ModifierGrantMessage::Execute()
{
    using namespace tutorial_tasks_detail;
    // A copy, taken before the wait below; the grant uses the pair as it stood when the step
    // began.
    const IdValuePair pair = PairOrConfigured(Pair, Modifier);
    // The menus settle first: a grant never lands while a window is still moving.
    const OrvanEngine::Ref<WaitForMenusIdleTask> first = OrvanEngine::New<WaitForMenusIdleTask>();
    GAME_RUN_TO_END(first->Execute());
    IGameModel* model = ServiceRegistry::get_Game();
    // The hero is looked up after the wait and only while a floor is in play; with no floor the
    // grant ends in a warning.
    GrantOnce(model && model->get_CurrentFloor() ? FloorFight::ActiveHero() : nullptr, pair, kLogPrefix, "no hero in play", "the hero");
}

OrvanEngine::Enumerator BattlefieldModifierTask::Execute()
{
    using namespace tutorial_tasks_detail;
    const IdValuePair pair = PairOrConfigured(Pair, Modifier);
    const OrvanEngine::Ref<WaitForActiveCharacterTask> first = OrvanEngine::New<WaitForActiveCharacterTask>();
    // Runs the nested wait to its end inside this routine, so the floor has an active character
    // before a foe is looked for.
    GAME_RUN_TO_END(first->Execute());
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    Character* foe = nullptr;
    // The first living enemy in the battlefield's own order is taken, not the nearest.
    if (floor && floor->battlefield)
        for (const CharacterRef& c : floor->battlefield->characters)
            if (c && !c->IsDead && c->IsEnemy)
            {
                foe = c.get();
                break;
            }
    // The wait ends once a foe stands; one may fall within that frame.
    GrantOnce(foe, pair, kLogPrefix, "no foe stands", "");
}

std::shared_ptr<MessagePayload> BattlefieldModifierTask::ToPayload() const
{
    // The pair's id is not written: loading gives the pair the id in Modifier. Pair is filled by
    // the first Execute, so a payload made after that carries the value even if none was stored
    // before.
    MessagePayloadBuilder builder(*this);
    builder.WithInt(kModifierKey, Modifier);
    if (Pair)
        builder.WithFloat(kPairValueKey, Pair->value);
    return builder.Build();
}

void BattlefieldModifierTask::FromPayload(const MessagePayload& payload)
{
    // Modifier has to be read first, since it becomes the id of the stored pair on the next line.
    Modifier = payload.GetInt(kModifierKey);
    Pair = tutorial_tasks_detail::StoredPair(payload, kPairValueKey, Modifier, kLogPrefix);
}

std::shared_ptr<MessagePayload> ModifierGrantMessage::ToPayload() const
{
    MessagePayloadBuilder builder(*this);
    builder.WithInt(kModifierKey, Modifier);
    // Unlike the battlefield step, this one writes the pair's own id, which may differ from
    // Modifier.
    if (Pair)
        builder.WithInt(kPairIdKey, Pair->id).WithFloat(kPairValueKey, Pair->value);
    return builder.Build();
}

void ModifierGrantMessage::FromPayload(const MessagePayload& payload)
{
    Modifier = payload.GetInt(kModifierKey);
    // A payload with a value but no pair id uses Modifier as the id.
    Pair = tutorial_tasks_detail::StoredPair(payload, kPairValueKey, payload.HasInt(kPairIdKey) ? payload.GetInt(kPairIdKey) : Modifier, kLogPrefix);
}

bool WaitForTargetInRangeTask::TargetWithin(const Character& hero, float threshold)
{
    const Character* target = hero.Target;
    if (!target || target->IsDead)
        return false;
    // The full distance, height included: an offset of 3, 0 and 4 gives 5, which is within a
    // threshold of exactly 5.
    const OrvanEngine::Vector3 a = hero.GetPosition(), b = target->GetPosition();
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Not finite (a broken range or position) is never within.
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= threshold;
}

OrvanEngine::Enumerator WaitForTargetInRangeTask::Execute()
{
    const float factor = RangeFactor;
    float threshold = 0;
    // The threshold is taken once, from the first hero seen. The flag is needed because 0 can be a
    // real threshold.
    bool measured = false;
    for (;;)
    {
        IGameModel* model = ServiceRegistry::get_Game();
        // Past the fight no target comes any more (the field cleared first, the floor lost): the wait would hold its
        // routine for good.
        const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        if (!floor || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        {
            LogWarning("Tutorial: the fight is over before the hero's target came in range; the wait ends");
            co_return;
        }
        // The model needs no test here: the floor was found through it, so it exists.
        Player* player = model->get_Player();
        // Looked up each frame: a hero that goes is not kept across the wait.
        Character* hero = player ? player->get_ActiveCharacter() : nullptr;
        if (hero && !measured)
        {
            // An attack range of 6 with a factor of 0.5 gives 3. It stays fixed for the rest of
            // the wait, even if the range or the active hero changes.
            threshold = hero->GetAttackRange(true) * factor;
            measured = true;
        }
        if (hero && TargetWithin(*hero, threshold))
            break;
        co_yield nullptr;
    }
    Log("Tutorial: the hero's target is in range");
}
std::shared_ptr<MessagePayload> WaitForTargetInRangeTask::ToPayload() const { return MessagePayloadBuilder(*this).WithFloat(kFactorKey, RangeFactor).Build(); }
void WaitForTargetInRangeTask::FromPayload(const MessagePayload& payload) { RangeFactor = payload.GetFloat(kFactorKey); }

OrvanEngine::Enumerator PointAtElementTask::Execute()
{
    const UiElementId element = Element;
    // The element's rectangle is tried first, so things that are no buttons can be pointed at too;
    // a button is looked for only if there is none.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = m_Queries.FindRect(element, true);
    const OrvanEngine::Ref<OrvanEngine::UI::Button> button = rect ? nullptr : m_Queries.FindButton(element, true);
    const OrvanEngine::Ref<OrvanEngine::Transform> target = rect ? rect.As<OrvanEngine::Transform>() : button ? button->get_transform() : nullptr;
    if (!Show)
        m_Queries.ClearPointer(true);
    else if (!target)
        LogWarning("Tutorial: no element " + EnumText(element) + " to point at; the step is skipped");
    else
        m_Queries.PointAt(target);
    // The step does not wait, so a pointer it has put up is still there when it ends.
    co_return;
}
std::shared_ptr<MessagePayload> PointAtElementTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithBool(kShowKey, Show).WithEnum(kElementKey, Element).Build();
}
void PointAtElementTask::FromPayload(const MessagePayload& payload)
{
    Show = payload.GetBool(kShowKey);
    Element = GetPayloadEnum<UiElementId>(payload, kElementKey);
}

OrvanEngine::Enumerator SetPlayerFlagTask::Execute()
{
    Player& player = Deref(TutorialPlayerRecord());
    // The flag list takes duplicates, so the flag is added only if it is not there yet and a
    // replay leaves the list as it was.
    if (std::find(player.flags.begin(), player.flags.end(), PlayerRules::kIntroFinishedFlag) == player.flags.end())
        player.flags.push_back(PlayerRules::kIntroFinishedFlag);
    Log(std::string("Tutorial: the player's flag ") + PlayerRules::kIntroFinishedFlag + " is set");
    co_return;
}
std::shared_ptr<MessagePayload> SetPlayerFlagTask::ToPayload() const { return MessagePayloadBuilder(*this).Build(); }

// ---- the message popup ---------------------------------------------------------

std::string ShowMessagePopupTask::BuildText(const std::string& text, bool arabic)
{
    // Other languages get the text untouched, markers and line breaks included. For Arabic the
    // markers are cut out and then the line breaks at both ends; those inside the text stay.
    if (!arabic)
        return text;
    std::string out;
    const std::string marker = kLineBreakMarker;
    for (size_t at = 0; at < text.size();)
    {
        if (text.compare(at, marker.size(), marker) == 0)
        {
            // The whole marker is stepped over. Other bytes are copied one at a time, which keeps
            // multi-byte characters intact.
            at += marker.size();
            continue;
        }
        out += text[at++];
    }
    // A text of nothing but line breaks, or an empty one, has no first character, and substr would
    // throw on npos.
    const size_t first = out.find_first_not_of('\n');
    if (first == std::string::npos)
        return std::string();
    // Both ends belong to the result, hence the 1: for a line break, "ab" and a line break, first
    // is 1 and last is 2, and 2 characters are kept.
    return out.substr(first, out.find_last_not_of('\n') - first + 1);
}

OrvanEngine::Enumerator ShowMessagePopupTask::Execute()
{
    using namespace tutorial_tasks_detail;
    // The settings are copied because the step runs over many frames, and its end has to match the
    // choices its beginning was made with.
    const NullableText textKey = TextKey, detail = Detail;
    const MessageTextSource source = TextSource;
    const bool enableInput = EnableInput, keepHidden = KeepSideButtonsHidden, closeFirst = CloseMenusFirst;
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        co_return;
    const FloorState* floor = FloorInPlay();
    // The phase as the message begins, which decides at the end whether the side buttons return;
    // the floor may have moved on while the window was open. With no floor it is -1, which counts
    // as any phase but 1.
    const int32_t phaseAtStart = floor ? floor->phase : -1;
    // Asks for the active step on each call, as it may change or go between the yields of this
    // routine.
    const auto setForced = [](bool forced) {
        if (InputOverrideStep* step = ActiveStep())
            step->SetForced(forced);
    };
    // The forced input is let go while the ceremony window is on top and taken up again once it
    // has left.
    setForced(false);
    co_yield manager->WaitWhileTopMenu(kCeremonyWindow);
    setForced(true);
    GameplayInput* input = ServiceRegistry::get_Input().Get();
    // Remembered so that the end switches gameplay input off only if this step switched it on.
    const bool inputWasOn = input && input->get_Enabled();
    if (enableInput && input && !inputWasOn)
        input->set_Enabled(true);
    if (closeFirst)
        if (const auto closing = manager->CloseAllMenus())
            co_yield closing;
    if (Hud::HudController* hud = TaskHud())
    {
        hud->AnimateSideButtons(false);
        // The window is opened after the buttons have had time to slide away; without a HUD there
        // is nothing to wait for.
        GAME_FORWARD_ROUTINE(TutorialRoutines::Wait()(kSideButtonSeconds));
    }
    if (source != MessageTextSource::None)
        LogWarning("Tutorial: a message's text from the content catalogue is shown without its entry");
    const TextLocalizer* localizer = Core::ServiceRegistry::get_Localizer();
    const std::string text = BuildText(textKey ? LocalizedText::Get(*textKey) : std::string(), localizer && TextLocalizer::IsArabic(localizer->get_Language()));
    auto parameters = OrvanEngine::New<CharacterPreviewMenu::InputParameters>();
    parameters->Title = text;
    parameters->PrototypeName = detail ? *detail : std::string();
    Log("Tutorial: the message \"" + text + "\" opens window 8");
    if (const auto opening = manager->OpenMenu(kPopupWindow, 0, parameters, false, true, kOpenDelay))
        co_yield opening;
    // The window is still on its way in. The forced input is released again on each frame, since
    // other code may set it during the wait.
    while (manager->get_IsBusy())
    {
        setForced(false);
        co_yield nullptr;
    }
    // A target left by an earlier step would keep pointing the input away from the message.
    if (InputOverrideStep* step = ActiveStep())
        step->SetTarget(nullptr);
    // The message counts as closed once its window is no longer the top one, so another window
    // coming to the top ends this wait as well.
    while (manager->GetTopMenuId() == kPopupWindow)
    {
        setForced(false);
        co_yield nullptr;
    }
    setForced(true);
    if (Hud::HudController* hud = TaskHud())
        hud->RefreshAbilityButtons();
    // The HUD takes in what changed while the message was up, and then a short pause follows,
    // before the side buttons may come back.
    GAME_FORWARD_ROUTINE(OrvanEngine::Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<Hud::HudRefreshStepRoutine>()));
    GAME_RUN_TO_END(WaitSeconds::Create(kSettleSeconds));
    // A message begun in phase 1 leaves the buttons out of sight even if it was not told to keep
    // them hidden.
    if (!keepHidden && phaseAtStart != 1)
        if (Hud::HudController* hud = TaskHud())
        {
            hud->AnimateSideButtons(true);
            GAME_FORWARD_ROUTINE(TutorialRoutines::Wait()(kSideButtonSeconds));
        }
    // Mirrors the switch above: input that was on before the message stays on.
    if (enableInput && input && !inputWasOn)
        input->set_Enabled(false);
    setForced(false);
    Log("Tutorial: the message closed");
}

std::shared_ptr<MessagePayload> ShowMessagePopupTask::ToPayload() const
{
    return MessagePayloadBuilder(*this)
        .WithString(kTextKeyKey, TextKey)
        .WithString(kDetailKey, Detail)
        .WithEnum(kTextSourceKey, TextSource)
        .WithBool(kEnableInputKey, EnableInput)
        .WithBool(kKeepSideButtonsHiddenKey, KeepSideButtonsHidden)
        .WithBool(kCloseMenusFirstKey, CloseMenusFirst)
        .Build();
}

void ShowMessagePopupTask::FromPayload(const MessagePayload& payload)
{
    TextKey = payload.GetString(kTextKeyKey);
    Detail = payload.GetString(kDetailKey);
    TextSource = GetPayloadEnum<MessageTextSource>(payload, kTextSourceKey);
    EnableInput = payload.GetBool(kEnableInputKey);
    KeepSideButtonsHidden = payload.GetBool(kKeepSideButtonsHiddenKey);
    CloseMenusFirst = payload.GetBool(kCloseMenusFirstKey);
}

// ---- the target marker ---------------------------------------------------------

std::shared_ptr<Character> MarkTargetTask::FindTarget(const Battlefield& field, Character* hero)
{
    // Distances are measured from the hero, so without a living one there is no target.
    if (!hero || hero->IsDead)
        return nullptr;
    const OrvanEngine::Vector3 from = hero->GetPosition();
    std::shared_ptr<Character> best;
    float bestDistance = 0.0f;
    for (const CharacterRef& c : field.characters)
    {
        // A character without a mover is passed over even if it would be an eligible enemy.
        if (!c || !c->Mover || !Battlefield::IsEligibleEnemy(*hero, *c))
            continue;
        const OrvanEngine::Vector3 at = c->GetPosition();
        // Height is left out, and the squares are compared without a root, as the order is the
        // same: offsets (3, 4) give 25 and (0, 6) give 36, so the first is nearer.
        const float dx = at.x - from.x, dz = at.z - from.z;
        const float distance = dx * dx + dz * dz;
        // The first of equals stays.
        if (!best || distance < bestDistance)
        {
            best = c;
            bestDistance = distance;
        }
    }
    // A shared reference, so the caller can follow the target over frames even after the
    // battlefield has dropped it.
    return best;
}

namespace
{
// The marker goes back to its pool however the step ends, a stopped routine included.
struct MarkerLease
{
    OrvanEngine::Ref<TutorialRunner> runner;
    OrvanEngine::Ref<TutorialTargetMarker> marker;
    MarkerLease(OrvanEngine::Ref<TutorialRunner> r, OrvanEngine::Ref<TutorialTargetMarker> m) : runner(std::move(r)), marker(std::move(m)) {}
    // Not copyable: a second lease on the same marker would hand it back to the pool twice.
    MarkerLease(const MarkerLease&) = delete;
    MarkerLease& operator=(const MarkerLease&) = delete;
    ~MarkerLease()
    {
        // If the runner or the marker has been destroyed meanwhile, there is nothing left to hand
        // back.
        if (runner && marker)
            runner->GetMarkerPool(MarkTargetTask::kPrefabPath).Release(marker);
    }
};

std::string MarkerNumber(float v, int digits = 2)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(digits);
    out << v;
    return out.str();
}
} // namespace

OrvanEngine::Enumerator MarkTargetTask::Execute()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    Character* hero = model && model->get_Player() ? model->get_Player()->get_ActiveCharacter() : nullptr;
    TutorialRunner* runner = TutorialRunner::Current();
    const std::shared_ptr<Character> target = floor && floor->battlefield ? FindTarget(*floor->battlefield, hero) : nullptr;
    if (!target || !runner)
    {
        Log("Tutorial: no enemy to mark");
        co_return;
    }
    const std::string path = Material.value_or(std::string());
    // The material is loaded before a marker is taken, so a missing one ends the step without
    // touching the pool.
    const OrvanEngine::Ref<OrvanEngine::Material> material = path.empty() ? nullptr : OrvanEngine::Resources::Load<OrvanEngine::Material>(path);
    if (!material)
    {
        LogWarning("Tutorial: no marker material '" + path + "'");
        co_return;
    }
    // Held by the coroutine's frame until the step ends. Returns that come after this line need no
    // clean-up of their own.
    const MarkerLease lease(OrvanEngine::RefTo(runner), runner->GetMarkerPool(kPrefabPath).Get());
    lease.marker->get_gameObject()->SetActive(true);
    // The shared reference is handed over, not a bare pointer, so the target exists for as long as
    // this routine follows it.
    lease.marker->Setup(target, Value, material);
    // Not finite or out of range: the longest hold.
    const float seconds = Seconds > 0.0f && Seconds <= kMaxSeconds ? Seconds : kMaxSeconds;
    Log("Tutorial: a marker follows " + target->PrototypeName + " for " + MarkerNumber(seconds) + " s");
    float held = 0.0f, gameTime = 0.0f;
    // Three things end the hold: the time, the target's death, and the marker itself being
    // destroyed.
    while (held < seconds && !target->IsDead && lease.marker)
    {
        co_yield nullptr;
        // The hold runs on unscaled time, so a slowed or paused game does not stretch it. Game
        // time is added up beside it just for the log line below.
        held += OrvanEngine::Time::get_unscaledDeltaTime();
        gameTime += OrvanEngine::Time::get_deltaTime();
    }
    // The log below reads the marker's position, which a destroyed marker no longer has.
    if (!lease.marker)
        co_return;
    const OrvanEngine::Vector3 at = lease.marker->get_CachedTransform()->get_position();
    const OrvanEngine::Vector3 on = target->GetPosition();
    Log("Tutorial: the marker turned " + MarkerNumber(lease.marker->get_CachedTransform()->get_eulerAngles().y) + " degrees in " + MarkerNumber(gameTime, 3) +
        " s of game time, at (" + MarkerNumber(at.x) + ", " + MarkerNumber(at.z) + ") on " + target->PrototypeName + " at (" + MarkerNumber(on.x) + ", " +
        MarkerNumber(on.z) + ")" + (target->IsDead ? ", which fell" : ""));
}

std::shared_ptr<MessagePayload> MarkTargetTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithString(kMaterialKey, Material).WithFloat(kSecondsKey, Seconds).WithInt(kValueKey, Value).Build();
}

void MarkTargetTask::FromPayload(const MessagePayload& payload)
{
    Material = payload.GetString(kMaterialKey);
    Seconds = payload.GetFloat(kSecondsKey);
    Value = payload.GetInt(kValueKey);
}

namespace
{
// The model of the active hero or of its nearest living enemy on the floor, through the scene's views.
OrvanEngine::Ref<OrvanEngine::ScriptObject> ResolveAnimatedTarget(AnimatedTargetKind kind)
{
    IGameModel* model = ServiceRegistry::get_Game();
    Character* hero = model && model->get_Player() ? model->get_Player()->get_ActiveCharacter() : nullptr;
    const Character* character = nullptr;
    // Owns the enemy while the bare pointer is in use; the search returns a shared reference that
    // would otherwise end with its block.
    std::shared_ptr<Character> enemy;
    if (kind == AnimatedTargetKind::ActiveHero)
        character = hero;
    else if (kind == AnimatedTargetKind::NearestEnemy)
    {
        FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        enemy = floor && floor->battlefield ? MarkTargetTask::FindTarget(*floor->battlefield, hero) : nullptr;
        character = enemy.get();
    }
    // A kind that is neither of the two leaves character empty, and a character without a view
    // gives nothing either, so the caller has to be ready for none.
    const OrvanEngine::Ref<CharacterView> view = character ? SceneViewManager::FindView(character) : nullptr;
    const OrvanEngine::Ref<Hud::CombatFeedbackView> animators = view ? view->get_gameObject()->GetComponent<Hud::CombatFeedbackView>() : nullptr;
    return animators ? OrvanEngine::Ref<OrvanEngine::ScriptObject>(animators.Get()) : nullptr;
}
} // namespace

OrvanEngine::Enumerator SetPlayerSlotEntryTask::Execute()
{
    Player& player = Deref(TutorialPlayerRecord());
    std::vector<DealEntryRef>& slots = player.deals.entries;
    if (Slot < 0 || static_cast<size_t>(Slot) >= slots.size())
    {
        LogWarning("Tutorial: there is no offer slot " + std::to_string(Slot) + " among the player's " + std::to_string(slots.size()) +
                   "; the step is skipped");
        co_return;
    }
    // The new entry is made and checked before the slot is touched, so an unknown deal leaves the
    // player's old offer in place.
    auto entry = std::make_shared<DealEntry>(Key.value_or(""), 0);
    if (!entry->GetDefinition())
    {
        LogWarning("Tutorial: no deal is called \"" + Key.value_or("") + "\"; the step is skipped");
        co_return;
    }
    slots[static_cast<size_t>(Slot)] = std::move(entry);
    // Reset along with the slot and before the event, so listeners see the new entry and the new
    // counter together.
    player.deals.refreshCounter = 0;
    Log("Tutorial: offer slot " + std::to_string(Slot) + " holds " + *Key);
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseRotatingSlotsRefreshed(&player);
}
std::shared_ptr<MessagePayload> SetPlayerSlotEntryTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithString(kKeyKey, Key).WithInt(kSlotKey, Slot).Build();
}
void SetPlayerSlotEntryTask::FromPayload(const MessagePayload& payload)
{
    Key = payload.GetString(kKeyKey);
    Slot = payload.GetInt(kSlotKey);
}

OrvanEngine::Enumerator ShowOfferTask::Execute()
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<CanvasMenuBase> window = manager ? manager->GetMenu(BundleOfferMenu::kWindow) : nullptr;
    // The window may exist while it shows something else; what counts is that its current content
    // is the offers screen.
    const OrvanEngine::Ref<BundleOfferMenu> offers = window ? window->CurrentContent().As<BundleOfferMenu>() : nullptr;
    if (!offers)
    {
        LogWarning("Tutorial: the offers screen is not open to show an offer in; the step is skipped");
        co_return;
    }
    if (!std::isfinite(Amount))
    {
        LogWarning("Tutorial: an offer's amount is not a number; the step is skipped");
        co_return;
    }
    // The record is filled completely before it is handed over, and the screen's answer tells
    // whether it has a cell at Index.
    auto record = OrvanEngine::New<ShownOffer>();
    record->Kind = Kind;
    record->Label = {kLabelKey, Text ? LocalizedText::Get(*Text) : std::string()};
    record->Free = Display == OfferDisplay::Free;
    record->Amount = static_cast<double>(Amount);
    record->Title = TextUtils::ToUpper(LocalizedText::Get(TitleKey.value_or("")));
    if (!offers->ShowOffer(Index, record))
        LogWarning("Tutorial: the offers screen has no offer cell " + std::to_string(Index) + "; the step is skipped");
}
std::shared_ptr<MessagePayload> ShowOfferTask::ToPayload() const
{
    return MessagePayloadBuilder(*this)
        .WithInt(kIndexKey, Index)
        .WithEnum(kKindKey, Kind)
        .WithEnum(kDisplayKey, Display)
        .WithFloat(kAmountKey, Amount)
        .WithString(kTextKey, Text)
        .WithString(kTitleKey, TitleKey)
        .Build();
}
void ShowOfferTask::FromPayload(const MessagePayload& payload)
{
    Index = payload.GetInt(kIndexKey);
    Kind = GetPayloadEnum<CurrencyKind>(payload, kKindKey);
    Display = GetPayloadEnum<OfferDisplay>(payload, kDisplayKey);
    Amount = payload.GetFloat(kAmountKey);
    Text = payload.GetString(kTextKey);
    TitleKey = payload.GetString(kTitleKey);
}

OrvanEngine::Enumerator CharacterActionTask::Execute()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    const std::vector<CharacterRef>* list = floor && floor->battlefield ? &floor->battlefield->characters : nullptr;
    const std::string named = "character " + std::to_string(CharacterIndex);
    // The index is a place in the battlefield's character list, counted from 0 and covering both
    // sides.
    if (!list || CharacterIndex < 0 || static_cast<size_t>(CharacterIndex) >= list->size())
    {
        LogWarning("Tutorial: there is no " + named + " on the floor in play; the step is skipped");
        co_return;
    }
    // Copied, so the character stays alive through the rest of the step even if the list changes.
    const CharacterRef user = (*list)[static_cast<size_t>(CharacterIndex)];
    const OrvanEngine::Ref<CombatService> combat = ServiceRegistry::get_CombatService();
    if (!user || user->IsDead || !combat)
    {
        LogWarning("Tutorial: " + named + " is out of the fight; the step is skipped");
        co_return;
    }
    // Two separate tests: the ability has to be defined at all, and this character has to hold it.
    if (!AbilityDefinitions::Find(Value) || !user->HasAbilityId(Value))
    {
        LogWarning("Tutorial: " + named + " (" + user->PrototypeName + ") has no ability " + std::to_string(Value) + "; the step is skipped");
        co_return;
    }
    Log("Tutorial: " + named + " (" + user->PrototypeName + ") is asked to use ability " + std::to_string(Value));
    // The action is asked for and not waited on; a routine that depends on its outcome needs a
    // waiting step after this one.
    combat->StartAction(*user, Value, nullptr, -1.0f);
}
std::shared_ptr<MessagePayload> CharacterActionTask::ToPayload() const
{
    return MessagePayloadBuilder(*this).WithInt(kCharacterKey, CharacterIndex).WithInt(kValueKey, Value).Build();
}
void CharacterActionTask::FromPayload(const MessagePayload& payload)
{
    CharacterIndex = payload.GetInt(kCharacterKey);
    Value = payload.GetInt(kValueKey);
}

// Activates a choice only if it is the one already selected; it does not change the selection. The
// result tells whether something was activated.
bool ActivateMenuSelectionTask::ActivateIn(const OrvanEngine::Ref<CanvasMenuBase>& top, UnlockId selection)
{
    if (!top)
    {
        Log("Tutorial: no menu is on top to activate a choice in");
        return false;
    }
    const OrvanEngine::Ref<MenuBase> content = top->CurrentContent();
    const std::string named = "menu " + std::to_string(top->MenuId()) + (content ? " content " + std::to_string(content->MenuId()) : std::string());
    // Where the window has content, that content is the one asked for choices. The window itself
    // is tried only when it has none.
    auto* menu = content ? dynamic_cast<ISelectionMenu*>(content.Get()) : dynamic_cast<ISelectionMenu*>(top.Get());
    // A menu without choices is a mistake in the routine and raises, unlike a missing menu or
    // another choice, which are just logged.
    if (!menu)
        ThrowInvalidCast("Specified cast is not valid: " + named + " has no choices");
    const int32_t chosen = menu->CurrentSelectionId();
    // An id of 0 stands for nothing chosen. Without the second test, a step asking for 0 would
    // match a menu with no choice and activate it.
    if (chosen != static_cast<int32_t>(selection) || chosen == 0)
    {
        Log("Tutorial: " + named + " has " + (chosen ? "choice " + std::to_string(chosen) : std::string("nothing")) + " chosen, not " +
            std::to_string(static_cast<int32_t>(selection)) + "; nothing is activated");
        return false;
    }
    Log("Tutorial: choice " + std::to_string(chosen) + " of " + named + " is activated");
    menu->ActivateSelection();
    return true;
}
OrvanEngine::Enumerator ActivateMenuSelectionTask::Execute()
{
    const OrvanEngine::Ref<MenuManager> manager = Ui::ServiceRegistry::get_MenuManager();
    // Whether a choice was activated is not used here: the step ends the same way in both cases.
    ActivateIn(manager ? manager->GetTopMenu() : nullptr, Selection);
    co_return;
}
std::shared_ptr<MessagePayload> ActivateMenuSelectionTask::ToPayload() const { return MessagePayloadBuilder(*this).WithEnum(kSelectionKey, Selection).Build(); }
void ActivateMenuSelectionTask::FromPayload(const MessagePayload& payload) { Selection = GetPayloadEnum<UnlockId>(payload, kSelectionKey); }

bool UpgradeAffordableTask::CanAffordLowestEquipped()
{
    const std::shared_ptr<ItemStack> lowest = UiQueries::GetLowestEquippedItem();
    const bool affordable = UiQueries::CanAffordUpgrade(lowest);
    // The logged level is the item's own plus its bonus count, so level 12 with 3 more reads as
    // 15.
    Log("Tutorial: the lowest worn item " + (lowest ? lowest->ItemId + " at level " + std::to_string(lowest->ItemLevel + lowest->BonusCount) : std::string("(none)")) +
        (affordable ? " can be upgraded now" : " cannot be upgraded now; the step ends"));
    return affordable;
}

void RegisterTutorialRoutineMessages()
{
    // Gives the animator step its way to find a character's model, through the scene's views and
    // the same nearest-enemy search the target marker uses.
    AnimatorStateStep::TargetResolver() = ResolveAnimatedTarget;
// Applied to each entry of the type list, so a new message type is registered here by adding it to
// that list with its name.
#define GAME_TUTORIAL_ROUTINE_REGISTER(Class, Name) MessageFactory::Register<Class>(Name);
    GAME_TUTORIAL_ROUTINE_MESSAGE_TYPES(GAME_TUTORIAL_ROUTINE_REGISTER)
#undef GAME_TUTORIAL_ROUTINE_REGISTER
}
} // namespace Game
