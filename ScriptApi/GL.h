#pragma once
// OrvanEngine.GL, immediate-mode drawing on the graphics device (primitives, the
// matrix stacks, clears), and OrvanEngine.GeometryUtility, the frustum planes of a
// camera or a matrix and the box test against them.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Physics.h"

namespace OrvanEngine
{
class Camera;

class GL final : public ScriptObject
{
public:
    static constexpr int32_t LINES = 1;
    static constexpr int32_t TRIANGLES = 4;
    static constexpr int32_t TRIANGLE_STRIP = 5;
    static constexpr int32_t QUADS = 7;

    static void Vertex3(float x, float y, float z);
    static void Vertex(const Vector3& v) { Vertex3(v.x, v.y, v.z); }
    static void TexCoord2(float x, float y);
    static void MultiTexCoord2(int32_t unit, float x, float y);
    // Modes other than the four above raise OrvanException "Invalid mode for GL.Begin".
    static void Begin(int32_t mode);
    static void End();
    static void LoadOrtho();
    static void LoadProjectionMatrix(const Matrix4x4& mat);
    static void LoadIdentity();
    // World, view and projection matrices saved on the engine's stacks (15 pushes at most).
    static void PushMatrix();
    static void PopMatrix();
    static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& proj, bool renderIntoTexture);
    static void Clear(bool clearDepth, bool clearColor, const Color& backgroundColor, float depth = 1.0f);
    // Depth cleared when asked, then the camera's sky drawn (its background colour without one).
    static void ClearWithSkybox(bool clearDepth, const Ref<Camera>& camera);
};

class GeometryUtility final : public ScriptObject
{
public:
    // Six planes (left, right, bottom, top, near, far), unit normals pointing inside.
    static Ref<Array<Plane>> CalculateFrustumPlanes(const Ref<Camera>& camera);
    static Ref<Array<Plane>> CalculateFrustumPlanes(const Matrix4x4& worldToProjectionMatrix);
    // False once the box lies wholly behind one of the planes; true for no planes.
    static bool TestPlanesAABB(const Ref<Array<Plane>>& planes, const Bounds& bounds);
};

void RegisterGLClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
