#pragma once
// Finished generations kept across frames: the 3D text component and the
// immediate-mode GUI ask for the same texts frame after frame. Keyed by every
// input of the layout; records not asked for in the last five frames go.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObject.h"

class Mesh;
class Matrix4x4f;

namespace TextRenderingPrivate
{
class Font;

struct TextRectangle
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

struct CachedTextMesh
{
    Mesh* mesh = nullptr;
    InstanceID font = 0;
    TextRectangle bounds;
    int anchor = 0;
    bool pixelCorrect = false;
    float wrapWidth = 0.0f;
    int alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    int size = 0;
    float scale = 1.0f;
    uint32_t style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    std::vector<uint16_t> text;
    std::vector<Vector2f> cursorPositions;
    uint32_t lastUse = 0;
    // The mesh's vertices and triangles as generated, for copies into other meshes.
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<std::vector<uint16_t>> triangles;
};

// A null font is the built-in "Arial.ttf".
CachedTextMesh* GetTextMeshGenerator(const uint16_t* text, int length, Font* font, int anchor, int alignment, bool richText, bool pixelCorrect,
                                     ColorRGBA32 color, int size, float wrapWidth, float tabSize, float lineSpacing, float scale, uint32_t style);
Vector2f GetTextAnchorOffset(const CachedTextMesh& record, const TextRectangle& rect);
Vector2f GetCursorPosition(const CachedTextMesh& record, const TextRectangle& rect, int index);
int GetCursorIndexAtPosition(const CachedTextMesh& record, const TextRectangle& rect, const Vector2f& point);
int GetCharacterIndexAtX(Font& font, const uint16_t* text, int count, int size, uint32_t style, float x);
void ClearTextMeshCache();
// Drops records last used more than five frames before the current one.
void AgeTextMeshCache();
size_t GetTextMeshCacheSize();
// Copies a generation into a mesh, its positions and bounds transformed when a matrix is given.
void FillTextMesh(Mesh& mesh, const CachedTextMesh& record, const Matrix4x4f* transform);
} // namespace TextRenderingPrivate
