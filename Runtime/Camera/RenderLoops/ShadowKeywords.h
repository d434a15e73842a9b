#pragma once
// Whether shadows and soft shadows are in use, the shadow keyword bits of the
// pass context, and the screen-space collection of a directional light's
// cascaded map into a screen-sized mask that the receivers read. Main thread.
#include <cstdint>

class Camera;
class RenderTexture;
class Shader;
struct PassRenderContext;
struct SharedLightData;

// Built-in keyword indices (the registry gives the built-ins the first indices).
enum ShadowKeywordBit
{
    kShadowKeywordDepth = 5,
    kShadowKeywordScreen = 6,
    kShadowKeywordCube = 7,
    kShadowKeywordSoft = 8,
    kShadowKeywordSplitSpheres = 9,
    kShadowKeywordSingleCascade = 10,
};

extern const char* const kScreenSpaceShadowsDisabledMessage;

void SetShadowKeywordBit(PassRenderContext& context, int bit, bool on);
void SetShadowKeywords(PassRenderContext& context, int lightType, int shadowType, int projection, bool screenSpace, bool softShadowsActive);
void ClearShadowKeywords(PassRenderContext& context);

// Render textures, comparison samplers, depth textures and non-power-of-two targets.
bool DeviceSupportsShadows();
bool AreSoftShadowsActive(int qualityShadows, float qualityShadowDistance);
bool AreShadowsEnabled(bool requireDistance);

// The collector's sub-shader: the first one tagged "ShadowmapFilter" = "PCF_5x5" when
// soft filtering is possible, else 0.
int SelectScreenSpaceShadowSubShader(Shader& shader, int qualityShadows, float qualityShadowDistance, int shadowType, int shaderLevel, bool gles2);

// Draws the mask from the camera's depth texture and the shadow map; none when the
// graphics settings switch screen-space shadows off (warned once). The shadow map
// goes back to the pool either way; the mask is the caller's to release.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, SharedLightData& light, RenderTexture* shadowMap, int shadowType, int projection,
                                         PassRenderContext& context);
// Destroys the collector's material (shutdown and tests).
void CleanupScreenSpaceShadows();
