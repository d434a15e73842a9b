#pragma once
// The engine side of the script-side TextGenerator: one native record per
// generator, filled by Populate with UI vertices (y upward, the box's pivot at
// the origin), character and line records.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace TextRendering
{
struct UITextGenerationSettings
{
    ColorRGBA32 color{255, 255, 255, 255};
    int fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    uint32_t style = 0;
    bool richText = true;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    int verticalOverflow = 0;     // 1: overflow
    int horizontalOverflow = 0;   // 1: overflow
    bool updateBounds = false;
    int anchor = 0;
    float extentsX = 0.0f, extentsY = 0.0f;
    float pivotX = 0.5f, pivotY = 0.5f;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

struct UITextGeneratorData
{
    std::vector<UIVertex> vertices;
    std::vector<UICharInfo> characters;
    std::vector<UILineInfo> lines;
    bool populated = false;
    float extentsWidth = 0.0f, extentsHeight = 0.0f;
    int vertexCount = 0;
    int fontSizeUsed = 0;
};

// Lays a UTF-8 string out; false (and not populated) without a font.
bool PopulateUITextGenerator(UITextGeneratorData& data, const char* utf8, size_t length, TextRenderingPrivate::Font* font,
                             const UITextGenerationSettings& settings);

// Where the laid-out bounds go in a box of the anchor and pivot.
Vector3f GetAlignmentOffset(float boxWidth, float boxHeight, float bx, float by, float bw, float bh, int anchor, float pivotX, float pivotY, bool round);
} // namespace TextRendering
