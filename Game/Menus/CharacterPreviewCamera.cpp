#include "Game/Menus/CharacterPreviewCamera.h"

#include "Game/Base/Errors.h"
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
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = go->AddComponent<OrvanEngine::Camera>();
    camera->set_enabled(false);
    camera->set_depth(kDepth);
    camera->set_fieldOfView(kFieldOfView);
    camera->set_clearFlags(OrvanEngine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(kBackground);
    camera->set_cullingMask(~(1 << uiLayer));
    return go->AddComponent<CharacterPreviewCamera>();
}

void CharacterPreviewCamera::Awake()
{
    m_CameraTransform = get_transform();
    m_Camera = get_gameObject()->GetComponent<OrvanEngine::Camera>();
}

void CharacterPreviewCamera::set_Subject(OrvanEngine::Ref<PreviewSubject> subject)
{
    m_Subject = std::move(subject);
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
    if (m_Texture)
    {
        m_Texture->ReleaseTexture();
        OrvanEngine::Object::Destroy(m_Texture);
        m_Texture = nullptr;
    }
    Deref(m_Camera).set_targetTexture(nullptr);
}

OrvanEngine::Vector3 CharacterPreviewCamera::TargetFor(OrvanEngine::Vector3 root) { return root + OrvanEngine::Vector3(0, kTargetHeight, 0); }

OrvanEngine::Vector3 CharacterPreviewCamera::PositionFor(OrvanEngine::Vector3 root) { return TargetFor(root) + OrvanEngine::Vector3(0, kRise, kDistance); }

void CharacterPreviewCamera::LateUpdate()
{
    if (!m_Subject || !m_CameraTransform)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> root = m_Subject->get_ModelRoot();
    if (!root)
        return;
    const OrvanEngine::Vector3 at = root->get_position();
    m_CameraTransform->set_position(PositionFor(at));
    m_CameraTransform->LookAt(TargetFor(at), OrvanEngine::Vector3(0, 1, 0));
}
} // namespace Game
