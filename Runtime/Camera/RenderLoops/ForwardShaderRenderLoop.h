#pragma once
// The forward loop over one object list (opaque or transparent): for every
// entry it picks the sub-shader and the passes that apply given the path and
// the object's lights, sorts the passes and draws them in order through the
// render-node batcher, running the snapshot's callback nodes at their queue
// positions. With the main light's shadow mask bound, receivers draw with
// SHADOWS_SCREEN and the others without it; shadowed further spot and point
// lights get their maps before the objects draw, and their receivers' added
// passes read them (SHADOWS_DEPTH, SHADOWS_CUBE).
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class Material;
struct ObjectLightBlock;
namespace ShaderLab
{
    class Pass;
}

enum ForwardPassFlags : uint32_t
{
    kForwardPassIndexMask = 0xFF,
    kForwardLightModeShift = 8,
    kForwardFirstPass = 1u << 24,
    kForwardMultiPass = 1u << 25,
};

struct ForwardPassEntry
{
    ShaderLab::Pass* pass;
    int32_t objectIndex;
    uint32_t passFlags;
};

// Whether a pass of the given light mode draws for an object.
bool IsForwardPassUsed(bool softVegetation, int passFlags, int lightMode, bool lightmapped, bool rgbmLightmaps, bool vertexLit,
                       bool hasAdditionalPixelLights);

// What the pass orders read of an object's node and shader, gathered once per loop
// so the sort stays within small flat records.
struct ForwardSortFields
{
    uint32_t sortingKey = 0x80008000u;
    uint32_t lightmapIndexWord = 0xFFFFFFFFu;
    int32_t staticBatch = 0;
    int32_t shaderID = 0;
    uint16_t canvasOrder = 0;
};
struct ForwardSortData
{
    const RenderObjectEntry* objects = nullptr;
    const ForwardSortFields* fields = nullptr;   // per object
    bool distanceBuckets = true;
};
bool CompareForwardOpaque(const ForwardSortData& data, const ForwardPassEntry& a, const ForwardPassEntry& b);
bool CompareForwardTransparent(const ForwardSortData& data, const ForwardPassEntry& a, const ForwardPassEntry& b);

// The state a draw was set up with; a difference re-applies the pass.
struct ForwardDrawItem
{
    Material* material = nullptr;
    Shader* shader = nullptr;
    ShaderLab::Pass* pass = nullptr;
    uint32_t flags = 0;   // sub-shader bits 0-14, odd negative scale 15, LOD fade 16-17, receives shadows 18
    uint32_t lightmapIndexWord = 0xFFFFFFFFu;
    const ObjectLightBlock* lights = nullptr;
};
bool IsDrawStateChanged(const ForwardDrawItem& a, const ForwardDrawItem& b);

// The whole loop. Forward opaque: (opaque, no-dynamic-batching false, clear); transparent: (false, false, no clear).
void RunForwardRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& objects, bool opaque, bool noDynamicBatching,
                          bool clearCamera, bool leftover);
