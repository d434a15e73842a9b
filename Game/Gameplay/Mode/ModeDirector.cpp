/*
 * Runs the fights of a mode run by reacting to two game events. Begin prepares the stages and the
 * run and subscribes. When the mode's sequence finishes, OnReadyToFight checks the floor, starts
 * the run and spawns the current entry; from then on each death counts as a step, uses up the
 * save, or fails the run. End unsubscribes, and the state shared with the rest of the mode lives
 * in ModeRun.
 */
#include "Game/Gameplay/Mode/ModeDirector.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Ai/AiBehaviours.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/SpawnBatch.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/CollectionUtil.h"

namespace Game
{
namespace
{
// The modifier whose bonus saves the active character once a run.
constexpr int32_t kSaveModifier = 85;

// Accepts an empty reference and gives false, so callers can pass the field's list unfiltered.
bool IsStandingEnemy(const CharacterRef& c) { return c && c->IsEnemy && !c->IsDead; }
} // namespace

const std::vector<int32_t>& ModeDirector::EnemyTiers()
{
    static const std::vector<int32_t> tiers = {1, 2};
    return tiers;
}

// Spawner, events and player are kept as raw pointers and must outlive the director. Nothing is
// subscribed until Begin.
ModeDirector::ModeDirector(IModeSpawner* spawner, std::shared_ptr<ModeStageTable> table, std::shared_ptr<ModeRun> run, SurvivalModeConfigRef config,
                           IGameEvents* events, Player* player)
    : m_Spawner(spawner), m_Table(std::move(table)), m_Run(std::move(run)), m_Config(std::move(config)), m_Events(events), m_Player(player)
{
}

// The handlers are bound to a bare this, so they must be off the hub before the object goes.
ModeDirector::~ModeDirector() { End(); }

// Each call rerolls the chapters and resets the run, even when already subscribed; the flag only
// keeps the handlers from being added twice, which would count each death double.
void ModeDirector::Begin()
{
    ModeStageTable::RerollAll(Deref(m_Table.get()).get_Chapters());
    Deref(m_Run.get()).Reset();
    if (m_Subscribed)
        return;
    IGameEvents& events = Deref(m_Events);
    events.add_CharacterDied(GameEvent013Handler::BindRaw<&ModeDirector::OnCharacterDefeated>(this));
    events.add_ModeSequenceFinished(GameEvent132Handler::BindRaw<&ModeDirector::OnReadyToFight>(this));
    m_Subscribed = true;
}

void ModeDirector::End()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    // A hub that went first (the gameplay set-up's teardown) holds nothing of ours.
    if (m_Events && ServiceRegistry::get_Events() == m_Events)
    {
        m_Events->remove_CharacterDied(GameEvent013Handler::BindRaw<&ModeDirector::OnCharacterDefeated>(this));
        m_Events->remove_ModeSequenceFinished(GameEvent132Handler::BindRaw<&ModeDirector::OnReadyToFight>(this));
    }
}

// Can be called apart from Begin and End, as it touches neither the run nor the subscription.
void ModeDirector::NotifyPlayer() { Deref(m_Spawner).TakePlayer(m_Player); }

// Passes a row of gates, and returning at one leaves the run unstarted, so a later event can try
// again. A run already under way is left alone, so a repeated event does not spawn the entry
// twice.
void ModeDirector::OnReadyToFight()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield)
        return;
    // A spin's auto-facing and the field's two lowest state bits hold the director back.
    if (floor->battlefield->autoFaceAfterSpin || (floor->battlefield->stateBits & 3) != 0)
        return;
    if (FloorState::IsStandardFloor(*floor) || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    // A check with no use of the result: a missing bootstrap raises the error before the shared
    // keep-away value is touched.
    Deref(Core::ServiceRegistry::get_AppBootstrap());
    // Reset ahead of the test for a dead hero, so it is cleared even when no fight starts.
    KeepAwayTargetChooser::keepAwayActive = 0;
    if (Deref(Deref(model->get_Player()).get_ActiveCharacter()).IsDead)
        return;
    ModeRun& run = Deref(m_Run.get());
    if (run.running)
        return;
    run.Start();
    SpawnEntry();
}

// Counts living characters of both sides around the point. Height is ignored, and comparing
// squares avoids a root: offsets of 3 and 4 give 25, which counts for a radius of 5 or more, the
// edge included.
int32_t ModeDirector::CountNear(const Battlefield& field, const BattlefieldAnchor& point)
{
    const OrvanEngine::Vector3 p = point.get_Position();
    int32_t count = 0;
    for (const CharacterRef& c : field.characters)
    {
        if (!c || c->IsDead)
            continue;
        const OrvanEngine::Vector3 at = c->GetPosition();
        const float dx = at.x - p.x, dz = at.z - p.z;
        if (dx * dx + dz * dz <= kOccupiedRadius * kOccupiedRadius)
            ++count;
    }
    return count;
}

// Needs at least one spawn point, else it throws. Draws may repeat, so a free point can be missed
// by chance; the full scan below still finds it.
int32_t ModeDirector::PickFreePoint(const Battlefield& field, IModeSpawner& spawner)
{
    const int32_t n = static_cast<int32_t>(field.spawnPoints.size());
    if (n == 0)
        ThrowInvalidOperation("the floor has no spawn point");
    // As many draws as there are points, then the least crowded point.
    for (int32_t attempt = 0; attempt < n; ++attempt)
    {
        const int32_t index = spawner.PickSpawnPointIndex();
        // The index comes from an interface, so its range is checked before use; one outside it
        // just costs a draw.
        if (index >= 0 && index < n && CountNear(field, field.spawnPoints[static_cast<size_t>(index)]) == 0)
            return index;
    }
    int32_t best = 0, fewest = std::numeric_limits<int32_t>::max();
    // The strict comparison keeps the first of equal points: crowds of 2, 1, 1 and 3 give index 1.
    for (int32_t i = 0; i < n; ++i)
        if (const int32_t crowd = CountNear(field, field.spawnPoints[static_cast<size_t>(i)]); crowd < fewest)
        {
            fewest = crowd;
            best = i;
        }
    return best;
}

// Reads the run's current entry and does not advance it. The records are collected in a batch and
// given to the spawner in one call at the end.
void ModeDirector::SpawnEntry()
{
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    FloorState& floor = Deref(model.get_CurrentFloor());
    Battlefield& field = Deref(floor.battlefield.get());
    IModeSpawner& spawner = Deref(m_Spawner);
    // One point serves the whole entry, enemies and boss alike. It is copied, so it does not
    // depend on the field's list afterwards.
    const BattlefieldAnchor point = field.spawnPoints[static_cast<size_t>(PickFreePoint(field, spawner))];
    ModeStageEntry& entry = Deref(m_Run.get()).get_CurrentEntry();
    Log(std::string(kLogPrefix) + "spawning chapter " + std::to_string(entry.chapter) + ", section " + std::to_string(entry.section) + ", entry " +
        std::to_string(entry.indexInSection) + ": " + std::to_string(entry.enemyCount) + " enemies" + (entry.bossIds.empty() ? "" : " and a boss"));
    // An extra without a modifier definition would fail every record's spawn
    // (the stats read each modifier's definition): it is left out, and told.
    ModifierSet extras;
    for (const IdValuePair& extra : entry.extras.Entries)
        if (ModifierDefinitions::Find(extra.id))
            extras.Entries.push_back(extra);
        else
            LogWarning(std::string(kLogPrefix) + "the extra " + std::to_string(extra.id) + " of chapter " + std::to_string(entry.chapter) + ", section " +
                       std::to_string(entry.section) + " has no modifier definition and is left out");
    // The extras are moved into the batch here; the local set must not be read after this.
    SpawnBatch batch(&field, floor.floorNumber, std::move(extras));
    const SpawnPlacement placement{point.get_Position(), OrvanEngine::Quaternion(point.RotationX, point.RotationY, point.RotationZ, point.RotationW)};
    const CharacterPrototypeRegistry& prototypes = Deref(ServiceRegistry::get_CharacterPrototypes());
    // The guard is needed because a pick from an empty list has no answer. An entry with bosses
    // but no enemy kinds spawns its boss alone, whatever enemyCount says.
    if (!entry.enemyKinds.empty())
        for (int32_t i = 0; i < entry.enemyCount; ++i)
        {
            // Kind and tier are drawn anew for each enemy, so one entry can mix them.
            const CharacterCategory kind = CollectionUtil::PickRandom(entry.enemyKinds);
            const int32_t tier = CollectionUtil::PickRandom(EnemyTiers());
            const NullableText key = prototypes.PickRandomId(tier, kind);
            batch.Add(key.value_or(std::string()), placement);
        }
    // The list holds candidates: one of them is picked, not all of them spawned.
    if (!entry.bossIds.empty())
        batch.AddRandom(CollectionUtil::PickRandom(entry.bossIds), placement, 1, 0);
    // Every enemy of the entry moves at the mode's enemy modifier (none without a configuration).
    if (m_Config)
        batch.SetStatOnAll(m_Config->enemyModifier);
    // A batch without records gives an empty list, and the spawner is still called with it.
    std::vector<SpawningData> records = batch.TakeRecords().value_or(std::vector<SpawningData>());
    spawner.SpawnMembers(std::move(records), point);
}

// Three conditions must hold: a positive save bonus, at least one enemy still standing on the
// floor, and no save used in this run. Outside a floor the answer is no.
bool ModeDirector::CanSave(Character& character) const
{
    if (character.GetTotalBonus(kSaveModifier) <= 0)
        return false;
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield)
        return false;
    bool enemyStanding = false;
    for (const CharacterRef& c : floor->battlefield->characters)
        enemyStanding = enemyStanding || IsStandingEnemy(c);
    return enemyStanding && Deref(m_Run.get()).saves.used <= 0;
}

// Sorts a death into three cases. A character without an owner adds a step unless it is marked as
// not counted; an owned one that is not the active hero changes nothing; the active hero is saved
// or the run fails.
void ModeDirector::OnCharacterDefeated(Character* character, Character*, bool, SkillKind)
{
    Character& c = Deref(character);
    ModeRun& run = Deref(m_Run.get());
    if (!c.Owner)
    {
        if (!c.DoNotCount)
            run.RegisterStep();
        return;
    }
    if (!c.get_IsActiveHero())
        return;
    if (CanSave(c))
    {
        const float value = c.GetModifier(kSaveModifier);
        Log(std::string(kLogPrefix) + "the active character is saved");
        // Returning after the save keeps the run from failing. CanSave reads the use count, so a
        // later death in the same run ends in Fail.
        run.saves.Save(value);
        return;
    }
    // Guards against failing twice if the hero's death is reported again.
    if (!run.failed)
        run.Fail();
}
} // namespace Game
