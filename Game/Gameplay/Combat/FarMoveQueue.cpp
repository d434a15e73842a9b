/*
 * Turns spawn-completed events into relocations of the active hero. OnPoint filters an event by
 * the hero's state, distance and a random draw and appends its point to m_Pending. Update takes
 * the oldest point during the fight phase, once the hero is free, and StartMove hands it to a
 * RelocateCharacterOp run by the coroutine service.
 */
#include "Game/Gameplay/Combat/FarMoveQueue.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
std::string PointText(const OrvanEngine::Vector3& p) { return ToText(p.x) + ", " + ToText(p.y) + ", " + ToText(p.z); }
} // namespace

FarMoveQueue::FarMoveQueue() = default;

void FarMoveQueue::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<FarMoveQueue> self(this);
    events.add_SpawnListCompleted(GameEvent011Handler::Bind<&FarMoveQueue::OnPoint>(self));
    events.add_FloorEntered(GameEvent001Handler::Bind<&FarMoveQueue::OnFloorEntered>(self));
}

void FarMoveQueue::OnDisable()
{
    // A missing hub is accepted here, while OnEnable requires one.
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    // A handler is removed by binding the same method and object again, so both lists must match
    // OnEnable's.
    const OrvanEngine::Ref<FarMoveQueue> self(this);
    events->remove_SpawnListCompleted(GameEvent011Handler::Bind<&FarMoveQueue::OnPoint>(self));
    events->remove_FloorEntered(GameEvent001Handler::Bind<&FarMoveQueue::OnFloorEntered>(self));
}

// Queued points are positions on the floor being left, so none may survive into the next one.
void FarMoveQueue::OnFloorEntered(FloorState*) { m_Pending.clear(); }

void FarMoveQueue::OnPoint(AnyObject spot, bool)
{
    // Only a spot says where; an event without one has nothing to walk to.
    const auto* at = dynamic_cast<const SpawnSpot*>(spot);
    if (!at)
        return;
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    if (!model.get_CurrentFloor())
        return;
    Character* hero = FloorState::GetActiveCharacter();
    if (!hero || hero->PlacementIndex == 0)
        return;
    if (OrvanEngine::Ref<StateService> state = ServiceRegistry::get_StateService(); Deref(state.Get()).IsBlocked())
        return;
    const OrvanEngine::Vector3 p = at->point;
    if (!hero->IsFarFrom(p.x, p.y, p.z))
        return;
    // Without this test a chance of 0 could still pass the comparison below when the draw is
    // exactly 0.
    if (hero->GetTotalBonus(kChanceModifier) < 1)
        return;
    const float chance = hero->GetModifier(kChanceModifier);
    // With a modifier of 0.25, a draw up to 0.25 queues the point, so about one arrival in four
    // does.
    if (chance >= OrvanEngine::Random::get_value())
    {
        Enqueue(*hero, p.x, p.y, p.z);
        Log(std::string(kLogPrefix) + "queued " + PointText(p) + " for " + hero->Name);
    }
}

void FarMoveQueue::Enqueue(Character& character, float x, float y, float z) { m_Pending.push_back({&character, OrvanEngine::Vector3(x, y, z)}); }

void FarMoveQueue::StartMove(Character& character, float x, float y, float z)
{
    // One move answers all waiting arrivals: with three points queued, the first is used and the
    // other two are dropped here.
    m_Pending.clear();
    auto move = std::make_shared<RelocateCharacterOp>(CombatOps::FindRef(&character), x, y, z, 0.0f);
    character.RoutineHandle = Deref(ServiceRegistry::get_Coroutines()).RunDelayedOn(character, move, 0.0f);
    Log(std::string(kLogPrefix) + character.Name + " sent to " + PointText(OrvanEngine::Vector3(x, y, z)));
}

void FarMoveQueue::Update()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || floor->phase != static_cast<int32_t>(FloorPhase::Fight) || m_Pending.empty())
        return;
    // Copied, because the entry is popped and the queue cleared before the move is built.
    const OrvanEngine::Vector3 p = m_Pending.front().point;
    // The hero of the moment goes, whoever the point was queued for.
    Character& hero = Deref(Deref(model->get_Player()).get_ActiveCharacter());
    // Nothing is popped while the hero moves, is busy or stands near the point, so the front point
    // waits and holds back those behind it.
    if (hero.IsMoving || hero.BusyAction || !hero.IsFarFrom(p.x, p.y, p.z))
        return;
    m_Pending.pop_front();
    StartMove(hero, p.x, p.y, p.z);
}

void RegisterFarMoveQueueClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The engine calls these methods by name; the two event handlers are reached through the hub
    // and need no entry.
    img.Class<FarMoveQueue>("Game", "FarMoveQueue")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &FarMoveQueue::OnEnable)
        .Method("OnDisable", &FarMoveQueue::OnDisable)
        .Method("Update", &FarMoveQueue::Update);
}
} // namespace Game
