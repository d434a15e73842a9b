/*
 * Turns a string and its FontData into mesh quads, and keeps texts in step with their font's glyph
 * texture. The setters store a changed value and mark the graphic dirty; the later rebuild reaches
 * OnPopulateMesh, which runs the text generator and converts its vertices to local units.
 * Preferred sizes are measured with a second generator, so measuring does not disturb the drawn
 * result. The tracker at the end lists texts by font and passes each texture rebuild on to
 * FontTextureChanged. It finds a text through its current font, so a text has to be untracked
 * before its font is replaced.
 */
#include "UILibrary/Graphics/Text.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Resources.h"
#include "UILibrary/Graphics/CanvasUpdateRegistry.h"

namespace OrvanEngine::UI
{
void FontData::OnAfterDeserialize()
{
    // The size is clamped first because it bounds the other two. Stored values of size 400,
    // minimum 10 and maximum 20 become 300, 10 and 300.
    m_FontSize = Mathf::ClampInt(m_FontSize, 0, 300);
    m_MinSize = Mathf::ClampInt(m_MinSize, 0, m_FontSize);
    m_MaxSize = Mathf::ClampInt(m_MaxSize, m_FontSize, 300);
}

// The mesh is filled through the VertexHelper overload of OnPopulateMesh, so the legacy path is
// switched off.
Text::Text() { useLegacyMeshGeneration = false; }

Ref<TextGenerator> Text::cachedTextGenerator()
{
    // Made on first use and then kept. The string's length is handed over only at that moment;
    // later strings go through the same generator.
    if (m_TextCache.IsNullReference())
        m_TextCache = m_Text && m_Text->Length() != 0 ? New<TextGenerator>(m_Text->Length()) : New<TextGenerator>();
    return m_TextCache;
}

Ref<TextGenerator> Text::cachedTextGeneratorForLayout() const
{
    if (m_TextCacheForLayout.IsNullReference())
        m_TextCacheForLayout = New<TextGenerator>();
    return m_TextCacheForLayout;
}

// The glyph texture of the font's material wins. The graphic's own material counts only when the
// font, its material or that texture is missing, and its answer is then final, even if null.
Ref<Texture> Text::get_mainTexture() const
{
    if (const Ref<Font> f = get_font())
        if (const Ref<Material> m = f->get_material().As<Material>())
            if (const Ref<Texture> t = m->get_mainTexture())
                return t;
    if (m_Material)
        return m_Material->get_mainTexture();
    return Graphic::get_mainTexture();
}

void Text::set_font(const Ref<Font>& value)
{
    if (m_FontData->m_Font == value)
        return;
    // UntrackText looks up the entry by the font the text has now. Called after the assignment, it
    // would search under the new font and leave this text listed under the old one.
    FontUpdateTracker::UntrackText(RefTo(this));
    m_FontData->m_Font = value;
    FontUpdateTracker::TrackText(RefTo(this));
    SetAllDirty();
}

void Text::set_text(const Ref<String>& value)
{
    // Null and empty count as the same input, and null is stored as an empty string. A text that
    // is already empty is not marked again.
    if (!value || value->Length() == 0)
    {
        if (!m_Text || m_Text->Length() == 0)
            return;
        m_Text = String::New("");
        SetVerticesDirty();
        return;
    }
    // The characters are compared, not the references, so an equal string in another object causes
    // no rebuild and the old object stays in place.
    if (m_Text && m_Text->Units() == value->Units())
        return;
    m_Text = value;
    SetVerticesDirty();
    SetLayoutDirty();
}

// The common end of the FontData setters below. Only set_alignByGeometry passes false and leaves
// the layout alone; the others ask for a new layout as well.
void Text::MarkChanged(bool layoutToo)
{
    SetVerticesDirty();
    if (layoutToo)
        SetLayoutDirty();
}

void Text::set_supportRichText(bool value)
{
    if (m_FontData->m_RichText == value)
        return;
    m_FontData->m_RichText = value;
    MarkChanged(true);
}

void Text::set_resizeTextForBestFit(bool value)
{
    if (m_FontData->m_BestFit == value)
        return;
    m_FontData->m_BestFit = value;
    MarkChanged(true);
}

void Text::set_resizeTextMinSize(int32_t value)
{
    if (m_FontData->m_MinSize == value)
        return;
    m_FontData->m_MinSize = value;
    MarkChanged(true);
}

void Text::set_resizeTextMaxSize(int32_t value)
{
    if (m_FontData->m_MaxSize == value)
        return;
    m_FontData->m_MaxSize = value;
    MarkChanged(true);
}

void Text::set_alignment(TextAnchor value)
{
    if (m_FontData->m_Alignment == value)
        return;
    m_FontData->m_Alignment = value;
    MarkChanged(true);
}

void Text::set_alignByGeometry(bool value)
{
    if (m_FontData->m_AlignByGeometry == value)
        return;
    m_FontData->m_AlignByGeometry = value;
    MarkChanged(false);
}

void Text::set_fontSize(int32_t value)
{
    if (m_FontData->m_FontSize == value)
        return;
    m_FontData->m_FontSize = value;
    MarkChanged(true);
}

void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    if (m_FontData->m_HorizontalOverflow == value)
        return;
    m_FontData->m_HorizontalOverflow = value;
    MarkChanged(true);
}

void Text::set_verticalOverflow(VerticalWrapMode value)
{
    if (m_FontData->m_VerticalOverflow == value)
        return;
    m_FontData->m_VerticalOverflow = value;
    MarkChanged(true);
}

void Text::set_lineSpacing(float value)
{
    if (m_FontData->m_LineSpacing == value)
        return;
    m_FontData->m_LineSpacing = value;
    MarkChanged(true);
}

void Text::set_fontStyle(FontStyle value)
{
    if (m_FontData->m_FontStyle == value)
        return;
    m_FontData->m_FontStyle = value;
    MarkChanged(true);
}

// Goes through set_font, so the tracking moves to the new font too.
void Text::AssignDefaultFont() { set_font(Resources::GetBuiltinResource<Font>("Arial.ttf")); }

// The factor between generator pixels and local units. A dynamic font, or none, follows the canvas
// scale. A fixed-size font is stretched instead: made at 32 and shown at 16 it gives 2, and the
// vertices are later halved. Sizes of zero or less give 1, which also keeps the division from
// meeting a zero.
float Text::pixelsPerUnit() const
{
    const Ref<Canvas> localCanvas = get_canvas();
    if (!localCanvas)
        return 1.0f;
    const Ref<Font> f = get_font();
    if (!f || f->get_dynamic())
        return localCanvas->get_scaleFactor();
    if (m_FontData->m_FontSize <= 0 || f->get_fontSize() <= 0)
        return 1.0f;
    return static_cast<float>(f->get_fontSize()) / static_cast<float>(m_FontData->m_FontSize);
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const
{
    TextGenerationSettings settings;
    settings.generationExtents = extents;
    const Ref<Font> f = get_font();
    // Only dynamic fonts take a requested size. For a fixed-size font these fields keep their
    // defaults, and the size takes effect through scaleFactor.
    if (f && f->get_dynamic())
    {
        settings.fontSize = m_FontData->m_FontSize;
        settings.resizeTextMinSize = m_FontData->m_MinSize;
        settings.resizeTextMaxSize = m_FontData->m_MaxSize;
    }
    settings.textAnchor = static_cast<int32_t>(m_FontData->m_Alignment);
    settings.alignByGeometry = m_FontData->m_AlignByGeometry;
    settings.scaleFactor = pixelsPerUnit();
    settings.color = get_color();
    settings.font = f;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = m_FontData->m_RichText;
    settings.lineSpacing = m_FontData->m_LineSpacing;
    settings.fontStyle = static_cast<int32_t>(m_FontData->m_FontStyle);
    settings.resizeTextForBestFit = m_FontData->m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = static_cast<int32_t>(m_FontData->m_HorizontalOverflow);
    settings.verticalOverflow = static_cast<int32_t>(m_FontData->m_VerticalOverflow);
    settings.generateOutOfBounds = false;
    return settings;
}

// Gives the anchor as a fraction of the rectangle, with y growing upwards, so UpperLeft is (0, 1).
Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor::LowerLeft: return Vector2(0.0f, 0.0f);
    case TextAnchor::LowerCenter: return Vector2(0.5f, 0.0f);
    case TextAnchor::LowerRight: return Vector2(1.0f, 0.0f);
    case TextAnchor::MiddleLeft: return Vector2(0.0f, 0.5f);
    case TextAnchor::MiddleCenter: return Vector2(0.5f, 0.5f);
    case TextAnchor::MiddleRight: return Vector2(1.0f, 0.5f);
    case TextAnchor::UpperLeft: return Vector2(0.0f, 1.0f);
    case TextAnchor::UpperCenter: return Vector2(0.5f, 1.0f);
    case TextAnchor::UpperRight: return Vector2(1.0f, 1.0f);
    }
    // Reached only by a value outside the named anchors, such as an integer cast to the enum.
    return Vector2(0.0f, 0.0f);
}

void Text::UpdateGeometry()
{
    if (get_font())
        Graphic::UpdateGeometry();
}

void Text::OnPopulateMesh(VertexHelper& toFill)
{
    if (!get_font())
        return;
    // Populating can make a dynamic font rebuild its texture and call FontTextureChanged on this
    // very text. The flag makes that call return early, so the generator is not invalidated while
    // its vertices are being read. It has to be cleared on every way out from here on.
    m_DisableFontTextureRebuiltCallback = true;
    const Rect rect = get_rectTransform()->get_rect();
    const Vector2 extents(rect.width, rect.height);
    const TextGenerationSettings settings = GetGenerationSettings(extents);
    const Ref<TextGenerator> generator = cachedTextGenerator();
    generator->Populate(get_text(), settings);

    const Vector2 textAnchorPivot = GetTextAnchorPivot(m_FontData->m_Alignment);
    // The point of the rectangle that the text hangs on. With x -50, y -20, width 100 and height
    // 40, MiddleRight gives (50, 0). How far pixel snapping moves this one point is then added to
    // every vertex, so the text shifts as a whole and its glyph spacing stays the same.
    const Vector2 refPoint(Mathf::Lerp(rect.x, rect.x + rect.width, textAnchorPivot.x), Mathf::Lerp(rect.y, rect.y + rect.height, textAnchorPivot.y));
    const Vector2 adjusted = PixelAdjustPoint(refPoint);
    const Vector2 roundingOffset(adjusted.x - refPoint.x, adjusted.y - refPoint.y);
    const Ref<List<UIVertex>> verts = generator->get_verts();
    const float unitsPerPixel = 1.0f / pixelsPerUnit();
    // The generator's last four vertices are never drawn; the quads past what one mesh can
    // hold are cut, so the text draws what fits rather than nothing.
    int32_t vertCount = verts->Count() - 4;
    // The largest multiple of four below the vertex limit, so the cut falls between quads. A limit
    // of 65000, for instance, would give 64996.
    constexpr int32_t kMostDrawn = (VertexHelper::kMaxVertices - 1) / 4 * 4;
    if (vertCount > kMostDrawn)
    {
        // The flag limits the warning to once per overlong spell: rebuilds that still overflow
        // stay silent, and a text that fits arms it again.
        if (!m_WarnedCut)
            Debug::LogWarning("Text has " + std::to_string(vertCount / 4) + " characters; only the first " + std::to_string(kMostDrawn / 4) +
                                  " fit one mesh and are drawn.",
                              RefTo(this));
        m_WarnedCut = true;
        vertCount = kMostDrawn;
    }
    else
        m_WarnedCut = false;
    const bool offset = roundingOffset != Vector2(0.0f, 0.0f);
    toFill.Clear();
    // The whole quads, scaled and offset, go into the helper in one call; a last partial
    // quad is left out.
    static std::vector<UIVertex>* const s_Quads = new std::vector<UIVertex>();
    // Ten vertices give 8. A count of zero or less, as when the generator returned no more than
    // its last four, gives 0, and the source is then not touched.
    const int32_t whole = vertCount > 0 ? vertCount / 4 * 4 : 0;
    // The buffer is shared by all texts and keeps its capacity between fills. Its contents hold
    // only until the next fill, so they must be handed over before this method ends.
    s_Quads->resize(static_cast<size_t>(whole));
    const UIVertex* source = whole > 0 ? verts->begin() : nullptr;
    for (int32_t i = 0; i < whole; ++i)
    {
        UIVertex v = source[i];
        // Scaling comes before the offset, because the offset is already in local units.
        v.position = Vector3(v.position.x * unitsPerPixel, v.position.y * unitsPerPixel, v.position.z * unitsPerPixel);
        if (offset)
        {
            v.position.x += roundingOffset.x;
            v.position.y += roundingOffset.y;
        }
        (*s_Quads)[static_cast<size_t>(i)] = v;
    }
    // At least one quad exists here, so stepping back four from the end stays inside the buffer.
    if (whole > 0)
        std::copy(s_Quads->end() - 4, s_Quads->end(), m_TempVerts);
    toFill.AddUIVertexQuads(s_Quads->data(), whole);
    m_DisableFontTextureRebuiltCallback = false;
}

float Text::get_preferredWidth() const
{
    // The generator measures in pixels; dividing by pixelsPerUnit brings the result back to local
    // units.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(0.0f, 0.0f));
    return cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / pixelsPerUnit();
}

float Text::get_preferredHeight() const
{
    // The height is measured for the rectangle's current width, so the width must be settled
    // before this is read.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(get_rectTransform()->get_rect().width, 0.0f));
    return cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / pixelsPerUnit();
}

void Text::FontTextureChanged()
{
    if (IsDestroyed())
    {
        FontUpdateTracker::UntrackText(RefTo(this));
        return;
    }
    if (m_DisableFontTextureRebuiltCallback)
        return;
    // Done for an inactive text too, so that glyph coordinates from the old texture are not used
    // again later.
    cachedTextGenerator()->Invalidate();
    if (!IsActive())
        return;
    // Marking is refused during a rebuild, so the new glyphs are applied at once then.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is not tracked and may have missed texture rebuilds, so its cached result is
    // dropped before it is drawn again.
    cachedTextGenerator()->Invalidate();
    FontUpdateTracker::TrackText(RefTo(this));
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(RefTo(this));
    MaskableGraphic::OnDisable();
}

// ---- FontUpdateTracker

namespace
{
// One font and the texts to notify. The texts are held weakly, so being tracked does not keep a
// text alive.
struct TrackedFont
{
    Ref<Font> font;
    std::vector<WeakRef<Text>> texts;
};

// Keyed by the font's instance ID. The map is never deleted, so it is still there for texts that
// untrack themselves during program exit.
std::unordered_map<int32_t, TrackedFont>& Tracked()
{
    static std::unordered_map<int32_t, TrackedFont>* const m = new std::unordered_map<int32_t, TrackedFont>();
    return *m;
}

bool& FontSubscription()
{
    static bool subscribed = false;
    return subscribed;
}

// Subscribing and unsubscribing use this one object, so the removal names the same action that was
// added.
const Font::TextureRebuilt& RebuildForFontAction()
{
    static const Font::TextureRebuilt* const action = new Font::TextureRebuilt(&FontUpdateTracker::RebuildForFont);
    return *action;
}
} // namespace

void FontUpdateTracker::TrackText(const Ref<Text>& t)
{
    const Ref<Font> f = t->get_font();
    if (!f)
        return;
    auto& tracked = Tracked();
    auto it = tracked.find(f->GetInstanceID());
    if (it == tracked.end())
    {
        // The first tracked font brings the subscription, and UntrackText drops it with the last
        // one, so there is one subscription for all fonts.
        if (tracked.empty())
        {
            Font::add_textureRebuilt(RebuildForFontAction());
            FontSubscription() = true;
        }
        it = tracked.emplace(f->GetInstanceID(), TrackedFont{f, {}}).first;
    }
    // A text already listed is not added twice; otherwise it would be notified twice for each
    // rebuild.
    for (const WeakRef<Text>& w : it->second.texts)
        if (w.Lock().Get() == t.Get())
            return;
    it->second.texts.emplace_back(t);
}

void FontUpdateTracker::UntrackText(const Ref<Text>& t)
{
    const Ref<Font> f = t->get_font();
    if (!f)
        return;
    auto& tracked = Tracked();
    auto it = tracked.find(f->GetInstanceID());
    if (it == tracked.end())
        return;
    auto& texts = it->second.texts;
    texts.erase(std::remove_if(texts.begin(), texts.end(), [&](const WeakRef<Text>& w) { return w.Lock().Get() == t.Get(); }), texts.end());
    if (!texts.empty())
        return;
    // The entry's text list goes with it, so the reference taken above must not be used after
    // this.
    tracked.erase(it);
    if (tracked.empty())
    {
        Font::remove_textureRebuilt(RebuildForFontAction());
        FontSubscription() = false;
    }
}

void FontUpdateTracker::RebuildForFont(Ref<Font> f)
{
    if (!f)
        return;
    auto& tracked = Tracked();
    auto it = tracked.find(f->GetInstanceID());
    if (it == tracked.end())
        return;
    // A copy: a text may untrack itself from inside its notice.
    std::vector<Ref<Text>> texts;
    for (const WeakRef<Text>& w : it->second.texts)
        if (Ref<Text> t = w.Lock())
            texts.push_back(t);
    // After the first notice the map entry may be gone, so the loop touches only the copy, whose
    // strong references also keep the texts alive until it ends.
    for (const Ref<Text>& t : texts)
        t->FontTextureChanged();
}

int32_t FontUpdateTracker::TrackedFontCount() { return static_cast<int32_t>(Tracked().size()); }
bool FontUpdateTracker::Subscribed() { return FontSubscription(); }
} // namespace OrvanEngine::UI
