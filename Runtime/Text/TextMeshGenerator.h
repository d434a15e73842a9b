#pragma once
// The one layout engine: a UTF-16 string, a font and layout settings become
// quads (four vertices per character position, y growing downward), index lists
// per material, per-position cursor positions, widths and sizes, line records
// and bounds. The output always ends with one extra trailing quad.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Text/TextFormatting.h"

namespace TextRenderingPrivate
{
class Font;
}

namespace TextRendering
{
// The UI vertex of the canvas and of the script-side records: 60 bytes,
// position, normal, colour, two texture coordinates, tangent.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "the UI vertex is 60 bytes");
// Position 0, normal (0, 0, -1), white, texture coordinates 0, tangent (1, 0, 0, -1).
UIVertex DefaultUIVertex();

// One generated character: the cursor before it and its advance (12 bytes).
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "a character record is 12 bytes");

// One generated line: first character, height, top (12 bytes).
struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
};
static_assert(sizeof(UILineInfo) == 12, "a line record is 12 bytes");

constexpr int kMaxTextMaterials = 8;
constexpr int kMaxTextCharacters = 16382;

struct TextLayoutSettings
{
    const uint16_t* text = nullptr;   // null counts as empty
    int length = 0;
    TextRenderingPrivate::Font* font = nullptr;   // never null
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;                     // 0: the font's own size
    float wrapWidth = 0.0f;           // 0 or less: no wrapping
    float maxHeight = 3.402823466e+38f;
    bool richText = false;
    uint32_t style = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;         // factor on the distance between baselines
    float roundingScale = 1.0f;
    float sizeRatio = 1.0f;
    int alignment = 0;                // 0 left, 1 centre, 2 right, other none
    int tabSize = 4;                  // in widths of the space
    bool pixelCorrect = true;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

struct TextLineRecord
{
    int32_t firstCharacter;
    int32_t height;
    float topY;
};

class TextMeshGenerator
{
public:
    // Vertices go into the caller's array; its size is the capacity.
    TextMeshGenerator(const TextLayoutSettings& settings, std::vector<UIVertex>& vertices);

    void Prepare();
    bool Run();
    // x, y, width, height of the laid-out text in layout coordinates.
    void GetBounds(float& x, float& y, float& width, float& height) const;

    int GetVertexCount() const { return m_VertexCount; }
    int GetPositionCount() const { return static_cast<int>(m_CursorPositions.size()); }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetWidths() const { return m_Widths; }
    const std::vector<int>& GetSizes() const { return m_Sizes; }
    const std::vector<TextLineRecord>& GetLines() const { return m_Lines; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    int GetMaterialCount() const { return m_MaterialCount; }
    int GetEffectiveSize() const { return m_EffectiveSize; }
    bool Fits() const { return m_Fits; }

private:
    struct Format
    {
        uint32_t style;
        ColorRGBA32 color;
        int size;
        int material;
        float qx, qy, qw, qh;
    };

    float Snap(float v) const;
    float ScaledMetric(float metric, int size) const;
    bool ApplyFormatChanges(int& i);
    bool Glyph(int i, uint16_t c);
    void Space(int i);
    bool Tab(int i);
    bool Newline(int i);
    bool WrapLine(int i);
    void AlignLine(int first, int last, int end);
    bool EndLine(int first, int end, float& height);
    void SetQuad(int i, float left, float top, float right, float bottom);
    void Shift(int first, int endInclusive, float dx, float dy);

    TextLayoutSettings m_Settings;
    std::vector<uint16_t> m_Text;
    std::vector<UIVertex>& m_Vertices;
    std::vector<TextFormatChange> m_Changes;
    std::vector<Format> m_Stack;
    size_t m_NextChange = 0;
    std::vector<uint16_t> m_Indices[kMaxTextMaterials];
    int m_MaterialCount = 1;
    std::vector<Vector2f> m_CursorPositions;
    std::vector<float> m_Widths;
    std::vector<int> m_Sizes;
    std::vector<TextLineRecord> m_Lines;
    int m_EffectiveSize = 0;
    int m_Count = 0;
    int m_VertexCount = 0;
    float m_TabWidth = 0.0f;
    float m_CursorX = 0.0f, m_CursorY = 0.0f, m_CursorZ = 0.0f;
    float m_LargestWidth = 0.0f, m_SmallestTop = 0.0f, m_LargestBottom = 0.0f, m_PreviousDescent = 0.0f;
    float m_LineWidth = 0.0f, m_WordWidth = 0.0f, m_WordStartX = 0.0f;
    int m_Whitespace = 0, m_BreakPoint = 0, m_WordStart = 0, m_LineStart = 0;
    uint16_t m_PreviousGlyph = 0;
    bool m_Fits = true;
};
} // namespace TextRendering
