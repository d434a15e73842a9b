#pragma once
// The forward path's shadows of the main directional light: the light's casters
// culled against the caster volume, its shadow map drawn, the camera's depth
// texture, and the screen-space mask the receivers' base pass multiplies the
// light by. Main thread, once per camera render before the opaque objects.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"

class CameraShadowCache;
class RenderTexture;
struct CameraRenderLoop;
struct CullResults;
struct ShadowCullData;
struct ShadowRangeData;
struct SharedLightData;

// The box of the opaque receivers in the loop's lists within the shadow range when one is given (their
// bounds, empty without any).
MinMaxAABB GatherShadowReceiverBounds(const CameraRenderLoop& loop, const ShadowRangeData* range = nullptr);

// The mask for the main light, or none (no shadowed main light, shadows off, no
// receivers or casters, no map). When one is made the pass context carries
// SHADOWS_SCREEN and "_ShadowMapTexture" is the mask; EndMainLightShadows undoes both.
RenderTexture* RenderMainLightShadows(CameraRenderLoop& loop, CullResults& results);
// Unbinds the mask and clears the shadow keywords; the mask goes back to the pool unless someone else owns it.
void EndMainLightShadows(RenderTexture* mask, bool release = true);
// The main light's screen-space mask that the camera's shadow cache holds (a deferred
// path's lighting kept it for the forward leftovers), or none.
RenderTexture* FindCachedMainLightMask(const CullResults& results, const CameraShadowCache* cache);
// Binds a mask someone else owns as the receivers' SHADOWS_SCREEN texture.
void BindMainLightMask(RenderTexture* mask);
