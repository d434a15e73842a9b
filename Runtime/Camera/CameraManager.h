#pragma once
// The engine-wide registry of enabled cameras: two depth-sorted lists (cameras
// with a target texture, rendered first, and screen cameras, rendered per
// display), the camera rendering at the moment, and changes requested while a
// pass iterates, applied when it ends. Lists hold instance IDs; a camera that
// no longer exists is skipped.
#include <vector>

#include "Runtime/Objects/BaseObject.h"

class Camera;

class CameraManager
{
public:
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    void RenderOffscreenCameras();
    void RenderCameras(int displayIndex);
    bool AnyCameraNeedsMotionVectors() const;
    void StorePreviousMatrices();
    void OnScreenSizeChanged();

    const std::vector<InstanceID>& GetOnscreenCameras() const { return m_Onscreen; }
    const std::vector<InstanceID>& GetOffscreenCameras() const { return m_Offscreen; }
    // Every existing camera: off-screen first, then on-screen.
    std::vector<Camera*> GetAllCameras() const;
    bool IsIterating() const { return m_Iterating; }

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
};

CameraManager& GetCameraManager();
