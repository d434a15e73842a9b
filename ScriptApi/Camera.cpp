/*
 * Gives script code its cameras by forwarding settings, conversions, rendering and ray queries to
 * the engine through InternalCall objects bound by signature text. Plain numbers, flags and object
 * references are returned directly, while structures such as colours, matrices and rays travel
 * through pointers to locals. Control also runs the other way: the engine calls the Fire methods
 * by name, and they run callbacks from three lists shared by all cameras. RegisterCameraClasses
 * supplies the names those engine calls depend on.
 */
#include "ScriptApi/Camera.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine
{
// Joins adjacent string literals at compile time, so the argument must itself be a literal:
// "get_depth()" becomes "OrvanEngine.Camera::get_depth()".
#define CAMERA_CALL(name) "OrvanEngine.Camera::" name

float Camera::get_nearClipPlane() const
{
    // A function-local static is built the first time control gets here, not at program start, and
    // later calls from every camera share it.
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_nearClipPlane()")};
    return ic(this);
}

float Camera::get_farClipPlane() const
{
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_farClipPlane()")};
    return ic(this);
}

void Camera::set_farClipPlane(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CAMERA_CALL("set_farClipPlane(System.Single)")};
    ic(this, value);
}

float Camera::get_fieldOfView() const
{
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_fieldOfView()")};
    return ic(this);
}

void Camera::set_fieldOfView(float degrees)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CAMERA_CALL("set_fieldOfView(System.Single)")};
    ic(this, degrees);
}

bool Camera::get_orthographic() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CAMERA_CALL("get_orthographic()")};
    return ic(this);
}

float Camera::get_orthographicSize() const
{
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_orthographicSize()")};
    return ic(this);
}

void Camera::set_orthographicSize(float size)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CAMERA_CALL("set_orthographicSize(System.Single)")};
    ic(this, size);
}

float Camera::get_depth() const
{
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_depth()")};
    return ic(this);
}

void Camera::set_depth(float depth)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CAMERA_CALL("set_depth(System.Single)")};
    ic(this, depth);
}

float Camera::get_aspect() const
{
    static InternalCall<float(const ScriptObject*)> ic{CAMERA_CALL("get_aspect()")};
    return ic(this);
}

bool Camera::get_hdr() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CAMERA_CALL("get_hdr()")};
    return ic(this);
}

void Camera::set_cullingMask(int32_t mask)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CAMERA_CALL("set_cullingMask(System.Int32)")};
    ic(this, mask);
}

Color Camera::get_backgroundColor() const
{
    // The ampersand in the signature text marks a by-reference parameter, which the C++ side
    // passes as a pointer. The result is therefore written into a local and returned from there,
    // with no return value from the call.
    static InternalCall<void(const ScriptObject*, Color*)> ic{CAMERA_CALL("INTERNAL_get_backgroundColor(OrvanEngine.Color&)")};
    Color c{};
    ic(this, &c);
    return c;
}

void Camera::set_backgroundColor(Color color)
{
    static InternalCall<void(const ScriptObject*, const Color*)> ic{CAMERA_CALL("INTERNAL_set_backgroundColor(OrvanEngine.Color&)")};
    // Points at this function's own copy of the colour, which is gone once the function returns,
    // so the address is good only during the call.
    ic(this, &color);
}

void Camera::set_clearFlags(CameraClearFlags flags)
{
    // CameraClearFlags has int32_t as its underlying type, which fixes the width of what is
    // passed; a changed underlying type would change this call too.
    static InternalCall<void(const ScriptObject*, CameraClearFlags)> ic{CAMERA_CALL("set_clearFlags(OrvanEngine.CameraClearFlags)")};
    ic(this, flags);
}

void Camera::set_targetTexture(const Ref<RenderTexture>& texture)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{CAMERA_CALL("set_targetTexture(OrvanEngine.RenderTexture)")};
    ic(this, texture.Get());
}

int32_t Camera::get_pixelWidth() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CAMERA_CALL("get_pixelWidth()")};
    return ic(this);
}

int32_t Camera::get_pixelHeight() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CAMERA_CALL("get_pixelHeight()")};
    return ic(this);
}

int32_t Camera::get_depthTextureMode() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CAMERA_CALL("get_depthTextureMode()")};
    return ic(this);
}

// The mode is a plain integer here although the signature names an enum, so bits can be combined
// without casts: 5, binary 101, is depth plus motion vectors.
void Camera::set_depthTextureMode(int32_t mode)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CAMERA_CALL("set_depthTextureMode(OrvanEngine.DepthTextureMode)")};
    ic(this, mode);
}

// Defines one matrix getter from a single name, using it both as an identifier and as text. For
// projectionMatrix it yields get_projectionMatrix and the entry
// INTERNAL_get_projectionMatrix(OrvanEngine.Matrix4x4&). Each expansion is a function of its own,
// with its own static binding.
#define CAMERA_MATRIX_CALL(name)                                                                                                            \
    Matrix4x4 Camera::get_##name() const                                                                                                    \
    {                                                                                                                                       \
        static InternalCall<void(const ScriptObject*, Matrix4x4*)> ic{CAMERA_CALL("INTERNAL_get_" #name "(OrvanEngine.Matrix4x4&)")};      \
        Matrix4x4 m{};                                                                                                                      \
        ic(this, &m);                                                                                                                       \
        return m;                                                                                                                           \
    }
// Each name must match a getter declared in the class, or the definition won't compile. The engine
// entry is built from the same name but is only text, which the compiler does not check.
CAMERA_MATRIX_CALL(worldToCameraMatrix)
CAMERA_MATRIX_CALL(cameraToWorldMatrix)
CAMERA_MATRIX_CALL(projectionMatrix)
#undef CAMERA_MATRIX_CALL

#define CAMERA_POINT_CALL(name)                                                                                                             \
    Vector3 Camera::name(Vector3 position) const                                                                                            \
    {                                                                                                                                       \
        static InternalCall<void(const ScriptObject*, const Vector3*, Vector3*)> ic{                                                        \
            CAMERA_CALL("INTERNAL_CALL_" #name "(OrvanEngine.Camera,OrvanEngine.Vector3&,OrvanEngine.Vector3&)")};                         \
        Vector3 out{};                                                                                                                      \
        ic(this, &position, &out);                                                                                                          \
        return out;                                                                                                                         \
    }
CAMERA_POINT_CALL(WorldToScreenPoint)
CAMERA_POINT_CALL(WorldToViewportPoint)
CAMERA_POINT_CALL(ViewportToWorldPoint)
CAMERA_POINT_CALL(ScreenToWorldPoint)
CAMERA_POINT_CALL(ScreenToViewportPoint)
#undef CAMERA_POINT_CALL

void Camera::Render()
{
    static InternalCall<void(const ScriptObject*)> ic{CAMERA_CALL("Render()")};
    ic(this);
}

void Camera::RenderWithShader(const Ref<Shader>& shader, const Ref<String>& replacementTag)
{
    // The shader goes over as a generic object pointer and the tag as a String pointer, in the
    // order of the signature text.
    static InternalCall<void(const ScriptObject*, const ScriptObject*, const String*)> ic{CAMERA_CALL("RenderWithShader(OrvanEngine.Shader,System.String)")};
    ic(this, shader.Get(), replacementTag.Get());
}

// Makes a script string from the view and hands it to the overload above; the temporary reference
// lives until that call returns.
void Camera::RenderWithShader(const Ref<Shader>& shader, std::string_view replacementTag) { RenderWithShader(shader, String::New(replacementTag)); }

void Camera::CopyFrom(const Ref<Camera>& other)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{CAMERA_CALL("CopyFrom(OrvanEngine.Camera)")};
    ic(this, other.Get());
}

Ref<Camera> Camera::get_main()
{
    static InternalCall<Ref<ScriptObject>()> ic{CAMERA_CALL("get_main()")};
    // The call yields an untyped object reference, which WrapperAs turns into a Camera reference.
    // The methods here that return a single camera, texture or game object share this step.
    return detail::WrapperAs<Camera>(ic());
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
    // A local for the engine to fill, as with the background colour; it is copied out on return.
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
    // The input position comes before the output ray, as in the signature. Only the constness of
    // the pointers tells the two directions apart.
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

// Unlike the 3D query, this engine entry has no trigger mode parameter, so it takes one argument
// fewer and the two can't share a binding.
Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const Ray*, float, int32_t)> ic{
        CAMERA_CALL("INTERNAL_CALL_RaycastTry2D(OrvanEngine.Camera,OrvanEngine.Ray&,System.Single,System.Int32)")};
    return detail::WrapperAs<GameObject>(ic(this, &ray, distance, layerMask));
}

void Camera::AddCommandBuffer(Rendering::CameraEvent event, const Ref<Rendering::CommandBuffer>& buffer)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Rendering::CommandBuffer*)> ic{
        CAMERA_CALL("AddCommandBuffer(OrvanEngine.Rendering.CameraEvent,OrvanEngine.Rendering.CommandBuffer)")};
    // The cast changes no value, as CameraEvent is declared with int32_t underneath. Neither the
    // event nor the buffer is checked here, so the exceptions promised in the header have to come
    // from the call itself.
    ic(this, static_cast<int32_t>(event), buffer.Get());
}

void Camera::RemoveCommandBuffer(Rendering::CameraEvent event, const Ref<Rendering::CommandBuffer>& buffer)
{
    static InternalCall<void(const ScriptObject*, int32_t, const Rendering::CommandBuffer*)> ic{
        CAMERA_CALL("RemoveCommandBuffer(OrvanEngine.Rendering.CameraEvent,OrvanEngine.Rendering.CommandBuffer)")};
    ic(this, static_cast<int32_t>(event), buffer.Get());
}

void Camera::RemoveCommandBuffers(Rendering::CameraEvent event)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CAMERA_CALL("RemoveCommandBuffers(OrvanEngine.Rendering.CameraEvent)")};
    // Clears a single event; buffers added at other events stay until they are removed there or by
    // RemoveAllCommandBuffers.
    ic(this, static_cast<int32_t>(event));
}

void Camera::RemoveAllCommandBuffers()
{
    static InternalCall<void(const ScriptObject*)> ic{CAMERA_CALL("RemoveAllCommandBuffers()")};
    ic(this);
}

int32_t Camera::get_commandBufferCount() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CAMERA_CALL("get_commandBufferCount()")};
    return ic(this);
}

int32_t Camera::get_allCamerasCount()
{
    // A static entry: the binding's type has no object parameter, and no camera is passed.
    static InternalCall<int32_t()> ic{CAMERA_CALL("get_allCamerasCount()")};
    return ic();
}

// The caller supplies the array and can use it again from frame to frame, sizing it by
// get_allCamerasCount. With three cameras and an array of five, slots 0 to 2 are filled, slots 3
// and 4 become null, and 3 is returned.
int32_t Camera::GetAllCameras(const Ref<Array<Ref<Camera>>>& cameras)
{
    static InternalCall<int32_t(const ArrayBase*)> ic{CAMERA_CALL("GetAllCameras(OrvanEngine.Camera[])")};
    return ic(cameras.Get());
}

Ref<Array<Ref<Camera>>> Camera::get_allCameras()
{
    // The binding is typed with the finished array type, so the result needs no WrapperAs step.
    // Unlike GetAllCameras, the caller provides no array.
    static InternalCall<Ref<Array<Ref<Camera>>>()> ic{CAMERA_CALL("get_allCameras()")};
    return ic();
}

namespace
{
// One callback list for each stage. They belong to the class and not to a camera, so a callback
// that cares about one camera has to compare its argument.
struct CameraLists
{
    Camera::CameraCallback preCull, preRender, postRender;
};
// Kept to the end of the process: a callback target may outlive the script runtime's statics.
CameraLists& Lists()
{
    // Built on first use, so code that runs during static initialisation can already add
    // callbacks. The static is only a pointer, so no destructor runs for the lists at exit.
    static CameraLists* s_Lists = new CameraLists();
    return *s_Lists;
}

// Shared by the three stages. If callback A adds B while it runs, B is not in the copy and is
// first called the next time this stage fires.
void Fire(const Camera::CameraCallback& list, const Ref<Camera>& camera)
{
    // A callback may change the list; this call runs the callbacks there were.
    const Camera::CameraCallback callbacks = list;
    // With no callbacks added the list is empty, and the stage ends here without an Invoke.
    if (callbacks)
        callbacks.Invoke(camera);
}
} // namespace

// Hands out the shared list itself, so += and -= on the result act on it directly. A plain
// assignment would drop the callbacks other code has added.
Camera::CameraCallback& Camera::preCullCallbacks() { return Lists().preCull; }
Camera::CameraCallback& Camera::preRenderCallbacks() { return Lists().preRender; }
Camera::CameraCallback& Camera::postRenderCallbacks() { return Lists().postRender; }

// Forwards to the list of its own stage. The engine finds this function by its registered name, so
// script code has no reason to call it.
void Camera::FireOnPreCull(Ref<Camera> camera) { Fire(Lists().preCull, camera); }
void Camera::FireOnPreRender(Ref<Camera> camera) { Fire(Lists().preRender, camera); }
void Camera::FireOnPostRender(Ref<Camera> camera) { Fire(Lists().postRender, camera); }

// Makes the camera types known to the script runtime under their script names. It has to run
// before the engine can find the Fire methods.
void RegisterCameraClasses(ScriptImageBuilder& img)
{
    img.ValueType<CameraClearFlags>("OrvanEngine", "CameraClearFlags");
    // The quoted names are what the engine looks up. Renaming a C++ function is harmless while its
    // string stays the same; changing a string cuts that stage's callbacks off. Of the camera's
    // methods just the Fire ones are listed, being those called from the engine's side.
    img.Class<Camera>("OrvanEngine", "Camera")
        .Base<Behaviour>()
        .StaticMethod("FireOnPreCull", &Camera::FireOnPreCull)
        .StaticMethod("FireOnPreRender", &Camera::FireOnPreRender)
        .StaticMethod("FireOnPostRender", &Camera::FireOnPostRender);
}
} // namespace OrvanEngine
