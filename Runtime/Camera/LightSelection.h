#pragma once
// Which lights light one forward-drawn object and how: one main directional
// light, the further per-pixel lights within the quality level's budget, at
// most four per-vertex lights, and everything else folded into the object's SH
// with the ambient (or light-probe) light. The light that fills the last pixel
// slot fades out as it also fades in as the first vertex light (or into the SH
// when it is directional), so a light moving between the sets does so smoothly.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/ForwardLightLists.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"

class AABB;
struct CulledLight;
struct LightCullingOutput;
struct LightProbes;
struct SharedLightData;

enum LightSelectionFlags : uint32_t
{
    kLightSelectLightmapped = 1u << 0,
    // Up to eight lights in one list: no main light, no SH (the vertex-lit passes).
    kLightSelectListMode = 1u << 1,
    kLightSelectNoAdditionalPixelLights = 1u << 2,
    kLightSelectNoAdditionalLights = 1u << 3,
};

enum LightProbeContextFlags : uint32_t
{
    kLightProbesPresent = 1u << 0,
    kLightProbeTetrahedraPresent = 1u << 1,
};

struct LightSelectionParameters
{
    uint32_t flags = 0;
    int32_t pixelLightLimit = 0;
    // Light-probe context: the scene's ambient SH, the probe set and its two flags.
    const float* ambientSH = nullptr;
    const LightProbes* probes = nullptr;
    uint32_t probeFlags = 0;
};

// What the selection reads of the object.
struct LightSelectionObject
{
    uint32_t layer = 0;
    const AABB* bounds = nullptr;
    // 0 off, 1 blend probes, 2 proxy volume, 3 custom.
    int lightProbeUsage = 0;
    // The tetrahedron the last search ended in (the next one's start); may be null.
    int* probeHint = nullptr;
    // A probe of its own (blend usage only): its SH is taken as it is, -1 none.
    int32_t bakedProbe = -1;
};

// The object uses light probes: not lightmapped, probes on, and the scene has them.
bool ObjectUsesLightProbes(const LightSelectionObject& object, const LightSelectionParameters& params);

// Fills one object's block from its entries (culled-light indices, best first).
void SelectObjectLights(ObjectLightBlock& block, const ForwardLightPair* entries, size_t entryCount, const LightCullingOutput& culled,
                        const LightSelectionObject& object, bool dropOffScreen, const LightSelectionParameters& params);

// Adds one light to an SH as a directional light, point and spot lights attenuated towards the bounds' centre.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, float sh[27], float weight);

float RenderModeImportanceBias(int32_t mode);
// 1 / (25 d² / r² + 1) for four lights at once.
void LightImportanceAttenuation(const float d2[4], const float r2[4], float out[4]);
