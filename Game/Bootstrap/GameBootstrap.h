#pragma once
// The gameplay bootstrap: created first by the app bootstrap's start-up. Its
// set-up makes the gameplay services over ten steps (one a frame) and stores
// them in the gameplay registry; the first step creates the event hub, so every
// service made later can subscribe while it initialises. A restart tears the
// services down and runs the set-up again with the first start clear: the three
// pools made on the first start stay. It also hosts the coroutine service's
// routines, saves on pause and publishes the dungeon levels.
#include <cstdint>
#include <functional>
#include <memory>

#include "Game/Base/Delegate.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class GoalKeeper;
class AwayTimeTracker;
class DungeonLevelRegistry;
class IGameplayRelay;
class Player;

// What the bootstrap's pause, focus and configuration handling reach beyond the
// gameplay side (the app bootstrap's readiness, the save operation, the editor
// switch, the app services' configuration event).
struct GameplayHostSeams
{
    // The app bootstrap's readiness check; unset: not ready.
    static std::function<bool()>& IsGameReady();
    // Saves the player; unset: nothing is saved.
    static std::function<void(Player&)>& SavePlayer();
    static inline bool SaveOnFocusLoss = false;
    // The parent of pooled objects (the core services' persistent root); unset or
    // none: pooled objects are kept across scene loads at the scene root.
    static std::function<OrvanEngine::Ref<OrvanEngine::Transform>()>& PersistentRoot();
    // Raised when the game configuration changes.
    static Event<>& ConfigurationChanged();
};

class GameBootstrap : public Core::CoroutineHost, public Core::ICoroutineRunner
{
public:
    static constexpr int32_t kStepCount = 10;
    static constexpr int32_t kRestartStepCount = 7;
    static constexpr const char* kSceneRootPrefabPath = "Prefabs/GameplayRoot";
    // Layers of the pooled characters, physics bodies and area effects.
    static constexpr int32_t kCharacterLayer = 8, kPhysicsBodyLayer = 11, kAreaEffectLayer = 12;

    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override { return SetupServices(firstStart); }
    void OnTeardown() override { TeardownServices(); }

    OrvanEngine::Enumerator SetupServices(bool firstStart = true);
    // Disposes the relays and the status watcher, clears the registry but the
    // event hub, the pools, the spawn picks, the products and the scene root,
    // and destroys the component services with their objects.
    void TeardownServices();

    void OnEnable();
    void OnDisable();
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);
    // Quitting saves as going to the background does: the run's progress since
    // the last save would be lost otherwise.
    void OnApplicationQuit();
    // The configuration-changed handler: the dungeon levels made by set-up step 6
    // go to the registry (none before it).
    void PublishDungeonLevels();
    // The same, called by the set-up at the end of step 6, so that a restart
    // never leaves floor entry without them.
    void PublishDungeonLevelsNow() { PublishDungeonLevels(); }
    void SaveGame();

    OrvanEngine::Ref<OrvanEngine::Coroutine> RunCoroutine(const OrvanEngine::Enumerator& routine) override { return StartCoroutine(routine); }
    void StopRunning() override { StopAllCoroutines(); }
    void StopRoutines() { StopAllCoroutines(); }

    // Steps run by the last set-up (tests and the start-up's log).
    int32_t get_StepsRun() const { return m_StepsRun; }

private:
    void LogStep(int32_t step);
    std::shared_ptr<DungeonLevelRegistry> m_DungeonLevels;
    std::shared_ptr<IGameplayRelay> m_ThresholdRelay;
    std::shared_ptr<IGameplayRelay> m_FloorRelay;
    OrvanEngine::Ref<GoalKeeper> m_GoalKeeper;
    OrvanEngine::Ref<AwayTimeTracker> m_AwayTime;
    int32_t m_StepsRun = 0;
};
} // namespace Game
