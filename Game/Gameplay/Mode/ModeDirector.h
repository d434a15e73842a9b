#pragma once
// Turns the stage table into fights: when the mode's floor is ready (event 132)
// it starts the run's current entry and has its enemies spawned at a free spawn
// point; each defeated enemy (event 13) counts into the run, and the fall of
// the active character either saves it once or fails the run. The spawner the
// director is handed to calls Begin and End.
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Mode/ModeConfig.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Events/GameEventList.h"

namespace Game
{
class IGameEvents;
class ModeDirector;
class ModeRun;
class ModeStageTable;
class Player;

// What the mode asks of the floor's spawner.
class IModeSpawner
{
public:
    virtual ~IModeSpawner() = default;
    // The director takes over the spawning (its Begin runs) and gives it back (End).
    virtual void TakeDirector(ModeDirector* director) = 0;
    virtual void DropDirector() = 0;
    // An index into the battlefield's spawn points.
    virtual int32_t PickSpawnPointIndex() = 0;
    virtual void TakePlayer(Player* player) = 0;
    // Spawns the records at the point.
    virtual void SpawnMembers(std::vector<SpawningData> records, const BattlefieldAnchor& point) = 0;
};

// Shared, so that a spawner's state can outlive it without reaching freed memory.
class ModeDirector : public std::enable_shared_from_this<ModeDirector>
{
public:
    static constexpr const char* kLogPrefix = "Mode director: ";
    // The prototype tiers enemies are drawn from.
    static const std::vector<int32_t>& EnemyTiers();
    // Characters this close to a spawn point occupy it.
    static constexpr float kOccupiedRadius = 1.0f;

    ModeDirector(IModeSpawner* spawner, std::shared_ptr<ModeStageTable> table, std::shared_ptr<ModeRun> run, SurvivalModeConfigRef config,
                 IGameEvents* events, Player* player);
    ~ModeDirector();

    void Begin();
    void End();
    void NotifyPlayer();
    void OnReadyToFight();
    void OnCharacterDefeated(Character* character, Character* defeater, bool flag, SkillKind kind);
    void SpawnEntry();

    // A free point, drawn from the spawner; when every point is taken after as
    // many draws as there are points, the least crowded (the first of equals).
    static int32_t PickFreePoint(const Battlefield& field, IModeSpawner& spawner);
    static int32_t CountNear(const Battlefield& field, const BattlefieldAnchor& point);
    bool CanSave(Character& character) const;
    bool get_IsSubscribed() const { return m_Subscribed; }

private:
    IModeSpawner* m_Spawner;
    std::shared_ptr<ModeStageTable> m_Table;
    std::shared_ptr<ModeRun> m_Run;
    SurvivalModeConfigRef m_Config;
    IGameEvents* m_Events;
    Player* m_Player;
    bool m_Subscribed = false;
};
} // namespace Game
