#pragma once
// A head-mounted display as the engine reaches it: GetIVRDevice() is empty unless
// a device plugin registered a definition the build enables and it was chosen.
// The player loop calls its frame hooks; stereo cameras render each eye through it.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
struct GfxRenderSurface;
struct Rectf;

class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    virtual bool IsActive() const = 0;
    virtual bool IsRunning() const = 0;
    virtual void* InvokeDefinitionCallback() = 0;
    virtual bool IsActiveWithDefinitionFlag() const = 0;
    virtual bool UsesNativeStereoTargets() const = 0;
    virtual void StopRendering() = 0;
    virtual void RequestEyeTextureRecreation() = 0;
    // A back end making or destroying the surface of a texture with VR usage. Create answers the
    // headset's result (0 for a surface that is no eye texture of the current set) and tells
    // through engineCreates whether the back end makes the texture itself.
    virtual int CreateEyeTextureSurface(void* nativeHandle, const GfxRenderSurface* surface, int colorFormat, bool* engineCreates, int value) = 0;
    virtual int DestroyEyeTextureSurface(const GfxRenderSurface* surface) = 0;
    virtual void BeforeRender() = 0;
    virtual void Update() = 0;
    virtual void FixedUpdate() = 0;
    virtual void AfterRender() = 0;
    virtual void EndOfFrame() = 0;
    virtual void OnPauseStateChanged(bool paused) = 0;
    virtual void BeginStereoCamera(bool singlePass) = 0;
    // A stereo camera's eyes: the eye's target and viewport, its view and projection, the
    // combined view both eyes are culled with, and the copy to the screen at the end.
    virtual void BeginEye(Camera* camera, int eye, bool fullWidth) = 0;
    virtual void EndEye(Camera* camera, int eye) = 0;
    virtual void EndStereoCamera(Camera* camera) = 0;
    // While an eye renders: masks what the lenses hide, so the view draws nothing there.
    virtual void DrawOcclusionMesh() = 0;
    virtual Matrix4x4f GetEyeViewMatrix(const Camera& camera, int eye) const = 0;
    virtual Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int eye) const = 0;
    virtual void GetCullingParameters(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection, float& separation) const = 0;
    // An eye's part of a target both eyes share in one pass (normalised); false when the eyes
    // do not share a double-wide target.
    virtual bool GetSinglePassEyeViewport(int eye, Rectf& viewport) const = 0;
    virtual bool HasEyeSeparation() const = 0;
    virtual float GetEyeSeparation() const = 0;
    virtual bool PacesFrames() const = 0;
    virtual bool UsesMonoSkyScale() const = 0;
    virtual bool HasFieldOfView() const = 0;
    virtual float GetFieldOfView() const = 0;
    virtual bool HasAspect() const = 0;
    virtual float GetAspect() const = 0;
    virtual int GetEyeTextureWidth() const = 0;
    virtual int GetEyeTextureHeight() const = 0;
    virtual void OnRenderThreadEvent(int event, uint32_t data) = 0;
    virtual bool HasUnfocusedQuery() const = 0;
    virtual bool CanChangePauseState(int newState) = 0;
    // The splash a headset shows while the first scene loads.
    virtual bool ShouldShowSplashScreen() const = 0;
    virtual void CreateSplashScreen() = 0;
    // The device's own overlay of the splash image (texture instance ID, position, scale); false
    // when it has none, and the engine's quad shows the image alone.
    virtual bool ShowSplashOverlay(int32_t texture, const float* position, const float* scale) = 0;
    virtual bool HideSplashOverlay() = 0;
    virtual std::string GetDeviceName() const = 0;
    virtual std::string GetDeviceModel() const = 0;
};

IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* device);
