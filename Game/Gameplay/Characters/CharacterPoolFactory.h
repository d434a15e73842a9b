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
// Empty game objects under a parent on a layer, named with a running number of
// their own: what a pool factory makes its items' objects from.
class EmptyObjectFactory final : public IGameObjectFactory
{
public:
    EmptyObjectFactory(std::string baseName, OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer)
        : m_BaseName(std::move(baseName)), m_Parent(std::move(parent)), m_Layer(layer)
    {
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override;
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override;
    void ReleasePrefab() override {}

private:
    std::string m_BaseName;
    OrvanEngine::WeakRef<OrvanEngine::Transform> m_Parent;
    int32_t m_Layer = -1;
    int32_t m_Counter = 0;
};

class CharacterPoolFactory final : public IPoolFactory<CharacterRef>
{
public:
    static constexpr const char* kNameFormat = "Character ";

    CharacterPoolFactory(OrvanEngine::Ref<OrvanEngine::Transform> parent, int32_t layer)
        : m_Objects(std::make_shared<EmptyObjectFactory>("CharacterObject", std::move(parent), layer))
    {
    }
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
