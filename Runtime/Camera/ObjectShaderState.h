#pragma once
// What the render loops set per drawn object: texture bindings checked against
// the dimension their slot expects, and a renderer's lightmap keywords and
// lightmap textures. The lightmap state is returned as a record that the
// forward path applies to its pass context.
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
};

void SetLightmapState(const LightmapTextures& snapshot, uint16_t staticIndex, uint16_t dynamicIndex, LightmapState& out);
