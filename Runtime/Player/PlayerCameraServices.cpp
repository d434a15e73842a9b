// What the frame calls of cameras: the shell's display clear stays first, then
// the camera manager renders the screen cameras of the display; off-screen
// cameras in batch mode; the renderer scene's visibility frame at the frame's
// start and its pending renderers before rendering; the cameras a super-sized
// screenshot shifts.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/ProbeProxyVolumes.h"
#include "Runtime/Camera/ReflectionProbeRendering.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettingsHooks.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Serialize/PPtr.h"

namespace
{
    void (*s_ShellDisplayClear)(int) = nullptr;

    void RenderDisplay(int displayIndex)
    {
        if (s_ShellDisplayClear)
            s_ShellDisplayClear(displayIndex);
        GetCameraManager().RenderCameras(displayIndex);
    }

    bool ScreenSize(int& width, int& height)
    {
        const ScreenManagerIPhone* screen = GetScreenManagerPtr();
        if (!screen)
            return false;
        width = screen->GetWidth();
        height = screen->GetHeight();
        return true;
    }

    Camera* CameraOf(InstanceID id) { return PPtr<Camera>::FromInstanceID(id); }

    void CollectCameras(dynamic_array<InstanceID>& out)
    {
        for (InstanceID id : GetCameraManager().GetOnscreenCameras())
            out.push_back(id);
    }

    bool GetNormalizedViewport(InstanceID id, float rect[4])
    {
        Camera* camera = CameraOf(id);
        if (!camera)
            return false;
        const Rectf& r = camera->GetNormalizedViewportRect();
        rect[0] = r.x, rect[1] = r.y, rect[2] = r.width, rect[3] = r.height;
        return true;
    }

    void SetNormalizedViewport(InstanceID id, const float rect[4])
    {
        if (Camera* camera = CameraOf(id))
        {
            Rectf r;
            r.x = rect[0], r.y = rect[1], r.width = rect[2], r.height = rect[3];
            camera->SetNormalizedViewportRect(r);
        }
    }

    void ResetProjection(InstanceID id)
    {
        if (Camera* camera = CameraOf(id))
            camera->ResetProjectionMatrix();
    }

    bool GetProjection(InstanceID id, Matrix4x4f& projection, bool& orthographic, float& width, float& height)
    {
        Camera* camera = CameraOf(id);
        if (!camera)
            return false;
        projection = camera->GetProjectionMatrix();
        orthographic = camera->GetOrthographic();
        const Rectf r = camera->GetScreenViewportRect();
        width = r.width;
        height = r.height;
        return true;
    }

    void SetCustomProjection(InstanceID id, const Matrix4x4f& projection)
    {
        if (Camera* camera = CameraOf(id))
            camera->SetProjectionMatrix(projection);
    }
}

void InstallCameraEngineServices()
{
    AddCameraModuleClasses();
    CameraHooks& hooks = GetCameraHooks();
    if (!hooks.screenSize)
        hooks.screenSize = &ScreenSize;
    InstallRenderSettingsHooks();
    // Real-time reflection probes render and convolve on the GPU.
    InstallReflectionProbeRenderer();

    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (loop.renderDisplayCameras != &RenderDisplay)
    {
        s_ShellDisplayClear = loop.renderDisplayCameras;
        loop.renderDisplayCameras = &RenderDisplay;
    }
    if (!loop.renderOffscreenCameras)
        loop.renderOffscreenCameras = [] {
            GetCameraManager().RenderOffscreenCameras();
            // The real-time reflection probes update after the cameras that render into textures.
            GetReflectionProbeManager().Update();
        };
    // A displayed frame prepares its cameras the same way: the off-screen ones and the probes
    // render once before the displays' cameras (batch mode runs only this step).
    if (!loop.prepareCamerasForRender)
        loop.prepareCamerasForRender = loop.renderOffscreenCameras;
    if (!loop.anyCameraWantsPreviousFrameData)
        loop.anyCameraWantsPreviousFrameData = [] { return GetCameraManager().AnyCameraNeedsMotionVectors(); };
    if (!loop.storePreviousFrameData)
        loop.storePreviousFrameData = [] {
            GetCameraManager().StorePreviousMatrices();
            GetRendererScene().StoreAllPreviousWorldMatrices();
        };
    if (!loop.clearRendererSceneFrameList)
        loop.clearRendererSceneFrameList = [] { GetGlobalIntermediateRenderers().Clear(0); };
    if (!loop.advanceRendererSceneState)
        loop.advanceRendererSceneState = [] { GetRendererScene().AdvanceVisibilityFrame(); };
    // Renderers enabled during the frame join the scene once, before any camera culls.
    if (!loop.preparePreRender)
        loop.preparePreRender = [] {
            Renderer::ProcessPendingSceneRefreshes(true);
            // The renderers cameras saw last frame are skinned before the cameras draw them.
            SkinnedMeshRenderer::SkinVisibleRenderers(1);
            // The light probe proxy volumes resample before the cameras draw with them.
            if (ProbeProxyVolumeManager* volumes = ProbeProxyVolumeManager::Get())
                volumes->UpdateAll();
        };

    ScreenshotCameraHooks& shots = GetScreenshotCameraHooks();
    if (!shots.collectCameras)
    {
        shots.collectCameras = &CollectCameras;
        shots.getNormalizedViewport = &GetNormalizedViewport;
        shots.setNormalizedViewport = &SetNormalizedViewport;
        shots.resetProjection = &ResetProjection;
        shots.getProjection = &GetProjection;
        shots.setCustomProjection = &SetCustomProjection;
    }
}
