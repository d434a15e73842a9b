/*
 * Turns a camera's settings and transform into matrices, culls the scene with them and draws the
 * result into a texture or the back buffer. The view, projection and world-to-clip matrices are
 * cached behind dirty flags that setters raise and getters clear, unless a caller supplied the
 * matrix itself. Culling fills a CullResults and marks it culled, and Render refuses one without
 * that mark; StandaloneRender runs both steps and can put the device state back. Script code runs
 * at several points and may destroy the camera, so Render looks it up again by instance id between
 * its stages.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Camera/IVRDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Camera/LODGroupRenderers.h"
#include "Runtime/Graphics/LOD/CullingGroup.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Camera/BillboardRendering.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererTypeUpdates.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Image/PixelAccess.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The built-in slots a camera writes before it draws, looked up once.
struct CameraGlobalIndices
{
    // Minus one means no slot is known for that name; SetCameraShaderGlobals tests each index
    // before it writes, so such a value is skipped.
    int cameraPosition = -1, screen = -1, zBuffer = -1, ortho = -1;
    int worldToCamera = -1, cameraToWorld = -1, projection = -1, inverseProjection = -1;
};

const CameraGlobalIndices& GetCameraGlobalIndices()
{
    // A function-local static is initialised on the first call only, so the lookups by name are
    // not repeated for each camera render.
    static const CameraGlobalIndices s_Indices = [] {
        CameraGlobalIndices i;
        FindBuiltinVector("_WorldSpaceCameraPos", i.cameraPosition);
        FindBuiltinVector("_ScreenParams", i.screen);
        FindBuiltinVector("_ZBufferParams", i.zBuffer);
        FindBuiltinVector("orvan_OrthoParams", i.ortho);
        FindBuiltinMatrix("orvan_WorldToCamera", i.worldToCamera);
        FindBuiltinMatrix("orvan_CameraToWorld", i.cameraToWorld);
        FindBuiltinMatrix("orvan_CameraProjection", i.projection);
        FindBuiltinMatrix("orvan_CameraInvProjection", i.inverseProjection);
        return i;
    }();
    return s_Indices;
}

// Compares exactly with zero and looks at the upper 3x3 part only. An off-centre perspective
// matrix has a non-zero entry in its third column and so fails, which sends GetProjectionNear and
// GetProjectionFar to the stored clip distances.
bool IsDiagonal3x3(const Matrix4x4f& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && m.Get(r, c) != 0.0f)
                return false;
    return true;
}
} // namespace

const char* const kRecursiveCullingMessage = "Recursive culling with the same camera is not possible.";
const char* const kRenderWhileRenderingMessage =
    "Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) if you wish to do this.";
const char* const kMotionVectorsNeedDepthMessage = "Motion vectors require depth texture. Adding this flag to depthTexureMode";

namespace
{
CameraHooks s_CameraHooks;

// The stored culling mask: a bit field holding its bits.
struct CameraBitField
{
    uint32_t m_Bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
};

// The stored background colour: four floats.
struct CameraColor
{
    float r = 0, g = 0, b = 0, a = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};
} // namespace

CameraHooks& GetCameraHooks() { return s_CameraHooks; }

Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_IntermediateRenderers(new IntermediateRenderers()), m_ShadowCache(new CameraShadowCache()),
      m_ImageFilters(new ImageFilters())
{
    // Reset supplies the common defaults. The fields set after it are not touched by Camera's part
    // of Reset, so resetting a live camera keeps its culling mask, target texture, occlusion
    // choice and stereo values.
    Reset();
    m_CullingMask = 0xFFFFFFFFu;
    m_TargetTexture = PPtr<RenderTexture>();
    m_OcclusionCulling = true;
    m_StereoConvergence = 10.0f;
    m_StereoSeparation = 0.022f;
    m_StereoMirrorMode = false;
}

Camera::~Camera() {}

void Camera::InitializeClass()
{
    // Camera-sized temporaries (the deferred paths' intermediate target among them) take the rendering camera's pixel size.
    TempBufferManager::SetCurrentCameraSize([](int* width, int* height) {
        CameraManager* manager = GetCameraManagerPtr();
        Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
        // False tells the caller that no camera size is available; the same answer is given for an
        // empty pixel rectangle.
        if (!camera)
            return false;
        const RectInt rect = camera->GetPixelRect();
        *width = rect.width;
        *height = rect.height;
        return rect.width > 0 && rect.height > 0;
    });
    RegisterMessageCallback(ClassID(Camera), kMessageOnTransformChanged,
                            [](Object* receiver, int, MessageData&) {
                                Camera* camera = static_cast<Camera*>(receiver);
                                // A moved transform changes the view and everything built on it,
                                // but not the projection, so that cache stays valid. Nothing is
                                // computed here: the next getter call rebuilds the matrices,
                                // however many moves came before it.
                                camera->m_DirtyWorldToCamera = camera->m_DirtyWorldToClip = true;
                            },
                            100000);
}

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_NormalizedViewPortRect = Rectf();
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_Aspect = 1.0f;
    // The fields above are written directly and not through the setters, so all three caches have
    // to be marked by hand.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
}

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings below are the names in the stored data and the order of the calls is its layout,
    // so renaming or moving a call changes what existing data loads as.
    transfer.SetVersion(2);
    // A remapping pass is only concerned with object references, and the target texture is the one
    // reference this class transfers.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
        return;
    }
    else
    {
        transfer.Transfer(m_ClearFlags, "m_ClearFlags");
        // The same code serves reading and writing: the colour goes out through a temporary and is
        // copied back. After a read that brings in the loaded value, after a write it stores the
        // same numbers again. The culling mask below works the same way.
        CameraColor color{m_BackGroundColor.r, m_BackGroundColor.g, m_BackGroundColor.b, m_BackGroundColor.a};
        transfer.Transfer(color, "m_BackGroundColor");
        m_BackGroundColor = ColorRGBAf(color.r, color.g, color.b, color.a);
        transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
        transfer.Transfer(m_NearClip, "near clip plane");
        transfer.Transfer(m_FarClip, "far clip plane");
        transfer.Transfer(m_FieldOfView, "field of view", 0x800);
        transfer.Transfer(m_Orthographic, "orthographic");
        // A bool takes one byte, so the stream is aligned again before the next float. The pair of
        // bools further down needs the same.
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "orthographic size");
        transfer.Transfer(m_Depth, "m_Depth");
        CameraBitField mask{m_CullingMask};
        transfer.Transfer(mask, "m_CullingMask");
        m_CullingMask = mask.m_Bits;
        transfer.Transfer(m_RenderingPath, "m_RenderingPath");
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
        transfer.Transfer(m_TargetEye, "m_TargetEye");
        transfer.Transfer(m_HDR, "m_HDR");
        transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
        transfer.Align();
        transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
        transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
        transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Camera)

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    // Limits the path to -1 through 3, where -1 makes GetRenderingPath ask the player settings. A
    // stored 7 becomes 3 and a stored -5 becomes -1.
    m_RenderingPath = m_RenderingPath < -1 ? -1 : (m_RenderingPath > 3 ? 3 : m_RenderingPath);
    // Only a perspective camera needs a positive near plane; an orthographic one may keep zero or
    // a negative value.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Has to follow the near correction, because it builds on the corrected value. A perspective
    // camera loaded with near 0 and far 0 ends with 0.01 and 0.02.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // A camera that is already registered is taken out and put back, so that the manager sees it
    // with its newly loaded values.
    if ((awakeMode & 1) == 0 && IsAddedToManager())
        Reregister();
    // A camera made from code picks up the image methods of the behaviours already beside it.
    if (awakeMode & kInstantiateOrCreateFromCodeAwakeFromLoad)
        RegisterScriptImageFilters(*this);
    // Loading writes the fields without the setters, so the cached matrices may belong to the old
    // values.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::AddToManager()
{
    // The manager may be missing, for instance while the engine shuts down or starts, and the rest
    // of the set-up still runs.
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->AddCamera(*this);
    // The aspect is settled before the view and projection are recorded below, since the
    // projection is built from it.
    if (m_ImplicitAspect)
        ResetAspect();
    // Motion history starts afresh at the current place. Otherwise the distance between the old
    // and the new position would count as movement when a camera is added again.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    StorePreviousViewProjection();
}

void Camera::RemoveFromManager()
{
    // The renderers submitted for this camera alone go with the registration, so none of them is
    // left for a later one.
    m_IntermediateRenderers->Clear(0);
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->RemoveCamera(*this);
}

void Camera::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // Command buffers are filed under the instance id and not held by the camera, so they have to
    // be dropped explicitly.
    ForgetCommandBuffers(GetInstanceID());
}

// More than a change of place in the list: going through RemoveFromManager and AddToManager also
// empties the camera's intermediate renderers and restarts its velocity and previous
// view-projection. A camera that is not registered is left alone.
void Camera::Reregister()
{
    if (!IsAddedToManager())
        return;
    RemoveFromManager();
    AddToManager();
}

// The world-to-clip matrix contains the projection, so both flags are raised together. The view
// does not depend on any lens value and stays cached.
void Camera::MarkProjectionDirty() { m_DirtyProjection = m_DirtyWorldToClip = true; }

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // An automatic aspect follows the shape of the new rectangle. An aspect set by SetAspect
    // stays, and with it the projection.
    if (m_ImplicitAspect)
        ResetAspect();
}

// These setters store the value as given. The limits are applied in CheckConsistency, and
// IsValidToRender refuses a camera whose far plane is not beyond its near plane. With a caller's
// own projection matrix in force the new value only shows after ResetProjectionMatrix.
void Camera::SetNear(float value) { m_NearClip = value; MarkProjectionDirty(); }
void Camera::SetFar(float value) { m_FarClip = value; MarkProjectionDirty(); }
void Camera::SetOrthographic(bool value) { m_Orthographic = value; MarkProjectionDirty(); }
void Camera::SetOrthographicSize(float value) { m_OrthographicSize = value; MarkProjectionDirty(); }

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    m_ImplicitFov = false;
    MarkProjectionDirty();
}

// Clearing the implicit flag makes this ratio survive later changes of viewport or target, until
// ResetAspect hands control back to the viewport.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf r = GetScreenViewportRect();
    // A viewport of 1920 by 1080 gives about 1.78. A height of zero, which also results when no
    // screen size is known, gives 1 and avoids the division.
    m_Aspect = r.height == 0.0f ? 1.0f : r.width / r.height;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // The manager is only given the camera again, with its new depth, while it is enabled and
    // active. Otherwise the value waits for the next registration.
    if (GetEnabled() && IsActive())
        Reregister();
}

void Camera::SetDepthTextureMode(uint32_t mode)
{
    // Motion vectors are worked out with the help of depth, so asking for them alone stores both
    // flags and logs a warning. A mode that already includes depth is stored as it came.
    if ((mode & kDepthTextureMotionVectors) && !(mode & kDepthTextureDepth))
    {
        WarningStringObject(kMotionVectorsNeedDepthMessage, GetInstanceID());
        mode |= kDepthTextureDepth;
    }
    m_DepthTextureMode = mode;
}

// The array parameter is really a pointer, so the size is taken from the member and the caller
// must supply 32 floats. In planar culling a distance of zero stands for the far clip distance.
void Camera::SetLayerCullDistances(const float distances[32]) { std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances)); }

RenderTexture* Camera::GetTargetTexture() const { return m_TargetTexture; }

Vector3f Camera::GetPosition() const
{
    const GameObject* go = GetGameObjectPtr();
    return go && go->GetTransform() ? go->GetTransform()->GetPosition() : Vector3f(0, 0, 0);
}

// A const getter that refreshes a mutable cache: it rebuilds only when the transform has moved and
// the view is not a caller's own matrix. The reference stays tied to the camera and its contents
// change with later calls.
const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        // The transform looks along positive z while view space looks along negative z. A point 5
        // units ahead, (0, 0, 5) in local space, becomes (0, 0, -5) after the flip.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const GameObject* go = GetGameObjectPtr();
        // Scale is left out so that a scaled object does not stretch the view. Without a transform
        // the camera sits unrotated at the origin.
        const Matrix4x4f worldToLocal = go && go->GetTransform() ? go->GetTransform()->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        m_WorldToCamera = flip * worldToLocal;
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCamera;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f out;
    // A matrix supplied by a caller may have no inverse; the result is then identity instead of
    // undefined numbers.
    if (!GetWorldToCameraMatrix().InvertFull(out))
        out.SetIdentity();
    return out;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        if (m_Orthographic)
            m_Projection.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, m_NearClip,
                                  m_FarClip);
        else
            m_Projection.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_Projection;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // Explicit matrices keep their own dirty flags set: recompute from both every time.
    if (m_DirtyWorldToClip || !m_ImplicitWorldToCamera || !m_ImplicitProjection || m_DirtyWorldToCamera || m_DirtyProjection)
    {
        // The view is applied first and the projection second, so the projection stands on the
        // left. Both calls also refresh their own caches, which is why one flag is enough to clear
        // here.
        m_WorldToClip = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClip;
}

// From here on the transform no longer moves the view. The getter returns this matrix even while
// the view's dirty flag is set, because it rebuilds only an implicit view.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& m)
{
    m_WorldToCamera = m;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    // The cache still holds the caller's matrix, so it must be marked stale or the getter would go
    // on returning it.
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& m)
{
    m_Projection = m;
    // Lens setters may still raise the dirty flag, but the getter leaves an explicit projection as
    // it is.
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    MarkProjectionDirty();
}

Rectf Camera::GetScreenViewportRect() const
{
    // Both sizes stay zero when there is neither a target texture nor a screen-size hook that
    // succeeds, and the rectangle below comes out empty.
    float W = 0.0f, H = 0.0f;
    if (const RenderTexture* target = GetTargetTexture())
    {
        W = float(target->GetWidth());
        H = float(target->GetHeight());
    }
    else
    {
        int w = 0, h = 0;
        if (s_CameraHooks.screenSize && s_CameraHooks.screenSize(w, h))
        {
            W = float(w);
            H = float(h);
        }
    }
    const Rectf& n = m_NormalizedViewPortRect;
    Rectf r;
    // The rectangle is cut at the target's edges, not shifted. With a width of 1000, x -0.1 and
    // width 0.5 give a left edge of -100 and a right edge of 400; the left edge is raised to 0 and
    // the width becomes 400. A rectangle wholly outside ends with size zero, never a negative one.
    const float x = n.x * W, y = n.y * H;
    r.x = x < 0.0f ? 0.0f : x;
    r.y = y < 0.0f ? 0.0f : y;
    const float right = x + n.width * W < W ? x + n.width * W : W;
    const float top = y + n.height * H < H ? y + n.height * H : H;
    r.width = right - r.x > 0.0f ? right - r.x : 0.0f;
    r.height = top - r.y > 0.0f ? top - r.y : 0.0f;
    return r;
}

RectInt Camera::GetPixelRect() const { return RectfToRectInt(GetScreenViewportRect()); }

bool Camera::IsValidToRender() const
{
    // Tests the normalized rectangle and not the pixel one, so the answer does not depend on the
    // size of the target. It must have an area and overlap the range 0 to 1 on both axes.
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 1e-5f || v.height <= 1e-5f)
        return false;
    if (v.x >= 1.0f || v.y >= 1.0f)
        return false;
    if (v.x + v.width <= 0.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // An orthographic camera may have its near plane at or behind its position, so only its size
    // matters. The absolute value lets a negative size, which mirrors the picture, pass.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) const
{
    Vector3f out;
    // The last argument receives the point and the return value tells whether the projection
    // worked. Callers that don't care may leave the pointer null.
    const bool done = CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetScreenViewportRect(), out);
    if (ok)
        *ok = done;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    const Vector3f s = WorldToScreenPoint(p);
    return ScreenToViewportPoint(s);
}

// Measures the point from the viewport's corner in units of its size and passes z through. In a
// viewport at x 100 with width 400, pixel 300 becomes 0.5. The viewport must not be empty, as its
// size is the divisor.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetScreenViewportRect();
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

// The reverse of ScreenToViewportPoint: 0.5 in that same viewport gives 100 + 0.5 * 400 = 300.
Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf r = GetScreenViewportRect();
    return Vector3f(r.x + p.x * r.width, r.y + p.y * r.height, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const { return ScreenToWorldPoint(ViewportToScreenPoint(p)); }

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p, bool* ok) const
{
    Matrix4x4f clipToWorld;
    Vector3f out(0, 0, 0);
    // The inversion comes first because the unprojection needs its result; the short circuit skips
    // the second call when there is no inverse.
    bool done = GetWorldToClipMatrix().InvertFull(clipToWorld) &&
                CameraUnProject(p, GetCameraToWorldMatrix(), clipToWorld, GetScreenViewportRect(), out);
    // A failed unprojection may have written part of its output, so the point is set back to zero.
    // Only the flag tells this apart from a true hit at the origin.
    if (!done)
        out = Vector3f(0, 0, 0);
    if (ok)
        *ok = done;
    return out;
}

CameraRay Camera::ScreenPointToRay(const Vector3f& p) const
{
    bool ok = false;
    CameraRay ray;
    // The ray starts on the near plane and not at the camera, so it doesn't meet things that are
    // too close to be drawn.
    ray.origin = ScreenToWorldPoint(Vector3f(p.x, p.y, m_NearClip), &ok);
    if (ok)
    {
        if (m_Orthographic)
        {
            // Orthographic rays are all parallel, so the viewing direction serves for every pixel.
            // It is the negated z axis because view space looks along negative z.
            ray.direction = NormalizeSafe(-GetCameraToWorldMatrix().GetAxisZ(), Vector3f(0, 0, 1));
            return ray;
        }
        bool farOk = false;
        // A perspective ray is the line through two points under the same pixel, the second 1000
        // units deeper than the first. The stored far distance plays no part.
        const Vector3f far = ScreenToWorldPoint(Vector3f(p.x, p.y, m_NearClip + 1000.0f), &farOk);
        if (farOk)
        {
            ray.direction = NormalizeSafe(far - ray.origin, Vector3f(0, 0, 1));
            return ray;
        }
    }
    // When either point cannot be unprojected the ray still is well formed: it leaves the camera's
    // position along world z.
    ray.origin = GetPosition();
    ray.direction = Vector3f(0, 0, 1);
    return ray;
}

void Camera::SendRenderEvent(int which)
{
    // The index picks the message here and is cast to the script event below, so this order must
    // match that of the CameraHooks events: cull, render, post-render.
    static const MessageIdentifier* const kMessages[3] = {&kMessageOnPreCull, &kMessageOnPreRender, &kMessageOnPostRender};
    const InstanceID self = GetInstanceID();
    if (GetGameObjectPtr())
    {
        MessageData data;
        SendMessage(*kMessages[which], data);
    }
    // Script code may have destroyed the camera: only a live camera reaches the script callbacks.
    Camera* alive = PPtr<Camera>::FromInstanceID(self);
    if (alive && s_CameraHooks.fireScriptEvent)
        s_CameraHooks.fireScriptEvent(static_cast<CameraHooks::ScriptEvent>(which), *alive);
}

void SendWillRenderObjectMessages(const CullResults& results)
{
    RendererScene& scene = GetRendererScene();
    const SceneNode* nodes = scene.GetNodes();
    const size_t nodeCount = scene.GetNodeCount();
    // Identities, not pointers: the script code the messages run may destroy renderers.
    std::vector<InstanceID> wanting;
    // Only renderers that asked for visibility messages are collected, and an index beyond the
    // current node count is passed over.
    for (uint32_t index : results.visibleNodes)
        if (index < nodeCount && nodes[index].renderer && nodes[index].visibilityMessages)
            wanting.push_back(nodes[index].renderer->GetRendererInstanceID());
    if (wanting.empty())
        return;
    // The messages run script code while the cull results still refer to scene nodes by index.
    // Holding back additions and removals keeps those indices pointing at the same nodes until the
    // loop ends.
    scene.SetPreventAddRemove(true);
    for (InstanceID id : wanting)
        if (Renderer* renderer = PPtr<Renderer>::FromInstanceID(id); renderer && renderer->GetGameObjectPtr())
        {
            MessageData data;
            renderer->SendMessageToGameObject(kMessageOnWillRenderObject, data);
        }
    scene.SetPreventAddRemove(false);
}

void Camera::Cull(CullResults& results)
{
    DoCull(kCullFlagShadowCasters | (m_OcclusionCulling ? kCullFlagOcclusion : 0u), results);
}

void Camera::CullStereoCombined(CullResults& results)
{
    // The stereo flag reaches the culling parameters, so that one cull can serve both eyes.
    DoCull(kCullFlagShadowCasters | kCullFlagStereoCombined | (m_OcclusionCulling ? kCullFlagOcclusion : 0u), results);
}

void Camera::CustomCull(uint32_t extraFlags, CullResults& results)
{
    // The force flag lets a disabled or inactive camera be culled, which an explicit render from
    // code needs.
    DoCull(kCullFlagForceEvenIfDisabled | kCullFlagShadowCasters | (m_OcclusionCulling ? kCullFlagOcclusion : 0u) | extraFlags, results);
}

// Shared by the three entry points, which differ in their flags alone. An early return doesn't set
// isCulled, and Render checks that mark before it draws.
void Camera::DoCull(uint32_t flags, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject(kRecursiveCullingMessage, GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // The id is taken before any callback runs, because afterwards the object itself may no longer
    // exist.
    const InstanceID self = GetInstanceID();
    SendRenderEvent(CameraHooks::kPreCull);
    // The callbacks may have destroyed or disabled the camera.
    Camera* camera = PPtr<Camera>::FromInstanceID(self);
    if (!camera)
        return;
    if (!(flags & kCullFlagForceEvenIfDisabled) && !(camera->GetEnabled() && camera->IsActive()))
        return;
    camera->m_IsCulling = true;

    SceneCullingParameters& p = results.sceneCullParameters;
    // Starting from fresh parameters keeps values of an earlier cull in the same results from
    // leaking into this one.
    p = SceneCullingParameters();
    p.cullingMatrix = camera->GetCullingMatrix();
    p.position = camera->GetPosition();
    p.orthographic = camera->m_Orthographic;
    p.fieldOfView = camera->m_FieldOfView;
    p.orthoSize = camera->m_OrthographicSize;
    p.pixelHeight = static_cast<int>(camera->GetScreenViewportRect().height);
    // All planes come from the culling matrix first; the near and far ones may then be replaced by
    // exact ones below.
    ExtractProjectionPlanes(p.cullingMatrix, p.planes);
    p.planeCount = kPlaneFrustumCount;
    float baseDistance;
    if (camera->m_ImplicitWorldToCamera)
    {
        const Vector3f forward = NormalizeSafe(-camera->GetCameraToWorldMatrix().GetAxisZ());
        const float along = Dot(p.position, forward);
        // Points inside have a positive plane value. A camera at z 10 looking along positive z,
        // with near 0.3 and far 1000, gets a near plane distance of -10.3 and a far one of 1010,
        // so the values reach zero at z 10.3 and z 1010.
        p.planes[kPlaneNear].normal = forward;
        p.planes[kPlaneNear].distance = -along - camera->m_NearClip;
        p.planes[kPlaneFar].normal = -forward;
        p.planes[kPlaneFar].distance = along + camera->m_FarClip;
        baseDistance = along;
    }
    else
        baseDistance = p.planes[kPlaneFar].distance - camera->m_FarClip;
    p.baseFarDistance = baseDistance;
    p.cullingMask = camera->m_CullingMask;
    if (camera->m_LayerCullSpherical)
    {
        // Spherical distances are measured from the camera itself, so they are copied without the
        // base that planar ones need.
        std::memcpy(p.layerFarCullDistances, camera->m_LayerCullDistances, sizeof(p.layerFarCullDistances));
        p.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        for (int i = 0; i < 32; ++i)
            p.layerFarCullDistances[i] = baseDistance + (camera->m_LayerCullDistances[i] == 0.0f ? camera->m_FarClip : camera->m_LayerCullDistances[i]);
        p.layerCullMode = kLayerCullPlanar;
    }
    p.cameraType = camera->m_CameraType;
    p.renderingPath = camera->GetRenderingPath();
    p.cullShadowCasters = (flags & kCullFlagShadowCasters) != 0;
    p.stereo = (flags & kCullFlagStereoCombined) != 0;
    ApplyCameraLODMasks(*camera, p);

    CullRendererScene(GetRendererScene(), results);
    SendWillRenderObjectMessages(results);
    // Script culling groups see every culled camera's frustum.
    {
        // The culling groups take plain arrays of four floats, the normal followed by the
        // distance, so the planes are repacked. The bound guards the fixed-size array.
        float planes[kPlaneFrustumCount][4];
        for (int i = 0; i < p.planeCount && i < kPlaneFrustumCount; ++i)
        {
            planes[i][0] = p.planes[i].normal.x;
            planes[i][1] = p.planes[i].normal.y;
            planes[i][2] = p.planes[i].normal.z;
            planes[i][3] = p.planes[i].distance;
        }
        UpdateCullingGroups(self, planes, std::min(p.planeCount, static_cast<int>(kPlaneFrustumCount)));
    }
    // Modules that draw per camera (terrains) hand it their submissions now, before they are culled.
    if (p.cullingMask != 0)
        GetEngineCallbacks().cameraBeforeCullAndRender.Invoke(camera);
    // Submissions without a component: the global ones and this camera's own.
    results.visibleGlobalIntermediate.clear();
    // The two lists hold indices into two different containers, the global one and the camera's
    // own, so they can't be merged. Both are emptied first because the results may be reused.
    results.visibleCameraIntermediate.clear();
    const IntermediateRenderers& global = GetGlobalIntermediateRenderers();
    CullNodesAgainstFrustum(p, global.GetNodes(), global.GetBounds(), global.Size(), results.visibleGlobalIntermediate);
    const IntermediateRenderers& own = *camera->m_IntermediateRenderers;
    CullNodesAgainstFrustum(p, own.GetNodes(), own.GetBounds(), own.Size(), results.visibleCameraIntermediate);

    const QualitySettings* quality = GetQualitySettingsIfExists();
    LightCullingParameters lightParams;
    // Without quality settings the shadow distance is zero and shadows count as switched off,
    // while the lights themselves are still culled.
    MakeLightCullingParameters(*camera, quality ? quality->GetShadowDistance() : 0.0f, quality && quality->GetCurrent().shadows != 0, lightParams);
    lightParams.cullLocalShadows = p.cullShadowCasters;
    InlineArray<const SharedLightData*, 16> lights;
    for (const Light* light : GetLightList().GetLights())
        lights.push_back(&light->GetLightData());
    CullLights(lightParams, lights.data(), lights.size(), results.lights);
    // Takes nothing but the results, so it has to come after CullLights has filled in the visible
    // lights.
    BuildForwardLightLists(results);
    // Set at the very end, as it is the mark that lets Render accept these results.
    results.isCulled = true;
    camera->m_IsCulling = false;
}

namespace
{
CameraOverlayHook g_CameraOverlayHook = nullptr;
}

// There is one hook at a time: a new one replaces the old, and null turns it off. Render calls it
// near its end, and only when the overlay flag is given.
void SetCameraOverlayHook(CameraOverlayHook hook) { g_CameraOverlayHook = hook; }

// Draws culled results in fixed stages: pre-render callbacks, target choice, the render loop for
// one or two eyes, halos, image effects, GUI layer and overlays, then the post-render callbacks.
// After script code the camera is found again through its id; a stage whose camera is gone is
// skipped, while clean-up that needs no camera still runs.
void Camera::Render(CullResults& results, uint32_t flags)
{
    if (!IsValidToRender() || !results.isCulled)
        return;
    // The flag stays set through all the callbacks, so a script that renders this same camera from
    // one of them gets the warning instead of a nested render.
    if (m_IsRendering)
    {
        WarningStringObject(kRenderWhileRenderingMessage, GetInstanceID());
        return;
    }
    const InstanceID self = GetInstanceID();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device && !device->IsInsideFrame())
        device->BeginFrame();
    m_IsRendering = true;
    // The current camera is set before the callbacks, so script code and camera-sized temporary
    // buffers already find this one.
    GetCameraManager().SetCurrentCamera(this);
    if (!(flags & kRenderFlagNoRenderMessages))
        SendRenderEvent(CameraHooks::kPreRender);
    Camera* camera = PPtr<Camera>::FromInstanceID(self);
    if (!camera)
        return;

    // Validity is tested a second time because a pre-render callback may have changed the viewport
    // or the clip planes.
    if (device && camera->IsValidToRender())
    {
        const RectInt rect = camera->GetPixelRect();
        // With image filters the camera draws into the chain's first temporary (its
        // own pixel size), which the final chain brings to the real target.
        ImageFilters& filters = *camera->m_ImageFilters;
        const GfxDeviceCaps& caps = GetGfxDeviceCaps();
        const QualitySettings* quality = GetQualitySettingsIfExists();
        RenderTexture* targetTexture = camera->GetTargetTexture();
        // The last argument is 0 for no target texture and at least 1 for a real one, which is how
        // the calculation tells the two cases apart.
        const CameraTargetSetup setup =
            CalculateCameraTargetSetup(caps, quality ? quality->GetCurrent().antiAliasing : 0, results.sceneCullParameters.renderingPath,
                                       filters.HasAfterOpaqueFilters(), !filters.Empty(), targetTexture ? std::max(1, targetTexture->GetAntiAliasing()) : 0);
        // Shaders that work in gamma space are told so, unless the colour space is linear.
        if (PassRenderContext* context = GetGlobalPassContext())
        {
            static const int kGammaKeyword = ShaderKeywords::GetOrCreate("ORVAN_COLORSPACE_GAMMA");
            if (GetActiveColorSpace() == kLinearColorSpace)
                context->keywords.Disable(kGammaKeyword);
            else
                context->keywords.Enable(kGammaKeyword);
        }
        // The temporaries must exist before the target is chosen below, since the choice takes one
        // of them from the filters.
        filters.Prepare(setup.needsIntermediate, camera->IsHDRUsable(), setup.msaa);
        // Straight into the back buffer when nothing needs an intermediate target and the
        // back buffer either holds the anti-aliased image or keeps what is under the camera.
        GfxRenderSurface* firstBuffer = camera->m_TargetColorBuffers[0];
        const bool keepsContents = camera->m_ClearFlags == kCameraClearDepth || camera->m_ClearFlags == kCameraClearNothing;
        // Going straight to the back buffer takes all of these together: no intermediate target,
        // no target texture, a first colour buffer that is unset or the back buffer itself, and
        // either anti-aliasing or a clear mode that keeps the picture. A plain solid-colour camera
        // without anti-aliasing therefore goes through the temporary, if the filters have one.
        camera->m_RendersToBackBuffer = !setup.needsIntermediate && !targetTexture && (!firstBuffer || firstBuffer == device->GetBackBufferColorSurface()) &&
                                        (setup.antiAliasing || keepsContents);
        RenderTexture* current = nullptr;
        if (!camera->m_RendersToBackBuffer)
        {
            current = (flags & kRenderFlagFinalFilterTarget) ? filters.GetFinalTarget() : filters.GetFirstTemporary();
            // Without filters to read it back, the anti-aliased temporary is only ever stored resolved.
            if (current && setup.needsIntermediate && caps.msaaStoreOnDemand && filters.Empty())
                for (GfxRenderSurface* s : {current->GetColorBuffer(), current->GetDepthBuffer()})
                    if (s && s->samples >= 2)
                        device->SetRenderSurfaceStoreAction(s, 4, 0);
            // A camera that keeps its target's contents starts from them.
            if (current && targetTexture && !(flags & kRenderFlagNoTargetCopy) && keepsContents)
                Graphics::Blit(targetTexture, current);
        }
        // ActivateTargets and GetCurrentTargetRect both read this member, so it has to be in place
        // before the targets are activated.
        camera->m_CurrentTargetTexture = PPtr<RenderTexture>(current ? current : targetTexture);
        RectInt viewport = rect;
        if (flags & kRenderFlagSetTarget)
        {
            // On the back buffer the camera draws into its own pixel rectangle. In a texture the
            // rectangle depends on whether that is the camera's real target or a temporary that is
            // filled completely.
            viewport = camera->ActivateTargets() ? rect : camera->GetCurrentTargetRect();
            device->SetViewport(viewport);
            device->SetScissorRect(viewport);
        }
        PooledRenderNodeQueue pooled;
        RenderNodeQueue& nodes = *pooled;
        CameraRenderLoop loopOnStack;
        CameraRenderLoop* loop = &loopOnStack;
        // A single-pass stereo render draws both eyes here, each with its own view into its
        // part of the one target; the first eye's clear covers both parts.
        const bool singlePass = camera->m_SinglePass.active;
        // The per-eye set-up overwrites the camera's rectangle, so the original is kept both as
        // the base for each eye's part and for restoring it afterwards.
        const Rectf wholeViewport = camera->GetNormalizedViewportRect();
        camera->m_SinglePassRect = viewport;
        for (int eye = 0; eye < (singlePass ? 2 : 1) && camera; ++eye)
        {
            if (singlePass)
            {
                const Rectf& part = camera->m_SinglePass.part[eye];
                camera->m_SinglePassEye = eye;
                // Each part is a fraction of the camera's own rectangle. With a full rectangle and
                // a part of x 0.5 and width 0.5, the second eye gets the right half.
                camera->SetNormalizedViewportRect(Rectf(wholeViewport.x + part.x * wholeViewport.width, wholeViewport.y + part.y * wholeViewport.height,
                                                        part.width * wholeViewport.width, part.height * wholeViewport.height));
                camera->SetWorldToCameraMatrix(camera->m_SinglePass.view[eye]);
                camera->SetProjectionMatrix(camera->m_SinglePass.projection[eye]);
                device->SetStereoEyeIndex(eye);
                const float x = float(viewport.x) + part.x * float(viewport.width), y = float(viewport.y) + part.y * float(viewport.height);
                // The edges are rounded and the width is their difference, so neighbouring eyes
                // meet without a gap or overlap. In 101 pixels the shared edge at 50.5 rounds to
                // 51: the first eye is 51 wide and the second 50.
                const RectInt eyeViewport{int(std::lround(x)), int(std::lround(y)), int(std::lround(x + part.width * float(viewport.width))) - int(std::lround(x)),
                                          int(std::lround(y + part.height * float(viewport.height))) - int(std::lround(y))};
                device->SetViewport(eyeViewport);
                device->SetScissorRect(eyeViewport);
                // The first eye's loop handed its temporaries back before the second starts.
                if (eye > 0)
                    CleanupCameraRenderLoop(*loop);
            }
            device->SetProjectionMatrix(camera->GetProjectionMatrix());
            device->SetViewMatrix(camera->GetWorldToCameraMatrix());
            ShaderLab::SetTimeParams(-1.0f);
            SetCameraShaderGlobals(*camera, *device);
            // One queue for both eyes: they share the cull.
            if (eye == 0)
            {
                // Runs after the matrices and shader globals are set, and once only, since the
                // queue it leads to is used again for the second eye.
                UpdateVisibleRenderersForCamera(results, *camera);
                // The levels and fades as the groups stand now: script code ran since the cull.
                const LODMaskTable lod = GetCameraLODMasks(self);
                PrepareRenderNodeQueue(results, nodes, camera->m_IntermediateRenderers.get(), kRenderNodeQueueProjectors, &lod);
            }
            StartRenderLoop(*camera, nodes, *loop);
            // Brackets the loop so that visibility messages are held back while it is drawing and
            // sent when it has finished.
            GetRendererScene().BeginDeferredVisibilityMessages();
            DoRenderLoop(*loop, results.sceneCullParameters.renderingPath, results, camera->m_ShadowCache.get());
            // Shadow casters found visible during the loop hear of it now (script code).
            GetRendererScene().EndDeferredVisibilityMessages();
            // Refreshes the pointer for the loop condition, so the second eye is not begun when
            // script code destroyed the camera during the first.
            camera = PPtr<Camera>::FromInstanceID(self);
        }
        if (singlePass && camera)
        {
            // Minus one ends the per-eye mode: Clear then uses the current target's rectangle
            // again and no longer skips the second eye.
            camera->m_SinglePassEye = -1;
            camera->SetNormalizedViewportRect(wholeViewport);
            if (flags & kRenderFlagSetTarget)
            {
                device->SetViewport(viewport);
                device->SetScissorRect(viewport);
            }
        }
        // The loop's after-opaque filters run script code that may destroy this camera.
        camera = PPtr<Camera>::FromInstanceID(self);
        // A replacement-shader render (it sends no render messages) draws no halos or flares.
        if (camera && ((flags & kRenderFlagExplicit) || camera->GetEnabled()))
            RenderHalosAndFlares(*camera, (flags & kRenderFlagNoRenderMessages) != 0);
        // The temporary's whole-texture scissor would clip the final chain's blit
        // into the camera's rectangle of the real target.
        if (flags & kRenderFlagSetTarget)
            device->DisableScissor();
        // Both filter chains run script code that may destroy this camera.
        if ((camera = PPtr<Camera>::FromInstanceID(self)) != nullptr)
            RenderImageEffects(*loop, camera->GetTargetTexture(), false);
        if ((camera = PPtr<Camera>::FromInstanceID(self)) != nullptr && ((flags & kRenderFlagExplicit) || camera->GetEnabled()) &&
            !(flags & kRenderFlagNoRenderMessages))
            RenderGUILayer(*camera);
        if ((camera = PPtr<Camera>::FromInstanceID(self)) != nullptr)
            RaiseCameraEvent(*camera, kCameraEventAfterEverything);
        if ((flags & kRenderFlagOverlays) && g_CameraOverlayHook && (camera = PPtr<Camera>::FromInstanceID(self)) != nullptr)
            g_CameraOverlayHook(*camera);
        // The effects stage above still uses the loop's data, so it is cleaned up only now. It
        // works on the local loop object and needs no living camera.
        CleanupCameraRenderLoop(*loop);
        if (flags & kRenderFlagSetTarget)
            device->DisableScissor();
    }

    if (!(flags & kRenderFlagNoRenderMessages))
        if (Camera* after = PPtr<Camera>::FromInstanceID(self))
            after->SendRenderEvent(CameraHooks::kPostRender);
    if (Camera* after = PPtr<Camera>::FromInstanceID(self))
    {
        // A render whose chain did not run (no filters left) gives its pair back here.
        after->m_ImageFilters->ReleaseTemporaries();
        after->m_ShadowCache->Clear();
        after->m_IsRendering = false;
        after->m_RendersToBackBuffer = false;
        // The temporary that was drawn into has gone back, so the current target points to the
        // camera's real one again.
        after->m_CurrentTargetTexture = after->m_TargetTexture;
    }
}

bool Camera::IsHDRUsable() const
{
    if (!m_HDR || !IsGfxDevice())
        return false;
    const int format = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    // The format is checked against both ends of the range before it indexes the table, which also
    // covers a device that reports a negative format for none.
    if (format < 0 || format >= kRenderTextureFormatCount || !GetGfxDeviceCaps().supportsRenderTextureFormat[format])
        return false;
    const int32_t path = GetRenderingPath();
    const QualitySettings* quality = GetQualitySettingsIfExists();
    const bool antiAliased = quality && quality->GetCurrent().antiAliasing >= 2;
    // Anti-aliasing of 2 or more rules out HDR on the forward paths. Paths 2 and 3 are exempt, as
    // CalculateCameraTargetSetup gives them a single sample anyway.
    return !antiAliased || path == 2 || path == 3;
}

// Returns the path that can really be used, not the one that was asked for. Only the deferred
// paths 2 and 3 have requirements; when one is not met the answer is 1.
int32_t Camera::GetRenderingPath() const
{
    int32_t path = m_RenderingPath;
    if (path == -1)
    {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        path = settings ? settings->m_MobileRenderingPath : 1;
    }
    if (path != 2 && path != 3)
        return path;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const Matrix4x4f& projection = GetProjectionMatrix();
    // Non-zero x or y terms in the depth row mean a tilted near plane. Depth then no longer
    // depends on distance alone, so the deferred paths are turned down.
    const bool oblique = projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
    const bool supported = path == 2 ? caps.supportsDeferredLighting : caps.supportsDeferredShading;
    return supported && !m_Orthographic && caps.hasRenderToTexture && !oblique ? path : 1;
}

// Recovers the near distance from a caller's own projection matrix by adding its third and fourth
// rows, which gives the near plane. For near 1 and far 3 the third row is (0, 0, -2, -3) and the
// fourth (0, 0, -1, 0): the sum has length 3 and offset -3, and 3 / 3 gives 1.
float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjection)
        return m_NearClip;
    const Matrix4x4f& m = m_Projection;
    if (!IsDiagonal3x3(m))
        return m_NearClip;
    const Vector3f n(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    const float length = Magnitude(n);
    return length > 0.0f ? -(m.Get(3, 3) + m.Get(2, 3)) / length : m_NearClip;
}

// The far plane is the fourth row minus the third. With the same matrix the normal has length 1
// and the offset is 3, so the distance is 3. A zero length falls back to the stored value.
float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjection)
        return m_FarClip;
    const Matrix4x4f& m = m_Projection;
    if (!IsDiagonal3x3(m))
        return m_FarClip;
    const Vector3f f(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    const float length = Magnitude(f);
    return length > 0.0f ? (m.Get(3, 3) - m.Get(2, 3)) / length : m_FarClip;
}

void SetCameraShaderGlobals(const Camera& camera, GfxDevice& device)
{
    const CameraGlobalIndices& index = GetCameraGlobalIndices();
    BuiltinShaderValues& values = device.GetBuiltinValues();
    const Vector3f position = camera.GetPosition();
    if (index.cameraPosition >= 0)
        values.vectors[index.cameraPosition] = Vector4f(position.x, position.y, position.z, 0.0f);
    const float nearPlane = camera.GetProjectionNear(), farPlane = camera.GetProjectionFar();
    // Holds the projection's sign, the near and far distances and one over far. The sign is -1
    // when the device inverts the projection.
    values.vectors[kVecProjectionParams] =
        Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane, farPlane == 0.0f ? 1.0f : 1.0f / farPlane);
    const RectInt rect = camera.GetPixelRect();
    const float width = static_cast<float>(rect.width), height = static_cast<float>(rect.height);
    if (index.screen >= 0)
        values.vectors[index.screen] =
            Vector4f(width, height, width > 0.0f ? 1.0f + 1.0f / width : 1.0f, height > 0.0f ? 1.0f + 1.0f / height : 1.0f);
    // Factors for turning a depth value into a distance. Near 1 and far 4 give a ratio of 4 and
    // the vector (-3, 4, -0.75, 1): 1 / (-3 * d + 4) is 0.25 at depth 0 and 1 at depth 1, the
    // distance as a share of far. The zero tests keep the divisions finite.
    const float ratio = nearPlane == 0.0f ? farPlane : farPlane / nearPlane;
    const float invFar = farPlane == 0.0f ? 1.0f : 1.0f / farPlane;
    if (index.zBuffer >= 0)
        values.vectors[index.zBuffer] = Vector4f(1.0f - ratio, ratio, (1.0f - ratio) * invFar, ratio * invFar);
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // A last row of (0, 0, 0, 1) leaves w at 1, which means there is no perspective. Reading it
    // from the matrix judges a caller's own projection correctly, whatever the orthographic
    // setting says.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    if (index.ortho >= 0)
        values.vectors[index.ortho] =
            Vector4f(camera.GetOrthographicSize() * camera.GetAspect(), camera.GetOrthographicSize(), 0.0f, orthographic ? 1.0f : 0.0f);
    if (index.worldToCamera >= 0)
    {
        // The camera's world-to-local matrix without scale: undo the view's z flip.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f worldToCamera = flip;
        // The view already holds one flip on its left, and a second one cancels it because -1 * -1
        // is 1.
        worldToCamera.MultiplyAssign(camera.GetWorldToCameraMatrix());
        values.matrices[index.worldToCamera] = worldToCamera;
        // Stays inside this branch because it inverts the matrix just built; the inverse is
        // written straight into its slot.
        if (index.cameraToWorld >= 0)
            worldToCamera.InvertAffine(values.matrices[index.cameraToWorld]);
    }
    if (index.projection >= 0)
    {
        values.matrices[index.projection] = projection;
        // A projection without an inverse leaves identity in the slot, so shaders don't read a
        // half-written or older matrix.
        if (index.inverseProjection >= 0 && !projection.InvertFull(values.matrices[index.inverseProjection]))
            values.matrices[index.inverseProjection] = Matrix4x4f::identity;
    }
    if (PassRenderContext* context = GetGlobalPassContext())
    {
        const QualitySettings* quality = GetQualitySettingsIfExists();
        SetupBillboardCameraParams(context->keywords, values, quality && quality->GetCurrent().billboardsFaceCameraPosition,
                                   camera.GetWorldToCameraMatrix(), position);
    }
    UpdateCameraClipPlanes(device);
}

void Camera::Clear(bool colorOnly)
{
    if (!IsGfxDevice())
        return;
    const RenderLoopHooks& hooks = GetRenderLoopHooks();
    // Sky materials come through a hook, which may be unset. Null then means there is no sky, and
    // the background colour is used instead.
    Material* sky = hooks.skyboxMaterial ? hooks.skyboxMaterial(*this) : nullptr;
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    uint32_t type = kCameraClearSkybox;
    if (!sky || m_ClearFlags != kCameraClearSkybox)
    {
        color = m_BackGroundColor;
        // The background colour is stored in gamma space. Its three colour channels are converted
        // for linear rendering; alpha is no colour and stays as it is.
        if (GetActiveColorSpace() == kLinearColorSpace)
            color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
        type = m_ClearFlags;
    }
    uint32_t bits;
    switch (type)
    {
        // The sky covers every pixel: only depth and stencil need clearing under it.
        case kCameraClearSkybox: bits = sky ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll; break;
        case kCameraClearSolidColor: bits = kGfxClearAll; break;
        case kCameraClearDepth: bits = kGfxClearDepth | kGfxClearStencil; break;
        // A camera that clears nothing leaves here, before the scissor or the occlusion mesh is
        // touched.
        default: return;
    }
    if (colorOnly)
        bits &= kGfxClearColor;
    // The second eye of a single-pass stereo render shares the first's clear, which covers both.
    if (m_SinglePassEye > 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // A clear is limited by the scissor rectangle, which confines it to this camera's area. For
    // the first eye that is the area of both eyes together.
    device.SetScissorRect(m_SinglePassEye == 0 ? m_SinglePassRect : GetCurrentTargetRect());
    GraphicsHelper::Clear(bits, color, 1.0f, 0, nullptr);
    device.DisableScissor();
    // An eye of a stereo render starts with the headset's occlusion mask.
    if (IVRDevice* vr = GetIVRDevice(); vr && !colorOnly)
        vr->DrawOcclusionMesh();
}

RenderTexture* Camera::GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }

// Binds the texture Render chose or, without one, the camera's own buffers. Returns true when
// drawing goes to the back buffer, which tells Render to use the pixel rectangle; without a device
// it also returns true.
bool Camera::ActivateTargets()
{
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* current = m_CurrentTargetTexture;
    // Without render-texture support everything goes to the back buffer.
    if (!GetGfxDeviceCaps().hasRenderToTexture)
        current = nullptr;
    GfxRenderSurface* colors[kMaxCameraTargetBuffers] = {};
    RenderTexture* textures[kMaxCameraTargetBuffers] = {};
    GfxRenderSurface* depth = nullptr;
    int count = 1;
    if (current)
    {
        colors[0] = current->GetColorBuffer();
        depth = current->GetDepthBuffer();
        textures[0] = current;
    }
    else
    {
        // Several colour buffers are possible only with render-texture support. The count is kept
        // between 1 and the size of the local arrays.
        count = GetGfxDeviceCaps().hasRenderToTexture ? std::clamp(m_TargetColorBufferCount, 1, static_cast<int>(kMaxCameraTargetBuffers)) : 1;
        for (int i = 0; i < count; ++i)
        {
            colors[i] = m_TargetColorBuffers[i];
            textures[i] = m_TargetBufferTextures[i];
        }
        // An unset first buffer means the back buffer, and the depth buffer has its own fallback,
        // so colour and depth can be set independently.
        if (!colors[0])
            colors[0] = device.GetBackBufferColorSurface();
        depth = m_TargetDepthBuffer ? m_TargetDepthBuffer : device.GetBackBufferDepthSurface();
        // Records which texture is really bound, so that GetCurrentTargetRect recognises the
        // camera's own buffer and does not take it for a temporary.
        m_CurrentTargetTexture = PPtr<RenderTexture>(textures[0]);
    }
    // The viewport is kept as it is, because Render sets it right afterwards from this method's
    // result.
    RenderTexture::SetActive(count, colors, depth, textures, 0, -1, 0, kActivateKeepViewport);
    const GfxRenderSurface* first = device.GetActiveRenderColorSurface(0);
    return !first || first->backBuffer;
}

RectInt Camera::GetCurrentTargetRect() const
{
    RenderTexture* current = m_CurrentTargetTexture;
    // A texture that is neither the camera's target nor its first buffer is a temporary that holds
    // just this camera's picture, so all of it is used. In the camera's own target only the
    // viewport part belongs to it.
    if (current && current->GetInstanceID() != m_TargetTexture.GetInstanceID() && current->GetInstanceID() != m_TargetBufferTextures[0].GetInstanceID())
        return RectInt{0, 0, current->GetWidth(), current->GetHeight()};
    return GetPixelRect();
}

CameraTargetSetup CalculateCameraTargetSetup(const GfxDeviceCaps& caps, int qualityAntiAliasing, int renderingPath, bool hasAfterOpaqueFilters,
                                             bool hasFilters, int targetAntiAliasing)
{
    CameraTargetSetup setup;
    const bool deferred = renderingPath == 2 || renderingPath == 3;
    // Needs a quality level of at least 2 samples and a device that can render to multisampled
    // targets without restriction.
    setup.antiAliasing = qualityAntiAliasing >= 2 && caps.hasMSAARenderTargets && !caps.msaaRestricted;
    // Deferred paths always need an intermediate target. Forward without anti-aliasing needs one
    // only for filters that run after the opaque objects; forward with it needs one for any
    // filter, provided the device can store multisampled surfaces on demand.
    if (deferred)
        setup.needsIntermediate = true;
    else if (!setup.antiAliasing)
        setup.needsIntermediate = hasAfterOpaqueFilters;
    else
        setup.needsIntermediate = caps.msaaStoreOnDemand && hasFilters;
    // A target texture's own sample count goes before the quality level. Forward with quality 4,
    // on-demand storing and no target texture gives 4 samples; with a target texture of 2 samples
    // it gives 2, and a deferred path gives 1.
    if (!caps.hasMSAARenderTargets || deferred)
        setup.msaa = 1;
    else if (targetAntiAliasing > 0)
        setup.msaa = targetAntiAliasing;
    else if (setup.antiAliasing && caps.msaaStoreOnDemand)
        setup.msaa = qualityAntiAliasing;
    return setup;
}

namespace
{
// What an explicit render may change on the device, put back afterwards.
struct SavedRenderState
{
    RectInt viewport;
    // Held as a reference by id and not as a pointer, because the texture may be destroyed before
    // the state is put back.
    PPtr<RenderTexture> active;
    // Tells a back buffer that was active at the time from a texture that has vanished since; both
    // would otherwise look like null.
    bool backBuffer = true;
    bool sRGBWrite = false;
    InstanceID camera = 0;
    Matrix4x4f view, world, projection;
};

void SaveRenderState(GfxDevice& device, SavedRenderState& out)
{
    out.viewport = device.GetViewport();
    RenderTexture* active = RenderTexture::GetActive();
    out.active = PPtr<RenderTexture>(active);
    out.backBuffer = active == nullptr;
    out.sRGBWrite = device.GetSRGBWrite();
    CameraManager* manager = GetCameraManagerPtr();
    Camera* current = manager ? manager->GetCurrentCamera() : nullptr;
    out.camera = current ? current->GetInstanceID() : 0;
    out.view = device.GetViewMatrix();
    out.world = device.GetWorldMatrix();
    out.projection = device.GetProjectionMatrix();
}

void RestoreRenderState(GfxDevice& device, const SavedRenderState& in)
{
    // The render ran script code: the saved camera and texture are looked up again.
    Camera* camera = PPtr<Camera>::FromInstanceID(in.camera);
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(camera);
    if (camera)
    {
        // The camera that was current gets its shader globals back, which are derived from its own
        // matrices. The saved device matrices follow further down and have the last word, since
        // they may have differed from the camera's.
        device.SetProjectionMatrix(camera->GetProjectionMatrix());
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
        SetCameraShaderGlobals(*camera, device);
    }
    RenderTexture* active = in.active;
    // A saved texture that no longer exists is not replaced by the back buffer: the active target
    // then stays as the render left it.
    if (active || in.backBuffer)
        RenderTexture::SetActive(active, 0, -1, 0, kActivateKeepViewport);
    device.SetSRGBWrite(in.sRGBWrite);
    device.SetViewport(in.viewport);
    device.SetProjectionMatrix(in.projection);
    device.SetViewMatrix(in.view);
    device.SetWorldMatrix(in.world);
    UpdateCameraClipPlanes(device);
}
} // namespace

Shader* Camera::GetReplacementShader() const { return m_ReplacementShader; }

// Culls and draws once on request, even when the camera is disabled, and with a replacement shader
// if one is given. The device state is saved before and restored after unless a flag says
// otherwise, so the call can be made in the middle of other rendering.
void Camera::StandaloneRender(uint32_t flags, Shader* replacementShader, const char* replacementTag)
{
    const bool withReplacementShader = replacementShader != nullptr;
    const InstanceID self = GetInstanceID();
    if (GetCameraType() != 4 && GetCameraHooks().explicitRender)
    {
        GetCameraHooks().explicitRender(*this);
        // Script code ran: this camera may be gone.
        if (!PPtr<Camera>::FromInstanceID(self))
            return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    SavedRenderState saved;
    const bool keepState = device && !(flags & kRenderFlagNoStateSave);
    if (keepState)
        SaveRenderState(*device, saved);
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);
    // The screen or target may have changed size since the last render, so an automatic aspect is
    // worked out again before culling.
    if (m_ImplicitAspect)
        ResetAspect();
    CullResults results;
    CustomCull(0, results);
    // Culling runs script callbacks, so the camera is looked up before any more of it is used.
    Camera* camera = PPtr<Camera>::FromInstanceID(self);
    bool beganFrame = false;
    // Opens a frame only when none is running and remembers that, so a call from inside a frame
    // doesn't end its caller's frame.
    if (camera && device && !device->IsInsideFrame())
    {
        device->BeginFrame();
        beganFrame = true;
        // A lost device draws nothing this time.
        if (!device->IsValidState())
            camera = nullptr;
    }
    if (camera)
    {
        camera->UpdateVelocity();
        camera->m_ReplacementShader = replacementShader;
        // A missing or empty tag becomes -1, the same value that is put back after the render, and
        // so does a tag given without a shader.
        camera->m_ReplacementTag = withReplacementShader && replacementTag && *replacementTag ? ShaderTagRegistry::GetTagId(replacementTag) : -1;
        // A render with a replacement shader suppresses the render messages, which in Render also
        // leaves out the GUI layer. The explicit flag lets the later stages draw for a disabled
        // camera.
        camera->Render(results, flags | kRenderFlagExplicit | kRenderFlagPrepareImageFilters | kRenderFlagSetTarget |
                                    (withReplacementShader ? kRenderFlagNoRenderMessages : 0u));
        if ((camera = PPtr<Camera>::FromInstanceID(self)) != nullptr)
        {
            camera->m_IntermediateRenderers->Clear(0);
            // The replacement holds for this one render. Left in place it would carry over into
            // the camera's next ordinary one.
            camera->m_ReplacementShader = nullptr;
            camera->m_ReplacementTag = -1;
        }
    }
    // The state is put back while the frame is still open, and also when the camera was destroyed
    // or the device was lost.
    if (keepState)
        RestoreRenderState(*device, saved);
    if (beganFrame)
        device->EndFrame();
}
