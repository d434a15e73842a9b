/*
 * Draws a box-shaped glow between two moving transforms and fades it out on request. The first
 * Show has Initialize build the object, mesh and material copy; later ones reuse them. While
 * m_Shown holds, LateUpdate advances a fade, which runs as long as m_FadeSeconds is above 0, and
 * rewrites the corners. DestroyGeometry drops everything built, so a Show after it builds anew.
 */
#include "Game/Presentation/SceneViews/ProceduralMeshEffect.h"

#include <cmath>

#include "ScriptApi/Object.h"
#include "ScriptApi/Time.h"

namespace Game
{
// For a = (0, 0, 0), b = (0, 0, 2) and side 1, u is (-0.5, 0, 0) and v is (0, -0.5, 0), so the
// first corner is (0.5, 0.5, 0) and the fifth (0.5, 0.5, 2).
std::vector<OrvanEngine::Vector3> ProceduralMeshEffect::PrismCorners(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, float side)
{
    using OrvanEngine::Vector3;
    Vector3 axis = b - a;
    // Ends that coincide give no direction to normalize; taking up instead yields a flat square,
    // not broken numbers.
    if (axis.get_magnitude() < 1e-6f)
        axis = Vector3::get_up();
    axis.Normalize();
    // Any side at right angles to the axis: world up, unless the axis is nearly up itself.
    const Vector3 helper = std::fabs(Vector3::Dot(axis, Vector3::get_up())) > 0.9f ? Vector3::get_right() : Vector3::get_up();
    const Vector3 u = Vector3::Normalize(Vector3::Cross(axis, helper)) * (side * 0.5f);
    const Vector3 v = Vector3::Normalize(Vector3::Cross(axis, u)) * (side * 0.5f);
    std::vector<Vector3> out;
    for (const Vector3& end : {a, b})
    {
        // Initialize's triangles rely on this order: corner i about a is joined to corner i + 4
        // about b.
        out.push_back(end - u - v);
        out.push_back(end + u - v);
        out.push_back(end + u + v);
        out.push_back(end - u + v);
    }
    return out;
}

void ProceduralMeshEffect::Initialize()
{
    // m_Geometry doubles as the mark of being built, so a root set after the first build has no
    // effect until DestroyGeometry has run.
    if (m_Geometry)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> root = m_Root ? m_Root : get_transform();
    m_Geometry = OrvanEngine::New<OrvanEngine::GameObject>(OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " Geometry");
    m_Geometry->get_transform()->SetParent(root, false);
    m_Geometry->set_layer(get_gameObject()->get_layer());
    m_Mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    m_Corners = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector3>>(8);
    // The triangles below index vertices 0 to 7, so all eight must be in the mesh first;
    // WriteCorners fills in their real places.
    m_Mesh->set_vertices(m_Corners);
    const OrvanEngine::Color32 white(255, 255, 255, 255);
    m_Mesh->set_colors32(OrvanEngine::Array<OrvanEngine::Color32>::From({white, white, white, white, white, white, white, white}));
    // Four sides and two ends; the glow's shader draws both faces.
    m_Mesh->set_triangles(OrvanEngine::Array<int32_t>::From({0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7, 0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7}));
    m_Geometry->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(m_Mesh);
    const OrvanEngine::Ref<OrvanEngine::MeshRenderer> renderer = m_Geometry->AddComponent<OrvanEngine::MeshRenderer>();
    // A copy of its own: its opacity is this glow's alone.
    m_Material = material ? OrvanEngine::New<OrvanEngine::Material>(material) : OrvanEngine::Ref<OrvanEngine::Material>();
    if (m_Material)
        renderer->set_sharedMaterial(m_Material);
    renderer->set_shadowCastingMode(OrvanEngine::Rendering::ShadowCastingMode::Off);
    renderer->set_receiveShadows(false);
    m_Geometry->SetActive(false);
}

void ProceduralMeshEffect::Show()
{
    Initialize();
    m_Opacity = 1;
    m_FadeSeconds = 0;
    m_Shown = true;
    m_Geometry->set_layer(get_gameObject()->get_layer());
    // Corners and tint are written before the object goes active, so it never appears at its last
    // place or opacity.
    WriteCorners();
    WriteTint();
    m_Geometry->SetActive(true);
}

void ProceduralMeshEffect::Hide()
{
    m_Shown = false;
    m_FadeSeconds = 0;
    if (m_Geometry)
        m_Geometry->SetActive(false);
}

void ProceduralMeshEffect::FadeOut(float seconds)
{
    if (!m_Shown)
        return;
    // No time to fade in (or no number) is gone at once.
    if (!(seconds > 0) || !std::isfinite(seconds))
    {
        Hide();
        return;
    }
    // The time is for a full fade from 1. Called again at opacity 0.5 with 2 seconds, it goes on
    // from 0.5 and ends after 1 second.
    m_FadeSeconds = seconds;
}

OrvanEngine::Vector3 ProceduralMeshEffect::get_Middle() const
{
    if (!from || !to)
        return get_transform()->get_position();
    return (from->get_position() + to->get_position()) * 0.5f;
}

void ProceduralMeshEffect::DestroyGeometry()
{
    if (m_Geometry)
        OrvanEngine::Object::Destroy(m_Geometry);
    // The mesh and the material copy were created on their own, so each needs its own Destroy
    // besides the object's.
    if (m_Mesh)
        OrvanEngine::Object::Destroy(m_Mesh);
    if (m_Material)
        OrvanEngine::Object::Destroy(m_Material);
    m_Geometry = nullptr;
    m_Mesh = nullptr;
    m_Material = nullptr;
    m_Shown = false;
}

void ProceduralMeshEffect::LateUpdate()
{
    if (!m_Shown || !m_Geometry)
        return;
    if (m_FadeSeconds > 0)
    {
        // With 1 second and frames of 0.25, the opacity goes 0.75, 0.5, 0.25, 0, and the fourth
        // frame hides it.
        m_Opacity -= OrvanEngine::Time::get_deltaTime() / m_FadeSeconds;
        if (m_Opacity <= 0)
        {
            m_Opacity = 0;
            // Stamped only when a fade runs out here; a direct Hide leaves both values as they
            // were.
            m_FadedOutFrame = OrvanEngine::Time::get_frameCount();
            m_FadedOutTime = OrvanEngine::Time::get_time();
            Hide();
            return;
        }
        WriteTint();
    }
    WriteCorners();
}

void ProceduralMeshEffect::WriteCorners()
{
    if (!m_Mesh || !m_Corners)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> space = m_Geometry->get_transform();
    const OrvanEngine::Vector3 a = from ? from->get_position() : get_transform()->get_position();
    const OrvanEngine::Vector3 b = to ? to->get_position() : a;
    const std::vector<OrvanEngine::Vector3> corners = PrismCorners(a, b, width);
    // The prism is worked out in world space but the mesh is drawn through its object's transform,
    // so each corner is taken back into that space, whatever the root's turn or scale.
    for (size_t i = 0; i < corners.size(); ++i)
        (*m_Corners)[static_cast<int32_t>(i)] = space->InverseTransformPoint(corners[i]);
    m_Mesh->set_vertices(m_Corners);
    // Bounds left from earlier corners could get the glow culled while it is in view.
    m_Mesh->RecalculateBounds();
}

void ProceduralMeshEffect::WriteTint()
{
    if (!m_Material)
        return;
    // A tint alpha of 0.8 at opacity 0.5 is drawn at 0.4; tint itself is not changed, so the next
    // Show starts from it again.
    const OrvanEngine::Color c(tint.r, tint.g, tint.b, tint.a * m_Opacity);
    // The particle shaders tint by _TintColor, the plain ones by _Color.
    for (const char* name : {"_TintColor", "_Color"})
        if (m_Material->HasProperty(name))
            m_Material->SetColor(name, c);
}

void RegisterProceduralMeshEffectClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ProceduralMeshEffect>("Game", "ProceduralMeshEffect")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("from", &ProceduralMeshEffect::from)
        .Field("to", &ProceduralMeshEffect::to)
        .Field("width", &ProceduralMeshEffect::width)
        .Field("material", &ProceduralMeshEffect::material)
        .Field("tint", &ProceduralMeshEffect::tint)
        .Method("LateUpdate", &ProceduralMeshEffect::LateUpdate)
        .Method("OnDestroy", &ProceduralMeshEffect::OnDestroy);
}
} // namespace Game
