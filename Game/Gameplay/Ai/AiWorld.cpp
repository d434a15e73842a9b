#include "Game/Gameplay/Ai/AiWorld.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/Physics.h"

namespace Game
{
namespace
{
// Runs an action and notes when it is over, so a handle of an action that ended
// inside its start is not kept as the running one.
class AiActionRun final : public IGameOperation
{
public:
    AiActionRun(GameOperationRef inner, std::shared_ptr<bool> done) : m_Inner(std::move(inner)), m_Done(std::move(done)) {}
    OrvanEngine::Enumerator Run() override
    {
        return [](GameOperationRef op, std::shared_ptr<bool> done) -> OrvanEngine::Enumerator {
            OrvanEngine::Enumerator steps = Deref(op.get()).Run();
            while (Deref(steps).MoveNext())
                co_yield steps->get_Current();
            *done = true;
        }(m_Inner, m_Done);
    }

private:
    GameOperationRef m_Inner;
    std::shared_ptr<bool> m_Done;
};

void AiRunAction(Character& c, GameOperationRef op)
{
    auto done = std::make_shared<bool>(false);
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle =
        Deref(ServiceRegistry::get_Coroutines()).RunDelayedOn(c, std::make_shared<AiActionRun>(std::move(op), done), 0);
    if (!*done)
        c.RoutineHandle = handle;
}

bool AiIsOpponent(Character& self, const CharacterRef& ref)
{
    Character* c = ref.get();
    return c && c != &self && !c->IsDead && !self.IsAllyOf(*c);
}
float AiEdgeDistance(Character& self, Character& other) { return OrvanEngine::Vector3::Distance(AiWorld::PositionOf(self), AiWorld::PositionOf(other)) - other.get_Radius(); }
} // namespace

FloorState& AiWorld::Floor()
{
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    return Deref(model.get_CurrentFloor());
}

Battlefield& AiWorld::Field() { return Deref(Floor().battlefield.get()); }

OrvanEngine::Vector3 AiWorld::PositionOf(const Character& character) { return Deref(Deref(character.Mover).get_Transform()).get_position(); }
OrvanEngine::Vector3 AiWorld::ForwardOf(const Character& character) { return Deref(Deref(character.Mover).get_Transform()).get_forward(); }
float AiWorld::Distance(const Character& a, const Character& b) { return OrvanEngine::Vector3::Distance(PositionOf(a), PositionOf(b)); }
bool AiWorld::IsRanged(const Character& character) { return Deref(character.Prototype.get()).Tag == CharacterTag::Ranged; }
bool AiWorld::IsDisabled(const Character& character) { return character.HasActiveEffects(); }

Character* AiWorld::FindNearestEnemy(Character& character, bool requireLineOfSight)
{
    Character* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    // Copied: the line-of-sight slot is outside code.
    const std::vector<CharacterRef> characters = Field().characters;
    for (const CharacterRef& ref : characters)
    {
        if (!AiIsOpponent(character, ref))
            continue;
        const float d = AiEdgeDistance(character, *ref);
        if (d < bestDistance && (!requireLineOfSight || HasLineOfSight(character, *ref)))
        {
            bestDistance = d;
            best = ref.get();
        }
    }
    return best;
}

Character* AiWorld::FindStrongestEnemy(Character& character)
{
    Character* best = nullptr;
    float bestValue = -std::numeric_limits<float>::max();
    for (const CharacterRef& ref : Field().characters)
    {
        if (!AiIsOpponent(character, ref))
            continue;
        const float v = ref->GetThreat(true);
        if (v > bestValue)
        {
            bestValue = v;
            best = ref.get();
        }
    }
    return best;
}

std::vector<Character*> AiWorld::FindOpponentsInRange(Character& character, OrvanEngine::Vector3 centre, float radius)
{
    std::vector<Character*> found;
    for (const CharacterRef& ref : Field().characters)
        if (AiIsOpponent(character, ref) && FlatDistance(PositionOf(*ref), centre) <= radius + ref->get_Radius())
            found.push_back(ref.get());
    return found;
}

bool AiWorld::IsInReach(Character& character, Character& target)
{
    return FlatDistance(PositionOf(character), PositionOf(target)) <= character.GetAttackRange(true) + target.get_Radius();
}

AiWorld::LineOfSightQuery& AiWorld::LineOfSight()
{
    static LineOfSightQuery query;
    return query;
}

bool AiWorld::HasLineOfSight(Character& character, Character& target)
{
    if (LineOfSightQuery& query = LineOfSight())
        return query(character, target);
    // Nothing on the obstacle layers between the two, a little above the ground.
    const OrvanEngine::Vector3 lift(0, 0.5f, 0);
    return !OrvanEngine::Physics::Linecast(PositionOf(character) + lift, PositionOf(target) + lift, Core::Layers::Mask8);
}

OrvanEngine::Vector3 AiWorld::FindFreePointNear(OrvanEngine::Vector3 point, float largestDistance, float radius, float step)
{
    return Field().FindFreeSpot(std::nullopt, point, OrvanEngine::Vector3::get_zero(), radius, step, largestDistance);
}

int32_t AiWorld::CountActiveCharacters()
{
    int32_t n = 0;
    for (const CharacterRef& ref : Field().characters)
        if (ref && !ref->IsDead && ref->IsEnemy)
            ++n;
    return n;
}

int32_t AiWorld::CountAllies(Character& character)
{
    int32_t n = 0;
    for (const CharacterRef& ref : Field().characters)
        if (ref && ref.get() != &character && !ref->IsDead && !ref->IsEnemy && character.IsAllyOf(*ref))
            ++n;
    return n;
}

AiActions::MeleeStart& AiActions::Melee()
{
    static MeleeStart slot;
    return slot;
}
AiActions::RangedStart& AiActions::Ranged()
{
    static RangedStart slot;
    return slot;
}
AiActions::AbilityUse& AiActions::UseAbility()
{
    static AbilityUse slot;
    return slot;
}
AiActions::CatchUp& AiActions::CatchUpRequest()
{
    static CatchUp slot;
    return slot;
}

bool AiActions::StartMelee(Character& attacker, Character& target)
{
    if (!Melee())
        return false;
    GameOperationRef op = Melee()(attacker, target);
    if (!op)
        return false;
    AiRunAction(attacker, std::move(op));
    return true;
}

bool AiActions::StartRanged(Character& attacker, OrvanEngine::Vector3 point)
{
    if (!Ranged())
        return false;
    GameOperationRef op = Ranged()(attacker, point);
    if (!op)
        return false;
    AiRunAction(attacker, std::move(op));
    return true;
}

void AiActions::Use(Character& user, int32_t kind, Character* target, float duration)
{
    if (UseAbility())
    {
        UseAbility()(user, kind, target, duration);
        return;
    }
    // Without a stand-in the registry's combat service (P12) starts it.
    if (OrvanEngine::Ref<CombatService> combat = ServiceRegistry::get_CombatService())
        combat->StartAction(user, kind, target, duration);
}
} // namespace Game
