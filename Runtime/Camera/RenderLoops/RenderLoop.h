#pragma once
// A camera's render loop: a reference-counted snapshot of what the draw code
// needs, the visible nodes split into an opaque and a transparent list of
// (node, material) entries, and the passes of a frame in their fixed order
// (opaque objects, sky, after-opaque effects, transparent objects). Paths 2
// and 3 hand the opaque objects to the deferred loops and draw what those
// leave over forward. A shadowed main directional light gets its shadow map and
// screen-space mask before the forward opaque objects. Main thread only.
#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"

class Camera;
class CameraShadowCache;
class Material;
class RenderTexture;
class Shader;
struct CullResults;

struct RenderObjectEntry
{
    Shader* shader;   // the material's shader, re-read by each loop when it starts
    int32_t materialID;
    uint32_t nodeIndex;
    int16_t queue;
    uint16_t subsetIndex;
    int16_t subShaderIndex;   // -1 without replacement
    uint16_t materialIndex;
    float distance;   // larger is nearer
    float depth;      // in front of the camera along its view axis
    uint32_t batchKey;   // geometry identifier high 16 bits, sub-mesh low 16
};

struct CameraRenderLoop;

// Static lightmap index in the low 16 bits, real-time in the high 16.
inline uint32_t LightmapIndexWord(const RenderNode& node) { return (static_cast<uint32_t>(node.realtimeLightmapIndex) << 16) | node.lightmapIndex; }

class RenderLoopContext : public ThreadSharedObject
{
public:
    RenderLoopContext();
    ~RenderLoopContext();

    Camera* m_Camera = nullptr;
    CullResults* m_CullResults = nullptr;
    CameraShadowCache* m_ShadowCache = nullptr;
    Matrix4x4f m_WorldToCamera = Matrix4x4f::identity;
    float m_Viewport[4] = {0, 0, 0, 0};
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    bool m_OrthographicSort = false;
    bool m_HasReplacementShader = false;
    // The camera's replacement shader and tag ID when the loop started (RenderWithShader).
    Shader* m_ReplacementShader = nullptr;
    int32_t m_ReplacementTag = -1;
    // The main light's screen-space shadow mask is bound: receivers draw with SHADOWS_SCREEN.
    bool m_MainLightShadows = false;
    RenderTexture* m_MainLightShadowMask = nullptr;
    RenderNodeQueue* m_Nodes = nullptr;
    dynamic_array<RenderObjectEntry> m_OpaqueObjects;
    dynamic_array<RenderObjectEntry> m_TransparentObjects;
    CameraRenderLoop* m_Owner = nullptr;
};

enum { kBuiltinRenderTextureSlots = 16 };

struct CameraRenderLoop
{
    RenderLoopContext* m_Context = nullptr;
    RenderTexture* m_BuiltinTextures[kBuiltinRenderTextureSlots] = {};
    // The loop that was running when this one started (a camera rendered from inside another's).
    CameraRenderLoop* m_Outer = nullptr;
};

// Camera event numbers raised on the road of one camera render.
enum CameraEvent
{
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
};

// What the loop asks of modules it does not know: the command buffers attached
// to a camera's events, and the sky material of a camera (per-camera override,
// else the render settings').
struct RenderLoopHooks
{
    void (*cameraEvent)(Camera& camera, int event) = nullptr;
    Material* (*skyboxMaterial)(Camera& camera) = nullptr;
    // Effects that run after opaque geometry (true) or at the end; none in this engine yet.
    bool (*imageEffects)(Camera& camera, bool afterOpaque) = nullptr;
};
RenderLoopHooks& GetRenderLoopHooks();
void RaiseCameraEvent(Camera& camera, int event);

CameraRenderLoop* CreateCameraRenderLoop();
void DeleteCameraRenderLoop(CameraRenderLoop* loop);
void CleanupCameraRenderLoop(CameraRenderLoop& loop);
void SetBuiltinTexture(CameraRenderLoop& loop, int slot, RenderTexture* texture);
RenderTexture* GetBuiltinTexture(const CameraRenderLoop& loop, int slot);
// The loop started last and not yet cleaned up: the one whose camera is rendering, whose
// built-in textures its command buffers read; null outside a camera's render.
const CameraRenderLoop* GetRunningCameraRenderLoop();

// The context owns nothing of the queue: the camera keeps it alive for the render.
void StartRenderLoop(Camera& camera, RenderNodeQueue& nodes, CameraRenderLoop& loop);
// Rendering path as the camera's cull recorded it: 0 vertex-lit, 1 forward, 2 and 3 the deferred paths.
void DoRenderLoop(CameraRenderLoop& loop, int renderingPath, CullResults& results, CameraShadowCache* shadowCache);
void RenderImageEffects(CameraRenderLoop& loop, RenderTexture* target, bool afterOpaque);

// Step 4 of the loop on its own: one entry per visible (node, material), split at queue 2500.
void BuildRenderObjectLists(RenderLoopContext& context);
// The camera's clear by its clear flags (Camera::Clear).
void ClearCameraTarget(Camera& camera);
