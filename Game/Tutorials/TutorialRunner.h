#pragma once
// The one player of the game's scripted sequences: a first-in first-out queue
// of routines played strictly one after another on the runner, and beside it
// one short camera routine at a time. Gameplay events (the floor's phases and
// results above all), other routines, menus and operations start them; menus,
// the HUD and operations read IsRunning to hold back their own work meanwhile.
#include <climits>
#include <cstdint>
#include <deque>
#include <optional>
#include <memory>
#include <string>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Screens/TutorialTargetMarker.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Battlefield;
class Character;
class FloorState;
class IEndOfFloorFlow;

class TutorialRunner : public OrvanEngine::MonoBehaviour, public Ui::ITutorialStarter
{
public:
    static constexpr const char* kLogPrefix = "Tutorial runner: ";

    // The set-up's entry: a runner on a persistent child of the parent.
    static OrvanEngine::Ref<OrvanEngine::MonoBehaviour> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The set-up's runner; none before it or without one.
    static TutorialRunner* Current();

    bool get_IsRunning() const { return !m_Queued.IsNullReference(); }
    bool get_IsDirectRunning() const { return !m_Direct.IsNullReference(); }
    bool get_AfterDefeat() const { return m_AfterDefeat; }
    void set_AfterDefeat(bool value) { m_AfterDefeat = value; }
    size_t get_QueueLength() const { return m_Queue.size(); }
    // The player's floor index when the floor in play began (its phase Start); the largest value before any.
    int32_t get_FloorIndexAtStart() const { return m_FloorIndexAtStart; }
    // Whether the floor's phases 1 and 2 are answered, and its boss stage (phases 5
    // and 6, the boss's banner): a run whose console lines set the phase steers the
    // floor itself.
    bool AnswersFloorStart = true;
    bool AnswersBossStage = true;

    // Appended; the next update starts it when nothing plays. The name is for the log.
    void Enqueue(OrvanEngine::Enumerator routine, std::string name);
    // Stops the direct routine and starts this one at once.
    void RunDirect(OrvanEngine::Enumerator routine, std::string name);
    // Stops the queued and the direct routine; the queue stays.
    void StopAll();

    // Start operations (interrupting ones call StopAll first).
    void StartGameStart() override;
    void StartFloorRestart();
    void StartFloorTransition();
    void StartRevive(int32_t mode, float strength);
    // Interrupting: the rebirth, with the start floor handed to the ascension (none: its own choice).
    void StartRebirth(std::optional<int32_t> startFloor);
    // Interrupting: the mode run of the entry's data (none: the active run) made active and its floor
    // entered; the title names it in the log.
    void StartEntry(std::optional<std::string> data, std::string title);
    // The console's "rebirth [START FLOOR]".
    static constexpr const char* kRebirthWord = "rebirth";
    static void RegisterConsoleWord();
    void EnqueueSource(std::shared_ptr<IEndOfFloorFlow> source);
    // Interrupting: the running routines stop and the floor's end plays next.
    // The victory sequence with its title.
    void StartFloorCompletion(const std::string& title);
    // The walk-off that switches the mode on when the flag is set; the victory sequence otherwise.
    void StartFloorEndFlow(bool mode, const std::string& message);
    // The walk-off of a main floor.
    void StartLeaveFlow(std::shared_ptr<FloorState> floor, const std::string& message);

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void Update();

    // Gameplay events.
    void OnPhaseChanged(FloorPhase previous, FloorPhase phase);
    void OnFloorResult(Battlefield* field);
    // The floor's boss coming and falling: the revive ledger's boss fight.
    void OnCharacterSpawned(Character* character);
    void OnCharacterDied(Character* victim, Character* killer, bool flag, SkillKind skill);
    // The boss turning on the active hero is announced once per floor state.
    void OnBossEngaged(Character* character, Character* previous);
    // The timed boost's start and end turn the view (direct slot).
    void OnBossView();
    void OnFloorView();
    // The console's "timedboost start|stop": the gameplay scene's timed boost.
    static constexpr const char* kTimedBoostWord = "timedboost";

    // The markers steps put on characters of the scene, made from the prefab on first use.
    using MarkerPool = ObjectPool<OrvanEngine::Ref<TutorialTargetMarker>>;
    MarkerPool& GetMarkerPool(const char* prefabPath);

private:
    struct Pending
    {
        OrvanEngine::Enumerator routine;
        std::string name;
    };
    OrvanEngine::Enumerator QueuedWrapper(OrvanEngine::Enumerator routine, std::string name, int32_t generation);
    OrvanEngine::Enumerator DirectWrapper(OrvanEngine::Enumerator routine, std::string name, int32_t generation);
    // Steps the routine once; false when it ended or raised (the raise is logged and the screen restored).
    void StopCoroutineIfAny(OrvanEngine::Ref<OrvanEngine::Coroutine>& handle);
    static bool StepGuarded(const OrvanEngine::Enumerator& routine, const std::string& name);

    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Queued;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Direct;
    std::deque<Pending> m_Queue;
    bool m_AfterDefeat = false;
    int32_t m_FloorIndexAtStart = INT32_MAX;
    // A wrapper clears the handle of its own start only; one that ends within its
    // start (its first step) leaves no handle behind.
    int32_t m_QueuedGeneration = 0, m_DirectGeneration = 0;
    int32_t m_QueuedEnded = 0, m_DirectEnded = 0;
    std::unique_ptr<MarkerPool> m_Markers;
};

namespace tutorial_runner_detail
{
// Whether a console line setting the named phase steers the floor's start, and its boss stage.
bool SteersStart(const std::string& phase);
bool SteersBossStage(const std::string& phase);
} // namespace tutorial_runner_detail

// What a raising routine leaves behind is undone: the overlay hidden, the
// tutorial's input override released, gameplay input unlocked.
void RestoreScreenAfterRoutineFailure();

void RegisterTutorialClasses(OrvanEngine::ScriptImageBuilder& img);
// Fills the set-up's tutorial entry with the runner.
void InstallTutorialFactories();
} // namespace Game
