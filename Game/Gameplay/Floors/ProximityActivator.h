#pragma once
// Keeps the content of the floor's areas switched on only near the active
// hero: the instances of every area closer than the radius are active, the
// others' not. It also fills and clears the areas' slots on request.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "Game/Gameplay/Floors/Battlefield.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class FloorState;
class Player;
class ModeRunRecord;

class ProximityActivator : public OrvanEngine::MonoBehaviour
{
public:
    // The marker the exclusion map holds for keys 0 and 1 during a mode run.
    static constexpr int32_t kRunExclusionMarker = 1;
    static constexpr const char* kLogPrefix = "Proximity activator: ";

    float Radius = 45;
    float get_Radius() const { return Radius; }
    void set_Radius(float value) { Radius = value; }
    void Reset() { Radius = 45; }

    void OnEnable();
    void OnDisable();

    void UpdateAround(Battlefield& field, bool force, const OrvanEngine::Vector3& heroPosition);
    // The number of slots filled.
    int32_t FillAll(Battlefield& field);
    OrvanEngine::Enumerator FillAllRoutine(std::weak_ptr<Battlefield> field);
    static void ClearAll(Battlefield& field);
    void RebuildExclusions(Player* player);
    void RebuildExclusions();

    // Event handlers: the area flags after an entry (1), the hero update (2),
    // the clear when the floor is left without keeping its content (3), and
    // the mode run's change (126).
    void OnFloorEntered(FloorState* floor);
    void OnFloorPrepared(FloorState* floor);
    void OnFloorExitStarted(FloorState* floor);
    void OnModeRunChanged(Player* player, ModeRunRecord* run, ModeRunRecord* previous);

    bool IsSwitchedOn(const BattlefieldArea& area) const
    {
        auto it = m_Flags.find(&area);
        return it != m_Flags.end() && it->second;
    }
    const std::unordered_map<int32_t, int32_t>& get_Exclusions() const { return m_Exclusions; }

private:
    void Switch(BattlefieldArea& area, bool on);
    int32_t FillArea(Battlefield& field, BattlefieldArea& area);
    std::unordered_map<const BattlefieldArea*, bool> m_Flags;
    std::unordered_map<int32_t, int32_t> m_Exclusions;
};

void RegisterProximityActivatorClass(OrvanEngine::ScriptImageBuilder& image);
} // namespace Game
