#pragma once
// Lights as the device's built-in shader values and keywords: the main or
// current pixel light (direction or position, colour, light matrix,
// attenuation or cookie texture, light-type keyword), the four per-vertex
// lights of the forward path, the eight view-space lights of a list-mode
// block, and the scissor rectangle of an additional light's pass. Runs where
// the render loop runs; it writes only the device and context it is given.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class GfxDevice;
struct CulledLight;
struct ObjectLightBlock;
struct PassRenderContext;
struct SharedLightData;
struct LightRect;

// A texture as a property value: its device ID and dimension (2: 2D, 4: cube).
struct TexturePropertyValue
{
    int32_t textureID = 0;
    int32_t dimension = 2;
};

// The light-type keywords take the lowest five bits of a keyword set.
enum LightKeywordBits : uint64_t
{
    kLightKeywordSpot = 1u << 0,
    kLightKeywordDirectional = 1u << 1,
    kLightKeywordDirectionalCookie = 1u << 2,
    kLightKeywordPoint = 1u << 3,
    kLightKeywordPointCookie = 1u << 4,
    kLightKeywordMask = 0x1F,
};
enum { kVertexLightOnKeyword = 21 };

// The cookie of a light with one (its texture ID), else none.
TexturePropertyValue GetLightCookieValue(const SharedLightData& light);

// The forward base pass of one object: its per-vertex lights and its main light.
void ApplyObjectLightBlock(GfxDevice& device, PassRenderContext& context, const ObjectLightBlock& block, const TexturePropertyValue& defaultSpot,
                           const TexturePropertyValue& defaultPoint);
// One additional per-pixel light, its colour times fade.
void ApplyPixelLight(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, const TexturePropertyValue& cookie,
                     const TexturePropertyValue& defaultSpot, const TexturePropertyValue& defaultPoint, float fade);
// False (and the matrix left alone) for a directional light without cookie and for area lights.
bool ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& out);
void ApplyLightKeywords(const SharedLightData& light, PassRenderContext& context);
void ApplyLightColorAndTexture(GfxDevice& device, PassRenderContext& context, const SharedLightData& light, const TexturePropertyValue& cookie,
                               const TexturePropertyValue& defaultSpot, const TexturePropertyValue& defaultPoint, float factor);
// A list-mode block's lights (at most eight) in view space; with none every slot is empty.
void ApplyVertexLitLights(GfxDevice& device, PassRenderContext& context, int count, const CulledLight* const* lights);
// The light's screen rectangle (for the device's current eye when stereo) in whole pixels as the scissor.
void SetLightScissor(const LightRect* rectangles, bool stereo, const float viewport[4], bool viewportRelative, GfxDevice& device);
void SetOrClearScissor(bool enable, const LightRect& rectangle, GfxDevice& device);

// x = squared distance over squared range: 1 / (25 x + 1), faded linearly to 0 from x = 0.64 to 1.
float LightAttenuationCurve(float x);
