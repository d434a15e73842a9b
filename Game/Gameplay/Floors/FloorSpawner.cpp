/*
 * Puts enemies, bosses, companions and summoned creatures on the current floor's battlefield and
 * watches for the moment the floor should end. The spawner turns each request for a group or boss
 * into a list of spawn records and hands it to a coroutine that places them one by one. Its state
 * makes the requests: fixed updates refill an empty battlefield, phase events bring the opening
 * group and the boss, and a watch routine picks the end operation. A shared generation number
 * tells a running group whether a later start or stop has replaced it. A state must be exited
 * before it is dropped, because it holds raw event bindings and a running watch.
 */
#include "Game/Gameplay/Floors/FloorSpawner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/SpawnBatch.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
// With these answers the three watch branches that need a record flag or a cleared floor are not
// taken, so a floor ends through its pity flags or a finished fight.
class BuiltInPlayFacts final : public IFloorPlayFacts
{
public:
    // The largest integer makes the std::min in GroupSize leave the drawn size as it is.
    int32_t GetRemainingFloorKills(Player&, const FloorState&) override { return std::numeric_limits<int32_t>::max(); }
    float GetDefinitionProgress(Character& hero) override { return hero.GetDefinitionProgress(); }
    bool GetLevelRecordFlag(Player&) override { return false; }
    int32_t GetLevelRecordFloor(Player&) override { return 0; }
    bool HasClearedFloor(Player&, const FloorState&) override { return false; }
    bool HasReachedFloor(Player&, int32_t) override { return false; }
    bool IsStateBlocked() override
    {
        OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService();
        // A state service that is not registered counts as not blocked.
        return state && state->IsBlocked();
    }
    // Together with the high bound this gives one wide range, 3 to 8, in place of two random
    // draws: progress 0.5 gives 3 + 5 * 0.5 = 5.5, so 5 characters.
    int32_t BalanceGroupLow() override { return SpawnRules::kSmallGroupMin; }
    int32_t BalanceGroupHigh() override { return SpawnRules::kLargeGroupMax; }
    int32_t SpecialMinimumFloor() override { return 1; }
    // The increment of the character's rating on this floor; none for a key the table lacks.
    float PityIncrement(Player& player, const FloorState& floor, const std::string& characterId) override
    {
        const std::string key = ConfigTables::GetCharacterKey(player, floor.floorNumber, floor.get_HasContent(), characterId);
        const std::map<std::string, float>& increments = FeatureSettings::RateByRating();
        const auto found = increments.find(key);
        // An increment of 0 leaves the pity chance unchanged after a missed roll.
        return found == increments.end() ? 0.0f : found->second;
    }
    std::shared_ptr<CharacterPrototype> SelectedCompanion(Player&, int32_t&) override { return nullptr; }
    void StoreCompanion(Player&, const CharacterRef&) override {}
    std::shared_ptr<CharacterPrototype> SummonPrototype() override { return nullptr; }
    float SummonDuration(Character&, const CharacterPrototype&) override { return 0.0f; }
};

// Finishes the battlefield with its outcome and moves the floor on to its finish.
class FinishFloorNow final : public IGameOperation
{
public:
    FinishFloorNow(const char* what, int32_t code) : m_What(what), m_Code(code) {}
    OrvanEngine::Enumerator Run() override
    {
        // The text and code are passed as parameters, not captured, because the lambda object is
        // gone after this statement while the coroutine frame lives on. Parameters are copied into
        // the frame; captures would dangle at the first resume.
        return [](std::string what, int32_t code) -> OrvanEngine::Enumerator {
            IGameModel& model = Deref(ServiceRegistry::get_Game());
            FloorState& floor = Deref(model.get_CurrentFloor());
            Battlefield& field = Deref(floor.battlefield.get());
            Log("Floor " + what + " " + std::to_string(code) + " on floor " + std::to_string(floor.floorNumber));
            // Set before the finish phase is requested, so that the refill, the special character
            // and a group still arriving see an ended battlefield and hold back in the meantime.
            field.finished = 1;
            field.outcome = code;
            co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<KindValueArgs>(FloorPhase::Finish, 0.0f), 0.0f);
        }(m_What, m_Code);
    }

private:
    std::string m_What;
    int32_t m_Code;
};

class BuiltInEndOperations final : public IFloorEndOperations
{
public:
    // The kind becomes the battlefield's outcome unchanged: MakeEnd(3) leaves outcome 3.
    GameOperationRef MakeEnd(int32_t kind) override { return std::make_shared<FinishFloorNow>("end", kind); }
    GameOperationRef MakeResult(int32_t code) override { return std::make_shared<FloorResultOp>(code); }
};

IFloorPlayFacts& SpawnerFacts() { return Deref(IFloorPlayFacts::Current().get()); }
// The cast is needed because the registry hands out the interface, while the callers here work on
// the concrete model. A model of another class ends in Deref as null.
GameModel& SpawnerModel() { return Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())); }
const FloorDefinition& DefinitionOf(const FloorState& floor)
{
    return Deref(dynamic_cast<const FloorDefinition*>(floor.definition.get()));
}
const BattlefieldAnchor& SpotAt(const Battlefield& field, int32_t index) { return At(field.spawnPoints, index); }
// Without an active hero the progress is 0, which makes LerpCount return its low bound.
float HeroProgress()
{
    Character* hero = FloorFight::ActiveHero();
    return hero ? SpawnerFacts().GetDefinitionProgress(*hero) : 0.0f;
}
// Both bounds are included: RangeInt leaves out its upper bound, so RandomIn(3, 5) asks for 3 to 6
// and draws 3, 4 or 5.
int32_t RandomIn(int32_t min, int32_t max) { return GameRandom::RangeInt(min, max + 1); }
// The fight is over for the spawner once the active hero has fallen.
bool HeroDown()
{
    const Character* hero = FloorFight::ActiveHero();
    // A hero that is absent is not a fallen one, so spawning goes on without an active hero.
    return hero && hero->IsDead;
}
// Returns shared ownership, so a caller can compare or use the battlefield without it being
// destroyed in between.
std::shared_ptr<Battlefield> CurrentField()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    return floor ? floor->battlefield : nullptr;
}

// The companion and summon guard: a battlefield, and a phase other than 7, 8 and 11.
Battlefield* GuardedField()
{
    FloorState* floor = SpawnerModel().get_CurrentFloor();
    if (!floor || !floor->battlefield)
        return nullptr;
    if (floor->phase == 7 || floor->phase == 8 || floor->phase == 11)
        return nullptr;
    return floor->battlefield.get();
}

// Fills in only who, which level and where. The caller must still set the side and role flags,
// such as Hero and Companion, before spawning.
SpawningData PlacedData(const std::shared_ptr<CharacterPrototype>& prototype, int32_t level, const OrvanEngine::Vector3& position,
                        const OrvanEngine::Quaternion& rotation)
{
    SpawningData data;
    data.Prototype = prototype;
    data.Level = level;
    data.PositionX = position.x;
    data.PositionY = position.y;
    data.PositionZ = position.z;
    data.RotationX = rotation.x;
    data.RotationY = rotation.y;
    data.RotationZ = rotation.z;
    data.RotationW = rotation.w;
    return data;
}

// The watch routine runs on this shared host, not on the spawner, so it must be stopped through
// the same host.
OrvanEngine::Ref<OrvanEngine::MonoBehaviour> SpawnerRoutineHost() { return Deref(ServiceRegistry::get_RoutineHostService()).GetRoutineHost(); }
} // namespace

// Returns the slot itself, so an owner can assign its own facts. The slot is allocated once and
// not freed, which keeps it usable while other static objects are being destroyed.
std::shared_ptr<IFloorPlayFacts>& IFloorPlayFacts::Current()
{
    static auto* facts = new std::shared_ptr<IFloorPlayFacts>(std::make_shared<BuiltInPlayFacts>());
    // Setting the slot to null is the way back to the built-in facts: the next access fills it
    // again.
    if (!*facts)
        *facts = std::make_shared<BuiltInPlayFacts>();
    return *facts;
}

// Follows the same rule as the facts slot: assignable, kept for the life of the process, and
// refilled with the built-in operations when emptied.
std::shared_ptr<IFloorEndOperations>& IFloorEndOperations::Current()
{
    static auto* ops = new std::shared_ptr<IFloorEndOperations>(std::make_shared<BuiltInEndOperations>());
    if (!*ops)
        *ops = std::make_shared<BuiltInEndOperations>();
    return *ops;
}

// ---- The group builder ------------------------------------------------------------------

SpawningData SpawnGroupBuilder::Make(const std::string& prototypeId, const BattlefieldAnchor& point) const
{
    SpawningData data;
    data.Prototype = Deref(ServiceRegistry::get_CharacterPrototypes()).Get(prototypeId);
    data.Level = m_Level;
    data.PositionX = point.PositionX;
    data.PositionY = point.PositionY;
    data.PositionZ = point.PositionZ;
    data.RotationX = point.RotationX;
    data.RotationY = point.RotationY;
    data.RotationZ = point.RotationZ;
    data.RotationW = point.RotationW;
    // Marks the record as hostile here, so ordinary entries and the boss variants built on top of
    // this share the flag.
    data.Enemy = 1;
    return data;
}

void SpawnGroupBuilder::Add(const std::string& prototypeId, const BattlefieldAnchor& point) { m_Entries.push_back(Make(prototypeId, point)); }

void SpawnGroupBuilder::AddSpecial(const std::string& prototypeId, const BattlefieldAnchor& point, bool flagA, bool flagB)
{
    // The boss pays the floor clear when it falls; the special character (flag b) does not.
    SpawningData data = Make(prototypeId, point);
    // The first variant comes from flag a, which is the floor's content flag for the boss and
    // false for the special character.
    data.EnemyVariant1 = flagA ? 1 : 0;
    // Set for the boss and the special character alike; the third variant is what tells them
    // apart, and GroupRoutine reads it back for its log text.
    data.EnemyVariant2 = 1;
    data.EnemyVariant3 = flagB ? 1 : 0;
    m_Entries.push_back(data);
}

// ---- The spawner ------------------------------------------------------------------------

void FloorSpawner::Awake()
{
    // A state given to the spawner before it wakes is kept; the initial state is only the default.
    if (!m_State)
        SetState(std::make_shared<InitialSpawnerState>(OrvanEngine::Ref<FloorSpawner>(this)));
    LoadDefinitions();
}

void FloorSpawner::OnDestroy()
{
    // The state's subscriptions and watch routine go with the spawner.
    if (std::shared_ptr<ISpawnerState> state = std::move(m_State))
        state->Exit();
}

void FloorSpawner::FixedUpdate()
{
    // The local copy keeps the state alive if its own update replaces it through SetState.
    if (std::shared_ptr<ISpawnerState> state = m_State)
        state->Update();
}

void FloorSpawner::SetState(std::shared_ptr<ISpawnerState> state)
{
    // Checked before anything changes: a null argument fails while the old state is still entered
    // and running.
    Deref(state.get());
    if (std::shared_ptr<ISpawnerState> old = m_State)
        old->Exit();
    // Stored before Enter, so code that Enter sets off already finds the new state on the spawner.
    m_State = state;
    state->Enter();
}

// The replacement is a new object, so a special character still pending in the old state is
// forgotten.
void FloorSpawner::ResetState() { SetState(std::make_shared<InitialSpawnerState>(OrvanEngine::Ref<FloorSpawner>(this))); }

// Steps on from the point used last, which moves successive groups from one spawn point to the
// next.
int32_t FloorSpawner::AdvancePointIndex()
{
    m_PointIndex = Deref(Deref(SpawnerModel().get_CurrentFloor()).battlefield.get()).NextIndex(m_PointIndex);
    return m_PointIndex;
}

// Starts from the battlefield's own start index and ignores the index left over from the floor
// before, which may not fit the new list of points.
int32_t FloorSpawner::ContinuePointIndex()
{
    const Battlefield& field = Deref(Deref(SpawnerModel().get_CurrentFloor()).battlefield.get());
    m_PointIndex = field.NextIndex(field.startIndex);
    return m_PointIndex;
}

int32_t FloorSpawner::PickRandomPointIndex()
{
    const Battlefield& field = Deref(Deref(SpawnerModel().get_CurrentFloor()).battlefield.get());
    if (field.spawnPoints.empty())
        ThrowIndexOutOfRange();
    // The upper bound is excluded, so with 5 points the draw is 0 to 4. The empty list is refused
    // above because there would be no valid index to return.
    m_PointIndex = GameRandom::RangeInt(0, static_cast<int32_t>(field.spawnPoints.size()));
    return m_PointIndex;
}

// Rounds down, so with low below high the high bound is reached only at full progress. Low 4 and
// high 7 at 0.5 give 5.5, so 5; at 0.9 they give 6.7, so 6; at 1.4 the clamp gives 7.
int32_t FloorSpawner::LerpCount(int32_t low, int32_t high, float progress)
{
    const float t = std::clamp(progress, 0.0f, 1.0f);
    return static_cast<int32_t>(std::floor(static_cast<float>(low) + (static_cast<float>(high) - static_cast<float>(low)) * t));
}

void FloorSpawner::SpawnSelectedCompanion(Player& player)
{
    Battlefield* field = GuardedField();
    if (!field)
        return;
    int32_t level = 0;
    std::shared_ptr<CharacterPrototype> companion = SpawnerFacts().SelectedCompanion(player, level);
    // Having no companion selected is a normal case and ends here without a log entry.
    if (!companion)
        return;
    Character& hero = Deref(player.get_ActiveCharacter());
    OrvanEngine::Transform* t = &Deref(hero.get_Transform());
    OrvanEngine::Vector3 base = t->get_position();
    // The height is dropped before the offset is added, so the hero's own elevation does not carry
    // over into the target.
    base.y = 0;
    OrvanEngine::Vector3 target = base + t->get_forward() * 3.0f;
    // Spreads the target by up to 1.5 on each ground axis around a point 3 units ahead of the
    // hero.
    target.x += GameRandom::Range(-1.5f, 1.5f);
    target.z += GameRandom::Range(-1.5f, 1.5f);
    // The direction handed over runs from the target back to the hero. The position that comes
    // back is the one used, and it may differ from the target.
    const OrvanEngine::Vector3 position = field->FindFreeSpot(std::nullopt, target, t->get_position() - target, 1.0f, 1.0f, 6.0f);
    SpawningData data = PlacedData(companion, level, position, t->get_rotation());
    data.Hero = 1;
    data.Companion = 1;
    data.SecondCompanion = 1;
    const CharacterRef spawned = CharacterSpawner::Spawn(data);
    if (spawned)
        Log(std::string(kLogPrefix) + "the companion " + companion->Id + " (" + spawned->Name + ") joins the hero at " + ToText(position.x) + ", " +
            ToText(position.z));
    // Called whether or not the spawn gave a character, so an implementation has to accept an
    // empty reference.
    SpawnerFacts().StoreCompanion(player, spawned);
}

void FloorSpawner::SummonCreatures(Character& owner, int32_t count, std::optional<OrvanEngine::Vector3> position)
{
    Battlefield* field = GuardedField();
    if (!field)
        return;
    // Counts only living companions of the summoned kind, so the selected companion takes up no
    // place unless it is of that kind too.
    int32_t living = 0;
    for (const CharacterRef& c : field->characters)
        if (c && c->IsCompanion && !c->IsDead && static_cast<int32_t>(c->get_Kind()) == SpawnRules::kSummonKind)
            ++living;
    // The limit decides whether the call may summon at all, not how many: with 7 alive and a count
    // of 3, all three are spawned.
    if (living >= SpawnRules::kSummonLimit)
        return;
    std::shared_ptr<CharacterPrototype> prototype = SpawnerFacts().SummonPrototype();
    Deref(prototype.get());
    // Asked once before the loop, so creatures of one call share the same lifetime.
    const float duration = SpawnerFacts().SummonDuration(owner, *prototype);
    for (int32_t i = 0; i < count; ++i)
    {
        OrvanEngine::Transform* t = &Deref(owner.get_Transform());
        OrvanEngine::Vector3 target;
        // A given position is used for each creature without a random offset; finding separate
        // places is then left to FindFreeSpot.
        if (position)
            target = *position;
        else
        {
            OrvanEngine::Vector3 base = t->get_position();
            base.y = 0;
            target = base + t->get_forward() * 4.0f;
            target.x += GameRandom::Range(-2.0f, 2.0f);
            target.z += GameRandom::Range(-2.0f, 2.0f);
        }
        const OrvanEngine::Vector3 at = field->FindFreeSpot(std::nullopt, target, t->get_position() - target, 1.0f, 1.0f, 6.0f);
        // Summoned creatures are created with level 0, unlike the companion, whose level comes
        // with the selection.
        SpawningData data = PlacedData(prototype, 0, at, t->get_rotation());
        data.Hero = 1;
        data.Companion = 1;
        data.Lifetime = duration;
        CharacterSpawner::Spawn(data);
    }
}

void FloorSpawner::SpawnBoss()
{
    FloorState& floor = Deref(SpawnerModel().get_CurrentFloor());
    // A floor without a boss key returns before StopRoutine, so a group that is still arriving is
    // not cut short.
    if (floor.bossKey.empty())
        return;
    const OrvanEngine::Vector3 hero = Deref(FloorFight::ActiveHero()).GetPosition();
    // The boss takes over the single routine handle, so the group using it is stopped first.
    StopRoutine();
    BattlefieldAnchor best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const BattlefieldAnchor& spot : Deref(floor.battlefield.get()).spawnPoints)
    {
        const float d = OrvanEngine::Vector3::Distance(spot.get_Position(), hero);
        // Picks the nearest point that is still more than 10 units from the hero. With points at
        // 6, 12 and 20 the one at 12 wins; one at exactly 10 does not qualify.
        if (d > SpawnRules::kBossDistance && d < bestDistance)
        {
            best = spot;
            bestDistance = d;
        }
    }
    // The empty id makes SpawnBossAt fall back to the floor's boss key.
    SpawnBossAt(std::string(), best, FloorFight::HasContent(floor), false);
}

void FloorSpawner::SpawnBossAt(const std::string& id, const BattlefieldAnchor& point, bool flagA, bool flagB)
{
    FloorState& floor = Deref(SpawnerModel().get_CurrentFloor());
    // The floor number serves as the spawn level of the boss or special character.
    SpawnGroupBuilder builder(SpawnerModel().get_Player(), &floor, floor.floorNumber);
    // The special character the caller drew, or without one the floor's boss.
    builder.AddSpecial(id.empty() ? floor.bossKey : id, point, flagA, flagB);
    // Started as a boss, so a finished battlefield or a fallen hero does not stop the arrival; a
    // new start, a stop or a change of battlefield still does.
    StartRoutine(builder.get_Entries(), true, point.get_Position());
}

void FloorSpawner::SpawnNextGroup()
{
    const int32_t i = AdvancePointIndex();
    const float progress = HeroProgress();
    // The low bound is drawn from 3 to 5 and the high bound from 6 to 8, so low stays below high.
    // Keep the two draws in this order, or a seeded run gives different groups.
    const int32_t low = RandomIn(SpawnRules::kSmallGroupMin, SpawnRules::kSmallGroupMax);
    const int32_t high = RandomIn(SpawnRules::kLargeGroupMin, SpawnRules::kLargeGroupMax);
    Battlefield& field = Deref(Deref(SpawnerModel().get_CurrentFloor()).battlefield.get());
    SpawnGroup(field, SpotAt(field, i), LerpCount(low, high, progress), std::string());
}

// An index of -1 means to go on from the point used last. The character appears at the point after
// the index, not at the index itself.
void FloorSpawner::SpawnOne(const CharacterPrototype& prototype, int32_t index)
{
    if (index == -1)
        index = m_PointIndex;
    Battlefield& field = Deref(Deref(SpawnerModel().get_CurrentFloor()).battlefield.get());
    const int32_t i = field.NextIndex(index);
    SpawnGroup(field, SpotAt(field, i), 1, prototype.Id);
    // Stored last, because SpawnGroup can make the state add a group at a random point, which
    // moves the index in between.
    m_PointIndex = i;
}

// The common way in for ordinary groups: it collects the records in a batch, starts their routine,
// counts the group and then tells the state. An empty prototype id means the floor definition
// chooses the characters.
void FloorSpawner::SpawnGroup(Battlefield& battlefield, const BattlefieldAnchor& point, int32_t count, const std::string& prototypeId)
{
    FloorState& floor = Deref(battlefield.floorState);
    const FloorDefinition& definition = DefinitionOf(floor);
    // The first keeps the point, the others spread on rings around it.
    SpawnBatch batch(Deref(SpawnerModel().get_Player()), definition, &battlefield, floor.floorNumber);
    const SpawnPlacement placement{point.get_Position(), OrvanEngine::Quaternion(point.RotationX, point.RotationY, point.RotationZ, point.RotationW)};
    for (int32_t i = 0; i < count; ++i)
        batch.Add(prototypeId.empty() ? definition.PickCharacterId() : prototypeId, placement);
    Log(std::string(kLogPrefix) + "group " + std::to_string(battlefield.groupCount + 1) + " of " + std::to_string(count) + " at spawn point " +
        std::to_string(m_PointIndex));
    if (const ModifierSet& firstRun = batch.get_FirstRunModifiers(); firstRun.Count() > 0)
    {
        std::string ids;
        for (const IdValuePair& m : firstRun.Entries)
            ids += (ids.empty() ? "" : ", ") + std::to_string(m.id) + " (" + ToText(m.value) + ")";
        Log(std::string(kLogPrefix) + "the group carries the floor's first-run modifiers " + ids);
    }
    // The records are moved out of the batch here, so whatever is read from the batch belongs
    // above this line.
    StartGroupRoutine(std::move(*batch.TakeRecords()), point);
    // Raised before the state is told, so a group added from OnGroupSpawned logs the next number:
    // with a count of 0 this group is 1 and the added one is 2.
    ++battlefield.groupCount;
    // OnGroupSpawned may call SpawnGroup again, so this method can be entered a second time before
    // it returns; nothing after this point relies on the group's data.
    if (std::shared_ptr<ISpawnerState> state = m_State)
        state->OnGroupSpawned(floor, battlefield);
}

void FloorSpawner::StartGroupRoutine(std::vector<SpawningData> entries, const BattlefieldAnchor& point)
{
    StartRoutine(std::move(entries), false, point.get_Position());
}

void FloorSpawner::StartRoutine(std::vector<SpawningData> entries, bool boss, OrvanEngine::Vector3 spot)
{
    // Taking a new number retires the routine before it. If that one holds 4 and this start takes
    // 5, the older routine sees the difference before its next member and ends without touching
    // the handle.
    const int32_t mine = ++*m_Generation;
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = CoroutineHelper::Start(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this),
                                                                             GroupRoutine(OrvanEngine::Ref<FloorSpawner>(this), std::move(entries), boss, spot, m_Generation));
    // A group with no one in it ended inside the start: nothing runs.
    if (*m_Generation == mine)
        m_Routine = handle;
}

// Static, with its arguments taken by value, because the routine can outlive both the caller and
// the spawner. The shared counter stays readable after the spawner is gone, and the spawner
// reference is tested before use.
OrvanEngine::Enumerator FloorSpawner::GroupRoutine(OrvanEngine::Ref<FloorSpawner> spawner, std::vector<SpawningData> entries, bool boss, OrvanEngine::Vector3 spot,
                                                   std::shared_ptr<int32_t> generation)
{
    // Read during the first step, which runs inside the start, so it equals the number
    // StartRoutine has just taken.
    const int32_t mine = *generation;
    // Held weakly, so a waiting routine does not keep an old battlefield alive. Once that
    // battlefield is gone the lock gives null, which cannot match a new one.
    const std::weak_ptr<Battlefield> field = CurrentField();
    for (const SpawningData& entry : entries)
    {
        // A stop, a new floor or an ended fight ends the routine before its next member.
        const std::shared_ptr<Battlefield> now = CurrentField();
        if (*generation != mine || !now || now != field.lock() || (!boss && (now->finished || HeroDown())))
        {
            Log(std::string(kLogPrefix) + "the " + (boss ? "boss" : "group") + " stops arriving: its battlefield ended");
            // Only the current routine gives up the handle. Raising the number also tells
            // StartRoutine, when this happens within the start, not to store a handle for a
            // finished routine.
            if (*generation == mine)
            {
                ++*generation;
                if (spawner)
                    spawner->m_Routine = nullptr;
            }
            // Leaves before the completion event, so a group cut short here does not report that
            // it has arrived. Members already placed stay.
            co_return;
        }
        CharacterRef spawned = CharacterSpawner::Spawn(entry);
        const OrvanEngine::Vector3 at = spawned->GetPosition();
        Log(std::string(kLogPrefix) + "events 9 and 10, " + spawned->PrototypeName + " (" + spawned->Name + ") spawned at " + ToText(at.x) + ", " +
            ToText(at.y) + ", " + ToText(at.z));
        // Waits after the last member as well, so the completion event comes a step later than the
        // final spawn.
        co_yield nullptr;
    }
    // The spot travels with the event: where the group arrived.
    OrvanEngine::Ref<SpawnSpot> where = OrvanEngine::New<SpawnSpot>();
    where->point = spot;
    // Raised while the handle is still set, so a listener that asks get_IsBusy of a current
    // routine gets true.
    Deref(ServiceRegistry::get_Events()).RaiseSpawnListCompleted(where.Get(), boss);
    // Only a boss list can hold the special character, and the empty check must come before
    // front().
    const bool special = boss && !entries.empty() && entries.front().EnemyVariant3;
    Log(std::string(kLogPrefix) + "event 11, the " + (special ? "special character is" : boss ? "boss is" : "group is") + " on the floor");
    // A later start owns the handle now; an ended routine leaves it alone.
    if (*generation == mine)
    {
        ++*generation;
        if (spawner)
            spawner->m_Routine = nullptr;
    }
}

// Stops the coroutine and raises the number as well, so a routine that is resumed once more still
// ends at its next check.
void FloorSpawner::StopRoutine()
{
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Routine);
    ++*m_Generation;
}

void FloorSpawner::LoadDefinitions()
{
    // Emptied first, so loading again replaces the definitions and does not add to them.
    m_Definitions.Clear();
    for (const OrvanEngine::Ref<OrvanEngine::Object>& asset : ResourceUtil::LoadAll(kDefinitionsFolder))
    {
        OrvanEngine::Ref<OrvanEngine::TextAsset> text = SoftCast<OrvanEngine::TextAsset>(asset);
        // Assets in the folder that are not text are skipped.
        if (!text)
            continue;
        // The asset's name is the key under which its parsed text is found.
        m_Definitions.Add(text->get_name()->ToUTF8(), JsonRead<JsonValue>(text->get_text()->ToUTF8()));
    }
}

// ---- The initial state ------------------------------------------------------------------

InitialSpawnerState::~InitialSpawnerState() { Subscribe(false); }

// Repeating a call changes nothing, so Exit and the destructor can both unsubscribe. The handlers
// hold a raw pointer to this state, so they must be removed before it is destroyed.
void InitialSpawnerState::Subscribe(bool on)
{
    if (on == m_Subscribed)
        return;
    IGameEvents* events = ServiceRegistry::get_Events();
    // Without an event service there is nothing to bind or remove. The flag stays false, so a
    // later Subscribe(true) can still succeed.
    if (!events)
    {
        m_Subscribed = false;
        return;
    }
    if (on)
    {
        events->add_FloorPrepared(GameEvent002Handler::BindRaw<&InitialSpawnerState::RequestSpecial>(this));
        events->add_FloorPhaseChanged(GameEvent008Handler::BindRaw<&InitialSpawnerState::OnPhaseChanged>(this));
    }
    else
    {
        // Removal builds the handler again from the same method and object, so these bindings must
        // match the ones added above.
        events->remove_FloorPrepared(GameEvent002Handler::BindRaw<&InitialSpawnerState::RequestSpecial>(this));
        events->remove_FloorPhaseChanged(GameEvent008Handler::BindRaw<&InitialSpawnerState::OnPhaseChanged>(this));
    }
    m_Subscribed = on;
}

void InitialSpawnerState::Enter()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // A state entered in the middle of a fight starts its watch at once, as the phase event that
    // would have started it has already passed.
    SetWatchRunning(floor && floor->phase == 4);
    Subscribe(true);
    // This works only while a shared pointer owns the state, which SetState has arranged before it
    // calls Enter.
    Active() = weak_from_this();
}

void InitialSpawnerState::Exit()
{
    SetWatchRunning(false);
    Subscribe(false);
    // Clears the slot only if it still names this state, so a late Exit does not remove another
    // state that has entered since.
    if (Active().lock().get() == this)
        Active().reset();
}

std::weak_ptr<InitialSpawnerState>& InitialSpawnerState::Active()
{
    static auto* s_Active = new std::weak_ptr<InitialSpawnerState>();
    return *s_Active;
}

void InitialSpawnerState::SetWatchRunning(bool on)
{
    // A second request to start is ignored while a handle is held, so a state runs one watch at a
    // time.
    if (on && m_Watch.IsNullReference())
        m_Watch = CoroutineHelper::Start(SpawnerRoutineHost(), WatchRoutine());
    else if (!on && !m_Watch.IsNullReference())
    {
        OrvanEngine::Ref<RoutineHostService> host = ServiceRegistry::get_RoutineHostService();
        if (host)
            CoroutineHelper::Stop(host->GetRoutineHost(), m_Watch);
        // The handle is dropped even when the host is gone, so the watch counts as stopped and can
        // be started again.
        m_Watch = nullptr;
    }
}

// The group modifier comes first and gives the full high size whatever the progress. Next, a
// blocked state service uses the balance's fixed range; otherwise both bounds are drawn at random.
int32_t InitialSpawnerState::GroupSize(Player& player, const FloorState& floor)
{
    int32_t size;
    if (FloorState::HasModifier(floor, SpawnRules::kGroupModifier))
        size = SpawnerFacts().BalanceGroupHigh();
    else if (SpawnerFacts().IsStateBlocked())
        size = FloorSpawner::LerpCount(SpawnerFacts().BalanceGroupLow(), SpawnerFacts().BalanceGroupHigh(), HeroProgress());
    else
    {
        // One statement each: the order of a call's arguments is the compiler's, and the draws must not swap.
        const int32_t low = RandomIn(SpawnRules::kSmallGroupMin, SpawnRules::kSmallGroupMax);
        const int32_t high = RandomIn(SpawnRules::kLargeGroupMin, SpawnRules::kLargeGroupMax);
        size = FloorSpawner::LerpCount(low, high, HeroProgress());
    }
    if (!floor.get_HasName())
        size = std::min(size, SpawnerFacts().GetRemainingFloorKills(player, floor));
    return size;
}

void InitialSpawnerState::Update()
{
    FloorState* floor = SpawnerModel().get_CurrentFloor();
    if (!floor || !floor->battlefield)
        return;
    Battlefield& field = *floor->battlefield;
    // While the floor is not in play the step ends before the pending special character is looked
    // at, so that request waits too.
    if (field.finished || floor->closed || FloorState::IsStandardFloor(*floor) || floor->phase != 4 || HeroDown())
        return;
    // One living non-hero is enough to hold back the next group, but a pending special character
    // may still join the fight.
    if (field.HasLivingNonHeroes())
    {
        TrySpawnSpecial();
        return;
    }
    FloorSpawner& spawner = Deref(m_Spawner);
    // The index moves on before the count is known, so it advances even in a step that then spawns
    // no one.
    const int32_t i = spawner.AdvancePointIndex();
    const int32_t count = GroupSize(Deref(SpawnerModel().get_Player()), *floor);
    // The floor's allowance is spent: no empty groups while its end comes.
    if (count <= 0)
        return;
    spawner.SpawnGroup(field, SpotAt(field, i), count, std::string());
    // The group just started keeps the spawner busy, so a pending special character normally waits
    // for a later step, once the group has arrived.
    TrySpawnSpecial();
}

// Adds a further group at a random point, only while the state service blocks and the floor's
// group flag is set. Its size comes from the balance range, not from random draws.
void InitialSpawnerState::OnGroupSpawned(FloorState& floor, Battlefield& battlefield)
{
    // The second group is spawned once per group: the group it adds does not ask for a third.
    static bool s_Adding = false;
    if (s_Adding || !SpawnerFacts().IsStateBlocked() || !floor.groupFlag)
        return;
    s_Adding = true;
    // The destructor clears the flag on each way out, including an exception from SpawnGroup; a
    // flag left set would switch off the added groups from then on.
    struct Done
    {
        ~Done() { s_Adding = false; }
    } done;
    FloorSpawner& spawner = Deref(m_Spawner);
    const int32_t count = FloorSpawner::LerpCount(SpawnerFacts().BalanceGroupLow(), SpawnerFacts().BalanceGroupHigh(), HeroProgress());
    const int32_t i = spawner.PickRandomPointIndex();
    spawner.SpawnGroup(battlefield, SpotAt(battlefield, i), count, std::string());
}

// The floor passed in is not used: TrySpawnSpecial looks up the current one, since the request may
// be met much later.
void InitialSpawnerState::RequestSpecial(FloorState*)
{
    m_SpecialPending = true;
    TrySpawnSpecial();
}

void InitialSpawnerState::TrySpawnSpecial()
{
    if (!m_SpecialPending)
        return;
    // Floor entry asks before the scene and its battlefield exist, and a result
    // asks as the floor ends: the request waits until a battlefield is in play.
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* current = model ? model->get_CurrentFloor() : nullptr;
    if (!current || !current->battlefield || current->battlefield->finished || current->closed || current->phase != 4 || HeroDown())
        return;
    FloorSpawner& spawner = Deref(m_Spawner);
    // Waits for a group that is still arriving instead of cutting it off; Update tries again in
    // later steps.
    if (spawner.get_IsBusy())
        return;
    // While the player's level record flag is set the request is not met, but it stays pending.
    if (SpawnerFacts().GetLevelRecordFlag(Deref(SpawnerModel().get_Player())))
        return;
    FloorState& floor = *current;
    Battlefield& field = *floor.battlefield;
    const std::string id = DefinitionOf(floor).PickCharacterId();
    // Takes the current point without advancing, so the special character comes where the spawner
    // last pointed.
    const int32_t i = spawner.get_PointIndex();
    spawner.StopRoutine();
    Log(std::string(FloorSpawner::kLogPrefix) + "the special character " + id + " comes at spawn point " + std::to_string(i));
    // Flag b marks it as the special character, so its fall does not pay the floor clear.
    spawner.SpawnBossAt(id, SpotAt(field, i), false, true);
    field.specialId = id;
    // Cleared only after the spawn has started, so an early return or an error above leaves the
    // request in place.
    m_SpecialPending = false;
}

// Returns true when the roll succeeds, but spawns nothing itself: the pending flag is met by a
// later TrySpawnSpecial. The granted and remaining counts are only read here.
bool InitialSpawnerState::RollSpecial(FloorState& floor, int32_t spawnCount)
{
    FloorPityRecord* pity = floor.pity.get();
    // No roll is made and no chance is built up without a pity record, with a spawn count below 2,
    // below the minimum floor, after a grant, or with nothing remaining.
    if (!pity || spawnCount < 2 || floor.floorNumber < SpawnerFacts().SpecialMinimumFloor() || pity->granted >= SpawnRules::kPityLimit || pity->remaining < 1)
        return false;
    Log("Special character roll: chance " + std::to_string(pity->chance) + ", " + std::to_string(pity->remaining) + " left");
    const float r = GameRandom::Range(0.0f, 1.0f);
    // A roll equal to the chance succeeds: a chance of 0.3 wins on 0.3 and loses on 0.31.
    if (pity->chance >= r)
    {
        m_SpecialPending = true;
        pity->chance = SpawnRules::kPityReset;
        return true;
    }
    const std::string id = DefinitionOf(floor).PickCharacterId();
    // The result is not used; the lookup makes an unknown id fail before the chance is changed.
    Deref(ServiceRegistry::get_CharacterPrototypes()).Get(id);
    // Each miss raises the next chance by the increment of the character just drawn: 0.2 with an
    // increment of 0.05 becomes 0.25.
    pity->chance += SpawnerFacts().PityIncrement(Deref(SpawnerModel().get_Player()), floor, id);
    return false;
}

void InitialSpawnerState::OnPhaseChanged(FloorPhase, FloorPhase phase)
{
    // Set before the phase is handled, so leaving the fight stops the watch before a boss or a new
    // group is started.
    SetWatchRunning(phase == FloorPhase::Fight);
    FloorSpawner& spawner = Deref(m_Spawner);
    switch (phase)
    {
    case FloorPhase::Reward:
        spawner.SpawnBoss();
        break;
    case FloorPhase::Advance:
        // Ends an arrival still under way, so no further members are placed as the floor moves on.
        spawner.StopRoutine();
        break;
    case FloorPhase::Start:
    {
        // Done before the check for a standard floor, so the index is set for the new battlefield
        // on those floors too.
        const int32_t i = spawner.ContinuePointIndex();
        FloorState& floor = Deref(SpawnerModel().get_CurrentFloor());
        if (FloorState::IsStandardFloor(floor))
            break;
        // The companion is placed before the opening group. If its guard refuses or none is
        // selected, the group still comes.
        FloorSpawner::SpawnSelectedCompanion(Deref(SpawnerModel().get_Player()));
        const int32_t low = RandomIn(SpawnRules::kSmallGroupMin, SpawnRules::kSmallGroupMax);
        const int32_t high = RandomIn(SpawnRules::kLargeGroupMin, SpawnRules::kLargeGroupMax);
        const int32_t count = FloorSpawner::LerpCount(low, high, HeroProgress());
        Battlefield& field = Deref(floor.battlefield.get());
        spawner.SpawnGroup(field, SpotAt(field, i), count, std::string());
        break;
    }
    default:
        break;
    }
}

// The loop has no exit of its own: it runs until SetWatchRunning(false) stops it. Each round tests
// the end conditions in order of priority, and the first match decides the operation.
OrvanEngine::Enumerator InitialSpawnerState::WatchRoutine()
{
    for (;;)
    {
        IGameModel* model = ServiceRegistry::get_Game();
        FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        // Waits without ending, because the watch can be running before the battlefield exists or
        // after the floor has closed.
        if (!floor || !floor->battlefield || floor->phase != 4 || floor->closed)
        {
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
            continue;
        }
        const std::shared_ptr<Battlefield> field = floor->battlefield;
        IFloorPlayFacts& facts = SpawnerFacts();
        Player& player = Deref(model->get_Player());
        const bool f = facts.IsStateBlocked();
        const bool hasRecord = static_cast<bool>(floor->pity);
        Character* hero = FloorFight::ActiveHero();
        ICoroutineService& routines = Deref(ServiceRegistry::get_Coroutines());
        IFloorEndOperations& ops = Deref(IFloorEndOperations::Current().get());
        GameOperationRef op;
        // A level record set on this very floor ends it with kind 3. One set on another floor
        // gives result 2 while the state service blocks and 0 otherwise.
        if (facts.GetLevelRecordFlag(player) && !field->finished && hero && !hero->IsDead)
            op = facts.GetLevelRecordFloor(player) == floor->floorNumber ? ops.MakeEnd(3) : ops.MakeResult(2 * (f ? 1 : 0));
        else if (f && !field->finished && !floor->furtherFlag && floor->get_HasName() && facts.HasClearedFloor(player, *floor))
            op = ops.MakeEnd(2);
        else if (floor->get_HasName() && !field->finished && !floor->furtherFlag && facts.HasReachedFloor(player, floor->floorNumber) &&
                 facts.HasClearedFloor(player, *floor))
            op = ops.MakeEnd(4);
        else if (hasRecord && (floor->pity->flags & ~4) != 0)
            op = ops.MakeResult(3);
        else if (!FloorFight::IsFightOver(*floor))
        {
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
            continue;
        }
        else
            op = ops.MakeResult(hero && hero->IsDead ? 1 : f ? 2 : 0);
        // After the operation the loop tests everything again, so the operation has to mark the
        // battlefield finished or change the phase to keep the same branch from matching once
        // more.
        co_yield routines.RunDelayed(op, 0.0f);
    }
}

// Makes the class and its three callbacks known to the script engine by name. The names must stay
// as they are for the engine to find them, and FixedUpdate is what drives the state.
void RegisterFloorSpawnerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<FloorSpawner>("Game", "FloorSpawner")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &FloorSpawner::Awake)
        .Method("FixedUpdate", &FloorSpawner::FixedUpdate)
        .Method("OnDestroy", &FloorSpawner::OnDestroy);
}
} // namespace Game
