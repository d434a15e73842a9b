/*
 * Draws a texture into a screen rectangle, as one quad or, with borders, as a 3 x 3 grid whose
 * corners keep their pixel size. The full DrawGUITexture reserves a dynamic vertex chunk, has
 * BuildGUITextureGeometry fill it, releases it, then sets the texture on the material and draws
 * the same chunk once per pass. The short overloads supply defaults and end in the full one. One
 * built-in material, made on demand and held in s_GUITextureMaterial, serves callers that pass
 * none, until ReleaseGUITextureMaterial destroys it.
 */
#include "Runtime/Camera/GUITexture.h"

#include <cmath>

#include "Runtime/Camera/BuiltinShaderMaterials.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
PPtr<Material> s_GUITextureMaterial;

// Vertices run row by row from yBottom, so 0 and 1 are the yBottom corners and 2 and 3 the yTop
// ones. Both triangles wind the same way, as the grid cells do.
const uint16_t kRectIndices[6] = {0, 2, 1, 1, 2, 3};

// The offsets describe GUITextureVertex as it lies in memory: 12 bytes of position, 4 of packed
// colour, then two floats of texture coordinates. A change to the struct has to be repeated here.
ChannelLayout GUITextureVertexLayout()
{
    ChannelLayout l;
    l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    l.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    l.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
    return l;
}

// A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. Zero and negative sizes
// give false.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A texture padded on the GPU samples only its data part.
Vector2f MainTextureScale(const Texture& texture)
{
    const int gw = texture.GetGLWidth(), gh = texture.GetGLHeight();
    if ((IsPowerOfTwo(gw) && IsPowerOfTwo(gh)) || texture.GetDimension() != kTexDim2D || texture.SupportsNonPowerOfTwoAsIs())
        return Vector2f(1.0f, 1.0f);
    const int m = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int dw = texture.GetDataWidth() >> m, dh = texture.GetDataHeight() >> m;
    // The shift can bring a small data size to 0 (3 >> 2), so a size below 1 gives scale 1 instead
    // of a division by zero.
    return Vector2f(dw < 1 ? 1.0f : float(gw >> m) / float(dw), dh < 1 ? 1.0f : float(gh >> m) / float(dh));
}
} // namespace

// The caller provides the room: 4 vertices and 6 indices without borders, 16 and 54 with them. The
// counts written come back in the last two parameters.
void BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, const GUITextureBorders& borders, float borderScale,
                             int textureWidth, int textureHeight, ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices,
                             uint32_t& vertexCount, uint32_t& indexCount)
{
    // Edges are rounded, not the width, so rectangles that share an edge meet without a gap: x
    // 10.4 with width 20.3 runs from 10 to 31, and a neighbour starting at 30.7 also starts at 31.
    const float x0 = std::floor(screenRect.x + 0.5f), x1 = std::floor(screenRect.x + screenRect.width + 0.5f);
    const float yTop = std::floor(screenRect.y + 0.5f), yBottom = std::floor(screenRect.y + screenRect.height + 0.5f);
    const float uLeft = sourceRect.x, uRight = sourceRect.x + sourceRect.width;
    const float vLow = sourceRect.y, vHigh = sourceRect.y + sourceRect.height;
    const uint32_t packed = color.GetUInt32();
    if (!borders.Any())
    {
        // The larger screen y is paired with the lower v, so y grows downwards while v grows
        // upwards.
        const float xs[2] = {x0, x1}, us[2] = {uLeft, uRight}, ys[2] = {yBottom, yTop}, vs[2] = {vLow, vHigh};
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                vertices[row * 2 + col] = GUITextureVertex{xs[col], ys[row], 0.0f, packed, us[col], vs[row]};
        for (int i = 0; i < 6; ++i)
            indices[i] = kRectIndices[i];
        vertexCount = 4;
        indexCount = 6;
        return;
    }
    // Sizes of 0 or less become 1, as both are divisors below.
    const float s = borderScale, W = float(textureWidth > 0 ? textureWidth : 1), H = float(textureHeight > 0 ? textureHeight : 1);
    const float xs[4] = {x0, x0 + float(borders.left), x1 - float(borders.right), x1};
    // Borders are whole pixels on screen, but in the texture they are scaled and divided by its
    // size: left 8 with scale 1 on a 64 wide texture moves x by 8 and u by 0.125.
    const float us[4] = {uLeft, uLeft + float(borders.left) * s / W, uRight - float(borders.right) * s / W, uRight};
    const float ys[4] = {yBottom, yBottom - float(borders.bottom), yTop + float(borders.top), yTop};
    const float vs[4] = {vLow, vLow + float(borders.bottom) * s / H, vHigh - float(borders.top) * s / H, vHigh};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            vertices[row * 4 + col] = GUITextureVertex{xs[col], ys[row], 0.0f, packed, us[col], vs[row]};
    uint16_t* out = indices;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // The lower-index corner of the cell; the next column is v + 1 and the next row v + 4.
            // Cell r 1, c 1 has v 5 and gives 5, 9, 6, 6, 9, 10. Nine cells of six make the 54
            // indices.
            const uint16_t v = static_cast<uint16_t>(4 * r + c);
            const uint16_t cell[6] = {v, uint16_t(v + 4), uint16_t(v + 1), uint16_t(v + 1), uint16_t(v + 4), uint16_t(v + 5)};
            for (uint16_t i : cell)
                *out++ = i;
        }
    vertexCount = 16;
    indexCount = 54;
}

Material* GetGUITextureMaterial()
{
    if (Material* cached = s_GUITextureMaterial)
        return cached;
    // The script mapper is asked first, with the built-in shader as fallback. When neither has it,
    // null is returned and nothing is cached, so the next call tries again.
    ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerIfExists(kScriptMapper));
    Shader* shader = mapper ? mapper->FindShader("Hidden/Internal-GUITexture") : nullptr;
    if (!shader)
        shader = Shader::FindBuiltinShader("Internal-GUITexture.shader");
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    s_GUITextureMaterial = PPtr<Material>(material);
    return material;
}

void ReleaseGUITextureMaterial()
{
    if (Material* material = s_GUITextureMaterial)
        DestroyObject(material);
    // Cleared after the destroy, so the next GetGUITextureMaterial makes a new material.
    s_GUITextureMaterial = PPtr<Material>();
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, const GUITextureBorders& borders, ColorRGBA32 color,
                    float borderScale, Material* material)
{
    Material* builtin = GetGUITextureMaterial();
    if (!texture)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    PassRenderContext* context = GetGlobalPassContext();
    if (!material)
        material = builtin;
    // Unlike a null texture, a missing device, pass context or material is not logged.
    if (!device || !context || !material)
        return;
    const bool nineSlice = borders.Any();
    const uint32_t maxVertices = nineSlice ? 16 : 4, maxIndices = nineSlice ? 54 : 6;
    DynamicVBO& vbo = device->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo.GetChunk(sizeof(GUITextureVertex), maxVertices, maxIndices, kPrimitiveTriangles, chunk))
        return;
    uint32_t vertexCount = 0, indexCount = 0;
    BuildGUITextureGeometry(screenRect, sourceRect, borders, borderScale, texture->GetGLWidth(), texture->GetGLHeight(), color,
                            static_cast<GUITextureVertex*>(chunk.vertexData), static_cast<uint16_t*>(chunk.indexData), vertexCount, indexCount);
    // Released with the counts really written, and before the first DrawChunk; the handle stays in
    // use for the draws below.
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);

    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    material->GetProperties();
    // Written into the material itself, so a caller's own material keeps this texture and scale
    // after the draw.
    material->SetTexture(kMainTex, texture);
    material->SetTextureScaleAndOffset(kMainTex, MainTextureScale(*texture), Vector2f(0.0f, 0.0f));
    VertexDeclaration* declaration = device->GetVertexDeclaration(GUITextureVertexLayout());
    const int passes = material->GetPassCount();
    for (int p = 0; p < passes; ++p)
        if (const ChannelAssignments* channels = material->SetPass(p, *context))
            vbo.DrawChunk(chunk, *channels, channels->channelMask, declaration);
}

// Whole texture, no borders: the source rectangle covers 0 to 1 on both axes.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), GUITextureBorders(), color, 1.0f, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom, ColorRGBA32 color, Material* material)
{
    GUITextureBorders borders;
    borders.left = left;
    borders.right = right;
    borders.top = top;
    borders.bottom = bottom;
    // With scale 1 a border pixel on screen matches one texel: left 12 on a 48 wide texture takes
    // u from 0 to 0.25.
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), borders, color, 1.0f, material);
}
