#pragma once
// The camera that draws one preview subject's character into a square texture a
// window shows in a raw image. The menu manager makes it at its start with its
// camera off; a window showing a character turns the camera on, points it at a
// subject and shows the texture. Each frame it stands in front of the subject's
// model, above it, looking at its middle.
#include <cstdint>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class PreviewSubject;

class CharacterPreviewCamera : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "CharacterPreviewCamera";
    static constexpr int32_t kTextureSize = 512;
    static constexpr float kFieldOfView = 30.0f;
    static constexpr float kDepth = 4.0f;
    // The height over the model's root it looks at, and how far in front it stands.
    static constexpr float kTargetHeight = 0.8f;
    static constexpr float kDistance = 4.5f;
    static constexpr float kRise = 2.0f;
    // What the texture shows around the model.
    static constexpr OrvanEngine::Color kBackground{0.16f, 0.18f, 0.24f, 1.0f};

    // A new camera object under the parent: its camera off, everything but the UI layer drawn.
    static OrvanEngine::Ref<CharacterPreviewCamera> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t uiLayer);

    void Awake();
    void OnDisable() { ReleaseTexture(); }
    void OnDestroy() { ReleaseTexture(); }
    void LateUpdate();

    void CreateTexture();
    void ReleaseTexture();

    const OrvanEngine::Ref<OrvanEngine::Camera>& get_Camera() const { return m_Camera; }
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_Transform() const { return m_CameraTransform; }
    const OrvanEngine::Ref<PreviewSubject>& get_Subject() const { return m_Subject; }
    // Pointing it at a subject makes its texture: nothing is held while no window shows a preview.
    void set_Subject(OrvanEngine::Ref<PreviewSubject> subject);
    const OrvanEngine::Ref<OrvanEngine::RenderTexture>& get_Texture() const { return m_Texture; }

    // Where the camera stands for a model whose root is there, and the point it looks at.
    static OrvanEngine::Vector3 TargetFor(OrvanEngine::Vector3 root);
    static OrvanEngine::Vector3 PositionFor(OrvanEngine::Vector3 root);

private:
    OrvanEngine::Ref<OrvanEngine::Camera> m_Camera;
    OrvanEngine::Ref<OrvanEngine::Transform> m_CameraTransform;
    OrvanEngine::Ref<PreviewSubject> m_Subject;
    OrvanEngine::Ref<OrvanEngine::RenderTexture> m_Texture;
};
} // namespace Game
