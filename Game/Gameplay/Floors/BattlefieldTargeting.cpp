// The battlefield's targeting queries, counts and spawned objects.
#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Random.h"

namespace Game
{
namespace
{
constexpr float kLargestFloat = std::numeric_limits<float>::max();

// Distance from the attacker less the candidate's radius.
float EdgeDistance(const Character& attacker, const Character& candidate)
{
    return OrvanEngine::Vector3::Distance(attacker.GetPosition(), candidate.GetPosition()) - candidate.get_Radius();
}

bool WithinGround(const Character& c, float x, float z, float radius)
{
    return FlatDistance(c.GetPosition(), OrvanEngine::Vector3(x, 0, z)) <= c.get_Radius() + radius;
}

template <class Accept, class Better>
Character* BestEnemy(const std::vector<CharacterRef>& list, Character& attacker, bool requireLineOfSight, Accept&& accept, Better&& better)
{
    Character* best = nullptr;
    for (const CharacterRef& ref : list)
    {
        Character& c = Deref(ref.get());
        if (!Battlefield::IsEligibleEnemy(attacker, c) || !accept(c))
            continue;
        if (requireLineOfSight && !Battlefield::HasLineOfSight(attacker, c))
            continue;
        if (better(c))
            best = &c;
    }
    return best;
}
} // namespace

bool Battlefield::IsEligibleEnemy(Character& attacker, Character& candidate)
{
    return &candidate != &attacker && !candidate.IsDead && !attacker.IsAllyOf(candidate) && !candidate.IsUntargetable;
}

Character* Battlefield::FindNearestEnemy(Character& attacker, bool requireLineOfSight) const
{
    float best = kLargestFloat;
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character&) { return true; }, [&](Character& c) {
        const float d = EdgeDistance(attacker, c);
        return d < best ? (best = d, true) : false;
    });
}

Character* Battlefield::FindNearestFlaggedEnemy(Character& attacker, bool requireLineOfSight) const
{
    float best = kLargestFloat;
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character& c) { return c.IsEnemy; }, [&](Character& c) {
        const float d = EdgeDistance(attacker, c);
        return d < best ? (best = d, true) : false;
    });
}

Character* Battlefield::FindFarthestEnemy(Character& attacker, bool requireLineOfSight) const
{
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
        const float v = c.GetThreat(true);
        return v > best ? (best = v, true) : false;
    });
}

Character* Battlefield::FindToughestEnemy(Character& attacker, bool requireLineOfSight, float maxDistance) const
{
    double bestHealth = std::numeric_limits<double>::lowest();
    float bestDistance = kLargestFloat;
    return BestEnemy(characters, attacker, requireLineOfSight, [](Character&) { return true; }, [&](Character& c) {
        const float d = CharacterDistance(attacker, c);
        if (d > maxDistance)
            return false;
        const double h = c.GetMaxHealth(true);
        if (h > bestHealth || (h == bestHealth && d < bestDistance))
        {
            bestHealth = h;
            bestDistance = d;
            return true;
        }
        return false;
    });
}

Character* Battlefield::FindNearestEnemyToPoint(Character& attacker, OrvanEngine::Vector3 point, float maxDistance) const
{
    float best = kLargestFloat;
    return BestEnemy(characters, attacker, false, [](Character&) { return true; }, [&](Character& c) {
        const float d = OrvanEngine::Vector3::Distance(point, c.GetPosition()) - c.get_Radius();
        return d <= maxDistance && d < best ? (best = d, true) : false;
    });
}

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

Character* Battlefield::GetFirstFlaggedEnemy() const
{
    for (const CharacterRef& ref : characters)
        if (ref && ref->IsEnemy && !ref->IsDead)
            return ref.get();
    return nullptr;
}

Character* Battlefield::PickRandomEnemyInRange(Character& attacker, bool includeFlagged, float centerX, float centerZ, float radius) const
{
    std::vector<Character*> candidates;
    for (const CharacterRef& ref : characters)
    {
        Character& c = Deref(ref.get());
        if (IsEligibleEnemy(attacker, c) && (!c.IsEnemy || includeFlagged) && WithinGround(c, centerX, centerZ, radius))
            candidates.push_back(&c);
    }
    if (candidates.empty())
        return nullptr;
    return candidates[static_cast<size_t>(CombatDraws::RangeInclusive(0, static_cast<int32_t>(candidates.size()) - 1))];
}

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
    std::sort(found.begin(), found.end(), [&](Character* a, Character* b) { return CharacterDistance(attacker, *a) < CharacterDistance(attacker, *b); });
    return found;
}

std::vector<Character*> Battlefield::GetCharactersInRange(float centerX, float centerZ, float radius) const
{
    std::vector<Character*> found;
    for (const CharacterRef& ref : characters)
        if (ref && !ref->IsDead && !ref->IsUntargetable && WithinGround(*ref, centerX, centerZ, radius))
            found.push_back(ref.get());
    return found;
}

bool Battlefield::HasLineOfSight(Character& from, Character& to)
{
    const OrvanEngine::Vector3 start = from.GetPosition();
    const OrvanEngine::Vector3 direction = to.GetPosition() - start;
    const int32_t mask = Core::Layers::Bit(Core::Layers::Layer08) | Core::Layers::Bit(Core::Layers::Layer15);
    OrvanEngine::Ref<OrvanEngine::RaycastHit> hit;
    if (!OrvanEngine::Physics::Raycast(start, direction, hit, direction.get_magnitude(), mask))
        return true;
    OrvanEngine::Ref<OrvanEngine::Transform> target = to.get_Transform();
    return hit && target && hit->get_transform() == target;
}

bool Battlefield::IsInReach(Character* attacker, Character* target)
{
    if (!attacker || !target)
        return false;
    return FlatDistance(attacker->GetPosition(), target->GetPosition()) <= attacker->GetAttackRange(true) + target->get_Radius();
}

int32_t Battlefield::CountOwnedCharacters() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead && IsPlayerOwned(*c); }));
}

int32_t Battlefield::CountAllies(Character& character, bool includeFlagged) const
{
    int32_t n = 0;
    for (const CharacterRef& c : characters)
        if (c && c.get() != &character && !c->IsDead && character.IsAllyOf(*c) && (!c->IsEnemy || includeFlagged))
            ++n;
    return n;
}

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

int32_t Battlefield::CountActiveCharacters() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead && c->IsEnemy; }));
}

int32_t Battlefield::CountAliveCharacters() const
{
    return static_cast<int32_t>(std::count_if(characters.begin(), characters.end(), [](const CharacterRef& c) { return c && !c->IsDead; }));
}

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
    if (!(max > 0))
        return 0.0f;
    return static_cast<float>(std::clamp(GetEnemiesHealth() / max, 0.0, 1.0));
}

void Battlefield::DespawnAll() { DespawnAllOf(nullptr); }

void Battlefield::DespawnAllOf(const Character* owner)
{
    // Each despawn takes its entry out of the list; walk a copy from the end.
    const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> copy = spawnedObjects;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    {
        auto* projectile = dynamic_cast<Projectile*>(it->Get());
        if (!projectile)
            continue;
        if (owner && projectile->get_Shooter() != owner)
            continue;
        OrvanEngine::Ref<Projectile>(projectile)->Despawn();
    }
}
} // namespace Game
