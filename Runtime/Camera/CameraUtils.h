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

// A column-major orthographic projection over (0..1, 0..1) with depth -1..100, for full-screen passes.
Matrix4x4f FullScreenOrthoMatrix();
