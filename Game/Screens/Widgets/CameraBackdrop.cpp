/*
 * A backdrop sprite is created in Start as a separate object, and Place then sets its visibility,
 * size, rotation and position. Place runs from Update, or from an owner when ownUpdate is off, and
 * gathers the camera's travel into m_Offset between calls. ResetTracking clears that offset and
 * captures the rotation that Place keeps applying. CameraFacer is independent of this placement
 * and turns an object in its own Update unless its owner has taken over.
 */
#include "Game/Screens/Widgets/CameraBackdrop.h"

#include <cstdio>

#include "ScriptApi/GameObject.h"

namespace Game
{
void CameraFacer::Awake() { m_Self = get_transform(); }

void CameraFacer::Update()
{
    if (!updatedByOwner)
        FaceCamera();
}

void CameraFacer::FaceCamera()
{
    // A local copy, so the main camera found here is not stored and a later change of main camera
    // is followed.
    OrvanEngine::Ref<OrvanEngine::Camera> eye = camera;
    if (eye == nullptr)
        eye = OrvanEngine::Camera::get_main();
    if (eye == nullptr)
        return;
    if (m_Self == nullptr)
        m_Self = get_transform();
    const OrvanEngine::Ref<OrvanEngine::Transform> eyeTransform = eye->get_transform();
    const OrvanEngine::Vector3 c = eyeTransform->get_position();
    const OrvanEngine::Vector3 p = m_Self->get_position();
    // The aim point is the camera's position mirrored through the object: with the camera at z =
    // -10 and the object at 0 it is z = 10, so forward points away from the camera.
    if (faceAway)
        m_Self->LookAt(p - (c - p), eyeTransform->get_up());
    else
        m_Self->LookAt(c, OrvanEngine::Vector3::get_up());
}

void CameraBackdrop::Awake()
{
    m_Self = get_transform();
    m_Camera = GetComponent<OrvanEngine::Camera>();
}

void CameraBackdrop::Start()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(kObjectName);
    m_Backdrop = go->get_transform();
    OrvanEngine::Object::DontDestroyOnLoad(go);
    // A sibling of the camera's object, not a child, so it does not inherit that object's rotation
    // or active state. This is why OnDisable and OnDestroy must deal with it explicitly.
    m_Backdrop->SetParent(m_Self->get_parent(), true);
    m_Renderer = go->AddComponent<OrvanEngine::SpriteRenderer>();
    m_Renderer->set_sprite(sprite);
    if (material != nullptr)
        m_Renderer->set_sharedMaterial(material);
    m_Facer = go->AddComponent<CameraFacer>();
    m_Facer->camera = m_Camera;
    m_Facer->updatedByOwner = true;
    ResetTracking();
}

void CameraBackdrop::Update()
{
    if (ownUpdate)
        Place();
}

// The first enable comes before Start has made the sprite, so there is nothing to show yet; Start
// reaches Place, which sets the visibility.
void CameraBackdrop::OnEnable()
{
    if (m_Backdrop != nullptr)
        m_Backdrop->get_gameObject()->SetActive(m_Camera == nullptr || m_Camera->get_enabled());
}

void CameraBackdrop::OnDisable()
{
    if (m_Backdrop != nullptr)
        m_Backdrop->get_gameObject()->SetActive(false);
}

void CameraBackdrop::OnDestroy()
{
    if (m_Backdrop != nullptr)
        OrvanEngine::Object::Destroy(m_Backdrop->get_gameObject());
    m_Backdrop = nullptr;
}

void CameraBackdrop::ResetTracking()
{
    if (m_Self == nullptr)
        return;
    // Taking the current position as the last one makes the next travel zero, so the call to Place
    // below puts the sprite straight ahead without a jump in the shift.
    m_LastPosition = m_Self->get_localPosition();
    m_Offset = OrvanEngine::Vector2(0, 0);
    m_Rotation = m_Self->get_rotation();
    Place();
}

void CameraBackdrop::Place()
{
    if (m_Backdrop == nullptr || m_Self == nullptr)
        return;
    // Shown only while its camera films: another camera would draw it over its own view.
    const bool filming = m_Camera == nullptr || m_Camera->get_enabled();
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Backdrop->get_gameObject();
    if (go->get_activeSelf() != filming)
        go->SetActive(filming);
    // Beyond the far plane it would never be drawn (the low tiers clip near): it comes in,
    // shrunk by as much, so that it keeps its size on screen.
    float depth = distance, size = scale;
    if (m_Camera != nullptr)
    {
        const float limit = m_Camera->get_farClipPlane() * kFarPlaneShare;
        if (depth > limit && limit > 0.0f && depth > 0.0f)
        {
            // Size and depth shrink by the same factor. With a distance of 100, a scale of 13 and
            // a far plane of 60, the limit is 57 and the size 7.41, and 7.41 / 57 equals 13 / 100.
            size = scale * (limit / depth);
            depth = limit;
        }
    }
    m_Backdrop->set_localScale(OrvanEngine::Vector3(size, size, size));
    m_Backdrop->set_rotation(m_Rotation);
    const OrvanEngine::Vector3 now = m_Self->get_localPosition();
    const OrvanEngine::Vector3 delta = now - m_LastPosition;
    // Local x travel shifts the sprite sideways and local z travel shifts it vertically, while
    // local y travel is ignored. Moving 5 along x at a parallax of 0.2 adds -1. A second call in
    // the same frame sees no travel and adds nothing.
    m_Offset.x -= delta.x * parallax;
    m_Offset.y -= delta.z * parallax;
    m_LastPosition = now;
    // The shift and depth are turned by the camera object's current rotation, whereas the sprite's
    // own rotation stays the one captured at the last reset.
    m_Backdrop->set_position(m_Self->get_position() + m_Self->TransformVector(m_Offset.x, m_Offset.y, depth));
}

std::string CameraBackdrop::Describe() const
{
    if (m_Backdrop == nullptr)
        return std::string(kLogPrefix) + "none";
    const OrvanEngine::Vector3 at = m_Backdrop->get_position();
    const OrvanEngine::Vector3 from = m_Self != nullptr ? m_Self->get_localPosition() : OrvanEngine::Vector3();
    char text[256];
    std::snprintf(text, sizeof(text), "%sat (%.4f, %.4f, %.4f), scale %.4f, shift (%.4f, %.4f), camera at (%.4f, %.4f, %.4f), %s", kLogPrefix, static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z), static_cast<double>(m_Backdrop->get_localScale().x), static_cast<double>(m_Offset.x),
                  static_cast<double>(m_Offset.y), static_cast<double>(from.x), static_cast<double>(from.y), static_cast<double>(from.z),
                  m_Backdrop->get_gameObject()->get_activeSelf() ? "shown" : "hidden");
    return text;
}
} // namespace Game
