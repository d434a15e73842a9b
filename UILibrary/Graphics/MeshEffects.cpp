/*
 * Changes a graphic's vertices after its mesh is built. Each effect marks the graphic's vertices
 * dirty when it is switched or its settings change, and the rebuild then reaches ModifyMesh.
 * Shadow and Outline read the mesh as one vertex stream, grow it through ApplyShadowZeroAlloc and
 * write it back, while PositionAsUV1 edits vertices in place.
 */
#include "UILibrary/Graphics/MeshEffects.h"

#include "ScriptApi/Mathf.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace OrvanEngine::UI
{
Ref<Graphic> BaseMeshEffect::get_graphic() const
{
    // Only a found graphic is remembered; with none present the components are searched again on
    // each call.
    if (!m_Graphic)
    {
        PooledList<Ref<MonoBehaviour>> list;
        GetComponents<MonoBehaviour>(list.get());
        for (const Ref<MonoBehaviour>& c : *list)
            if (const Ref<Graphic> g = c.As<Graphic>())
            {
                m_Graphic = g;
                break;
            }
    }
    return m_Graphic;
}

void BaseMeshEffect::OnEnable()
{
    if (const Ref<Graphic> g = get_graphic())
        g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable()
{
    if (const Ref<Graphic> g = get_graphic())
        g->SetVerticesDirty();
}

void BaseMeshEffect::OnDidApplyAnimationProperties()
{
    if (const Ref<Graphic> g = get_graphic())
        g->SetVerticesDirty();
}

// Wraps the mesh in a helper, lets the derived effect edit that, and writes the result back to the
// same mesh.
void BaseMeshEffect::ModifyMesh(const Ref<Mesh>& mesh)
{
    // Disposed whatever happens; an error passes on afterwards.
    VertexHelper vh(mesh);
    ModifyMesh(vh);
    vh.FillMesh(mesh);
}

void Shadow::DirtyGraphic()
{
    if (const Ref<Graphic> g = get_graphic())
        g->SetVerticesDirty();
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    DirtyGraphic();
}

void Shadow::set_effectDistance(Vector2 value)
{
    // Each axis is limited on its own, so (1000, -5) becomes (600, -5). This comes before the
    // comparison, so repeated values beyond the limit cause no further rebuild.
    value.x = Mathf::Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = Mathf::Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    const float dx = m_EffectDistance.x - value.x, dy = m_EffectDistance.y - value.y;
    // The squared distance is compared, so a move shorter than about 0.00001 counts as no change.
    if (dx * dx + dy * dy < 9.9999994e-11f)
        return;
    m_EffectDistance = value;
    DirtyGraphic();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    DirtyGraphic();
}

// Doubles the range from start to end: the source vertices are appended in order at the end of the
// list, and shifted, tinted copies overwrite their old places. Later vertices draw on top, so the
// order matters.
void Shadow::ApplyShadowZeroAlloc(List<UIVertex>& verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    // The capacity is raised once so that the appends below do not reallocate.
    EnsureListCapacity(verts, verts.Count() + end - start);
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex vt = verts[i];
        // Appended before vt is changed, so the copy at the end keeps the source's position and
        // colour.
        verts.Add(vt);
        vt.position.x += x;
        vt.position.y += y;
        Color32 newColor = color;
        // Slot i still holds the source here, so its alpha can be read: 128 with a vertex alpha of
        // 200 gives 25600 / 255 = 100.
        if (m_UseGraphicAlpha)
            newColor.a = static_cast<uint8_t>((static_cast<int32_t>(newColor.a) * static_cast<int32_t>(verts[i].color.a)) / 255);
        vt.color = newColor;
        // The shadow takes the source's place; the source, now last, draws over it.
        verts[i] = vt;
    }
}

void Shadow::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    PooledList<UIVertex> output;
    vh.GetUIVertexStream(output.get());
    ApplyShadowZeroAlloc(*output, Color32::FromColor(m_EffectColor), 0, output->Count(), m_EffectDistance.x, m_EffectDistance.y);
    // The stream already contains the source vertices, so without clearing they would be in the
    // mesh twice.
    vh.Clear();
    vh.AddUIVertexTriangleStream(output.get());
}

void Outline::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    PooledList<UIVertex> verts;
    vh.GetUIVertexStream(verts.get());
    // Four passes each add one copy of the source, making five sets in all; reserving them now
    // saves a reallocation in each pass.
    const int32_t neededCapacity = verts->Count() * 5;
    EnsureListCapacity(*verts, neededCapacity);
    const Color32 color = Color32::FromColor(m_EffectColor);
    const float dx = m_EffectDistance.x, dy = m_EffectDistance.y;
    int32_t start = 0;
    int32_t end = verts->Count();
    ApplyShadowZeroAlloc(*verts, color, start, verts->Count(), dx, dy);
    // Each pass leaves the source in the last block, and the next must start there or it would
    // shadow a shadow. With 6 vertices the passes cover 0 to 6, 6 to 12, 12 to 18 and 18 to 24,
    // and the source ends at 24 to 30.
    start = end;
    end = verts->Count();
    ApplyShadowZeroAlloc(*verts, color, start, verts->Count(), dx, -dy);
    start = end;
    end = verts->Count();
    ApplyShadowZeroAlloc(*verts, color, start, verts->Count(), -dx, dy);
    start = end;
    end = verts->Count();
    ApplyShadowZeroAlloc(*verts, color, start, verts->Count(), -dx, -dy);
    (void)end;
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts.get());
}

void PositionAsUV1::ModifyMesh(VertexHelper& vh)
{
    UIVertex vert{};
    for (int32_t i = 0; i < vh.currentVertCount(); ++i)
    {
        vh.PopulateUIVertex(vert, i);
        // Only x and y are kept; z has no place in the coordinate.
        vert.uv1 = Vector2(vert.position.x, vert.position.y);
        vh.SetUIVertex(vert, i);
    }
}
} // namespace OrvanEngine::UI
