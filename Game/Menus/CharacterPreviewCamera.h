#pragma once
// The camera that draws one preview subject's character into a square texture a
// window shows in a raw image. The menu manager makes it at its start from its
// prefab with its camera off; a window showing a character turns the camera on,
// points it at a subject and shows the texture. Each frame it frames the subject's
// model by the framing of the model's view kind (the default for a kind without one).
#include <cstdint>
#include <map>
#include <string>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class PreviewSubject;

// Where the preview camera stands for models of one framing key (their view kind):
// an offset from the model's root, and whether the camera keeps its authored rotation
// there (else it looks at the model from above).
struct PreviewFraming
{
    int32_t Key = 0;
    OrvanEngine::Vector3 Offset{};
    bool FixedRotation = false;
};

// The framings by key; a key without one answers the default.
class PreviewFramingTable
{
public:
    PreviewFramingTable() = default;
    // No list: the argument error; a key twice: the duplicate-key error naming it.
    PreviewFramingTable(const OrvanEngine::Ref<OrvanEngine::List<PreviewFraming>>& framings, const PreviewFraming& fallback);
    const PreviewFraming& Get(int32_t key) const;
    size_t Count() const { return m_ByKey.size(); }

private:
    std::map<int32_t, PreviewFraming> m_ByKey;
    PreviewFraming m_Default;
};

class CharacterPreviewCamera : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kObjectName = "CharacterPreviewCamera";
    static constexpr int32_t kTextureSize = 512;
    static constexpr float kFieldOfView = 30.0f;
    static constexpr float kDepth = 4.0f;
    // The prefab it is made from; without one (a bundle of tests) it is made in code.
    static constexpr const char* kPrefabPath = "Menus/CharacterPreviewCamera";
    // The default framing made in code: it looks at 0.8 over the model's root from 4.5 in
    // front; the camera always stands 2 over the point it looks at.
    static constexpr float kTargetHeight = 0.8f;
    static constexpr float kDistance = 4.5f;
    static constexpr float kRise = 2.0f;
    // What the texture shows around the model.
    static constexpr OrvanEngine::Color kBackground{0.16f, 0.18f, 0.24f, 1.0f};

    // Set in the prefab: the framing of models without one of their own, and the others.
    PreviewFraming DefaultFraming{0, OrvanEngine::Vector3(0, kTargetHeight, kDistance), false};
    OrvanEngine::Ref<OrvanEngine::List<PreviewFraming>> Framings;

    // A new camera object under the parent: its camera off, everything but the UI layer drawn.
    static OrvanEngine::Ref<CharacterPreviewCamera> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t uiLayer);
    // The prefab's copy under the parent when the bundle has it, else one made in code.
    static OrvanEngine::Ref<CharacterPreviewCamera> Load(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t uiLayer);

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

    // Where the camera stands for a model whose root is there, and the point it looks at,
    // by a framing that does not fix the rotation.
    static OrvanEngine::Vector3 TargetFor(OrvanEngine::Vector3 root, const PreviewFraming& framing);
    static OrvanEngine::Vector3 PositionFor(OrvanEngine::Vector3 root, const PreviewFraming& framing);
    const PreviewFramingTable& get_FramingTable() const { return m_FramingTable; }
    // The table again from the two fields (Awake does it; so does a camera made in code).
    void BuildFramingTable();
    // "default (x, y, z), key (x, y, z) fixed, ..." for the log.
    std::string DescribeFramings() const;

private:
    OrvanEngine::Ref<OrvanEngine::Camera> m_Camera;
    OrvanEngine::Ref<OrvanEngine::Transform> m_CameraTransform;
    OrvanEngine::Ref<PreviewSubject> m_Subject;
    OrvanEngine::Ref<OrvanEngine::RenderTexture> m_Texture;
    PreviewFramingTable m_FramingTable;
    OrvanEngine::Quaternion m_InitialRotation = OrvanEngine::Quaternion::get_identity();
};
} // namespace Game
