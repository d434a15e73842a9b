#include "Runtime/Camera/RenderLoops/ImmediateDrawBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace
{
using OrvanEngine::ScriptObject;

// The pass script code set, or the error and nothing to draw with.
const ChannelAssignments* PassForImmediateDraw()
{
    const ScriptPassState& state = GetScriptPassState();
    // A material destroyed since its pass was set leaves no pass either.
    if (state.materialInstanceID == 0 || !PPtr<Material>::FromInstanceID(state.materialInstanceID))
    {
        ErrorString(kDrawMeshNeedsSetPassMessage);
        return nullptr;
    }
    return IsGfxDevice() ? &state.channels : nullptr;
}

// A script draw sees the current camera's view whatever view GL calls left on the
// device; the caller's view and world matrices are put back afterwards.
template <class Draw>
void DrawInCameraView(Draw&& draw)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    CameraManager* manager = GetCameraManagerPtr();
    if (const Camera* camera = manager ? manager->GetCurrentCamera() : nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    draw();
    // Setting the view resets the world matrix, so the world goes back last.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// A null or destroyed mesh is an argument like any other: nothing to draw.
::Mesh* MeshOrNull(const ScriptObject* mesh)
{
    ::Object* native = binding::NativeOrNull(mesh);
    return native && native->IsDerivedFrom(::Mesh::kClassID) ? static_cast<::Mesh*>(native) : nullptr;
}

void Graphics_DrawMeshNowTRS(const ScriptObject* mesh, const OrvanEngine::Vector3* position, const OrvanEngine::Quaternion* rotation, int32_t subMesh)
{
    ::Mesh* m = MeshOrNull(mesh);
    if (const ChannelAssignments* channels = PassForImmediateDraw())
        DrawInCameraView([&] {
            if (m)
                DrawMeshNowTRS(*channels, *m, Vector3f(position->x, position->y, position->z),
                               Quaternionf(rotation->x, rotation->y, rotation->z, rotation->w), subMesh);
        });
}

void Graphics_DrawMeshNowMatrix(const ScriptObject* mesh, const OrvanEngine::Matrix4x4* matrix, int32_t subMesh)
{
    ::Mesh* m = MeshOrNull(mesh);
    Matrix4x4f native;
    for (int i = 0; i < 16; ++i)
        native[i] = matrix->get_Item(i);
    if (const ChannelAssignments* channels = PassForImmediateDraw())
        DrawInCameraView([&] {
            if (m)
                DrawMeshNowMatrix(*channels, *m, native, subMesh);
        });
}

void Graphics_DrawProceduralIndirect(int32_t topology, const OrvanEngine::ComputeBuffer* buffer, int32_t argsOffset)
{
    const ::ComputeBuffer* native = buffer ? static_cast<const ::ComputeBuffer*>(buffer->m_Ptr) : nullptr;
    if (!native)
    {
        ErrorString("Graphics.DrawProceduralIndirect with null buffer");
        return;
    }
    if (IsGfxDevice())
        DrawProceduralIndirect(static_cast<GfxPrimitiveType>(topology), native->GetDeviceID(), static_cast<uint32_t>(argsOffset));
}
}

void RegisterImmediateDrawBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1", &Graphics_DrawMeshNowTRS);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2", &Graphics_DrawMeshNowMatrix);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::DrawProceduralIndirect", &Graphics_DrawProceduralIndirect);
}
