// A camera's stereo render: the VR device gives each eye its target, viewport, view
// and projection, and copies the eyes on at the end. The device stays behind its
// interface; without one no camera renders in stereo.
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraShadowCache.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IVRDevice.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Serialize/PPtr.h"

namespace
{
IVRDevice* s_VRDevice = nullptr;

// The camera's matrices as they were, explicit or implicit, put back after the eyes.
struct SavedCameraMatrices
{
    bool implicitView, implicitProjection;
    Matrix4x4f view, projection;
    Rectf viewport;
};
} // namespace

IVRDevice* GetIVRDevice() { return s_VRDevice; }
void SetIVRDevice(IVRDevice* device) { s_VRDevice = device; }

float Camera::GetStereoSeparation() const
{
    const IVRDevice* vr = GetIVRDevice();
    if (vr && IsImplicitWorldToCamera() && vr->HasEyeSeparation())
        return vr->GetEyeSeparation();
    return m_StereoSeparation;
}

bool Camera::GetStereoEnabled() const
{
    if (GetTargetTexture() && !m_IsRenderingStereo)
        return false;
    const IVRDevice* vr = GetIVRDevice();
    return vr && vr->IsActive() && m_TargetEye != 0;
}

void Camera::RenderStereo(uint32_t flags)
{
    IVRDevice* vr = GetIVRDevice();
    if (!vr)
        return;
    const InstanceID self = GetInstanceID();
    const SavedCameraMatrices saved = {IsImplicitWorldToCamera(), IsImplicitProjection(), GetWorldToCameraMatrix(), GetProjectionMatrix(),
                                       GetNormalizedViewportRect()};
    const bool enabled = GetStereoEnabled();
    m_IsRenderingStereo = true;
    int start = 0, end = 1;
    if (!m_StereoMirrorMode)
    {
        start = (m_TargetEye & 1) ? 0 : 1;
        end = (m_TargetEye & 2) ? 2 : 1;
    }
    const bool combined = (enabled && saved.implicitView && saved.implicitProjection && m_TargetEye == 3) || m_StereoMirrorMode;
    vr->BeginStereoCamera(combined);

    // The eyes' matrices come from the camera as it stands, not from the combined culling view.
    Matrix4x4f eyeView[2], eyeProjection[2];
    for (int eye = start; eye < end; ++eye)
    {
        eyeView[eye] = vr->GetEyeViewMatrix(*this, eye);
        eyeProjection[eye] = vr->GetEyeProjectionMatrix(*this, eye);
    }
    std::unique_ptr<CullResults> results[2];
    if (combined)
    {
        Matrix4x4f view, projection;
        float separation = 0;
        vr->GetCullingParameters(*this, view, projection, separation);
        SetWorldToCameraMatrix(view);
        SetProjectionMatrix(projection);
        results[0] = std::make_unique<CullResults>();
        CullStereoCombined(*results[0]);
    }
    else
    {
        m_IsRenderingStereo = false;
        for (int eye = start; eye < end; ++eye)
        {
            SetWorldToCameraMatrix(eyeView[eye]);
            SetProjectionMatrix(eyeProjection[eye]);
            results[eye] = std::make_unique<CullResults>();
            Cull(*results[eye]);
            // Culling runs script callbacks.
            if (!PPtr<Camera>::FromInstanceID(self))
                return;
        }
    }
    Camera* camera = PPtr<Camera>::FromInstanceID(self);
    if (!camera)
        return;
    UpdateVelocity();
    // The eyes draw as a stereo render (the per-eye culls above ran as mono views).
    m_IsRenderingStereo = true;
    // Both eyes side by side in the device's one target: one pass of the camera draws them,
    // the device in its single-pass state meanwhile.
    Rectf parts[2];
    vr = GetIVRDevice();
    const bool singlePass = vr && combined && !m_StereoMirrorMode && start == 0 && end == 2 && vr->GetSinglePassEyeViewport(0, parts[0]) &&
                            vr->GetSinglePassEyeViewport(1, parts[1]);
    if (singlePass)
    {
        vr->BeginEye(this, 0, true);
        m_SinglePass.active = true;
        for (int eye = 0; eye < 2; ++eye)
        {
            m_SinglePass.view[eye] = eyeView[eye];
            m_SinglePass.projection[eye] = eyeProjection[eye];
            m_SinglePass.part[eye] = parts[eye];
        }
        SetWorldToCameraMatrix(eyeView[0]);
        SetProjectionMatrix(eyeProjection[0]);
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->SetStereoMode(kStereoModeSinglePass);
        Render(*results[0], flags);
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->SetStereoMode(kStereoModeOff);
        camera = PPtr<Camera>::FromInstanceID(self);
        if (!camera)
            return;
        m_SinglePass.active = false;
        for (int eye = 0; eye < 2; ++eye)
            if ((vr = GetIVRDevice()) != nullptr)
                vr->EndEye(this, eye);
    }
    for (int eye = start; eye < end && !singlePass; ++eye)
    {
        vr = GetIVRDevice();
        if (!vr || !PPtr<Camera>::FromInstanceID(self))
            return;
        vr->BeginEye(this, eye, false);
        SetWorldToCameraMatrix(eyeView[eye]);
        SetProjectionMatrix(eyeProjection[eye]);
        Render(*results[combined ? 0 : eye], flags);
        if (!PPtr<Camera>::FromInstanceID(self))
            return;
        if ((vr = GetIVRDevice()) != nullptr)
            vr->EndEye(this, eye);
    }
    GetIntermediateRenderers().Clear(0);
    SetTargetTexture(nullptr);
    if ((vr = GetIVRDevice()) != nullptr)
        vr->EndStereoCamera(this);
    ActivateTargets();
    GetShadowCache().Clear();
    SetNormalizedViewportRect(saved.viewport);
    if (saved.implicitView)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(saved.view);
    if (saved.implicitProjection)
        ResetProjectionMatrix();
    else
        SetProjectionMatrix(saved.projection);
    m_IsRenderingStereo = false;
}
