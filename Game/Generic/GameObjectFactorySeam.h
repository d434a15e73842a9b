#pragma once
// What the pool factories need of the game-object factory of the core services
// (made from a prefab path, kept under the persistent root): the smallest
// interface that factory implements.
#include <cstdint>
#include <memory>

#include "ScriptApi/GameObject.h"

namespace Game
{
class IGameObjectFactory
{
public:
    virtual ~IGameObjectFactory() = default;
    // A new game object from the prefab.
    virtual OrvanEngine::Ref<OrvanEngine::GameObject> Create() = 0;
    // Back to rest: re-parented, transform and tag reset, deactivated.
    virtual void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) = 0;
    virtual void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) = 0;
    // Drops the cached prefab.
    virtual void ReleasePrefab() = 0;
};
} // namespace Game
