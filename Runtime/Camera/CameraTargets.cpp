// A camera's explicit targets, the render-texture release hooks, the stored
// view-projection for motion vectors, and copying one camera onto another.
#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

const char* const kReleasedTargetBufferMessage =
    "Releasing render texture whose render buffer is set as Camera's target buffer with Camera.SetTargetBuffers!";
const char* const kReleasedTargetTextureMessage = "Releasing render texture that is set as Camera.targetTexture!";

// An index out of range gives null instead of reading past the array.
RenderTexture* Camera::GetTargetBufferTexture(int index) const
{
    return index >= 0 && index < kMaxCameraTargetBuffers ? static_cast<RenderTexture*>(m_TargetBufferTextures[index]) : nullptr;
}

// Reduces to SetTargetBuffers with one colour buffer. Without a texture the back buffer's surfaces
// are used; with no device either, both surfaces are null and the count is still 1.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    GfxRenderSurface* color = nullptr;
    GfxRenderSurface* depth = nullptr;
    if (texture)
    {
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetBuffers(texture, 1, &color, depth, &texture);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int count, GfxRenderSurface* const* colorBuffers, GfxRenderSurface* depthBuffer,
                              RenderTexture* const* bufferTextures)
{
    // Clamping keeps the loops below inside the fixed arrays; buffers beyond the maximum are
    // ignored.
    count = std::clamp(count, 0, static_cast<int>(kMaxCameraTargetBuffers));
    const InstanceID id = texture ? texture->GetInstanceID() : 0;
    // Setting the current texture again returns whatever the buffers are. Without a texture only
    // an identical set of buffers returns, because all explicit buffer sets share ID 0 and have to
    // be told apart by their surfaces.
    if (id == m_TargetTexture.GetInstanceID())
    {
        bool same = count == m_TargetColorBufferCount && depthBuffer == m_TargetDepthBuffer;
        for (int i = 0; same && i < count; ++i)
            same = colorBuffers[i] == m_TargetColorBuffers[i];
        if (texture || same)
            return;
    }
    m_TargetTexture = PPtr<RenderTexture>(texture);
    // Every slot is written, so nothing lingers from a larger set: going from 3 buffers to 1 nulls
    // slots 1 and 2.
    for (int i = 0; i < kMaxCameraTargetBuffers; ++i)
    {
        m_TargetColorBuffers[i] = i < count ? colorBuffers[i] : nullptr;
        m_TargetBufferTextures[i] = PPtr<RenderTexture>(i < count && bufferTextures ? bufferTextures[i] : nullptr);
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depthBuffer;
    // An implicit aspect is derived from the target, so it is recomputed once the new target is in
    // place.
    if (m_ImplicitAspect)
        ResetAspect();
    // The manager keeps cameras with a target texture in a list of their own.
    Reregister();
}

void Camera::OnRenderTextureReleased(GfxRenderSurface* surface, RenderTexture* texture)
{
    // The test against 0 keeps a camera without a target texture from matching.
    const bool isTarget = texture && texture->GetInstanceID() == m_TargetTexture.GetInstanceID() && m_TargetTexture.GetInstanceID() != 0;
    bool isBuffer = surface && surface == m_TargetDepthBuffer;
    for (int i = 0; !isBuffer && surface && i < m_TargetColorBufferCount; ++i)
        isBuffer = m_TargetColorBuffers[i] == surface;
    if (!isTarget && !isBuffer)
        return;
    // Only the surfaces are let go. The target texture reference stays, so the camera keeps its
    // place in the manager's lists. One null colour buffer is the same state SetTargetTexture
    // leaves when there is no device.
    m_TargetColorBuffers[0] = nullptr;
    m_TargetDepthBuffer = nullptr;
    m_TargetColorBufferCount = 1;
    // The error is for buffers that were set explicitly; a camera with a target texture loses its
    // surfaces without a message.
    if (isBuffer && m_TargetTexture.GetInstanceID() == 0)
        ErrorStringObject(kReleasedTargetBufferMessage, GetInstanceID());
}

void Camera::OnRenderTextureDestroyed(RenderTexture* texture)
{
    if (!texture || texture->GetInstanceID() != m_TargetTexture.GetInstanceID())
        return;
    // Puts the camera back on the back buffer and, through SetTargetBuffers, has it registered
    // again, now as a screen camera.
    SetTargetTexture(nullptr);
    ErrorStringObject(kReleasedTargetTextureMessage, GetInstanceID());
}

void Camera::UpdateVelocity()
{
    const TimeManager* time = GetTimeManagerIfExists();
    const float frameTime = time ? time->GetDeltaTime() : 0.0f;
    // A frame time of 1e-5 or less, or no time manager, gives a factor of 1, so the velocity is
    // the plain displacement instead of a division by almost zero. At a frame time of 0.02, a move
    // of 0.1 gives 0.1 * 50 = 5 units per second.
    const float inverse = frameTime > 1e-5f ? 1.0f / frameTime : 1.0f;
    const Vector3f position = GetPosition();
    m_Velocity = (position - m_LastPosition) * inverse;
    // The next call measures from here, so a second call without movement in between gives a
    // velocity of zero.
    m_LastPosition = position;
}

void Camera::StorePreviousViewProjection()
{
    // In the clip-depth convention of the device that draws; the motion-vector pass flips it
    // when it renders upside down.
    Matrix4x4f projection = GetProjectionMatrix();
    // Converts the local copy, so the camera's own projection stays in its device-independent
    // form. Without a device the unconverted matrix is stored.
    if (IsGfxDevice())
        GetRealGfxDevice().CalculateDeviceProjectionMatrix(projection, GetGfxDeviceCaps().usesMinusOneToOneClipDepth, false);
    m_PreviousWorldToClip = projection * GetWorldToCameraMatrix();
    // A motion-vector projection worked out earlier no longer belongs to the matrix just stored.
    m_MotionVectorProjectionValid = false;
}

void Camera::CopyFrom(const Camera& other)
{
    if (&other == this)
        return;
    GameObject* go = GetGameObjectPtr();
    const GameObject* otherGo = other.GetGameObjectPtr();
    // Transform and layer are copied only when both cameras have a game object; the camera's own
    // fields are copied either way.
    if (go && otherGo)
    {
        Transform* to = go->GetTransform();
        const Transform* from = otherGo->GetTransform();
        if (to && from)
        {
            // Scale is copied as local while position and rotation are copied in world space, so
            // under differently scaled parents the two objects can still differ in world scale.
            to->SetLocalScale(from->GetLocalScale());
            to->SetPosition(from->GetPosition());
            to->SetRotation(Normalize(from->GetRotation()));
        }
        go->SetLayer(otherGo->GetLayer());
    }
    const bool registered = IsAddedToManager();
    // Compared before the fields are overwritten; afterwards both sides would be equal and the
    // camera would not be sorted again.
    const bool depthOrTargetChanged = m_Depth != other.m_Depth || m_TargetTexture.GetInstanceID() != other.m_TargetTexture.GetInstanceID();

    // Cached matrices with their dirty and implicit state.
    m_WorldToCamera = other.m_WorldToCamera;
    m_Projection = other.m_Projection;
    m_WorldToClip = other.m_WorldToClip;
    // The dirty flags have to travel with the matrices: a clean flag without its matrix would make
    // this camera go on using its old one.
    m_DirtyWorldToCamera = other.m_DirtyWorldToCamera;
    m_DirtyProjection = other.m_DirtyProjection;
    m_DirtyWorldToClip = other.m_DirtyWorldToClip;
    m_ImplicitWorldToCamera = other.m_ImplicitWorldToCamera;
    m_ImplicitProjection = other.m_ImplicitProjection;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_ImplicitFov = other.m_ImplicitFov;
    m_FieldOfView = other.m_FieldOfView;
    m_PreviousWorldToClip = other.m_PreviousWorldToClip;
    m_MotionVectorProjectionValid = other.m_MotionVectorProjectionValid;

    // Targets.
    m_TargetTexture = other.m_TargetTexture;
    // The fields are copied directly, because SetTargetBuffers could reset the aspect and register
    // the camera again before its new depth is in place.
    std::copy(std::begin(other.m_TargetColorBuffers), std::end(other.m_TargetColorBuffers), std::begin(m_TargetColorBuffers));
    std::copy(std::begin(other.m_TargetBufferTextures), std::end(other.m_TargetBufferTextures), std::begin(m_TargetBufferTextures));
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetDisplay = other.m_TargetDisplay;
    m_TargetEye = other.m_TargetEye;

    // Settings, viewport through the stereo mirror mode.
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    // Goes along with the velocity: the next UpdateVelocity measures from the other camera's last
    // position, not from where this one stood before the copy.
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_Orthographic = other.m_Orthographic;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_RenderingPath = other.m_RenderingPath;
    std::memcpy(m_LayerCullDistances, other.m_LayerCullDistances, sizeof(m_LayerCullDistances));
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_Aspect = other.m_Aspect;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_HDR = other.m_HDR;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_StereoConvergence = other.m_StereoConvergence;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoMirrorMode = other.m_StereoMirrorMode;
    m_CameraType = other.m_CameraType;

    // A new depth or target re-sorts the camera between the manager's lists
    // (directly: its own intermediate renderers are not the other's to clear).
    if (registered && depthOrTargetChanged)
        if (CameraManager* manager = GetCameraManagerPtr())
        {
            // During a render pass the two calls leave a single queued addition, which sorts the
            // camera into its new place when the pass ends.
            manager->RemoveCamera(*this);
            manager->AddCamera(*this);
        }
}
