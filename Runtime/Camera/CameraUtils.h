#pragma once
// Matrix, viewport and projection helpers shared by cameras, culling and lights.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct Rectf;

struct Plane
{
    Vector3f normal = Vector3f(0, 0, 0);
    float distance = 0.0f;   // a point p is in front when normal . p + distance >= 0

    float GetDistanceToPoint(const Vector3f& p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + distance; }
    void Normalize();
};

enum FrustumPlane
{
    kPlaneLeft = 0,
    kPlaneRight,
    kPlaneBottom,
    kPlaneTop,
    kPlaneNear,
    kPlaneFar,
    kPlaneFrustumCount
};

// The six planes (left, right, bottom, top, near, far), facing inwards and normalised.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[6]);

// Pixel rectangle to integers: x and y rounded to nearest, the size from the rounded far edges.
RectInt RectfToRectInt(const Rectf& r);

// p through the world-to-clip matrix into the viewport: pixels in x and y; false when |w| <= 1e-7.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& out);
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Rectf& viewport, Vector3f& out);
// The pixel back into the world at the distance p.z in front of the camera.
bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const Rectf& viewport, Vector3f& out);

class GfxDevice;
// The six world-space clip planes of the device's projection times its view, into
// the built-in vectors orvan_CameraWorldClipPlanes0..5 in the order above.
void UpdateCameraClipPlanes(GfxDevice& device);

// Saves the device's world, view and projection matrices; puts back the
// projection, the view and the world, then its clip planes, on the way out.
struct GfxMatricesScope
{
    explicit GfxMatricesScope(GfxDevice& device);
    ~GfxMatricesScope();
    GfxMatricesScope(const GfxMatricesScope&) = delete;
    GfxMatricesScope& operator=(const GfxMatricesScope&) = delete;

    GfxDevice& device;
    Matrix4x4f world, view, projection;
};

// A column-major orthographic projection over (0..1, 0..1) with depth -1..100, for full-screen passes.
Matrix4x4f FullScreenOrthoMatrix();
// The same over the given depth range, shifted by half a texel of the device's
// viewport when the device needs that and the caller does not refuse it (flipped
// in y when the back buffer is the target).
Matrix4x4f BuildFullScreenOrthoMatrix(bool noHalfTexelOffset, GfxDevice& device, float nearPlane, float farPlane);
// Loads that as the device's projection with an identity view.
void LoadFullScreenOrthoMatrix(bool noHalfTexelOffset, GfxDevice& device, float nearPlane, float farPlane);
// Orthographic projection over the rectangle, depth -1..100 (GUI drawing in pixels).
Matrix4x4f OrthoMatrixFromRect(const Rectf& rect);
// Moves the projection's origin by half a pixel when the device needs it.
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& m, bool targetIsBackBuffer);
