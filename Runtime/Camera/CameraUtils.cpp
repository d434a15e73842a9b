/*
 * Derives frustum planes from matrices, maps points between world space and viewport pixels, and
 * builds orthographic projections for full-screen and GUI drawing. UpdateCameraClipPlanes reads
 * the device's current projection and view, so it must run after both are set, as the destructor
 * of GfxMatricesScope does. CameraProject and CameraUnProject share one meaning of z, the distance
 * in front of the camera, so one can undo the other.
 */
#include "Runtime/Camera/CameraUtils.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"

void Plane::Normalize()
{
    // Distance is divided by the same length, so the plane stays where it is: normal (0, 0, 2)
    // with distance 4 becomes (0, 0, 1) with 2. A zero normal is left alone.
    const float length = Magnitude(normal);
    if (length > 0.0f)
    {
        normal /= length;
        distance /= length;
    }
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
    // Inside means -w <= x, y, z <= w, so x >= -w turns into (r3 + r0) . p >= 0. The order of the
    // rows must match FrustumPlane.
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector4f rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        planes[i].normal = Vector3f(rows[i].x, rows[i].y, rows[i].z);
        planes[i].distance = rows[i].w;
        planes[i].Normalize();
    }
}

void UpdateCameraClipPlanes(GfxDevice& device)
{
    // Looked up while negative, then kept for later calls; the six planes go into consecutive
    // slots from here.
    static int s_First = -1;
    if (s_First < 0 && !FindBuiltinVector("orvan_CameraWorldClipPlanes0", s_First))
        return;
    Matrix4x4f viewProjection = device.GetDeviceProjectionMatrix();
    viewProjection.MultiplyAssign(device.GetViewMatrix());
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderValues& values = device.GetBuiltinValues();
    for (int i = 0; i < kPlaneFrustumCount; ++i)
        values.vectors[s_First + i] = Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance);
}

namespace
{
int RoundHalfUp(float v)
{
    // The cast truncates towards zero, so negative sums are first lowered by almost one: -1.25
    // gives -0.75, then about -1.75, which is cut to -1 instead of 0.
    if (v + 0.5f < 0.0f)
        return static_cast<int>(v + 0.5f - 0.99999994f);
    return static_cast<int>(v + 0.5f);
}

int UnsignedEdge(float v)
{
    // Far edges convert as unsigned values: a negative edge becomes 0.
    return v <= 0.0f ? 0 : static_cast<int>(static_cast<unsigned>(v));
}
} // namespace

RectInt RectfToRectInt(const Rectf& r)
{
    RectInt out;
    out.x = RoundHalfUp(r.x);
    out.y = RoundHalfUp(r.y);
    // Measuring between rounded edges lets neighbouring rectangles meet: x 0.4 with width 1.2
    // gives edges 0 and 2, so width 2, though 1.2 alone would round to 1.
    out.width = UnsignedEdge(r.x + r.width + 0.5f) - out.x;
    out.height = UnsignedEdge(r.y + r.height + 0.5f) - out.y;
    return out;
}

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out)
{
    const Vector4f r3 = worldToClip.GetRow(3);
    const float w = r3.x * p.x + r3.y * p.y + r3.z * p.z + r3.w;
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    const Vector4f r0 = worldToClip.GetRow(0), r1 = worldToClip.GetRow(1);
    const float cx = (r0.x * p.x + r0.y * p.y + r0.z * p.z + r0.w) / w;
    const float cy = (r1.x * p.x + r1.y * p.y + r1.z * p.z + r1.w) / w;
    out.x = viewport.x + (cx + 1.0f) * viewport.width * 0.5f;
    out.y = viewport.y + (cy + 1.0f) * viewport.height * 0.5f;
    // The camera looks along its negative z axis, hence the minus. Points behind it or outside the
    // viewport still return true, so callers check the result themselves. p is read after out.x
    // and out.y are written, so the two must be different objects.
    out.z = -Dot(p - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    return true;
}

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& out)
{
    Rectf r;
    r.x = float(viewport.x);
    r.y = float(viewport.y);
    r.width = float(viewport.width);
    r.height = float(viewport.height);
    return CameraProject(p, cameraToWorld, worldToClip, r, out);
}

bool CameraUnProject(const Vector3f& s, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const Rectf& viewport, Vector3f& out)
{
    out = Vector3f(0, 0, 0);
    const float nx = (s.x - viewport.x) * 2.0f / viewport.width - 1.0f;
    const float ny = (s.y - viewport.y) * 2.0f / viewport.height - 1.0f;
    // The depth only picks some point on the pixel's ray; the point is moved to distance s.z
    // below.
    const Vector4f clip(nx, ny, 0.95f, 1.0f);
    const float w = Dot(clipToWorld.GetRow(3), clip);
    if (std::fabs(w) <= 1e-7f)
        return false;
    const Vector3f point(Dot(clipToWorld.GetRow(0), clip) / w, Dot(clipToWorld.GetRow(1), clip) / w, Dot(clipToWorld.GetRow(2), clip) / w);
    const Vector3f position = cameraToWorld.GetPosition(), axisZ = cameraToWorld.GetAxisZ();
    const Vector3f d = point - position;
    const float depth = -Dot(d, axisZ);
    if (std::fabs(depth) < 1e-6f)
        return false;
    const Vector4f last = clipToWorld.GetRow(3);
    const bool orthographic = last.x == 0.0f && last.y == 0.0f && last.z == 0.0f && last.w == 1.0f;
    // Perspective scales the ray from the camera. Orthographic rays are parallel, so the point
    // slides along the axis: from depth 10 to s.z 4 it moves 6 along axisZ, towards the camera.
    out = orthographic ? point + axisZ * (depth - s.z) : position + d * (s.z / depth);
    return true;
}

GfxMatricesScope::GfxMatricesScope(GfxDevice& d) : device(d), world(d.GetWorldMatrix()), view(d.GetViewMatrix()), projection(d.GetProjectionMatrix()) {}

GfxMatricesScope::~GfxMatricesScope()
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    UpdateCameraClipPlanes(device);
}

Matrix4x4f FullScreenOrthoMatrix()
{
    Matrix4x4f m;
    m.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    return m;
}

Matrix4x4f BuildFullScreenOrthoMatrix(bool noHalfTexelOffset, GfxDevice& device, float nearPlane, float farPlane)
{
    float dx = 0.0f, dy = 0.0f;
    if (GetGfxDeviceCaps().needsHalfTexelOffset && !noHalfTexelOffset)
    {
        const RectInt viewport = device.GetViewport();
        // The projection spans 0..1, so half a texel is 0.5 / size, or 0.005 for a width of 100.
        dx = viewport.width != 0 ? 0.5f / static_cast<float>(viewport.width) : 0.0f;
        dy = viewport.height != 0 ? 0.5f / static_cast<float>(viewport.height) : 0.0f;
        const GfxRenderSurface* color = device.GetActiveRenderColorSurface(0);
        if (color && color->backBuffer)
            dy = -dy;
    }
    Matrix4x4f m;
    m.SetOrtho(dx, dx + 1.0f, dy, dy + 1.0f, nearPlane, farPlane);
    return m;
}

void LoadFullScreenOrthoMatrix(bool noHalfTexelOffset, GfxDevice& device, float nearPlane, float farPlane)
{
    device.SetProjectionMatrix(BuildFullScreenOrthoMatrix(noHalfTexelOffset, device, nearPlane, farPlane));
    device.SetViewMatrix(Matrix4x4f::identity);
}

Matrix4x4f OrthoMatrixFromRect(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return m;
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& m, bool targetIsBackBuffer)
{
    if (!GetGfxDeviceCaps().needsHalfTexelOffset)
        return;
    const float ox = 0.5f;
    float oy = targetIsBackBuffer ? -0.5f : 0.5f;
    if (flip)
        oy = -oy;
    // Equals shifting the input by half a unit before scaling, so the matrix must take pixels: a
    // scale of 0.02 lowers the translation by 0.01. A flip and a back buffer together cancel out
    // in y.
    m.Get(0, 3) -= ox * m.Get(0, 0);
    m.Get(1, 3) -= oy * m.Get(1, 1);
}
