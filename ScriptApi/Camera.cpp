#include "ScriptApi/Camera.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine
{
#define CAMERA_CALL(name) "OrvanEngine.Camera::" name

float Camera::get_nearClipPlane() const
{
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_nearClipPlane()")};
    return ic(this);
}

float Camera::get_farClipPlane() const
{
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_farClipPlane()")};
    return ic(this);
}

int32_t Camera::get_cullingMask() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CAMERA_CALL("get_cullingMask()")};
    return ic(this);
}

int32_t Camera::get_eventMask() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CAMERA_CALL("get_eventMask()")};
    return ic(this);
}

CameraClearFlags Camera::get_clearFlags() const
{
    static InternalCall<CameraClearFlags(const ScriptObject*)> ic{CAMERA_CALL("get_clearFlags()")};
    return ic(this);
}

Rect Camera::get_pixelRect() const
{
    static InternalCall<void(const ScriptObject*, Rect*)> ic{CAMERA_CALL("INTERNAL_get_pixelRect(OrvanEngine.Rect&)")};
    Rect r{};
    ic(this, &r);
    return r;
}

Ref<RenderTexture> Camera::get_targetTexture() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{CAMERA_CALL("get_targetTexture()")};
    return detail::WrapperAs<RenderTexture>(ic(this));
}

Ray Camera::ScreenPointToRay(Vector3 position) const
{
    static InternalCall<void(const ScriptObject*, const Vector3*, Ray*)> ic{
        CAMERA_CALL("INTERNAL_CALL_ScreenPointToRay(OrvanEngine.Camera,OrvanEngine.Vector3&,OrvanEngine.Ray&)")};
    Ray ray{};
    ic(this, &position, &ray);
    return ray;
}

Ref<GameObject> Camera::RaycastTry(Ray ray, float distance, int32_t layerMask) const
{
    // Trigger mode 0: the physics settings' default.
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const Ray*, float, int32_t, int32_t)> ic{
        CAMERA_CALL("INTERNAL_CALL_RaycastTry(OrvanEngine.Camera,OrvanEngine.Ray&,System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)")};
    return detail::WrapperAs<GameObject>(ic(this, &ray, distance, layerMask, 0));
}

Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const Ray*, float, int32_t)> ic{
        CAMERA_CALL("INTERNAL_CALL_RaycastTry2D(OrvanEngine.Camera,OrvanEngine.Ray&,System.Single,System.Int32)")};
    return detail::WrapperAs<GameObject>(ic(this, &ray, distance, layerMask));
}

int32_t Camera::get_allCamerasCount()
{
    static InternalCall<int32_t()> ic{CAMERA_CALL("get_allCamerasCount()")};
    return ic();
}

int32_t Camera::GetAllCameras(const Ref<Array<Ref<Camera>>>& cameras)
{
    static InternalCall<int32_t(const ArrayBase*)> ic{CAMERA_CALL("GetAllCameras(OrvanEngine.Camera[])")};
    return ic(cameras.Get());
}

namespace
{
struct CameraLists
{
    Camera::CameraCallback preCull, preRender, postRender;
};
// Kept to the end of the process: a callback target may outlive the script runtime's statics.
CameraLists& Lists()
{
    static CameraLists* s_Lists = new CameraLists();
    return *s_Lists;
}

void Fire(const Camera::CameraCallback& list, const Ref<Camera>& camera)
{
    // A callback may change the list; this call runs the callbacks there were.
    const Camera::CameraCallback callbacks = list;
    if (callbacks)
        callbacks.Invoke(camera);
}
} // namespace

Camera::CameraCallback& Camera::preCullCallbacks() { return Lists().preCull; }
Camera::CameraCallback& Camera::preRenderCallbacks() { return Lists().preRender; }
Camera::CameraCallback& Camera::postRenderCallbacks() { return Lists().postRender; }

void Camera::FireOnPreCull(Ref<Camera> camera) { Fire(Lists().preCull, camera); }
void Camera::FireOnPreRender(Ref<Camera> camera) { Fire(Lists().preRender, camera); }
void Camera::FireOnPostRender(Ref<Camera> camera) { Fire(Lists().postRender, camera); }

void RegisterCameraClasses(ScriptImageBuilder& img)
{
    img.ValueType<CameraClearFlags>("OrvanEngine", "CameraClearFlags");
    img.Class<Camera>("OrvanEngine", "Camera")
        .Base<Behaviour>()
        .StaticMethod("FireOnPreCull", &Camera::FireOnPreCull)
        .StaticMethod("FireOnPreRender", &Camera::FireOnPreRender)
        .StaticMethod("FireOnPostRender", &Camera::FireOnPostRender);
}
} // namespace OrvanEngine
