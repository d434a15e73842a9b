#pragma once
// What the GI pipeline holds for one system, as debug textures: albedo and
// emission texels, solved irradiance and directional output, the lit colour of
// each input point. Each request has a 128-bit key so that a viewer rebuilds a
// texture only when something changed. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Utilities/Hash128.h"

class EnlightenRuntimeManager;
class Object;
class Renderer;
class Texture;
class Texture2D;
struct ChannelAssignments;

// Kinds: 0 none (sized as 3), 1 albedo, 2 emission, 3 irradiance, 4 directional
// output, 7 input lighting (one texel per input point).
bool GetDebugTextureSize(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int kind, int32_t& width, int32_t& height);
// A new texture the caller owns, or null at the first missing piece (nothing logged).
Texture2D* BuildDebugTexture(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int kind);
Hash128 GetDebugTextureKey(const EnlightenRuntimeManager& manager, const Hash128& systemGuid, int kind);

struct GIInputDebugPoint
{
    uint32_t tag = 0;
    float colour[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 0, 1};
    uint32_t extra[2] = {0, 0};
};
bool GetInputLightingDebugPoints(EnlightenRuntimeManager& manager, const Hash128& systemGuid, std::vector<GIInputDebugPoint>& out);
// Input points of the system's workspace; -1 when the system or its data is not found.
int32_t CountInputPoints(EnlightenRuntimeManager& manager, const Hash128& systemGuid);

// Where a debug texture of tw x th is shown on a screen of sw x sh at the scale
// (the frame is one pixel larger on every side).
struct GIDebugViewRect
{
    int32_t x = 5, y = 5, width = 0, height = 0;
};
GIDebugViewRect ComputeDebugViewRect(int32_t tw, int32_t th, int32_t sw, int32_t sh, float scale);

// Drawing, on the current device and target. Each set-up returns the set-up pass, or
// null when its material cannot be made (its shader is found by name).
const ChannelAssignments* SetupTextureUVDebugMaterial(Texture* texture, int kind, const float scaleOffset[4]);
const ChannelAssignments* SetupColorMaterial(const float colour[4]);
// Null for uvIndex -1; index 0 is the static UV set, 1 the real-time one.
const ChannelAssignments* SetupUV1sAsPositionsMaterial(const float colour[4], const float scaleOffset[4], int uvIndex);
// A wire box 1 % larger than the box on every side, in world space.
void DrawBoundsBox(const float centre[3], const float extents[3]);
// The texture in the bottom-left corner inside a one-pixel frame, then (scale > 0)
// the object's lightmap layout over it. Device matrices and viewport are kept.
void DrawDebugTextureView(Texture* texture, int uvIndex, Object* object, int kind, float scale);
void DrawRendererUVLayout(int uvIndex, Renderer& renderer);
// The terrain's meta quad laid out by its lightmap scale and offset of that UV set.
void DrawTerrainUVLayout(int uvIndex, Object& terrain);
// The debug materials made so far are destroyed (they are made again on the next draw).
void ReleaseGIDebugMaterials();
