#pragma once
// One textured screen rectangle of the immediate GUI, plain or as a nine-slice
// whose borders keep their pixel size, drawn from the dynamic vertex buffer
// with the built-in GUI texture material (or the caller's). The caller sets
// the screen-space matrices.
#include <cstdint>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Color.h"

class Texture;
class Material;

struct GUITextureVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "the GUI texture vertex is 24 bytes");

struct GUITextureBorders
{
    int left = 0, right = 0, top = 0, bottom = 0;
    bool Any() const { return left || right || top || bottom; }
};

// Writes 4 vertices and 6 indices, or 16 and 54 with any border; the counts.
// textureWidth and textureHeight are the GPU size the border UVs divide by.
void BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, const GUITextureBorders& borders, float borderScale,
                             int textureWidth, int textureHeight, ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices,
                             uint32_t& vertexCount, uint32_t& indexCount);

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, const GUITextureBorders& borders, ColorRGBA32 color,
                    float borderScale, Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material = nullptr);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom, ColorRGBA32 color,
                    Material* material = nullptr);

// The built-in material made once from "Hidden/Internal-GUITexture"; null without the shader.
Material* GetGUITextureMaterial();
void ReleaseGUITextureMaterial();
