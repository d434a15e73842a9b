/*
 * Forwards immediate-mode drawing, matrix and clear calls to the engine, and has the engine
 * extract and test frustum planes. A forwarding function holds its internal call in a
 * function-local static, set up on the first call and reused afterwards. The signature string and
 * the C++ template arguments describe the same entry separately, and the compiler does not compare
 * them, so change both together. Matrices, colors and bounds cross by address, from local copies
 * that live until the call returns.
 */
#include "ScriptApi/GL.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Camera.h"

namespace OrvanEngine
{
void GL::Vertex3(float x, float y, float z)
{
    static InternalCall<void(float, float, float)> ic{"OrvanEngine.GL::Vertex3(System.Single,System.Single,System.Single)"};
    ic(x, y, z);
}

void GL::TexCoord2(float x, float y)
{
    static InternalCall<void(float, float)> ic{"OrvanEngine.GL::TexCoord2(System.Single,System.Single)"};
    ic(x, y);
}

void GL::MultiTexCoord2(int32_t unit, float x, float y)
{
    static InternalCall<void(int32_t, float, float)> ic{"OrvanEngine.GL::MultiTexCoord2(System.Int32,System.Single,System.Single)"};
    ic(unit, x, y);
}

void GL::Begin(int32_t mode)
{
    // The engine's entry is named BeginInternal, unlike the method here; the string has to keep
    // that name.
    static InternalCall<void(int32_t)> ic{"OrvanEngine.GL::BeginInternal(System.Int32)"};
    ic(mode);
}

void GL::End()
{
    static InternalCall<void()> ic{"OrvanEngine.GL::End()"};
    ic();
}

void GL::LoadOrtho()
{
    static InternalCall<void()> ic{"OrvanEngine.GL::LoadOrtho()"};
    ic();
}

void GL::LoadProjectionMatrix(const Matrix4x4& mat)
{
    static InternalCall<void(const Matrix4x4*)> ic{"OrvanEngine.GL::INTERNAL_CALL_LoadProjectionMatrix(OrvanEngine.Matrix4x4&)"};
    const Matrix4x4 copy = mat;
    ic(&copy);
}

void GL::LoadIdentity()
{
    static InternalCall<void()> ic{"OrvanEngine.GL::LoadIdentity()"};
    ic();
}

void GL::PushMatrix()
{
    static InternalCall<void()> ic{"OrvanEngine.GL::PushMatrix()"};
    ic();
}

void GL::PopMatrix()
{
    static InternalCall<void()> ic{"OrvanEngine.GL::PopMatrix()"};
    ic();
}

Matrix4x4 GL::GetGPUProjectionMatrix(const Matrix4x4& proj, bool renderIntoTexture)
{
    static InternalCall<void(const Matrix4x4*, bool, Matrix4x4*)> ic{
        "OrvanEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix(OrvanEngine.Matrix4x4&,System.Boolean,OrvanEngine.Matrix4x4&)"};
    const Matrix4x4 copy = proj;
    // The engine returns the matrix through the third pointer, so the result needs storage here
    // before the call.
    Matrix4x4 out{};
    ic(&copy, renderIntoTexture, &out);
    return out;
}

void GL::Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth)
{
    static InternalCall<void(bool, bool, const Color*, float)> ic{
        "OrvanEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,OrvanEngine.Color&,System.Single)"};
    const Color copy = backgroundColor;
    ic(clearDepth, clearColor, &copy, depth);
}

void GL::ClearWithSkybox(bool clearDepth, const Ref<Camera>& camera)
{
    static InternalCall<void(bool, const ScriptObject*)> ic{"OrvanEngine.GL::ClearWithSkybox(System.Boolean,OrvanEngine.Camera)"};
    // Passes the bare pointer, so an empty reference reaches the engine as null instead of being
    // dereferenced here.
    ic(clearDepth, camera.Get());
}

Ref<Array<Plane>> GeometryUtility::CalculateFrustumPlanes(const Ref<Camera>& camera)
{
    // The world-to-camera matrix stands on the right so that it applies to a point first, then the
    // projection; swapping the factors would give planes of a different transform.
    return CalculateFrustumPlanes(camera->get_projectionMatrix() * camera->get_worldToCameraMatrix());
}

Ref<Array<Plane>> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& worldToProjectionMatrix)
{
    static InternalCall<void(Array<Plane>*, const Matrix4x4*)> ic{
        "OrvanEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes(OrvanEngine.Plane[],OrvanEngine.Matrix4x4&)"};
    // The engine fills an array it is given, so all six elements, one per frustum side, must exist
    // before the call. Each call allocates a new array, which the caller may keep or change
    // freely.
    Ref<Array<Plane>> planes = New<Array<Plane>>(6);
    const Matrix4x4 copy = worldToProjectionMatrix;
    ic(planes.Get(), &copy);
    return planes;
}

bool GeometryUtility::TestPlanesAABB(const Ref<Array<Plane>>& planes, const Bounds& bounds)
{
    static InternalCall<bool(const Array<Plane>*, const Bounds*)> ic{
        "OrvanEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB(OrvanEngine.Plane[],OrvanEngine.Bounds&)"};
    const Bounds copy = bounds;
    // The array goes over as it is, with no check here of its length or of null.
    return ic(planes.Get(), &copy);
}

void RegisterGLClasses(ScriptImageBuilder& img)
{
    img.ValueType<Plane>("OrvanEngine", "Plane");
    img.Class<GL>("OrvanEngine", "GL", kScriptClassSealed);
    img.Class<GeometryUtility>("OrvanEngine", "GeometryUtility", kScriptClassSealed);
}
} // namespace OrvanEngine
