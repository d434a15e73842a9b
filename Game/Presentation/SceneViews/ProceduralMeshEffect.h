#pragma once
// A glow along a piece: a square prism of its own mesh between two transforms (a blade's
// base and tip), drawn with its own copy of the material in the tint. Shown it restarts at
// full opacity; a fade takes the opacity down to 0 over the seconds given and then hides it.
// Its geometry object sits under the geometry root (its own transform unless set) and its
// corners are written each frame while shown, so it stays between the transforms however
// they move.
#include <cstdint>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class ProceduralMeshEffect : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Transform> from;
    OrvanEngine::Ref<OrvanEngine::Transform> to;
    // The prism's side in world units.
    float width = 0.1f;
    OrvanEngine::Ref<OrvanEngine::Material> material;
    OrvanEngine::Color tint = OrvanEngine::Color(1, 1, 1, 1);

    void set_GeometryRoot(const OrvanEngine::Ref<OrvanEngine::Transform>& root) { m_Root = root; }
    // Builds the geometry object once.
    void Initialize();
    void Show();
    void Hide();
    void FadeOut(float seconds);
    bool get_IsShown() const { return m_Shown; }
    bool get_IsFading() const { return m_FadeSeconds > 0; }
    float get_Opacity() const { return m_Opacity; }
    OrvanEngine::Ref<OrvanEngine::GameObject> get_Geometry() const { return m_Geometry; }
    // The frame and time its last fade put it out (-1 before any).
    int32_t get_FadedOutFrame() const { return m_FadedOutFrame; }
    float get_FadedOutTime() const { return m_FadedOutTime; }
    // The prism's middle in world space (between the two transforms).
    OrvanEngine::Vector3 get_Middle() const;
    // Frees the geometry object (its mesh and material copy go with it).
    void DestroyGeometry();

    void LateUpdate();
    void OnDestroy() { DestroyGeometry(); }

    // The eight corners of a square prism of side `side` about the segment a-b: the four
    // about a, then the four about b, in the same turn.
    static std::vector<OrvanEngine::Vector3> PrismCorners(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, float side);

private:
    void WriteCorners();
    void WriteTint();
    OrvanEngine::Ref<OrvanEngine::Transform> m_Root;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Geometry;
    OrvanEngine::Ref<OrvanEngine::Mesh> m_Mesh;
    OrvanEngine::Ref<OrvanEngine::Material> m_Material;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Vector3>> m_Corners;
    bool m_Shown = false;
    float m_Opacity = 1;
    float m_FadeSeconds = 0;
    int32_t m_FadedOutFrame = -1;
    float m_FadedOutTime = 0;
};

void RegisterProceduralMeshEffectClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
