/*
 * Turns game events into changes on the registered LevelRecords and feeds the damage meter beside
 * them. OnEnable binds the handlers and OnDisable takes them off again; between the two, most
 * handlers filter their event and pass one small change to Each, which applies it to every record
 * in m_Records. Entering a floor rebuilds that list around the active character's record, so the
 * handlers write nothing through Each until a record is registered. A few handlers go past the
 * list: OnGameReady and OnPlayerLevelledUp write the player's lifetime record, and the meter takes
 * its samples once per event. Update drives two separate clocks, one for play seconds and one for
 * the meter.
 */
#include "Game/Gameplay/Statistics/LevelRecordTracker.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// A name seen for the first time starts from V{}, so the first defeat of a kind stores 0 + 1 = 1.
template <class V>
void Count(OrderedDict<std::string, V>& tally, const std::string& name, V by)
{
    tally.Set(name, (tally.ContainsKey(name) ? tally.Get(name) : V{}) + by);
}
// A linear search keeps the list distinct and in order of first appearance.
template <class T>
void AddOnce(std::vector<T>& list, const T& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}
// The ability kinds' member names, as the tallies key them.
std::string TrackedSkillName(SkillKind kind) { return EnumText(static_cast<ActionKind>(static_cast<int32_t>(kind))); }
// Null without a game model; the callers here Deref the result, so they raise the null-reference
// error instead of going on.
Player* TrackedPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

// Handed out by reference so that other code can assign the function; it is empty until then, and
// OnGameReady tests for that. The object is allocated once and never deleted, so it stays usable
// while other statics are destroyed at exit.
std::function<double(Player&, int32_t)>& LevelRecordTracker::FloorScore()
{
    static auto* score = new std::function<double(Player&, int32_t)>();
    return *score;
}

// Stores the bare pointer without owning it: the record must stay alive and in place until
// Unregister or Clear drops it. Deref comes first so that a null raises its error here and never
// enters the list.
void LevelRecordTracker::Register(LevelRecord* record)
{
    LevelRecord& r = Deref(record);
    // A record listed twice would receive every change twice, so the second call only warns.
    if (std::find(m_Records.begin(), m_Records.end(), record) != m_Records.end())
    {
        LogWarning(std::string(kTwiceMessage) + r.ToText());
        return;
    }
    m_Records.push_back(record);
}

// A record that is not in the list, null included, changes nothing.
void LevelRecordTracker::Unregister(LevelRecord* record)
{
    if (auto it = std::find(m_Records.begin(), m_Records.end(), record); it != m_Records.end())
        m_Records.erase(it);
}

namespace
{
// Gates both the meter's ageing and its coin samples, so the two agree on what counts as fight
// time. False without a model or a current floor.
bool TrackedFloorFought()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    return floor && floor->phase == 4;
}

bool DamageMeterOn()
{
    // Before a configuration is in place the balance's default (on) holds.
    if (!ConfigProvider::Current().get_Config() && OrvanEngine::Application::get_isPlaying())
        return true;
    return Core::ServiceRegistry::get_Balance().DamageMeter;
}
} // namespace

// Play time uses the unscaled clock and so keeps counting while the game's time scale is 0; the
// meter uses the scaled one and stands still then.
void LevelRecordTracker::Update()
{
    Advance(OrvanEngine::Time::get_unscaledDeltaTime());
    AdvanceSampler(OrvanEngine::Time::get_deltaTime());
}

void LevelRecordTracker::AdvanceSampler(float seconds)
{
    // The meter's time is the fight's: a pause or a menu between fights does not thin its rates.
    if (TrackedFloorFought())
        m_DamageSampler.Tick(seconds);
}

// The timer is shared by all records and runs on while none is registered, so a record's first
// second can come after less than a second of recording. A single frame of 2.5 s adds 1 to
// PlaySeconds, not 2.
void LevelRecordTracker::Advance(float seconds)
{
    m_SecondTimer.Tick(seconds);
    // The rest of a long frame is dropped: one frame adds at most one second.
    if (m_SecondTimer.get_IsFinished())
    {
        Each([](LevelRecord& r) { ++r.PlaySeconds; });
        m_SecondTimer.Restart();
    }
}

// Each entry gives the event's name, its number and the handling method. The number is pasted into
// the handler type as written, so its leading zeros matter: 006 makes GameEvent006Handler. Adding
// and removing both expand this one list, which keeps every subscription paired with its removal.
#define GAME_TRACKER_EVENTS(X)                                                   \
    X(GameReady, 000, OnGameReady) X(CharacterSpawned, 010, OnCharacterSpawned)  \
    X(CharacterDied, 013, OnCharacterDied) X(StatusEffectStarted, 027, OnAbilityUsed) \
    X(FloorFinished, 006, OnFloorFinished) X(FloorEntered, 001, OnFloorEntered)  \
    X(CurrencyChanged, 037, OnCurrencyChanged) X(DamageDealt, 016, OnDamage)     \
    X(ItemAdded, 038, OnItemAdded) X(ItemMarked, 043, OnItemMarked)              \
    X(ItemViewed, 042, OnItemViewed) X(ItemUpgraded, 040, OnItemUpgraded)        \
    X(PlayerLevelledUp, 061, OnPlayerLevelledUp) X(FloorsAdvanced, 064, OnFloorsAdvanced) \
    X(AugmentAdded, 095, OnAugmentAdded) X(ChallengeStarted, 108, OnChallengeStarted) \
    X(ChallengeEnded, 109, OnChallengeEnded) X(GoalAssigned, 110, OnGoalAssigned) X(MultiHitScored, 057, OnMultiHit) \
    X(ProgressReborn, 060, OnProgressReborn)

void LevelRecordTracker::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<LevelRecordTracker> self(this);
#define GAME_TRACKER_ADD(Name, nnn, Method) events.add_##Name(GameEvent##nnn##Handler::Bind<&LevelRecordTracker::Method>(self));
    GAME_TRACKER_EVENTS(GAME_TRACKER_ADD)
#undef GAME_TRACKER_ADD
}

// Binds each method to this object afresh, so removal has to match on target and method, not on a
// kept handler. Unlike OnEnable, which raises an error without the event service, this returns
// quietly when the service is already gone.
void LevelRecordTracker::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<LevelRecordTracker> self(this);
#define GAME_TRACKER_REMOVE(Name, nnn, Method) events->remove_##Name(GameEvent##nnn##Handler::Bind<&LevelRecordTracker::Method>(self));
    GAME_TRACKER_EVENTS(GAME_TRACKER_REMOVE)
#undef GAME_TRACKER_REMOVE
}

// Fills in a best score for a lifetime record that has completions but none yet. FloorScore must
// be assigned before this event; without it the score stays 0 and the next GameReady tries again.
void LevelRecordTracker::OnGameReady()
{
    Player& player = Deref(TrackedPlayer());
    LevelRecord& lifetime = player.levelRecord;
    if (lifetime.BestScore <= 0 && lifetime.CompletedCount > 0)
    {
        // The score is floored before the factor is applied: 120.7 with a factor of 1.5 gives 120
        // * 1.5 = 180, not 181.05.
        const double score = FloorScore() ? FloorScore()(player, lifetime.HighestFloor) : 0.0;
        lifetime.BestScore = std::floor(score) * lifetime.BestFactor;
    }
}

// Clear drops every earlier record, so another one that should count on this floor has to be
// registered after this handler has run. When the app skips service calls, the list stays as it
// was.
void LevelRecordTracker::OnFloorEntered(FloorState* floor)
{
    if (Core::IAppBootstrap* app = Core::ServiceRegistry::get_AppBootstrap(); app && app->get_SkipServiceCalls())
        return;
    Player& player = Deref(TrackedPlayer());
    Clear();
    Register(&Deref(player.get_ActiveCharacter()).Stats);
    const FloorState& f = Deref(floor);
    const double factor = PlayerRules::GetFloorFactor(player);
    Each([&](LevelRecord& r) {
        r.HighestFloor = std::max(r.HighestFloor, f.floorNumber);
        r.BestFactor = std::max(r.BestFactor, factor);
    });
}

// Only outcomes 0 and 2 are counted; the log line is written for every outcome.
void LevelRecordTracker::OnFloorFinished(Battlefield* field)
{
    const int32_t result = Deref(field).outcome;
    if (result == 0 || result == 2)
        Each([](LevelRecord& r) { ++r.Event6Count; });
    for (const LevelRecord* r : m_Records)
        Log("Statistics: a recording record holds " + ToText(r->DefeatCount) + " defeats, " + std::to_string(r->PlaySeconds) + " play seconds, highest floor " +
            std::to_string(r->HighestFloor));
}

void LevelRecordTracker::OnCharacterSpawned(Character* character)
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // The floor is dereferenced only for enemies, so another character may spawn while there is no
    // floor.
    if (Deref(character).IsEnemy && Deref(floor).floorNumber == 2)
        Each([](LevelRecord& r) { ++r.Floor2EnemySpawns; });
}

// Counts only defeats by a hero. The defeated character must already be marked dead when the event
// arrives: while it is still listed on the battlefield it would otherwise count itself as living,
// and no defeat would be the last.
void LevelRecordTracker::OnCharacterDied(Character* defeated, Character* by, bool, SkillKind ability)
{
    if (!by || !by->IsHero)
        return;
    Character& d = Deref(defeated);
    FloorState& floor = Deref(Deref(ServiceRegistry::get_Game()).get_CurrentFloor());
    int32_t living = 0;
    for (const CharacterRef& c : Deref(floor.battlefield.get()).characters)
        if (c && c->IsEnemy && !c->IsDead)
            ++living;
    // Read once before Each, so all records file this defeat on the same side of the flagged
    // split.
    const bool s = Deref(IFloorPlayFacts::Current().get()).IsStateBlocked();
    const bool last = living == 0 && d.IsEnemy;
    const int32_t category = d.get_PrototypeNumber();
    Each([&](LevelRecord& r) {
        r.DefeatCount += 1.0;
        if (last)
        {
            ++r.LastEnemyDefeats;
            if (d.EnemyVariant1)
                ++r.LastSubKindDefeats;
        }
        if (s)
            ++(last ? r.FlaggedLastDefeats : r.FlaggedOtherDefeats);
        AddOnce(r.DefeatedCategories, category);
        // Ability 0 gets no entry in DefeatsByKind, so that tally can add up to less than
        // DefeatCount.
        Count(r.DefeatsByCategory, EnumText(static_cast<DefeatCategory>(category)), 1);
        if (static_cast<int32_t>(ability) != 0)
            Count(r.DefeatsByKind, TrackedSkillName(ability), 1);
    });
}

void LevelRecordTracker::OnDamage(Character* actor, Character*, OrvanEngine::Vector3, double amount, bool first, bool, bool, HitKind, SkillKind ability,
                                  HitSource)
{
    if (!actor || !actor->IsHero)
        return;
    Each([&](LevelRecord& r) {
        r.DamageTotal += amount;
        if (static_cast<int32_t>(ability) != 0)
            Count(r.DamageByKind, TrackedSkillName(ability), amount);
        if (first)
            r.BestFlaggedDamage = std::max(r.BestFlaggedDamage, amount);
    });
    // The sample goes in outside Each: one hit is one sample however many records are recording.
    // The kinds are those SampleRates reads, and the companion test comes first, so a companion's
    // ability hit of 50 lands in kind 3, not 2, while DamageByKind still gets its 50.
    if (DamageMeterOn())
        m_DamageSampler.Add(actor->IsCompanion ? 3 : static_cast<int32_t>(ability) != 0 ? 2 : 1, amount);
}

// Only the active hero's uses count. Kind 0 is tallied here too, unlike in the damage and defeat
// tallies.
void LevelRecordTracker::OnAbilityUsed(Character* caster, SkillKind ability, float, AnyObject)
{
    if (!Deref(caster).get_IsActiveHero())
        return;
    Each([&](LevelRecord& r) { Count(r.ActionCountsByKind, TrackedSkillName(ability), 1); });
}

// Only gains count: spending arrives as an amount of 0 or less and is left out.
void LevelRecordTracker::OnCurrencyChanged(Player*, CurrencyKind kind, double amount, bool, const std::string&, CurrencyContext, double)
{
    if (amount <= 0)
        return;
    // These are currency kinds. The 4 passed to the sampler further down is the meter's own kind
    // for coins and has nothing to do with currency kind 4.
    if (static_cast<int32_t>(kind) == 4)
        Each([&](LevelRecord& r) { r.CurrencyKind4Gained += amount; });
    else if (static_cast<int32_t>(kind) == 1)
    {
        Each([&](LevelRecord& r) { r.CurrencyKind1Gained += amount; });
        // The meter's coins are the fight's: what a sale or a reward window pays between fights is not a rate of play.
        if (DamageMeterOn() && TrackedFloorFought())
            m_DamageSampler.Add(4, amount);
    }
}

// Adds one per event under the stack's level, whatever the stack holds.
void LevelRecordTracker::OnItemAdded(Character*, ItemStack* stack, AnyObject)
{
    const int32_t level = Deref(stack).ItemLevel;
    Each([&](LevelRecord& r) { r.ItemsByLevel.Set(level, (r.ItemsByLevel.ContainsKey(level) ? r.ItemsByLevel.Get(level) : 0) + 1); });
}
void LevelRecordTracker::OnItemUpgraded(Character*, ItemStack*, int32_t, bool) { Each([](LevelRecord& r) { r.Event40Count += 1.0; }); }
void LevelRecordTracker::OnItemViewed(Character*, ItemStack*) { Each([](LevelRecord& r) { r.Event42Count += 1.0; }); }
void LevelRecordTracker::OnItemMarked(ItemStack* stack)
{
    const std::string id = Deref(stack).ItemId;
    Each([&](LevelRecord& r) { AddOnce(r.ItemIds, id); });
}
// Hits of 3, 5 and 3 give a total of 11, a maximum of 5 and the value counts 3: 2 and 5: 1.
void LevelRecordTracker::OnMultiHit(Player*, int32_t n)
{
    Each([&](LevelRecord& r) {
        r.Event57Total += n;
        r.Event57Max = std::max(r.Event57Max, n);
        r.Event57ValueCounts.Set(n, (r.Event57ValueCounts.ContainsKey(n) ? r.Event57ValueCounts.Get(n) : 0) + 1);
    });
}
// Written straight to the lifetime record of the event's player, so it counts even while no record
// is recording.
void LevelRecordTracker::OnPlayerLevelledUp(Player* player, bool) { ++Deref(player).levelRecord.Event61Count; }
// Adds whole sums for several floors at once. The per-category and per-kind tallies do not move,
// so DefeatCount can exceed their sums.
void LevelRecordTracker::OnFloorsAdvanced(Player*, int32_t a, int32_t b, int32_t c)
{
    Each([&](LevelRecord& r) {
        r.DefeatCount += a;
        r.Event6Count += b;
        r.LastEnemyDefeats += c;
    });
}
void LevelRecordTracker::OnAugmentAdded(Player*, const std::string&) { Each([](LevelRecord& r) { r.Event95Count += 1.0; }); }
void LevelRecordTracker::OnChallengeStarted(Player*, int32_t) { Each([](LevelRecord& r) { ++r.Event108Count; }); }
void LevelRecordTracker::OnChallengeEnded(Player*, int32_t a, int32_t b)
{
    if (a == b)
        Each([](LevelRecord& r) { ++r.Event109MatchCount; });
}
void LevelRecordTracker::OnGoalAssigned(Player*, Goal*) { Each([](LevelRecord& r) { ++r.Event110Count; }); }
// Empties only the meter; the records keep their values. Its elapsed time restarts as well, so 100
// damage in the first 5 s afterwards reads as 20 per second.
void LevelRecordTracker::OnProgressReborn(Player*, int32_t, int32_t) { m_DamageSampler.Reset(); }
} // namespace Game
