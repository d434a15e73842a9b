#include "Game/Gameplay/Combat/CombatOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"

namespace Game
{
CombatOps::HitStep& CombatOps::Step()
{
    static auto* step = new HitStep(&CombatOps::ApplyHit);
    return *step;
}

void CombatOps::Hit(Character* attacker, Character* target, int32_t hitKind, int32_t abilityKind, double amount)
{
    const HitStep& step = Step();
    if (step)
        step(attacker, target, hitKind, abilityKind, amount);
    else
        ApplyHit(attacker, target, hitKind, abilityKind, amount);
}

void CombatOps::ApplyHit(Character* attacker, Character* target, int32_t hitKind, int32_t abilityKind, double amount)
{
    Character& t = Deref(target);
    if (t.IsDead)
        return;
    t.Health = std::max(0.0, t.Health - amount);
    if (t.Health <= 0)
        t.IsDead = true;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseDamageDealt(attacker, target, t.Position, amount, false, false, t.IsDead, static_cast<HitKind>(hitKind), static_cast<SkillKind>(abilityKind),
                                 static_cast<HitSource>(hitKind));
}

Battlefield* BattlefieldQueries::Current()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    return floor ? floor->battlefield.get() : nullptr;
}

std::vector<Character*> BattlefieldQueries::FindHostilesInRange(Battlefield& field, Character& character, float x, float z, float radius)
{
    std::vector<Character*> found;
    const OrvanEngine::Vector3 centre(x, 0, z);
    for (const CharacterRef& ref : field.characters)
    {
        Character* c = ref.get();
        if (!c || c == &character || c->IsDead || character.IsAllyOf(*c))
            continue;
        if (FlatDistance(c->GetPosition(), centre) <= radius + c->get_Radius())
            found.push_back(c);
    }
    return found;
}

Character* BattlefieldQueries::FindNearestOpponent(Battlefield& field, Character& character)
{
    Character* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    const OrvanEngine::Vector3 from = character.GetPosition();
    for (const CharacterRef& ref : field.characters)
    {
        Character* c = ref.get();
        if (!c || c == &character || c->IsDead || character.IsAllyOf(*c))
            continue;
        const float d = OrvanEngine::Vector3::Distance(from, c->GetPosition()) - c->get_Radius();
        if (d < bestDistance)
        {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

bool BattlefieldQueries::IsInReach(Character& a, Character& b) { return FlatDistance(a.GetPosition(), b.GetPosition()) <= a.get_Radius() + b.get_Radius(); }

int32_t BattlefieldQueries::CountRelated(Battlefield& field, Character& character, bool anySide)
{
    int32_t n = 0;
    for (const CharacterRef& ref : field.characters)
    {
        Character* c = ref.get();
        if (!c || c == &character || c->IsDead)
            continue;
        if (anySide || c->IsEnemy == character.IsEnemy)
            ++n;
    }
    return n;
}

OrvanEngine::Vector3 BattlefieldQueries::FindFreePosition(Battlefield& field, OrvanEngine::Vector3 centre, OrvanEngine::Vector3 direction, float radius, float step,
                                                          float largestDistance)
{
    return field.FindFreeSpot(std::nullopt, centre, direction, radius, step, largestDistance);
}

OrvanEngine::Vector3 Flatten(OrvanEngine::Vector3 v) { return OrvanEngine::Vector3(v.x, 0, v.z); }
float FlatDistance(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return OrvanEngine::Vector3::Distance(Flatten(a), Flatten(b)); }
OrvanEngine::Vector3 FlatDirection(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return OrvanEngine::Vector3::Normalize(Flatten(b - a)); }
float CharacterDistance(const Character& a, const Character& b) { return OrvanEngine::Vector3::Distance(a.GetPosition(), b.GetPosition()); }
} // namespace Game
