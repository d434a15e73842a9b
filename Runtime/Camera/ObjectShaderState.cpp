/*
 * Works out which lightmap keywords and textures an object needs from its static and dynamic
 * lightmap index, and writes them into the pass context and the device's built-in texture slots.
 * ComputeLightmapState fills a LightmapState from the snapshot alone; SetLightmapState applies it,
 * and SetTextureBinding reports a texture of the wrong dimension. SetLightmapDecodeValues puts the
 * decode vectors into the context's properties and is independent of these.
 */
#include "Runtime/Camera/ObjectShaderState.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

const char* const kDimensionMismatchMessageFormat = "Error assigning %s texture to %s texture property '%s': Dimensions must match";

namespace
{
// "LIGHTMAP_OFF" is built-in keyword 11; the built-in texture "orvan_Lightmap" is slot 10.
constexpr int kFirstLightmapKeyword = 11;
constexpr int kFirstLightmapTextureSlot = 10;

const char* DimensionName(int32_t d)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return d >= 0 && d <= 5 ? kNames[d] : "any";
}
} // namespace

void SetTextureBinding(CheckedTextureBinding& binding, uint32_t textureID, int32_t dimension, const char* propertyName)
{
    // The binding is stored before the check, so a mismatch logs an error but still takes effect.
    // Clearing with ID 0 and dimension 0 skips the check.
    binding.textureID = textureID;
    binding.dimension = dimension;
    if (textureID == 0 && dimension == 0)
        return;
    if (binding.expectedDimension != kTexDimAny && binding.expectedDimension != dimension)
        ErrorString(FormatString(kDimensionMismatchMessageFormat, DimensionName(dimension), DimensionName(binding.expectedDimension), propertyName).c_str());
}

void ComputeLightmapState(const LightmapTextures& snapshot, uint16_t staticIndex, uint16_t dynamicIndex, LightmapState& out)
{
    out = LightmapState();
    // 65534 and 65535 both mean no static lightmap, while for the dynamic index only 65535 means
    // none.
    const bool hasStatic = staticIndex < 65534;
    const bool hasDynamic = dynamicIndex != 65535;
    if (hasStatic || hasDynamic)
    {
        if (snapshot.lightmapsMode == 2)
            out.keywords |= kKeywordDirLightmapSeparate;
        else if (snapshot.lightmapsMode == 1)
            out.keywords |= kKeywordDirLightmapCombined;
    }
    if (!hasStatic)
        out.keywords |= kKeywordLightmapOff;
    else
    {
        out.keywords |= kKeywordLightmapOn;
        // An index past the snapshot still counts as lightmapped: index 5 with three lightmaps
        // turns the keyword on and sets the bound bits, but with texture ID 0.
        const bool inRange = staticIndex < snapshot.lightmapCount;
        SetTextureBinding(out.lightmap, inRange ? snapshot.lightmaps[staticIndex][0] : 0, kTexDim2D, "orvan_Lightmap");
        SetTextureBinding(out.lightmapInd, inRange ? snapshot.lightmaps[staticIndex][1] : 0, kTexDim2D, "orvan_LightmapInd");
        out.boundMask |= 3u;
    }
    if (!hasDynamic)
        out.keywords |= kKeywordDynamicLightmapOff;
    else
    {
        out.keywords |= kKeywordDynamicLightmapOn;
        const bool inRange = dynamicIndex < snapshot.realtimeCount;
        const uint32_t* ids = inRange ? snapshot.realtime[dynamicIndex] : nullptr;
        SetTextureBinding(out.dynamicLightmap, ids ? ids[0] : 0, kTexDim2D, "orvan_DynamicLightmap");
        out.boundMask |= 4u;
        // Dynamic bits grow with the mode: mode 0 gives boundMask 4, mode 1 gives 4 + 8 = 12, mode
        // 2 gives 28; a static lightmap adds 3.
        if (snapshot.lightmapsMode != 0)
        {
            SetTextureBinding(out.dynamicDirectionality, ids ? ids[1] : 0, kTexDim2D, "orvan_DynamicDirectionality");
            out.boundMask |= 8u;
        }
        if (snapshot.lightmapsMode == 2)
        {
            SetTextureBinding(out.dynamicNormal, ids ? ids[2] : 0, kTexDim2D, "orvan_DynamicNormal");
            out.boundMask |= 16u;
        }
    }
}

void SetLightmapState(const LightmapTextures& snapshot, uint16_t staticIndex, uint16_t dynamicIndex, PassRenderContext& context)
{
    LightmapState state;
    ComputeLightmapState(snapshot, staticIndex, dynamicIndex, state);
    // The lightmap keywords are built-in keywords 11 to 16, in the order of the bits.
    for (int bit = 0; bit < 6; ++bit)
    {
        const int keyword = kFirstLightmapKeyword + bit;
        // Bit 0 is keyword 11, so mask 2048 in word 0. Keywords that don't apply are cleared, or
        // those of the object set before would stay on.
        const uint64_t mask = 1ull << (keyword % 64);
        if (state.keywords & (1u << bit))
            context.keywords.words[keyword / 64] |= mask;
        else
            context.keywords.words[keyword / 64] &= ~mask;
    }
    if (!IsGfxDevice())
        return;
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    const CheckedTextureBinding* bindings[5] = {&state.lightmap, &state.lightmapInd, &state.dynamicLightmap, &state.dynamicDirectionality,
                                                &state.dynamicNormal};
    for (int i = 0; i < 5; ++i)
        if (state.boundMask & (1u << i))
        {
            // Bit i belongs to slot 10 + i. Slots without a bit keep their earlier entry, and
            // texture ID 0 stores dimension 0.
            BuiltinTextureEntry& entry = values.textures[kFirstLightmapTextureSlot + i];
            entry.textureID = bindings[i]->textureID;
            entry.dimension = bindings[i]->textureID ? kTexDim2D : 0;
        }
}

void SetLightmapDecodeValues(const Vector4f& staticDecode, const Vector4f& dynamicDecode, PassRenderContext& context)
{
    // The names are looked up once, on the first call, and the IDs reused.
    static const int32_t kLightmapHDR = FastPropertyName::GetOrCreate("orvan_Lightmap_HDR");
    static const int32_t kDynamicLightmapHDR = FastPropertyName::GetOrCreate("orvan_DynamicLightmap_HDR");
    context.properties.SetVector(kLightmapHDR, staticDecode, 0);
    context.properties.SetVector(kDynamicLightmapHDR, dynamicDecode, 0);
}
