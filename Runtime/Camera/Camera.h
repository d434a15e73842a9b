#pragma once
// The behaviour that looks at the scene: view and projection parameters, the
// part of the target it draws into, the target (screen, display or render
// texture) and the per-camera state culling and rendering need. Matrices are
// computed on demand behind dirty flags; setters only mark them.
#include <cstdint>

#include <memory>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

class RenderTexture;
class ImageFilters;
class Shader;
struct CullResults;
struct GfxRenderSurface;
class IntermediateRenderers;
class CameraShadowCache;

struct Rectf
{
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;

    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};

enum CameraClearMode : uint32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

enum CameraDepthTextureMode : uint32_t
{
    kDepthTextureDepth = 1,
    kDepthTextureDepthNormals = 2,
    kDepthTextureMotionVectors = 4,
};

// Render flags of Camera::Render.
enum CameraRenderFlags : uint32_t
{
    kRenderFlagExplicit = 0x1,
    kRenderFlagSetTarget = 0x4,
    kRenderFlagPrepareImageFilters = 0x8,
    kRenderFlagNoStateSave = 0x10,   // explicit renders: leave the device state as the render left it
    kRenderFlagFinalFilterTarget = 0x20,
    kRenderFlagNoRenderMessages = 0x40,
    kRenderFlagNoTargetCopy = 0x80,
    kRenderFlagOverlays = 0x100,   // the frame's own renders: diagnostic overlays follow
};

struct GfxDeviceCaps;
class GfxDevice;
// The per-camera shader globals: camera position, projection, screen, depth-buffer
// and orthographic parameters, the camera matrices and the world clip planes.
void SetCameraShaderGlobals(const class Camera& camera, GfxDevice& device);

// How one render is targeted: whether the quality level's anti-aliasing applies,
// whether the camera must draw into an intermediate target, and the sample count
// its filter temporaries take. targetAntiAliasing is 0 without a target texture.
struct CameraTargetSetup
{
    bool antiAliasing = false;
    bool needsIntermediate = false;
    int msaa = 1;
};
CameraTargetSetup CalculateCameraTargetSetup(const GfxDeviceCaps& caps, int qualityAntiAliasing, int renderingPath, bool hasAfterOpaqueFilters,
                                             bool hasFilters, int targetAntiAliasing);

// Culling request flags.
enum CameraCullFlags : uint32_t
{
    kCullFlagForceEvenIfDisabled = 0x1,
    kCullFlagOcclusion = 0x2,
    kCullFlagShadowCasters = 0x4,
    kCullFlagStereoCombined = 0x8,
};

// Outside this module: the target size when the camera draws to the screen,
// and the script camera class's callbacks around culling and rendering.
struct CameraHooks
{
    bool (*screenSize)(int& width, int& height) = nullptr;
    enum ScriptEvent
    {
        kPreCull,
        kPreRender,
        kPostRender,
    };
    void (*fireScriptEvent)(ScriptEvent event, class Camera& camera) = nullptr;
    // Before a render asked for outside the frame's camera pass (the canvases
    // bring themselves up to date and hand theirs to the camera). May run script code.
    void (*explicitRender)(class Camera& camera) = nullptr;
};
CameraHooks& GetCameraHooks();

extern const char* const kRecursiveCullingMessage;
extern const char* const kRenderWhileRenderingMessage;
extern const char* const kMotionVectorsNeedDepthMessage;
extern const char* const kReleasedTargetBufferMessage;
extern const char* const kReleasedTargetTextureMessage;

enum : int
{
    kMaxCameraTargetBuffers = 8,
};

class Camera : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Camera, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Camera)
public:
    Camera(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Drops the command buffers listed at the camera's events.
    void CleanupBeforeDestroy() override;

    // Properties.
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int32_t GetRenderingPathSetting() const { return m_RenderingPath; }
    // The path this camera renders with: its own or the player settings' (for -1), a
    // deferred one only where the device, a perspective projection and render textures allow it.
    int32_t GetRenderingPath() const;
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    PPtr<RenderTexture> GetTargetTexturePPtr() const { return m_TargetTexture; }
    RenderTexture* GetTargetTexture() const;
    // With a texture its colour and depth surfaces, without one the back buffer's.
    void SetTargetTexture(RenderTexture* texture);
    // Explicit targets: count colour buffers (up to 8) and a depth buffer, with the
    // render textures they came from; the manager re-sorts the camera.
    void SetTargetBuffers(RenderTexture* texture, int count, GfxRenderSurface* const* colorBuffers, GfxRenderSurface* depthBuffer,
                          RenderTexture* const* bufferTextures);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    GfxRenderSurface* GetTargetColorBuffer(int index) const { return index >= 0 && index < kMaxCameraTargetBuffers ? m_TargetColorBuffers[index] : nullptr; }
    GfxRenderSurface* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetTargetBufferTexture(int index) const;
    // A render texture's surface is going away, or the texture itself.
    void OnRenderTextureReleased(GfxRenderSurface* surface, RenderTexture* texture);
    void OnRenderTextureDestroyed(RenderTexture* texture);
    // Every camera field but the per-render state, and the transform and layer.
    void CopyFrom(const Camera& other);
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    bool IsImplicitFov() const { return m_ImplicitFov; }
    // Field of view and aspect with their implicit flags at once, as a render that overrides them puts them back.
    void SetFovAndAspectState(float fov, bool implicitFov, float aspect, bool implicitAspect)
    {
        m_FieldOfView = fov;
        m_ImplicitFov = implicitFov;
        m_Aspect = aspect;
        m_ImplicitAspect = implicitAspect;
        MarkProjectionDirty();
    }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    int32_t GetCameraType() const { return m_CameraType; }
    void SetCameraType(int32_t type) { m_CameraType = type; }

    // Matrices (OpenGL conventions, the camera looking down its negative z).
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCullingMatrix() const { return GetWorldToClipMatrix(); }
    void SetWorldToCameraMatrix(const Matrix4x4f& m);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& m);
    void ResetProjectionMatrix();
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    bool IsImplicitWorldToCamera() const { return m_ImplicitWorldToCamera; }
    Vector3f GetPosition() const;
    // The clip planes as the projection has them: read back from an explicit
    // projection with a diagonal upper-left block, else the stored planes.
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    // The world-space velocity since the last update, from the frame time.
    void UpdateVelocity();
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // The device projection times the view as of now, read later by motion vectors.
    void StorePreviousViewProjection();
    const Matrix4x4f& GetPreviousWorldToClipMatrix() const { return m_PreviousWorldToClip; }
    bool IsMotionVectorProjectionValid() const { return m_MotionVectorProjectionValid; }

    // Rectangles: the viewport in target pixels, clipped to the target, and rounded.
    Rectf GetScreenViewportRect() const;
    RectInt GetPixelRect() const;
    bool IsValidToRender() const;

    // Point conversions through the pixel rectangle.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p) const;
    Vector3f ScreenToWorldPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    CameraRay ScreenPointToRay(const Vector3f& p) const;

    // Stereo: which eyes render (bit 0 left, bit 1 right), the eye separation, and mirror mode
    // (one eye rendered, copied to the other).
    int32_t GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int32_t eyes) { m_TargetEye = eyes; }
    float GetStereoSeparation() const;
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool on) { m_StereoMirrorMode = on; }
    // The camera renders its eyes through an active VR device (not while it has a target
    // texture of its own outside a stereo render).
    bool GetStereoEnabled() const;
    bool IsRenderingStereo() const { return m_IsRenderingStereo; }
    // Each eye through the device: into the eye's target with the eye's view and projection,
    // culled once with the device's combined view when both eyes render. When the device lays
    // both eyes side by side in one target, both are drawn in one pass of the camera.
    void RenderStereo(uint32_t flags);
    // The eye a single-pass stereo render is drawing (-1 outside one).
    int GetSinglePassEye() const { return m_SinglePassEye; }

    // Culling (the results stay unculled when the camera is refused).
    void Cull(CullResults& results);
    void CullStereoCombined(CullResults& results);
    void CustomCull(uint32_t extraFlags, CullResults& results);
    // Renders culled results: the render loop of this module clears by the clear flags.
    void Render(CullResults& results, uint32_t flags);
    // The script API's Render, and RenderWithShader: with a replacement shader every object
    // whose shader has the tag's value of one of its sub-shaders (any object, with no tag)
    // is drawn by that sub-shader's passes, and no render messages are sent.
    void StandaloneRender(uint32_t flags, Shader* replacementShader = nullptr, const char* replacementTag = "");
    // The replacement of the render in progress (null but inside RenderWithShader) and its tag ID (-1: none).
    Shader* GetReplacementShader() const;
    int32_t GetReplacementTag() const { return m_ReplacementTag; }
    bool IsCurrentlyRendering() const { return m_IsRendering; }
    bool IsCulling() const { return m_IsCulling; }

    // Submissions drawn by this camera only, deleted after it rendered.
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    // The shadow maps of the render in progress; empty between renders.
    CameraShadowCache& GetShadowCache() { return *m_ShadowCache; }
    // The post-processing chain of the camera's script components.
    ImageFilters& GetImageFilters() { return *m_ImageFilters; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    // HDR asked for and possible: the device renders its HDR format, and the quality
    // level has no anti-aliasing unless the path is deferred.
    bool IsHDRUsable() const;
    // Whether the render in progress draws straight into the back buffer.
    bool RendersToBackBuffer() const { return m_RendersToBackBuffer; }
    // The texture drawn into by the render in progress (the target texture between renders).
    RenderTexture* GetCurrentTargetTexture() const;
    // Binds the current target texture, else the camera's target buffers (the back
    // buffer's surfaces where it has none); true when the first colour surface bound is the back buffer.
    bool ActivateTargets();
    // The whole of an intermediate texture the camera draws into, else its pixel rectangle.
    RectInt GetCurrentTargetRect() const;
    // Clears by the clear flags inside the current target rectangle: a sky leaves the
    // colour to itself, the background colour goes to linear space when that is active.
    void Clear(bool colorOnly);

protected:
    ~Camera() override;

private:
    friend class CameraManager;
    void DoCull(uint32_t flags, CullResults& results);
    void SendRenderEvent(int which);
    void MarkProjectionDirty();
    void Reregister();

    // Serialized.
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    uint32_t m_CullingMask;
    int32_t m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;
    bool m_StereoMirrorMode;

    // Run-time.
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    uint32_t m_DepthTextureMode = 0;
    float m_Aspect = 1.0f;
    int32_t m_CameraType = 1;
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_LastPosition = Vector3f(0, 0, 0);

    mutable Matrix4x4f m_WorldToCamera = Matrix4x4f::identity;
    mutable Matrix4x4f m_Projection = Matrix4x4f::identity;
    mutable Matrix4x4f m_WorldToClip = Matrix4x4f::identity;
    mutable bool m_DirtyWorldToCamera = true;
    mutable bool m_DirtyProjection = true;
    mutable bool m_DirtyWorldToClip = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitAspect = true;
    bool m_ImplicitFov = true;

    // A single-pass stereo render: each eye's view, projection and part of the shared target
    // (normalised within the camera's rectangle); the eye being drawn and the whole target rectangle.
    struct SinglePassEyes
    {
        bool active = false;
        Matrix4x4f view[2], projection[2];
        Rectf part[2];
    };
    SinglePassEyes m_SinglePass;
    int m_SinglePassEye = -1;
    RectInt m_SinglePassRect{};

    bool m_IsRendering = false;
    bool m_IsRenderingStereo = false;
    bool m_IsCulling = false;
    bool m_RendersToBackBuffer = false;
    PPtr<RenderTexture> m_CurrentTargetTexture;
    PPtr<Shader> m_ReplacementShader;
    int32_t m_ReplacementTag = -1;
    std::unique_ptr<IntermediateRenderers> m_IntermediateRenderers;
    std::unique_ptr<CameraShadowCache> m_ShadowCache;
    std::unique_ptr<ImageFilters> m_ImageFilters;

    GfxRenderSurface* m_TargetColorBuffers[kMaxCameraTargetBuffers] = {};
    int32_t m_TargetColorBufferCount = 1;
    GfxRenderSurface* m_TargetDepthBuffer = nullptr;
    PPtr<RenderTexture> m_TargetBufferTextures[kMaxCameraTargetBuffers];
    Matrix4x4f m_PreviousWorldToClip = Matrix4x4f::identity;
    bool m_MotionVectorProjectionValid = false;
};

// Drawn after a camera's frame render (kRenderFlagOverlays) on its final target;
// the GI module's debug view sets it.
using CameraOverlayHook = void (*)(Camera& camera);
void SetCameraOverlayHook(CameraOverlayHook hook);

// Sends "OnWillRenderObject" to the game object of every visible renderer whose node asks for
// it, with the renderer scene locked against additions and removals.
void SendWillRenderObjectMessages(const CullResults& results);
