#include "Game/Gameplay/Ai/AiWorld.h"

#include <array>
#include <limits>
#include <memory>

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

namespace
{
// The field's characters sorted by side once, for the searches of every fighter in a pass:
// a crowd's fighters each walk only the other side's list, not everyone, and the status
// watcher is asked once per search rather than once per candidate. The lists keep the
// field's order (a tie goes to the earlier character) and the characters themselves
// (outside code run by a line-of-sight test may change the field meanwhile).
struct AiSideIndex
{
    const Battlefield* field = nullptr;
    const CharacterRef* data = nullptr;
    size_t size = 0;
    const Character* last = nullptr;
    uint64_t sideChanges = 0;
    std::vector<CharacterRef> characters;
    // Indices into characters by (IsHero, SwitchedSide): 2 * hero + switched.
    std::array<std::vector<uint32_t>, 4> bySide;
};

int32_t AiSideOf(bool hero, bool switched) { return (hero ? 2 : 0) + (switched ? 1 : 0); }

std::shared_ptr<const AiSideIndex> AiSidesOf(const Battlefield& field)
{
    static std::shared_ptr<const AiSideIndex> kept;
    const std::vector<CharacterRef>& list = field.characters;
    const Character* last = list.empty() ? nullptr : list.back().get();
    if (kept && kept->field == &field && kept->data == list.data() && kept->size == list.size() && kept->last == last &&
        kept->sideChanges == Character::SideChanges())
        return kept;
    auto index = std::make_shared<AiSideIndex>();
    index->field = &field;
    index->data = list.data();
    index->size = list.size();
    index->last = last;
    index->sideChanges = Character::SideChanges();
    index->characters = list;
    for (uint32_t i = 0; i < index->characters.size(); ++i)
        if (const Character* c = index->characters[i].get())
            index->bySide[static_cast<size_t>(AiSideOf(c->IsHero, c->SwitchedSide))].push_back(i);
    kept = index;
    return kept;
}
} // namespace

std::array<bool, 4> AiWorld::OpponentSides(const Character& character, bool affected)
{
    // Character::IsAllyOf by side: an affected character has no allies; one that switched
    // sides is an ally of the other hero flag whatever that one's switch; otherwise an ally
    // is one whose switch matches whether the hero flags differ.
    std::array<bool, 4> sides{};
    for (int32_t hero = 0; hero < 2; ++hero)
        for (int32_t switched = 0; switched < 2; ++switched)
        {
            const bool differ = (hero != 0) != character.IsHero;
            const bool ally = !affected && (character.SwitchedSide ? differ : (switched != 0) == differ);
            sides[static_cast<size_t>(AiSideOf(hero != 0, switched != 0))] = !ally;
        }
    return sides;
}

template <class Visit>
void AiWorld::ForEachOpponent(Character& character, Visit&& visit)
{
    Battlefield& field = Field();
    IStatusWatcher* watcher = ServiceRegistry::get_StatusWatcher();
    if (!watcher)
    {
        // Without a watcher the first candidate's ally test raises, as a scan of everyone would.
        const std::vector<CharacterRef> characters = field.characters;
        for (const CharacterRef& ref : characters)
            if (AiIsOpponent(character, ref))
                visit(*ref);
        return;
    }
    const std::shared_ptr<const AiSideIndex> index = AiSidesOf(field);
    const std::array<bool, 4> sides = OpponentSides(character, watcher->IsAffected(character));
    const std::vector<uint32_t>* lists[4];
    size_t at[4] = {};
    size_t count = 0;
    for (size_t s = 0; s < 4; ++s)
        if (sides[s] && !index->bySide[s].empty())
            lists[count++] = &index->bySide[s];
    // The opponents' lists merged back into the field's order.
    for (;;)
    {
        size_t pick = count;
        for (size_t k = 0; k < count; ++k)
            if (at[k] < lists[k]->size() && (pick == count || (*lists[k])[at[k]] < (*lists[pick])[at[pick]]))
                pick = k;
        if (pick == count)
            return;
        Character* c = index->characters[(*lists[pick])[at[pick]++]].get();
        if (c && c != &character && !c->IsDead)
            visit(*c);
    }
}

Character* AiWorld::FindNearestEnemy(Character& character, bool requireLineOfSight)
{
    Character* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    const OrvanEngine::Vector3 own = PositionOf(character);
    ForEachOpponent(character, [&](Character& other) {
        const float d = OrvanEngine::Vector3::Distance(own, PositionOf(other)) - other.get_Radius();
        if (d < bestDistance && (!requireLineOfSight || HasLineOfSight(character, other)))
        {
            bestDistance = d;
            best = &other;
        }
    });
    return best;
}

Character* AiWorld::FindStrongestEnemy(Character& character)
{
    Character* best = nullptr;
    float bestValue = -std::numeric_limits<float>::max();
    ForEachOpponent(character, [&](Character& other) {
        const float v = other.GetThreat(true);
        if (v > bestValue)
        {
            bestValue = v;
            best = &other;
        }
    });
    return best;
}

std::vector<Character*> AiWorld::FindOpponentsInRange(Character& character, OrvanEngine::Vector3 centre, float radius)
{
    std::vector<Character*> found;
    ForEachOpponent(character, [&](Character& other) {
        if (FlatDistance(PositionOf(other), centre) <= radius + other.get_Radius())
            found.push_back(&other);
    });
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
