// The battlefield's targeting queries, counts, spawned objects, and the
// floor's walkable graph and spawn-point groups.
#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/PhysicsQueries.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "ScriptApi/Pathfinding.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Random.h"

namespace Game
{
namespace
{
// Start value for the searches for a smallest distance, and negated for those for a largest value.
constexpr float kLargestFloat = std::numeric_limits<float>::max();

// Distance from the attacker less the candidate's radius.
float EdgeDistance(const Character& attacker, const Character& candidate)
{
    // Negative when the attacker stands inside the candidate's radius: a distance of 0.4 and a
    // radius of 1 give -0.6, which still ranks as nearer than 0.
    return PhysicsQueries::DistanceBetween(&attacker, &candidate) - candidate.get_Radius();
}

// True when the character's circle touches the search circle on the ground. With a character
// radius of 1 and a search radius of 5, a centre 6 away is still inside, because the limit counts
// as within.
bool WithinGround(const Character& c, float x, float z, float radius)
{
    return FlatDistance(c.GetPosition(), OrvanEngine::Vector3(x, 0, z)) <= c.get_Radius() + radius;
}

// Shared scan of the single-target searches. better is not a pure test: it stores the new best
// value when it answers true. It must therefore stay the last step, after every filter; asked
// earlier, a candidate that is then rejected would raise the bar and shut out valid ones behind
// it.
template <class Accept, class Better>
Character* BestEnemy(const std::vector<CharacterRef>& list, Character& attacker, bool requireLineOfSight, Accept&& accept, Better&& better)
{
    Character* best = nullptr;
    for (const CharacterRef& ref : list)
    {
        Character& c = Deref(ref.get());
        if (!Battlefield::IsEligibleEnemy(attacker, c) || !accept(c))
            continue;
        // The ray comes after the plain tests, so that physics is queried only for candidates that
        // could be chosen.
        if (requireLineOfSight && !Battlefield::HasLineOfSight(attacker, c))
            continue;
        if (better(c))
            best = &c;
    }
    return best;
}
} // namespace

// The common filter of the targeting searches for enemies. Alliance is asked from the attacker's
// side, and an active effect 9 hides a character just as IsUntargetable does. IsEnemy plays no
// part: it is a flag on the character, not its relation to the attacker.
bool Battlefield::IsEligibleEnemy(Character& attacker, Character& candidate)
{
    return &candidate != &attacker && !candidate.IsDead && !attacker.IsAllyOf(candidate) && !candidate.IsUntargetable && !candidate.HasActiveEffect9();
}

Character* Battlefield::FindNearestEnemy(Character& attacker, bool requireLineOfSight) const
{
    float best = kLargestFloat;
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character&) { return true; }, [&](Character& c) {
        const float d = EdgeDistance(attacker, c);
        // The comma expression stores the new distance and yields true. The strict comparison
        // keeps the earlier character on a tie and never picks a distance that is not a number.
        return d < best ? (best = d, true) : false;
    });
}

Character* Battlefield::FindNearestFlaggedEnemy(Character& attacker, bool requireLineOfSight) const
{
    float best = kLargestFloat;
    // Narrows the eligible characters to those with the IsEnemy flag; the attacker must still not
    // be their ally.
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character& c) { return c.IsEnemy; }, [&](Character& c) {
        const float d = EdgeDistance(attacker, c);
        return d < best ? (best = d, true) : false;
    });
}

Character* Battlefield::FindFarthestEnemy(Character& attacker, bool requireLineOfSight) const
{
    // Starts below any finite distance, because an edge distance can be negative and 0 would then
    // shut out a lone overlapping enemy.
    float best = -kLargestFloat;
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character&) { return true; }, [&](Character& c) {
        const float d = EdgeDistance(attacker, c);
        return d > best ? (best = d, true) : false;
    });
}

Character* Battlefield::FindStrongestEnemy(Character& attacker, bool requireLineOfSight) const
{
    float best = -kLargestFloat;
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character&) { return true; }, [&](Character& c) {
        // The threat is asked once per candidate and compared as it is; distance does not matter
        // here, not even on a tie.
        const float v = c.GetThreat(true);
        return v > best ? (best = v, true) : false;
    });
}

Character* Battlefield::FindToughestEnemy(Character& attacker, bool requireLineOfSight, float maxDistance) const
{
    // lowest() is the most negative double; min() would be the smallest positive one and would
    // reject a health of 0.
    double bestHealth = std::numeric_limits<double>::lowest();
    float bestDistance = kLargestFloat;
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character&) { return true; }, [&](Character& c) {
        const float d = CharacterDistance(attacker, c);
        if (d > maxDistance)
            return false;
        const double h = c.GetMaxHealth(true);
        // Example: 100 health at distance 8 is replaced by 100 at 5, because the nearer wins a
        // tie, while 90 at distance 2 changes nothing. Both values are stored together, so that
        // the next tie is measured against the character actually chosen.
        if (h > bestHealth || (h == bestHealth && d < bestDistance))
        {
            bestHealth = h;
            bestDistance = d;
            return true;
        }
        return false;
    });
}

// Measures from a free point instead of from the attacker, who only decides which characters are
// eligible. Line of sight is not asked for. The limit applies to the character's edge: with
// maxDistance 10, a centre 11 away and a radius of 1 are just in range.
Character* Battlefield::FindNearestEnemyToPoint(Character& attacker, OrvanEngine::Vector3 point, float maxDistance) const
{
    float best = kLargestFloat;
    return BestEnemy(characters, attacker, false, [](Character&) { return true; }, [&](Character& c) {
        const float d = OrvanEngine::Vector3::Distance(point, c.GetPosition()) - c.get_Radius();
        return d <= maxDistance && d < best ? (best = d, true) : false;
    });
}

// Returns the first match in list order, not the nearest. Untargetable allies count too, since
// this is not a search for something to attack.
Character* Battlefield::FindAllyOfKind(Character& character, CharacterKind kind) const
{
    for (const CharacterRef& ref : characters)
    {
        Character& c = Deref(ref.get());
        if (&c != &character && !c.IsDead && c.get_Kind() == kind && character.IsAllyOf(c))
            return &c;
    }
    return nullptr;
}

// Looks at the flag alone: neither sides nor untargetability matter, and there is no attacker to
// relate to.
Character* Battlefield::GetFirstFlaggedEnemy() const
{
    for (const CharacterRef& ref : characters)
        if (ref && ref->IsEnemy && !ref->IsDead)
            return ref.get();
    return nullptr;
}

// Collects all candidates before drawing, which gives each the same chance. includeFlagged set to
// true adds characters with the IsEnemy flag to the others; it does not limit the pick to them.
Character* Battlefield::PickRandomEnemyInRange(Character& attacker, bool includeFlagged, float centerX, float centerZ, float radius) const
{
    std::vector<Character*> candidates;
    for (const CharacterRef& ref : characters)
    {
        Character& c = Deref(ref.get());
        if (IsEligibleEnemy(attacker, c) && (!c.IsEnemy || includeFlagged) && WithinGround(c, centerX, centerZ, radius))
            candidates.push_back(&c);
    }
    // Returning here leaves the combat random sequence untouched when there is nobody to pick.
    if (candidates.empty())
        return nullptr;
    // Both ends of the range can be drawn, hence the - 1: three candidates draw an index from 0 to
    // 2.
    return candidates[static_cast<size_t>(CombatDraws::RangeInclusive(0, static_cast<int32_t>(candidates.size()) - 1))];
}

// Results keep the order of characters; GetEnemiesInRangeByDistance sorts them afterwards.
std::vector<Character*> Battlefield::FindOpponentsInRange(Character& attacker, float centerX, float centerZ, float radius) const
{
    std::vector<Character*> found;
    for (const CharacterRef& ref : characters)
    {
        Character& c = Deref(ref.get());
        if (IsEligibleEnemy(attacker, c) && WithinGround(c, centerX, centerZ, radius))
            found.push_back(&c);
    }
    return found;
}

std::vector<Character*> Battlefield::GetEnemiesInRangeByDistance(Character& attacker, float centerX, float centerZ, float radius) const
{
    std::vector<Character*> found = FindOpponentsInRange(attacker, centerX, centerZ, radius);
    // The circle chooses who is in the list, but the order follows the distance to the attacker,
    // not to the circle's centre. std::sort promises no order between equals.
    std::sort(found.begin(), found.end(), [&](Character* a, Character* b) { return CharacterDistance(attacker, *a) < CharacterDistance(attacker, *b); });
    return found;
}

std::vector<Character*> Battlefield::GetCharactersInRange(float centerX, float centerZ, float radius) const
{
    std::vector<Character*> found;
    // Spells out the tests of IsEligibleEnemy that need no attacker. Nobody is excluded as self or
    // ally, so a character standing in its own area is found as well.
    for (const CharacterRef& ref : characters)
        if (ref && !ref->IsDead && !ref->IsUntargetable && !ref->HasActiveEffect9() && WithinGround(*ref, centerX, centerZ, radius))
            found.push_back(ref.get());
    return found;
}

int32_t Battlefield::TargetLayerMask()
{
    return Core::Layers::Bit(Character::HeroLayer) | Core::Layers::Bit(Character::CompanionLayer) | Core::Layers::Bit(Character::OtherLayer);
}

std::optional<std::vector<Character*>> Battlefield::SphereCastEnemies(const OrvanEngine::Ray& ray, Character& attacker, float maxDistance)
{
    // A capsule whose two end points coincide is a sphere, here of radius 1 around the ray's
    // origin.
    const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<OrvanEngine::RaycastHit>>> hits =
        OrvanEngine::Physics::CapsuleCastAll(ray.origin, ray.origin, 1.0f, ray.direction, maxDistance, TargetLayerMask());
    // Callers can tell two cases apart: no value means the sweep met no body at all, while an
    // empty list means it met bodies but none of an eligible enemy.
    if (!hits || hits->Length() == 0)
        return std::nullopt;
    std::vector<Character*> found;
    for (const OrvanEngine::Ref<OrvanEngine::RaycastHit>& hit : *hits)
    {
        OrvanEngine::Ref<OrvanEngine::Transform> t = Deref(hit).get_transform();
        // The mover links a body to its character; a hit on an object without one is passed over.
        OrvanEngine::Ref<CharacterMover> mover = t ? t->GetComponent<CharacterMover>() : nullptr;
        Character* c = mover ? mover->get_Character() : nullptr;
        // A body hit twice is one enemy.
        if (c && IsEligibleEnemy(attacker, *c) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
    }
    return found;
}

bool Battlefield::HasLineOfSight(Character& from, Character& to)
{
    const OrvanEngine::Vector3 start = from.GetPosition();
    const OrvanEngine::Vector3 direction = to.GetPosition() - start;
    const int32_t mask = Core::Layers::Bit(Core::Layers::Layer08) | Core::Layers::Bit(Core::Layers::Layer15);
    OrvanEngine::Ref<OrvanEngine::RaycastHit> hit;
    // The ray is as long as the gap between the two positions, so a collider behind the target
    // cannot block the view.
    if (!OrvanEngine::Physics::Raycast(start, direction, hit, direction.get_magnitude(), mask))
        return true;
    OrvanEngine::Ref<OrvanEngine::Transform> target = to.get_Transform();
    // The target's own collider may lie on the tested layers; being the first thing hit, it counts
    // as seen. Any other collider in front of it blocks.
    return hit && target && hit->get_transform() == target;
}

bool Battlefield::IsInReach(Character* attacker, Character* target)
{
    if (!attacker || !target)
        return false;
    // Compares on the ground, so a height difference does not matter. A reach of 2 and a target
    // radius of 0.5 allow up to 2.5 between the centres.
    return FlatDistance(attacker->GetPosition(), target->GetPosition()) <= attacker->GetAttackRange(true) + target->get_Radius();
}

int32_t Battlefield::CountOwnedCharacters() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead && IsPlayerOwned(*c); }));
}

// The character itself is not counted. Allies with the IsEnemy flag are added only when
// includeFlagged is true.
int32_t Battlefield::CountAllies(Character& character, bool includeFlagged) const
{
    int32_t n = 0;
    for (const CharacterRef& c : characters)
        if (c && c.get() != &character && !c->IsDead && character.IsAllyOf(*c) && (!c->IsEnemy || includeFlagged))
            ++n;
    return n;
}

// Wider than IsEligibleEnemy: untargetable enemies count too, so the number can exceed what the
// targeting queries would return.
int32_t Battlefield::CountEnemies(Character& character, bool includeFlagged) const
{
    int32_t n = 0;
    for (const CharacterRef& c : characters)
        if (c && c.get() != &character && !c->IsDead && !character.IsAllyOf(*c) && (!c->IsEnemy || includeFlagged))
            ++n;
    return n;
}

int32_t Battlefield::CountCompanions() const
{
    return static_cast<int32_t>(
        std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead && c->get_Kind() == CharacterKind::Follower; }));
}

// What is counted is the IsEnemy flag; a living hero or companion without it does not add to the
// number.
int32_t Battlefield::CountActiveCharacters() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead && c->IsEnemy; }));
}

// IsMarked is a flag apart from IsEnemy, which the searches and counts call flagged elsewhere.
int32_t Battlefield::CountFlaggedCharacters() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead && c->IsMarked; }));
}

int32_t Battlefield::CountAliveCharacters() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead; }));
}

// Side zero means every living character for which IsHero is false, companions included unless
// they carry that flag.
int32_t Battlefield::CountAliveOnSideZero() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead && !c->IsHero; }));
}

double Battlefield::GetEnemiesHealth() const
{
    double sum = 0;
    for (const CharacterRef& c : characters)
        if (c && c->IsEnemy && !c->IsDead)
            sum += c->Health;
    return sum;
}

// Uses the same filter as GetEnemiesHealth. The two must stay alike, or GetEnemiesHealthFraction
// would divide sums over different characters.
double Battlefield::GetEnemiesMaxHealth() const
{
    double sum = 0;
    for (const CharacterRef& c : characters)
        if (c && c->IsEnemy && !c->IsDead)
            sum += c->GetMaxHealth(true);
    return sum;
}

float Battlefield::GetEnemiesHealthFraction() const
{
    const double max = GetEnemiesMaxHealth();
    // Written as a negation so that a sum that is not a number also ends here, along with 0,
    // before the division.
    if (!(max > 0))
        return 0.0f;
    // Living enemies with 150 of 600 health give 0.25. The clamp keeps the result within 0 to 1
    // even if health exceeds its maximum.
    return static_cast<float>(std::clamp(GetEnemiesHealth() / max, 0.0, 1.0));
}

OrvanEngine::Vector3 Battlefield::GetNearestWalkablePoint(OrvanEngine::Vector3 point) const
{
    // The cast gives null both when no pathfinding component is set and when it is of another
    // type; the active system then steps in.
    OrvanEngine::Ref<Pathfinding::PathfindingSystem> system(dynamic_cast<Pathfinding::PathfindingSystem*>(pathfinding.Get()));
    if (!system)
        system = Pathfinding::PathfindingSystem::get_active();
    if (!system)
        return point;
    // Made once and kept for later queries; the member is mutable because this method is const.
    if (!m_GraphConstraint)
        m_GraphConstraint = OrvanEngine::Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<Pathfinding::NNConstraint>().Get());
    const Pathfinding::NNInfo nearest = system->GetNearest(point, static_cast<const Pathfinding::NNConstraint*>(m_GraphConstraint.Get()));
    return nearest.node ? nearest.position : point;
}

// Every distance is compared strictly, so a point with a coordinate that is not a number beats
// nothing and the result stays -1.
int32_t Battlefield::FindNearestSpawnPoint(OrvanEngine::Vector3 point) const
{
    int32_t best = -1;
    float bestDistance = kLargestFloat;
    for (size_t i = 0; i < spawnPoints.size(); ++i)
    {
        const float d = OrvanEngine::Vector3::Distance(spawnPoints[i].get_Position(), point);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

void Battlefield::GroupByNearestSpawnPoint()
{
    // Cleared before the early returns, so that no group of an earlier scene survives; after such
    // a return there is no group to ask for at any index.
    spawnPointGroups.clear();
    if (groupedObjects.empty())
        return;
    if (spawnPoints.empty())
    {
        LogError("Battlefield " + sceneName + ": " + std::to_string(groupedObjects.size()) + " grouped objects but no spawn point to group them by");
        return;
    }
    // Gives every spawn point a group, empty or not, so that a group's index is always its spawn
    // point's index.
    spawnPointGroups.resize(spawnPoints.size());
    for (const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& object : groupedObjects)
    {
        const OrvanEngine::Vector3 at = Deref(Deref(object).get_transform()).get_position();
        // A position that is not a number is near no point.
        if (const int32_t nearest = FindNearestSpawnPoint(at); nearest >= 0)
            spawnPointGroups[static_cast<size_t>(nearest)].push_back(object);
    }
}

namespace
{
// Example: distances 4, 2 and 2 give index 1, because the third is not smaller than the second.
int32_t NearestOf(const std::vector<BattlefieldAnchor>& points, OrvanEngine::Vector3 point)
{
    int32_t best = -1;
    float bestDistance = kLargestFloat;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float d = OrvanEngine::Vector3::Distance(points[i].get_Position(), point);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}
} // namespace

int32_t Battlefield::FindNearestWaypoint(OrvanEngine::Vector3 point) const { return NearestOf(waypoints, point); }

void Battlefield::AssignMarkersToWaypoints()
{
    waypointAssignments.clear();
    if (markers.empty())
        return;
    if (waypoints.empty())
    {
        LogError("Battlefield " + sceneName + ": " + std::to_string(markers.size()) + " markers but no waypoint to assign them to");
        return;
    }
    // One list per waypoint, under the same index; a waypoint that is nearest to no marker keeps
    // an empty list.
    waypointAssignments.resize(waypoints.size());
    // A marker whose position is not a number finds no nearest waypoint and joins no list.
    for (const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& marker : markers)
        if (const int32_t nearest = FindNearestWaypoint(Deref(Deref(marker).get_transform()).get_position()); nearest >= 0)
            waypointAssignments[static_cast<size_t>(nearest)].push_back(marker);
}

// A null owner means no filter, so projectiles of every shooter end.
void Battlefield::DespawnAll() { DespawnAllOf(nullptr); }

void Battlefield::DespawnAllOf(const Character* owner)
{
    // Each despawn takes its entry out of the list; walk a copy from the end.
    const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> copy = spawnedObjects;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    {
        // The list also holds objects that are not projectiles; those are left alone.
        auto* projectile = dynamic_cast<Projectile*>(it->Get());
        if (!projectile)
            continue;
        if (owner && projectile->get_Shooter() != owner)
            continue;
        // The reference, like the one in the copy, holds the projectile while Despawn removes its
        // entry from spawnedObjects.
        OrvanEngine::Ref<Projectile>(projectile)->Despawn();
    }
}
} // namespace Game
