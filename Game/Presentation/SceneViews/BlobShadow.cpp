#include "Game/Presentation/SceneViews/BlobShadow.h"

#include <cmath>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Shader.h"

namespace Game
{
bool BlobShadow::MayShow(bool alwaysShown, int32_t tier) { return alwaysShown || !(tier == 1 || tier == 2); }

void BlobShadow::Awake()
{
    m_Renderer = GetComponent<OrvanEngine::Renderer>();
    // The disc is authored upright, as a sprite is; turned, it lies on the ground.
    get_transform()->set_localRotation(OrvanEngine::Quaternion::Euler(90, 0, 0));
    Initialise();
}

void BlobShadow::Initialise()
{
    if (m_Initialised || !m_Renderer)
        return;
    // Its own copy of the material, made once, so each shadow keeps its own colour.
    m_Material = m_Renderer->get_material();
    m_Initialised = true;
    SetShown(false);
}

OrvanEngine::Color BlobShadow::get_Colour() const
{
    return OrvanEngine::Color(Tint.r * Intensity, Tint.g * Intensity, Tint.b * Intensity, Tint.a * Intensity);
}

void BlobShadow::SetShown(bool shown)
{
    if (!m_Renderer)
        return;
    const bool on = shown && Intensity > 0 && MayShow(AlwaysShown, DeviceTier::Get());
    if (m_Renderer->get_enabled() != on)
        m_Renderer->set_enabled(on);
}

bool BlobShadow::get_IsShown() const { return m_Renderer && m_Renderer->get_enabled() && get_gameObject()->get_activeInHierarchy(); }

void BlobShadow::LateUpdate()
{
    if (!m_Initialised)
        Initialise();
    if (!m_Initialised || !m_Renderer->get_enabled())
        return;
    // Written only when it changed: a standing shadow leaves its material alone.
    const OrvanEngine::Color colour = get_Colour();
    if (m_Material && !(colour == m_Applied))
    {
        m_Material->set_color(colour);
        m_Applied = colour;
    }
    if (FixedHeight > kNoFixedHeight)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
        const OrvanEngine::Vector3 p = own->get_position();
        // Within a hair: the parent's transform rounds the height it was given.
        if (std::fabs(p.y - FixedHeight) > 1e-4f)
            own->set_position(OrvanEngine::Vector3(p.x, FixedHeight, p.z));
    }
}

OrvanEngine::Ref<BlobShadow> BlobShadow::Attach(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // A bundle without the prefab draws no shadows; one whose prefab lost its component says so.
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab =
        ResourceUtil::Exists(kPrefab) ? SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadAny(kPrefab)) : OrvanEngine::Ref<OrvanEngine::GameObject>();
    if (!prefab)
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(prefab), "OrvanEngine.GameObject");
    const OrvanEngine::Ref<BlobShadow> shadow = go ? go->GetComponent<BlobShadow>() : OrvanEngine::Ref<BlobShadow>();
    if (!shadow)
    {
        LogError(std::string("Blob shadow: the prefab at ") + kPrefab + " has no Game.BlobShadow");
        if (go)
            OrvanEngine::Object::Destroy(go);
        return nullptr;
    }
    go->set_name(kChildName);
    if (parent)
        go->get_transform()->SetParent(parent, false);
    shadow->SetShown(false);
    return shadow;
}
} // namespace Game
