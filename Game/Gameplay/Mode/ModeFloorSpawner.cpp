/*
 * Connects the mode's director to the floor's spawner through a spawner state. Taking the director
 * installs the state, whose Enter and Exit run the director's Begin and End and whose Update
 * raises the ready event while the run is idle. ModeFloorSpawner looks the spawner up anew for
 * each request and keeps no reference to it.
 */
#include "Game/Gameplay/Mode/ModeFloorSpawner.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Services/GameplayServices.h"

namespace Game
{
void ModeSpawnerState::Enter()
{
    if (std::shared_ptr<ModeDirector> director = m_Director.lock())
        director->Begin();
}

void ModeSpawnerState::Exit()
{
    if (std::shared_ptr<ModeDirector> director = m_Director.lock())
        director->End();
}

void ModeSpawnerState::Update()
{
    const ModeRun& run = Deref(m_Run.get());
    if (run.running || run.failed || !m_Spawner || m_Spawner->get_IsBusy())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    // Raised again on each update until the run is marked running or failed, or the spawner is
    // busy.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseModeSequenceFinished();
}

OrvanEngine::Ref<FloorSpawner> ModeFloorSpawner::Find()
{
    OrvanEngine::Ref<GameplaySceneRoot> root = ServiceRegistry::get_SceneRootComponent();
    OrvanEngine::Ref<FloorSpawner> spawner = Deref(root).GetComponent<FloorSpawner>();
    // The result is unused: the call raises the null-reference error here, before a null spawner
    // can be returned.
    Deref(spawner);
    return spawner;
}

void ModeFloorSpawner::TakeDirector(ModeDirector* director)
{
    std::weak_ptr<ModeDirector> shared = Deref(director).weak_from_this();
    // A director that no shared_ptr owns gives an empty weak pointer; the state could never lock
    // it, and Begin would silently not run.
    if (shared.expired())
        ThrowInvalidOperation("the mode's director is not shared");
    OrvanEngine::Ref<FloorSpawner> spawner = Find();
    spawner->SetState(std::make_shared<ModeSpawnerState>(spawner, std::move(shared), m_Run));
}

void ModeFloorSpawner::DropDirector()
{
    OrvanEngine::Ref<GameplaySceneRoot> root = ServiceRegistry::get_SceneRootComponent();
    if (!root)
        return;
    OrvanEngine::Ref<FloorSpawner> spawner = root->GetComponent<FloorSpawner>();
    // A state of another type is left in place.
    if (spawner && dynamic_cast<ModeSpawnerState*>(spawner->get_State()))
        spawner->ResetState();
}

int32_t ModeFloorSpawner::PickSpawnPointIndex() { return Find()->PickRandomPointIndex(); }

void ModeFloorSpawner::SpawnMembers(std::vector<SpawningData> records, const BattlefieldAnchor& point) { Find()->StartGroupRoutine(std::move(records), point); }
} // namespace Game
