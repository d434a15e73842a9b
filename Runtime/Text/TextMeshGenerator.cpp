/*
 * Lays a string out as quads, one for each UTF-16 unit plus one that ends the text, so unit i,
 * quad i, cursor position i and width i belong together. Prepare must run first: it parses the
 * tags, requests the glyphs and resets the state. Run then walks the units along a baseline, with
 * y growing downwards, and applies format changes from a stack as it meets them. A line is placed
 * when it ends, by Newline or WrapLine: AlignLine moves it sideways and EndLine moves it down by
 * its height. GetBounds reports the extent collected from the finished lines.
 */
#include "Runtime/Text/TextMeshGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Text/Font.h"

namespace TextRendering
{
using TextRenderingPrivate::Font;

// The layout writes position, colour and uv0; normal, uv1 and tangent keep the values given here.
UIVertex DefaultUIVertex()
{
    UIVertex v;
    v.position = Vector3f(0.0f, 0.0f, 0.0f);
    v.normal = Vector3f(0.0f, 0.0f, -1.0f);
    v.color = ColorRGBA32(255, 255, 255, 255);
    v.uv0 = Vector2f(0.0f, 0.0f);
    v.uv1 = Vector2f(0.0f, 0.0f);
    v.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    return v;
}

TextMeshGenerator::TextMeshGenerator(const TextLayoutSettings& settings, std::vector<UIVertex>& vertices) : m_Settings(settings), m_Vertices(vertices)
{
    // The text is copied and the settings pointer cleared, so the caller's buffer is not read
    // after construction.
    if (settings.text && settings.length > 0)
        m_Text.assign(settings.text, settings.text + settings.length);
    m_Settings.text = nullptr;
    // Snap and Glyph divide by this scale, so it must not be zero.
    if (m_Settings.roundingScale <= 0.0f)
        m_Settings.roundingScale = 1.0f;
    // Size 0 stands for the font's own size. The product is rounded to the nearest integer: 15 *
    // 1.5 = 22.5 becomes 23.
    const int base = settings.size != 0 ? settings.size : settings.font->m_FontSize;
    m_EffectiveSize = static_cast<int>(std::floor(static_cast<float>(base) * settings.sizeRatio + 0.5f));
    // The base format. ApplyFormatChanges leaves this entry in place, so reading the top of the
    // stack is valid throughout the layout.
    m_Stack.push_back(Format{settings.style, settings.color, m_EffectiveSize, 0, 0.0f, 0.0f, 1.0f, 1.0f});
}

float TextMeshGenerator::Snap(float v) const
{
    if (!m_Settings.pixelCorrect)
        return v;
    // Rounds to multiples of 1 / s, that is to whole units after scaling: with s = 2, 3.3 becomes
    // floor(7.1) / 2 = 3.5.
    const float s = m_Settings.roundingScale;
    return std::floor(v * s + 0.5f) / s;
}

float TextMeshGenerator::ScaledMetric(float metric, int size) const
{
    const int fontSize = m_Settings.font->m_FontSize;
    // Metrics belong to the font's own size, and a zero on either side leaves them unscaled. An
    // ascent of 12 at font size 16 becomes 24 at size 32.
    if (size == 0 || fontSize == 0)
        return metric;
    return metric * static_cast<float>(std::min(size, kMaxFontSize)) / static_cast<float>(fontSize);
}

void TextMeshGenerator::Prepare()
{
    Font& font = *m_Settings.font;
    const int length = static_cast<int>(m_Text.size());
    if (m_Settings.richText)
        ParseFormatChanges(m_Text.data(), length, m_Changes);
    m_MaterialCount = 1;
    for (TextFormatChange& change : m_Changes)
    {
        // A size given in a tag takes both factors. Size 0 falls back on the effective size, which
        // already contains the size ratio, so that one is multiplied by the scale factor alone.
        if (change.flags & kFormatSize)
            change.size = change.size != 0 ? static_cast<int>(static_cast<float>(change.size) * m_Settings.scaleFactor * m_Settings.sizeRatio)
                                            : static_cast<int>(static_cast<float>(m_EffectiveSize) * m_Settings.scaleFactor);
        if ((change.flags & (kFormatMaterial | kFormatQuad)) && !(change.flags & kFormatClosing))
        {
            // The material number later selects an index list, so it has to be in range; the
            // unsigned comparison rejects negative numbers as well.
            if (static_cast<uint32_t>(change.material) >= static_cast<uint32_t>(kMaxTextMaterials))
            {
                char message[64];
                std::snprintf(message, sizeof(message), "Only %d materials are allowed per TextMesh.", kMaxTextMaterials);
                WarningString(message);
                change.material = 0;
            }
            // The count is the highest number plus one, so a single tag with material 2 yields
            // three materials.
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    {
        // A request may rebuild the texture and run script code; nothing may be destroyed under us.
        const int previous = IsImmediateDestructionDisabled();
        SetImmediateDestructionDisabled(1);
        // The space is requested by itself because the tab width below needs its advance even when
        // the text contains no space.
        const uint16_t space = ' ';
        font.CacheFontForText(&space, 1, m_EffectiveSize, m_Settings.style, nullptr, m_Settings.roundingScale);
        // This request reads the sizes of the changes, so it has to follow the loop that scales
        // them.
        font.CacheFontForText(m_Text.data(), length, m_EffectiveSize, m_Settings.style, &m_Changes, m_Settings.roundingScale);
        // Restoring the earlier value, rather than 0, keeps a caller's own block in force.
        SetImmediateDestructionDisabled(previous);
    }
    const float spaceAdvance = font.GetCharacterAdvance(' ', m_EffectiveSize, m_Settings.style, m_Settings.roundingScale);
    // A space without an advance counts as 4 units. Four spaces of 4.6 make 18.4, truncated to 18.
    m_TabWidth = std::trunc(static_cast<float>(m_Settings.tabSize) * (spaceAdvance != 0.0f ? spaceAdvance : 4.0f));
    m_CursorX = m_CursorY = m_CursorZ = 0.0f;
    m_LargestWidth = 0.0f;
    // Starting above the largest bottom marks the state in which no line is finished, which
    // GetBounds tests for.
    m_SmallestTop = FLT_MAX;
    m_LargestBottom = 0.0f;
    m_PreviousDescent = 0.0f;
    const int capacity = static_cast<int>(std::min<size_t>(m_Vertices.size(), 0x7FFFFFF0u));
    // Four vertices are set aside for the closing quad, and the rest decides how many units can be
    // laid out.
    int n = std::max(0, std::min((capacity - 4) / 4, length));
    // The closing quad uses vertices 4n to 4n + 3, and glyph indices are 16 bits wide. The longest
    // text that passes is 16382 units, which takes 65532 vertices.
    if (4 * static_cast<int64_t>(n) + 4 >= 65536)
    {
        WarningString("String too long for TextMeshGenerator. Cutting off characters.");
        n = kMaxTextCharacters;
    }
    m_Count = n;
    // The additional entry belongs to the end of the text, where a cursor can stand too.
    m_CursorPositions.assign(static_cast<size_t>(n) + 1, Vector2f(0.0f, 0.0f));
    m_Widths.assign(static_cast<size_t>(n) + 1, 0.0f);
    m_Sizes.assign(static_cast<size_t>(n) + 1, 0);
    for (std::vector<uint16_t>& list : m_Indices)
    {
        list.clear();
        list.reserve(static_cast<size_t>(n) * 6);
    }
    m_Lines.clear();
    m_VertexCount = 0;
    m_Fits = true;
}

void TextMeshGenerator::SetQuad(int i, float left, float top, float right, float bottom)
{
    UIVertex* v = &m_Vertices[static_cast<size_t>(i) * 4];
    // The corners run top left, top right, bottom right, bottom left, relative to the cursor on
    // the baseline. As y grows downwards, what lies above the baseline has a negative top.
    v[0].position = Vector3f(m_CursorX + left, m_CursorY + top, m_CursorZ);
    v[1].position = Vector3f(m_CursorX + right, m_CursorY + top, m_CursorZ);
    v[2].position = Vector3f(m_CursorX + right, m_CursorY + bottom, m_CursorZ);
    v[3].position = Vector3f(m_CursorX + left, m_CursorY + bottom, m_CursorZ);
    m_VertexCount = std::max(m_VertexCount, 4 * (i + 1));
}

void TextMeshGenerator::Shift(int first, int endInclusive, float dx, float dy)
{
    // The end is inclusive and may be the closing quad at m_Count. Quads and cursor positions move
    // together, so later queries match the geometry.
    endInclusive = std::min(endInclusive, m_Count);
    for (int k = std::max(first, 0); k <= endInclusive; ++k)
    {
        for (int j = 0; j < 4; ++j)
        {
            Vector3f& p = m_Vertices[static_cast<size_t>(k) * 4 + static_cast<size_t>(j)].position;
            p.x += dx;
            p.y += dy;
        }
        m_CursorPositions[static_cast<size_t>(k)].x += dx;
        m_CursorPositions[static_cast<size_t>(k)].y += dy;
    }
}

bool TextMeshGenerator::Run()
{
    Font& font = *m_Settings.font;
    m_Whitespace = 0;
    m_BreakPoint = m_WordStart = m_LineStart = 0;
    m_LineWidth = m_WordWidth = m_WordStartX = 0.0f;
    m_PreviousGlyph = 0;
    m_NextChange = 0;
    // The loop includes m_Count, where a newline is assumed, so the last line is aligned and
    // placed like the others.
    for (int i = 0; i <= m_Count; ++i)
    {
        // This may move i forward over tag characters, so the unit is read afterwards.
        if (!ApplyFormatChanges(i))
            return false;
        if (i > m_Count)
            break;
        const Format& f = m_Stack.back();
        const uint16_t c = i == m_Count ? uint16_t('\n') : m_Text[static_cast<size_t>(i)];
        const float ascent = Snap(ScaledMetric(font.m_Ascent, f.size));
        // Cursor positions mark the top of the row, one ascent above the baseline.
        m_CursorPositions[static_cast<size_t>(i)] = Vector2f(m_CursorX, m_CursorY - ascent);
        m_Sizes[static_cast<size_t>(i)] = f.size;
        bool ok = true;
        if (c == '\t')
            ok = Tab(i);
        else if (c == ' ')
            Space(i);
        else if (c == '\n')
        {
            if (!Newline(i))
            {
                m_Fits = false;
                if (!m_Settings.generateOutOfBounds)
                    return false;
            }
        }
        else
            ok = Glyph(i, c);
        if (!ok)
            return false;
    }
    // False can also mean that a word was broken across lines while the whole text was laid out.
    return m_Fits;
}

bool TextMeshGenerator::ApplyFormatChanges(int& i)
{
    Font& font = *m_Settings.font;
    // A loop, because tags can follow each other directly: for "<b><i>x" i goes from 0 to 3 to 6
    // before a glyph is drawn.
    while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].position <= i)
    {
        const TextFormatChange& change = m_Changes[m_NextChange];
        if (change.flags & kFormatClosing)
        {
            if (m_Stack.size() > 1)
                m_Stack.pop_back();
        }
        else
        {
            // An opening tag starts from a copy of the current format, so nested tags add up, and
            // closing one just drops the copy.
            Format f = m_Stack.back();
            if (change.flags & kFormatBold)
                f.style |= kStyleBold;
            if (change.flags & kFormatItalic)
                f.style |= kStyleItalic;
            if (change.flags & kFormatColor)
                f.color = change.color;
            if (change.flags & kFormatSize)
                f.size = change.size;
            if (change.flags & kFormatMaterial)
                f.material = change.material;
            if (change.flags & kFormatQuad)
            {
                f.qx = change.x;
                f.qy = change.y;
                f.qw = change.width;
                f.qh = change.height;
            }
            m_Stack.push_back(f);
        }
        // A quad tag is drawn in place of its '<', and the remaining characters of the tag are
        // emptied further down.
        if ((change.flags & kFormatQuad) && !(change.flags & kFormatClosing) && i < m_Count)
        {
            const Format& top = m_Stack.back();
            // The quad is as tall as the current size, or the font's size or ascent when that is
            // 0. Its width follows the aspect ratio of the tag: 2 by 1 at size 20 becomes 40 by
            // 20.
            float e = Snap(static_cast<float>(top.size));
            if (e == 0.0f)
                e = Snap(font.m_FontSize != 0 ? static_cast<float>(font.m_FontSize) : font.m_Ascent);
            const float w = Snap(e * (change.height != 0.0f ? change.width / change.height : 0.0f));
            SetQuad(i, 0.0f, -e, w, 0.0f);
            UIVertex* v = &m_Vertices[static_cast<size_t>(i) * 4];
            v[0].uv0 = Vector2f(change.x, change.y + change.height);
            v[1].uv0 = Vector2f(change.x + change.width, change.y + change.height);
            v[2].uv0 = Vector2f(change.x + change.width, change.y);
            v[3].uv0 = Vector2f(change.x, change.y);
            for (int j = 0; j < 4; ++j)
                v[j].color = top.color;
            const uint16_t b = static_cast<uint16_t>(4 * i);
            std::vector<uint16_t>& list = m_Indices[top.material];
            list.insert(list.end(), {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b});
            m_CursorPositions[static_cast<size_t>(i)] = Vector2f(m_CursorX, m_CursorY);
            m_Widths[static_cast<size_t>(i)] = w;
            m_Sizes[static_cast<size_t>(i)] = static_cast<int>(e);
            // As for a glyph, the first item after whitespace begins a new word, and this has to
            // be recorded before WrapLine may move that word.
            if (m_Whitespace > 0)
            {
                m_Whitespace = 0;
                m_WordStart = i;
                m_WordStartX = m_CursorX;
            }
            if (m_Settings.wrapWidth > 0.0f && m_CursorX + w > m_Settings.wrapWidth && !WrapLine(i))
                return false;
            m_WordWidth += w;
            m_CursorX += w;
            m_LineWidth += w;
            // With no previous glyph, the character after the quad gets no kerning.
            m_PreviousGlyph = 0;
            ++i;
        }
        // The rest of the tag takes no room.
        const int tagEnd = change.position + change.length;
        // Tag characters still receive an empty quad and a cursor position, which keeps the
        // indices in step with the string. Their size of 0 keeps them from raising the line
        // height.
        for (; i < tagEnd && i < m_Count; ++i)
        {
            SetQuad(i, 0.0f, 0.0f, 0.0f, 0.0f);
            m_CursorPositions[static_cast<size_t>(i)] = Vector2f(m_CursorX, m_CursorY);
            m_Widths[static_cast<size_t>(i)] = 0.0f;
            m_Sizes[static_cast<size_t>(i)] = 0;
        }
        ++m_NextChange;
    }
    return true;
}

bool TextMeshGenerator::Glyph(int i, uint16_t c)
{
    Font& font = *m_Settings.font;
    const Format& f = m_Stack.back();
    const float rs = m_Settings.roundingScale;
    TextRect q, t;
    bool flipped = false;
    font.GetCharacterInfo(c, f.size, f.style, rs, q, t, flipped);
    const float w = Snap(font.GetCharacterAdvance(c, f.size, f.style, rs));
    m_Widths[static_cast<size_t>(i)] = w;
    // A glyph without a width, such as a blank one, gets a flat quad as wide as its advance.
    if (q.width == 0.0f)
        q = TextRect{q.x, q.y, w, 0.0f};
    // The sign flips because glyph rectangles are turned into y-down coordinates: y = 10 with
    // height -12 gives top -10 and bottom 2.
    float left = Snap(q.x), right = Snap(q.x + q.width), top = Snap(-q.y), bottom = Snap(-(q.y + q.height));
    if (!font.m_KerningValues.empty() && m_PreviousGlyph != 0)
    {
        auto it = font.m_KerningValues.find(std::make_pair(m_PreviousGlyph, c));
        if (it != font.m_KerningValues.end())
        {
            float value = it->second;
            if (m_Settings.size != 0 && f.size != 0 && font.m_FontSize != 0)
                value *= static_cast<float>(f.size) / static_cast<float>(font.m_FontSize);
            value = Snap(value);
            // The kerning moves the cursor before the quad is placed, and the same amount goes
            // into the line and word widths, which WrapLine relies on.
            m_CursorX += value;
            m_LineWidth += value;
            m_WordWidth += value;
        }
    }
    // Without padding, the quad grows by half a pixel per side and its texture rectangle by half a
    // texel, 1/512 for a texture 256 wide. The signs of du and dv follow the rectangle, so a
    // mirrored one grows outwards too.
    if (font.m_CharacterPadding == 0)
        if (Texture* texture = font.GetTexturePointer())
        {
            const float h = 0.5f / rs;
            left -= h;
            right += h;
            top -= h;
            bottom += h;
            const float du = (t.width < 0.0f ? -1.0f : 1.0f) / static_cast<float>(std::max(texture->GetDataWidth(), 1));
            const float dv = (t.height < 0.0f ? -1.0f : 1.0f) / static_cast<float>(std::max(texture->GetDataHeight(), 1));
            t.x -= du / 2.0f;
            t.width += du;
            t.y -= dv / 2.0f;
            t.height += dv;
        }
    SetQuad(i, left, top, right, bottom);
    UIVertex* v = &m_Vertices[static_cast<size_t>(i) * 4];
    v[0].uv0 = Vector2f(t.x, t.y + t.height);
    v[1].uv0 = Vector2f(t.x + t.width, t.y + t.height);
    v[2].uv0 = Vector2f(t.x + t.width, t.y);
    v[3].uv0 = Vector2f(t.x, t.y);
    // Swapping two opposite corners exchanges the u and v directions, for a glyph stored turned in
    // the texture.
    if (flipped)
        std::swap(v[0].uv0, v[2].uv0);
    for (int j = 0; j < 4; ++j)
        v[j].color = f.color;
    // The cut in Prepare keeps this product within 16 bits.
    const uint16_t b = static_cast<uint16_t>(4 * i);
    std::vector<uint16_t>& list = m_Indices[f.material];
    list.insert(list.end(), {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b});
    if (m_Whitespace > 0)
    {
        m_Whitespace = 0;
        m_WordStart = i;
        m_WordStartX = m_CursorX;
    }
    // The test comes before the advance is added. WrapLine moves this quad along with its word and
    // resets the cursor and widths, to which w is then added on the new line.
    if (m_Settings.wrapWidth > 0.0f && m_CursorX + w > m_Settings.wrapWidth && !WrapLine(i))
        return false;
    m_WordWidth += w;
    m_CursorX += w;
    m_LineWidth += w;
    m_PreviousGlyph = c;
    return true;
}

// Spaces do not trigger a wrap; they may run past the edge, and the next glyph breaks the line.
void TextMeshGenerator::Space(int i)
{
    const Format& f = m_Stack.back();
    const float w = Snap(m_Settings.font->GetCharacterAdvance(' ', f.size, f.style, m_Settings.roundingScale));
    SetQuad(i, 0.0f, 0.0f, w, 0.0f);
    m_Widths[static_cast<size_t>(i)] = w;
    // The first space of a run fixes the break point at the character before it, so trailing
    // spaces do not count when the line is aligned.
    if (m_Whitespace == 0)
        m_BreakPoint = i - 1;
    ++m_Whitespace;
    m_LineWidth += w;
    m_WordWidth = 0.0f;
    m_CursorX += w;
}

bool TextMeshGenerator::Tab(int i)
{
    if (m_Whitespace == 0)
        m_BreakPoint = i;
    ++m_Whitespace;
    // The next stop lies strictly beyond the cursor: with a tab width of 32, a cursor at 40 goes
    // to 64 and one at 64 goes to 96.
    const float stop = m_TabWidth > 0.0f ? (std::floor(m_CursorX / m_TabWidth) + 1.0f) * m_TabWidth : m_CursorX;
    const float snapped = Snap(stop);
    m_Widths[static_cast<size_t>(i)] = snapped - m_CursorX;
    m_CursorX = snapped;
    m_LineWidth = snapped;
    SetQuad(i, 0.0f, 0.0f, 0.0f, 0.0f);
    m_WordWidth = 0.0f;
    // Unlike a space, a tab can break the line itself.
    if (m_Settings.wrapWidth > 0.0f && stop > m_Settings.wrapWidth)
        return WrapLine(i);
    return true;
}

bool TextMeshGenerator::Newline(int i)
{
    SetQuad(i, 0.0f, 0.0f, 0.0f, 0.0f);
    m_Widths[static_cast<size_t>(i)] = 0.0f;
    // The alignment measures up to the character before the newline but shifts the newline too, so
    // its cursor position stays at the end of the line.
    AlignLine(m_LineStart, i - 1, i);
    m_LargestWidth = std::max(m_LargestWidth, m_LineWidth);
    float height = 0.0f;
    // The newline is included in the range, so an empty line takes its height from the newline's
    // size.
    if (!EndLine(m_LineStart, i + 1, height))
        return false;
    m_CursorX = 0.0f;
    m_LineWidth = 0.0f;
    m_Whitespace = 0;
    m_BreakPoint = m_WordStart = m_LineStart = i + 1;
    return true;
}

bool TextMeshGenerator::WrapLine(int i)
{
    if (m_WordStart == m_LineStart)
    {
        // One word fills the line: it breaks before this character.
        m_WordStart = i;
        m_WordWidth = 0.0f;
        m_WordStartX = m_CursorX;
        m_BreakPoint = i - 1;
        m_Fits = false;
    }
    // Measured up to the break point, but the spaces before the moved word are shifted along with
    // their line.
    AlignLine(m_LineStart, m_BreakPoint, m_WordStart - 1);
    // The recorded width reaches to where the moved word began, including the spaces before it.
    m_LargestWidth = std::max(m_LargestWidth, m_WordStartX);
    float height = 0.0f;
    if (!EndLine(m_LineStart, m_WordStart, height))
        return false;
    // The word, up to and including the current unit, returns to x = 0 and drops to the baseline
    // EndLine has just set. A word begun at 90 with the cursor at 110 leaves the cursor at 20.
    Shift(m_WordStart, i, -m_WordStartX, height);
    m_CursorX -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_BreakPoint = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

void TextMeshGenerator::AlignLine(int first, int last, int end)
{
    const int alignment = m_Settings.alignment;
    // Other alignment values, and lines without a measurable character, stay where they are.
    if (alignment < 0 || alignment > 2 || last < first)
        return;
    float leftEdge, rightEdge;
    if (m_Settings.alignByGeometry)
    {
        leftEdge = m_Vertices[static_cast<size_t>(first) * 4].position.x;
        rightEdge = m_Vertices[static_cast<size_t>(last) * 4 + 1].position.x;
    }
    else
    {
        leftEdge = m_CursorPositions[static_cast<size_t>(first)].x;
        rightEdge = m_CursorPositions[static_cast<size_t>(last)].x + m_Widths[static_cast<size_t>(last)];
    }
    // The chosen edge or the middle is moved to x = 0: a line from 0 to 80 shifts by 0, -40 or
    // -80. The caller's anchor offset builds on this.
    const float dx = Snap(alignment == 0 ? -leftEdge : (alignment == 1 ? -(leftEdge + rightEdge) / 2.0f : -rightEdge));
    Shift(first, end, dx, 0.0f);
}

bool TextMeshGenerator::EndLine(int first, int end, float& height)
{
    Font& font = *m_Settings.font;
    int z = 0;
    // The largest size in the line sets its metrics, so one big character makes room for the whole
    // line.
    for (int k = first; k < end && k <= m_Count; ++k)
        z = std::max(z, m_Sizes[static_cast<size_t>(k)]);
    const float a = Snap(ScaledMetric(font.m_Ascent, z));
    const float d = Snap(ScaledMetric(font.m_Descent, z));
    const float s = Snap(ScaledMetric(font.m_LineSpacing, z));
    // The first line drops by its ascent, which puts its top at 0. Later ones add the font's gap
    // to the distance between the previous descent and this ascent: with ascent 12, descent -4 and
    // spacing 18 that is 2 + 16 = 18, then multiplied by the line spacing setting.
    height = m_Lines.empty() ? a : Snap(m_Settings.lineSpacing * (s - (a - d) + (a - m_PreviousDescent)));
    Shift(first, end - 1, 0.0f, height);
    m_CursorY += height;
    // The descent is negative below the baseline, so this compares the bottom of the line with the
    // limit. With generateOutOfBounds the layout carries on and just the result reports the
    // overflow.
    if (m_CursorY - d > m_Settings.maxHeight)
    {
        m_Fits = false;
        if (!m_Settings.generateOutOfBounds)
        {
            // The cut line's first position becomes the trailing quad.
            m_CursorPositions.resize(static_cast<size_t>(first));
            m_Widths.resize(static_cast<size_t>(first));
            m_Sizes.resize(static_cast<size_t>(first));
            m_VertexCount = 4 * (first + 1);
            for (std::vector<uint16_t>& list : m_Indices)
            {
                // Triangles of the cut line are removed so that it is not drawn; the lines
                // finished before it stay.
                auto cut = std::remove_if(list.begin(), list.end(), [first](uint16_t index) { return index >= 4 * first; });
                list.erase(cut, list.end());
            }
            return false;
        }
    }
    if (m_Settings.alignByGeometry)
    {
        for (int k = first; k < end && k <= m_Count; ++k)
            for (int j = 0; j < 4; ++j)
            {
                const float y = m_Vertices[static_cast<size_t>(k) * 4 + static_cast<size_t>(j)].position.y;
                m_SmallestTop = std::min(m_SmallestTop, y);
                m_LargestBottom = std::max(m_LargestBottom, y);
            }
    }
    else
    {
        m_SmallestTop = std::min(m_SmallestTop, m_CursorY - a);
        m_LargestBottom = std::max(m_LargestBottom, m_CursorY - d);
    }
    // The next line needs this descent for its distance, so it is stored after the height above
    // has used the previous one.
    m_PreviousDescent = d;
    m_Lines.push_back(TextLineRecord{first, static_cast<int32_t>(ScaledMetric(font.m_LineSpacing, z)), m_CursorY - a});
    return true;
}

void TextMeshGenerator::GetBounds(float& x, float& y, float& width, float& height) const
{
    if (m_SmallestTop > m_LargestBottom)
        y = height = 0.0f;
    else
    {
        y = Snap(m_SmallestTop);
        // Both edges are snapped and then subtracted, so the bottom edge stays on the grid as
        // well.
        height = Snap(m_LargestBottom) - y;
    }
    width = Snap(m_LargestWidth);
    // The left edge mirrors AlignLine: lines start at 0, are centred on it or end there. Other
    // alignments report no width.
    switch (m_Settings.alignment)
    {
        case 0: x = 0.0f; break;
        case 1: x = -Snap(width / 2.0f); break;
        case 2: x = -width; break;
        default: x = 0.0f; width = 0.0f; break;
    }
}
} // namespace TextRendering
