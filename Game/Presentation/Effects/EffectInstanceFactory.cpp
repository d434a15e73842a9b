#include "Game/Presentation/Effects/EffectInstanceFactory.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Presentation/Effects/ParticleEffect.h"

namespace Game
{
OrvanEngine::Ref<ParticleEffect> EffectInstanceFactory::Create(const OrvanEngine::Ref<OrvanEngine::GameObject>& prefab)
{
    if (!prefab)
        ThrowArgument("An effect instance needs a prefab.");
    std::unique_ptr<Core::GameObjectFactory>& f = m_Factories[prefab->GetInstanceID()];
    if (!f)
        f = std::make_unique<Core::GameObjectFactory>(prefab, m_Parent, -1);
    else if (!f->Prefab)
        f->Prefab = prefab; // released since the last creation
    const std::string base = prefab->get_name()->ToUTF8();
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = f->Create();
    // The clone's own name carries a copy mark; the prefab's name and the running number say it.
    go->set_name(Core::GameObjectFactory::ObjectName(base, f->Counter - 1));
    const OrvanEngine::Ref<ParticleEffect> effect = GameObjectUtil::GetOrAddComponent<ParticleEffect>(go);
    effect->Awake();
    effect->RememberSource(prefab->GetInstanceID(), go->get_layer(), go->get_transform()->get_rotation());
    go->SetActive(false);
    return effect;
}

void EffectInstanceFactory::ReleaseResources()
{
    for (auto& [id, f] : m_Factories)
        f->ReleaseResources();
}

Core::GameObjectFactory& EffectInstanceFactory::FactoryOf(const ParticleEffect& effect)
{
    const auto it = m_Factories.find(effect.get_SourcePrefab());
    if (it == m_Factories.end())
        ThrowArgument("The effect " + effect.get_gameObject()->get_name()->ToUTF8() + " was not made by this factory.");
    return *it->second;
}

const Core::GameObjectFactory* EffectInstanceFactory::FactoryOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& prefab) const
{
    if (!prefab)
        return nullptr;
    const auto it = m_Factories.find(prefab->GetInstanceID());
    return it == m_Factories.end() ? nullptr : it->second.get();
}

void EffectInstanceFactory::Recycle(const OrvanEngine::Ref<ParticleEffect>& effect)
{
    const ParticleEffect& e = Deref(effect);
    FactoryOf(e).Recycle(e.get_gameObject());
}

void EffectInstanceFactory::Destroy(const OrvanEngine::Ref<ParticleEffect>& effect)
{
    const ParticleEffect& e = Deref(effect);
    FactoryOf(e).Destroy(e.get_gameObject());
}
} // namespace Game
