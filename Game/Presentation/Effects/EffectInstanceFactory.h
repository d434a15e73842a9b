#pragma once
// Makes the effect instances of each prefab: one game-object factory per prefab, made
// the first time that prefab is asked for and kept for the pool's life. Each instance
// is a copy named "<prefab name>-<n>", carrying a `ParticleEffect` (added when the
// prefab lacks one) that remembers the prefab it came from, its layer and rotation;
// inactive until played. Recycling hands an instance back to its prefab's factory.
#include <cstdint>
#include <cstddef>

#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/CoreServices/KeyedGameObjectFactories.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
class ParticleEffect;

class EffectInstanceFactory
{
public:
    explicit EffectInstanceFactory(OrvanEngine::Ref<OrvanEngine::Transform> parent) : m_Parent(std::move(parent)) {}

    // A null prefab is the argument error.
    OrvanEngine::Ref<ParticleEffect> Create(const OrvanEngine::Ref<OrvanEngine::GameObject>& prefab);
    // Every factory drops its prefab; a later creation from the same prefab takes it again.
    void ReleaseResources();
    // An instance no factory here made is the argument error.
    void Recycle(const OrvanEngine::Ref<ParticleEffect>& effect);
    void Destroy(const OrvanEngine::Ref<ParticleEffect>& effect);

    // The game-object factory of a prefab; none before its first creation.
    const Core::GameObjectFactory* FactoryOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& prefab) const
    {
        return prefab ? m_Factories.Find(prefab->GetInstanceID()) : nullptr;
    }
    size_t get_FactoryCount() const { return m_Factories.size(); }

private:
    Core::GameObjectFactory& FactoryOf(const ParticleEffect& effect);

    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    // By the prefab's instance id.
    Core::KeyedGameObjectFactories<int32_t> m_Factories;
};
} // namespace Game
