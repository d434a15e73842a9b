/*
 * Makes the preview camera, from its prefab where that is usable and in code otherwise, and hands
 * it over with its camera off. Awake keeps the camera, its transform and the authored rotation,
 * and the framings are copied into a map by key. Setting a subject makes the render texture, which
 * stays until the component is disabled or destroyed. LateUpdate then places the camera from the
 * subject's model root and the framing of its view's key.
 */
#include "Game/Menus/CharacterPreviewCamera.h"

#include <sstream>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Menus/PreviewSubject.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"

namespace Game
{
OrvanEngine::Ref<CharacterPreviewCamera> CharacterPreviewCamera::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t uiLayer)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
    if (parent)
        go->get_transform()->SetParent(parent, false);
    // The camera is added before the preview component, whose Awake looks for it on the same
    // object.
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = go->AddComponent<OrvanEngine::Camera>();
    camera->set_enabled(false);
    camera->set_depth(kDepth);
    camera->set_fieldOfView(kFieldOfView);
    camera->set_clearFlags(OrvanEngine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(kBackground);
    // Clears one bit of the mask: for layer 5, 1 << 5 is 32, and the camera draws the layers of
    // all the other bits.
    camera->set_cullingMask(~(1 << uiLayer));
    const OrvanEngine::Ref<CharacterPreviewCamera> preview = go->AddComponent<CharacterPreviewCamera>();
    preview->BuildFramingTable();
    return preview;
}

OrvanEngine::Ref<CharacterPreviewCamera> CharacterPreviewCamera::Load(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t uiLayer)
{
    if (!ResourceUtil::Exists(kPrefabPath))
        return Create(parent, uiLayer);
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kPrefabPath);
    const OrvanEngine::Ref<CharacterPreviewCamera> preview = go ? go->GetComponent<CharacterPreviewCamera>() : nullptr;
    // The camera reference is filled by Awake, so a copy without a Camera beside the component
    // falls back as well. The copy is destroyed first, or it would stay in the scene next to the
    // one made in code.
    if (!preview || !preview->get_Camera())
    {
        LogWarning(std::string("Menus: ") + kPrefabPath + " holds no preview camera; one made in code stands in");
        if (go)
            OrvanEngine::Object::Destroy(go);
        return Create(parent, uiLayer);
    }
    go->set_name(OrvanEngine::String::New(kObjectName));
    if (parent)
        go->get_transform()->SetParent(parent, false);
    preview->get_Camera()->set_enabled(false);
    Log("Menus: the preview camera's framings: " + preview->DescribeFramings());
    return preview;
}

std::string CharacterPreviewCamera::DescribeFramings() const
{
    const auto describe = [](const PreviewFraming& f) {
        std::ostringstream out;
        out << "(" << f.Offset.x << ", " << f.Offset.y << ", " << f.Offset.z << ")" << (f.FixedRotation ? " fixed" : "");
        return out.str();
    };
    // Read from the fields and not from the built table, so the framings appear in list order.
    std::string text = "default " + describe(DefaultFraming);
    if (Framings)
        for (int32_t i = 0; i < Framings->Count(); ++i)
            text += ", " + std::to_string((*Framings)[i].Key) + " " + describe((*Framings)[i]);
    return text;
}

PreviewFramingTable::PreviewFramingTable(const OrvanEngine::Ref<OrvanEngine::List<PreviewFraming>>& framings, const PreviewFraming& fallback) : m_Default(fallback)
{
    if (!framings)
        ThrowArgumentNull("framings");
    for (int32_t i = 0; i < framings->Count(); ++i)
    {
        const PreviewFraming& framing = (*framings)[i];
        // emplace leaves an existing entry alone and reports false, so without this check a later
        // framing of the same key would be dropped silently.
        if (!m_ByKey.emplace(framing.Key, framing).second)
            ThrowArgument("An item with the same key has already been added. Key: " + std::to_string(framing.Key));
    }
}

const PreviewFraming& PreviewFramingTable::Get(int32_t key) const
{
    // The result refers into this table, so it must not be held across a BuildFramingTable, which
    // replaces the table.
    const auto found = m_ByKey.find(key);
    return found == m_ByKey.end() ? m_Default : found->second;
}

void CharacterPreviewCamera::BuildFramingTable()
{
    if (!Framings)
        Framings = OrvanEngine::New<OrvanEngine::List<PreviewFraming>>();
    // The table holds copies: a later change to Framings or DefaultFraming has no effect until
    // this runs again.
    m_FramingTable = PreviewFramingTable(Framings, DefaultFraming);
}

void CharacterPreviewCamera::Awake()
{
    m_CameraTransform = get_transform();
    m_Camera = get_gameObject()->GetComponent<OrvanEngine::Camera>();
    // Taken before LateUpdate first turns the camera, since a fixed framing returns to this
    // rotation.
    m_InitialRotation = m_CameraTransform->get_localRotation();
    BuildFramingTable();
}

void CharacterPreviewCamera::set_Subject(OrvanEngine::Ref<PreviewSubject> subject)
{
    m_Subject = std::move(subject);
    // An existing texture is kept when the subject changes, and clearing the subject does not
    // release it.
    if (m_Subject && !m_Texture)
        CreateTexture();
}

void CharacterPreviewCamera::CreateTexture()
{
    ReleaseTexture();
    m_Texture = OrvanEngine::New<OrvanEngine::RenderTexture>(kTextureSize, kTextureSize, 24, OrvanEngine::RenderTextureFormat::ARGB32);
    m_Texture->set_filterMode(OrvanEngine::FilterMode::Bilinear);
    Deref(m_Camera).set_targetTexture(m_Texture);
}

void CharacterPreviewCamera::ReleaseTexture()
{
    // OnDisable and OnDestroy both come here; the second call finds no texture and just clears the
    // camera's target again.
    if (m_Texture)
    {
        m_Texture->ReleaseTexture();
        OrvanEngine::Object::Destroy(m_Texture);
        m_Texture = nullptr;
    }
    Deref(m_Camera).set_targetTexture(nullptr);
}

OrvanEngine::Vector3 CharacterPreviewCamera::TargetFor(OrvanEngine::Vector3 root, const PreviewFraming& framing)
{
    return root + OrvanEngine::Vector3(0, framing.Offset.y, 0);
}

OrvanEngine::Vector3 CharacterPreviewCamera::PositionFor(OrvanEngine::Vector3 root, const PreviewFraming& framing)
{
    // With the default framing and a root at (1, 0, 2), the target is (1, 0.8, 2) and the camera
    // stands at (1, 2.8, 6.5). Offset.x plays no part here.
    return TargetFor(root, framing) + OrvanEngine::Vector3(0, kRise, framing.Offset.z);
}

void CharacterPreviewCamera::LateUpdate()
{
    if (!m_Subject || !m_CameraTransform || !m_Subject->get_CharacterView())
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> root = m_Subject->get_ModelRoot();
    if (!root)
        return;
    const PreviewFraming& framing = m_FramingTable.Get(m_Subject->get_CharacterView()->get_FramingKey());
    const OrvanEngine::Vector3 at = root->get_position();
    // A fixed framing uses the whole offset, x included, and adds no kRise.
    if (framing.FixedRotation)
    {
        m_CameraTransform->set_position(at + framing.Offset);
        m_CameraTransform->set_localRotation(m_InitialRotation);
        return;
    }
    m_CameraTransform->set_position(PositionFor(at, framing));
    m_CameraTransform->LookAt(TargetFor(at, framing), OrvanEngine::Vector3(0, 1, 0));
}
} // namespace Game
