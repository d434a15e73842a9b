#pragma once
// The factory behind the character pool: each item is a Character with its scene
// object, an empty game object carrying a CharacterMover, linked both ways and
// kept inactive while free. Names count on across pools and recycles: the n-th
// character made in the run is "Character <n - 1>".
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Generic/GameObjectFactorySeam.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class CharacterPoolFactory final : public IPoolFactory<CharacterRef>
{
public:
    static constexpr const char* kNameFormat = "Character ";

    // Its objects come from the core services' game-object factory, without a prefab.
    CharacterPoolFactory(OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer);
    CharacterRef Create() override;
    void ReleaseResources() override { Deref(m_Objects.get()).ReleasePrefab(); }
    void Recycle(const CharacterRef& character) override;
    void Destroy(const CharacterRef& character) override;

    // Shared by every factory of the run.
    static int32_t& RunningNumber();

private:
    std::shared_ptr<IGameObjectFactory> m_Objects;
};
using CharacterPool = ObjectPool<CharacterRef>;
} // namespace Game
