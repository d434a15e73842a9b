#pragma once
// Two loops that draw with passes chosen by rule: the depth pass draws the opaque
// objects with each one's shadow-caster pass (the camera's depth texture), the
// replacement pass draws every object whose tag value a replacement shader's
// sub-shader matches with all passes of that sub-shader. Items sort on one
// 64-bit key, near objects first within a sub-shader and static batch.
#include <cstdint>
#include <utility>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class RenderTexture;
class Shader;
struct PassRenderContext;

struct DepthPassItem
{
    uint64_t key = 0;
    uint32_t nodeIndex = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;
    int32_t materialIndex = 0;
    float lodFade = 0.0f;
    uint32_t sortingKey = 0;
    uint16_t canvasOrder = 0;
};

// The replacement record: a shader and a tag-name ID (-1: no tag).
struct ReplacementRecord
{
    Shader* shader = nullptr;
    int32_t tag = -1;
};

uint64_t MakeDepthPassSortKey(int materialIndex, uint32_t geometryID, int32_t materialInstanceID, float distance, uint32_t staticBatchID, int subShader);
// Chunks of the item list: min(workers, items / 256 + 1) when jobified, else 1.
int ComputeDepthPassChunkCount(int itemCount, int workers, bool jobified);
// The chunks' item ranges [begin, end): items / chunks each, the last taking the rest.
dynamic_array<std::pair<int, int>> ComputeDepthPassChunkRanges(int itemCount, int chunkCount);
// The sub-shader of the replacement shader for a material's shader: the one whose value
// of the record's tag equals the shader's; with no tag the first. -1 when none matches.
// Without a replacement shader, the shader's active sub-shader.
int GetReplacementSubShaderIndex(Shader& shader, const ReplacementRecord& record);

// Items of an entry list (queue 2500 or below, with a shadow-caster pass), sorted.
void CollectDepthPassItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, const ReplacementRecord& record,
                           dynamic_array<DepthPassItem>& items);
void CollectReplacementPassItems(const RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, const ReplacementRecord& record,
                                 dynamic_array<DepthPassItem>& items);

// Draws the entries' depth into the active target with the camera's matrices already set.
void RenderDepthPassForList(RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, const ReplacementRecord& record, bool noDynamicBatching,
                            PassRenderContext& context);
void RenderReplacementForList(RenderNodeQueue& nodes, const dynamic_array<RenderObjectEntry>& entries, Shader& replacement, int32_t tag,
                              PassRenderContext& context);

// The camera's depth texture ("_CameraDepthTexture", a camera-sized depth render
// texture) from the loop's opaque list; the camera's target is active again after.
// The texture goes into built-in slot kBuiltinSlotDepthTexture and is released with the loop.
enum { kBuiltinSlotDepthTexture = 3, kBuiltinSlotDepthNormalsTexture = 4 };
RenderTexture* RenderCameraDepthTexture(CameraRenderLoop& loop);
// The camera's depth-normals texture ("_CameraDepthNormalsTexture", 8-bit colour cleared
// to (0.5, 0.5, 1, 1)) drawn by "RenderType" with the built-in depth-normals shader;
// none without that shader. Slot kBuiltinSlotDepthNormalsTexture, released with the loop.
RenderTexture* RenderCameraDepthNormalsTexture(CameraRenderLoop& loop);
// The deferred paths' forward leftovers added into their depth-normals texture, over the
// depth of the camera's current target; the camera's target is active again after.
void RenderLeftoversIntoDepthNormals(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& leftovers, RenderTexture* depthNormals);
extern const char* const kDepthNormalsShaderName;   // "Hidden/Internal-DepthNormalsTexture"
