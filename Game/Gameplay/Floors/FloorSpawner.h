#pragma once
// The floor's spawner: groups of enemies at the floor's spawn points (one
// character a frame), the floor's boss, the selected companion beside the hero
// and summoned creatures around a character. A replaceable state decides when;
// the initial state spawns a new group whenever no living non-hero is left
// while the floor is in play, and runs the floor's watch routine, which picks
// the floor's end.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class FloorSpawner;
class FloorState;
class Player;

// The spawner's constants.
struct SpawnRules
{
    static constexpr int32_t kSmallGroupMin = 3, kSmallGroupMax = 5;
    static constexpr int32_t kLargeGroupMin = 6, kLargeGroupMax = 8;
    static constexpr float kBossDistance = 10.0f;
    static constexpr int32_t kSummonLimit = 8;
    // The prototype kind of a summoned creature.
    static constexpr int32_t kSummonKind = 64;
    // The pity roll: at most one grant a floor, the chance back to 0 after one.
    static constexpr int32_t kPityLimit = 1;
    static constexpr float kPityReset = 0.0f;
    static constexpr int32_t kGroupModifier = 12;
};

// What the spawner and its state ask of the player record, the balance and the
// state service. The built-in form knows no allowance (no cap), no level
// record flag, no cleared or reached floor, no companion and no summon
// prototype, and takes a hero's progress from the character; their owners publish their own.
class IFloorPlayFacts
{
public:
    virtual ~IFloorPlayFacts() = default;
    // The player's floor allowance less the defeated count, never below 0.
    virtual int32_t GetRemainingFloorKills(Player& player, const FloorState& floor) = 0;
    // The hero's progress through its definition (0 to 1 and beyond).
    virtual float GetDefinitionProgress(Character& hero) = 0;
    // The player's level record flag and the floor number it was set on.
    virtual bool GetLevelRecordFlag(Player& player) = 0;
    virtual int32_t GetLevelRecordFloor(Player& player) = 0;
    virtual bool HasClearedFloor(Player& player, const FloorState& floor) = 0;
    virtual bool HasReachedFloor(Player& player, int32_t floorNumber) = 0;
    // The state service's yes/no query (input and automatic moves wait).
    virtual bool IsStateBlocked() = 0;
    // The balance's group sizes used while the state service blocks, and the
    // first floor of the special character.
    virtual int32_t BalanceGroupLow() = 0;
    virtual int32_t BalanceGroupHigh() = 0;
    virtual int32_t SpecialMinimumFloor() = 0;
    // The pity increment of the character drawn for the floor (0: none).
    virtual float PityIncrement(Player& player, const FloorState& floor, const std::string& characterId) = 0;
    // The player's selected companion and its level; none: no companion.
    virtual std::shared_ptr<CharacterPrototype> SelectedCompanion(Player& player, int32_t& level) = 0;
    virtual void StoreCompanion(Player& player, const CharacterRef& companion) = 0;
    virtual std::shared_ptr<CharacterPrototype> SummonPrototype() = 0;
    virtual float SummonDuration(Character& owner, const CharacterPrototype& prototype) = 0;

    // The built-in form unless a test or the owners set another.
    static std::shared_ptr<IFloorPlayFacts>& Current();
};

// The floor's end operations the watch routine runs (their meanings are the
// floor operations'). The built-in forms finish the battlefield with the code.
class IFloorEndOperations
{
public:
    virtual ~IFloorEndOperations() = default;
    virtual GameOperationRef MakeEnd(int32_t kind) = 0;
    virtual GameOperationRef MakeResult(int32_t code) = 0;
    static std::shared_ptr<IFloorEndOperations>& Current();
};

class ISpawnerState
{
public:
    virtual ~ISpawnerState() = default;
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    virtual void Update() = 0;
    virtual void OnGroupSpawned(FloorState& floor, Battlefield& battlefield) = 0;
};

// One spawn record per character of a group.
// What event 11 carries as its first argument: where the group arrived.
class SpawnSpot final : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Vector3 point{};
};

class SpawnGroupBuilder
{
public:
    // The player and floor are the callers' context; an entry needs only the spawn level.
    SpawnGroupBuilder(Player*, FloorState*, int32_t spawnLevel) : m_Level(spawnLevel) {}
    // An enemy of the prototype at the point (an unknown id: the missing-key error).
    void Add(const std::string& prototypeId, const BattlefieldAnchor& point);
    // The floor's boss or special character.
    void AddSpecial(const std::string& prototypeId, const BattlefieldAnchor& point, bool flagA, bool flagB);
    const std::vector<SpawningData>& get_Entries() const { return m_Entries; }

private:
    SpawningData Make(const std::string& prototypeId, const BattlefieldAnchor& point) const;
    int32_t m_Level;
    std::vector<SpawningData> m_Entries;
};

class FloorSpawner : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kDefinitionsFolder = "SpawnDefinitions";
    static constexpr const char* kLogPrefix = "Floor spawner: ";

    void Awake();
    void FixedUpdate();
    void OnDestroy();

    ISpawnerState* get_State() const { return m_State.get(); }
    // Exit of the current state, then Enter of the new one (none: the null-reference error).
    void SetState(std::shared_ptr<ISpawnerState> state);
    void ResetState();

    int32_t get_PointIndex() const { return m_PointIndex; }
    int32_t AdvancePointIndex();
    int32_t ContinuePointIndex();
    int32_t PickRandomPointIndex();

    static void SpawnSelectedCompanion(Player& player);
    static void SummonCreatures(Character& owner, int32_t count, std::optional<OrvanEngine::Vector3> position);
    void SpawnBoss();
    // The given id when there is one, else the floor's boss.
    void SpawnBossAt(const std::string& id, const BattlefieldAnchor& point, bool flagA, bool flagB);
    void SpawnNextGroup();
    void SpawnOne(const CharacterPrototype& prototype, int32_t index);
    void SpawnGroup(Battlefield& battlefield, const BattlefieldAnchor& point, int32_t count, const std::string& prototypeId);
    void StartGroupRoutine(std::vector<SpawningData> entries, const BattlefieldAnchor& point);
    void StopRoutine();
    bool get_IsBusy() const { return !m_Routine.IsNullReference(); }

    void LoadDefinitions();
    const OrderedDict<std::string, JsonValue>& get_Definitions() const { return m_Definitions; }

    // The group size between low and high by the hero's progress (clamped to 0..1).
    static int32_t LerpCount(int32_t low, int32_t high, float progress);

private:
    void StartRoutine(std::vector<SpawningData> entries, bool boss, OrvanEngine::Vector3 spot);
    static OrvanEngine::Enumerator GroupRoutine(OrvanEngine::Ref<FloorSpawner> spawner, std::vector<SpawningData> entries, bool boss, OrvanEngine::Vector3 spot,
                                                std::shared_ptr<int32_t> generation);

    OrderedDict<std::string, JsonValue> m_Definitions;
    int32_t m_PointIndex = 0;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    std::shared_ptr<ISpawnerState> m_State;
    // Which routine the handle belongs to: an earlier routine that ends clears
    // a handle a later start overwrote only when it is still its own.
    std::shared_ptr<int32_t> m_Generation = std::make_shared<int32_t>(0);
};

class InitialSpawnerState final : public ISpawnerState, public std::enable_shared_from_this<InitialSpawnerState>
{
public:
    explicit InitialSpawnerState(OrvanEngine::Ref<FloorSpawner> spawner) : m_Spawner(std::move(spawner)) {}
    ~InitialSpawnerState() override;

    void Enter() override;
    void Exit() override;
    void Update() override;
    void OnGroupSpawned(FloorState& floor, Battlefield& battlefield) override;

    void SetWatchRunning(bool on);
    bool get_IsWatchRunning() const { return !m_Watch.IsNullReference(); }
    static int32_t GroupSize(Player& player, const FloorState& floor);
    void RequestSpecial(FloorState* floor);
    void TrySpawnSpecial();
    bool RollSpecial(FloorState& floor, int32_t spawnCount);
    bool get_SpecialPending() const { return m_SpecialPending; }
    // The state of the spawner in play, none outside its Enter and Exit.
    static std::weak_ptr<InitialSpawnerState>& Active();
    void OnPhaseChanged(FloorPhase previous, FloorPhase phase);

    // The floor's end checks, one round per fixed step while the floor is in play.
    static OrvanEngine::Enumerator WatchRoutine();

private:
    void Subscribe(bool on);

    OrvanEngine::Ref<FloorSpawner> m_Spawner;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Watch;
    bool m_SpecialPending = false;
    bool m_Subscribed = false;
};

void RegisterFloorSpawnerClasses(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
