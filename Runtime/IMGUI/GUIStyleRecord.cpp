/*
 * Measures and paints a GUI style: its background, text and image. DrawForControl works out hover,
 * active and focus, Draw rounds the rectangle and picks a state, and DrawBackground and
 * DrawContent turn the result into quads that GUISubmitQuads sends through the device's dynamic
 * buffer. Measuring, cursor and drawing methods get their text mesh from the same Generator, so
 * they agree on font, size and wrapping. Quads are submitted only between BeginGUIRepaintDrawing
 * and EndGUIRepaintDrawing, which share the static repaint target.
 */
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/IMGUI/GUIDefaultResources.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMeshCache.h"


namespace
{
// Tried when a style's own font does not resolve; 0 means none is set.
InstanceID s_GUIStyleDefaultFont = 0;
GUIDrawObserver s_GUIDrawObserver = nullptr;

// What one repaint draws on: the screen's height (scissor rows count from the bottom).
struct GUIRepaintTarget
{
    // The matrices are the device's own, held from BeginGUIRepaintDrawing until
    // EndGUIRepaintDrawing puts them back.
    bool active = false;
    int width = 0, height = 0;
    Matrix4x4f projection, view, world;
};
GUIRepaintTarget s_GUIRepaintTarget;

// Clamps each channel to 0 to 1 and rounds to the nearest byte: 0.5 becomes 128, and 2.0 becomes
// 255.
ColorRGBA32 GUIColorTo32(const GUIColor& c)
{
    // A NaN channel (a script colour) is 0: it never reaches the integer cast.
    auto ch = [](float v) { return static_cast<uint8_t>((v >= 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// The draw clip in the vertices' space (the GUI's screen space, before the GUI
// matrix); false when nothing passes it. The clip materials cut at it per pixel.
struct GUIScreenClip
{
    // Edges, not sizes: x1 and y1 are the right and bottom.
    float x0, y0, x1, y1;
};

bool GUIClipOnScreen(const GUIDisplayState& s, GUIScreenClip& out)
{
    const GUIRect& c = s.clip.DrawClipRect();
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones.
    if (!(c.width > 0.0f) || !(c.height > 0.0f))
        return false;
    const Vector2f o = s.clip.LocalToScreenOffset();
    out.x0 = c.x + o.x;
    out.y0 = c.y + o.y;
    out.x1 = c.x + o.x + c.width;
    out.y1 = c.y + o.y + c.height;
    // The cut is made before the GUI matrix: only without one do the screen's edges bound it here.
    if (!s.clip.HasGUIMatrix())
    {
        out.x0 = std::max(0.0f, out.x0);
        out.y0 = std::max(0.0f, out.y0);
        out.x1 = std::min(float(s_GUIRepaintTarget.width), out.x1);
        out.y1 = std::min(float(s_GUIRepaintTarget.height), out.y1);
    }
    // Tested again after the bounding. On a screen 800 wide, a clip from 790 to 840 is cut to 790
    // to 800, while one starting at 810 ends up with x1 below x0 and draws nothing.
    return out.x1 > out.x0 && out.y1 > out.y0;
}

// Must match the memory layout of GUITextureVertex: three position floats at byte 0, the packed
// colour at 12, two texture coordinates at 16. A change to the vertex needs the same change here.
ChannelLayout GUIQuadVertexLayout()
{
    ChannelLayout l;
    l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    l.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    l.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
    return l;
}

// The one place where geometry goes to the device. Vertices are in GUI screen space before the GUI
// matrix, and tint is set for text only. Without a device, a pass context, a material, a texture
// or any geometry, nothing is drawn.
void GUISubmitQuads(const GUIDisplayState& s, const GUIScreenClip& clip, const GUITextureVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                    uint32_t indexCount, Texture* texture, Material* material, bool tint)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    PassRenderContext* context = GetGlobalPassContext();
    if (!device || !context || !material || !texture || vertexCount == 0 || indexCount == 0)
        return;
    DynamicVBO& vbo = device->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(GUITextureVertex), vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    // The chunk is filled and released before any pass draws from it; the same chunk then serves
    // all the material's passes.
    std::copy(vertices, vertices + vertexCount, static_cast<GUITextureVertex*>(chunk.vertexData));
    std::copy(indices, indices + indexCount, static_cast<uint16_t*>(chunk.indexData));
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    static const int32_t kColor = FastPropertyName::GetOrCreate("_Color");
    material->GetProperties();
    material->SetTexture(kMainTex, texture);
    // The quads already carry their final texture coordinates, so the material must not scale or
    // shift them.
    material->SetTextureScaleAndOffset(kMainTex, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    // Text has its colour in the vertices, so the material's own colour is set to white.
    if (tint)
        material->SetColor(kColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    VertexDeclaration* declaration = device->GetVertexDeclaration(GUIQuadVertexLayout());
    // The clip is taken in GUI space; the GUI matrix then moves what passed onto the screen.
    SetGUIClipTextureMatrix(GUIClipTextureMatrix(clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0));
    device->SetWorldMatrix(s.clip.HasGUIMatrix() ? s.clip.GUIMatrix() : Matrix4x4f::identity);
    // A pass for which SetPass returns no channel assignments is skipped.
    for (int p = 0; p < material->GetPassCount(); ++p)
        if (const ChannelAssignments* channels = material->SetPass(p, *context))
            vbo.DrawChunk(chunk, *channels, channels->channelMask, declaration);
}

// A texture over a screen rectangle, nine-sliced by the borders, cut to the display's draw clip.
void GUIDrawClippedTexture(const GUIDisplayState& s, const Rectf& screen, Texture* texture, const NativeRectOffset* borders, ColorRGBA32 colour)
{
    GUIScreenClip clip;
    if (!texture || !s_GUIRepaintTarget.active || !GUIClipOnScreen(s, clip))
        return;
    // With null borders the texture is drawn with the default GUITextureBorders.
    GUITextureBorders b;
    if (borders)
    {
        b.left = borders->left;
        b.right = borders->right;
        b.top = borders->top;
        b.bottom = borders->bottom;
    }
    // Room for the full nine-slice: a 4 by 4 grid of vertices, and nine cells of two triangles, 9
    // * 6 = 54 indices.
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    uint32_t vertexCount = 0, indexCount = 0;
    BuildGUITextureGeometry(screen, Rectf(0, 0, 1, 1), b, 1.0f, texture->GetGLWidth(), texture->GetGLHeight(), colour, vertices, indices, vertexCount,
                            indexCount);
    GUISubmitQuads(s, clip, vertices, vertexCount, indices, indexCount, texture, GetGUITextureClipMaterial(), false);
}

// Adds the clip stack's offset only. The GUI matrix is not applied here, because GUISubmitQuads
// sets it as the world matrix.
Rectf GUIScreenRect(const GUIDisplayState& s, const GUIRect& local)
{
    const Vector2f o = s.clip.LocalToScreenOffset();
    return Rectf(local.x + o.x, local.y + o.y, local.width, local.height);
}

// Rounds to the nearest whole number, halves upwards: 2.4 gives 2, 2.5 gives 3 and -2.5 gives -2.
float GUIFloor(float v) { return std::floor(v + 0.5f); }


// Moves the mesh to where its anchor falls in textRect, given in local coordinates, and draws it
// with the font's texture. The colours are those the mesh was generated with, so a new colour
// needs a new mesh from Generator.
void DrawGUIText(const GUIDisplayState& s, const TextRenderingPrivate::CachedTextMesh& record, TextRenderingPrivate::Font& font, const GUIRect& textRect)
{
    Texture* texture = font.GetTexturePointer();
    GUIScreenClip clip;
    if (!texture || record.positions.empty() || !s_GUIRepaintTarget.active || !GUIClipOnScreen(s, clip))
        return;
    TextRenderingPrivate::TextRectangle tr;
    const Rectf screen = GUIScreenRect(s, textRect);
    tr.x = screen.x;
    tr.y = screen.y;
    tr.width = screen.width;
    tr.height = screen.height;
    const Vector2f o = TextRenderingPrivate::GetTextAnchorOffset(record, tr);
    const size_t vertexCount = record.positions.size();
    // Indices are 16 bits wide, so a longer mesh cannot be addressed and is not drawn.
    if (vertexCount > 65535)
        return;
    std::vector<GUITextureVertex> v(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& p = record.positions[i];
        const ColorRGBA32& c = record.colors[i];
        // The colour is packed with red in the lowest byte and alpha in the highest.
        v[i] = GUITextureVertex{p.x + o.x, p.y + o.y, 0.0f,
                                static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.b) << 16) | (static_cast<uint32_t>(c.a) << 24),
                                record.uvs[i].x, record.uvs[i].y};
    }
    // The mesh may hold several triangle lists; they are joined into one draw, since they share
    // the vertices and the font texture.
    std::vector<uint16_t> indices;
    for (const auto& t : record.triangles)
        indices.insert(indices.end(), t.begin(), t.end());
    GUISubmitQuads(s, clip, v.data(), static_cast<uint32_t>(vertexCount), indices.data(), static_cast<uint32_t>(indices.size()), texture,
                   GetGUITextClipMaterial(), true);
}
} // namespace

void SetGUIStyleDefaultFont(InstanceID font) { s_GUIStyleDefaultFont = font; }
void SetGUIDrawObserver(GUIDrawObserver observer) { s_GUIDrawObserver = observer; }

// Null for 0, for an ID that resolves to no object and for an object that is not a texture, so
// callers need just one test before they draw or measure.
Texture* ResolveGUITexture(InstanceID id)
{
    if (id == 0)
        return nullptr;
    ::Object* o = ResolveInstanceID(id);
    return o && o->IsDerivedFrom(ClassID(Texture)) ? static_cast<Texture*>(o) : nullptr;
}

// Opens the bracket in which drawing reaches the device. Pairs must not nest: a second call before
// EndGUIRepaintDrawing would save the GUI's own matrices over the ones to be restored. Without a
// device the target is left inactive and the draw calls do nothing.
void BeginGUIRepaintDrawing()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!device)
        return;
    const RectInt vp = device->GetViewport();
    s_GUIRepaintTarget.active = true;
    s_GUIRepaintTarget.width = vp.width;
    s_GUIRepaintTarget.height = vp.height;
    s_GUIRepaintTarget.projection = device->GetProjectionMatrix();
    s_GUIRepaintTarget.view = device->GetViewMatrix();
    s_GUIRepaintTarget.world = device->GetWorldMatrix();
    EnsureGUIClipTexture();
    Matrix4x4f ortho;
    // Bottom is the height and top is 0, so y grows downwards from the upper left corner and one
    // unit is one viewport pixel.
    ortho.SetOrtho(0.0f, float(vp.width), float(vp.height), 0.0f, -1.0f, 100.0f);
    device->SetProjectionMatrix(ortho);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);
}

void EndGUIRepaintDrawing()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a matching BeginGUIRepaintDrawing there are no saved matrices, so the device is left
    // alone.
    if (!device || !s_GUIRepaintTarget.active)
        return;
    s_GUIRepaintTarget.active = false;
    device->SetProjectionMatrix(s_GUIRepaintTarget.projection);
    device->SetViewMatrix(s_GUIRepaintTarget.view);
    device->SetWorldMatrix(s_GUIRepaintTarget.world);
}

namespace
{
GUIFlatRectObserver s_GUIFlatRectObserver = nullptr;
}

void SetGUIFlatRectObserver(GUIFlatRectObserver observer) { s_GUIFlatRectObserver = observer; }

void DrawGUIFlatRect(const GUIDisplayState& s, const GUIRect& local, GUIColor colour)
{
    // Told the local rectangle before any clipping, and also when no repaint is active.
    if (s_GUIFlatRectObserver)
        s_GUIFlatRectObserver(local, colour);
    // A flat colour is the white texture tinted by its vertices, so it takes the same clipped path
    // as images.
    if (Texture2D* white = GetBuiltinWhiteTexture())
        GUIDrawClippedTexture(s, GUIScreenRect(s, local), white, nullptr, GUIColorTo32(colour));
}

// The first stamp is 1, so 0 is not handed out as one.
uint64_t NextGUIStyleStamp()
{
    static uint64_t s_Stamps = 0;
    return ++s_Stamps;
}

// ---- fonts and measuring

TextRenderingPrivate::Font* GUIStyleRecord::CurrentFont() const
{
    // Own font first, then the default; an ID that is 0, gone or not a font falls through to the
    // next, and the built-in font comes last.
    for (InstanceID id : {font, s_GUIStyleDefaultFont})
        if (id != 0)
            if (::Object* o = ResolveInstanceID(id); o && o->IsDerivedFrom(ClassID(Font)))
                return static_cast<TextRenderingPrivate::Font*>(o);
    return TextRenderingPrivate::GetBuiltinFont();
}

float GUIStyleRecord::GetLineHeight() const
{
    const TextRenderingPrivate::Font* f = CurrentFont();
    if (!f)
        return 0.0f;
    // Scales the font's spacing to the style's size, capped at 500: spacing 18 at font size 16
    // becomes 36 for a style of size 32. If either size is 0, the font's own spacing is used.
    if (fontSize != 0 && f->GetFontSize() != 0)
        return static_cast<float>(std::min(fontSize, 500)) * f->m_LineSpacing / static_cast<float>(f->GetFontSize());
    return f->m_LineSpacing;
}

// Adds up advances on a single line, without regard to wrapping or line breaks, and counts UTF-16
// units. With width 100, padding 10 on each side and advances of 9, eight characters take 72 of
// the 80 units of room and a ninth would need 81, so the answer is 8.
int32_t GUIStyleRecord::GetNumCharactersThatFitWithinWidth(const std::u16string& text, float width) const
{
    TextRenderingPrivate::Font* f = CurrentFont();
    if (!f)
        return 0;
    const NativeRectOffset& pad = Padding();
    const float room = width - static_cast<float>(pad.left) - static_cast<float>(pad.right);
    const int size = std::min(fontSize, 500);
    const uint32_t style = static_cast<uint32_t>(fontStyle);
    // A dynamic font knows the advances of the characters it has rasterised only.
    f->CacheFontForText(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), size, style, nullptr, 1.0f);
    float used = 0.0f;
    int32_t n = 0;
    for (char16_t c : text)
    {
        used += f->GetCharacterAdvance(c, size, style, 1.0f);
        if (!(used <= room))
            break;
        ++n;
    }
    return n;
}

// The rectangle less the padding. It is not clamped: width 10 with padding 8 on both sides gives
// -6, so users of the result have to cope with negative sizes.
GUIRect GUIStyleRecord::ContentRect(const GUIRect& p) const
{
    const NativeRectOffset& pad = Padding();
    return GUIRect{p.x + pad.left, p.y + pad.top, p.width - pad.left - pad.right, p.height - pad.top - pad.bottom};
}

// Forms the same product as DrawContent does for the normal state, so measuring asks Generator for
// the colour that drawing in that state will ask for.
GUIColor GUIStyleRecord::MeasureColour(const GUIDisplayState& s) const
{
    GUIColor c = s.color * s.contentColor * states[kStyleNormal].textColor;
    if (!s.enabled)
        c.a *= 0.5f;
    return c;
}

// Takes the outer rectangle and removes the padding itself, so callers must not pass a content
// rectangle. Returns null for image-only styles. The mesh comes from the text mesh cache; callers
// here read it at once and do not free it.
TextRenderingPrivate::CachedTextMesh* GUIStyleRecord::Generator(const GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, GUIColor colour) const
{
    if (imagePosition == kImageOnly)
        return nullptr;
    const GUIRect r = ContentRect(position);
    float wrap = 0.0f;
    if (wordWrap)
    {
        wrap = r.width;
        if (imagePosition == kImageLeft)
            if (Texture* image = ResolveGUITexture(content.image); image && image->GetDataWidth() > 0 && image->GetDataHeight() > 0)
            {
                const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
                // Leaves the text what the image does not use, with the image shrunk to fit but
                // not enlarged. A 64 by 64 image in a 200 by 32 content rectangle scales by 0.5 to
                // 32 wide, and the text wraps at 168.
                const float scale = std::clamp(std::min(r.width / iw, r.height / ih), 0.0f, 1.0f);
                wrap -= std::floor(iw * scale + 0.5f);
            }
        // A wrap of 0 is what unwrapped text passes, so a style that wraps keeps a tiny positive
        // width when no room is left.
        if (!(wrap > 0.0f))
            wrap = 0.0001f;
    }
    const std::u16string& text = content.text;
    const int size = std::min(fontSize, 500);
    return TextRenderingPrivate::GetTextMeshGenerator(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), CurrentFont(), alignment, 3,
                                                      richText, true, GUIColorTo32(colour), size, wrap, 16.0f, 1.0f, s.pixelsPerPoint,
                                                      static_cast<uint32_t>(fontStyle));
}

// Picks the look from the flags, but only among states whose background resolves to a texture.
// Later tests override earlier ones: focus beats hover, and active beats both. The state returned
// also supplies the text colour, so a style without a hover background keeps its normal text
// colour under the pointer.
const GUIStyleStateRecord& GUIStyleRecord::GetStyleStateFor(const GUIDisplayState& s, bool hover, bool active, bool on, bool focus) const
{
    auto usable = [&](int i) { return ResolveGUITexture(states[i].background) != nullptr; };
    // The on states repeat the order of the plain ones: base + 1 is hover, + 2 active, + 3 focus.
    const int base = on ? kStyleOnNormal : kStyleNormal;
    int candidate = -1;
    if (hover && usable(base + 1))
        candidate = base + 1;
    // Without a focus background, the hover one stands in, even when the pointer is elsewhere.
    if (focus)
    {
        if (usable(base + 3))
            candidate = base + 3;
        else if (usable(base + 1))
            candidate = base + 1;
    }
    // Active counts only together with hover.
    if (hover && active && usable(base + 2))
        candidate = base + 2;
    if (on)
    {
        // A disabled control shows no hover, active or focus look. If the on-normal background is
        // missing too, the plain normal state is returned.
        if (!s.enabled || candidate < 0 || !usable(candidate))
            candidate = kStyleOnNormal;
        return usable(candidate) ? states[candidate] : states[kStyleNormal];
    }
    if (!s.enabled || candidate < 0)
        candidate = kStyleNormal;
    return usable(candidate) ? states[candidate] : states[kStyleNormal];
}

Vector2f GUIStyleRecord::CalcSizeWithConstraints(const GUIDisplayState& s, const GUIContentRecord& content, Vector2f constraints) const
{
    // With both sizes fixed, the content need not be measured.
    if (fixedWidth != 0.0f && fixedHeight != 0.0f)
        return Vector2f(fixedWidth, fixedHeight);
    float tw = 0, th = 0, iw = 0, ih = 0;
    const bool showText = imagePosition != kImageOnly && !content.text.empty();
    if (showText)
        if (TextRenderingPrivate::CachedTextMesh* g = Generator(s, GUIRect{}, content, MeasureColour(s)))
        {
            tw = g->bounds.width;
            th = g->bounds.height;
        }
    Texture* image = imagePosition != kTextOnly ? ResolveGUITexture(content.image) : nullptr;
    if (image)
    {
        iw = float(image->GetDataWidth());
        ih = float(image->GetDataHeight());
    }
    // A constraint of 0 or less sets no limit on that axis. Limits are compared with the content
    // alone; padding is added at the end.
    const float cw = constraints.x, ch = constraints.y;
    // These two resize the image and keep its proportions; the guards avoid a division by zero.
    // Only the image shrinks to meet a constraint, not the text.
    auto fitHeight = [&](float h) {
        if (ih > 0)
        {
            iw = iw * h / ih;
            ih = h;
        }
    };
    auto fitWidth = [&](float w) {
        if (iw > 0)
        {
            ih = ih * w / iw;
            iw = w;
        }
    };
    float width = 0, height = 0;
    switch (imagePosition)
    {
    case kImageLeft:
        if (iw > 0)
        {
            // When both limits are broken, the tighter ratio decides. Text 40 wide, an image of
            // 100 by 50 and limits of 100 by 25 give 25 / 50 = 0.5 against 100 / 100 = 1, so the
            // image becomes 50 by 25 and the content 90 wide.
            const bool tall = ch > 0 && ih > ch, wide = cw > 0 && tw + iw > cw;
            if (tall && wide)
                (ch / ih < cw / iw) ? fitHeight(ch) : fitWidth(cw - tw);
            else if (tall)
                fitHeight(ch);
            else if (wide)
                fitWidth(cw - tw);
        }
        width = tw + iw;
        height = std::max(th, ih);
        break;
    case kImageAbove:
        if (ih > 0)
        {
            // Stacked, the text takes its share of the height, so the image is fitted to what
            // remains of ch but to the whole of cw.
            const bool tall = ch > 0 && th + ih > ch, wide = cw > 0 && iw > cw;
            if (tall && wide)
                (ch / ih < cw / iw) ? fitHeight(ch - th) : fitWidth(cw);
            else if (tall)
                fitHeight(ch - th);
            else if (wide)
                fitWidth(cw);
        }
        width = std::max(tw, iw);
        height = th + ih;
        break;
    case kImageOnly: width = iw; height = ih; break;
    case kTextOnly: width = tw; height = th; break;
    default: break;
    }
    // Empty content still takes up one line, so an empty field does not collapse to its padding.
    if (imagePosition != kImageOnly && !image && !showText)
        height = GetLineHeight();
    const NativeRectOffset& pad = Padding();
    // Each axis is fixed on its own, and a fixed size already includes the padding.
    return Vector2f(fixedWidth != 0.0f ? fixedWidth : width + pad.left + pad.right, fixedHeight != 0.0f ? fixedHeight : height + pad.top + pad.bottom);
}

float GUIStyleRecord::CalcHeight(const GUIDisplayState& s, const GUIContentRecord& content, float width) const
{
    if (fixedHeight != 0.0f)
        return fixedHeight;
    float th = 0, ih = 0;
    // The width decides where the text wraps. The height of 1000 matters only for an image on the
    // left, whose scale in Generator depends on it.
    if (imagePosition != kImageOnly && !content.text.empty())
        if (TextRenderingPrivate::CachedTextMesh* g = Generator(s, GUIRect{0, 0, width, 1000}, content, MeasureColour(s)))
            th = g->bounds.height;
    if (imagePosition != kTextOnly)
        if (Texture* image = ResolveGUITexture(content.image))
            ih = float(image->GetDataHeight());
    float h = 0;
    switch (imagePosition)
    {
    case kImageLeft: h = std::max(th, ih); break;
    case kImageAbove: h = th + ih; break;
    case kImageOnly: h = ih; break;
    case kTextOnly: h = th; break;
    default: break;
    }
    // With nothing to show, the height is one line, as in CalcSizeWithConstraints.
    if (content.text.empty() && ih == 0 && imagePosition != kImageOnly)
        h = GetLineHeight();
    return h + Padding().top + Padding().bottom;
}

void GUIStyleRecord::CalcMinMaxWidth(const GUIDisplayState& s, const GUIContentRecord& content, float& minWidth, float& maxWidth) const
{
    if (fixedWidth != 0.0f)
    {
        minWidth = maxWidth = fixedWidth;
        return;
    }
    float mx = 0;
    if (imagePosition != kImageOnly && !content.text.empty())
    {
        // Measures on a copy with wrapping off, because the maximum is the width the text takes
        // when it is not wrapped, and this style must stay unchanged.
        GUIStyleRecord unwrapped = *this;
        unwrapped.wordWrap = false;
        if (TextRenderingPrivate::CachedTextMesh* g = unwrapped.Generator(s, GUIRect{}, content, GUIColor()))
            mx = g->bounds.width;
    }
    // Wrapping text can shrink to 32 or to its own width if that is less; other text has one
    // width. Wrapped text 120 wide beside an image 16 wide gives 48 and 136 before padding.
    float mn = wordWrap ? std::min(mx, 32.0f) : mx;
    if (Texture* image = imagePosition != kTextOnly ? ResolveGUITexture(content.image) : nullptr)
    {
        const float iw = float(image->GetDataWidth());
        switch (imagePosition)
        {
        case kImageOnly: mn = mx = iw; break;
        case kImageAbove: mn = std::max(mn, iw); mx = std::max(mx, iw); break;
        case kImageLeft: mn += iw; mx += iw; break;
        default: break;
        }
    }
    minWidth = mn + Padding().left + Padding().right;
    maxWidth = mx + Padding().left + Padding().right;
}

// The result includes contentOffset and clipOffset. The drawing methods below take clipOffset off
// again before they place a rectangle, so keep the two in step.
Vector2f GUIStyleRecord::GetCursorPixelPosition(const GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, int32_t index) const
{
    TextRenderingPrivate::CachedTextMesh* g = Generator(s, position, content, MeasureColour(s));
    if (!g)
        return Vector2f(0, 0);
    const GUIRect r = ContentRect(position);
    TextRenderingPrivate::TextRectangle tr{r.x, r.y, r.width, r.height};
    const Vector2f p = TextRenderingPrivate::GetCursorPosition(*g, tr, index);
    return Vector2f(p.x + contentOffset.x + clipOffset.x, p.y + contentOffset.y + clipOffset.y);
}

int32_t GUIStyleRecord::GetCursorStringIndex(const GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, Vector2f point) const
{
    TextRenderingPrivate::CachedTextMesh* g = Generator(s, position, content, MeasureColour(s));
    if (!g)
        return 0;
    const GUIRect r = ContentRect(position);
    TextRenderingPrivate::TextRectangle tr{r.x, r.y, r.width, r.height};
    // Takes off the two offsets that GetCursorPixelPosition adds, so the point is looked up in the
    // mesh's own space.
    return TextRenderingPrivate::GetCursorIndexAtPosition(*g, tr, Vector2f(point.x - contentOffset.x - clipOffset.x, point.y - contentOffset.y - clipOffset.y));
}

// ---- drawing

void GUIStyleRecord::DrawBackground(GUIDisplayState& s, const GUIRect& r, const GUIStyleStateRecord& state) const
{
    // Done before the early return, so content and selection drawn afterwards find the whole
    // visible rectangle as draw clip even when the style has no background.
    s.clip.SetDrawClipRect(s.clip.VisibleRect());
    Texture* texture = ResolveGUITexture(state.background);
    if (!texture || !s_GUIRepaintTarget.active)
        return;
    GUIColor c = s.color * s.backgroundColor;
    if (!s.enabled)
        c.a *= 0.5f;
    const NativeRectOffset& o = offsets[kStyleOverflow];
    const NativeRectOffset& b = offsets[kStyleBorder];
    // Overflow paints beyond the control without changing its layout: an overflow of 2 on each
    // side turns 10, 10, 100, 20 into 8, 8, 104, 24.
    const GUIRect grown{r.x - o.left, r.y - o.top, r.width + o.left + o.right, r.height + o.top + o.bottom};
    GUIDrawClippedTexture(s, GUIScreenRect(s, grown), texture, &b, GUIColorTo32(c));
}

// Sizes the text and image, places the pair as one block by the alignment, then draws the text
// before the image. The image is tinted by colour, the text by that times the state's text colour.
void GUIStyleRecord::DrawContent(GUIDisplayState& s, const GUIRect& r, const GUIContentRecord& content, const GUIStyleStateRecord& state) const
{
    GUIColor colour = s.color * s.contentColor;
    GUIColor textColour = state.textColor * colour;
    if (!s.enabled)
    {
        colour.a *= 0.5f;
        textColour.a *= 0.5f;
    }
    const GUIRect cr = ContentRect(r);
    const bool showText = imagePosition != kImageOnly && !content.text.empty();
    // Given r and not cr, since Generator removes the padding itself.
    TextRenderingPrivate::CachedTextMesh* g = showText ? Generator(s, r, content, textColour) : nullptr;
    float tw = g ? g->bounds.width : 0, th = g ? g->bounds.height : 0;
    Texture* image = imagePosition != kTextOnly ? ResolveGUITexture(content.image) : nullptr;
    float iw = image ? float(image->GetDataWidth()) : 0, ih = image ? float(image->GetDataHeight()) : 0;
    // Where image and text go.
    float totalW = 0, totalH = 0;
    auto scaleImage = [&](float sc) {
        iw = std::floor(iw * sc + 0.5f);
        ih = std::floor(ih * sc + 0.5f);
    };
    switch (imagePosition)
    {
    case kImageLeft:
        if (iw > 0)
            scaleImage(std::clamp(std::min((cr.width - tw) / iw, cr.height / ih), 0.0f, 1.0f));
        totalW = iw + tw;
        totalH = std::max(ih, th);
        break;
    case kImageAbove:
        if (iw > 0)
            scaleImage(std::clamp(std::min((cr.height - th) / ih, cr.width / iw), 0.0f, 1.0f));
        totalW = std::max(iw, tw);
        totalH = ih + th;
        break;
    case kImageOnly:
        if (iw > 0)
            scaleImage(std::min({cr.width / iw, cr.height / ih, 1.0f}));
        totalW = iw;
        totalH = ih;
        break;
    case kTextOnly: totalW = tw; totalH = th; break;
    default: break;
    }
    // Alignment counts row by row over three columns: 5 is column 2 and row 1, so h is 1 and v is
    // 0.5, meaning right and middle. A value outside 0 to 8 falls back to the upper left.
    const float h = alignment >= 0 && alignment <= 8 ? (alignment % 3) * 0.5f : 0.0f;
    const float v = alignment >= 0 && alignment <= 8 ? (alignment / 3) * 0.5f : 0.0f;
    // Rounded so that the block starts on a whole unit: 41 wide centred in 100 starts at 29.5,
    // which becomes 30.
    const float x = std::floor(contentOffset.x + cr.x + h * (cr.width - totalW) + 0.5f);
    const float y = std::floor(contentOffset.y + cr.y + v * (cr.height - totalH) + 0.5f);
    GUIRect imageRect{}, textRect{};
    switch (imagePosition)
    {
    case kImageLeft:
        if (iw > 0)
            imageRect = GUIRect{x, y + (totalH - ih) * 0.5f, iw, ih};
        // The text stands one unit to the right of the image, if there is one. The smaller of the
        // two is centred on the height of the block.
        textRect = GUIRect{iw > 0 ? x + iw + 1 : x, y + (totalH - th) * 0.5f, tw, th};
        break;
    case kImageAbove:
        imageRect = GUIRect{std::floor(x + (totalW - iw) * 0.5f + 0.5f), y, iw, ih};
        textRect = GUIRect{std::floor(x + (totalW - tw) * 0.5f + 0.5f), y + ih, tw, th};
        break;
    case kImageOnly: imageRect = GUIRect{std::floor(x + (totalW - iw) * 0.5f + 0.5f), y, iw, ih}; break;
    case kTextOnly: textRect = GUIRect{x, y, tw, th}; break;
    default: break;
    }
    bool clipped = false;
    // The draw clip is narrowed only if the style clips and the content is too big. The cut is
    // where the content rectangle and the visible rectangle overlap; with no overlap nothing is
    // drawn.
    if (clipping != 0 && (cr.width < totalW || cr.height < totalH))
    {
        const GUIRect& vis = s.clip.VisibleRect();
        const float x0 = std::max(cr.x + contentOffset.x + clipOffset.x, vis.x), y0 = std::max(cr.y + contentOffset.y + clipOffset.y, vis.y);
        const float x1 = std::min(cr.x + contentOffset.x + clipOffset.x + cr.width, vis.XMax());
        const float y1 = std::min(cr.y + contentOffset.y + clipOffset.y + cr.height, vis.YMax());
        const GUIRect cut{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        if (cut.width <= 0 || cut.height <= 0)
            return;
        s.clip.SetDrawClipRect(cut);
        clipped = true;
    }
    else
        s.clip.SetDrawClipRect(s.clip.VisibleRect());
    if (s_GUIRepaintTarget.active)
    {
        if (g && textRect.width != 0)
            if (TextRenderingPrivate::Font* f = CurrentFont())
                DrawGUIText(s, *g, *f, GUIRect{textRect.x, textRect.y, textRect.width, textRect.height});
        if (image && imageRect.width != 0)
            GUIDrawClippedTexture(s, GUIScreenRect(s, imageRect), image, nullptr, GUIColorTo32(colour));
    }
    // Puts the wider clip back, so the cut does not carry over to what is drawn next.
    if (clipped)
        s.clip.SetDrawClipRect(s.clip.VisibleRect());
}

void GUIStyleRecord::Draw(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, bool hover, bool active, bool on, bool focus) const
{
    const float w = fixedWidth != 0.0f ? fixedWidth : position.width;
    const float hgt = fixedHeight != 0.0f ? fixedHeight : position.height;
    const float x = GUIFloor(position.x), y = GUIFloor(position.y);
    // Rounds both edges and takes the width from them, so neighbours that share an edge meet
    // without a gap. Position 10.4 and width 20.3 give edges 10 and 31, a width of 21.
    const GUIRect r{x, y, GUIFloor(position.x + w) - x, GUIFloor(position.y + hgt) - y};
    const GUIRect& vis = s.clip.VisibleRect();
    // Skips controls wholly above or below the visible rectangle before a state is picked or the
    // observer called. There is no such test sideways; the draw clip deals with that.
    if (vis.y > r.y + r.height || r.y > vis.y + vis.height)
        return;
    const GUIStyleStateRecord& state = GetStyleStateFor(s, hover && GetGUISharedState().hoverAllowed, active, on, focus);
    if (s_GUIDrawObserver)
    {
        const Vector2f o = s.clip.LocalToScreenOffset();
        const GUIRect& v = s.clip.VisibleRect();
        // The observer gets both rectangles in screen coordinates, before anything is painted.
        s_GUIDrawObserver(*this, GUIRect{r.x + o.x, r.y + o.y, r.width, r.height}, GUIRect{v.x + o.x, v.y + o.y, v.width, v.height}, content, state);
    }
    DrawBackground(s, r, state);
    DrawContent(s, r, content, state);
}

void GUIStyleRecord::DrawForControl(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, int32_t id, bool on) const
{
    const int32_t hot = GetGUISharedState().hotControl;
    const bool inside = GUIRectContains(position, s.MousePosition());
    bool hover = false;
    if (inside && s.clip.PointerInside())
    {
        // Set whenever the pointer is over the control, even if another one is hot. Hover is
        // stricter: it needs this control or none to be hot.
        s.mouseUsed = true;
        hover = id == hot || hot == 0;
    }
    const bool focus = id == s.keyboardControl && s.enabled && s.keyboardFocusAllowed;
    Draw(s, position, content, hover, id == hot && inside && s.enabled, on, focus);
    if (!content.tooltip.empty())
    {
        // A hot control keeps its tooltip when the pointer leaves it. Where controls overlap, the
        // one drawn last overwrites the text.
        if (id == hot || (inside && s.clip.PointerInside()))
            s.mouseTooltip = content.tooltip;
        if (focus)
            s.keyboardTooltip = content.tooltip;
    }
}

void GUIStyleRecord::DrawCursor(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, int32_t index, GUIColor cursorColor) const
{
    if (!s.enabled)
        return;
    const Vector2f p = GetCursorPixelPosition(s, position, content, index);
    DrawGUIFlatRect(s, GUIRect{p.x - clipOffset.x, p.y - clipOffset.y, 1.0f, GetLineHeight()}, cursorColor * s.color);
}

// Paints in layers: the background, then the underline, caret or selection, then the text on top
// so that a selection does not cover it. The middle layer appears only with focus while the GUI is
// enabled. It relies on the draw clip that DrawBackground sets.
void GUIStyleRecord::DrawWithTextSelection(GUIDisplayState& s, const GUIRect& position, const GUIContentRecord& content, bool hover, bool active, bool on,
                                           bool focus, bool composition, int32_t first, int32_t last, GUIColor cursorColor, GUIColor selectionColor) const
{
    const float w = fixedWidth != 0.0f ? fixedWidth : position.width;
    const float hgt = fixedHeight != 0.0f ? fixedHeight : position.height;
    const GUIRect r{GUIFloor(position.x), GUIFloor(position.y), GUIFloor(w), GUIFloor(hgt)};
    const GUIStyleStateRecord& state = GetStyleStateFor(s, hover, active, on, focus);
    DrawBackground(s, r, state);
    if (focus && s.enabled)
    {
        const float L = GetLineHeight();
        const GUIRect cr = ContentRect(r);
        if (composition)
        {
            const Vector2f a = GetCursorPixelPosition(s, r, content, first), b = GetCursorPixelPosition(s, r, content, last);
            // The underline is 3% of the line height but at least 1 thick. For a line of 20 it is
            // 1 thick and starts 19 - 1 = 18 below the line's top.
            const float t = std::max(L * 0.03f, 1.0f);
            const GUIColor c = state.textColor * s.color * s.contentColor;
            const float under = L * 0.95f - t - clipOffset.y;
            // A line height of 0 takes this branch too, which keeps the division below from having
            // a zero divisor.
            if (a.y == b.y || L <= 0.0f)
                DrawGUIFlatRect(s, GUIRect{a.x - clipOffset.x, a.y + under, b.x - a.x + 1, t}, c);
            else
            {
                // One underline per line the composition crosses; the count is bounded by the text's own lines.
                const int32_t lines = std::max(static_cast<int32_t>(std::ceil((b.y - a.y) / L)), 1);
                // The first line runs from the start to the right edge, the lines between span the
                // full width, and the last stops at the end. A drop of 40 with lines of 20 gives
                // lines = 2: the first, one between and the last.
                DrawGUIFlatRect(s, GUIRect{a.x - clipOffset.x, a.y + under, cr.XMax() - a.x + 1, t}, c);
                for (int32_t i = 1; i < lines; ++i)
                    DrawGUIFlatRect(s, GUIRect{cr.x - clipOffset.x, a.y + L * static_cast<float>(i) + under, cr.XMax() - cr.x + 1, t}, c);
                DrawGUIFlatRect(s, GUIRect{cr.x - clipOffset.x, a.y + L * static_cast<float>(lines) + under, b.x - cr.x + 1, t}, c);
            }
            // Makes the test below choose the caret, placed at the end of the composition.
            first = last;
        }
        if (first == last)
        {
            Vector2f p = GetCursorPixelPosition(s, r, content, first);
            // At the end of the text, a caret on or past the right edge moves one unit left.
            if (first == static_cast<int32_t>(content.text.size()) && p.x >= r.XMax())
                p.x -= 1.0f;
            DrawGUIFlatRect(s, GUIRect{p.x - clipOffset.x, p.y - clipOffset.y, 1.0f, L}, cursorColor * s.color);
        }
        else
        {
            // The ends are sorted, so a selection made backwards draws the same.
            const Vector2f a = GetCursorPixelPosition(s, r, content, std::min(first, last));
            const Vector2f b = GetCursorPixelPosition(s, r, content, std::max(first, last));
            const GUIColor c = selectionColor * s.color;
            if (a.y == b.y)
                DrawGUIFlatRect(s, GUIRect{a.x - clipOffset.x, a.y - clipOffset.y, b.x - a.x + 1, L}, c);
            else
            {
                // Up to three pieces: the first line to the right edge, a block for the lines
                // between, and the start of the last line. On adjacent lines the block's height
                // b.y - a.y - L comes to 0.
                DrawGUIFlatRect(s, GUIRect{a.x - clipOffset.x, a.y - clipOffset.y, cr.XMax() - a.x, L}, c);
                DrawGUIFlatRect(s, GUIRect{cr.x - clipOffset.x, a.y + L - clipOffset.y, cr.width, b.y - a.y - L}, c);
                // A selection that ends at the very start of a line leaves no mark there.
                if (b.x != cr.x)
                    DrawGUIFlatRect(s, GUIRect{cr.x - clipOffset.x, b.y - clipOffset.y, b.x - cr.x + 1, L}, c);
            }
        }
    }
    DrawContent(s, r, content, state);
}
