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
void ModeSpawnerState::Enter() { Deref(m_Director).Begin(); }

void ModeSpawnerState::Exit() { Deref(m_Director).End(); }

void ModeSpawnerState::Update()
{
    const ModeRun& run = Deref(m_Run.get());
    if (run.running || run.failed || !m_Spawner || m_Spawner->get_IsBusy())
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseModeSequenceFinished();
}

OrvanEngine::Ref<FloorSpawner> ModeFloorSpawner::Find()
{
    OrvanEngine::Ref<GameplaySceneRoot> root = ServiceRegistry::get_SceneRootComponent();
    OrvanEngine::Ref<FloorSpawner> spawner = Deref(root).GetComponent<FloorSpawner>();
    Deref(spawner);
    return spawner;
}

void ModeFloorSpawner::TakeDirector(ModeDirector* director)
{
    OrvanEngine::Ref<FloorSpawner> spawner = Find();
    spawner->SetState(std::make_shared<ModeSpawnerState>(spawner, director, m_Run));
}

void ModeFloorSpawner::DropDirector() { Find()->ResetState(); }

int32_t ModeFloorSpawner::PickSpawnPointIndex() { return Find()->PickRandomPointIndex(); }

void ModeFloorSpawner::SpawnMembers(std::vector<SpawningData> records, const BattlefieldAnchor& point) { Find()->StartGroupRoutine(std::move(records), point); }
} // namespace Game
