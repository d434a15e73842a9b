/*
 * Runs the life of one pooled popup and the factory that makes such popups. Create wakes and
 * initialises a copy and leaves it inactive. Play then switches it on, and Update drives Step,
 * which follows the target and decides when the popup is over. Being over ends nothing here:
 * Announce repeats each step until Recycle resets the popup and switches it off. The key set in
 * Init survives Recycle, because the factory looks up the matching object factory by it.
 */
#include "Game/Presentation/Effects/ScenePopup.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
// Can run twice on one popup, from the engine and from Create, so the list is emptied first and no
// system is held twice.
void ScenePopup::Awake()
{
    // The systems switched on under it, whether or not the popup itself is active yet.
    m_Systems.clear();
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : get_gameObject()->GetComponentsInChildren<OrvanEngine::ParticleSystem>(true))
        if (system != nullptr && system->get_gameObject()->get_activeSelf())
            m_Systems.push_back(system);
}

void ScenePopup::Init(const OrvanEngine::Ref<OrvanEngine::GameObject>& key)
{
    // Must run before anyone changes the layer or rotation: what is read here is what Recycle puts
    // back.
    m_Key = key;
    m_OriginalLayer = get_gameObject()->get_layer();
    m_InitialRotation = get_transform()->get_rotation();
}

void ScenePopup::Play()
{
    get_gameObject()->SetActive(true);
    m_Timed = hasLifetime;
    if (m_Timed)
        m_Lifetime.Restart(lifetime);
    m_Announcements = 0;
    m_PlayedFrame = OrvanEngine::Time::get_frameCount();
    // The list already holds nested systems, so each is started without its children; a child left
    // out for being switched off is not started through its parent.
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
        if (system != nullptr)
            system->Play(false);
}

void ScenePopup::Update() { Step(OrvanEngine::Time::get_deltaTime()); }

void ScenePopup::Step(float delta)
{
    // A target destroyed meanwhile leaves the popup where it was.
    if (m_Target)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
        own->set_position(m_Target->get_position());
        if (followRotation)
            own->set_rotation(m_Target->get_rotation());
    }
    if (m_Timed)
    {
        // The check comes before the tick, so the step that uses up the time stays silent and the
        // next one announces. With a lifetime of 1 and steps of 0.5, the third step is the first
        // to announce.
        if (m_Lifetime.get_IsFinished())
            Announce();
        else
            m_Lifetime.Tick(delta);
        return;
    }
    // One living system is enough to keep the popup going. With no systems gathered, an untimed
    // popup announces in its first step.
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
        if (system != nullptr && system->IsAlive(true))
            return;
    Announce();
}

void ScenePopup::Announce()
{
    // Counted even when no event service is there to hear it.
    ++m_Announcements;
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
        ui->RaiseSceneEffectSignalled(this);
}

void ScenePopup::Recycle()
{
    for (const OrvanEngine::Ref<OrvanEngine::ParticleSystem>& system : m_Systems)
        if (system != nullptr)
        {
            // Stop ends the emission but leaves living particles; without Clear they would show up
            // again at the next use.
            system->Stop(true);
            system->Clear(true);
        }
    get_transform()->set_rotation(m_InitialRotation);
    GameObjectUtil::SetLayerRecursively(get_gameObject(), m_OriginalLayer);
    m_Target = nullptr;
    m_Timed = false;
    m_Lifetime.Finish();
    get_gameObject()->SetActive(false);
}

Core::GameObjectFactory* ScenePopupFactory::FactoryOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& key)
{
    // Prefabs are matched by identity, not by name or content. The returned pointer stays good
    // while other factories are added, since an unordered_map does not move its elements, but not
    // past ReleaseResources.
    const auto found = m_Factories.find(key.Get());
    return found == m_Factories.end() ? nullptr : &found->second;
}

OrvanEngine::Ref<ScenePopup> ScenePopupFactory::Create(const OrvanEngine::Ref<OrvanEngine::GameObject>& key)
{
    if (key == nullptr)
    {
        LogError("Effects: a scene popup asked for without a prefab");
        return nullptr;
    }
    Core::GameObjectFactory* factory = FactoryOf(key);
    if (!factory)
        factory = &m_Factories.emplace(key.Get(), Core::GameObjectFactory(key, m_Parent, -1)).first->second;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = factory->Create();
    OrvanEngine::Ref<ScenePopup> popup = go->GetComponent<ScenePopup>();
    if (!popup)
        popup = go->AddComponent<ScenePopup>();
    // A copy made inactive has not woken yet: it gathers its systems now (again is harmless).
    popup->Awake();
    popup->Init(key);
    popup->set_Maker(this);
    go->SetActive(false);
    ++m_Made;
    return popup;
}

void ScenePopupFactory::Recycle(const OrvanEngine::Ref<ScenePopup>& popup)
{
    if (!popup)
        return;
    // The popup resets itself first, so the object factory gets back an inactive copy with its own
    // layer.
    popup->Recycle();
    if (Core::GameObjectFactory* factory = FactoryOf(popup->get_Key()))
        factory->Recycle(popup->get_gameObject());
}

void ScenePopupFactory::Destroy(const OrvanEngine::Ref<ScenePopup>& popup)
{
    if (!popup)
        return;
    if (Core::GameObjectFactory* factory = FactoryOf(popup->get_Key()))
        factory->Destroy(popup->get_gameObject());
    else
        OrvanEngine::Object::Destroy(popup->get_gameObject());
}

void RegisterScenePopupClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ScenePopup>("Game", "ScenePopup")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("hasLifetime", &ScenePopup::hasLifetime)
        .Field("lifetime", &ScenePopup::lifetime)
        .Field("followRotation", &ScenePopup::followRotation)
        .Method("Awake", &ScenePopup::Awake)
        .Method("Update", &ScenePopup::Update);
}
} // namespace Game
