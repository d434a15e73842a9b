#pragma once
// The engine-wide registry of enabled cameras: two depth-sorted lists (cameras
// with a target texture, rendered first, and screen cameras, rendered per
// display), the camera rendering at the moment, and changes requested while a
// pass iterates, applied when it ends. Lists hold instance IDs; a camera that
// no longer exists is skipped. The manager lives from the graphics settings'
// class start-up to their class clean-up.
#include <vector>

#include "Runtime/Core/Containers/InlineArray.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"

class Camera;
class RenderTexture;
struct GfxRenderSurface;

class CameraManager
{
public:
    // Script behaviours with a render-object method link themselves into this
    // manager's list while they are added.
    CameraManager();
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    void RenderOffscreenCameras();
    void RenderCameras(int displayIndex);
    bool AnyCameraNeedsMotionVectors() const;
    // Every camera (on-screen first) keeps its view-projection as the previous one.
    void StorePreviousMatrices();
    void OnScreenSizeChanged();
    // A frame that is not rendered: every camera's submissions go (off-screen first).
    void ClearAllIntermediateRenderers();
    // The global submissions and every camera's: what the graphics layer asks for
    // when it lets go of its resources.
    void ReleaseIntermediateRenderers();
    // Cameras drop target buffers of a texture that lets go of its surfaces, and a
    // destroyed texture as their target texture.
    void OnRenderTextureReleased(GfxRenderSurface* surface, RenderTexture* texture);
    void OnRenderTextureDestroyed(RenderTexture* texture);
    // The stereo eye pass of the VR hooks: stereo cameras are skipped while it is
    // active; a pending clear empties the target before the next screen pass.
    void SetStereoEyePass(bool clearPending);
    void EndStereoEyePass() { m_StereoEyePass = false; }
    bool IsStereoEyePass() const { return m_StereoEyePass; }
    // Off while a headset that lost its focus keeps the player running: no camera renders.
    void SetRenderingEnabled(bool enabled) { m_RenderingEnabled = enabled; }
    bool IsRenderingEnabled() const { return m_RenderingEnabled; }

    const std::vector<InstanceID>& GetOnscreenCameras() const { return m_Onscreen; }
    const std::vector<InstanceID>& GetOffscreenCameras() const { return m_Offscreen; }
    // Every existing camera: off-screen first, then on-screen.
    std::vector<Camera*> GetAllCameras() const;
    // The same cameras without building a list: their count, and their identifiers
    // into a list that holds a scene's few cameras in place.
    size_t GetAllCamerasCount() const;
    void GetAllCameraIDs(InlineArray<InstanceID, 8>& out) const;
    bool IsIterating() const { return m_Iterating; }

    // After a camera's scene: every listed behaviour's render-object method once,
    // in list order. Behaviours a callback adds wait for the next camera; ones it
    // removes or destroys are not called.
    void InvokeRenderObjectCallbacks();

private:
    void DoAdd(InstanceID id);
    void DoRemove(InstanceID id);
    void ApplyDeferredChanges();
    void RenderOne(InstanceID id);

    InstanceID m_CurrentCamera = 0;
    std::vector<InstanceID> m_Onscreen;
    std::vector<InstanceID> m_Offscreen;
    std::vector<InstanceID> m_PendingAdditions;
    std::vector<InstanceID> m_PendingRemovals;
    bool m_Iterating = false;
    bool m_StereoEyePass = false;
    bool m_RenderingEnabled = true;
    bool m_ClearScreenPending = false;
    MonoBehaviour::CoroutineLink m_RenderObjectCallbacks;
};

// Made by the graphics settings' class start-up, destroyed by their clean-up.
void CreateCameraManager();
void DestroyCameraManager();
// Null outside that span.
CameraManager* GetCameraManagerPtr();
CameraManager& GetCameraManager();
