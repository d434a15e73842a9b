#include "Runtime/Camera/CameraBindings.h"

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector3.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

::Camera& Self(const ScriptObject* self) { return binding::NativeOf<::Camera>(self); }

float Camera_get_nearClipPlane(const ScriptObject* self) { return Self(self).GetNear(); }
float Camera_get_farClipPlane(const ScriptObject* self) { return Self(self).GetFar(); }
int32_t Camera_get_cullingMask(const ScriptObject* self) { return static_cast<int32_t>(Self(self).GetCullingMask()); }
int32_t Camera_get_eventMask(const ScriptObject* self) { return static_cast<int32_t>(Self(self).GetEventMask()); }
OrvanEngine::CameraClearFlags Camera_get_clearFlags(const ScriptObject* self) { return static_cast<OrvanEngine::CameraClearFlags>(Self(self).GetClearFlags()); }

void Camera_INTERNAL_get_pixelRect(const ScriptObject* self, OrvanEngine::Rect* out)
{
    const Rectf r = Self(self).GetScreenViewportRect();
    *out = OrvanEngine::Rect(r.x, r.y, r.width, r.height);
}

Ref<ScriptObject> Camera_get_targetTexture(const ScriptObject* self)
{
    RenderTexture* texture = Self(self).GetTargetTexture();
    return texture ? GetScriptingObjectFor(texture) : Ref<ScriptObject>();
}

void Camera_INTERNAL_CALL_ScreenPointToRay(const ScriptObject* self, const OrvanEngine::Vector3* position, OrvanEngine::Ray* out)
{
    const CameraRay ray = Self(self).ScreenPointToRay(Vector3f(position->x, position->y, position->z));
    out->origin = OrvanEngine::Vector3(ray.origin.x, ray.origin.y, ray.origin.z);
    out->direction = OrvanEngine::Vector3(ray.direction.x, ray.direction.y, ray.direction.z);
}

void Camera_set_farClipPlane(const ScriptObject* self, float value) { Self(self).SetFar(value); }
float Camera_get_fieldOfView(const ScriptObject* self) { return Self(self).GetFov(); }
void Camera_set_fieldOfView(const ScriptObject* self, float degrees) { Self(self).SetFov(degrees); }
bool Camera_get_orthographic(const ScriptObject* self) { return Self(self).GetOrthographic(); }
float Camera_get_orthographicSize(const ScriptObject* self) { return Self(self).GetOrthographicSize(); }
void Camera_set_orthographicSize(const ScriptObject* self, float size) { Self(self).SetOrthographicSize(size); }
float Camera_get_depth(const ScriptObject* self) { return Self(self).GetDepth(); }
void Camera_set_depth(const ScriptObject* self, float depth) { Self(self).SetDepth(depth); }
float Camera_get_aspect(const ScriptObject* self) { return Self(self).GetAspect(); }
bool Camera_get_hdr(const ScriptObject* self) { return Self(self).IsHDRUsable(); }
void Camera_set_cullingMask(const ScriptObject* self, int32_t mask) { Self(self).SetCullingMask(static_cast<uint32_t>(mask)); }
void Camera_set_clearFlags(const ScriptObject* self, OrvanEngine::CameraClearFlags flags) { Self(self).SetClearFlags(static_cast<uint32_t>(flags)); }
int32_t Camera_get_pixelWidth(const ScriptObject* self) { return Self(self).GetPixelRect().width; }
int32_t Camera_get_pixelHeight(const ScriptObject* self) { return Self(self).GetPixelRect().height; }
int32_t Camera_get_depthTextureMode(const ScriptObject* self) { return static_cast<int32_t>(Self(self).GetDepthTextureMode()); }
void Camera_set_depthTextureMode(const ScriptObject* self, int32_t mode) { Self(self).SetDepthTextureMode(static_cast<uint32_t>(mode)); }

void Camera_INTERNAL_get_backgroundColor(const ScriptObject* self, OrvanEngine::Color* out)
{
    const ColorRGBAf& c = Self(self).GetBackgroundColor();
    *out = OrvanEngine::Color(c.r, c.g, c.b, c.a);
}

void Camera_INTERNAL_set_backgroundColor(const ScriptObject* self, const OrvanEngine::Color* color)
{
    Self(self).SetBackgroundColor(ColorRGBAf(color->r, color->g, color->b, color->a));
}

// A null reference and a wrapper whose texture is gone both mean the screen.
void Camera_set_targetTexture(const ScriptObject* self, const ScriptObject* texture)
{
    Self(self).SetTargetTexture(binding::NativeOrNull(texture) ? &binding::NativeOf<RenderTexture>(texture) : nullptr);
}

template <Vector3f (::Camera::*Convert)(const Vector3f&) const>
void ConvertPoint(const ScriptObject* self, const OrvanEngine::Vector3* in, OrvanEngine::Vector3* out)
{
    const Vector3f p = (Self(self).*Convert)(Vector3f(in->x, in->y, in->z));
    *out = OrvanEngine::Vector3(p.x, p.y, p.z);
}

// The conversions whose failure flag scripts do not see.
Vector3f WorldToScreen(const ::Camera& c, const Vector3f& p) { return c.WorldToScreenPoint(p); }
Vector3f ScreenToWorld(const ::Camera& c, const Vector3f& p) { return c.ScreenToWorldPoint(p); }
void Camera_INTERNAL_CALL_WorldToScreenPoint(const ScriptObject* self, const OrvanEngine::Vector3* in, OrvanEngine::Vector3* out)
{
    const Vector3f p = WorldToScreen(Self(self), Vector3f(in->x, in->y, in->z));
    *out = OrvanEngine::Vector3(p.x, p.y, p.z);
}
void Camera_INTERNAL_CALL_ScreenToWorldPoint(const ScriptObject* self, const OrvanEngine::Vector3* in, OrvanEngine::Vector3* out)
{
    const Vector3f p = ScreenToWorld(Self(self), Vector3f(in->x, in->y, in->z));
    *out = OrvanEngine::Vector3(p.x, p.y, p.z);
}

void CopyMatrix(const Matrix4x4f& from, OrvanEngine::Matrix4x4* out) { std::memcpy(out, from.GetPtr(), sizeof(float) * 16); }
void Camera_INTERNAL_get_worldToCameraMatrix(const ScriptObject* self, OrvanEngine::Matrix4x4* out) { CopyMatrix(Self(self).GetWorldToCameraMatrix(), out); }
void Camera_INTERNAL_get_cameraToWorldMatrix(const ScriptObject* self, OrvanEngine::Matrix4x4* out) { CopyMatrix(Self(self).GetCameraToWorldMatrix(), out); }
void Camera_INTERNAL_get_projectionMatrix(const ScriptObject* self, OrvanEngine::Matrix4x4* out) { CopyMatrix(Self(self).GetProjectionMatrix(), out); }

void Camera_Render(const ScriptObject* self) { Self(self).StandaloneRender(0); }
// A null or destroyed shader renders as Render does, callbacks included.
void Camera_RenderWithShader(const ScriptObject* self, const ScriptObject* shader, const OrvanEngine::String* tag)
{
    ::Camera& camera = Self(self);
    ::Object* native = binding::NativeOrNull(shader);
    ::Shader* replacement = native && native->IsDerivedFrom(ClassID(Shader)) ? static_cast<::Shader*>(native) : nullptr;
    camera.StandaloneRender(0, replacement, binding::UTF8(tag).c_str());
}

void Camera_CopyFrom(const ScriptObject* self, const ScriptObject* other)
{
    ::Camera& camera = Self(self);
    ::Object* source = binding::NativeOrNull(other);
    if (!source || !source->IsDerivedFrom(ClassID(Camera)))
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    camera.CopyFrom(*static_cast<::Camera*>(source));
}

// The manager's cameras into the array, the rest of it null; the count.
int32_t Camera_GetAllCameras(const OrvanEngine::ArrayBase* array)
{
    // The script side hands its own array to be filled.
    OrvanEngine::ArrayBase* cameras = const_cast<OrvanEngine::ArrayBase*>(array);
    if (!cameras)
        OrvanEngine::RaiseNullException("(null)");
    if (!cameras->HasReferenceElements())
        OrvanEngine::RaiseArgumentException("%s", "The array does not hold cameras");
    InlineArray<InstanceID, 8> ids;
    GetCameraManager().GetAllCameraIDs(ids);
    if (static_cast<size_t>(cameras->Length()) < ids.size())
        OrvanEngine::RaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the needed size.");
    int32_t filled = 0;
    for (const InstanceID id : ids)
    {
        // Looked up again: making a wrapper may run script code.
        ::Camera* camera = PPtr<::Camera>::FromInstanceID(id);
        if (!camera)
            continue;
        Ref<ScriptObject> wrapper = GetScriptingObjectFor(camera);
        cameras->SetObject(filled++, wrapper.Get());
    }
    for (int32_t i = filled; i < cameras->Length(); ++i)
        cameras->SetObject(i, nullptr);
    return static_cast<int32_t>(ids.size());
}

Ref<OrvanEngine::Array<Ref<OrvanEngine::Camera>>> Camera_get_allCameras()
{
    Ref<OrvanEngine::Array<Ref<OrvanEngine::Camera>>> out =
        OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::Camera>>>(static_cast<int32_t>(GetCameraManager().GetAllCamerasCount()));
    Camera_GetAllCameras(out.Get());
    return out;
}

Ref<ScriptObject> Camera_get_main()
{
    Orvan::Component* main = FindMainCamera();
    return main ? GetScriptingObjectFor(main) : Ref<ScriptObject>();
}

int32_t Camera_get_allCamerasCount() { return static_cast<int32_t>(GetCameraManager().GetAllCamerasCount()); }

void FireScriptEvent(CameraHooks::ScriptEvent event, ::Camera& camera)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const OrvanEngine::ScriptMethod* method = event == CameraHooks::kPreCull     ? core.cameraFireOnPreCull
                                              : event == CameraHooks::kPreRender ? core.cameraFireOnPreRender
                                                                                 : core.cameraFireOnPostRender;
    if (!method)
        return;
    const InstanceID id = camera.GetInstanceID();
    Ref<ScriptObject> wrapper = GetScriptingObjectFor(&camera);
    if (wrapper.IsNullReference())
        return;
    void* args[] = {wrapper.Get()};
    Ref<OrvanEngine::ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(method, nullptr, args, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), id);
}
} // namespace

void InstallCameraScriptCallbacks() { GetCameraHooks().fireScriptEvent = &FireScriptEvent; }

void RegisterCameraBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Camera::get_nearClipPlane", &Camera_get_nearClipPlane);
    RegisterInternalCall("OrvanEngine.Camera::get_farClipPlane", &Camera_get_farClipPlane);
    RegisterInternalCall("OrvanEngine.Camera::get_cullingMask", &Camera_get_cullingMask);
    RegisterInternalCall("OrvanEngine.Camera::get_eventMask", &Camera_get_eventMask);
    RegisterInternalCall("OrvanEngine.Camera::get_clearFlags", &Camera_get_clearFlags);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_get_pixelRect", &Camera_INTERNAL_get_pixelRect);
    RegisterInternalCall("OrvanEngine.Camera::get_targetTexture", &Camera_get_targetTexture);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &Camera_INTERNAL_CALL_ScreenPointToRay);
    RegisterInternalCall("OrvanEngine.Camera::get_allCamerasCount", &Camera_get_allCamerasCount);
    RegisterInternalCall("OrvanEngine.Camera::set_farClipPlane", &Camera_set_farClipPlane);
    RegisterInternalCall("OrvanEngine.Camera::get_fieldOfView", &Camera_get_fieldOfView);
    RegisterInternalCall("OrvanEngine.Camera::set_fieldOfView", &Camera_set_fieldOfView);
    RegisterInternalCall("OrvanEngine.Camera::get_orthographic", &Camera_get_orthographic);
    RegisterInternalCall("OrvanEngine.Camera::get_orthographicSize", &Camera_get_orthographicSize);
    RegisterInternalCall("OrvanEngine.Camera::set_orthographicSize", &Camera_set_orthographicSize);
    RegisterInternalCall("OrvanEngine.Camera::get_depth", &Camera_get_depth);
    RegisterInternalCall("OrvanEngine.Camera::set_depth", &Camera_set_depth);
    RegisterInternalCall("OrvanEngine.Camera::get_aspect", &Camera_get_aspect);
    RegisterInternalCall("OrvanEngine.Camera::get_hdr", &Camera_get_hdr);
    RegisterInternalCall("OrvanEngine.Camera::set_cullingMask", &Camera_set_cullingMask);
    RegisterInternalCall("OrvanEngine.Camera::set_clearFlags", &Camera_set_clearFlags);
    RegisterInternalCall("OrvanEngine.Camera::get_pixelWidth", &Camera_get_pixelWidth);
    RegisterInternalCall("OrvanEngine.Camera::get_pixelHeight", &Camera_get_pixelHeight);
    RegisterInternalCall("OrvanEngine.Camera::get_depthTextureMode", &Camera_get_depthTextureMode);
    RegisterInternalCall("OrvanEngine.Camera::set_depthTextureMode", &Camera_set_depthTextureMode);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_get_backgroundColor", &Camera_INTERNAL_get_backgroundColor);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_set_backgroundColor", &Camera_INTERNAL_set_backgroundColor);
    RegisterInternalCall("OrvanEngine.Camera::set_targetTexture", &Camera_set_targetTexture);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", &Camera_INTERNAL_CALL_WorldToScreenPoint);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", &ConvertPoint<&::Camera::WorldToViewportPoint>);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", &ConvertPoint<&::Camera::ViewportToWorldPoint>);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", &Camera_INTERNAL_CALL_ScreenToWorldPoint);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", &ConvertPoint<&::Camera::ScreenToViewportPoint>);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_get_worldToCameraMatrix", &Camera_INTERNAL_get_worldToCameraMatrix);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_get_cameraToWorldMatrix", &Camera_INTERNAL_get_cameraToWorldMatrix);
    RegisterInternalCall("OrvanEngine.Camera::INTERNAL_get_projectionMatrix", &Camera_INTERNAL_get_projectionMatrix);
    RegisterInternalCall("OrvanEngine.Camera::Render", &Camera_Render);
    RegisterInternalCall("OrvanEngine.Camera::RenderWithShader", &Camera_RenderWithShader);
    RegisterInternalCall("OrvanEngine.Camera::CopyFrom", &Camera_CopyFrom);
    RegisterInternalCall("OrvanEngine.Camera::GetAllCameras", &Camera_GetAllCameras);
    RegisterInternalCall("OrvanEngine.Camera::get_allCameras", &Camera_get_allCameras);
    RegisterInternalCall("OrvanEngine.Camera::get_main", &Camera_get_main);
    InstallCameraScriptCallbacks();
}
