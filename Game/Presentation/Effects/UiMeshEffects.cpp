/*
 * Reshapes the meshes of UI graphics as they are rebuilt. An effect takes the mesh as a triangle
 * stream, six vertices to a quad, changes the list and writes it back. The shadow, glow and
 * outline effects add tinted copies in front of the originals, so the copies are drawn first and
 * lie underneath; they then have the copies' second texture coordinates reset where the text's
 * shader calls for it. CornerOffsetEffect only moves vertices and adds none. Setters mark the
 * graphic dirty, which brings ModifyMesh round again.
 */
#include "Game/Presentation/Effects/UiMeshEffects.h"

#include <algorithm>
#include <limits>

#include "ScriptApi/Shader.h"
#include "ScriptApi/TextGenerator.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace Game
{
namespace
{
using OrvanEngine::Color32;
using OrvanEngine::UIVertex;
using OrvanEngine::UI::VertexHelper;
template <class T>
using EffectList = OrvanEngine::List<T>;

// The shadow step of the effects below: the range copied to the end, the
// originals moved and tinted in place.
void EffectShadowCopy(EffectList<UIVertex>& verts, Color32 color, int32_t start, int32_t end, float x, float y, bool useGraphicAlpha, int32_t reserve)
{
    OrvanEngine::UI::EnsureListCapacity(verts, reserve);
    // With A and B in range, the list goes from A B to A' B' A B: the tinted ones keep the old
    // places and the untouched originals end up last, ready to be the next call's range.
    for (int32_t i = start; i < end; ++i)
    {
        // Taken by value, because Add may move the list's storage.
        UIVertex v = verts[i];
        verts.Add(v);
        v.position.x += x;
        v.position.y += y;
        Color32 c = color;
        if (useGraphicAlpha)
            c.a = static_cast<uint8_t>((static_cast<int32_t>(c.a) * static_cast<int32_t>(verts[i].color.a)) / 255);
        v.color = c;
        verts[i] = v;
    }
}

void EffectWriteBack(VertexHelper& vh, const OrvanEngine::Ref<EffectList<UIVertex>>& verts)
{
    // The old geometry goes first, so the mesh holds just the given list. It then has one vertex
    // per stream entry, which ResetSecondCoordinates counts on.
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts);
}
} // namespace

// Relies on added vertices standing at the front, and on sourceCount being a stream count. Ten
// quads give 60 sources; one shadow makes 120, and the first 60 are reset. The originals keep
// their second coordinates.
void UiMeshEffectRules::ResetSecondCoordinates(OrvanEngine::UI::BaseMeshEffect& effect, VertexHelper& vh, int32_t sourceCount)
{
    const OrvanEngine::Ref<OrvanEngine::UI::Text> text = effect.GetComponent<OrvanEngine::UI::Text>();
    if (text == nullptr)
        return;
    const OrvanEngine::Ref<OrvanEngine::Material> material = text->get_material();
    const OrvanEngine::Ref<OrvanEngine::Shader> wanted = OrvanEngine::Shader::Find(kUvResetShader);
    // Text drawn with any other shader keeps its coordinates as they are.
    if (material == nullptr || wanted == nullptr || material->get_shader() != wanted)
        return;
    UIVertex v{};
    const int32_t added = vh.currentVertCount() - sourceCount;
    for (int32_t i = 0; i < added; ++i)
    {
        // The whole vertex is read and put back, so position, color and first coordinates survive.
        vh.PopulateUIVertex(v, i);
        v.uv1 = OrvanEngine::Vector2(0, 0);
        vh.SetUIVertex(v, i);
    }
}

// ---- UvResetOutline

void UvResetOutline::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    // The outline works on the stream (one vertex per index): its sources are counted there.
    OrvanEngine::UI::PooledList<UIVertex> stream;
    vh.GetUIVertexStream(stream.get());
    // Taken before the outline runs, as afterwards sources and copies can no longer be told apart.
    // The mesh's own vertex count would not do: a quad can have 4 vertices there but has 6 in the
    // stream.
    const int32_t sources = stream->Count();
    Outline::ModifyMesh(vh);
    UiMeshEffectRules::ResetSecondCoordinates(*this, vh, sources);
}

// ---- UvResetShadow

void UvResetShadow::DirtyGraphic()
{
    // A dirty graphic rebuilds its mesh and so runs ModifyMesh with the new values.
    if (const OrvanEngine::Ref<OrvanEngine::UI::Graphic> g = get_graphic(); g != nullptr)
        g->SetVerticesDirty();
}

void UvResetShadow::set_effectColor(OrvanEngine::Color value)
{
    m_EffectColor = value;
    DirtyGraphic();
}

void UvResetShadow::set_effectDistance(OrvanEngine::Vector2 value)
{
    constexpr float kMax = OrvanEngine::UI::Shadow::kMaxEffectDistance;
    value.x = std::clamp(value.x, -kMax, kMax);
    value.y = std::clamp(value.y, -kMax, kMax);
    // Compared after clamping, so a value beyond the limit causes no rebuild when the distance
    // already sits at that limit.
    if (value == m_EffectDistance)
        return;
    m_EffectDistance = value;
    DirtyGraphic();
}

void UvResetShadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    DirtyGraphic();
}

void UvResetShadow::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    OrvanEngine::UI::PooledList<UIVertex> verts;
    vh.GetUIVertexStream(verts.get());
    const int32_t n = verts->Count();
    EffectShadowCopy(*verts, Color32::FromColor(m_EffectColor), 0, n, m_EffectDistance.x, m_EffectDistance.y, m_UseGraphicAlpha, n * 2);
    EffectWriteBack(vh, verts.get());
    UiMeshEffectRules::ResetSecondCoordinates(*this, vh, n);
}

// ---- GlowShadow

void GlowShadow::set_spread(float value)
{
    m_Spread = value;
    if (const OrvanEngine::Ref<OrvanEngine::UI::Graphic> g = get_graphic(); g != nullptr)
        g->SetVerticesDirty();
}

void GlowShadow::set_visibleCharactersOnly(bool value)
{
    m_VisibleCharactersOnly = value;
    if (const OrvanEngine::Ref<OrvanEngine::UI::Graphic> g = get_graphic(); g != nullptr)
        g->SetVerticesDirty();
}

// Lays nine faint copies under the graphic: one at the effect distance and eight around it, a
// spread apart. Each pass takes the originals left at the end by the pass before, so offsets do
// not add up. Six vertices grow to 60: 54 of glow, then the six originals.
void GlowShadow::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    OrvanEngine::UI::PooledList<UIVertex> stream;
    vh.GetUIVertexStream(stream.get());
    const int32_t n = stream->Count();
    OrvanEngine::UI::PooledList<UIVertex> own;
    // Points at the list being grown: the stream itself, or a separate list when only visible
    // characters glow.
    EffectList<UIVertex>* w = stream.operator->();
    int32_t sourceCount = n;
    const OrvanEngine::Ref<OrvanEngine::UI::Text> text = GetComponent<OrvanEngine::UI::Text>();
    const bool visibleOnly = m_VisibleCharactersOnly && text != nullptr;
    if (visibleOnly)
    {
        const int32_t k = std::max(0, text->cachedTextGenerator()->get_characterCountVisible());
        // Six stream vertices per visible character, taken from the end, since effects like these
        // put their copies in front. With 60 vertices and 5 visible characters, entries 30 to 59
        // are used. No visible characters means no glow, and the stream is written back unchanged.
        sourceCount = std::min(n, 6 * k);
        for (int32_t i = n - sourceCount; i < n; ++i)
            own->Add((*stream)[i]);
        w = own.operator->();
    }
    OrvanEngine::Color glow = m_EffectColor;
    // Nine layers overlap, so each carries a quarter of the color's alpha.
    glow.a *= 0.25f;
    const Color32 c = Color32::FromColor(glow);
    const float dx = m_EffectDistance.x, dy = m_EffectDistance.y;
    int32_t start = 0, end = w->Count();
    EffectShadowCopy(*w, c, start, end, dx, dy, m_UseGraphicAlpha, w->Count() * 2);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
        {
            // The middle position was already filled by the copy made before the loop.
            if (i == 0 && j == 0)
                continue;
            // The last pass appended the originals from its old end onward, so that stretch is the
            // next range.
            start = end;
            end = w->Count();
            EffectShadowCopy(*w, c, start, end, dx + static_cast<float>(i) * m_Spread, dy + static_cast<float>(j) * m_Spread, m_UseGraphicAlpha,
                             w->Count() + (end - start));
        }
    if (visibleOnly)
    {
        // The sources leave the end; the whole stream follows, over the glow.
        for (int32_t i = 0; i < sourceCount; ++i)
            w->RemoveAt(w->Count() - 1);
        // Characters without glow must still be drawn, hence the full stream. For 30 sources out
        // of 60, the list holds 300, drops to 270 and ends at 330.
        for (int32_t i = 0; i < n; ++i)
            w->Add((*stream)[i]);
        EffectWriteBack(vh, own.get());
    }
    else
        EffectWriteBack(vh, stream.get());
    // The full stream closes the mesh in both cases, so n, not sourceCount, separates the glow
    // from the originals.
    UiMeshEffectRules::ResetSecondCoordinates(*this, vh, n);
}

// ---- CornerOffsetEffect

void CornerOffsetEffect::DirtyGraphic()
{
    if (const OrvanEngine::Ref<OrvanEngine::UI::Graphic> g = get_graphic(); g != nullptr)
        g->SetVerticesDirty();
}

void CornerOffsetEffect::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    OrvanEngine::UI::PooledList<UIVertex> verts;
    vh.GetUIVertexStream(verts.get());
    const int32_t count = verts->Count();
    if (count == 0)
        return;
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minY = minX, maxY = maxX;
    for (int32_t i = 0; i < count; ++i)
    {
        const OrvanEngine::Vector3 p = (*verts)[i].position;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A mesh without width or height would divide by zero below; written this way, the test also
    // turns away bounds that are not numbers.
    if (!(maxX > minX) || !(maxY > minY))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        UIVertex& v = (*verts)[i];
        // The bounds were fixed before any vertex moves, so the order of moving does not matter.
        // The four corner weights add up to 1: a vertex at the top left takes the whole topLeft
        // offset, one in the centre a quarter of each. With topLeft at (8, 0) and the others zero,
        // the centre moves by 2.
        const float left = (maxX - v.position.x) / (maxX - minX);
        const float top = (v.position.y - minY) / (maxY - minY);
        const float right = 1 - left, bottom = 1 - top;
        const OrvanEngine::Vector2 offset = topLeft * (top * left) + topRight * (top * right) + bottomLeft * (bottom * left) + bottomRight * (bottom * right);
        v.position.x += offset.x;
        v.position.y += offset.y;
    }
    EffectWriteBack(vh, verts.get());
}
} // namespace Game
