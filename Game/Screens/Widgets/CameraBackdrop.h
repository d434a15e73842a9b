#pragma once
// World-space pieces kept oriented to a camera. CameraFacer turns its object toward a
// camera (or, for a flat sprite, shows its face to it). CameraBackdrop makes a sprite far
// in front of its camera and keeps it there, shifted slightly against the camera's travel
// so that it reads as a distant background behind the scene. The sprite shows while the
// behaviour is enabled and its camera films.
#include <string>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class CameraFacer : public OrvanEngine::MonoBehaviour
{
public:
    // Empty: the main camera, looked up on each use.
    OrvanEngine::Ref<OrvanEngine::Camera> camera;
    // Oriented like a sprite (forward from the camera through the object, the camera's up)
    // rather than looking at the camera.
    bool faceAway = false;
    // The owner turns the object after it has moved it; the per-frame update leaves it.
    bool updatedByOwner = false;

    void Awake();
    void Update();
    // Without a camera (and no main camera) it does nothing.
    void FaceCamera();

    OrvanEngine::Ref<OrvanEngine::Transform> get_Self() const { return m_Self; }
    void set_Self(const OrvanEngine::Ref<OrvanEngine::Transform>& self) { m_Self = self; }

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Self;
};

class CameraBackdrop : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLogPrefix = "Camera backdrop: ";
    static constexpr const char* kObjectName = "CameraBackdropSprite";
    // How far in the far plane the sprite may stand, where the distance lies beyond it.
    static constexpr float kFarPlaneShare = 0.95f;

    OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
    // The sprite's material; empty: the renderer's default.
    OrvanEngine::Ref<OrvanEngine::Material> material;
    float distance = 100.0f;
    float scale = 13.0f;
    // The fraction of the camera's local travel the backdrop shifts the other way.
    float parallax = 0.2f;
    // Placed from the per-frame update; an owner that moves the camera late places it after.
    bool ownUpdate = true;

    void Awake();
    void Start();
    void Update();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // From where the camera stands now: no shift, the camera's rotation kept. A cut of the
    // camera to another place calls it, as the cut is no travel.
    void ResetTracking();
    void Place();
    std::string Describe() const;

    OrvanEngine::Ref<OrvanEngine::Transform> get_Self() const { return m_Self; }
    void set_Self(const OrvanEngine::Ref<OrvanEngine::Transform>& v) { m_Self = v; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_Backdrop() const { return m_Backdrop; }
    void set_Backdrop(const OrvanEngine::Ref<OrvanEngine::Transform>& v) { m_Backdrop = v; }
    OrvanEngine::Ref<OrvanEngine::Camera> get_Camera() const { return m_Camera; }
    void set_Camera(const OrvanEngine::Ref<OrvanEngine::Camera>& v) { m_Camera = v; }
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> get_Renderer() const { return m_Renderer; }
    void set_Renderer(const OrvanEngine::Ref<OrvanEngine::SpriteRenderer>& v) { m_Renderer = v; }
    OrvanEngine::Ref<CameraFacer> get_Facer() const { return m_Facer; }
    void set_Facer(const OrvanEngine::Ref<CameraFacer>& v) { m_Facer = v; }
    OrvanEngine::Vector2 get_Offset() const { return m_Offset; }
    OrvanEngine::Quaternion get_Rotation() const { return m_Rotation; }

private:
    OrvanEngine::Quaternion m_Rotation = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Vector3 m_LastPosition{};
    OrvanEngine::Vector2 m_Offset{};
    OrvanEngine::Ref<OrvanEngine::Transform> m_Self;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Backdrop;
    OrvanEngine::Ref<OrvanEngine::Camera> m_Camera;
    OrvanEngine::Ref<OrvanEngine::SpriteRenderer> m_Renderer;
    OrvanEngine::Ref<CameraFacer> m_Facer;
};
} // namespace Game
