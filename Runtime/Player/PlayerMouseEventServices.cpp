// The loop's script mouse-events step: once a frame, when the build's scripts use
// the pointer messages, the engine calls OrvanEngine.SendMouseEvents.DoSendMouseEvents
// by name (cameras rendering into a texture are left out). Its 3D hit comes from
// the camera's ray test, answered here by the 3D physics scene; the 2D one is the
// 2D module's.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraRayQuery.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptApi/Ray.h"

namespace
{
bool BuildUsesOnMouseEvents()
{
    const BuildSettings* build = GetBuildSettingsIfExists();
    return build && build->usesOnMouseEvents;
}

void DispatchScriptMouseEvents(int skipRenderTextureCameras)
{
    if (!GetScriptingManagerIfExists())
        return;
    const OrvanEngine::ScriptMethod* method = GetCoreScriptingClasses().doSendMouseEvents;
    if (!method)
        return;
    int32_t skip = skipRenderTextureCameras;
    void* args[] = {&skip};
    OrvanEngine::Ref<OrvanEngine::ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(method, nullptr, args, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), 0);
}

// The game object of the nearest collider along the ray (the collider's own, also
// under a body), or null; the ray and the layers come from the camera (CameraRayQuery.h).
OrvanEngine::Ref<OrvanEngine::ScriptObject> Camera_RaycastTry(const OrvanEngine::ScriptObject* self, const OrvanEngine::Ray* ray, float distance, int32_t,
                                                              int32_t triggerRule)
{
    const ::Camera& camera = binding::NativeOf<::Camera>(self);
    PhysicsManager* physics = GetPhysicsManagerIfExists();
    CameraRayQuery query;
    if (!physics || !ray || !MakeCameraRayQuery(*ray, distance, camera.GetCullingMask(), camera.GetEventMask(), query))
        return nullptr;
    RaycastHit hit;
    if (!physics->Raycast(Vector3f(query.origin.x, query.origin.y, query.origin.z), Vector3f(query.direction.x, query.direction.y, query.direction.z),
                          hit, query.distance, query.layers, triggerRule) ||
        !hit.m_Collider)
        return nullptr;
    GameObject* go = hit.m_Collider->GetGameObjectPtr();
    return go ? GetScriptingObjectFor(go) : OrvanEngine::Ref<OrvanEngine::ScriptObject>();
}
} // namespace

void RegisterCameraRaycastInternalCalls()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Camera::INTERNAL_CALL_RaycastTry", &Camera_RaycastTry);
}

void InstallMouseEventEngineServices()
{
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.usesOnMouseEvents)
        loop.usesOnMouseEvents = &BuildUsesOnMouseEvents;
    if (!loop.dispatchMouseEvents)
        loop.dispatchMouseEvents = &DispatchScriptMouseEvents;
}
