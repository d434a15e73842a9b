/*
 * Creates effect instances through one game-object factory per prefab and sends each back to the
 * factory it came from. The link is the prefab's instance id, which Create stores on the effect
 * and FactoryOf reads again for Recycle and Destroy.
 */
#include "Game/Presentation/Effects/EffectInstanceFactory.h"

#include <memory>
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
    Core::GameObjectFactory& f = m_Factories.For(prefab->GetInstanceID(), [&] { return std::make_unique<Core::GameObjectFactory>(prefab, m_Parent, -1); });
    if (!f.Prefab)
        f.Prefab = prefab; // released since the last creation
    const std::string base = prefab->get_name()->ToUTF8();
    // Must come before the name is built, because the number is taken from the factory's counter
    // afterwards: a counter of 4 names the object with 3.
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = f.Create();
    // The clone's own name carries a copy mark; the prefab's name and the running number say it.
    go->set_name(Core::GameObjectFactory::ObjectName(base, f.Counter - 1));
    const OrvanEngine::Ref<ParticleEffect> effect = GameObjectUtil::GetOrAddComponent<ParticleEffect>(go);
    effect->Awake();
    // Without this source id, FactoryOf could not find the factory when the effect is recycled or
    // destroyed.
    effect->RememberSource(prefab->GetInstanceID(), go->get_layer(), go->get_transform()->get_rotation());
    go->SetActive(false);
    return effect;
}

void EffectInstanceFactory::ReleaseResources() { m_Factories.ReleaseResources(); }

Core::GameObjectFactory& EffectInstanceFactory::FactoryOf(const ParticleEffect& effect)
{
    // The lambda words the subject of the error for an effect whose source has no factory here.
    return m_Factories.Of(effect.get_SourcePrefab(), [&] { return "The effect " + effect.get_gameObject()->get_name()->ToUTF8(); });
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
