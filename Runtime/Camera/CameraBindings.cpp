#include "Runtime/Camera/CameraBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptApi/Camera.h"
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

int32_t Camera_get_allCamerasCount() { return static_cast<int32_t>(GetCameraManager().GetAllCameras().size()); }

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
    InstallCameraScriptCallbacks();
}
