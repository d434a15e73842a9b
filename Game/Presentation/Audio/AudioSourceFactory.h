#pragma once
// Makes the sound objects of the audio controller's pool, one game-object factory
// per sound id, made when the id is first asked for and kept for the pool's life.
// Each object is a copy of the id's prefab carrying a `PooledAudioSource` (added
// when the prefab lacks one), set up for its id, inactive.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Presentation/Audio/PooledAudioSource.h"

namespace Game
{
class AudioSourceFactory final : public IKeyedObjectFactory<OrvanEngine::Ref<PooledAudioSource>, int32_t>
{
public:
    using Source = OrvanEngine::Ref<PooledAudioSource>;
    // The prefab path of a sound id.
    using PathOf = std::function<std::string(int32_t id)>;
    // Gives a new object's audio source what its id sounds with (its clip, its volume).
    using SetUp = std::function<void(int32_t id, OrvanEngine::AudioSource& source)>;

    // A negative layer leaves the prefab's.
    AudioSourceFactory(int32_t layer, OrvanEngine::Ref<OrvanEngine::Transform> parent, PathOf pathOf, SetUp setUp = nullptr);

    Source Create(const int32_t& id) override;
    void ReleaseResources() override;
    void Recycle(const Source& source) override;
    void Destroy(const Source& source) override;

    // The game-object factory of an id; none before its first creation.
    const Core::GameObjectFactory* FactoryOf(int32_t id) const;
    size_t get_FactoryCount() const { return m_Factories.size(); }

private:
    Core::GameObjectFactory& FactoryFor(int32_t id);

    int32_t m_Layer;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Parent;
    PathOf m_PathOf;
    SetUp m_SetUp;
    std::unordered_map<int32_t, std::unique_ptr<Core::GameObjectFactory>> m_Factories;
};
} // namespace Game
