/*
 * Plays tutorial and presentation routines and decides from game events which are due. Event
 * handlers and the Start methods put routines on a queue; Update starts the next one when the
 * runner is free, and a wrapper coroutine steps it and cleans the screen up if it throws. A
 * second, direct slot plays the boost's view routines without queueing. The spawn, target and
 * death handlers share a ledger for the current floor, which records whether its boss fight is
 * open and its banner shown. Console commands and the registration of classes and factories
 * complete the setup.
 */
#include "Game/Tutorials/TutorialRunner.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sstream>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/BoostControllers.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Operations/StartupConsole.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Hud/MainScreen/EndOfFloorFlow.h"
#include "Game/Hud/MainScreen/FloorCompletionSequence.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Tutorials/CharacterEffectMarkers.h"
#include "Game/Tutorials/BossRoutines.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tutorials/Highlight.h"
#include "Game/Tutorials/TextShadowPresets.h"
#include "Game/Tutorials/TutorialCard.h"
#include "Game/Tutorials/PresentationBehaviours.h"
#include "Game/Tutorials/ScreenSupport.h"
#include "Game/Tutorials/TransformShake.h"
#include "Game/Tutorials/NoticeContents.h"
#include "Game/Tutorials/EntryRoutine.h"
#include "Game/Tutorials/RebirthRoutine.h"
#include "Game/Tutorials/TutorialRoutine.h"
#include "Game/Tutorials/RevivePopupContent.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Tutorials/ViewRoutines.h"
#include "Game/Tutorials/UiQueries.h"
#include "ScriptApi/System.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
namespace tutorial_runner_detail
{
void RunnerLog(const std::string& text) { Log(std::string(TutorialRunner::kLogPrefix) + text); }

// Whether a console line sets one of the phases: such runs steer the floor themselves.
bool ConsoleSetsPhase(bool (*steers)(const std::string& phase))
{
    for (const std::string& line : StartupConsole::NativeLines())
    {
        // Splits the line at white space and tests the word that follows "phase", so "phase Fight"
        // hands "Fight" to the predicate. One match in any line is enough.
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word == "phase")
            {
                std::string phase;
                words >> phase;
                if (steers(phase))
                    return true;
            }
    }
    return false;
}
// Any phase but the boss stage's (which the runner plays on to the fight) steers the start.
bool SteersStart(const std::string& phase) { return phase != "Advance" && phase != "Reward"; }
// Lines that put the floor into its fight steer the boss stage too.
bool SteersBossStage(const std::string& phase) { return phase == "Fight"; }
} // namespace tutorial_runner_detail

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> TutorialRunner::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<TutorialRunner> runner = GameObjectUtil::CreatePersistentChild<TutorialRunner>(parent);
    // Both switches are settled here from the startup lines. "phase Fight" turns both off, "phase
    // Intro" turns off only the floor start, and "phase Advance" leaves both on.
    runner->AnswersFloorStart = !tutorial_runner_detail::ConsoleSetsPhase(&tutorial_runner_detail::SteersStart);
    runner->AnswersBossStage = !tutorial_runner_detail::ConsoleSetsPhase(&tutorial_runner_detail::SteersBossStage);
    TutorialScreenOverlay::Build(runner->get_transform());
    TutorialHighlight::Create(runner->get_transform());
    runner->get_gameObject()->AddComponent<CharacterEffectMarkers>();
    return runner;
}

// Looks the runner up in the service registry on each call. The cast gives null when the slot is
// empty or holds another kind of object, so callers must allow for that.
TutorialRunner* TutorialRunner::Current() { return dynamic_cast<TutorialRunner*>(Ui::ServiceRegistry::GetObject(Ui::UiService::TutorialPlayer).Get()); }

TutorialRunner::MarkerPool& TutorialRunner::GetMarkerPool(const char* prefabPath)
{
    // The pool is built on the first request, with that caller's prefab path. Later calls get the
    // same pool whatever path they pass, so callers have to agree on the prefab.
    if (!m_Markers)
        m_Markers = std::make_unique<MarkerPool>(std::make_shared<TutorialTargetMarker::PoolFactory>(prefabPath, 0), 1, PoolGrowth::AddOne, false);
    return *m_Markers;
}

void TutorialRunner::Enqueue(OrvanEngine::Enumerator routine, std::string name)
{
    // An empty routine is dropped silently. A real one does not start here: it waits until Update
    // takes it from the front of the queue.
    if (routine)
        m_Queue.push_back(Pending{std::move(routine), std::move(name)});
}

void TutorialRunner::RunDirect(OrvanEngine::Enumerator routine, std::string name)
{
    // The running direct routine is stopped even when the new one turns out to be empty.
    StopCoroutineIfAny(m_Direct);
    if (!routine)
        return;
    const int32_t generation = ++m_DirectGeneration;
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = StartCoroutine(DirectWrapper(std::move(routine), std::move(name), generation));
    // A short routine can end inside StartCoroutine, before the handle is returned. Its wrapper
    // has then already written this generation to m_DirectEnded, and storing the handle would
    // leave a finished coroutine in the slot.
    if (m_DirectEnded != generation)
        m_Direct = handle;
}

// Stops what is playing in both slots but leaves m_Queue as it is, so routines already waiting
// still play, ahead of anything enqueued after this call.
void TutorialRunner::StopAll()
{
    StopCoroutineIfAny(m_Queued);
    StopCoroutineIfAny(m_Direct);
}

void TutorialRunner::StopCoroutineIfAny(OrvanEngine::Ref<OrvanEngine::Coroutine>& handle)
{
    if (handle)
        StopCoroutine(handle);
    // A stopped wrapper does not reach the line where it clears its own slot, so the slot is
    // emptied here; otherwise it would go on pointing at a stopped coroutine.
    handle = nullptr;
}

void TutorialRunner::Update()
{
    if (m_Queue.empty() || get_IsRunning())
        return;
    // A queued routine ends the direct one when it starts. The reverse does not hold: RunDirect
    // leaves a queued routine playing beside it.
    StopCoroutineIfAny(m_Direct);
    Pending next = std::move(m_Queue.front());
    // Removed before the start, because the routine's first step may already enqueue others.
    m_Queue.pop_front();
    const int32_t generation = ++m_QueuedGeneration;
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = StartCoroutine(QueuedWrapper(std::move(next.routine), std::move(next.name), generation));
    // If this start is generation 5 and the wrapper finishes during StartCoroutine, m_QueuedEnded
    // is already 5 and the handle is not kept. Otherwise the handle marks the slot as taken.
    if (m_QueuedEnded != generation)
        m_Queued = handle;
}

// Advances the routine by one step. A standard exception is logged, the screen is given back to
// the player, and the false result makes the wrapper treat the failure as a normal end, so the
// queue moves on.
bool TutorialRunner::StepGuarded(const OrvanEngine::Enumerator& routine, const std::string& name)
{
    try
    {
        return routine->MoveNext();
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + name + " failed: " + ErrorMessage(e));
        RestoreScreenAfterRoutineFailure();
        return false;
    }
}

OrvanEngine::Enumerator TutorialRunner::QueuedWrapper(OrvanEngine::Enumerator routine, std::string name, int32_t generation)
{
    tutorial_runner_detail::RunnerLog(name + " started");
    // The inner routine is stepped by hand so that each step passes through StepGuarded. Whatever
    // it yields is handed on unchanged, so its waits still work.
    while (StepGuarded(routine, name))
        co_yield routine->get_Current();
    tutorial_runner_detail::RunnerLog(name + " ended");
    // The end is recorded first, for a starter that is still inside StartCoroutine. The slot is
    // cleared only while this is the newest generation, so a late end cannot drop the handle of a
    // successor.
    m_QueuedEnded = generation;
    if (generation == m_QueuedGeneration)
        m_Queued = nullptr;
}

// Does for the direct slot what QueuedWrapper does for the queue. The separate generation and end
// marks let the two overlap without clearing each other's handle.
OrvanEngine::Enumerator TutorialRunner::DirectWrapper(OrvanEngine::Enumerator routine, std::string name, int32_t generation)
{
    tutorial_runner_detail::RunnerLog(name + " started");
    while (StepGuarded(routine, name))
        co_yield routine->get_Current();
    tutorial_runner_detail::RunnerLog(name + " ended");
    m_DirectEnded = generation;
    if (generation == m_DirectGeneration)
        m_Direct = nullptr;
}

// This and the next two wait their turn in the queue, unlike StartRebirth and StartEntry, which
// first stop whatever is playing.
void TutorialRunner::StartGameStart() { Enqueue(TutorialRoutines::GameStartRoutine::Run(), "game start routine"); }
void TutorialRunner::StartFloorRestart() { Enqueue(TutorialRoutines::FloorRestartRoutine::Run(), "floor restart routine"); }
void TutorialRunner::StartFloorTransition() { Enqueue(TutorialRoutines::FloorTransitionRoutine::Run(), "floor transition routine"); }

void TutorialRunner::StartRevive(int32_t mode, float strength)
{
    // The mode goes to the routine unchanged; here it only picks the name for the log, where
    // anything but 0 counts as free.
    Enqueue(TutorialRoutines::ReviveRoutine::Run(mode, strength), mode == 0 ? "paid revive routine" : "free revive routine");
}

void TutorialRunner::StartRebirth(std::optional<int32_t> startFloor)
{
    // Frees both slots so the rebirth is not held up by a routine in progress. The rebirth itself
    // starts from Update, not within this call.
    StopAll();
    Enqueue(TutorialRoutines::RebirthRoutine::Run(startFloor), "rebirth routine");
}

void TutorialRunner::StartEntry(std::optional<std::string> data, std::string title)
{
    StopAll();
    Enqueue(TutorialRoutines::EntryRoutine::Run(std::move(data), std::move(title)), "entry routine");
}

namespace
{
// "rebirth [START FLOOR]": the start floor, when typed, lies within the floor table.
class RebirthConsoleCommand final : public IGameOperation
{
public:
    explicit RebirthConsoleCommand(const std::vector<std::string>& words)
    {
        // Bad words are refused while the command is being built, before Run can touch the game.
        if (words.size() > 1)
            ThrowArgument(std::string("Tutorial runner: usage: ") + TutorialRunner::kRebirthWord + " [START FLOOR]");
        // With no word typed m_StartFloor stays empty, and StartRebirth receives it that way.
        if (words.empty())
            return;
        const int32_t floor = ConsoleWords::Int(words, 0);
        const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
        // Without a floor table the last floor is 0, so any typed number is refused. With 50
        // floors, 1 to 50 pass and 0 and 51 throw.
        const int32_t last = levels ? static_cast<int32_t>(levels->get_Floors().size()) : 0;
        if (floor < 1 || floor > last)
            ThrowArgument("Tutorial runner: no floor " + words[0] + " to start again from (1 to " + std::to_string(last) + ")");
        m_StartFloor = floor;
    }
    OrvanEngine::Enumerator Run() override
    {
        // The start floor is a parameter, so the coroutine's frame has its own copy and does not
        // depend on this command object staying alive.
        return [](std::optional<int32_t> startFloor) -> OrvanEngine::Enumerator {
            auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
            // Checked when the command runs and not when it is built, since the floor in play can
            // change in between.
            if (!model || !model->currentFloor)
                ThrowInvalidOperation("Tutorial runner: no floor is in play to leave by a rebirth");
            // This only stops the slots and enqueues, so the command is over before the rebirth
            // has played.
            Deref(TutorialRunner::Current()).StartRebirth(startFloor);
            co_return;
        }(m_StartFloor);
    }

private:
    std::optional<int32_t> m_StartFloor;
};

// "timedboost start|stop": the gameplay scene's timed boost, whose start and end the view routines answer.
class TimedBoostConsoleCommand final : public IGameOperation
{
public:
    explicit TimedBoostConsoleCommand(const std::vector<std::string>& words)
    {
        // Exactly one word is accepted, spelled in lower case, so the comparison below has just
        // two cases to tell apart.
        if (words.size() != 1 || (words[0] != "start" && words[0] != "stop"))
            ThrowArgument(std::string("Tutorial runner: usage: ") + TutorialRunner::kTimedBoostWord + " start|stop");
        m_Start = words[0] == "start";
    }
    OrvanEngine::Enumerator Run() override
    {
        return [](bool start) -> OrvanEngine::Enumerator {
            // Looked up at run time because the controller belongs to the gameplay scene, which
            // need not be loaded when the command is typed.
            const OrvanEngine::Ref<BoostController> boost = OrvanEngine::Object::FindObjectOfType<BoostController>();
            if (!boost)
                ThrowInvalidOperation("Tutorial runner: the gameplay scene has no timed boost");
            Log(std::string(TutorialRunner::kLogPrefix) + (start ? "the timed boost is started" : "the timed boost is stopped"));
            if (start)
                boost->StartBoost();
            else
                boost->Stop();
            co_return;
        }(m_Start);
    }

private:
    bool m_Start = true;
};
} // namespace

void TutorialRunner::RegisterConsoleWord()
{
    // Each word is registered only when Select does not find it, so calling this again adds no
    // duplicate.
    if (!ConsoleCommands::Select(kRebirthWord))
        ConsoleCommands::Register(ConsoleCommandAttribute(kRebirthWord), "RebirthConsoleCommand",
                                  [](const std::vector<std::string>& words) { return std::make_shared<RebirthConsoleCommand>(words); });
    if (!ConsoleCommands::Select(kTimedBoostWord))
        ConsoleCommands::Register(ConsoleCommandAttribute(kTimedBoostWord), "TimedBoostConsoleCommand",
                                  [](const std::vector<std::string>& words) { return std::make_shared<TimedBoostConsoleCommand>(words); });
}

void TutorialRunner::EnqueueSource(std::shared_ptr<IEndOfFloorFlow> source)
{
    if (!source)
        return;
    // The source lives as long as its routine.
    Enqueue([](std::shared_ptr<IEndOfFloorFlow> flow) -> OrvanEngine::Enumerator { GAME_RUN_TO_END(flow->Run()); }(source), "end-of-floor sequence");
}

void TutorialRunner::StartFloorCompletion(const std::string& title)
{
    StopAll();
    EnqueueSource(FloorCompletionSequence::Create(title));
}

void TutorialRunner::StartFloorEndFlow(bool mode, const std::string& message)
{
    StopAll();
    // Only the true mode has a flow of its own; false plays the same completion sequence as
    // StartFloorCompletion.
    if (mode)
        EnqueueSource(EndOfFloorFlow::CreateForMode(true, message));
    else
        EnqueueSource(FloorCompletionSequence::Create(message));
}

void TutorialRunner::StartLeaveFlow(std::shared_ptr<FloorState> floor, const std::string& message)
{
    StopAll();
    EnqueueSource(EndOfFloorFlow::CreateForMainFloor(std::move(floor), message));
}

void TutorialRunner::OnEnable()
{
    const OrvanEngine::Ref<TutorialRunner> self = OrvanEngine::RefTo(this);
    // Without an event source nothing is subscribed. Each handler added here needs its counterpart
    // in OnDisable, or a disabled runner would go on answering that event.
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_FloorFinished(GameEvent006Handler::Bind<&TutorialRunner::OnFloorResult>(self));
        events->add_FloorPhaseChanged(GameEvent008Handler::Bind<&TutorialRunner::OnPhaseChanged>(self));
        events->add_CharacterSpawned(GameEvent010Handler::Bind<&TutorialRunner::OnCharacterSpawned>(self));
        events->add_CharacterDied(GameEvent013Handler::Bind<&TutorialRunner::OnCharacterDied>(self));
        events->add_CharacterTargetChanged(GameEvent024Handler::Bind<&TutorialRunner::OnBossEngaged>(self));
        // The start of a boost brings the boss view and its end the floor view. Both use the
        // direct slot, so they do not wait for the queue.
        events->add_BoostStarted(GameEvent091Handler::Bind<&TutorialRunner::OnBossView>(self));
        events->add_BoostEnded(GameEvent092Handler::Bind<&TutorialRunner::OnFloorView>(self));
    }
}

void TutorialRunner::OnDisable()
{
    const OrvanEngine::Ref<TutorialRunner> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        // These are newly bound handlers, not the ones added earlier, so removal relies on a bind
        // of the same method and object being recognised as equal. Method and event must therefore
        // match OnEnable exactly.
        events->remove_FloorFinished(GameEvent006Handler::Bind<&TutorialRunner::OnFloorResult>(self));
        events->remove_FloorPhaseChanged(GameEvent008Handler::Bind<&TutorialRunner::OnPhaseChanged>(self));
        events->remove_CharacterSpawned(GameEvent010Handler::Bind<&TutorialRunner::OnCharacterSpawned>(self));
        events->remove_CharacterDied(GameEvent013Handler::Bind<&TutorialRunner::OnCharacterDied>(self));
        events->remove_CharacterTargetChanged(GameEvent024Handler::Bind<&TutorialRunner::OnBossEngaged>(self));
        events->remove_BoostStarted(GameEvent091Handler::Bind<&TutorialRunner::OnBossView>(self));
        events->remove_BoostEnded(GameEvent092Handler::Bind<&TutorialRunner::OnFloorView>(self));
    }
}

void TutorialRunner::OnPhaseChanged(FloorPhase, FloorPhase phase)
{
    // A floor entered (anew) starts without a boss fight or revives, and its win is judged against the reach it began with.
    if (phase == FloorPhase::Start)
        if (auto* game = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()); game && game->currentFloor)
        {
            TutorialRoutines::ReviveLedgerFor(game->currentFloor) = TutorialRoutines::ReviveLedger();
            const Player* player = game->get_Player();
            // Without a player the mark is the largest int32, which no floor index can exceed.
            m_FloorIndexAtStart = player ? player->GetFloorIndex(false) : INT32_MAX;
        }
    // The boss stage's steps play on any floor.
    if (AnswersBossStage && phase == FloorPhase::Advance)
        Enqueue(TutorialRoutines::FloorBannerStep::Run(), "floor banner step");
    else if (AnswersBossStage && phase == FloorPhase::Reward)
        Enqueue(TutorialRoutines::BossPanelStep::Run(), "boss panel step");
    // The boss stage's steps are already queued by now, so the returns from here on skip only the
    // floor start's steps.
    if (!AnswersFloorStart || (phase != FloorPhase::Start && phase != FloorPhase::Intro))
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // The camera and HUD steps are for floors that IsStandardFloor does not accept. A floor
    // without a definition gets neither.
    if (!floor || !floor->definition || FloorState::IsStandardFloor(*floor))
        return;
    if (phase == FloorPhase::Start)
        Enqueue(TutorialRoutines::FloorCameraStep::Run(), "floor camera step");
    else
        Enqueue(TutorialRoutines::FloorHudStep::Run(), "floor HUD step");
}

void TutorialRunner::OnCharacterSpawned(Character* character)
{
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    // Opens the boss fight in the ledger; OnCharacterDied closes it again if the hero is still
    // standing.
    if (character && model && model->currentFloor && TutorialRoutines::IsFloorBoss(*character))
        TutorialRoutines::ReviveLedgerFor(model->currentFloor).bossFight = true;
}

void TutorialRunner::OnCharacterDied(Character* victim, Character* killer, bool, SkillKind)
{
    // The boss beaten while the hero stands ends the boss fight; the hero's own fall takes
    // everyone with it, and that fight was lost to the boss.
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (!victim || !model || !model->currentFloor || !TutorialRoutines::IsFloorBoss(*victim))
        return;
    const Character* hero = FloorState::GetActiveCharacter();
    TutorialRoutines::ReviveLedger& ledger = TutorialRoutines::ReviveLedgerFor(model->currentFloor);
    if (hero && !hero->IsDead)
        ledger.bossFight = false;
    // A victim not yet flagged dead may still be in the count, so one live boss is allowed then
    // and none otherwise. With two bosses, the first flagged death leaves 1, which is above 0, and
    // returns; the second leaves 0 and goes on.
    if (!ledger.bossBanner || TutorialRoutines::CountLiveBosses(*model->currentFloor) > (victim->IsDead ? 0 : 1))
        return;
    // Lowered before the routine is queued, so one banner leads to one defeat routine, and a later
    // engagement can raise a new banner.
    ledger.bossBanner = false;
    Enqueue(TutorialRoutines::BossDefeatedRoutine::Run(killer == nullptr), "boss defeated routine");
    // Tracking is optional: without a controller the defeat routine still plays.
    if (const OrvanEngine::Ref<Online::AnalyticsController>& analytics = Online::OnlineRegistry::Controller())
        analytics->TrackLevelResult(model->get_Player(), victim->PrototypeName, victim->EnemyVariant1, victim->EnemyVariant2, true,
                                    TutorialRoutines::kBossLevelResultCode);
}

void TutorialRunner::OnBossEngaged(Character* character, Character*)
{
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (!AnswersBossStage || !character || !model || !model->currentFloor || character->IsDead || !TutorialRoutines::IsFloorBoss(*character))
        return;
    const Character* hero = FloorState::GetActiveCharacter();
    TutorialRoutines::ReviveLedger& ledger = TutorialRoutines::ReviveLedgerFor(model->currentFloor);
    // Target changes can come many times in a fight. The banner needs the boss to aim at the
    // active hero, and bossBanner then blocks repeats until the boss falls or the floor starts
    // again.
    if (!hero || character->Target != hero || ledger.bossBanner)
        return;
    ledger.bossBanner = true;
    Enqueue(BossBanner::Create(character)->Run(), "boss banner");
}

void TutorialRunner::OnBossView() { RunDirect(TutorialRoutines::BossViewRoutine::Run(), "boss view routine"); }

// Shares its slot with the boss view, so a boost that ends early cuts that view short.
void TutorialRunner::OnFloorView() { RunDirect(TutorialRoutines::FloorViewRoutine::Run(), "floor view routine"); }

void TutorialRunner::OnFloorResult(Battlefield* field)
{
    if (!field)
        return;
    // m_AfterDefeat is set together with the routine and keeps the last handled result: outcome 1
    // sets it, and 0, 2 and 3 clear it. Any other outcome queues nothing and leaves it unchanged.
    switch (field->outcome)
    {
    case 0:
    case 2:
        m_AfterDefeat = false;
        Enqueue(TutorialRoutines::FloorClearedRoutine::Run(), "floor cleared routine");
        break;
    case 1:
        m_AfterDefeat = true;
        Enqueue(TutorialRoutines::DefeatRoutine::Run(), "defeat routine");
        break;
    case 3:
        m_AfterDefeat = false;
        Enqueue(TutorialRoutines::RunCompletionRoutine::Run(), "run completion routine");
        break;
    default:
        break;
    }
}

// Undoes what a routine may leave behind when it throws midway: a visible overlay, an input
// override in the tutorial slot and disabled gameplay input. Each part is looked up separately and
// passed over if absent, so a missing one does not keep the others from being restored.
void RestoreScreenAfterRoutineFailure()
{
    if (TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current())
        overlay->HideAll();
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        input->SetInputOverride(TutorialRoutines::kTutorialInputSlot, 0);
    if (const OrvanEngine::Ref<GameplayInput> gameplay = ServiceRegistry::get_Input())
        gameplay->set_Enabled(true);
}

void RegisterTutorialClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    // Only the engine's own callbacks are listed. The game event handlers need no entry because
    // OnEnable binds them directly.
    img.Class<TutorialRunner>("Game", "TutorialRunner")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &TutorialRunner::OnEnable)
        .Method("OnDisable", &TutorialRunner::OnDisable)
        .Method("Update", &TutorialRunner::Update);
    img.Class<TutorialScreenOverlay>("Game", "TutorialScreenOverlay")
        .Base<MonoBehaviour>()
        .Field("Overlay", &TutorialScreenOverlay::Overlay)
        .Field("OverlayImage", &TutorialScreenOverlay::OverlayImage)
        .Field("CaptionGroup", &TutorialScreenOverlay::CaptionGroup)
        .Field("CaptionText", &TutorialScreenOverlay::CaptionText)
        .Field("CountdownGroup", &TutorialScreenOverlay::CountdownGroup)
        .Field("CountdownText", &TutorialScreenOverlay::CountdownText);
    img.Class<RevivePopupContent>("Game", "RevivePopupContent").Base<MenuBase>();
    RegisterHighlightClasses(img);
    RegisterTextShadowPresetClasses(img);
    RegisterTutorialCardClasses(img);
    RegisterTransformShakeClasses(img);
    RegisterPresentationBehaviourClasses(img);
    RegisterScreenSupportClasses(img);
    RegisterCharacterEffectMarkerClasses(img);
    RegisterNoticeContentClasses(img);
}

void InstallTutorialFactories()
{
    // No runner is made here. Create is stored as the factory for the same service slot that
    // Current() reads.
    Ui::UiServiceFactories::Component(Ui::UiService::TutorialPlayer) = &TutorialRunner::Create;
    UiQueries::InstallFinder();
    TutorialRoutineReader::Read() = &TutorialRoutine::Read;
    MessageFactory::RegisterTutorialMessages();
    TutorialRunner::RegisterConsoleWord();
}
} // namespace Game
