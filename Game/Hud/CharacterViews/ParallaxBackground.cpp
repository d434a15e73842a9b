/*
 * Shifts backdrop layers as the camera moves and tints them. The notifier on the camera turns
 * position changes into deltas for its one handler; the backdrop binds itself to that handler,
 * collects its child layers and passes each delta on, and every layer scales it by its own
 * factors. Tints take the same path from backdrop to layers, which put their renderers on copies
 * from a shared cache so the source materials keep their colour. Layers have to be collected
 * before moves or tints reach them.
 */
#include "Game/Hud/CharacterViews/ParallaxBackground.h"

#include <memory>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"

namespace Game::Hud
{
OrvanEngine::Ref<OrvanEngine::Material> MaterialCopyCache::GetCopy(const OrvanEngine::Ref<OrvanEngine::Material>& source)
{
    if (source == nullptr)
        return nullptr;
    const std::string name = OrvanEngine::ToUTF8(source->get_name());
    const std::string suffix = kSuffix;
    // A renderer tinted before already carries a copy, recognised by its name's suffix. Handing it
    // back unchanged keeps repeated tints from making copies of copies.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return source;
    // Keyed by the source, so renderers sharing a material also share the copy and its colour. The
    // reference points into the map: filling it below stores the new copy.
    OrvanEngine::Ref<OrvanEngine::Material>& copy = m_Copies[source->GetInstanceID()];
    if (copy == nullptr)
    {
        copy = OrvanEngine::New<OrvanEngine::Material>(source);
        copy->set_name(name + suffix);
    }
    return copy;
}

// Takes the source material, not the copy: copies are never keys, so passing one removes nothing.
void MaterialCopyCache::Release(const OrvanEngine::Ref<OrvanEngine::Material>& source)
{
    if (source != nullptr)
        m_Copies.erase(source->GetInstanceID());
}

MaterialCopyCache& MaterialCopyCache::Shared()
{
    std::shared_ptr<MaterialCopyCache> cache = Ui::ServiceRegistry::Get<MaterialCopyCache>(Ui::UiService::MaterialCopies);
    if (!cache)
    {
        cache = std::make_shared<MaterialCopyCache>();
        Ui::ServiceRegistry::SetShared(Ui::UiService::MaterialCopies, cache);
    }
    // The registry's hold keeps the cache alive after the local pointer goes, so the reference is
    // good only while the cache stays registered. Fetch it for each use rather than storing it.
    return *cache;
}

// Taking the position afresh on enable means that movement made while the notifier was off is not
// reported as one large jump.
void CameraMoveNotifier::Cache()
{
    m_Transform = get_transform();
    m_Camera = get_gameObject()->GetComponent<OrvanEngine::Camera>();
    m_LastPosition = m_Transform->get_position();
}

void CameraMoveNotifier::Awake() { Cache(); }
void CameraMoveNotifier::OnEnable() { Cache(); }

void CameraMoveNotifier::LateUpdate()
{
    if (ownUpdate)
        Report();
}

void CameraMoveNotifier::Report()
{
    if (m_Transform == nullptr)
        return;
    const OrvanEngine::Vector3 position = m_Transform->get_position();
    if (position == m_LastPosition)
        return;
    const OrvanEngine::Vector3 delta = position - m_LastPosition;
    // Recorded even when nobody listens, so a later listener gets only movement from then on: with
    // x going from 2 to 5 unheard and then to 6, it receives 1.
    m_LastPosition = position;
    // A backdrop unloaded with its floor is dropped, not warned about every frame.
    if (moved && !moved.IsTargetAlive())
        moved = CameraMovedHandler();
    if (moved)
        moved.Invoke(delta);
}

void ParallaxLayer::Initialize()
{
    m_Transform = get_transform();
    const OrvanEngine::Vector3 p = m_Transform->get_localPosition();
    // Move adds to the local position, so each layer starts centred; only its depth is kept.
    // Collecting the layers again recentres them.
    m_Transform->set_localPosition(OrvanEngine::Vector3(0, 0, p.z));
    m_Renderers = GetComponentsInChildren<OrvanEngine::Renderer>(true);
}

void ParallaxLayer::Move(OrvanEngine::Vector3 delta)
{
    if (m_Transform == nullptr)
        return;
    const OrvanEngine::Vector3 p = m_Transform->get_localPosition();
    if (yawCompensation)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> parent = m_Transform->get_parent();
        const OrvanEngine::Ref<OrvanEngine::Transform> grandparent = parent != nullptr ? parent->get_parent() : nullptr;
        // Turns the delta back by the grandparent's own yaw, so it is applied along the layer's
        // turned axes. At a yaw of 90 degrees, camera movement along world z shifts the layer
        // sideways, while movement along world x becomes depth, which the line below leaves out.
        const float yaw = grandparent != nullptr ? grandparent->get_localEulerAngles().y : 0.0f;
        delta = OrvanEngine::Quaternion::Euler(0, -yaw, 0) * delta.get_normalized() * delta.get_magnitude();
    }
    m_Transform->set_localPosition(OrvanEngine::Vector3(p.x + delta.x * factorX, p.y + delta.y * factorY, p.z));
}

OrvanEngine::Color ParallaxLayer::TintFor(OrvanEngine::Color colour, int32_t siblingIndex)
{
    // Later siblings come out brighter, and a fifth of the result is always white. For a channel
    // of 0.4, index 0 gives k = 1.5 and 0.2 + 0.8 * 0.6 = 0.68; index 1 gives k = 2 and 0.84.
    const float k = static_cast<float>(siblingIndex + 1) * 0.5f + 1.0f;
    return OrvanEngine::Color::Lerp(OrvanEngine::Color(1, 1, 1, 1), colour * k, 0.8f);
}

void ParallaxLayer::SetTint(OrvanEngine::Color colour, MaterialCopyCache& copies)
{
    if (m_Renderers == nullptr)
        return;
    const OrvanEngine::Color tint = TintFor(colour, get_transform()->GetSiblingIndex());
    for (const OrvanEngine::Ref<OrvanEngine::Renderer>& r : m_Renderers)
    {
        if (r == nullptr)
            continue;
        const OrvanEngine::Ref<OrvanEngine::Material> m = copies.GetCopy(r->get_sharedMaterial());
        if (m == nullptr)
            continue;
        // The tint is computed from the given colour, not from the material's present one, so
        // calling this again replaces the tint instead of compounding it.
        m->set_color(tint);
        r->set_sharedMaterial(m);
    }
}

void ParallaxBackground::Start() { Bind(nullptr, true); }

// The handler is cleared only while it is still this backdrop's own. Another backdrop may have
// bound itself since, and clearing it regardless would stop that one from moving.
void ParallaxBackground::OnDestroy()
{
    // The notifier outlives the floor; it must not keep calling a destroyed backdrop.
    if (m_Notifier != nullptr && m_Notifier->moved == CameraMovedHandler::Bind<&ParallaxBackground::OnCameraMoved>(OrvanEngine::Ref<ParallaxBackground>(this)))
        m_Notifier->moved = CameraMovedHandler();
    m_Notifier = nullptr;
    m_Layers.clear();
}

// A notifier passed in wins over the main camera's. It holds a single handler, so binding here
// displaces whichever backdrop was listening before.
void ParallaxBackground::Bind(const OrvanEngine::Ref<CameraMoveNotifier>& notifier, bool activate)
{
    OrvanEngine::Ref<CameraMoveNotifier> found = notifier;
    if (found == nullptr)
        if (const OrvanEngine::Ref<OrvanEngine::Camera> main = OrvanEngine::Camera::get_main(); main != nullptr)
            found = main->get_gameObject()->GetComponent<CameraMoveNotifier>();
    // Without a camera to hear, the one bound before still reports here.
    if (found != nullptr)
    {
        m_Notifier = found;
        m_Notifier->moved = CameraMovedHandler::Bind<&ParallaxBackground::OnCameraMoved>(OrvanEngine::Ref<ParallaxBackground>(this));
    }
    CollectLayers(activate);
}

// Looks at direct children only and leaves those without a ParallaxLayer alone. With activate
// false the layers are switched off and the list stays empty, so later moves and tints do nothing.
void ParallaxBackground::CollectLayers(bool activate)
{
    m_Layers.clear();
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> child = own->GetChild(i);
        const OrvanEngine::Ref<ParallaxLayer> layer = child->GetComponent<ParallaxLayer>();
        if (layer == nullptr)
            continue;
        if (!activate)
        {
            child->get_gameObject()->SetActive(false);
            continue;
        }
        child->get_gameObject()->SetActive(true);
        layer->Initialize();
        m_Layers.push_back(layer);
    }
}

void ParallaxBackground::SetTint(OrvanEngine::Color colour)
{
    // Returning early also avoids creating the shared cache when there is nothing to tint.
    if (m_Layers.empty())
        return;
    MaterialCopyCache& copies = MaterialCopyCache::Shared();
    for (const OrvanEngine::Ref<ParallaxLayer>& layer : m_Layers)
        if (layer != nullptr)
            layer->SetTint(colour, copies);
}

void ParallaxBackground::OnCameraMoved(OrvanEngine::Vector3 delta)
{
    for (const OrvanEngine::Ref<ParallaxLayer>& layer : m_Layers)
        if (layer != nullptr)
            layer->Move(delta);
}

void RegisterParallaxClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CameraMoveNotifier>("Game", "CameraMoveNotifier")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &CameraMoveNotifier::Awake)
        .Method("OnEnable", &CameraMoveNotifier::OnEnable)
        .Method("LateUpdate", &CameraMoveNotifier::LateUpdate);
    // The menu framework has a scroll layer of the same short name.
    img.Class<ParallaxLayer>("Game.Hud", "ParallaxLayer")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("factorX", &ParallaxLayer::factorX)
        .Field("factorY", &ParallaxLayer::factorY)
        .Field("yawCompensation", &ParallaxLayer::yawCompensation);
    img.Class<ParallaxBackground>("Game", "ParallaxBackground")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &ParallaxBackground::Start)
        .Method("OnDestroy", &ParallaxBackground::OnDestroy);
}
} // namespace Game::Hud
