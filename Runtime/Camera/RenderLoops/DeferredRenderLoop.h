#pragma once
// The two deferred paths. Deferred shading draws the opaque objects' surfaces
// into a four-target G-buffer, reflections and lights into its lighting
// target, and for LDR cameras composes that into the camera target. The light
// pre-pass draws normals into one texture, lights into a light buffer, then the
// objects again reading it. Either way objects without a sub-shader for the
// path come back in the leftover list for the forward loop, and a camera that
// asked for depth-normals gets them combined from the buffers. Main thread.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;
struct CullResults;
struct RenderNode;

// What the sort of both deferred paths reads of an entry besides the entry itself.
struct DeferredSortFields
{
    uint32_t sortingKey = 0x80008000u;
    uint32_t lightmapIndexWord = 0xFFFFFFFFu;
    int32_t staticBatch = 0;
    uint16_t tieBreak = 0;   // the pre-pass's last key
};
bool CompareDeferredObjects(const RenderObjectEntry& a, const DeferredSortFields& fa, const RenderObjectEntry& b, const DeferredSortFields& fb,
                            bool distanceBuckets);
bool ComparePrePassObjects(const RenderObjectEntry& a, const DeferredSortFields& fa, const RenderObjectEntry& b, const DeferredSortFields& fb,
                           bool distanceBuckets);
// The camera's opaque sort mode: 1 buckets, 0 buckets unless the device removes hidden surfaces.
bool UseDeferredDistanceBuckets(int opaqueSortMode, bool deviceRemovesHiddenSurfaces);

// Entry flags of the deferred shading loop.
enum DeferredEntryFlags : uint8_t
{
    kDeferredEntryInShadowDistance = 1,
    kDeferredEntryDrawnForward = 2,
};
// The stencil reference of an object in the G-buffer or the pre-pass base pass.
int DeferredObjectStencilRef(const RenderNode& node, bool withinShadowDistance, int layerStencilBit);
// Whether any part of the node lies within the shadow distance along the view axis.
bool IsWithinShadowDistance(const RenderNode& node, float entryDepth, const Vector3f& viewAxis, float shadowDistance);
// G-buffer jobs: max(n / slots + 1, 128) entries each, at least one job.
int DeferredGBufferChunkSize(int entryCount, int slots);

struct DeferredLoopOutput
{
    RenderTexture* result = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthTextureMade = false;
};

extern const char* const kDeferredGBufferName;   // "Deferred GBuffer"
extern const char* const kFailedToCreateRenderTextureMessage;   // "Failed to create RenderTexture with format %d"
extern const char* const kCombineDepthNormalsShaderName;       // "Hidden/Internal-CombineDepthNormals"

// Deferred shading (path 3) and the light pre-pass (path 2).
void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& leftover,
                          CullResults& results, DeferredLoopOutput& out);
void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& leftover,
                         CullResults& results, DeferredLoopOutput& out);

// The depth-normals texture of both paths from their buffers; none without the combine shader.
RenderTexture* RenderDepthNormalsTexture(RenderLoopContext& context);

// Reflections of the deferred shading path into a buffer (slot 14), composed into RT3.
RenderTexture* RenderDeferredReflections(RenderLoopContext& context, bool hdr);
void CompositeDeferredReflections(RenderLoopContext& context, RenderTexture* reflections, RenderTexture* lightTarget, GfxRenderSurface* depth, bool hdr);
struct ReflectionProbeSortItem
{
    int importance = 0;
    float boxSizeSq = 0.0f;
};
bool CompareReflectionProbes(const ReflectionProbeSortItem& a, const ReflectionProbeSortItem& b);
// 2 for HDR when supported, else 8 when supported, else 0.
int DeferredReflectionsFormat(bool hdr);

void CleanupDeferredRenderLoops();
