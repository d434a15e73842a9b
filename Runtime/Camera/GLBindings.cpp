/*
 * Serves the script side's immediate-mode drawing, matrix stack, clear and frustum calls by
 * turning their arguments into GfxDevice work. RegisterGLBindings ties the handlers to their
 * script names; a script then draws with Begin, a run of texture coordinates and vertices, and
 * End. Handlers that draw, clear or change matrices skip the device work when there is no device,
 * while the two plane handlers are plain calculation and need none. The matrix stacks are
 * process-wide state shared by the push and pop handlers, which move all three together.
 */
#include "Runtime/Camera/GLBindings.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/GL.h"
#include "ScriptApi/Matrix4x4.h"

bool GLMatrixStack::Push(const Matrix4x4f& m)
{
    if (depth >= kPlaces)
    {
        ErrorString("Matrix stack full depth reached");
        return false;
    }
    // The matrix goes into the current top place before depth moves on, so after the matching Pop,
    // Top() is the matrix pushed here: the first push fills place 0 and leaves depth at 2, and its
    // pop brings depth back to 1.
    places[depth - 1] = m;
    ++depth;
    return true;
}

bool GLMatrixStack::Pop()
{
    // Depth stays at 1 or above, so Top() keeps a valid index even after an unmatched pop and then
    // yields whatever place 0 holds.
    if (depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return false;
    }
    --depth;
    return true;
}

namespace
{
struct GLMatrixStacks
{
    GLMatrixStack world, view, projection;
};
// One set for the whole process, built on first use. A push left without its pop stays here for
// later callers.
GLMatrixStacks& Stacks()
{
    static GLMatrixStacks s_Stacks;
    return s_Stacks;
}

// Copies 16 floats byte for byte, so both matrix types must keep the same size and element order.
Matrix4x4f FromScript(const OrvanEngine::Matrix4x4* m)
{
    Matrix4x4f out;
    std::memcpy(out.GetPtr(), m, sizeof(float) * 16);
    return out;
}
void ToScript(const Matrix4x4f& m, OrvanEngine::Matrix4x4* out) { std::memcpy(out, m.GetPtr(), sizeof(float) * 16); }

// Immediate-mode calls without a device do nothing (a headless run without graphics).
GfxDevice* Device() { return IsGfxDevice() ? &GetGfxDevice() : nullptr; }

void GL_BeginInternal(int32_t mode)
{
    GfxPrimitiveType type;
    switch (mode)
    {
        case 1: type = kPrimitiveLines; break;
        case 4: type = kPrimitiveTriangles; break;
        case 5: type = kPrimitiveTriangleStrip; break;
        case 7: type = kPrimitiveQuads; break;
        // Raised before the device is looked up, so a bad mode fails in a headless run too. The
        // raise must not return, since type has no value on this path.
        default: OrvanEngine::RaiseOrvanException("Invalid mode for GL.Begin");
    }
    if (GfxDevice* device = Device())
        device->ImmediateBegin(type, &GetScriptPassState().channels);
}

void GL_Vertex3(float x, float y, float z)
{
    if (GfxDevice* device = Device())
        device->ImmediateVertex(x, y, z);
}
// Goes through the device's all-units call with 0 as the third component; GL_MultiTexCoord2
// addresses a single unit.
void GL_TexCoord2(float x, float y)
{
    if (GfxDevice* device = Device())
        device->ImmediateTexCoordAll(x, y, 0.0f);
}
void GL_MultiTexCoord2(int32_t unit, float x, float y)
{
    if (GfxDevice* device = Device())
        device->ImmediateTexCoord(unit, x, y, 0.0f);
}
void GL_End()
{
    if (GfxDevice* device = Device())
        device->ImmediateEnd();
}

void GL_LoadOrtho()
{
    if (GfxDevice* device = Device())
        LoadFullScreenOrthoMatrix(false, *device, -1.0f, 100.0f);
}
void GL_LoadProjectionMatrix(const OrvanEngine::Matrix4x4* m)
{
    if (GfxDevice* device = Device())
    {
        device->SetProjectionMatrix(FromScript(m));
        // Setting the projection is followed at once by this refresh, so the device's combined
        // matrix matches it before the next draw.
        device->UpdateViewProjectionMatrix();
    }
}
// Replaces the view, and with it the device's world matrix is reset; the projection stays as it
// was.
void GL_LoadIdentity()
{
    if (GfxDevice* device = Device())
        device->SetViewMatrix(Matrix4x4f::identity);
}

// Saves the device's current matrices without changing them. View, world and projection are pushed
// and popped together, so the three depths stay equal.
void GL_PushMatrix()
{
    GfxDevice* device = Device();
    if (!device)
        return;
    GLMatrixStacks& s = Stacks();
    s.view.Push(device->GetViewMatrix());
    s.world.Push(device->GetWorldMatrix());
    s.projection.Push(device->GetProjectionMatrix());
}

void GL_PopMatrix()
{
    GfxDevice* device = Device();
    if (!device)
        return;
    GLMatrixStacks& s = Stacks();
    // Each stack steps back to the place its last push filled, so the tops read below are what the
    // matching GL_PushMatrix saved. The results are not checked: an unmatched pop logs once per
    // stack and loads place 0.
    s.world.Pop();
    s.view.Pop();
    s.projection.Pop();
    // Copies: setting the view also resets the device's world matrix.
    const Matrix4x4f projection = s.projection.Top(), view = s.view.Top(), world = s.world.Top();
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
}

// Without a device the matrix comes back unchanged.
void GL_GetGPUProjectionMatrix(const OrvanEngine::Matrix4x4* projection, bool renderIntoTexture, OrvanEngine::Matrix4x4* out)
{
    Matrix4x4f m = FromScript(projection);
    if (IsGfxDevice())
    {
        const bool minusOneToOne = GetGfxDeviceCaps().usesMinusOneToOneClipDepth;
        // The last argument is true just when the target is a texture and the device does not use
        // the -1 to 1 clip depth; on a device that does, renderIntoTexture changes nothing.
        GetRealGfxDevice().CalculateDeviceProjectionMatrix(m, minusOneToOne, renderIntoTexture && !minusOneToOne);
    }
    ToScript(m, out);
}

// Starts from all buffers and takes bits away. Stencil has no switch of its own and follows depth:
// clearDepth false with clearColor true removes both the depth and the stencil bit and keeps
// colour.
uint32_t GLClearFlags(bool clearDepth, bool clearColor)
{
    uint32_t flags = kGfxClearAll;
    if (!clearColor)
        flags &= ~uint32_t(kGfxClearColor);
    if (!clearDepth)
        flags &= ~uint32_t(kGfxClearDepth | kGfxClearStencil);
    return flags;
}

void GL_Internal_Clear(bool clearDepth, bool clearColor, const OrvanEngine::Color* color, float depth)
{
    if (GfxDevice* device = Device())
        device->Clear(GLClearFlags(clearDepth, clearColor), ColorRGBAf(color->r, color->g, color->b, color->a), depth, 0);
}

// Depth and stencil cleared when asked, then the camera's sky drawn from the camera;
// a camera without a sky clears the colour to its background instead.
void GL_ClearWithSkybox(bool clearDepth, const OrvanEngine::ScriptObject* cameraWrapper)
{
    ::Object* native = binding::NativeOrNull(cameraWrapper);
    GfxDevice* device = Device();
    // A wrapper without a native object, an object that is no Camera or a missing device ends the
    // call quietly, with no exception.
    if (!native || !native->IsDerivedFrom(ClassID(Camera)) || !device)
        return;
    ::Camera& camera = static_cast<::Camera&>(*native);
    if (clearDepth)
        device->Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    const RenderLoopHooks& hooks = GetRenderLoopHooks();
    Material* sky = hooks.skyboxMaterial ? hooks.skyboxMaterial(camera) : nullptr;
    if (!sky)
    {
        const ColorRGBAf& c = camera.GetBackgroundColor();
        // Just the colour flag is passed, so the 1.0 depth has no effect and depth and stencil
        // keep what the step above left.
        device->Clear(kGfxClearColor, c, 1.0f, 0);
        return;
    }
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    device->SetViewMatrix(camera.GetWorldToCameraMatrix());
    RenderSkybox(sky, camera);
    device->SetViewMatrix(savedView);
    // Must follow the view's restore, which resets the world matrix.
    device->SetWorldMatrix(savedWorld);
}

void GeometryUtility_ExtractPlanes(OrvanEngine::Array<OrvanEngine::Plane>* planes, const OrvanEngine::Matrix4x4* matrix)
{
    if (!planes)
        OrvanEngine::RaiseNullException("%s", "");
    // Longer arrays are accepted; the first six entries are overwritten and the rest stay as they
    // were.
    if (planes->Length() < kPlaneFrustumCount)
        OrvanEngine::RaiseArgumentException("Planes array must be of length 6.");
    ::Plane extracted[kPlaneFrustumCount];
    ExtractProjectionPlanes(FromScript(matrix), extracted);
    for (int i = 0; i < kPlaneFrustumCount; ++i)
    {
        OrvanEngine::Plane& p = (*planes)[i];
        p.normal = OrvanEngine::Vector3(extracted[i].normal.x, extracted[i].normal.y, extracted[i].normal.z);
        p.distance = extracted[i].distance;
    }
}

// Planes are tested one at a time, so the array may have any length. The first plane that rejects
// the box ends the loop, and an empty array accepts every box.
bool GeometryUtility_TestPlanesAABB(const OrvanEngine::Array<OrvanEngine::Plane>* planes, const OrvanEngine::Bounds* bounds)
{
    if (!planes)
        OrvanEngine::RaiseNullException("%s", "");
    const AABB box(Vector3f(bounds->center.x, bounds->center.y, bounds->center.z), Vector3f(bounds->extents.x, bounds->extents.y, bounds->extents.z));
    for (const OrvanEngine::Plane& p : *planes)
    {
        ::Plane plane;
        plane.normal = Vector3f(p.normal.x, p.normal.y, p.normal.z);
        plane.distance = p.distance;
        if (!IsBoxInsidePlanes(box, &plane, 1))
            return false;
    }
    return true;
}
} // namespace

// The strings are the lookup keys of the script side and must match its declarations exactly.
// Handlers under an INTERNAL_CALL_ name receive their script structs by pointer, so a change to a
// parameter list has to be made on both sides.
void RegisterGLBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes", &GeometryUtility_ExtractPlanes);
    RegisterInternalCall("OrvanEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB", &GeometryUtility_TestPlanesAABB);
    RegisterInternalCall("OrvanEngine.GL::BeginInternal", &GL_BeginInternal);
    RegisterInternalCall("OrvanEngine.GL::Vertex3", &GL_Vertex3);
    RegisterInternalCall("OrvanEngine.GL::TexCoord2", &GL_TexCoord2);
    RegisterInternalCall("OrvanEngine.GL::MultiTexCoord2", &GL_MultiTexCoord2);
    RegisterInternalCall("OrvanEngine.GL::End", &GL_End);
    RegisterInternalCall("OrvanEngine.GL::LoadOrtho", &GL_LoadOrtho);
    RegisterInternalCall("OrvanEngine.GL::INTERNAL_CALL_LoadProjectionMatrix", &GL_LoadProjectionMatrix);
    RegisterInternalCall("OrvanEngine.GL::LoadIdentity", &GL_LoadIdentity);
    RegisterInternalCall("OrvanEngine.GL::PushMatrix", &GL_PushMatrix);
    RegisterInternalCall("OrvanEngine.GL::PopMatrix", &GL_PopMatrix);
    RegisterInternalCall("OrvanEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix", &GL_GetGPUProjectionMatrix);
    RegisterInternalCall("OrvanEngine.GL::INTERNAL_CALL_Internal_Clear", &GL_Internal_Clear);
    RegisterInternalCall("OrvanEngine.GL::ClearWithSkybox", &GL_ClearWithSkybox);
}
