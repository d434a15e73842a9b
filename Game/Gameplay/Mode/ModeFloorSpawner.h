#pragma once
// The floor spawner as the mode's spawner: while a run is entered the
// director's state replaces the spawner's own, so the stage table's entries
// replace the floor's groups; it raises the mode's ready event (132) each fixed
// step the floor is in play, the run idle and the last group on the floor.
// The state holds the director weakly: a mode torn down while a run is entered
// drops its director, and the floor's later exit of the state finds it gone.
#include <memory>

#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Mode/ModeDirector.h"

namespace Game
{
class ModeRun;

class ModeSpawnerState final : public ISpawnerState
{
public:
    ModeSpawnerState(OrvanEngine::Ref<FloorSpawner> spawner, std::weak_ptr<ModeDirector> director, std::shared_ptr<ModeRun> run)
        : m_Spawner(std::move(spawner)), m_Director(std::move(director)), m_Run(std::move(run))
    {
    }
    void Enter() override;
    void Exit() override;
    void Update() override;
    void OnGroupSpawned(FloorState&, Battlefield&) override {}

private:
    OrvanEngine::Ref<FloorSpawner> m_Spawner;
    std::weak_ptr<ModeDirector> m_Director;
    std::shared_ptr<ModeRun> m_Run;
};

class ModeFloorSpawner final : public IModeSpawner
{
public:
    explicit ModeFloorSpawner(std::shared_ptr<ModeRun> run) : m_Run(std::move(run)) {}
    // The gameplay root's spawner (none: the null-reference error).
    static OrvanEngine::Ref<FloorSpawner> Find();

    void TakeDirector(ModeDirector* director) override;
    // Gives the floor's spawner its own state back when it holds a mode state;
    // nothing when the gameplay root or its spawner went already.
    void DropDirector() override;
    int32_t PickSpawnPointIndex() override;
    void TakePlayer(Player*) override {}
    void SpawnMembers(std::vector<SpawningData> records, const BattlefieldAnchor& point) override;

private:
    std::shared_ptr<ModeRun> m_Run;
};
} // namespace Game
