#pragma once
// One light's shadow map for one camera: a temporary "Shadowmap" texture of the
// set-up's size and format, the light's casters drawn into it with their
// shadow-caster passes (a directional light's cascades as tiles, a point light's
// six cube faces, a spot light's single view), sorted so that the pass changes only with the material.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector4.h"

class RenderTexture;
class ShadowMapJobHeader;
struct PassRenderContext;

// The frame statistics' module counter that counts the caster draws.
enum { kShadowCasterStatCounter = 0 };

// A job's share: casters [first, first + count) for directional and spot lights,
// faces [firstFace, lastFace] for point lights (which take every caster).
struct ShadowCasterJobShare
{
    int first = 0, count = 0;
    int firstFace = 0, lastFace = 5;
};
// Job count and shares. Point lights: 6 jobs with 6 workers above 768 casters, 3
// with 3 above 384, 2 with 2 above 256; others min(workers, casters / 128 + 1).
std::vector<ShadowCasterJobShare> SplitShadowCasterJobs(int lightType, int casterCount, int workers);

// The caster sort key: clip depth (15 bits), sub-mesh, the node's sorting value,
// custom draw, the material's state key and the two-sided bit at the top.
uint64_t MakeShadowCasterSortKey(float clipDepth, int subMesh, uint32_t sortingValue, bool customDraw, uint32_t materialKey, bool twoSided);

// orvan_LightShadowBias for a cascade: (−bias × P22, 1, normal bias × texel size, 0),
// the normal bias × 2.5 for soft lights when soft filtering is on.
Vector4f CalculateDirectionalShadowBias(float bias, float normalBias, float projection22, float texelSizeX, float texelSizeY, bool softFiltering);
// A spot or point light's depth bias: doubled on OpenGL ES devices.
float CalculateLocalLightShadowBias(float bias, bool doubledDepthBias);

// Draws the map; none when the texture cannot be made. The header's matrices are
// waited for here. The caller returns the texture to the pool.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, PassRenderContext& context);
