#pragma once
// One tree placed on a terrain; the first 36 bytes match the engine's stored tree instance.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Color.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
struct TreeInstance
{
    Vector3 position;
    float widthScale;
    float heightScale;
    float rotation;
    Color32 color;
    Color32 lightmapColor;
    int32_t index;        // the tree prototype
    int32_t passThrough;  // carried unchanged
};
static_assert(sizeof(TreeInstance) == 40);
static_assert(offsetof(TreeInstance, widthScale) == 12 && offsetof(TreeInstance, rotation) == 20 && offsetof(TreeInstance, color) == 24 &&
              offsetof(TreeInstance, lightmapColor) == 28 && offsetof(TreeInstance, index) == 32 && offsetof(TreeInstance, passThrough) == 36);
}
