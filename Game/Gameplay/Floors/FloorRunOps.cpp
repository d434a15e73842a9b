/*
 * Drives a floor from phase change to finish and leave as coroutines, and keeps the streak and
 * mode-run records on the player. Larger operations run smaller ones through the coroutine service
 * and yield on them where later steps depend on the result. They share the game model's current
 * floor, its battlefield and the player, so state that must survive a wait is either held by a
 * shared pointer or looked up again. Events are raised around the changes, and their order is part
 * of what listeners rely on.
 */
#include "Game/Gameplay/Floors/FloorRunOps.h"

#include <algorithm>
#include <cstdint>

#include "Game/CoreServices/AppServices.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/EffectSwitches.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorResults.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/AwayTimeTracker.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
// The registry hands out a more general type, so the cast is needed to reach the model's own
// fields. A different implementation ends in Deref's null-reference error.
GameModel& FloorOpsGameModel() { return Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())); }
} // namespace

void FloorCharacterOps::StopCurrentAction(Character& character)
{
    // Stopping needs both the mover and a handle. The fields below are cleared either way, so a
    // character without a mover also ends up idle.
    if (character.Mover && character.RoutineHandle)
        character.Mover->StopCoroutine(character.RoutineHandle);
    character.RoutineHandle = nullptr;
    character.BusyAction = nullptr;
    character.Target = nullptr;
    character.IsMoving = false;
}

KindValueArgs::KindValueArgs(const std::vector<std::string>& words) : m_Phase(ConsoleWords::Enum<FloorPhase>(words, 0)), m_Duration(0)
{
    FloorCommands::InPlay();
}

OrvanEngine::Enumerator KindValueArgs::Run()
{
    // The lambda captures nothing and gets its data as parameters, because a coroutine copies
    // parameters into its frame while captures would go away with the temporary lambda. The
    // routine therefore does not need this operation object once it has been created. The other
    // Run methods follow the same pattern.
    return [](FloorPhase phase, float duration) -> OrvanEngine::Enumerator {
        const FloorPhase current = static_cast<FloorPhase>(Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor()).phase);
        Deref(ServiceRegistry::get_Events()).RaiseFloorPhaseChanging(current, phase, duration);
        if (duration > 0)
        {
            // The inner wait is stepped by hand and its current value passed on. A duration of 0
            // skips this block, and the change then happens without a single yield.
            OrvanEngine::Enumerator wait = WaitSeconds::Create(duration);
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
        // Found again: the floor may have changed during the wait.
        FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
        // Read after the wait, so it is the phase really being replaced. If another change landed
        // during the wait, it differs from the old phase announced in the changing event.
        floor.previousPhase = floor.phase;
        floor.phase = static_cast<int32_t>(phase);
        // Iterates over a copy, so a change to the battlefield's list while actions are being
        // stopped cannot invalidate the loop.
        const std::vector<CharacterRef> characters = Deref(floor.battlefield.get()).characters;
        for (const CharacterRef& c : characters)
            if (c)
                FloorCharacterOps::StopCurrentAction(*c);
        Deref(ServiceRegistry::get_Events()).RaiseFloorPhaseChanged(static_cast<FloorPhase>(floor.previousPhase), phase);
    }(m_Phase, m_Duration);
}

ObjectKindArgs::ObjectKindArgs(const std::vector<std::string>&) : m_Keep(0)
{
    FloorCommands::InPlay();
    // Bound when the operation is built: the leave keeps working on this floor even if the model
    // has moved to another one by the time it runs.
    m_Floor = FloorOpsGameModel().currentFloor;
}

OrvanEngine::Enumerator ObjectKindArgs::Run()
{
    return [](std::shared_ptr<FloorState> floor, int32_t keep) -> OrvanEngine::Enumerator {
        Deref(floor.get()).keep = static_cast<uint8_t>(keep);
        // The leave starts with event 3 and ends with event 4: listeners see the floor go in that order.
        Deref(ServiceRegistry::get_Events()).RaiseFloorExitStarted(floor.get());
        // Waited for, so the party is reset only after the phase change has stopped the
        // characters' actions. The phase is set on the model's current floor, not on the floor
        // passed in here.
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Leave, 0.0f), 0.0f);
        GameModel& model = FloorOpsGameModel();
        if (keep == 0)
        {
            const std::vector<CharacterRef> party = model.characters;
            for (const CharacterRef& c : party)
            {
                Character& character = Deref(c.get());
                character.ResetCombatState();
                FloorCharacterOps::StopCurrentAction(character);
                OrvanEngine::Ref<OrvanEngine::Transform> t = character.get_Transform();
                Deref(t).set_position(OrvanEngine::Vector3::get_zero());
                t->set_rotation(OrvanEngine::Quaternion::get_identity());
            }
        }
        // A streak with floors left carries over to the next floor. One granted 3 floors counts 3,
        // 2, 1, 0 as boss fights end, and is closed by the leave that finds 0.
        if (Player* player = model.get_Player(); player && player->streak.active && player->streak.floorsLeft == 0)
            StreakOps::End(player);
        // The local pointer keeps the battlefield alive while the clearing is waited for, even if
        // the floor lets go of it.
        if (std::shared_ptr<Battlefield> field = floor->battlefield)
            co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(IFloorSceneServices::Current()->ClearBattlefield(field, keep != 0), 0.0f);
        if (keep == 0)
        {
            GameModel& after = FloorOpsGameModel();
            // Another floor may have become current while the clearing ran; it must not be dropped
            // in place of this one.
            if (after.currentFloor == floor)
                after.currentFloor.reset();
            co_yield OrvanEngine::Resources::UnloadUnusedAssets();
        }
        // The routine's own pointer keeps the floor alive for the listeners, although the model
        // may already have dropped it.
        Deref(ServiceRegistry::get_Events()).RaiseFloorExited(floor.get());
    }(m_Floor, m_Keep);
}

OrvanEngine::Enumerator FinishFloorOp::Run()
{
    return [](int32_t outcome) -> OrvanEngine::Enumerator {
        GameModel& model = FloorOpsGameModel();
        const std::shared_ptr<FloorState> floor = model.currentFloor;
        // Held: the floor may let go of its battlefield while the routine waits.
        const std::shared_ptr<Battlefield> field = Deref(floor.get()).battlefield;
        Player& player = Deref(model.get_Player());
        Battlefield& f = Deref(field.get());
        // Stored before the first yield, so whatever looks at the battlefield during the finishing
        // phase already sees the fight as over. BeginAdvance also reads this flag to choose where
        // its boss search starts.
        f.finished = 1;
        f.outcome = outcome;
        Log("Floor finish: outcome " + std::to_string(outcome) + " on floor " + std::to_string(floor->floorNumber));
        // Outcome 2 skips the whole clean-up below: no finishing phase, no character resets, no
        // despawning and no waiting. It still joins the win handling further down.
        if (outcome == 2)
            player.SetRunFlag(false, false);
        else
        {
            co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Finish, 0.0f), 0.0f);
            const std::vector<CharacterRef> party = FloorOpsGameModel().characters;
            for (const CharacterRef& c : party)
                if (c)
                    CharacterOps::Reset(c.get(), true);
            // Copies, last first: a despawn takes itself off the list.
            const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> spawned = f.spawnedObjects;
            // The list can hold other behaviours as well; the cast picks out the projectiles and
            // passes over everything else, null entries included.
            for (auto it = spawned.rbegin(); it != spawned.rend(); ++it)
                if (auto* projectile = dynamic_cast<Projectile*>(it->Get()))
                    projectile->Despawn();
            const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> effects = floor->areaEffects;
            for (auto it = effects.rbegin(); it != effects.rend(); ++it)
                if (auto* effect = dynamic_cast<AreaEffect*>(it->Get()))
                    effect->End();
            // Holds the finish back one step at a time until the block is lifted. The facts
            // service is fetched again on each pass, so a replaced one is noticed.
            while (Deref(IFloorPlayFacts::Current().get()).IsStateBlocked())
                co_yield nullptr;
            const Character* active = FloorOpsGameModel().get_Player() ? FloorOpsGameModel().get_Player()->get_ActiveCharacter() : nullptr;
            // Only a dead active character leaves the effect switches as they are. With no active
            // character at all the switch call is still made.
            if (!active || !active->IsDead)
                if (IEffectSwitches* switches = IEffectSwitches::Of(Deref(ServiceRegistry::get_EffectService())))
                    switches->SwitchEffects(false, false);
            // A marked floor decides the run flag by its outcome, unless a streak runs.
            if (f.activeMark && !player.streak.active)
                player.SetRunFlag(outcome == 1, false);
        }
        // Outcomes 1 and 3 leave no record. The enemy comes from the floor's definition, which
        // must be a FloorDefinition here, otherwise Deref raises its error before any progress
        // moves.
        if (f.activeMark && (outcome == 0 || outcome == 2))
        {
            const std::string enemy = Deref(dynamic_cast<const FloorDefinition*>(floor->definition.get())).PickCharacterId();
            const CharacterPrototypeRef prototype = Deref(ServiceRegistry::get_CharacterPrototypes()).Get(enemy);
            Deref(IFloorResults::Current().get()).RecordFloorResult(player, Deref(prototype.get()));
        }
        // Finishing floor 7 with the index at 5 moves it to 7; with the index at 9 it stays 9. The
        // use count and the run's floor counter are reset in both cases.
        if (outcome == 0 || outcome == 2)
        {
            // The floor's number is the index of the floor after it: the next entry goes on from there.
            // A floor replayed below the progress keeps the progress, which the map's locks and the
            // item and shop gates read.
            if (floor->floorNumber > player.GetFloorIndex(false))
                player.SetFloorIndex(floor->floorNumber, false);
            player.SetUseCount(0, false);
            if (floor->modeRun)
                floor->modeRun->ResetFloorCounter();
            // Floors without a name do not add to the streak's counter, which is the last number
            // reported when the streak ends.
            if (player.streak.active && floor->get_HasName())
                ++player.streak.floorCounter;
        }
        // Outcome 3 has been through the clean-up above but moves no progress. On a floor without
        // a mode run it has no further effect here.
        if (outcome == kRunEndedOutcome && floor->modeRun)
        {
            floor->modeRun->Finish();
            Log("Floor finish: the floor ends its mode run");
        }
        Deref(ServiceRegistry::get_Events()).RaiseFloorFinished(field.get());
    }(m_Outcome);
}

FinishFloorOperation::FinishFloorOperation(const std::vector<std::string>& words) : m_Outcome(ConsoleWords::Int(words, 0)) {}

OrvanEngine::Enumerator FinishFloorOperation::Run()
{
    return [](int32_t outcome) -> OrvanEngine::Enumerator {
        GameModel& model = FloorOpsGameModel();
        FloorState& floor = Deref(model.currentFloor.get());
        Player& player = Deref(model.get_Player());
        Character* active = FloorState::GetActiveCharacter();
        // Looked up before anything is written, so the early return leaves battlefield, streak and
        // counters as they were.
        const CharacterPrototypeRef* boss = Deref(ServiceRegistry::get_CharacterPrototypes()).Items().TryGet(floor.bossKey);
        if (!boss || !*boss)
        {
            LogError("Floor boss: no character prototype is called \"" + floor.bossKey + "\"");
            co_return;
        }
        Battlefield& field = Deref(floor.battlefield.get());
        field.finished = 1;
        field.fightResult = Deref(IFloorResults::Current().get())
                                .EvaluateFloorFight(player, floor.floorNumber, floor.get_HasContent(), **boss, floor.GetRewardFactor());
        field.outcome = outcome;
        floor.counterFlagA = false;
        floor.counter = 0;
        StreakRecord& advance = player.streak;
        // The step is taken for every outcome, a lost floor included. After floor 12 the next boss
        // is searched from 13, and a target of 0 means that none was found.
        if (advance.active)
        {
            --advance.floorsLeft;
            advance.targetLevel = Deref(ServiceRegistry::get_DungeonLevels()).NextBossFloor(floor.floorNumber + 1).value_or(0);
        }
        Log("Floor boss: floor " + std::to_string(floor.floorNumber) + " ends against " + floor.bossKey + " with outcome " + std::to_string(outcome));
        // Outcome 2 means a loss here, whereas FinishFloorOp treats 2 as a win; the codes of the
        // two operations must not be mixed.
        if (outcome == 2)
            Deref(IFloorResults::Current().get()).ReportFloorLost();
        else
        {
            // The active character is required only on this branch, so a lost floor can be
            // reported without one.
            Deref(active).ResetCombatState();
            // Started, not waited for.
            Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Advance, 0.0f), 0.0f);
        }
        // This routine does not yield, so listeners cannot assume that the advance phase is
        // already complete.
        Deref(ServiceRegistry::get_Events()).RaiseFloorRestarted();
    }(m_Outcome);
}

OrvanEngine::Enumerator FloorResultOp::Run()
{
    return [](int32_t code) -> OrvanEngine::Enumerator {
        // Waited for, because both the special request and the save below depend on the state the
        // finish leaves behind.
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<FinishFloorOp>(code), 0.0f);
        GameModel& model = FloorOpsGameModel();
        // Asked once the floor is finished, the special character waits for the next floor in play.
        if (std::shared_ptr<InitialSpawnerState> spawner = InitialSpawnerState::Active().lock())
            spawner->RequestSpecial(model.get_CurrentFloor());
        // The save happens for every code, a hero's death included, not just for wins.
        Player& player = Deref(model.get_Player());
        SaveOps::Save(&player);
        Log("Floor result: outcome " + std::to_string(code) + ", the player is saved at floor index " + std::to_string(player.GetFloorIndex(false)));
    }(m_Code);
}

void StreakOps::End(Player* player)
{
    Player& p = Deref(player);
    if (!p.streak.active)
        return;
    // Cleared before the event, so a listener that calls End again returns at the check above and
    // the event is not raised twice. The two reported numbers stay in the record until the next
    // advance overwrites them.
    p.streak.active = false;
    Deref(ServiceRegistry::get_Events()).RaiseChallengeEnded(&p, p.streak.floorsGranted, p.streak.floorCounter);
}

void ModeOps::SetActiveRun(Player* player, const NullableText& key)
{
    Player& p = Deref(player);
    ModeState& mode = p.modeState;
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    // The run's own times follow the mode state's clock, which its play time is counted by.
    IAppServices* app = GameplaySeams::AppServices().get();
    // Without app services the run's time is 0, and the away-time credit further down is skipped.
    const int64_t runNow = app ? app->GetUnixTime() : 0;
    // Held across the switch, which drops the mode state's own reference to it.
    ModeRunRecordRef previous;
    // The stored record is kept only if it is the very object that is active; otherwise the event
    // reports no previous run.
    if (mode.activeRunId)
        if (const ModeRunRecordRef* held = mode.runs.TryGet(*mode.activeRunId); held && held->get() == mode.get_ActiveRun())
            previous = *held;
    // A missing key and an empty one both end the run. Its time, id and ranking place are taken
    // first, since clearing the active run would remove what they are read from.
    if (!key || key->empty())
    {
        // The ending run keeps its play time up to now.
        mode.UpdateRunTime();
        mode.lastRunId = mode.activeRunId;
        mode.previousRankingPlace = mode.rankingPlace;
        mode.SetActiveRun(std::nullopt);
    }
    else
    {
        if (!mode.runs.ContainsKey(*key))
        {
            LogError("Mode runs: the mode state holds no run " + *key);
            return;
        }
        mode.SetActiveRun(key);
        Deref(mode.get_ActiveRun()).resumeTime = runNow;
    }
    // The time since the last change was spent on the other side: leaving a run, the main
    // game's budget gets it; entering one, the run's. The second away mark then moves here.
    if (app)
    {
        // A counter tied to the player passed in, so the credit goes to that record rather than to
        // whichever player the model holds.
        struct RecordCounter final : AwayTimeCounter
        {
            Player* record = nullptr;
            Player* GetPlayer() override { return record; }
        } counter;
        counter.record = &p;
        // The switch has already been made, so the flag tells which side the player is on now.
        counter.CreditLoginGapB(mode.get_ActiveRun() != nullptr);
        p.awayMarkB = runNow;
    }
    Deref(ServiceRegistry::get_Events()).RaiseModeRunChanged(&p, mode.get_ActiveRun(), previous.get());
    // Set after the event, so listeners can still read the time of the previous change.
    p.modeChangeTime = now;
}

void ModeOps::SetModeActive(Player*, bool active) { Deref(Mode::ServiceRegistry::get_Controller().get()).SetActive(active); }
// These wrappers turn owning arguments into the raw pointers the operations take; the by-value
// parameter keeps each object alive for the call.
void SetModeActiveNow(std::shared_ptr<Player> player, bool active) { ModeOps::SetModeActive(player.get(), active); }
void SetActiveRunNow(std::shared_ptr<Player> player, NullableText key) { ModeOps::SetActiveRun(player.get(), key); }
void BeginAdvanceNow(std::shared_ptr<FloorState> floor, std::shared_ptr<Player> player, int32_t count)
{
    FloorOps::BeginAdvance(floor.get(), player.get(), count);
}

OrvanEngine::Enumerator EndRunOp::Run()
{
    return []() -> OrvanEngine::Enumerator {
        Player& player = Deref(FloorOpsGameModel().player.get());
        // Only the state is written. The run stays the active one until SetActiveRun replaces or
        // clears it.
        if (ModeRunRecord* run = player.modeState.get_ActiveRun())
            run->state = kEndedState;
        co_return;
    }();
}

namespace
{
// Added in 64 bits and then clamped: 2147483000 plus 1000 gives 2147483647 instead of wrapping to
// a negative number. Negative amounts stop at the lower limit in the same way.
int32_t ModeSaturatedSum(int32_t a, int32_t b) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX)); }
} // namespace

void ModeOps::AddScore(Player* player, int32_t amount)
{
    Player& p = Deref(player);
    ModeState& mode = p.modeState;
    mode.points = ModeSaturatedSum(mode.points, amount);
    // Derived from the new total, so it has to follow the addition.
    mode.tier = ModeTierRow::GetTier(mode.points);
    if (ModeRunRecord* run = mode.get_ActiveRun())
    {
        run->points = ModeSaturatedSum(run->points, amount);
        // The best value only rises. With a best of 500, a run going from 480 to 530 lifts it to
        // 530, and losing 100 afterwards leaves it there.
        mode.statistics.bestRunPoints = std::max(mode.statistics.bestRunPoints, run->points);
    }
    // Reports the amount asked for, even when the sums were cut off at the limit.
    Deref(ServiceRegistry::get_Events()).RaiseModePointsAdded(player, amount);
}

void ModeOps::AddRunProgress(int32_t amount)
{
    Player& p = Deref(Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())).player.get());
    if (ModeRunRecord* run = p.modeState.get_ActiveRun())
        run->progressCounter = ModeSaturatedSum(run->progressCounter, amount);
    else
    {
        // An active character is needed only when no run is active.
        Character& active = Deref(p.get_ActiveCharacter());
        active.Int1 = ModeSaturatedSum(active.Int1, amount);
    }
}

void AddModeScoreNow(std::shared_ptr<Player> player, int32_t amount) { ModeOps::AddScore(player.get(), amount); }
AddModeScoreOp::AddModeScoreOp(const std::vector<std::string>& words)
    : ImmediateOperation(Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())).player, ConsoleWords::Int(words, 0))
{
}

void FloorOps::BeginAdvance(FloorState* floor, Player* player, int32_t count)
{
    Player& p = Deref(player);
    // The advance is the player's streak record: active, start, floors left, total, next boss floor, steps.
    StreakRecord& advance = p.streak;
    // A running streak is left untouched: a second advance neither adds floors nor raises the
    // event.
    if (advance.active)
        return;
    const int32_t number = p.GetFloorNumber(false);
    const FloorState& f = Deref(floor);
    // On floor 8 with its fight finished the search starts at 9; with the fight still open, or no
    // battlefield, it starts at 8.
    const int32_t from = number + (f.battlefield && f.battlefield->finished ? 1 : 0);
    const std::optional<int32_t> nextBoss = Deref(ServiceRegistry::get_DungeonLevels()).NextBossFloor(from);
    advance.active = true;
    advance.startFloorNumber = number;
    // This value counts down as boss fights end, while floorsGranted below keeps the full count
    // for the event that closes the streak.
    advance.floorsLeft = count;
    advance.targetLevel = nextBoss.value_or(0);
    advance.floorCounter = 0;
    advance.floorsGranted = count;
    Deref(ServiceRegistry::get_Events()).RaiseChallengeStarted(&p, count);
}
} // namespace Game
