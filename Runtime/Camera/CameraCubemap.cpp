#include "Runtime/Camera/CameraCubemap.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"

const char* const kCubemapNotReadableMessage = "Unable to render to cubemap, make sure it's marked as'Readable'";
const char* const kCubemapUnsupportedFormatMessage = "Unsupported cubemap format - needs to be ARGB32 or RGB24";
const char* const kCubemapRenderTextureNotCubeMessage = "Render texture must be a cubemap";
const char* const kCubemapNoTargetMessage = "A valid Cubemap texture or render texture must be provided";
const char* const kCubemapNoTemporaryMessage = "Error while rendering to cubemap - failed to get temporary render texture";

namespace
{
// Rows 0 to 2 of each face's rotation.
const float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

struct CubemapSavedDevice
{
    explicit CubemapSavedDevice(GfxDevice& d) : device(d), world(d.GetWorldMatrix()), view(d.GetViewMatrix()), projection(d.GetProjectionMatrix())
    {
        viewport = d.GetViewport();
    }
    void Restore()
    {
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    GfxDevice& device;
    Matrix4x4f world, view, projection;
    RectInt viewport;
};
} // namespace

Matrix4x4f CubemapFaceRotation(int face)
{
    Matrix4x4f m = Matrix4x4f::identity;
    if (face < 0 || face > 5)
        return m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.Get(r, c) = kCubeFaceRows[face][r][c];
    return m;
}

bool RenderToCubemap(Camera& camera, Texture* target, int faceMask)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    int format = device ? device->GetDefaultRenderTextureFormat() : 0;
    Cubemap* cube = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeTexture = cube ? nullptr : dynamic_cast<RenderTexture*>(target);
    const InstanceID cameraID = camera.GetInstanceID();
    if (cube)
    {
        if (!cube->IsReadable())
        {
            ErrorString(kCubemapNotReadableMessage);
            return false;
        }
        const int cubeFormat = cube->GetCurrentFormat();
        if (cubeFormat != 5 && cubeFormat != 3)
        {
            ErrorStringObject(kCubemapUnsupportedFormatMessage, cameraID);
            return false;
        }
    }
    else if (cubeTexture)
    {
        if (cubeTexture->GetDimension() != kTexDimCUBE)
        {
            ErrorStringObject(kCubemapRenderTextureNotCubeMessage, cameraID);
            return false;
        }
        format = cubeTexture->GetColorFormat();
    }
    else
    {
        ErrorStringObject(kCubemapNoTargetMessage, cameraID);
        return false;
    }
    if (!device || !GetGfxDeviceCaps().hasRenderToTexture || !HasTempBufferManager())
        return false;

    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
    {
        device->BeginFrame();
        if (!device->IsValidState())
        {
            device->EndFrame();
            return false;
        }
    }
    const int size = target->GetDataWidth();
    const int antiAliasing = cubeTexture ? cubeTexture->GetAntiAliasing() : 1;
    RenderTexture* temporary = GetTempBufferManager().GetTempBuffer(size, size, kDepthFormatStencil, format, 0, 0, 0, antiAliasing);
    if (!temporary)
    {
        ErrorStringObject(kCubemapNoTemporaryMessage, cameraID);
        if (beganFrame)
            device->EndFrame();
        return false;
    }

    CubemapSavedDevice savedDevice(*device);
    CameraManager* manager = GetCameraManagerPtr();
    Camera* previousCurrent = manager ? manager->GetCurrentCamera() : nullptr;
    const InstanceID previousCurrentID = previousCurrent ? previousCurrent->GetInstanceID() : InstanceID();
    const InstanceID targetID = target->GetInstanceID(), temporaryID = temporary->GetInstanceID();
    if (manager)
        manager->SetCurrentCamera(&camera);
    const PPtr<RenderTexture> savedTarget = camera.GetTargetTexturePPtr();
    const int32_t savedPath = camera.GetRenderingPathSetting();
    const float savedFov = camera.GetFov(), savedAspect = camera.GetAspect();
    const bool savedImplicitFov = camera.IsImplicitFov(), savedImplicitAspect = camera.IsImplicitAspect();
    const bool savedImplicitView = camera.IsImplicitWorldToCamera();
    const Matrix4x4f savedView = camera.GetWorldToCameraMatrix();
    camera.SetTargetTexture(temporary);
    camera.SetFovAndAspectState(90.0f, false, 1.0f, false);
    // Deferred paths render the cube forward.
    if (savedPath > 1)
        camera.SetRenderingPath(1);

    Matrix4x4f translation = Matrix4x4f::identity;
    translation.SetTranslate(-camera.GetPosition());
    device->SetUserBackfaceMode(true);
    Material* copy = cubeTexture ? Graphics::GetBlitCopyMaterial() : nullptr;
    // Script callbacks run inside each face's render and may destroy the camera, the target or the
    // temporary texture: everything is looked up again after every face.
    Camera* eye = &camera;
    for (int face = 0; face < 6 && eye && temporary && target; ++face)
    {
        if (!(faceMask & (1 << face)))
            continue;
        RenderTexture::SetActive(temporary);
        eye->SetWorldToCameraMatrix(CubemapFaceRotation(face) * translation);
        CullResults results;
        eye->CustomCull(0, results);
        if ((eye = PPtr<Camera>::FromInstanceID(cameraID)) == nullptr)
            break;
        eye->UpdateVelocity();
        eye->Render(results, kRenderFlagExplicit | kRenderFlagSetTarget);
        eye = PPtr<Camera>::FromInstanceID(cameraID);
        target = PPtr<Texture>::FromInstanceID(targetID);
        temporary = PPtr<RenderTexture>::FromInstanceID(temporaryID);
        cube = target ? cube : nullptr;
        cubeTexture = target ? cubeTexture : nullptr;
        if (!eye || !target || !temporary)
            break;
        eye->GetIntermediateRenderers().Clear(0);
        if (cube)
        {
            RenderTexture::SetActive(temporary);
            cube->ReadPixels(face, 0, 0, size, size, 0, 0, false, false);
        }
        else if (copy)
        {
            RenderTexture::SetActive(cubeTexture, 0, face, 0, kActivateNoResolve);
            Graphics::BlitMaterial(temporary, cubeTexture, *copy, -1, true, face, Vector2f(1, 1), Vector2f(0, 0));
        }
    }
    const bool complete = eye && target && temporary;

    if (eye)
    {
        eye->SetRenderingPath(savedPath);
        eye->SetFovAndAspectState(savedFov, savedImplicitFov, savedAspect, savedImplicitAspect);
        if (savedImplicitView)
            eye->ResetWorldToCameraMatrix();
        else
            eye->SetWorldToCameraMatrix(savedView);
        eye->SetTargetTexture(static_cast<RenderTexture*>(savedTarget));
    }
    savedDevice.Restore();
    if (manager)
        manager->SetCurrentCamera(previousCurrent ? static_cast<Camera*>(PPtr<Camera>::FromInstanceID(previousCurrentID)) : nullptr);
    device->SetUserBackfaceMode(false);
    if (temporary)
        GetTempBufferManager().ReleaseTempBuffer(temporary);

    if (cube)
    {
        cube->SetStoredColorSpace(1);
        cube->ApplySettings();
        cube->UpdateImageData();
    }
    if (beganFrame)
        device->EndFrame();
    return complete;
}
