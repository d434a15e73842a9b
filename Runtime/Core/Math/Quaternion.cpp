/*
 * Converts rotations between Euler angles, quaternions and matrices, and supplies interpolation
 * and orthonormal-basis helpers. Angles are in radians, and the conversions from a quaternion
 * expect unit length. Look and from-to rotations are first built as a Matrix3x3f and then pass
 * through MatrixToQuaternion, which normalizes its result. The vector helpers test for short or
 * parallel input before they divide, and fall back to a fixed axis, an arbitrary perpendicular or
 * a straight blend.
 */
#include "Runtime/Core/Math/Quaternion.h"

#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"

Quaternionf EulerToQuaternion(const Vector3f& e, RotationOrder order)
{
    const float hx = e.x * 0.5f, hy = e.y * 0.5f, hz = e.z * 0.5f;
    const Quaternionf qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    const Quaternionf qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    const Quaternionf qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    // The right factor of a product acts first, so each product lists the axes in reverse of the
    // order's name: kOrderZXY turns about z, then x, then y. A value that is no order, such as
    // kRotationOrderCount, gives the identity.
    switch (order)
    {
        case kOrderXYZ: return QuaternionMultiply3(qz, qy, qx);
        case kOrderXZY: return QuaternionMultiply3(qy, qz, qx);
        case kOrderYZX: return QuaternionMultiply3(qx, qz, qy);
        case kOrderYXZ: return QuaternionMultiply3(qz, qx, qy);
        case kOrderZXY: return QuaternionMultiply3(qy, qx, qz);
        case kOrderZYX: return QuaternionMultiply3(qx, qy, qz);
        default: return Quaternionf::identity();
    }
}

namespace
{
// a × asin(b) with b clamped into [-1, 1], in double precision.
float SignedAsin(float a, float b)
{
    // Rounding can push the argument slightly past 1, where asin would return NaN instead of a
    // quarter turn.
    double v = b;
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    return static_cast<float>(a * std::asin(v));
}

// Whole rotation about the two coinciding axes at gimbal lock.
float GimbalAngle(float A, float B, float C, float D)
{
    return std::atan2(A * B + C * D, C * B - A * D);
}

constexpr float kGimbalThreshold = 0.499999f;
}

// Each case reads the angles off the elements of the matrix that the quaternion stands for: asin
// gives the middle angle, within ±π/2, and atan2 gives the outer two, within ±π. Near a quarter
// turn of the middle angle the outer axes coincide, so one outer angle is set to 0 and the other
// takes the whole turn. An unknown order returns zero angles.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    Vector3f r(0.0f, 0.0f, 0.0f);
    switch (order)
    {
        case kOrderXYZ:
        {
            // 2t is matrix element (2, 0), which equals -sin(y) in this order; that is why
            // SignedAsin gets -1. The other cases choose their sign in the same way.
            const float t = x * z - y * w;
            r.y = SignedAsin(-1.0f, 2.0f * t);
            if (std::fabs(t) < kGimbalThreshold)
            {
                r.x = std::atan2(2.0f * (y * z + x * w), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (x * y + z * w), ww + xx - yy - zz);
            }
            else
            {
                r.x = 0.0f;
                r.z = GimbalAngle(x * z - y * w, x * w - y * z, y * z + x * w, x * z + y * w);
            }
            break;
        }
        case kOrderXZY:
        {
            const float t = x * y + z * w;
            r.z = SignedAsin(1.0f, 2.0f * t);
            if (std::fabs(t) < kGimbalThreshold)
            {
                r.x = std::atan2(2.0f * (x * w - y * z), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (y * w - x * z), ww + xx - yy - zz);
            }
            else
            {
                r.x = 0.0f;
                r.y = GimbalAngle(x * y + z * w, y * z + x * w, x * w - y * z, x * y - z * w);
            }
            break;
        }
        case kOrderYZX:
        {
            const float t = x * y - z * w;
            r.z = SignedAsin(-1.0f, 2.0f * t);
            if (std::fabs(t) < kGimbalThreshold)
            {
                r.x = std::atan2(2.0f * (y * z + x * w), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (x * z + y * w), ww + xx - yy - zz);
            }
            else
            {
                r.y = 0.0f;
                r.x = GimbalAngle(x * y - z * w, y * w - x * z, x * z + y * w, x * y + z * w);
            }
            break;
        }
        case kOrderYXZ:
        {
            const float t = y * z + x * w;
            r.x = SignedAsin(1.0f, 2.0f * t);
            if (std::fabs(t) < kGimbalThreshold)
            {
                r.y = std::atan2(2.0f * (y * w - x * z), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (z * w - x * y), ww - xx + yy - zz);
            }
            else
            {
                r.y = 0.0f;
                r.z = GimbalAngle(y * z + x * w, x * z + y * w, y * w - x * z, y * z - x * w);
            }
            break;
        }
        case kOrderZXY:
        {
            const float t = y * z - x * w;
            r.x = SignedAsin(-1.0f, 2.0f * t);
            if (std::fabs(t) < kGimbalThreshold)
            {
                r.y = std::atan2(2.0f * (x * z + y * w), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (x * y + z * w), ww - xx + yy - zz);
            }
            else
            {
                r.z = 0.0f;
                // Here the term near ±0.5 goes in as C and the one near 0 as A, the reverse of the
                // other cases. GimbalAngle still gets a sine and a cosine with a common positive
                // scale, so the angle comes out right.
                r.y = GimbalAngle(x * y + z * w, y * z + x * w, x * w - y * z, x * y - z * w);
            }
            break;
        }
        case kOrderZYX:
        {
            const float t = x * z + y * w;
            r.y = SignedAsin(1.0f, 2.0f * t);
            if (std::fabs(t) < kGimbalThreshold)
            {
                r.x = std::atan2(2.0f * (x * w - y * z), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (z * w - x * y), ww + xx - yy - zz);
            }
            else
            {
                r.z = 0.0f;
                r.x = GimbalAngle(x * z + y * w, x * y + z * w, z * w - x * y, x * z - y * w);
            }
            break;
        }
        default:
            break;
    }
    return r;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Column j is the image of axis j. A quarter turn about z has z = w ≈ 0.7071, so element (1,
    // 0) is 1 and element (0, 0) is 0: the x axis goes to y. The short form of the diagonal holds
    // only for a unit quaternion.
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    Matrix3x3f r;
    QuaternionToMatrix(q, r);
    m = Matrix4x4f(r);
}

namespace
{
template <class M>
Quaternionf MatrixToQuaternionImpl(const M& m)
{
    float q[4];  // x, y, z, w
    // For a rotation matrix the trace is 4w² - 1, so a positive trace means |w| is above 0.5 and
    // dividing by s, which is 2w, loses little precision.
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        q[3] = s * 0.5f;
        const float f = 0.5f / s;
        q[0] = f * (m.Get(2, 1) - m.Get(1, 2));
        q[1] = f * (m.Get(0, 2) - m.Get(2, 0));
        q[2] = f * (m.Get(1, 0) - m.Get(0, 1));
    }
    else
    {
        // With w small, the largest diagonal element marks the largest of x, y and z, which is
        // then at least 0.5. A half turn about x has diagonal 1, -1, -1: i is 0, s is 2 and q[0]
        // becomes 1.
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // j and k follow i cyclically; that order fixes the sign of the difference used for q[3].
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        const float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        const float f = 0.5f / s;
        q[3] = f * (m.Get(k, j) - m.Get(j, k));
        q[j] = f * (m.Get(j, i) + m.Get(i, j));
        q[k] = f * (m.Get(k, i) + m.Get(i, k));
    }
    // Takes out the length error left by a matrix that is not exactly orthonormal.
    return Normalize(Quaternionf(q[0], q[1], q[2], q[3]));
}
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    return MatrixToQuaternionImpl(m);
}

Quaternionf MatrixToQuaternion(const Matrix4x4f& m)
{
    return MatrixToQuaternionImpl(m);
}

bool LookRotation(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    out = MatrixToQuaternion(m);
    return true;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    // Written as negated comparisons so that a NaN length also returns the identity.
    if (!(fromLength >= 1e-5f) || !(toLength >= 1e-5f))
        return Quaternionf::identity();
    Matrix3x3f m;
    FromToRotationMatrix(from / fromLength, to / toLength, m);
    return MatrixToQuaternion(m);
}

// The axis must have unit length, because nothing is normalized here and a longer axis would give
// a quaternion that is no pure rotation.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& inB, float t)
{
    Quaternionf b = inB;
    float d = Dot(a, b);
    // q and -q are the same rotation, so flipping b makes the blend take the shorter way round. It
    // also leaves d non-negative for the acos below.
    if (d < 0.0f)
    {
        b = -b;
        d = -d;
    }
    // Closer than this, sqrt(1 - d * d) heads for zero, so a normalized straight blend takes over;
    // it also catches a d that rounding has pushed above 1. t is not clamped in either branch.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float sinA = std::sin((1.0f - t) * angle);
        const float sinB = std::sin(t * angle);
        // sin(acos d) without a third sine.
        const float inv = 1.0f / std::sqrt(1.0f - d * d);
        return Quaternionf((a.x * sinA + b.x * sinB) * inv, (a.y * sinA + b.y * sinB) * inv,
                           (a.z * sinA + b.z * sinB) * inv, (a.w * sinA + b.w * sinB) * inv);
    }
    const Quaternionf blend(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
    return Normalize(blend);
}

// Direction and length are blended separately: the direction turns at a constant rate and the
// length changes linearly. From (2, 0, 0) to (0, 4, 0) at t = 0.5 the turn is 45 degrees and the
// length is 3.
Vector3f SlerpVector(const Vector3f& a, const Vector3f& b, float t)
{
    const float lengthA = Magnitude(a);
    const float lengthB = Magnitude(b);
    if (lengthA < 1e-5f || lengthB < 1e-5f)
        return a * (1.0f - t) + b * t;
    const Vector3f dirA = a / lengthA;
    const Vector3f dirB = b / lengthB;
    const float cosine = Dot(dirA, dirB);
    // Nearly parallel directions give a cross product too short to serve as an axis, so a straight
    // blend is used.
    if (cosine > 0.99999f)
        return a * (1.0f - t) + b * t;

    Matrix3x3f turn;
    // Opposite directions have no unique plane to turn in, so any perpendicular serves as the axis
    // of the half turn.
    if (cosine < -0.99999f)
        turn.SetAxisAngle(OrthoNormalVectorFast(dirA), t * 3.1415927f);
    else
        turn.SetAxisAngle(Normalize(Cross(dirA, dirB)), std::acos(cosine) * t);
    return turn.MultiplyVector3(dirA) * ((1.0f - t) * lengthA + t * lengthB);
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // Expects a unit vector. The test picks the pair of components whose squares sum to at least
    // about 0.5, so the root is never near zero. (0, 0, 1) gives (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f& normal, Vector3f& tangent)
{
    const float normalLength = Magnitude(normal);
    if (normalLength > 1e-5f)
        normal /= normalLength;
    else
        normal = Vector3f::xAxis;

    // Needs the normal at unit length, so the step above must come first. Normal (0, 0, 2) and
    // tangent (1, 0, 1) become (0, 0, 1) and (1, 0, 0).
    tangent -= normal * Dot(normal, tangent);
    const float tangentLength = Magnitude(tangent);
    // A tangent along the normal has nothing left after the projection, so any perpendicular is
    // taken.
    if (tangentLength < 1e-5f)
        tangent = OrthoNormalVectorFast(normal);
    else
        tangent /= tangentLength;
}

Vector3f NormalizeRobust(const Vector3f& v, float& outInverseLength)
{
    float c[3] = {v.x, v.y, v.z};
    for (float& f : c)
    {
        // Tiny components count as exactly zero, even beside large ones. If all three are tiny,
        // the result is the y axis with an inverse length of 0.
        if (std::fabs(f) <= 1e-5f)
            f = 0.0f;
    }
    if (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f)
    {
        outInverseLength = 0.0f;
        return Vector3f::yAxis;
    }
    int m = 0;
    if (std::fabs(c[1]) > std::fabs(c[m]))
        m = 1;
    if (std::fabs(c[2]) > std::fabs(c[m]))
        m = 2;
    // Dividing by the largest component keeps the ratios within [-1, 1], so their squares cannot
    // overflow. For (0, 3e30, 4e30) the ratios are 0 and 0.75, s is 0.8, and the result is (0,
    // 0.6, 0.8) with inverse length 2e-31.
    const float absM = std::fabs(c[m]);
    const int i1 = (m + 1) % 3, i2 = (m + 2) % 3;
    const float a = c[i1] / absM;
    const float b = c[i2] / absM;
    const float s = static_cast<float>(1.0 / std::sqrt(1.0 + static_cast<double>(a) * a + static_cast<double>(b) * b));
    Vector3f out;
    out[m] = c[m] > 0.0f ? s : -s;
    out[i1] = a * s;
    out[i2] = b * s;
    outInverseLength = s / absM;
    return out;
}
