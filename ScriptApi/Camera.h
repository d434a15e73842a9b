#pragma once
// OrvanEngine.Camera: the script face of the engine's cameras. Around every
// camera's culling and rendering the engine calls the three Fire methods by
// name, which run the callbacks script code put on the class's lists:
//
//   Camera::preCullCallbacks() += Camera::CameraCallback(RefTo(this), &Mirror::OnPreCull);
//
// A list without callbacks is empty; removing one takes out its last addition.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class GameObject;
class RenderTexture;

enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

class Camera : public Behaviour
{
public:
    float get_nearClipPlane() const;
    float get_farClipPlane() const;
    int32_t get_cullingMask() const;
    // Layers that receive pointer events through this camera.
    int32_t get_eventMask() const;
    CameraClearFlags get_clearFlags() const;
    // The viewport in the pixels of the camera's target.
    Rect get_pixelRect() const;
    // Null when the camera renders to the screen.
    Ref<RenderTexture> get_targetTexture() const;
    Ray ScreenPointToRay(Vector3 position) const;
    // The game object of the first 3D (2D) physics hit along the ray within the
    // camera's culling and event masks, or null.
    Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask) const;
    Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask) const;

    static int32_t get_allCamerasCount();
    // Fills the array with every camera and returns their number (a shorter array is refused).
    static int32_t GetAllCameras(const Ref<Array<Ref<Camera>>>& cameras);

    // OrvanEngine.Camera/CameraCallback: one argument, the camera.
    using CameraCallback = ScriptAction<Ref<Camera>>;

    static CameraCallback& preCullCallbacks();
    static CameraCallback& preRenderCallbacks();
    static CameraCallback& postRenderCallbacks();

    // Called by the engine by name with the camera's wrapper.
    static void FireOnPreCull(Ref<Camera> camera);
    static void FireOnPreRender(Ref<Camera> camera);
    static void FireOnPostRender(Ref<Camera> camera);
};

void RegisterCameraClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
