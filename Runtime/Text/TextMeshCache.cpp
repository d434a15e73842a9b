/*
 * Keeps finished text layouts so that a repeated request costs a list search instead of a new
 * generation. GetTextMeshGenerator normalises the inputs, compares them with the stored records
 * and on a miss runs the layout generator, whose vertices, triangles, bounds and cursor positions
 * are copied into a new record. Records are laid out around the origin, and callers place them in
 * a rectangle through GetTextAnchorOffset, which the two cursor queries use as well. The list owns
 * its records: a returned pointer is good until AgeTextMeshCache or ClearTextMeshCache deletes the
 * record.
 */
#include "Runtime/Text/TextMeshCache.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
namespace
{
std::vector<CachedTextMesh*> s_Cache;
constexpr uint32_t kMaxAge = 5;
// This is 4 * 16383, whole quads whose vertex indices fit in 16 bits.
constexpr int kMaxMeshVertices = 65532;

bool SameText(const CachedTextMesh& record, const uint16_t* text, int length)
{
    // Comparing the lengths first keeps the comparison below from reading past the caller's text.
    if (static_cast<int>(record.text.size()) != length)
        return false;
    return !text || std::equal(record.text.begin(), record.text.end(), text);
}

void Generate(CachedTextMesh& record, Font& font)
{
    using namespace TextRendering;
    // Four vertices for each UTF-16 unit and four more for the quad that ends the text. Prepare
    // derives its character count from this size: 3 units give 16 vertices, and (16 - 4) / 4 is 3
    // again.
    std::vector<UIVertex> vertices(record.text.size() * 4 + 4, DefaultUIVertex());
    TextLayoutSettings settings;
    settings.text = record.text.data();
    settings.length = static_cast<int>(record.text.size());
    settings.font = &font;
    settings.color = record.color;
    settings.size = record.size;
    settings.wrapWidth = record.wrapWidth;
    // Without a height limit no line is cut off, so the result of Run is not needed below: false
    // then reports a word that had to be broken, and the geometry is complete.
    settings.maxHeight = FLT_MAX;
    settings.richText = record.richText;
    settings.style = record.style;
    settings.scaleFactor = 1.0f;
    settings.lineSpacing = record.lineSpacing;
    settings.roundingScale = record.scale;
    settings.sizeRatio = 1.0f;
    settings.alignment = record.alignment;
    settings.tabSize = static_cast<int>(record.tabSize);
    settings.pixelCorrect = record.pixelCorrect;
    TextMeshGenerator generator(settings, vertices);
    // The order is fixed: Prepare sizes the arrays and resets the state Run works on, and
    // GetBounds reads the extremes that Run collected. The bounds must be in the record before
    // FillTextMesh reads them.
    generator.Prepare();
    generator.Run();
    generator.GetBounds(record.bounds.x, record.bounds.y, record.bounds.width, record.bounds.height);

    if (!record.mesh)
    {
        record.mesh = static_cast<Mesh*>(CreateObjectFromCode(ClassID(Mesh)));
        record.mesh->SetHideFlags(61);
    }
    else
        record.mesh->Clear(false);
    const size_t count = static_cast<size_t>(std::min(generator.GetVertexCount(), kMaxMeshVertices));
    record.positions.resize(count);
    record.colors.resize(count);
    record.uvs.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        record.positions[i] = vertices[i].position;
        record.colors[i] = vertices[i].color;
        record.uvs[i] = vertices[i].uv0;
    }
    // A material without glyphs keeps an empty list, so the list index stays equal to the material
    // index.
    record.triangles.assign(static_cast<size_t>(generator.GetMaterialCount()), std::vector<uint16_t>());
    for (int m = 0; m < generator.GetMaterialCount(); ++m)
    {
        // Indices past the vertices kept index nothing.
        const std::vector<uint16_t>& indices = generator.GetIndices(m);
        std::vector<uint16_t>& kept = record.triangles[static_cast<size_t>(m)];
        // Indices are taken three at a time, so a triangle is kept or dropped as a whole.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            if (indices[t] < count && indices[t + 1] < count && indices[t + 2] < count)
                kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    FillTextMesh(*record.mesh, record, nullptr);
    record.cursorPositions = generator.GetCursorPositions();
}

void DestroyRecord(CachedTextMesh* record)
{
    if (record->mesh)
        DestroyObject(record->mesh);
    delete record;
}
} // namespace

void FillTextMesh(Mesh& mesh, const CachedTextMesh& record, const Matrix4x4f* transform)
{
    const size_t count = record.positions.size();
    // The transform works on a copy; the record stays in layout units for its next user.
    std::vector<Vector3f> positions = record.positions;
    if (transform)
        for (Vector3f& p : positions)
            p = transform->MultiplyPoint3(p);
    mesh.SetVertices(positions.data(), count);
    mesh.SetColors32(record.colors.data(), count);
    mesh.SetUVs(0, reinterpret_cast<const float*>(record.uvs.data()), 2, count);
    // A text without triangles still gets one submesh.
    mesh.SetSubMeshCount(static_cast<int>(std::max<size_t>(record.triangles.size(), 1)), false);
    for (size_t m = 0; m < record.triangles.size(); ++m)
        if (!record.triangles[m].empty())
            mesh.SetTriangles(record.triangles[m].data(), static_cast<uint32_t>(record.triangles[m].size()), static_cast<int>(m), 0, false);
    const TextRectangle& b = record.bounds;
    AABB bounds(Vector3f(b.x + b.width / 2.0f, b.y + b.height / 2.0f, 0.0f), Vector3f(b.width / 2.0f, b.height / 2.0f, 0.0f));
    if (transform)
    {
        MinMaxAABB box;
        // Bit 0 of the corner number picks left or right, bit 1 top or bottom; four corners are
        // enough because the text is flat at z = 0. Encapsulating them keeps the box valid when a
        // negative scale swaps its edges: y from 0 to 20 scaled by -0.1 becomes -2 to 0.
        for (int corner = 0; corner < 4; ++corner)
            box.Encapsulate(transform->MultiplyPoint3(Vector3f(corner & 1 ? b.x + b.width : b.x, corner & 2 ? b.y + b.height : b.y, 0.0f)));
        bounds = AABB(box.GetCenter(), box.GetExtent());
    }
    mesh.SetBounds(bounds);
}

CachedTextMesh* GetTextMeshGenerator(const uint16_t* text, int length, Font* font, int anchor, int alignment, bool richText, bool pixelCorrect,
                                     ColorRGBA32 color, int size, float wrapWidth, float tabSize, float lineSpacing, float scale, uint32_t style)
{
    if (!font)
        font = GetBuiltinFont();
    if (!font)
        return nullptr;
    bool warn = false;
    int sizeKey = size, styleKey = static_cast<int>(style);
    // The key holds the values that take effect. Sizes above the cap share one record, and for a
    // font that is not dynamic size and style become 0, so requests differing just in those share
    // one too.
    if (font->IsDynamic())
        sizeKey = std::min(size, TextRendering::kMaxFontSize);
    else
    {
        warn = size != 0 || style != 0;
        sizeKey = 0;
        styleKey = 0;
    }
    // Alignment 3 follows the column of the anchor: anchor 5 gives 5 % 3 = 2, right-aligned.
    if (anchor >= 0 && anchor <= 8 && alignment == 3)
        alignment = anchor % 3;
    const uint32_t frame = GetCurrentTextFrame();
    for (CachedTextMesh* record : s_Cache)
    {
        if (record->font != font->GetInstanceID())
            continue;
        // Anchor 9 accepts a record whatever its anchor and alignment; on a miss the new record is
        // stored with anchor 0.
        if (anchor != 9 && (record->anchor != anchor || record->alignment != alignment))
            continue;
        if (record->wrapWidth != wrapWidth || record->tabSize != tabSize || record->lineSpacing != lineSpacing)
            continue;
        if (!SameText(*record, text, length))
            continue;
        if (record->size != sizeKey || record->scale != scale || record->style != static_cast<uint32_t>(styleKey) || record->richText != richText ||
            record->pixelCorrect != pixelCorrect || record->color != color)
            continue;
        // Refreshing the frame number on a hit is what keeps a text in use from ageing out.
        record->lastUse = frame;
        return record;
    }
    // Reached on a miss, so a text that stays cached does not repeat the warning with each
    // request.
    if (warn)
        WarningStringObject("Font size and style overrides are only supported for dynamic fonts.", font->GetInstanceID());
    CachedTextMesh* record = new CachedTextMesh();
    record->font = font->GetInstanceID();
    record->anchor = anchor == 9 ? 0 : anchor;
    record->alignment = alignment;
    record->pixelCorrect = pixelCorrect;
    record->wrapWidth = wrapWidth;
    record->lineSpacing = lineSpacing;
    record->tabSize = tabSize;
    record->richText = richText;
    record->size = sizeKey;
    record->scale = scale;
    record->style = static_cast<uint32_t>(styleKey);
    record->color = color;
    // A null text with a positive length becomes that many spaces; a negative length becomes an
    // empty text.
    if (text && length > 0)
        record->text.assign(text, text + length);
    else
        record->text.assign(static_cast<size_t>(std::max(length, 0)), uint16_t(' '));
    // The record joins the list after generation. Glyph requests can run script code, and a record
    // not yet listed cannot be deleted by a cache clear in the meantime.
    Generate(*record, *font);
    record->lastUse = frame;
    s_Cache.push_back(record);
    return record;
}

Vector2f GetTextAnchorOffset(const CachedTextMesh& record, const TextRectangle& r)
{
    // Anchors 0 to 8 form a grid: a % 3 is the column and a / 3 the row. For a rectangle at 0, 0
    // of 100 by 40 and a text height of 10, anchor 5 gives x = 100 and y = (0 + 40 - 10) / 2 = 15.
    // The text width is not subtracted, because the alignment has already placed the lines
    // relative to x = 0.
    const int a = record.anchor;
    if (a < 0 || a > 8)
        return Vector2f(0.0f, 0.0f);
    const float h = record.bounds.height;
    float x = r.x, y = r.y;
    if (a % 3 == 1)
        x = r.x + r.width / 2.0f;
    else if (a % 3 == 2)
        x = r.x + r.width;
    if (a / 3 == 1)
        y = (r.y + (r.y + r.height) - h) / 2.0f;
    else if (a / 3 == 2)
        y = r.y + r.height - h;
    if (record.pixelCorrect)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f GetCursorPosition(const CachedTextMesh& record, const TextRectangle& rect, int index)
{
    const int length = static_cast<int>(record.text.size());
    index = index < 0 ? 0 : std::min(index, length);
    // The same limit as in Prepare, which stores no cursor positions beyond its cut.
    if (4 * static_cast<int64_t>(index) + 4 >= 65536)
        index = TextRendering::kMaxTextCharacters;
    if (record.cursorPositions.empty())
        return GetTextAnchorOffset(record, rect);
    // The list can be shorter than the text; an index past its end lands on the last stored
    // position.
    index = std::min(index, static_cast<int>(record.cursorPositions.size()) - 1);
    const Vector2f o = GetTextAnchorOffset(record, rect);
    const Vector2f& p = record.cursorPositions[static_cast<size_t>(index)];
    return Vector2f(p.x + o.x, p.y + o.y);
}

int GetCursorIndexAtPosition(const CachedTextMesh& record, const TextRectangle& rect, const Vector2f& point)
{
    // The record holds an instance ID, so the font may be gone; the line height then stays 0 and
    // the search falls back on comparing positions.
    Font* font = static_cast<Font*>(PPtrToObject(record.font, ClassID(Font)));
    const Vector2f o = GetTextAnchorOffset(record, rect);
    const Vector2f q(point.x - o.x, point.y - o.y);
    float L = 0.0f;
    if (font)
    {
        L = font->m_LineSpacing;
        // The spacing belongs to the font's own size: 18 at size 16 becomes 36 at size 32.
        if (record.size != 0 && font->m_FontSize != 0)
            L = L * static_cast<float>(std::min(record.size, TextRendering::kMaxFontSize)) / static_cast<float>(font->m_FontSize);
        if (record.pixelCorrect)
            L = std::floor(L + 0.5f);
    }
    const std::vector<Vector2f>& cp = record.cursorPositions;
    const int count = static_cast<int>(cp.size());
    // A binary search over positions ordered by line and then by x. A line matches when its top is
    // at or above the point and less than L above it; with L = 20 and tops at 0 and 20, y = 25
    // finds the second.
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int m = (lo + hi) / 2;
        const float y = cp[static_cast<size_t>(m)].y;
        if (y <= q.y - L)
        {
            lo = m + 1;
            continue;
        }
        if (y > q.y)
        {
            hi = m - 1;
            continue;
        }
        const int next = m + 1 < count ? m + 1 : m;
        // Between neighbours the midpoint decides: with positions 0 and 10, x = 6 is past 5 and
        // moves on to the next. A neighbour on another line counts as far away, so the ends of a
        // line catch points beyond them.
        const float nextX = cp[static_cast<size_t>(next)].y == y ? cp[static_cast<size_t>(next)].x : 10000.0f;
        if ((cp[static_cast<size_t>(m)].x + nextX) / 2.0f < q.x)
        {
            lo = m + 1;
            continue;
        }
        const int previous = m > 0 ? m - 1 : 0;
        const float previousX = cp[static_cast<size_t>(previous)].y == y ? cp[static_cast<size_t>(previous)].x : -10000.0f;
        if ((cp[static_cast<size_t>(m)].x + previousX) / 2.0f > q.x)
        {
            hi = m - 1;
            continue;
        }
        return m;
    }
    // No position matched; hi is the last one before the point, or -1 when there is none, which
    // becomes 0.
    return hi < 0 ? 0 : hi;
}

int GetCharacterIndexAtX(Font& font, const uint16_t* text, int count, int size, uint32_t style, float x)
{
    font.CacheFontForText(text, count, 0, 0, nullptr, 1.0f);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float advance = font.GetCharacterAdvance(text[i], size, style, 1.0f);
        // A character without an advance ends the measurement with -1, which callers must tell
        // apart from an index.
        if (advance == 0.0f)
            return -1;
        sum += advance;
        // With advances of 8 and 8, x = 10 gives sums 8 and 16 and returns index 1. An x at or
        // beyond the full width returns count.
        if (sum > x)
            return i;
    }
    return count;
}

void ClearTextMeshCache()
{
    // Destroying a mesh may reach script code: take the list first.
    std::vector<CachedTextMesh*> records;
    records.swap(s_Cache);
    for (CachedTextMesh* record : records)
        DestroyRecord(record);
}

void AgeTextMeshCache()
{
    const uint32_t frame = GetCurrentTextFrame();
    // Walking backwards lets a record be erased without skipping a neighbour. One last used in
    // frame 10 survives frame 15 and goes in frame 16; it leaves the list before it is deleted, so
    // the list holds no dead pointer.
    for (size_t i = s_Cache.size(); i-- > 0;)
    {
        CachedTextMesh* record = s_Cache[i];
        if (frame > record->lastUse + kMaxAge)
        {
            s_Cache.erase(s_Cache.begin() + static_cast<std::ptrdiff_t>(i));
            DestroyRecord(record);
        }
    }
}

size_t GetTextMeshCacheSize() { return s_Cache.size(); }
} // namespace TextRenderingPrivate
