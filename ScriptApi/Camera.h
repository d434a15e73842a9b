#pragma once
// OrvanEngine.Camera: the script face of the engine's cameras. Around every
// camera's culling and rendering the engine calls the three Fire methods by
// name, which run the callbacks script code put on the class's lists:
//
//   Camera::preCullCallbacks() += Camera::CameraCallback(RefTo(this), &Mirror::OnPreCull);
//
// A list without callbacks is empty; removing one takes out its last addition.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class Shader;
class GameObject;
class RenderTexture;
namespace Rendering
{
enum class CameraEvent : int32_t;
class CommandBuffer;
}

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
    void set_farClipPlane(float value);
    // Vertical, in degrees; setting it stops a head-mounted display from overriding it.
    float get_fieldOfView() const;
    void set_fieldOfView(float degrees);
    bool get_orthographic() const;
    float get_orthographicSize() const;
    void set_orthographicSize(float size);
    // Drawing order among cameras: lower first.
    float get_depth() const;
    void set_depth(float depth);
    float get_aspect() const;
    // Whether this camera renders in high dynamic range (asked for and possible).
    bool get_hdr() const;
    void set_cullingMask(int32_t mask);
    Color get_backgroundColor() const;
    void set_backgroundColor(Color color);
    void set_clearFlags(CameraClearFlags flags);
    void set_targetTexture(const Ref<RenderTexture>& texture);
    int32_t get_pixelWidth() const;
    int32_t get_pixelHeight() const;
    // Bit 0 depth, bit 1 depth and normals, bit 2 motion vectors (which adds depth).
    int32_t get_depthTextureMode() const;
    void set_depthTextureMode(int32_t mode);
    // The view matrix (the camera looks down its negative z), its inverse, and the projection.
    Matrix4x4 get_worldToCameraMatrix() const;
    Matrix4x4 get_cameraToWorldMatrix() const;
    Matrix4x4 get_projectionMatrix() const;
    Vector3 WorldToScreenPoint(Vector3 position) const;
    Vector3 WorldToViewportPoint(Vector3 position) const;
    Vector3 ViewportToWorldPoint(Vector3 position) const;
    Vector3 ScreenToWorldPoint(Vector3 position) const;
    Vector3 ScreenToViewportPoint(Vector3 position) const;
    // Renders now, even when disabled.
    void Render();
    // Renders now with every object drawn by the replacement's sub-shader whose value of
    // the tag matches the object's shader (every object's, for an empty tag), without
    // the render callbacks; a null shader renders as Render does.
    void RenderWithShader(const Ref<Shader>& shader, const Ref<String>& replacementTag);
    void RenderWithShader(const Ref<Shader>& shader, std::string_view replacementTag);
    // Every setting of the other camera, its transform and layer.
    void CopyFrom(const Ref<Camera>& other);
    // The first enabled camera tagged "MainCamera", or null.
    static Ref<Camera> get_main();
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

    // The buffer runs at the event every time this camera renders, after the ones added
    // there before it. A null or released buffer raises ArgumentNullException, an event
    // outside the list ArgumentException.
    void AddCommandBuffer(Rendering::CameraEvent event, const Ref<Rendering::CommandBuffer>& buffer);
    // Off the event, every time it was added there.
    void RemoveCommandBuffer(Rendering::CameraEvent event, const Ref<Rendering::CommandBuffer>& buffer);
    void RemoveCommandBuffers(Rendering::CameraEvent event);
    void RemoveAllCommandBuffers();
    // Over every event.
    int32_t get_commandBufferCount() const;

    static int32_t get_allCamerasCount();
    // Fills the array with every camera and returns their number (a shorter array is refused).
    // Fills the array with the cameras and null after them; the count. A null array
    // raises NullReferenceException, one shorter than the count ArgumentException.
    static int32_t GetAllCameras(const Ref<Array<Ref<Camera>>>& cameras);
    static Ref<Array<Ref<Camera>>> get_allCameras();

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
