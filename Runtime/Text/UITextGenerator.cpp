/*
 * Turns a UTF-8 string and UI settings into vertices, character records and line records placed
 * around a box's pivot. Populate converts the text to UTF-16, runs a TextMeshGenerator on it, and
 * with best fit repeats the run as a binary search over sizes. The last run's output is shifted by
 * GetAlignmentOffset and flipped from y downward to y upward. The record counts as populated only
 * once all of that is done.
 */
#include "Runtime/Text/UITextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Strings/Utf16String.h"
#include "Runtime/Text/Font.h"

namespace TextRendering
{
// Anchors 0 to 8 run row by row from the top left; other values add no anchor shift. The result is
// still y downward. With h 100, by 0, bh 20, py 0.5 and anchor 4, y is 40 - 50 = -10, so after the
// caller's flip the text spans +10 to -10 around the pivot.
Vector3f GetAlignmentOffset(float w, float h, float, float by, float, float bh, int anchor, float px, float py, bool round)
{
    float x = 0.0f, y = 0.0f;
    if (anchor == 1 || anchor == 4 || anchor == 7)
        x = w / 2.0f;
    else if (anchor == 2 || anchor == 5 || anchor == 8)
        x = w;
    x -= px * w;
    if (anchor >= 0 && anchor <= 2)
        y = -by;
    else if (anchor >= 3 && anchor <= 5)
        y = (h - bh) / 2.0f - by;
    else if (anchor >= 6 && anchor <= 8)
        y = h - (by + bh);
    // The pivot is measured from the bottom and layout y from the top, hence 1 - py.
    y -= (1.0f - py) * h;
    if (round)
    {
        // Halves round upward, also below zero: -2.5 becomes -2.
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector3f(x, y, 0.0f);
}

bool PopulateUITextGenerator(UITextGeneratorData& data, const char* utf8, size_t length, TextRenderingPrivate::Font* font, const UITextGenerationSettings& s)
{
    data.populated = false;
    if (!font)
        return false;
    const int a = s.anchor;
    const int alignment = (a == 1 || a == 4 || a == 7) ? 1 : ((a == 2 || a == 5 || a == 8) ? 2 : 0);
    // The small addition keeps a zero extent above 0, because the generator reads a wrap width of
    // 0 or less as no wrapping.
    const float boxWidth = s.extentsX * s.scaleFactor + 0.0001f;
    const float boxHeight = s.extentsY * s.scaleFactor + 0.0001f;
    const float wrapWidth = s.horizontalOverflow == 1 ? FLT_MAX : boxWidth;
    const float maxHeight = s.verticalOverflow == 1 ? FLT_MAX : boxHeight;
    // With overflow in both directions no box limits the text, so there is nothing to fit.
    const bool bestFit = s.bestFit && !(s.horizontalOverflow == 1 && s.verticalOverflow == 1);
    int base = s.fontSize;
    // A font that is not dynamic keeps 0 here, which the generator takes as the font's own size.
    if (base == 0)
        base = font->IsDynamic() ? font->m_FontSize : 0;
    auto scaled = [&s](int v) { return std::min(static_cast<int>(std::floor(static_cast<float>(v) * s.scaleFactor)), kMaxFontSize); };
    const int size = scaled(base);
    int lo = scaled(s.minSize), hi = scaled(std::max(s.minSize, s.maxSize));
    int C = size;
    if (bestFit)
        C = size < lo ? lo : (size > hi ? hi : size);

    // UTF-16 never needs more units than UTF-8 has bytes, and the extra unit gives an empty string
    // a buffer too. A failed conversion is laid out as empty text.
    std::vector<uint16_t> text(length + 1);
    int32_t units = ConvertUtf8ToUtf16(utf8 ? utf8 : "", length, text.data(), text.size());
    if (units < 0)
        units = 0;
    // C stays the layout size on every pass; the candidate D reaches the generator only through
    // sizeRatio.
    int D = C;
    for (;;)
    {
        // Four vertices for each possible character plus the extra trailing quad. The array's size
        // is the generator's capacity, so it must be set before the run.
        const size_t wanted = length * 4 + 4;
        if (data.vertices.size() < wanted)
            data.vertices.resize(wanted, DefaultUIVertex());
        else
            data.vertices.resize(wanted);
        TextLayoutSettings layout;
        layout.text = text.data();
        layout.length = units;
        layout.font = font;
        layout.color = s.color;
        layout.size = C;
        layout.wrapWidth = wrapWidth;
        layout.maxHeight = maxHeight;
        layout.richText = s.richText;
        layout.style = s.style;
        layout.scaleFactor = s.scaleFactor;
        layout.lineSpacing = s.lineSpacing;
        layout.roundingScale = 1.0f;
        layout.sizeRatio = C != 0 ? static_cast<float>(D) / static_cast<float>(C) : 1.0f;
        layout.alignment = alignment;
        layout.tabSize = 4;
        layout.pixelCorrect = true;
        layout.generateOutOfBounds = s.generateOutOfBounds;
        layout.alignByGeometry = s.alignByGeometry;
        TextMeshGenerator generator(layout, data.vertices);
        generator.Prepare();
        const bool fits = generator.Run();
        // lo is the largest size known to fit. From lo 10, hi 40 and D 14, a fit gives lo 14 and D
        // 27; a miss then gives hi 26 and D 20. Rounding up makes lo 10, hi 11 try 11 instead of
        // repeating 10. If even the smallest size misses, hi drops below lo, D comes out as lo,
        // and one last pass uses it.
        if (bestFit && lo < hi)
        {
            if (fits)
                lo = D;
            else
                hi = D - 1;
            D = (lo + hi + 1) / 2;
            continue;
        }
        data.fontSizeUsed = D;
        float bx, by, bw, bh;
        generator.GetBounds(bx, by, bw, bh);
        // The box may take the size of the text only in a direction that overflows, and only on
        // request. This comes before the offset, which places the text in the final box.
        data.extentsWidth = s.horizontalOverflow == 1 && s.updateBounds ? bw : boxWidth;
        data.extentsHeight = s.verticalOverflow == 1 && s.updateBounds ? bh : boxHeight;
        const Vector3f o = GetAlignmentOffset(data.extentsWidth, data.extentsHeight, bx, by, bw, bh, s.anchor, s.pivotX, s.pivotY, true);
        const int count = std::min(generator.GetVertexCount(), static_cast<int>(data.vertices.size()));
        for (int i = 0; i < count; ++i)
        {
            Vector3f& p = data.vertices[static_cast<size_t>(i)].position;
            // The offset is in layout space, so it is added before y changes sign. Cursors and
            // line tops below follow the same order to stay in step with the vertices.
            p = Vector3f(p.x + o.x, -(p.y + o.y), p.z + o.z);
        }
        const std::vector<Vector2f>& cursors = generator.GetCursorPositions();
        data.characters.resize(cursors.size());
        for (size_t i = 0; i < cursors.size(); ++i)
            data.characters[i] = UICharInfo{Vector2f(cursors[i].x + o.x, -(cursors[i].y + o.y)), generator.GetWidths()[i]};
        const std::vector<TextLineRecord>& lines = generator.GetLines();
        data.lines.resize(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            data.lines[i] = UILineInfo{lines[i].firstCharacter, lines[i].height, -(lines[i].topY + o.y)};
        data.vertexCount = count;
        data.vertices.resize(static_cast<size_t>(count));
        data.populated = true;
        return true;
    }
}
} // namespace TextRendering
