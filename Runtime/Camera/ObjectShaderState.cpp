#include "Runtime/Camera/ObjectShaderState.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

const char* const kDimensionMismatchMessageFormat = "Error assigning %s texture to %s texture property '%s': Dimensions must match";

namespace
{
const char* DimensionName(int32_t d)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return d >= 0 && d <= 5 ? kNames[d] : "any";
}
} // namespace

void SetTextureBinding(CheckedTextureBinding& binding, uint32_t textureID, int32_t dimension, const char* propertyName)
{
    binding.textureID = textureID;
    binding.dimension = dimension;
    if (textureID == 0 && dimension == 0)
        return;
    if (binding.expectedDimension != kTexDimAny && binding.expectedDimension != dimension)
        ErrorString(FormatString(kDimensionMismatchMessageFormat, DimensionName(dimension), DimensionName(binding.expectedDimension), propertyName).c_str());
}

void SetLightmapState(const LightmapTextures& snapshot, uint16_t staticIndex, uint16_t dynamicIndex, LightmapState& out)
{
    out = LightmapState();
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
        const bool inRange = staticIndex < snapshot.lightmapCount;
        SetTextureBinding(out.lightmap, inRange ? snapshot.lightmaps[staticIndex][0] : 0, kTexDim2D, "orvan_Lightmap");
        SetTextureBinding(out.lightmapInd, inRange ? snapshot.lightmaps[staticIndex][1] : 0, kTexDim2D, "orvan_LightmapInd");
    }
    if (!hasDynamic)
        out.keywords |= kKeywordDynamicLightmapOff;
    else
    {
        out.keywords |= kKeywordDynamicLightmapOn;
        const bool inRange = dynamicIndex < snapshot.realtimeCount;
        const uint32_t* ids = inRange ? snapshot.realtime[dynamicIndex] : nullptr;
        SetTextureBinding(out.dynamicLightmap, ids ? ids[0] : 0, kTexDim2D, "orvan_DynamicLightmap");
        if (snapshot.lightmapsMode != 0)
            SetTextureBinding(out.dynamicDirectionality, ids ? ids[1] : 0, kTexDim2D, "orvan_DynamicDirectionality");
        if (snapshot.lightmapsMode == 2)
            SetTextureBinding(out.dynamicNormal, ids ? ids[2] : 0, kTexDim2D, "orvan_DynamicNormal");
    }
}
