/*
 * Carries a floor from the game's start through its opening steps, a defeat, a revive or restart,
 * a clear and the move to the next floor. Decisions sit in plain functions that turn facts into a
 * choice; the routines are coroutines that gather the facts, wait and act. They change the game by
 * handing operations to the coroutine service, yielding on one when the next step has to follow
 * it, and pass control on through TutorialRunner. Because menus, HUD and model can change during a
 * wait, they are generally looked up again afterwards. The revive ledger, wait factory and start
 * settings are shared function statics.
 */
#include "Game/Tutorials/FloorRoutines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <cmath>
#include <memory>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Screens/Widgets/MaterialFader.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Screens/Widgets/CameraFovAnimator.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Base/Json.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/MainScreen/FloorCompletionSequence.h"
#include "Game/Hud/MainScreen/LevelProgressBar.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::TutorialRoutines
{
namespace tutorial_routine_detail
{
void RoutineLog(const std::string& text) { Log(std::string(TutorialRunner::kLogPrefix) + text); }

GameModel& RoutineModel() { return Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())); }

ICoroutineService& RoutineCoroutines() { return Deref(ServiceRegistry::get_Coroutines()); }

// The phase handed on without waiting, unless the floor has moved past the phase the step answered
// (a console line or another routine set it meanwhile).
void SetPhaseIfStill(FloorState* floor, FloorPhase answered, FloorPhase next)
{
    // The null test comes first, and floor->phase is read after the pointer has matched the
    // current floor. Callers take their floor before waiting and keep a shared reference, so a
    // reload during the wait shows up as a different pointer and the stale phase change is
    // dropped.
    GameModel& model = RoutineModel();
    if (!floor || model.currentFloor.get() != floor || floor->phase != static_cast<int32_t>(answered))
    {
        RoutineLog(std::string("phase ") + std::to_string(static_cast<int32_t>(next)) + " not set: the floor moved on");
        return;
    }
    RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(next, 0.0f), 0.0f);
}

Hud::HudController* RoutineHud() { return dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get()); }

// Writes to the tutorial's own override slot on the input controller. It is separate from
// SetGameplayInputLocked, which switches the gameplay input service: the transition uses this one,
// while defeat, revive and restart use the other.
void SetTutorialInput(int32_t value)
{
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        input->SetInputOverride(kTutorialInputSlot, value);
}

void SetGameplayInputLocked(bool locked)
{
    if (const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input())
        input->set_Enabled(!locked);
}

OrvanEngine::Ref<MenuManager> RoutineMenus() { return Ui::ServiceRegistry::get_MenuManager(); }

// A missing manager counts as not busy, so loops that wait on this cannot hang for want of one.
bool MenusBusy()
{
    const OrvanEngine::Ref<MenuManager> manager = RoutineMenus();
    return manager && manager->get_IsBusy();
}

// Checks the index against the party before asking for the hero: index 2 in a party of two, or a
// negative index, gives null.
Character* ActiveHeroOf(const Player& player)
{
    return player.activeCharacterIndex >= 0 && player.activeCharacterIndex < static_cast<int32_t>(player.characters.size()) ? player.get_ActiveCharacter()
                                                                                                                           : nullptr;
}

// Null when the floor has no definition or has one of another type, so callers must test the
// result or require it.
const FloorDefinition* DefinitionOf(const FloorState& floor) { return dynamic_cast<const FloorDefinition*>(floor.definition.get()); }

// The floor left (its state dropped), the player saved, the floor entered anew; the entry sets phase 1.
OrvanEngine::Enumerator ReloadFloor(std::shared_ptr<FloorState> floor, std::string key, int32_t number, FloorLoadProgressHandler progress)
{
    // The parameters are taken by value so that they live in the coroutine's frame across the
    // yields. Leaving is waited for before the save, and the save is made before the new entry
    // starts.
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<ObjectKindArgs>(floor, 0), 0.0f);
    // Drops this routine's own reference, so the old state is not kept alive by it while the new
    // floor loads. Callers move their pointer in for the same reason and must not use it
    // afterwards.
    floor.reset();
    if (Player* player = RoutineModel().get_Player())
        SaveOps::Save(player);
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<EnterFloorOperation>(key, number, false, std::move(progress)), 0.0f);
}
} // namespace tutorial_routine_detail

// Hands out the one shared factory by reference, so assigning another function to it changes the
// length of every later wait made through Wait(). It is created on the first call.
WaitFactory& Wait()
{
    static WaitFactory wait = [](float seconds) { return WaitSeconds::Create(seconds); };
    return wait;
}

TransitionTarget ChooseTransitionTarget(const FloorState& current, int32_t nextFloorNumber)
{
    TransitionTarget target;
    // A standard floor leads to floor 1 whatever the next number is. Otherwise numbers below 1 are
    // raised to 1.
    target.floorNumber = FloorState::IsStandardFloor(current) ? 1 : std::max(nextFloorNumber, 1);
    const FloorDefinition* here = tutorial_routine_detail::DefinitionOf(current);
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    // Caps the number at the table's size, so the last floor leads to itself: next floor 12 in a
    // table of 10 becomes 10. Together with the lower bound this keeps the index floorNumber - 1
    // inside the list below.
    if (levels && !levels->get_Floors().empty())
        target.floorNumber = std::min(target.floorNumber, static_cast<int32_t>(levels->get_Floors().size()));
    // Without a current definition or a filled table the areas cannot be compared, so areaChange
    // and both names keep their defaults. The transition then uses the fields as they stand.
    if (here && levels && !levels->get_Floors().empty())
    {
        const FloorDefinitionRef& next = levels->get_Floors()[static_cast<size_t>(target.floorNumber - 1)];
        target.areaChange = next && next->BlockSetId != here->BlockSetId;
        target.fromArea = EnumText(here->BlockSetId);
        if (next)
            target.toArea = EnumText(next->BlockSetId);
    }
    return target;
}

// Completion is for a numbered floor outside a mode run whose number lies above the floor index
// the runner recorded at the start. With a start index of 4, floor 5 gives Completion, while floor
// 4 gives Transition, as a floor that was reached before.
FloorEnd ChooseFloorEnd(const FloorState& floor, int32_t floorIndexAtStart)
{
    const FloorDefinition* definition = tutorial_routine_detail::DefinitionOf(floor);
    if (!definition || definition->Kind != FloorKind::Numbered || floor.modeRun)
        return FloorEnd::Transition;
    return floor.floorNumber >= 1 && floor.floorNumber > floorIndexAtStart ? FloorEnd::Completion : FloorEnd::Transition;
}

namespace
{
void HideLoadingView()
{
    if (Core::IAppBootstrap* app = Core::ServiceRegistry::get_AppBootstrap())
        app->HideLoadingView();
}
} // namespace

OrvanEngine::Enumerator FloorCameraStep::Run()
{
    using namespace tutorial_routine_detail;
    // Taken before the wait, so that SetPhaseIfStill can tell whether this same floor is still
    // current afterwards.
    const std::shared_ptr<FloorState> floor = RoutineModel().currentFloor;
    HideLoadingView();
    if (auto* curtain = dynamic_cast<MaterialFader*>(Ui::ServiceRegistry::get_ScreenFader()))
        curtain->Reveal(0.0f);
    // The floor comes out of the dark: the overlay of a restart or transition goes.
    if (Hud::HudController* hud = RoutineHud())
        hud->SetScreenOverlay(false, nullptr, 0.3f);
    GAME_RUN_TO_END(Wait()(0.3f));
    co_yield nullptr;
    SetPhaseIfStill(floor.get(), FloorPhase::Start, FloorPhase::Intro);
}

OrvanEngine::Enumerator FloorHudStep::Run()
{
    using namespace tutorial_routine_detail;
    const std::shared_ptr<FloorState> floor = RoutineModel().currentFloor;
    TutorialRunner* runner = TutorialRunner::Current();
    // After a defeat the floor goes straight back into its fight.
    if (!(runner && runner->get_AfterDefeat()))
        for (MainScreenController* main = MainScreenController::Current(); main && (main->get_IsEntering() || main->get_IsFlowRunning());
             main = MainScreenController::Current())
            co_yield nullptr;
    SetPhaseIfStill(floor.get(), FloorPhase::Intro, FloorPhase::Fight);
}

// The order matters: an unused bonus revive wins over the popup. A boss fight with the bonus spent
// gives the popup in a mode run on any floor, or elsewhere from kReviveOfferFloor on. A defeat
// outside a boss fight ends in the countdown, even with a bonus in hand.
DefeatOutcome ChooseDefeatOutcome(const DefeatFacts& facts)
{
    if (facts.bossFight && !facts.reviveUsed && facts.reviveBonus > 0)
        return DefeatOutcome::BonusRevive;
    if (facts.bossFight && (facts.modeRun || facts.floorNumber >= kReviveOfferFloor))
        return DefeatOutcome::RevivePopup;
    return DefeatOutcome::Countdown;
}

// The second variant flag alone marks the boss; an enemy that carries the third as well does not
// count.
bool IsFloorBoss(const Character& character) { return character.IsEnemy && character.EnemyVariant2 && !character.EnemyVariant3; }

// Gives a unit vector on the ground plane, with height ignored. From (0, 0) to (3, 4) in x and z
// the length is 5 and the result is (0.6, 0, 0.8).
OrvanEngine::Vector3 KnockBackDirection(OrvanEngine::Vector3 from, OrvanEngine::Vector3 to)
{
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Written as a negated comparison so that NaN is caught too. Two characters on the same spot,
    // or a length that overflows, give no push instead of a division that spreads NaN or infinity.
    if (!(length > 0.0f) || !std::isfinite(length))
        return OrvanEngine::Vector3(0, 0, 0);
    return OrvanEngine::Vector3(dx / length, 0, dz / length);
}

// One ledger serves the floor in play and starts afresh when a different floor state asks for it.
// The owner is a weak reference, so the ledger does not keep a left floor alive. Since a reload
// makes a new state, a restarted floor begins with no revives counted. The returned reference is
// to the shared object: asking for another floor clears what an earlier caller still refers to.
ReviveLedger& ReviveLedgerFor(const std::shared_ptr<FloorState>& floor)
{
    static std::weak_ptr<FloorState> owner;
    static ReviveLedger ledger;
    if (owner.expired() || owner.lock() != floor)
    {
        owner = floor;
        ledger = ReviveLedger();
    }
    return ledger;
}

// Grows by one step for each revive counted in the ledger: the first costs the base, the third the
// base plus two steps. A negative count is treated as zero.
int32_t RevivePrice(const ReviveLedger& ledger) { return kRevivePriceBase + kRevivePriceStep * std::max(ledger.revivesUsed, 0); }

ReviveCharge ChargeRevive(Player& player, Character& hero, ReviveLedger& ledger)
{
    ReviveCharge charge;
    // A token is spent before any currency, and then the price stays at its default in the result.
    if (CharacterOps::GetValue(hero, kReviveTokenCounter) > 0)
    {
        charge.token = true;
        CharacterOps::AddValue(&hero, kReviveTokenCounter, -1);
    }
    else
    {
        charge.price = RevivePrice(ledger);
        const auto gems = static_cast<CurrencyKind>(kReviveCurrency);
        // A shortfall is flagged in the result and logged, but does not end the call: the charge
        // below is still passed on.
        if (charge.price > player.GetCurrency(gems))
        {
            charge.shortOfCurrency = true;
            LogWarning(std::string(TutorialRunner::kLogPrefix) + "the revive costs " + std::to_string(charge.price) + " gems, more than the player holds");
        }
        CurrencyOps::Add(&player, gems, 0, kReviveSource, {}, -static_cast<double>(charge.price));
    }
    // Counts token revives too, so a revive paid with a token raises the price of the next one. It
    // comes after RevivePrice has been read, so the current revive is charged at the old count.
    ++ledger.revivesUsed;
    return charge;
}

OrvanEngine::Enumerator ReviveRoutine::Run(int32_t mode, float strength)
{
    using namespace tutorial_routine_detail;
    const std::shared_ptr<FloorState> floor = RoutineModel().currentFloor;
    // The routine needs a floor, a player and a valid active hero; these are required up front,
    // before anything is charged.
    Deref(floor.get());
    Player& player = Deref(RoutineModel().get_Player());
    // Held by its own reference: the party list may change while the routine waits.
    Deref(ActiveHeroOf(player));
    const CharacterRef heroRef = player.characters[static_cast<size_t>(player.activeCharacterIndex)];
    Character& hero = Deref(heroRef.get());
    // Mode 0 is the paid revive. Other modes are free and leave the ledger's count alone, so
    // DefeatRoutine's bonus revive, started with mode 1, does not raise the price.
    if (mode == 0)
    {
        const ReviveCharge charge = ChargeRevive(player, hero, ReviveLedgerFor(floor));
        RoutineLog(charge.token ? std::string("the revive takes a token") : "the revive costs " + std::to_string(charge.price) + " gems");
    }
    else
        RoutineLog("the revive is free");
    // A copy, because the model's list may change while the loop yields, and the references in it
    // keep the members alive meanwhile.
    const std::vector<CharacterRef> party = RoutineModel().characters;
    for (const CharacterRef& member : party)
        if (member && (member->IsDead || member->Health <= 0))
        {
            // One member is revived per frame. Health at or below zero counts as fallen even if
            // the dead flag is not set.
            CharacterOps::Revive(member.get(), strength);
            co_yield nullptr;
        }
    // The enemies close by are pushed away from the hero it stands up among.
    if (floor->battlefield)
    {
        const OrvanEngine::Vector3 at = hero.GetPosition();
        // Copied before the hits are handed out, so a hit that changes the battlefield's list
        // cannot disturb the loop.
        const std::vector<CharacterRef> standing = floor->battlefield->characters;
        for (const CharacterRef& enemy : standing)
        {
            if (!enemy || !enemy->IsEnemy || enemy->IsDead)
                continue;
            const OrvanEngine::Vector3 there = enemy->GetPosition();
            const float dx = there.x - at.x, dz = there.z - at.z;
            // Compares squared distances on the ground plane, which avoids a square root; an enemy
            // exactly on the radius is still pushed.
            if (dx * dx + dz * dz > kReviveKnockRadius * kReviveKnockRadius)
                continue;
            const OrvanEngine::Vector3 push = KnockBackDirection(at, there);
            // The direction is scaled by the force on x and z, with no upward part. An enemy
            // standing exactly on the hero gets a zero push. The hits are not waited for.
            RoutineCoroutines().RunDelayed(std::make_shared<HitRecord>(enemy, nullptr, push.x * kReviveKnockForce, 0.0f, push.z * kReviveKnockForce), 0.0f);
        }
    }
    // The battlefield's end state is put back before the Fight phase is requested below, so the
    // fight resumes on a field that is no longer marked as finished.
    if (floor->battlefield)
    {
        floor->battlefield->finished = 0;
        floor->battlefield->outcome = 1;
    }
    GAME_RUN_TO_END(Wait()(0.333f));
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Fight, 0.0f), 0.0f);
    if (Hud::HudController* hud = RoutineHud())
        hud->AnimateSideButtons(true);
    // Undoes the lock that DefeatRoutine set. It comes after the phase change has been waited for,
    // so the player gets control back once the fight is on.
    SetGameplayInputLocked(false);
    RoutineLog("floor " + std::to_string(floor->floorNumber) + " goes on after the revive");
}

OrvanEngine::Enumerator DefeatCountdown::Run(std::function<void(int32_t number)> tick)
{
    // The tick comes before its one-second wait, so each number stands for a full second. Zero is
    // not announced, and the routine ends a second after 1. The function must be callable, since
    // it is invoked without a check.
    for (int32_t n = kCountdownFrom; n > 0; --n)
    {
        tick(n);
        GAME_RUN_TO_END(Wait()(1.0f));
    }
}

OrvanEngine::Enumerator DefeatRoutine::Run()
{
    using namespace tutorial_routine_detail;
    const std::shared_ptr<FloorState> floor = RoutineModel().currentFloor;
    RoutineLog("floor " + std::to_string(floor ? floor->floorNumber : 0) + " is lost");
    // Not waited for: the pause is requested and the input lock, camera zoom and HUD change follow
    // at once.
    RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Pause, 0.0f), 0.0f);
    // This routine does not lift the lock on any path. ReviveRoutine and FloorRestartRoutine
    // release it when they finish.
    SetGameplayInputLocked(true);
    if (SceneViewManager* views = SceneViewManager::Current())
        if (const OrvanEngine::Ref<SceneCamera> camera = views->get_SceneCamera())
            if (const OrvanEngine::Ref<CameraFovAnimator> zoom = camera->get_FovAnimator())
                zoom->AnimateTo(kDefeatFov, kDefeatFovSeconds, 0.0f);
    if (Hud::HudController* hud = RoutineHud())
        hud->AnimateSideButtons(false);
    GAME_RUN_TO_END(Wait()(1.0f));
    // Holds the outcome back until the menus are idle, so a popup or revive does not start on top
    // of a window still moving.
    while (MenusBusy())
        co_yield nullptr;
    // Read after the waits, as the player or the party may have changed since the defeat.
    Player* player = RoutineModel().get_Player();
    Character* hero = player ? ActiveHeroOf(*player) : nullptr;
    DefeatFacts facts;
    // Without a floor or a hero the facts fall back to false and 0, which leads to the countdown.
    facts.bossFight = floor && ReviveLedgerFor(floor).bossFight;
    facts.reviveUsed = floor && ReviveLedgerFor(floor).bonusUsed;
    facts.reviveBonus = hero ? hero->GetTotalBonus(kReviveBonusKind) : 0;
    facts.modeRun = floor && floor->modeRun;
    facts.floorNumber = floor ? floor->floorNumber : 0;
    const DefeatOutcome outcome = ChooseDefeatOutcome(facts);
    if (outcome == DefeatOutcome::BonusRevive)
    {
        // Marked before the revive starts, so a second defeat on the same floor state cannot take
        // the free revive again. The floor and hero are certain here: this outcome requires a boss
        // fight, which needs a floor, and a positive bonus, which needs a hero.
        ReviveLedgerFor(floor).bonusUsed = true;
        const std::string revived = ToUpperInvariant(LocalizedText::Get(kReviveCaptionKey));
        if (Hud::HudController* hud = RoutineHud())
            hud->ShowCombatText(revived, OrvanEngine::Color(1, 1, 1, 1), 48, hero->GetPosition());
        RoutineLog("the hero's revive bonus " + std::to_string(facts.reviveBonus) + " brings the party back");
        Deref(TutorialRunner::Current()).StartRevive(1, kReviveStrength);
        co_return;
    }
    if (outcome == DefeatOutcome::RevivePopup)
    {
        // The popup path stops here: the routine ends once the menu is requested, and whatever
        // follows is started from elsewhere.
        GAME_RUN_TO_END(Wait()(2.0f));
        RoutineLog("the revive popup is offered");
        if (const OrvanEngine::Ref<MenuManager> manager = RoutineMenus())
            manager->OpenMenuWhenFree(kRevivePopupWindow, kRevivePopupContent, nullptr);
        co_return;
    }
    TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current();
    const std::string caption = ToUpperInvariant(LocalizedText::Get(kDefeatCaptionKey));
    if (overlay)
    {
        overlay->SetCaption(caption);
        overlay->CaptionGroup->FadeIn(2.0f, 0.0f);
    }
    RoutineLog("the defeat caption shows \"" + caption + "\"");
    GAME_RUN_TO_END(Wait()(2.0f));
    if (overlay)
    {
        overlay->SetCountdown(std::to_string(kCountdownFrom));
        overlay->CountdownGroup->FadeIn(2.0f, 0.0f);
    }
    // The callback looks the overlay up on every tick instead of capturing it, since it may
    // disappear during the countdown.
    GAME_RUN_TO_END(DefeatCountdown::Run([](int32_t n) {
        ScreenSounds::PlayFromGroup(kCountdownSoundGroup, 0);
        if (TutorialScreenOverlay* shown = TutorialScreenOverlay::Current())
            shown->SetCountdown(std::to_string(n));
        RoutineLog("countdown " + std::to_string(n));
    }));
    // Fetched again because seconds have passed. The text is cleared first, then both groups fade,
    // so the last number is gone at once.
    if ((overlay = TutorialScreenOverlay::Current()) != nullptr)
    {
        overlay->SetCountdown("");
        overlay->CaptionGroup->FadeOut(0.125f, 0.0f);
        overlay->CountdownGroup->FadeOut(0.125f, 0.0f);
    }
    Deref(TutorialRunner::Current()).StartFloorRestart();
}

OrvanEngine::Enumerator FloorRestartRoutine::Run()
{
    using namespace tutorial_routine_detail;
    std::shared_ptr<FloorState> floor = RoutineModel().currentFloor;
    Deref(floor.get());
    Player& player = Deref(RoutineModel().get_Player());
    // Noted before the streak is ended, because the choice of floor below depends on whether one
    // was running.
    const bool challenge = player.streak.active;
    StreakOps::End(&player);
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
        if (const auto fade = overlay->SetOverlay(true, 0.5f))
            co_yield fade;
    // These defaults restart the same floor; only the streak branch can replace them. They are
    // copied out now because the floor reference is given away later.
    std::string key = Deref(DefinitionOf(*floor)).levelKey;
    int32_t number = floor->floorNumber;
    const DungeonLevelRegistry& levels = Deref(ServiceRegistry::get_DungeonLevels());
    if (challenge)
    {
        // A lost streak moves the player back: to its start floor once it is spent, else two floors.
        co_yield RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Return, 0.0f), 0.0f);
        // Indices are one below floor numbers. With floors left and index 6 the result is 4, so
        // floor 5 is entered; index 1 would give -1 and is raised to 0, floor 1. With none left
        // and a start floor of 4, the index is 3.
        const int32_t index = std::max(player.streak.floorsLeft <= 0 ? player.streak.startFloorNumber - 1 : player.GetFloorIndex(true) - 2, 0);
        player.SetFloorIndex(index, true);
        // The inner maximum keeps the clamp's upper bound at 1 or more even for an empty table, as
        // std::clamp needs its bounds in order.
        const int32_t target = std::clamp(index + 1, 1, std::max(static_cast<int32_t>(levels.get_Floors().size()), 1));
        const std::string targetKey = levels.KeyOfFloor(target);
        const FloorDefinitionRef targetDefinition = levels.Get(targetKey);
        // A restart stays within one area, as it shows no loading window. If the target lies in
        // another area, the index already set is put back to this floor's, so saved progress and
        // the floor entered agree: floor 7 restores index 6.
        if (targetDefinition && targetDefinition->BlockSetId != Deref(DefinitionOf(*floor)).BlockSetId)
        {
            LogError(std::string(TutorialRunner::kLogPrefix) + "the restart of floor " + std::to_string(number) + " would enter floor " + std::to_string(target) +
                     " of another area; floor " + std::to_string(number) + " restarts");
            player.SetFloorIndex(number - 1, true);
        }
        else
        {
            key = targetKey;
            number = target;
        }
    }
    // The fallen party stands again at full health before the floor is entered anew.
    for (const std::vector<CharacterRef>* list : {&RoutineModel().characters, &player.characters})
    {
        const std::vector<CharacterRef> party = *list;
        for (const CharacterRef& member : party)
            if (member && (member->IsDead || member->Health <= 0))
                CharacterOps::Revive(member.get(), 1.0f);
    }
    RoutineLog("floor " + std::to_string(number) + " restarts behind the overlay");
    // The floor is empty after the move, so everything from here on uses the key and number taken
    // earlier.
    GAME_RUN_TO_END(ReloadFloor(std::move(floor), key, number, nullptr));
    SetGameplayInputLocked(false);
    if (Hud::HudController* hud = RoutineHud())
        hud->AnimateSideButtons(true);
    RoutineLog("floor " + std::to_string(number) + " restarted");
}

RewardDisplaySequence::RewardDisplaySequence(std::shared_ptr<const FloorClearResult> reward, int32_t floorNumber, int32_t mode,
                                             OrvanEngine::Vector3 origin)
    : m_reward(std::move(reward)), m_floorNumber(floorNumber), m_mode(mode), m_origin(origin)
{
}

// Maps what a floor clear holds to the planner's input. The gems, item list and extras keep their
// defaults, so from this source Plan can show the pending amount and one extra reward.
RewardDisplayInput RewardDisplaySequence::FromClear(const FloorClearResult& reward, int32_t mode, bool fast)
{
    RewardDisplayInput input;
    input.currency1 = reward.PendingAmount;
    input.singleItem = reward.ExtraReward;
    input.mode = mode;
    input.fast = fast;
    return input;
}

// Fixes the order of display: coins, gems, listed items, the single item, then the extras. Null
// entries are skipped. For example, 50 coins and a single item, with nothing else, give two steps
// with a second after each, or no pause when fast.
std::vector<RewardDisplayStep> RewardDisplaySequence::Plan(const RewardDisplayInput& input)
{
    using Kind = RewardDisplayStep::Kind;
    std::vector<RewardDisplayStep> steps;
    const float second = input.fast ? 0.0f : 1.0f;
    // A NaN or negative amount shows nothing.
    if (input.currency1 > 0)
        steps.push_back({Kind::Icon, RewardIconStep::kCurrencyCoins, nullptr, second});
    if (input.currency4 > 0)
        steps.push_back({Kind::Icon, RewardIconStep::kCurrencyGems, nullptr, second});
    for (const std::shared_ptr<Reward>& item : input.items)
        if (item)
            steps.push_back({Kind::Item, 0, item, 1.0f});
    if (input.singleItem)
        steps.push_back({Kind::Item, 0, input.singleItem, second});
    // A missing list of extras ends the plan here. In mode 0 the extras are also left out, unless
    // the display is fast, a challenge is active or the floor's reward was already taken.
    if (!input.extras)
        return steps;
    if (input.mode == 0 && !input.fast && !input.challengeActive && !input.floorRewardTaken)
        return steps;
    // Remembers where the extras begin, so that the last wait is dropped just when an extra was
    // added and an earlier item's pause is not cut by mistake.
    const size_t first = steps.size();
    for (const std::shared_ptr<Reward>& extra : *input.extras)
        if (extra)
            steps.push_back({Kind::Extra, 0, extra, 1.0f});
    if (steps.size() > first)
        steps.back().waitAfter = 0;   // between entries, not after the last
    return steps;
}

OrvanEngine::Enumerator RewardDisplaySequence::Run()
{
    using namespace tutorial_routine_detail;
    // Holds the result for as long as the routine runs. The sequence object itself is used across
    // the waits too, so the caller has to keep it alive until the end.
    const std::shared_ptr<const FloorClearResult> reward = m_reward;
    if (!reward)
        co_return;
    const bool fast = false;
    const RewardDisplayInput input = FromClear(*reward, m_mode, fast);
    const std::vector<RewardDisplayStep> steps = Plan(input);
    // The opening pause is skipped when there is nothing to show, so a clear without rewards loses
    // no time.
    if (!steps.empty() && !fast)
        GAME_RUN_TO_END(Wait()(0.5f));
    for (const RewardDisplayStep& step : steps)
    {
        if (step.kind == RewardDisplayStep::Kind::Icon)
        {
            // A temporary reward that carries a single share, the amount for the icon. It is
            // passed by reference to the icon step, which is sound because that step runs to its
            // end before this scope closes.
            Reward icon;
            icon.type = Reward::kPendingType;
            (step.currency == RewardIconStep::kCurrencyGems ? icon.kind4Shares : icon.kind1Shares)
                .push_back(step.currency == RewardIconStep::kCurrencyGems ? input.currency4 : input.currency1);
            RoutineLog(step.currency == RewardIconStep::kCurrencyGems
                           ? "the clear's " + ToText(input.currency4) + " gems show where the floor was won"
                           : "the pending reward's " + ToText(input.currency1) + " coins show where the floor was won");
            GAME_RUN_TO_END(RewardIconStep::Run(*this, step.currency, icon, fast));
            // The icon step does its own waiting, so the step's waitAfter is not applied on top.
            continue;
        }
        const Reward& shown = *step.reward;
        RoutineLog(std::string(step.kind == RewardDisplayStep::Kind::Extra ? "an extra entry" : "the item") + " of type " +
                   std::to_string(shown.type) + " shows where the floor was won");
        // Spawned at the place given to the constructor, not at the hero's present position, so
        // rewards stay where the fight was won even if the hero moves.
        if (SceneViewManager* views = SceneViewManager::Current())
            views->SpawnRewardIndicator(shown, nullptr, m_origin.x, m_origin.y, m_origin.z);
        if (step.waitAfter > 0)
            GAME_RUN_TO_END(Wait()(step.waitAfter));
    }
}

OrvanEngine::Enumerator RewardIconStep::Run(const RewardDisplaySequence& sequence, int32_t currency, const Reward& reward, bool fast)
{
    using namespace tutorial_routine_detail;
    const OrvanEngine::Vector3 at = sequence.get_Origin();
    if (SceneViewManager* views = SceneViewManager::Current())
    {
        // Stays null when there is no sprite cache; the indicator is spawned all the same.
        OrvanEngine::Ref<OrvanEngine::Sprite> icon;
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            icon = cache->GetLoadedSprite(RewardIndicator::kIconSheet, currency == kCurrencyGems ? "gem" : RewardIndicator::kCoinIcon);
        views->SpawnRewardIndicator(reward, icon, at.x, at.y, at.z);
    }
    // Waits even when no scene view exists to show the icon, so the timing of the sequence does
    // not depend on it.
    if (!fast)
        GAME_RUN_TO_END(Wait()(1.0f));
}

OrvanEngine::Enumerator FloorClearedRoutine::Run()
{
    using namespace tutorial_routine_detail;
    const std::shared_ptr<FloorState> floor = RoutineModel().currentFloor;
    RoutineLog("floor " + std::to_string(floor ? floor->floorNumber : 0) + " is cleared");
    // Waited for, so the floor has been handed the Return phase before its rewards appear.
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Return, 0.0f), 0.0f);
    if (floor && floor->clearResult)
    {
        const Character* hero = FloorFight::ActiveHero();
        // Falls back to the origin of the world when there is no hero, or the hero has no
        // transform to take a position from.
        const OrvanEngine::Vector3 at = hero && hero->get_Transform() ? hero->GetPosition() : OrvanEngine::Vector3();
        RewardDisplaySequence sequence(floor->clearResult, floor->floorNumber, 0, at);
        GAME_RUN_TO_END(sequence.Run());
    }
    // Gives the ceremony window time to appear before the count of quiet frames starts.
    GAME_RUN_TO_END(Wait()(0.5f));
    // The floor's rewards are shown in the ceremony window, and the drops in a second one
    // that opens as the first closes: the screens must stay quiet for a few frames in a row.
    for (int32_t quiet = 0; quiet < kQuietFrames;)
    {
        const OrvanEngine::Ref<MenuManager> manager = RoutineMenus();
        // One busy frame, or an open ceremony window, sets the count back to 0. The gap between
        // the two windows thus does not pass as the end, as long as it is shorter than
        // kQuietFrames. No manager counts as quiet.
        quiet = !manager || (!manager->get_IsBusy() && !manager->IsMenuOpen(kCeremonyWindow)) ? quiet + 1 : 0;
        co_yield nullptr;
    }
    TutorialRunner& runner = Deref(TutorialRunner::Current());
    if (floor && ChooseFloorEnd(*floor, runner.get_FloorIndexAtStart()) == FloorEnd::Completion)
    {
        RoutineLog("floor " + std::to_string(floor->floorNumber) + " is won for the first time: the completion sequence follows");
        // Queued behind this routine, which ends here: the sequence's own start would stop it mid-step.
        runner.EnqueueSource(FloorCompletionSequence::Create(ToUpperInvariant(LocalizedText::Get(MainScreenController::kFlowMessageKey))));
    }
    else
        runner.StartFloorTransition();
}

OrvanEngine::Enumerator FloorTransitionRoutine::Run()
{
    using namespace tutorial_routine_detail;
    std::shared_ptr<FloorState> floor = RoutineModel().currentFloor;
    Deref(floor.get());
    Player& player = Deref(RoutineModel().get_Player());
    const bool fast = false;
    // The base unit for this routine's pauses and fades; most of them are fractions of it, while
    // the loading window has fixed times.
    const float t = TimeUnit(fast);
    // A streak with no floors left ends here, before the next floor is chosen.
    if (player.streak.active && player.streak.floorsLeft < 1)
        StreakOps::End(&player);
    // Chosen once, before the hero leaves, and kept for the whole routine, so the log, the area
    // reports and the entry all speak of the same floor.
    const TransitionTarget target = ChooseTransitionTarget(*floor, MainScreenController::NextFloorNumber());
    const std::string key = Deref(ServiceRegistry::get_DungeonLevels()).KeyOfFloor(target.floorNumber);
    RoutineLog("floor " + std::to_string(floor->floorNumber) + " goes on to floor " + std::to_string(target.floorNumber) + " (" + key + ")" +
               (target.areaChange ? " in another area" : " in the same area"));
    GAME_RUN_TO_END(Wait()(t * 0.25f));
    if (target.areaChange)
        GAME_RUN_TO_END(Wait()(t * 0.5f));
    // The hero walks out.
    SetTutorialInput(2);
    if (const OrvanEngine::Ref<MenuManager> manager = RoutineMenus())
        manager->CloseAllMenus();
    if (Hud::HudController* hud = RoutineHud())
        hud->AnimateSideButtons(false);
    ScreenSounds::PlayById(kFloorSoundExit);
    GAME_RUN_TO_END(Wait()(t));
    GAME_RUN_TO_END(Wait()(t * 0.65f));
    // CloseAllMenus has been called above; the screen is not darkened until the menus have come to
    // rest.
    while (MenusBusy())
        co_yield nullptr;
    // Saves while the old floor is still loaded. ReloadFloor saves again after leaving it, so what
    // changes on leaving is stored too.
    SaveOps::Save(&player);
    ScreenSounds::PlayById(DarkenSound(fast));
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
        overlay->SetOverlay(true, t);
    GAME_RUN_TO_END(Wait()(t));
    // In the same area the reload simply happens behind the dark overlay; an area change goes
    // through the loading window instead, with progress and timing reported.
    if (!target.areaChange)
        GAME_RUN_TO_END(ReloadFloor(std::move(floor), key, target.floorNumber, nullptr));
    else
    {
        auto parameters = OrvanEngine::New<LevelProgressBar::InputParameters>();
        parameters->MessageText = LocalizedText::Get(MainScreenController::kFlowMessageKey);
        // The reload waits for the opening, so the bar exists and is visible before the progress
        // starts to arrive.
        if (const OrvanEngine::Ref<MenuManager> manager = RoutineMenus())
            if (const auto opening = manager->OpenMenuWhenFree(kLoadingWindow, 0, parameters))
                co_yield opening;
        RoutineLog("the loading window " + std::to_string(kLoadingWindow) + " is open");
        GAME_RUN_TO_END(Wait()(0.6f));
        OrvanEngine::Ref<LevelProgressBar> bar;
        if (const OrvanEngine::Ref<MenuManager> manager = RoutineMenus())
            bar = manager->GetMenu(kLoadingWindow).As<LevelProgressBar>();
        // Captures its own reference to the bar, so the handler stays usable while the entry
        // operation holds it. Without a bar the progress is dropped.
        FloorLoadProgressHandler progress = [bar](float value) {
            if (bar)
                bar->SetProgress(value);
        };
        // The area's load is reported at its start and with its milliseconds at its end.
        const auto reportLoad = [&player, &target](const char* step, int64_t milliseconds) {
            if (IGameEvents* events = ServiceRegistry::get_Events())
            {
                // The strings are held in named references for the length of the call, because the
                // event is given plain pointers to them.
                const OrvanEngine::Ref<OrvanEngine::String> from = OrvanEngine::String::New(target.fromArea);
                const OrvanEngine::Ref<OrvanEngine::String> to = OrvanEngine::String::New(target.toArea);
                events->RaiseTutorialStepReported(&player, from.Get(), to.Get(), step, milliseconds);
            }
        };
        reportLoad(kAreaLoadStart, 0);
        // Uses real time, which is not affected by the game's time scale or a pause during the
        // load.
        const float loadStarted = OrvanEngine::Time::get_realtimeSinceStartup();
        GAME_RUN_TO_END(ReloadFloor(std::move(floor), key, target.floorNumber, std::move(progress)));
        const double loadSeconds = static_cast<double>(OrvanEngine::Time::get_realtimeSinceStartup() - loadStarted);
        // Rounded to whole milliseconds: 1.25 seconds are reported as 1250. A zero, negative or
        // non-finite span is reported as 0.
        reportLoad(kAreaLoadEnd, std::isfinite(loadSeconds) && loadSeconds > 0 ? static_cast<int64_t>(std::llround(loadSeconds * 1000.0)) : 0);
        ScreenSounds::PlayById(kFloorSoundDarken);
        GAME_RUN_TO_END(Wait()(0.4f));
        // Takes the loading window down while the overlay is still dark, so the new floor is
        // revealed by the fade below.
        if (const OrvanEngine::Ref<MenuManager> manager = RoutineMenus())
            manager->CloseAllMenus();
    }
    GAME_RUN_TO_END(Wait()(t * 0.5f));
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
        overlay->SetOverlay(false, t);
    GAME_RUN_TO_END(Wait()(t));
    // The hero walks in; the tutorial's hold on input goes on both paths.
    if (Hud::HudController* hud = RoutineHud())
        hud->AnimateSideButtons(true);
    SetTutorialInput(0);
    GameModel& model = RoutineModel();
    // The hero is read from the model anew, after the reload. An index outside the party gives a
    // null hero, and the cue is still raised, before the event that ends the sequence.
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        Player* owner = model.get_Player();
        Character* hero = owner && owner->activeCharacterIndex >= 0 && owner->activeCharacterIndex < static_cast<int32_t>(owner->characters.size())
                              ? owner->get_ActiveCharacter()
                              : nullptr;
        events->RaiseHeroCue(hero);
        events->RaiseModeSequenceFinished();
    }
    const FloorState* now = model.get_CurrentFloor();
    RoutineLog(now ? "floor " + std::to_string(now->floorNumber) + " is in play after the transition" : std::string("no floor is in play after the transition"));
}

// Every member is optional. One that is missing or of the wrong type leaves the default in place,
// so a bad value does not spoil its neighbours.
StartSettings StartSettings::Read(const std::string& text)
{
    StartSettings settings;
    json_detail::Parse(text, 0, false, [&](const JsonIn& in) {
        JsonIn v(nullptr, false);
        // A fractional number is ignored, and one too large for 32 bits is clamped instead of
        // wrapping: 5000000000 becomes 2147483647.
        if (in.FindMember("startMode", v) && v.GetKind() == JsonIn::Kind::Number && v.IsInteger())
            settings.startMode = static_cast<int32_t>(std::clamp<int64_t>(v.GetInt64(), INT32_MIN, INT32_MAX));
        if (in.FindMember("introLevel", v) && v.GetKind() == JsonIn::Kind::String)
            settings.introLevel = v.GetString();
        if (in.FindMember("skipIntro", v) && v.GetKind() == JsonIn::Kind::Bool)
            settings.skipIntro = v.GetBool();
    });
    return settings;
}

// Loaded on the first call and shared from then on. The object is not deleted, so it stays valid
// for code that runs late in shutdown. The reference can be written through, which is why
// GameStartRoutine works on a copy.
StartSettings& StartSettings::Current()
{
    static StartSettings* settings = [] {
        auto* made = new StartSettings();
        if (const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = OrvanEngine::Resources::Load<OrvanEngine::TextAsset>(kPath))
        {
            // The assignment happens after Read has returned, so a text that fails to parse leaves
            // all the defaults, not a half-filled mix. The error is logged and the start goes on.
            try
            {
                *made = Read(asset->get_text()->ToUTF8());
            }
            catch (const std::exception& e)
            {
                LogError(std::string(TutorialRunner::kLogPrefix) + kPath + " cannot be read: " + ErrorMessage(e));
            }
        }
        // Runs that check other features start as a player past the intro would.
        if (const char* skip = std::getenv(kSkipIntroVariable); skip && *skip && std::string(skip) != "0")
            made->skipIntro = true;
        return made;
    }();
    return *settings;
}

// Mode 0 enters the intro or the player's next floor by itself, mode 1 enters a floor with the
// default number, and other modes leave the choice to the main screen, except for a new player.
// The result is a plain value, with nothing started here.
StartChoice ChooseStart(const StartSettings& settings, bool introFinished, int32_t floorIndex)
{
    StartChoice choice;
    switch (settings.startMode)
    {
    case 0:
        if (!settings.skipIntro && !introFinished)
        {
            choice.enters = true;
            choice.intro = true;
            choice.level = settings.introLevel;
            return choice;
        }
        choice.enters = true;
        // A hostile index (a broken save) never takes the floor below 1 or past the last number.
        choice.floorNumber = floorIndex >= 0 && floorIndex < INT32_MAX ? floorIndex + 1 : 1;
        return choice;
    // The player's progress is not consulted: the number stays at StartChoice's default.
    case 1:
        choice.enters = true;
        return choice;
    default:
        // The main screen offers the floors, but a new player (no floor played yet) meets the
        // intro first; a player from before the intro keeps the main screen.
        if (!settings.skipIntro && !introFinished && !settings.linesDriveTheRun && floorIndex < 0)
        {
            choice.enters = true;
            choice.intro = true;
            choice.level = settings.introLevel;
        }
        return choice;
    }
}

// Does all its work in the first call and returns false each time, so it has no steps to wait for.
// The state guard makes sure the requester is called at most once, however often this is called.
bool FloorStartRoutine::MoveNext()
{
    if (m_State != 0)
        return false;
    m_State = 1;
    // Under the second debug switch no intro starts.
    const bool introFinished = AppSettings::DebugSwitch2 || (m_Player && PlayerRules::HasFinishedIntro(*m_Player));
    // Without a player the index counts as 0, which mode 0 turns into floor 1.
    const StartChoice choice = ChooseStart(m_Settings, introFinished, m_Player ? m_Player->GetFloorIndex(false) : 0);
    if (!choice.enters)
        return false;
    if (choice.intro)
    {
        // The request carries either an intro level's name or a floor number, and the receiver
        // tells them apart by whether the name is empty.
        m_Requester(Request{choice.level, 0});
        return false;
    }
    m_Floor = choice.floorNumber;
    // Floors passed while away are added in mode 0 alone. From floor 5 with 3 passed the start is
    // floor 8; a negative result counts as none.
    if (m_Settings.startMode == 0 && m_Player)
    {
        m_FloorsPassed = std::max(PlayerRules::ComputeProgressResult(*m_Player, m_Floor, m_Player->progressBudget, false).floorsPassed, 0);
        // A hostile budget never wraps the floor number.
        m_Floor = m_Floor > INT32_MAX - m_FloorsPassed ? INT32_MAX : m_Floor + m_FloorsPassed;
    }
    m_Level = std::max(m_Floor, 1);
    m_Requester(Request{std::string(), m_Level});
    return false;
}

// The routine is good for a single run, so it cannot be wound back.
void FloorStartRoutine::Reset() { ThrowNotSupported(); }

OrvanEngine::Enumerator GameStartRoutine::Run()
{
    using namespace tutorial_routine_detail;
    // The menus may be up before the game side: its model, player and operations come first.
    StartSettings settings = StartSettings::Current();
    settings.linesDriveTheRun = StartupConsole::LinesDoMoreThanReport();
    // True when some entry is possible, in modes 0 and 1 or with an intro that is not ruled out.
    // Otherwise the wait is skipped and the main screen is not delayed.
    const bool mayEnter = settings.startMode == 0 || settings.startMode == 1 || (!settings.skipIntro && !settings.linesDriveTheRun);
    // Waits for everything an entry needs, but for no more than kStartWaitFrames frames, so a
    // service that does not appear cannot hold the start forever.
    for (int32_t frame = 0; mayEnter && frame < kStartWaitFrames; ++frame)
    {
        IGameModel* ready = ServiceRegistry::get_Game();
        if (ready && ready->get_Player() && ServiceRegistry::get_Coroutines() && ServiceRegistry::get_DungeonLevels() && ServiceRegistry::get_Events())
            break;
        co_yield nullptr;
    }
    IGameModel* model = ServiceRegistry::get_Game();
    // Checked after the wait, since a console line may have begun an entry in the meantime; a
    // second one would compete with it.
    if (FloorCommands::EntriesUnderWay() > 0 || (model && model->get_CurrentFloor()))
    {
        RoutineLog("the game start enters nothing: a floor is already being entered or played");
        co_return;
    }
    Player* player = model ? model->get_Player() : nullptr;
    bool entered = false;
    // The callback captures locals by reference. This holds because it is called from inside
    // MoveNext, with no yield in between, and the flag tells the code below whether an entry was
    // handed on.
    const OrvanEngine::Ref<FloorStartRoutine> start = OrvanEngine::New<FloorStartRoutine>(settings, player, [&](const FloorStartRoutine::Request& request) {
        if (!request.introLevel.empty())
        {
            // A table without the intro level would fail the entry: the main screen chooses instead.
            if (!Deref(ServiceRegistry::get_DungeonLevels()).ContainsKey(request.introLevel))
            {
                LogWarning(std::string(TutorialRunner::kLogPrefix) + "the intro level " + request.introLevel + " is not in the floor table");
                return;
            }
            entered = true;
            RoutineLog("the game start enters the intro level " + request.introLevel);
            // Floor number 0: the floor after the intro is the player's first.
            RoutineCoroutines().RunDelayed(std::make_shared<EnterFloorOperation>(request.introLevel, 0, false, nullptr), 0.0f);
            return;
        }
        entered = true;
        const DungeonLevelRegistry& levels = Deref(ServiceRegistry::get_DungeonLevels());
        const int32_t count = static_cast<int32_t>(levels.get_Floors().size());
        // Keeps the number inside the table: floor 120 of 100 becomes 100. The maximum with 1
        // keeps the clamp's bounds in order for an empty table.
        const int32_t number = std::clamp(request.level, 1, std::max(count, 1));
        const std::string key = levels.KeyOfFloor(number);
        RoutineLog("the game start enters floor " + std::to_string(number) + " (" + key + ")");
        // Handed on without waiting, so this routine can finish while the floor is still loading.
        RoutineCoroutines().RunDelayed(std::make_shared<EnterFloorOperation>(key, number, false, nullptr), 0.0f);
    });
    start->MoveNext();
    if (!entered)
    {
        // The floor's camera step takes the loading view away when a floor is entered; here nothing will.
        HideLoadingView();
        RoutineLog("the game start enters no floor: the main screen or the console lines choose it");
        co_return;
    }
    if (start->get_FloorsPassed() > 0)
        RoutineLog("the game start moved on " + std::to_string(start->get_FloorsPassed()) + " floors the away time passed");
}

// The wait goes on until all conditions clear together: the run has finished, the menus are idle
// and neither result window is on top. A finished run with a result window still showing is
// therefore held until the player closes it.
bool RunCompletionRoutine::Holds(int32_t runState, bool menusBusy, int32_t topMenu)
{
    return runState != IFloorModeRun::kFinishedState || menusBusy || topMenu == kResultWindowA || topMenu == kResultWindowB;
}

OrvanEngine::Enumerator RunCompletionRoutine::Run()
{
    using namespace tutorial_routine_detail;
    // The plain pointer is used before the first yield only; afterwards the floor may be gone, and
    // the run's own reference is what the loop relies on.
    const FloorState* floor = ServiceRegistry::get_Game() ? ServiceRegistry::get_Game()->get_CurrentFloor() : nullptr;
    // Held: the run outlives a floor left while the routine waits.
    const std::shared_ptr<IFloorModeRun> run = floor ? floor->modeRun : nullptr;
    if (!run)
    {
        LogWarning(std::string(TutorialRunner::kLogPrefix) + "a run completion without a mode run ends at once");
        co_return;
    }
    RoutineLog("the run completion waits for the finished run and the result windows");
    for (;;)
    {
        // Fetched each frame. Without a manager the menus count as idle with no top window, so the
        // run's state alone decides.
        const OrvanEngine::Ref<MenuManager> menus = RoutineMenus();
        if (!Holds(run->GetState(), menus && menus->get_IsBusy(), menus ? menus->GetTopMenuId() : 0))
            break;
        co_yield nullptr;
    }
    RoutineLog("the run is finished: phase 3");
    // Waited for before the completion starts, so that the completion follows the phase change.
    co_yield RoutineCoroutines().RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Skip, 0.0f), 0.0f);
    // The floor is looked up again, as it may have been left during the wait; it serves the log
    // alone.
    if (const FloorState* now = ServiceRegistry::get_Game() ? ServiceRegistry::get_Game()->get_CurrentFloor() : nullptr)
        RoutineLog("the floor is in phase " + EnumText(static_cast<FloorPhase>(now->phase)));
    const std::string title = ToUpperInvariant(LocalizedText::Get(kRunCompleteTitleKey));
    RoutineLog("the run completion hands over to the floor completion \"" + title + "\"");
    // Stops this routine too: it ends here, before the next frame.
    Deref(TutorialRunner::Current()).StartFloorCompletion(title);
}
} // namespace Game::TutorialRoutines
