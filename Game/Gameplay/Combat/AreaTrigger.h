#pragma once
// Area triggers: a hero's action notifies every receiver whose collider lies in
// a sphere on the trigger layer (levers, doors, breakable props react this way).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
class ScriptObject;
}

namespace Game
{
class Character;

// Put beside a trigger collider; the callback gets the trigger's argument.
class AreaTriggerReceiver : public OrvanEngine::MonoBehaviour
{
public:
    std::function<void(OrvanEngine::ScriptObject* argument)> Callback;
};

struct AreaOps
{
    // Nothing unless the source is a hero; receivers are called in the physics
    // query's order. Returns how many were called.
    static int32_t Trigger(Character* source, OrvanEngine::ScriptObject* argument, OrvanEngine::Vector3 centre, float radius);
};

class TriggerAreaOperation final : public IGameOperation
{
public:
    TriggerAreaOperation(std::shared_ptr<Character> source, OrvanEngine::ScriptObject* argument, float x, float y, float z, float radius)
        : m_Source(std::move(source)), m_Argument(argument), m_Centre(x, y, z), m_Radius(radius)
    {
    }
    OrvanEngine::Enumerator Run() override;

private:
    std::shared_ptr<Character> m_Source;
    OrvanEngine::ScriptObject* m_Argument;
    OrvanEngine::Vector3 m_Centre;
    float m_Radius;
};

void RegisterAreaTriggerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
