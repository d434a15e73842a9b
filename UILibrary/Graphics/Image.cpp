/*
 * Builds the mesh and chooses the material and texture for a sprite drawn in a rectangle, whether
 * stretched, sliced by its borders, tiled or partly filled. Setters store a value and mark the
 * graphic dirty; the later rebuild reaches OnPopulateMesh, which picks one generator by type. The
 * generators share pixelsPerUnit, GetAdjustedBorders and the pixel-adjusted rectangle, and
 * raycasts use the same three to map a point back to a sprite pixel. A change in how the mesh is
 * laid out therefore needs a matching change in MapCoordinate. The scratch arrays are shared by
 * all images, so each generator must fill them before reading.
 */
#include "UILibrary/Graphics/Image.h"

#include <cmath>
#include <string>

#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "UILibrary/Graphics/SetPropertyUtility.h"

namespace OrvanEngine::UI
{
namespace
{
// Scratch shared by every image: one mesh is generated at a time.
Vector2 s_VertScratch[4];
Vector2 s_UVScratch[4];
// Corners run bottom-left, top-left, top-right, bottom-right, with the same order in s_Uv. The
// radial cut edits both arrays in place.
Vector3 s_Xy[4];
Vector3 s_Uv[4];

float Lerp01(float a, float b, float t) { return Mathf::Lerp(a, b, t); }

void AddImageQuad(VertexHelper& vh, const Vector3* quadPositions, Color32 color, const Vector3* quadUVs)
{
    // Read before the vertices are added, so that the triangle indices point at this quad when the
    // helper already holds others.
    const int32_t startIndex = vh.currentVertCount();
    for (int32_t i = 0; i < 4; ++i)
        vh.AddVert(quadPositions[i], color, Vector2(quadUVs[i].x, quadUVs[i].y));
    vh.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
    vh.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
}

// For axis-aligned quads: the two opposite corners are expanded into the same winding as in the
// overload above.
void AddImageQuad(VertexHelper& vh, Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax)
{
    const int32_t startIndex = vh.currentVertCount();
    vh.AddVert(Vector3(posMin.x, posMin.y, 0.0f), color, Vector2(uvMin.x, uvMin.y));
    vh.AddVert(Vector3(posMin.x, posMax.y, 0.0f), color, Vector2(uvMin.x, uvMax.y));
    vh.AddVert(Vector3(posMax.x, posMax.y, 0.0f), color, Vector2(uvMax.x, uvMax.y));
    vh.AddVert(Vector3(posMax.x, posMin.y, 0.0f), color, Vector2(uvMax.x, uvMin.y));
    vh.AddTriangle(startIndex, startIndex + 1, startIndex + 2);
    vh.AddTriangle(startIndex + 2, startIndex + 3, startIndex);
}

// Moves corners onto the line through corner i0 at the fill angle.
void RadialCutPoints(Vector3* xy, float cos, float sin, bool invert, int32_t corner)
{
    // The pivot corner i0 stays put, i2 is opposite, and i1 and i3 are its neighbours. Dividing
    // the smaller of cos and sin by the larger stretches the ray to the edge of the quad. With
    // corner 0, no invert and a quarter fill, the angle is 22.5 degrees, so sin becomes 0.414 and
    // cos 1. Corners 1 and 2 both move to the right edge at 0.414 of the height, which leaves the
    // triangle below the ray.
    const int32_t i0 = corner;
    const int32_t i1 = (corner + 1) % 4;
    const int32_t i2 = (corner + 2) % 4;
    const int32_t i3 = (corner + 3) % 4;
    // For odd corners the neighbours swap roles: i1 shares the pivot's y and i3 its x, the reverse
    // of the even case below.
    if ((corner & 1) == 1)
    {
        if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i1].x = Lerp01(xy[i0].x, xy[i2].x, cos);
                xy[i2].x = xy[i1].x;
            }
        }
        else if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i2].y = Lerp01(xy[i0].y, xy[i2].y, sin);
                xy[i3].y = xy[i2].y;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (!invert)
            xy[i3].x = Lerp01(xy[i0].x, xy[i2].x, cos);
        else
            xy[i1].y = Lerp01(xy[i0].y, xy[i2].y, sin);
    }
    else
    {
        if (cos > sin)
        {
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                xy[i1].y = Lerp01(xy[i0].y, xy[i2].y, sin);
                xy[i2].y = xy[i1].y;
            }
        }
        else if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                xy[i2].x = Lerp01(xy[i0].x, xy[i2].x, cos);
                xy[i3].x = xy[i2].x;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        if (invert)
            xy[i3].y = Lerp01(xy[i0].y, xy[i2].y, sin);
        else
            xy[i1].x = Lerp01(xy[i0].x, xy[i2].x, cos);
    }
}

// Cuts a quad to the part swept around one corner, and returns false when nothing is left to draw.
// Positions and texture coordinates get the same cut, so the picture is cropped and not squeezed.
bool RadialCut(Vector3* xy, Vector3* uv, float fill, bool invert, int32_t corner)
{
    if (fill < 0.001f)
        return false;
    // Origins outside 0 to 3 are only possible when set at run time; keep the cut inside the quad.
    corner = ((corner % 4) + 4) % 4;
    // The edge where a clockwise sweep starts alternates between vertical and horizontal from
    // corner to corner, so the sense is flipped for odd corners to keep one direction of turn.
    if ((corner & 1) == 1)
        invert = !invert;
    // A full fill leaves the quad as it is, without computing a cosine at 90 degrees, where
    // rounding gives a value slightly off zero.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted cut keeps the part beyond the ray, so the ray stands at the unfilled share: a
    // fill of 0.25 puts it at 0.75 of the quarter turn.
    if (invert)
        angle = 1.0f - angle;
    // Half pi: turns the share of a quarter turn into radians.
    angle *= 1.5707964f;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    RadialCutPoints(xy, cos, sin, invert, corner);
    RadialCutPoints(uv, cos, sin, invert, corner);
    return true;
}

// Under the default rounding mode a tie goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes
// 4.
float RoundHalfEven(float v) { return std::nearbyint(v); }
} // namespace

// Selects the VertexHelper path, which the OnPopulateMesh override below fills.
Image::Image() { useLegacyMeshGeneration = false; }

// A new sprite can change the texture, the material and the preferred size as well as the mesh, so
// everything is marked dirty, and only when the value really changed.
void Image::set_sprite(const Ref<Sprite>& value)
{
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        SetAllDirty();
}

void Image::set_overrideSprite(const Ref<Sprite>& value)
{
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        SetAllDirty();
}

// The type affects how vertices are laid out but not the texture or material, so marking the
// vertices is enough. The setters below follow the same reasoning.
void Image::set_type(ImageType value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
        SetVerticesDirty();
}

void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
        SetVerticesDirty();
}

void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
        SetVerticesDirty();
}

void Image::set_fillMethod(ImageFillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value))
    {
        SetVerticesDirty();
        // An origin means something different for each method, and the straight fills know only 0
        // and 1, so an old origin is not carried over.
        m_FillOrigin = 0;
    }
}

void Image::set_fillAmount(float value)
{
    // Clamped before the comparison, so setting 1.5 on an image already at 1 causes no rebuild.
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        SetVerticesDirty();
}

void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
        SetVerticesDirty();
}

void Image::set_fillOrigin(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
        SetVerticesDirty();
}

bool Image::hasBorder() const
{
    const Ref<Sprite> s = activeSprite();
    if (!s)
        return false;
    const Vector4 b = s->get_border();
    // The sum of squares is above zero as soon as one border is nonzero.
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

// Sprite pixels per canvas unit, with 100 standing in for either side when it is absent. A sprite
// at 200 on a canvas at 100 gives 2, so 64 sprite pixels cover 32 units.
float Image::pixelsPerUnit() const
{
    const Ref<Sprite> s = activeSprite();
    const float spritePixelsPerUnit = s ? s->get_pixelsPerUnit() : 100.0f;
    const Ref<Canvas> c = get_canvas();
    const float referencePixelsPerUnit = c ? c->get_referencePixelsPerUnit() : 100.0f;
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

Ref<Material> Image::defaultETC1GraphicMaterial()
{
    static Ref<Material>* const s_ETC1DefaultUI = new Ref<Material>();
    // Fetched on first use and kept for all images; an empty result is asked for again on the next
    // call.
    if (!*s_ETC1DefaultUI)
        *s_ETC1DefaultUI = Canvas::GetETC1SupportedCanvasMaterial();
    return *s_ETC1DefaultUI;
}

Ref<Texture> Image::get_mainTexture() const
{
    const Ref<Sprite> s = activeSprite();
    if (!s)
    {
        // Without a sprite, a texture set on the material is used, and plain white after that.
        const Ref<Material> m = get_material();
        if (m && m->get_mainTexture())
            return m->get_mainTexture();
        return whiteTexture();
    }
    return s->get_texture();
}

Ref<Material> Image::get_material() const
{
    // A material assigned by the user wins over the choice by sprite. Otherwise a sprite whose
    // alpha sits in a separate texture needs the material that can read it.
    if (m_Material)
        return m_Material;
    const Ref<Sprite> s = activeSprite();
    if (s && s->get_associatedAlphaSplitTexture())
        return defaultETC1GraphicMaterial();
    return get_defaultMaterial();
}

void Image::UpdateMaterial()
{
    // The base runs first to set up the renderer's material and texture; the alpha texture is an
    // addition to that.
    Graphic::UpdateMaterial();
    const Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!renderer)
        return;
    const Ref<Sprite> s = activeSprite();
    if (!s)
    {
        // Without a sprite, no alpha texture left from an earlier one may stay on the renderer.
        renderer->SetAlphaTexture(nullptr);
        return;
    }
    if (const Ref<Texture2D> alphaTex = s->get_associatedAlphaSplitTexture())
        renderer->SetAlphaTexture(alphaTex);
}

void Image::SetNativeSize()
{
    const Ref<Sprite> s = activeSprite();
    if (!s)
        return;
    const float w = s->get_rect().width / pixelsPerUnit();
    const float h = s->get_rect().height / pixelsPerUnit();
    const Ref<RectTransform> rt = get_rectTransform();
    // Brings the anchors together first, so that sizeDelta is the size itself and not a difference
    // from the span between the anchors.
    rt->set_anchorMax(rt->get_anchorMin());
    rt->set_sizeDelta(Vector2(w, h));
    SetAllDirty();
}

float Image::get_preferredWidth() const
{
    const Ref<Sprite> s = activeSprite();
    if (!s)
        return 0.0f;
    // Sliced and tiled images can shrink or repeat their middle, so they ask for the sprite's
    // minimum size and not its full one. The height follows the same rule.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return Sprites::DataUtility::GetMinSize(s).x / pixelsPerUnit();
    return s->get_rect().width / pixelsPerUnit();
}

float Image::get_preferredHeight() const
{
    const Ref<Sprite> s = activeSprite();
    if (!s)
        return 0.0f;
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return Sprites::DataUtility::GetMinSize(s).y / pixelsPerUnit();
    return s->get_rect().height / pixelsPerUnit();
}

// Loaded values bypass the setters, so they are brought into range here. Straight fills accept
// origins 0 and 1 and the others 0 to 3, so a horizontal fill saved with origin 2 falls back to 0.
void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    else if ((m_FillMethod == ImageFillMethod::Horizontal || m_FillMethod == ImageFillMethod::Vertical) && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp01(m_FillAmount);
}

void Image::OnPopulateMesh(VertexHelper& toFill)
{
    // The base draws the plain rectangle. The generators below can then count on having a sprite.
    if (!activeSprite())
    {
        Graphic::OnPopulateMesh(toFill);
        return;
    }
    switch (m_Type)
    {
    case ImageType::Simple: GenerateSimpleSprite(toFill, m_PreserveAspect); break;
    case ImageType::Sliced: GenerateSlicedSprite(toFill); break;
    case ImageType::Tiled: GenerateTiledSprite(toFill); break;
    case ImageType::Filled: GenerateFilledSprite(toFill, m_PreserveAspect); break;
    default:
        // An unknown type set at run time draws nothing rather than a stale mesh.
        toFill.Clear();
        break;
    }
}

// Returns the drawn area as left, bottom, right, top. The sprite's transparent padding is
// expressed as fractions of its size, so it scales with the rectangle: a left padding of 10 on a
// sprite 100 wide, drawn 300 wide, insets the left edge by 30.
Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect) const
{
    const Ref<Sprite> s = activeSprite();
    const Vector4 padding = s ? Sprites::DataUtility::GetPadding(s) : Vector4(0, 0, 0, 0);
    const Vector2 size = s ? Vector2(s->get_rect().width, s->get_rect().height) : Vector2(0, 0);
    Rect r = GetPixelAdjustedRect();
    const float spriteW = RoundHalfEven(size.x);
    const float spriteH = RoundHalfEven(size.y);
    const Vector4 v(padding.x / spriteW, padding.y / spriteH, (spriteW - padding.z) / spriteW, (spriteH - padding.w) / spriteH);
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0.0f)
    {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // The sprite is wider in shape than the rectangle, so the width is kept and the height
        // reduced, with the spare height split by the pivot. A 100 by 50 sprite in a 100 by 100
        // rectangle becomes 50 high, and with pivot 0.5 it moves up by 25.
        if (spriteRatio > rectRatio)
        {
            const float oldHeight = r.height;
            r.height = r.width * (1.0f / spriteRatio);
            r.y += (oldHeight - r.height) * pivot.y;
        }
        else
        {
            const float oldWidth = r.width;
            r.width = r.height * spriteRatio;
            r.x += (oldWidth - r.width) * pivot.x;
        }
    }
    return Vector4(r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w);
}

void Image::GenerateSimpleSprite(VertexHelper& vh, bool lPreserveAspect)
{
    const Vector4 v = GetDrawingDimensions(lPreserveAspect);
    const Ref<Sprite> s = activeSprite();
    const Vector4 uv = s ? Sprites::DataUtility::GetOuterUV(s) : Vector4(0, 0, 0, 0);
    const Color32 color32 = Color32::FromColor(get_color());
    vh.Clear();
    vh.AddVert(Vector3(v.x, v.y, 0.0f), color32, Vector2(uv.x, uv.y));
    vh.AddVert(Vector3(v.x, v.w, 0.0f), color32, Vector2(uv.x, uv.w));
    vh.AddVert(Vector3(v.z, v.w, 0.0f), color32, Vector2(uv.z, uv.w));
    vh.AddVert(Vector3(v.z, v.y, 0.0f), color32, Vector2(uv.z, uv.y));
    // Fixed indices work because the helper was cleared just above, so this quad starts at vertex
    // 0.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

// Shrinks opposite borders in proportion when they do not fit, so that they meet instead of
// crossing. Borders of 30 and 30 in a width of 40 are scaled by 40 / 60 to 20 and 20. Index axis
// is the left or bottom border, and axis + 2 the one opposite.
Vector4 Image::GetAdjustedBorders(Vector4 border, Rect rect)
{
    float b[4] = {border.x, border.y, border.z, border.w};
    const float size[2] = {rect.width, rect.height};
    for (int32_t axis = 0; axis <= 1; ++axis)
    {
        const float combined = b[axis] + b[axis + 2];
        // The nonzero test avoids a division by zero when a rectangle has a negative size and the
        // sprite has no border on that axis.
        if (size[axis] < combined && combined != 0.0f)
        {
            const float borderScaleRatio = size[axis] / combined;
            b[axis] *= borderScaleRatio;
            b[axis + 2] *= borderScaleRatio;
        }
    }
    return Vector4(b[0], b[1], b[2], b[3]);
}

void Image::GenerateSlicedSprite(VertexHelper& toFill)
{
    // With no border there is nothing to slice, so the sprite is stretched, without keeping its
    // aspect.
    if (!hasBorder())
    {
        GenerateSimpleSprite(toFill, false);
        return;
    }
    const Ref<Sprite> s = activeSprite();
    const Vector4 outer = Sprites::DataUtility::GetOuterUV(s);
    const Vector4 inner = Sprites::DataUtility::GetInnerUV(s);
    Vector4 padding = Sprites::DataUtility::GetPadding(s);
    Vector4 border = s->get_border();
    const Rect rect = GetPixelAdjustedRect();
    const float ppu = pixelsPerUnit();
    border = GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);
    padding = Vector4(padding.x / ppu, padding.y / ppu, padding.z / ppu, padding.w / ppu);

    // Four grid lines per axis: outer edge, inner edge, inner edge, outer edge. For a width of
    // 100, borders of 10 and no padding, the x lines are 0, 10, 90 and 100. The array holds x and
    // y lines side by side, so entry 1 is no single corner of the drawing.
    s_VertScratch[0] = Vector2(padding.x, padding.y);
    s_VertScratch[3] = Vector2(rect.width - padding.z, rect.height - padding.w);
    s_VertScratch[1] = Vector2(border.x, border.y);
    s_VertScratch[2] = Vector2(rect.width - border.z, rect.height - border.w);
    // The lines were measured from the rectangle's own corner; this moves them into the local
    // space of the graphic.
    for (Vector2& p : s_VertScratch)
    {
        p.x += rect.x;
        p.y += rect.y;
    }
    s_UVScratch[0] = Vector2(outer.x, outer.y);
    s_UVScratch[1] = Vector2(inner.x, inner.y);
    s_UVScratch[2] = Vector2(inner.z, inner.w);
    s_UVScratch[3] = Vector2(outer.z, outer.w);

    const Color32 color32 = Color32::FromColor(get_color());
    toFill.Clear();
    for (int32_t x = 0; x < 3; ++x)
    {
        const int32_t x2 = x + 1;
        for (int32_t y = 0; y < 3; ++y)
        {
            // Column 1, row 1 is the middle cell. Leaving it out draws a frame of eight quads.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            const int32_t y2 = y + 1;
            AddImageQuad(toFill, Vector2(s_VertScratch[x].x, s_VertScratch[y].y), Vector2(s_VertScratch[x2].x, s_VertScratch[y2].y), color32,
                         Vector2(s_UVScratch[x].x, s_UVScratch[y].y), Vector2(s_UVScratch[x2].x, s_UVScratch[y2].y));
        }
    }
}

void Image::GenerateTiledSprite(VertexHelper& toFill)
{
    Vector4 outer(0, 0, 0, 0), inner(0, 0, 0, 0), border(0, 0, 0, 0);
    Vector2 spriteSize(100.0f, 100.0f);
    const Ref<Sprite> s = activeSprite();
    if (s)
    {
        outer = Sprites::DataUtility::GetOuterUV(s);
        inner = Sprites::DataUtility::GetInnerUV(s);
        border = s->get_border();
        spriteSize = Vector2(s->get_rect().width, s->get_rect().height);
    }
    const Rect rect = GetPixelAdjustedRect();
    const float ppu = pixelsPerUnit();
    // The repeating part is the sprite without its borders: 64 pixels with borders of 8 and 8 at
    // scale 1 give tiles 48 wide. This uses the borders as stored, before they are shrunk to fit,
    // so a small rectangle does not alter the tile size.
    float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
    float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
    border = GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);
    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const Color32 color32 = Color32::FromColor(get_color());

    const float xMin = border.x;
    const float xMax = rect.width - border.z;
    const float yMin = border.y;
    const float yMax = rect.height - border.w;
    toFill.Clear();
    // A sprite made up wholly of borders has no middle to repeat, so a single tile spans the gap.
    if (tileWidth <= 0.0f)
        tileWidth = xMax - xMin;
    if (tileHeight <= 0.0f)
        tileHeight = yMax - yMin;
    const Vector2 offset(rect.x, rect.y);
    // A mesh at the vertex limit is refused whole, so tiles stop at the last quad below it
    // and the image draws what fits rather than nothing.
    constexpr int32_t kMostDrawn = (VertexHelper::kMaxVertices - 1) / 4 * 4;
    bool cut = false;
    auto quad = [&](float x1, float y1, float x2, float y2, Vector2 a, Vector2 b) {
        // Checked for room before adding, so the helper never goes past kMostDrawn. The division
        // there rounds down to whole quads: a limit of 100 would give 99 / 4 * 4 = 96 vertices.
        if (toFill.currentVertCount() + 4 > kMostDrawn)
        {
            cut = true;
            return;
        }
        AddImageQuad(toFill, Vector2(x1 + offset.x, y1 + offset.y), Vector2(x2 + offset.x, y2 + offset.y), color32, a, b);
    };
    auto reportCut = [&](bool happened) {
        if (happened && !m_WarnedTileCut)
            Debug::LogWarning("Tiled image needs more than " + std::to_string(kMostDrawn / 4) + " quads; only those that fit one mesh are drawn.",
                              RefTo(this));
        // Remembers the last outcome, so a rebuild that is cut again stays silent, and the warning
        // can return only after a mesh that fitted.
        m_WarnedTileCut = happened;
    };
    // A tile too small to move the running coordinate ends the loops, and so does the cut.
    auto advances = [](float from, float step) { return from + step > from; };

    if (m_FillCenter)
    {
        Vector2 clipped = uvMax;
        for (float y1 = yMin; y1 < yMax && advances(y1, tileHeight); y1 += tileHeight)
        {
            float y2 = y1 + tileHeight;
            if (y2 > yMax)
            {
                // The last row is cropped, not squeezed: with tiles 30 high, y1 = 90 and yMax =
                // 100, it uses 10 / 30 of the tile's texture height. y2 must still hold the uncut
                // edge here, so it is lowered afterwards.
                clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            // The previous row may have ended in a cropped tile, so each row starts again from the
            // full width.
            clipped.x = uvMax.x;
            for (float x1 = xMin; x1 < xMax && advances(x1, tileWidth); x1 += tileWidth)
            {
                float x2 = x1 + tileWidth;
                if (x2 > xMax)
                {
                    clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                    x2 = xMax;
                }
                quad(x1, y1, x2, y2, uvMin, clipped);
                if (cut)
                    return reportCut(true);
            }
        }
    }
    // The frame comes after the centre, so when vertices run short the centre tiles take them
    // first.
    if (hasBorder())
    {
        Vector2 clipped = uvMax;
        for (float y1 = yMin; y1 < yMax && advances(y1, tileHeight); y1 += tileHeight)
        {
            float y2 = y1 + tileHeight;
            if (y2 > yMax)
            {
                clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            // The side borders repeat upwards with the tiles while keeping their own width, taking
            // their texture from between the outer and inner edges.
            quad(0, y1, xMin, y2, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clipped.y));
            quad(xMax, y1, rect.width, y2, Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clipped.y));
            if (cut)
                return reportCut(true);
        }
        // Resets the crop left by the loop above before the bottom and top borders are repeated
        // sideways.
        clipped = uvMax;
        for (float x1 = xMin; x1 < xMax && advances(x1, tileWidth); x1 += tileWidth)
        {
            float x2 = x1 + tileWidth;
            if (x2 > xMax)
            {
                clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                x2 = xMax;
            }
            quad(x1, 0, x2, yMin, Vector2(uvMin.x, outer.y), Vector2(clipped.x, uvMin.y));
            quad(x1, yMax, x2, rect.height, Vector2(uvMin.x, uvMax.y), Vector2(clipped.x, outer.w));
            if (cut)
                return reportCut(true);
        }
        // Corners are drawn once each and do not repeat.
        quad(0, 0, xMin, yMin, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
        quad(xMax, 0, rect.width, yMin, Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
        quad(0, yMax, xMin, rect.height, Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
        quad(xMax, yMax, rect.width, rect.height, Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
    }
    reportCut(cut);
}

void Image::GenerateFilledSprite(VertexHelper& toFill, bool preserveAspect)
{
    // Cleared before the early return, so that an empty fill leaves an empty mesh and not the
    // previous one.
    toFill.Clear();
    if (m_FillAmount < 0.001f)
        return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    const Ref<Sprite> s = activeSprite();
    const Vector4 outer = s ? Sprites::DataUtility::GetOuterUV(s) : Vector4(0, 0, 0, 0);
    float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

    // Straight fills move one edge of the area and of the texture by the same share. From 0 to 100
    // with an amount of 0.3, origin 1 moves the left edge to 70 and the texture's left edge to 70
    // percent, so the right end shows unsqueezed.
    if (m_FillMethod == ImageFillMethod::Horizontal || m_FillMethod == ImageFillMethod::Vertical)
    {
        if (m_FillMethod == ImageFillMethod::Horizontal)
        {
            const float fill = (tx1 - tx0) * m_FillAmount;
            if (m_FillOrigin == 1)
            {
                v.x = v.z - (v.z - v.x) * m_FillAmount;
                tx0 = tx1 - fill;
            }
            else
            {
                v.z = v.x + (v.z - v.x) * m_FillAmount;
                tx1 = tx0 + fill;
            }
        }
        else
        {
            const float fill = (ty1 - ty0) * m_FillAmount;
            if (m_FillOrigin == 1)
            {
                v.y = v.w - (v.w - v.y) * m_FillAmount;
                ty0 = ty1 - fill;
            }
            else
            {
                v.w = v.y + (v.w - v.y) * m_FillAmount;
                ty1 = ty0 + fill;
            }
        }
    }
    s_Xy[0] = Vector3(v.x, v.y, 0);
    s_Xy[1] = Vector3(v.x, v.w, 0);
    s_Xy[2] = Vector3(v.z, v.w, 0);
    s_Xy[3] = Vector3(v.z, v.y, 0);
    s_Uv[0] = Vector3(tx0, ty0, 0);
    s_Uv[1] = Vector3(tx0, ty1, 0);
    s_Uv[2] = Vector3(tx1, ty1, 0);
    s_Uv[3] = Vector3(tx1, ty0, 0);
    const Color32 color32 = Color32::FromColor(get_color());

    // A full fill needs no cutting whatever the method, and a straight fill is already cut, so one
    // quad is enough.
    if (m_FillAmount >= 1.0f || m_FillMethod == ImageFillMethod::Horizontal || m_FillMethod == ImageFillMethod::Vertical)
    {
        AddImageQuad(toFill, s_Xy, color32, s_Uv);
        return;
    }
    // Sets the scratch quad to a part of the drawn area, given as fractions. It starts from v and
    // the texture bounds each time, because the radial cut overwrites the scratch corners and a
    // later part must not inherit that.
    auto setCorners = [&](float fx0, float fx1, float fy0, float fy1) {
        s_Xy[0].x = Lerp01(v.x, v.z, fx0);
        s_Xy[1].x = s_Xy[0].x;
        s_Xy[2].x = Lerp01(v.x, v.z, fx1);
        s_Xy[3].x = s_Xy[2].x;
        s_Xy[0].y = Lerp01(v.y, v.w, fy0);
        s_Xy[1].y = Lerp01(v.y, v.w, fy1);
        s_Xy[2].y = s_Xy[1].y;
        s_Xy[3].y = s_Xy[0].y;
        s_Uv[0].x = Lerp01(tx0, tx1, fx0);
        s_Uv[1].x = s_Uv[0].x;
        s_Uv[2].x = Lerp01(tx0, tx1, fx1);
        s_Uv[3].x = s_Uv[2].x;
        s_Uv[0].y = Lerp01(ty0, ty1, fy0);
        s_Uv[1].y = Lerp01(ty0, ty1, fy1);
        s_Uv[2].y = s_Uv[1].y;
        s_Uv[3].y = s_Uv[0].y;
    };
    // One quarter turn around a corner of the whole area; the origin is used directly as the
    // corner index, so 0 is bottom-left.
    if (m_FillMethod == ImageFillMethod::Radial90)
    {
        if (RadialCut(s_Xy, s_Uv, m_FillAmount, m_FillClockwise, m_FillOrigin))
            AddImageQuad(toFill, s_Xy, color32, s_Uv);
    }
    else if (m_FillMethod == ImageFillMethod::Radial180)
    {
        // Two halves, each cut around the middle of one edge. For origin 0, side 0 is the left
        // half and pivots on its corner 3, and side 1 is the right half and pivots on its corner
        // 0, both being the bottom centre.
        for (int32_t side = 0; side < 2; ++side)
        {
            float fx0, fx1, fy0, fy1;
            // For origins 2 and 3 the halves trade places, so that side 0 is still the first to
            // fill clockwise.
            const int32_t even = m_FillOrigin > 1 ? 1 : 0;
            if (m_FillOrigin == 0 || m_FillOrigin == 2)
            {
                fy0 = 0.0f;
                fy1 = 1.0f;
                if (side == even)
                {
                    fx0 = 0.0f;
                    fx1 = 0.5f;
                }
                else
                {
                    fx0 = 0.5f;
                    fx1 = 1.0f;
                }
            }
            else
            {
                fx0 = 0.0f;
                fx1 = 1.0f;
                if (side == even)
                {
                    fy0 = 0.5f;
                    fy1 = 1.0f;
                }
                else
                {
                    fy0 = 0.0f;
                    fy1 = 0.5f;
                }
            }
            setCorners(fx0, fx1, fy0, fy1);
            // Each half takes its part of a doubled amount: clockwise at 0.75 gives 1.5 for side
            // 0, clamped to full, and 0.5 for side 1. Counter-clockwise the order of the sides is
            // reversed.
            const float val = m_FillClockwise ? m_FillAmount * 2.0f - static_cast<float>(side) : m_FillAmount * 2.0f - static_cast<float>(1 - side);
            if (RadialCut(s_Xy, s_Uv, Mathf::Clamp01(val), m_FillClockwise, (side + m_FillOrigin + 3) % 4))
                AddImageQuad(toFill, s_Xy, color32, s_Uv);
        }
    }
    else if (m_FillMethod == ImageFillMethod::Radial360)
    {
        // Four quarters, numbered from bottom-left through top-left and top-right to bottom-right.
        // Each is cut around the corner opposite its own, (corner + 2) % 4, which is the centre of
        // the image.
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = (corner == 0 || corner == 3) ? 0.0f : 0.5f;
            const float fy1 = (corner == 0 || corner == 3) ? 0.5f : 1.0f;
            setCorners(fx0, fx1, fy0, fy1);
            // The quarter's place in the filling order. The double remainder keeps it in 0 to 3
            // for a negative origin: corner 0 with origin -1 gives 3.
            const int32_t k = ((corner + m_FillOrigin) % 4 + 4) % 4;
            // Clockwise at 0.6 the scaled amount is 2.4, so places 0 and 1 are full, place 2 gets
            // 0.4, and place 3 falls below zero and is not drawn.
            const float val = m_FillClockwise ? m_FillAmount * 4.0f - static_cast<float>(k) : m_FillAmount * 4.0f - static_cast<float>(3 - k);
            if (RadialCut(s_Xy, s_Uv, Mathf::Clamp01(val), m_FillClockwise, (corner + 2) % 4))
                AddImageQuad(toFill, s_Xy, color32, s_Uv);
        }
    }
}

// Turns a point measured from the rectangle's lower left corner into a sprite pixel position,
// undoing the layout of the mesh. The caller must have checked that there is a sprite. The
// examples below use a sprite 64 wide with borders of 16, drawn 200 wide at scale 1.
Vector2 Image::MapCoordinate(Vector2 local, Rect rect) const
{
    const Ref<Sprite> s = activeSprite();
    const Rect spriteRect = s->get_rect();
    if (m_Type == ImageType::Simple || m_Type == ImageType::Filled)
        return Vector2(local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height);
    const Vector4 border = s->get_border();
    const float ppu = pixelsPerUnit();
    const Vector4 adjusted = GetAdjustedBorders(Vector4(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), rect);
    const float b[4] = {border.x, border.y, border.z, border.w};
    const float a[4] = {adjusted.x, adjusted.y, adjusted.z, adjusted.w};
    const float rectSize[2] = {rect.width, rect.height};
    const float spriteSize[2] = {spriteRect.width, spriteRect.height};
    float l[2] = {local.x, local.y};
    for (int32_t i = 0; i < 2; ++i)
    {
        // Inside the left or bottom border the position is kept as it is.
        if (l[i] <= a[i])
            continue;
        // Inside the right or top border the distance to the far edge is kept: 190 becomes 190 -
        // (200 - 64) = 54, still 10 from the end.
        if (rectSize[i] - l[i] <= a[i + 2])
        {
            l[i] -= rectSize[i] - spriteSize[i];
            continue;
        }
        if (m_Type == ImageType::Sliced)
        {
            // The middle is stretched, so its share is carried over: 100 lies halfway between 16
            // and 184, which gives 32 in the sprite.
            const float lerp = Mathf::InverseLerp(a[i], rectSize[i] - a[i + 2], l[i]);
            l[i] = Mathf::Lerp(b[i], spriteSize[i] - b[i + 2], lerp);
        }
        else
        {
            // The middle repeats, so whole tiles are taken off: 100 is 84 past the border, and
            // less two tiles of 32 that is 20, plus the border 36.
            const float length = spriteSize[i] - b[i] - b[i + 2];
            const float t = l[i] - a[i];
            l[i] = (t - std::floor(t / length) * length) + b[i];
        }
    }
    return Vector2(l[0], l[1]);
}

// Accepts a point when the sprite's alpha there reaches the threshold. The cases that need no
// texture are settled first, so a threshold of zero costs no pixel read.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, const Ref<Camera>& eventCamera)
{
    if (m_AlphaHitTestMinimumThreshold <= 0.0f)
        return true;
    // Alpha does not exceed 1 in ordinary textures, so such a threshold rejects every point
    // without looking.
    if (m_AlphaHitTestMinimumThreshold > 1.0f)
        return false;
    const Ref<Sprite> s = activeSprite();
    if (!s)
        return true;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, local))
        return false;
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The local point is measured from the pivot; this moves the origin to the lower left corner.
    // With pivot 0.5 and a width of 100, -20 becomes 30.
    local.x += pivot.x * rect.width;
    local.y += pivot.y * rect.height;
    local = MapCoordinate(local, rect);
    const Rect spriteRect = s->get_textureRect();
    const Vector2 normalized(local.x / spriteRect.width, local.y / spriteRect.height);
    const Ref<Texture2D> texture = s->get_texture();
    // A sprite may be one region of a larger texture. With a region starting at 128 and 64 wide,
    // local 32 lands on 160, and in a texture 512 wide that is 0.3125.
    const float x = Mathf::Lerp(spriteRect.x, spriteRect.x + spriteRect.width, normalized.x) / static_cast<float>(texture->get_width());
    const float y = Mathf::Lerp(spriteRect.y, spriteRect.y + spriteRect.height, normalized.y) / static_cast<float>(texture->get_height());
    try
    {
        return texture->GetPixelBilinear(x, y).a >= m_AlphaHitTestMinimumThreshold;
    }
    catch (const OrvanException& e)
    {
        Debug::LogError(std::string("Using alphaHitTestMinimumThreshold greater than 0 on Image whose sprite texture cannot be read. ") + e.what() +
                            " Also make sure to disable sprite packing for this sprite.",
                        RefTo<Object>(this));
        // When the pixels cannot be read the point is accepted, so the image goes on receiving
        // input over its whole rectangle.
        return true;
    }
}
} // namespace OrvanEngine::UI
