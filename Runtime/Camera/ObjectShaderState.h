#pragma once
// What the render loops set per drawn object: texture bindings checked against
// the dimension their slot expects, and a renderer's lightmap keywords (in the
// pass context) and lightmap textures (the device's built-in slots).
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"


struct CheckedTextureBinding
{
    uint32_t textureID = 0;
    int32_t dimension = 0;
    int32_t expectedDimension = kTexDim2D;
};

extern const char* const kDimensionMismatchMessageFormat;

// Stores the texture; a dimension the slot does not expect is logged (the binding is made anyway).
void SetTextureBinding(CheckedTextureBinding& binding, uint32_t textureID, int32_t dimension, const char* propertyName);

enum LightmapKeywordBits : uint32_t
{
    kKeywordLightmapOff = 1u << 0,
    kKeywordLightmapOn = 1u << 1,
    kKeywordDirLightmapCombined = 1u << 2,
    kKeywordDirLightmapSeparate = 1u << 3,
    kKeywordDynamicLightmapOff = 1u << 4,
    kKeywordDynamicLightmapOn = 1u << 5,
};

struct LightmapTextures
{
    // Lightmap texture-ID pairs (colour, directional) and real-time GI triples.
    const uint32_t (*lightmaps)[2] = nullptr;
    uint32_t lightmapCount = 0;
    const uint32_t (*realtime)[3] = nullptr;
    uint32_t realtimeCount = 0;
    int32_t lightmapsMode = 0;   // 1 combined directional, 2 separate directional
};

struct LightmapState
{
    uint32_t keywords = 0;
    CheckedTextureBinding lightmap, lightmapInd, dynamicLightmap, dynamicDirectionality, dynamicNormal;
    // Which of the five bindings above were made (bit i: the i-th), the others left as they were.
    uint32_t boundMask = 0;
};

struct PassRenderContext;
struct Vector4f;

// The state a renderer's indices ask for.
void ComputeLightmapState(const LightmapTextures& snapshot, uint16_t staticIndex, uint16_t dynamicIndex, LightmapState& out);
// Sets the six lightmap keywords in the context's set and binds the textures to
// the device's built-in slots orvan_Lightmap .. orvan_DynamicNormal.
void SetLightmapState(const LightmapTextures& snapshot, uint16_t staticIndex, uint16_t dynamicIndex, PassRenderContext& context);
// orvan_Lightmap_HDR and orvan_DynamicLightmap_HDR in the context's sheet.
void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, PassRenderContext& context);
