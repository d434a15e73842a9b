#pragma once
// Sends the active hero, by chance, to where an enemy group arrived: event 11
// carries the group's spot, the hero's modifier 128 is the chance, and a
// queued point is walked to once the hero is idle and still far from it.
#include <cstdint>
#include <deque>
#include <memory>

#include "Game/Events/GameEventList.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class Character;
class FloorState;

class FarMoveQueue : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kChanceModifier = 128;
    static constexpr const char* kLogPrefix = "Far move: ";

    struct Pending
    {
        Character* character = nullptr;
        OrvanEngine::Vector3 point{};
    };

    FarMoveQueue();
    void OnEnable();
    void OnDisable();
    void Update();

    void OnPoint(AnyObject spot, bool boss);
    void OnFloorEntered(FloorState*);
    void Enqueue(Character& character, float x, float y, float z);
    void StartMove(Character& character, float x, float y, float z);
    const std::deque<Pending>& get_Pending() const { return m_Pending; }

private:
    std::deque<Pending> m_Pending;
};

void RegisterFarMoveQueueClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
