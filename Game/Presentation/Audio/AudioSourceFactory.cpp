/*
 * Routes each sound object to the game-object factory of its sound id. Create finds or makes that
 * factory, completes the object's components, sets the source up and stamps the id on it. Recycle
 * and Destroy read the stamp back to reach the same factory, so the id must stay unchanged while
 * the object is in use.
 */
#include "Game/Presentation/Audio/AudioSourceFactory.h"

#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
AudioSourceFactory::AudioSourceFactory(int32_t layer, OrvanEngine::Ref<OrvanEngine::Transform> parent, PathOf pathOf, SetUp setUp)
    : m_Layer(layer), m_Parent(std::move(parent)), m_PathOf(std::move(pathOf)), m_SetUp(std::move(setUp))
{
}

Core::GameObjectFactory& AudioSourceFactory::FactoryFor(int32_t id)
{
    // Indexing inserts an empty slot for a new id, filled just below. The factory sits behind a
    // pointer, so the returned reference survives a rehash of the map.
    std::unique_ptr<Core::GameObjectFactory>& f = m_Factories[id];
    // The path is asked for once per id, when its factory is made; every negative layer is passed
    // on as -1.
    if (!f)
        f = std::make_unique<Core::GameObjectFactory>(m_PathOf ? m_PathOf(id) : std::string(), m_Parent, m_Layer < 0 ? -1 : m_Layer);
    return *f;
}

const Core::GameObjectFactory* AudioSourceFactory::FactoryOf(int32_t id) const
{
    const auto it = m_Factories.find(id);
    return it == m_Factories.end() ? nullptr : it->second.get();
}

AudioSourceFactory::Source AudioSourceFactory::Create(const int32_t& id)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = FactoryFor(id).Create();
    if (!go)
        ThrowNullReference("The sound object of sound " + std::to_string(id) + " could not be made.");
    Source pooled = go->GetComponent<PooledAudioSource>();
    if (!pooled)
        pooled = go->AddComponent<PooledAudioSource>();
    // The audio source must exist before the set-up dereferences it and before Bind looks it up.
    OrvanEngine::Ref<OrvanEngine::AudioSource> source = go->GetComponent<OrvanEngine::AudioSource>();
    if (!source)
        source = go->AddComponent<OrvanEngine::AudioSource>();
    // Runs before Bind, which records volume and pitch as the base values; in the other order a
    // reset would bring back the values from before the set-up.
    if (m_SetUp)
        m_SetUp(id, *source);
    // The base volume and pitch are the set-up source's.
    pooled->Bind();
    pooled->set_SoundId(id);
    go->SetActive(false);
    return pooled;
}

void AudioSourceFactory::ReleaseResources()
{
    // The factories stay in the map, so a later Create for a known id uses the same one.
    for (auto& [id, f] : m_Factories)
        f->ReleaseResources();
}

void AudioSourceFactory::Recycle(const Source& source)
{
    const auto it = m_Factories.find(Deref(source).get_SoundId());
    // Looks the id up without inserting, so an unknown id throws instead of quietly gaining a
    // factory.
    if (it == m_Factories.end())
        ThrowArgument("Sound " + std::to_string(source->get_SoundId()) + " was not made by this factory.");
    it->second->Recycle(source->get_gameObject());
}

void AudioSourceFactory::Destroy(const Source& source)
{
    const auto it = m_Factories.find(Deref(source).get_SoundId());
    if (it == m_Factories.end())
        ThrowArgument("Sound " + std::to_string(source->get_SoundId()) + " was not made by this factory.");
    it->second->Destroy(source->get_gameObject());
}
} // namespace Game
