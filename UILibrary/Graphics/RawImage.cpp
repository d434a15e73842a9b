/*
 * Builds a textured quad over the graphic's pixel-adjusted rectangle and maps a UV rectangle onto
 * its corners. The setters ignore an equal value and otherwise mark what must be redone, which for
 * the UV rectangle is the vertices alone. Mesh building and native sizing both take their texture
 * from get_mainTexture, so a fallback texture counts there too.
 */
#include "UILibrary/Graphics/RawImage.h"

#include "ScriptApi/Mathf.h"

namespace OrvanEngine::UI
{
RawImage::RawImage() { useLegacyMeshGeneration = false; }

void RawImage::set_texture(const Ref<Texture>& value)
{
    if (m_Texture == value)
        return;
    m_Texture = value;
    // The vertices go stale as well, since their UVs are scaled by the texture's size and texel
    // size.
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect value)
{
    if (m_UVRect.x == value.x && m_UVRect.y == value.y && m_UVRect.width == value.width && m_UVRect.height == value.height)
        return;
    m_UVRect = value;
    SetVerticesDirty();
}

Ref<Texture> RawImage::get_mainTexture() const
{
    if (m_Texture)
        return m_Texture;
    const Ref<Material> m = get_material();
    if (m && m->get_mainTexture())
        return m->get_mainTexture();
    return whiteTexture();
}

void RawImage::SetNativeSize()
{
    const Ref<Texture> tex = get_mainTexture();
    if (!tex)
        return;
    // A texture 256 wide under a UV width of 0.5 gives 128.
    const int32_t w = Mathf::RoundToInt(static_cast<float>(tex->get_width()) * m_UVRect.width);
    const int32_t h = Mathf::RoundToInt(static_cast<float>(tex->get_height()) * m_UVRect.height);
    const Ref<RectTransform> rt = get_rectTransform();
    // With both anchors on one point, sizeDelta is the size itself, not a difference from the
    // parent's.
    rt->set_anchorMax(rt->get_anchorMin());
    rt->set_sizeDelta(Vector2(static_cast<float>(w), static_cast<float>(h)));
}

void RawImage::OnPopulateMesh(VertexHelper& vh)
{
    const Ref<Texture> tex = get_mainTexture();
    // Clearing comes before the null test, so a missing texture leaves an empty mesh instead of
    // the previous quad.
    vh.Clear();
    if (!tex)
        return;
    const Rect r = GetPixelAdjustedRect();
    const Vector4 v(r.x, r.y, r.x + r.width, r.y + r.height);
    const Vector2 texel = tex->get_texelSize();
    // The factor is 1 when the texel size is one over the width.
    const float scaleX = static_cast<float>(tex->get_width()) * texel.x;
    const float scaleY = static_cast<float>(tex->get_height()) * texel.y;
    const Color32 color32 = Color32::FromColor(get_color());
    const float xMin = m_UVRect.x, yMin = m_UVRect.y, xMax = m_UVRect.x + m_UVRect.width, yMax = m_UVRect.y + m_UVRect.height;
    vh.AddVert(Vector3(v.x, v.y, 0.0f), color32, Vector2(xMin * scaleX, yMin * scaleY));
    vh.AddVert(Vector3(v.x, v.w, 0.0f), color32, Vector2(xMin * scaleX, yMax * scaleY));
    vh.AddVert(Vector3(v.z, v.w, 0.0f), color32, Vector2(xMax * scaleX, yMax * scaleY));
    vh.AddVert(Vector3(v.z, v.y, 0.0f), color32, Vector2(xMax * scaleX, yMin * scaleY));
    // Both triangles share the diagonal from vertex 0 to vertex 2.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}
} // namespace OrvanEngine::UI
