/*
 * Switches the objects standing in a battlefield's areas on or off by the hero's distance, and
 * fills and clears the slots that hold them. The flag map remembers the last state set for each
 * area, so a normal pass touches only areas that change. Entering a floor rebuilds that map and
 * forces a full pass, preparing a floor runs a normal pass, and starting to leave one empties its
 * slots. Filling is started from outside these handlers and reads the exclusions, which follow the
 * player's mode run.
 */
#include "Game/Gameplay/Floors/ProximityActivator.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"

namespace Game
{
// Distance is measured to the area's own position, not to its slots. Force makes the pass apply a
// state even where the flag already agrees with it.
void ProximityActivator::UpdateAround(Battlefield& field, bool force, const OrvanEngine::Vector3& heroPosition)
{
    for (const std::shared_ptr<BattlefieldArea>& area : field.areas)
    {
        const float d = OrvanEngine::Vector3::Distance(heroPosition, Deref(area.get()).position);
        const bool on = IsSwitchedOn(*area);
        // The comparison is strict: with a Radius of 10, an area at 9.9 is on and one at exactly
        // 10 is off.
        if (Radius > d)
        {
            if (!force && on)
                continue;
            Switch(*area, true);
        }
        else
        {
            if (!force && !on)
                continue;
            Switch(*area, false);
        }
    }
}

// Slots without an instance are passed over, but the flag is still written, so it records the
// state asked of the area even when nothing stood in it.
void ProximityActivator::Switch(BattlefieldArea& area, bool on)
{
    for (const std::shared_ptr<AreaSlot>& slot : area.slots)
        if (slot)
            if (OrvanEngine::Ref<OrvanEngine::Component> instance = slot->get_Instance())
                instance->get_gameObject()->SetActive(on);
    m_Flags[&area] = on;
    Log(std::string(kLogPrefix) + "the area at " + ToText(area.position.x) + ", " + ToText(area.position.y) + ", " + ToText(area.position.z) +
        (on ? " is switched on" : " is switched off"));
}

int32_t ProximityActivator::FillArea(Battlefield& field, BattlefieldArea& area)
{
    // A field without a floor state or definition fills as kind 0.
    const int32_t kind = field.floorState && field.floorState->definition ? field.floorState->definition->get_FloorKind() : 0;
    int32_t filled = 0;
    // Slots already done are skipped, so a repeated call fills only what is still open, and the
    // sum counts this call's work alone.
    for (const std::shared_ptr<AreaSlot>& slot : Battlefield::GetAreaSlots(field, area))
        if (slot && !slot->get_IsDone())
            filled += slot->Fill(kind, nullptr, m_Exclusions);
    return filled;
}

int32_t ProximityActivator::FillAll(Battlefield& field)
{
    int32_t filled = 0;
    for (const std::shared_ptr<BattlefieldArea>& area : field.areas)
        filled += FillArea(field, Deref(area.get()));
    return filled;
}

// Does the work of FillAll one area per step, handing control back after each, the last included:
// three areas give three yields. The total is not reported.
OrvanEngine::Enumerator ProximityActivator::FillAllRoutine(std::weak_ptr<Battlefield> field)
{
    // The areas as they are when the routine starts.
    const std::vector<std::shared_ptr<BattlefieldArea>> areas = Deref(field.lock().get()).areas;
    for (const std::shared_ptr<BattlefieldArea>& area : areas)
    {
        // The floor may be left between two areas: its field goes with it, and the filling stops.
        const std::shared_ptr<Battlefield> now = field.lock();
        if (!now)
            co_return;
        FillArea(*now, Deref(area.get()));
        co_yield nullptr;
    }
}

// Leaves the area flags as they are; only slots that are done get cleared.
void ProximityActivator::ClearAll(Battlefield& field)
{
    for (const std::shared_ptr<BattlefieldArea>& area : field.areas)
        for (const std::shared_ptr<AreaSlot>& slot : Deref(area.get()).slots)
            if (slot && slot->get_IsDone())
                slot->Clear();
}

// Emptying the map first is what lifts the exclusions once a run ends. Outside a run, or without a
// player, it stays empty. Only later fills see the change.
void ProximityActivator::RebuildExclusions(Player* player)
{
    m_Exclusions.clear();
    if (player && player->modeState.get_IsRunActive())
    {
        m_Exclusions[0] = kRunExclusionMarker;
        m_Exclusions[1] = kRunExclusionMarker;
    }
}

void ProximityActivator::RebuildExclusions()
{
    IGameModel* model = ServiceRegistry::get_Game();
    RebuildExclusions(model ? model->get_Player() : nullptr);
}

void ProximityActivator::OnFloorEntered(FloorState* floor)
{
    // The flags are keyed by area address, so those of the previous floor must go before a new
    // area can turn up at a reused address. This happens even when there is no field.
    m_Flags.clear();
    Battlefield* field = floor ? floor->battlefield.get() : nullptr;
    if (!field)
        return;
    for (const std::shared_ptr<BattlefieldArea>& area : field->areas)
        m_Flags[area.get()] = false;
    if (!field->areas.empty())
        Log(std::string(kLogPrefix) + std::to_string(field->areas.size()) + (field->areas.size() == 1 ? " area" : " areas") + " of floor " +
            std::to_string(floor->floorNumber) + " recorded as off");
    // The flags were just set to off without touching any object, so the pass is forced: a normal
    // one would skip distant areas and leave their instances as they were. Without a placed hero,
    // nothing is switched here.
    Character* hero = FloorFight::ActiveHero();
    if (hero && hero->PlacementIndex != 0)
        if (OrvanEngine::Ref<OrvanEngine::Transform> t = hero->get_Transform())
            UpdateAround(*field, true, t->get_position());
}

// Ignores the floor it is handed and works on the model's current one. The pass relies on the
// flags OnFloorEntered set up.
void ProximityActivator::OnFloorPrepared(FloorState*)
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield || floor->battlefield->characters.empty())
        return;
    Character* hero = FloorFight::ActiveHero();
    // A dead hero moves no areas, and phases other than 4 and 8 leave them unchanged.
    if (!hero || hero->IsDead || (floor->phase != 8 && floor->phase != 4))
        return;
    if (OrvanEngine::Ref<OrvanEngine::Transform> t = hero->get_Transform())
    {
        const OrvanEngine::Vector3 at = t->get_position();
        Log(std::string(kLogPrefix) + "the areas of floor " + std::to_string(floor->floorNumber) + " follow the hero at " + ToText(at.x) + ", " +
            ToText(at.y) + ", " + ToText(at.z));
        UpdateAround(*floor->battlefield, false, at);
    }
}

// A floor marked to be kept holds on to its filled slots.
void ProximityActivator::OnFloorExitStarted(FloorState* floor)
{
    if (!floor || floor->keep || !floor->battlefield)
        return;
    // Counted before clearing, with the same test ClearAll uses to pick its slots; the number
    // serves the log alone.
    int32_t filled = 0;
    for (const std::shared_ptr<BattlefieldArea>& area : floor->battlefield->areas)
        for (const std::shared_ptr<AreaSlot>& slot : Deref(area.get()).slots)
            filled += slot && slot->get_IsDone() ? 1 : 0;
    ClearAll(*floor->battlefield);
    if (filled > 0)
        Log(std::string(kLogPrefix) + std::to_string(filled) + " filled slots of floor " + std::to_string(floor->floorNumber) + " cleared");
}

// The two run records are not needed, since the run state is read from the player.
void ProximityActivator::OnModeRunChanged(Player* player, ModeRunRecord*, ModeRunRecord*) { RebuildExclusions(player); }

void ProximityActivator::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<ProximityActivator> self(this);
    events.add_FloorEntered(GameEvent001Handler::Bind<&ProximityActivator::OnFloorEntered>(self));
    events.add_FloorPrepared(GameEvent002Handler::Bind<&ProximityActivator::OnFloorPrepared>(self));
    events.add_FloorExitStarted(GameEvent003Handler::Bind<&ProximityActivator::OnFloorExitStarted>(self));
    events.add_ModeRunChanged(GameEvent126Handler::Bind<&ProximityActivator::OnModeRunChanged>(self));
}

// The hub may already be gone here, which ends the work quietly, while OnEnable requires it. The
// handlers are bound anew, so each removal must name the same object and method as its counterpart
// in OnEnable; an event added there needs its line here too.
void ProximityActivator::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<ProximityActivator> self(this);
    events->remove_FloorEntered(GameEvent001Handler::Bind<&ProximityActivator::OnFloorEntered>(self));
    events->remove_FloorPrepared(GameEvent002Handler::Bind<&ProximityActivator::OnFloorPrepared>(self));
    events->remove_FloorExitStarted(GameEvent003Handler::Bind<&ProximityActivator::OnFloorExitStarted>(self));
    events->remove_ModeRunChanged(GameEvent126Handler::Bind<&ProximityActivator::OnModeRunChanged>(self));
}

// Makes the radius and the lifecycle methods known to the engine by name. The floor and run
// handlers are not listed, as OnEnable binds them directly.
void RegisterProximityActivatorClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ProximityActivator>("Game", "ProximityActivator")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Radius", &ProximityActivator::Radius)
        .Method("Reset", &ProximityActivator::Reset)
        .Method("OnEnable", &ProximityActivator::OnEnable)
        .Method("OnDisable", &ProximityActivator::OnDisable);
}
} // namespace Game
