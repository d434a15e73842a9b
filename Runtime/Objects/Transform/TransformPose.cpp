// Local and world poses of a transform, read and written through its tree slot.
#include <cmath>

#include "Runtime/Objects/Transform/TransformTree.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <emmintrin.h>
#include <xmmintrin.h>
// Without SSE the macro stays undefined, which the preprocessor reads as 0 in the tests below, so
// the scalar branches are built instead.
#define ORVAN_TRANSFORM_SSE 1
#endif

namespace
{
// Reciprocal square root: hardware estimate plus two Newton-Raphson steps.
inline float RsqrtRefined(float x)
{
#if ORVAN_TRANSFORM_SSE
    // The hardware estimate holds only about 12 bits; each Newton-Raphson step below roughly
    // doubles the correct bits, so two bring it close to full float precision.
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
#else
    float r = 1.0f / std::sqrt(x);
#endif
    // An x of 0 turns the step into 0 times infinity, which is NaN. Callers therefore test the
    // squared length before they come here.
    r = r * (1.5f - 0.5f * x * r * r);
    r = r * (1.5f - 0.5f * x * r * r);
    return r;
}

// Reciprocal by the same scheme of estimate and two refinement steps. Here too x must not be 0, as
// the refinement would give NaN; SafeRcp keeps such values out.
inline float RcpRefined(float x)
{
#if ORVAN_TRANSFORM_SSE
    float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
#else
    float r = 1.0f / x;
#endif
    r = r * (2.0f - x * r);
    r = r * (2.0f - x * r);
    return r;
}

// Tests the sign bit, so negative zero gives -1 and the result is never 0. Mirror can then
// multiply by it without losing a component.
inline float Sigma(float v) { return std::signbit(v) ? -1.0f : 1.0f; }

// Negates the components of d whose scale is negative and ignores the size of the scale, so the
// length of d is kept. Applying it twice with the same s gives d back.
inline Vector3f Flip(const Vector3f& d, const Vector3f& s)
{
    return Vector3f(s.x < 0.0f ? -d.x : d.x, s.y < 0.0f ? -d.y : d.y, s.z < 0.0f ? -d.z : d.z);
}

// A scale axis that is practically 0 has no inverse. Using 1 lets the coordinate through
// unchanged: an offset of 3 on an axis of scale 0 stays 3 instead of becoming infinite or NaN.
inline float SafeRcp(float s) { return std::fabs(s) < 1e-9f ? 1.0f : RcpRefined(s); }

// Rotation times scale of one slot. Scaling the columns rather than the rows means the scale acts
// first, along the slot's own axes, and the rotation after it.
Matrix3x3f RS(const TransformTree& t, uint32_t s)
{
    Matrix3x3f m = transformmath::RotationMatrix(t.GetLocalRotation(s));
    Vector3f sc = t.GetLocalScale(s);
    for (int r = 0; r < 3; ++r)
    {
        m.Get(r, 0) *= sc.x;
        m.Get(r, 1) *= sc.y;
        m.Get(r, 2) *= sc.z;
    }
    return m;
}

Matrix3x3f Transposed(const Matrix3x3f& m)
{
    Matrix3x3f r = m;
    r.Transpose();
    return r;
}

// Ancestor slots of s from slot 0 down to (and including) the last one given.
template <class F>
void ForEachFromRootDownTo(const TransformTree& t, int32_t lastSlot, F&& f)
{
    // Parent links only lead upwards, so the slots are collected from the bottom and then visited
    // backwards. Chains of up to 64 slots need no allocation. A lastSlot of -1 collects nothing
    // and f is not called.
    int32_t stackSlots[64];
    dynamic_array<int32_t> heapSlots(kMemTempAlloc);
    int32_t count = 0;
    for (int32_t a = lastSlot; a != -1; a = t.parent[a])
    {
        if (count < 64)
            stackSlots[count] = a;
        else
        {
            // At the 65th slot the first 64 are copied over, so that the heap array holds the
            // whole chain in order and can replace the stack array. Later slots are only appended.
            if (heapSlots.empty())
                heapSlots.assign(stackSlots, stackSlots + 64);
            heapSlots.push_back(a);
        }
        ++count;
    }
    const int32_t* slots = heapSlots.empty() ? stackSlots : heapSlots.data();
    for (int32_t i = count - 1; i >= 0; --i)
        f(uint32_t(slots[i]));
}

// Takes a point from world space into the space of lastSlot by undoing each ancestor's position,
// then rotation, then scale, starting at the root. For one ancestor at (10, 0, 0) with scale 2 and
// no rotation, the point (14, 0, 0) becomes (4, 0, 0) and then (2, 0, 0). With lastSlot -1 the
// point comes back unchanged.
Vector3f InversePointOverChain(const TransformTree& t, int32_t lastSlot, Vector3f p)
{
    ForEachFromRootDownTo(t, lastSlot, [&](uint32_t a) {
        Vector3f s = t.GetLocalScale(a);
        // The conjugate is the inverse only of a unit quaternion, which is why the setters
        // normalize before they store.
        Vector3f local = transformmath::Rotate(Conjugate(t.GetLocalRotation(a)), p - t.GetLocalPosition(a));
        p = Vector3f(local.x * SafeRcp(s.x), local.y * SafeRcp(s.y), local.z * SafeRcp(s.z));
    });
    return p;
}

// Exact reverse of the loop in WorldRotation: that one mirrors and then multiplies by the
// ancestor's rotation, this one multiplies by the conjugate and then mirrors. Mirror undoes
// itself, so no separate inverse is needed.
Quaternionf LocalRotationOverChain(const TransformTree& t, int32_t lastSlot, Quaternionf q)
{
    ForEachFromRootDownTo(t, lastSlot, [&](uint32_t a) {
        q = transformmath::Mirror(transformmath::Multiply(Conjugate(t.GetLocalRotation(a)), q), t.GetLocalScale(a));
    });
    return q;
}

// Composes rotations from the slot up to the root. An ancestor's scale takes part only through its
// signs, so the result stays a pure rotation even where scales are uneven or negative.
Quaternionf WorldRotation(const TransformTree& t, uint32_t s)
{
    Quaternionf q = t.GetLocalRotation(s);
    for (int32_t a = t.parent[s]; a != -1; a = t.parent[a])
        q = transformmath::Multiply(t.GetLocalRotation(uint32_t(a)), transformmath::Mirror(q, t.GetLocalScale(uint32_t(a))));
    return q;
}

#if ORVAN_TRANSFORM_SSE
// a.yzx * b.zxy - a.zxy * b.yzx, lane 3 stays 0 when both lanes 3 are 0.
inline __m128 Cross4(__m128 a, __m128 b)
{
    __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    // This order of products leaves the result rotated as z, x, y, which the last shuffle puts
    // right. It saves one shuffle over the formula written out directly.
    __m128 c = _mm_sub_ps(_mm_mul_ps(a, bYZX), _mm_mul_ps(aYZX, b));
    return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 2, 1));
}
#endif

// Starts with the slot's own local position, which already lies in its father's space, so the loop
// begins at the father and the slot's own rotation and scale play no part. Both branches compute
// position + rotation * (scale * p) for each ancestor.
Vector3f WorldPosition(const TransformTree& t, uint32_t s)
{
    const TransformPose* poses = t.poses;
    const int32_t* parent = t.parent;
#if ORVAN_TRANSFORM_SSE
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 xyzMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // _mm_load_ps needs an address aligned to 16 bytes and reads four floats, so position,
    // rotation and scale in TransformPose must each keep that alignment and a fourth lane.
    __m128 p = _mm_load_ps(&poses[s].position.x);
    for (int32_t a = parent[s]; a != -1; a = parent[a])
    {
        const TransformPose& pose = poses[a];
        __m128 q = _mm_load_ps(&pose.rotation.x);
        // Clears w so that u is the vector part of the quaternion with a zero fourth lane, as
        // Cross4 expects.
        __m128 u = _mm_and_ps(q, xyzMask);
        __m128 w = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3));
        __m128 v = _mm_mul_ps(_mm_load_ps(&pose.scale.x), p);
        __m128 tt = _mm_mul_ps(two, Cross4(u, v));
        __m128 d = _mm_add_ps(_mm_mul_ps(w, tt), Cross4(u, tt));
        // The fourth lane of p may carry whatever the padding of the poses holds. It never reaches
        // x, y or z, and only those three are returned.
        p = _mm_add_ps(_mm_load_ps(&pose.position.x), _mm_add_ps(v, _mm_and_ps(d, xyzMask)));
    }
    alignas(16) float out[4];
    _mm_store_ps(out, p);
    return Vector3f(out[0], out[1], out[2]);
#else
    float px = poses[s].position.x, py = poses[s].position.y, pz = poses[s].position.z;
    for (int32_t a = parent[s]; a != -1; a = parent[a])
    {
        const TransformPose& pose = poses[a];
        float vx = pose.scale.x * px, vy = pose.scale.y * py, vz = pose.scale.z * pz;
        const TransformVec4& q = pose.rotation;
        float tx = 2.0f * (q.y * vz - q.z * vy);
        float ty = 2.0f * (q.z * vx - q.x * vz);
        float tz = 2.0f * (q.x * vy - q.y * vx);
        px = pose.position.x + vx + q.w * tx + (q.y * tz - q.z * ty);
        py = pose.position.y + vy + q.w * ty + (q.z * tx - q.x * tz);
        pz = pose.position.z + vz + q.w * tz + (q.x * ty - q.y * tx);
    }
    return Vector3f(px, py, pz);
#endif
}

// Full product of rotation and scale up to the root. Unlike WorldRotation it keeps the skew that
// arises when a rotated child sits under an unevenly scaled ancestor. Ancestors must be multiplied
// on the left.
Matrix3x3f WorldRS(const TransformTree& t, uint32_t s)
{
    Matrix3x3f m = RS(t, s);
    for (int32_t a = t.parent[s]; a != -1; a = t.parent[a])
        m = RS(t, uint32_t(a)) * m;
    return m;
}

// Exact comparison without a tolerance: the smallest change counts as one, and a NaN component
// always differs, even from itself.
bool Differs3(const Vector3f& a, const Vector3f& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
bool Differs4(const Quaternionf& a, const Quaternionf& b) { return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w; }
}

namespace transformmath
{
Quaternionf NormalizeQuaternion(const Quaternionf& q)
{
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated comparison so that a NaN length takes this branch too. Zero and
    // near-zero quaternions have no direction and become the identity.
    if (!(len2 > 1e-30f))
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // Exactly unit already: keep it bit for bit, so rewriting a stored rotation is no change.
    if (len2 == 1.0f)
        return q;
    float r = RsqrtRefined(len2);
    return Quaternionf(q.x * r, q.y * r, q.z * r, q.w * r);
}

// The three vectors are the images of the x, y and z axes under the rotation. The formula assumes
// a unit quaternion; any other length would bring scale into the matrix.
Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    return Matrix3x3f(Vector3f(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)),
                      Vector3f(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)),
                      Vector3f(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)));
}

// Gives the same result as RotationMatrix(q) times v without building the matrix, and likewise
// needs a unit q.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // v + (R(q) - I) v, with (R(q) - I) v = w t + u x t for t = 2 u x v.
    float tx = 2.0f * (q.y * v.z - q.z * v.y);
    float ty = 2.0f * (q.z * v.x - q.x * v.z);
    float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return Vector3f(v.x + q.w * tx + (q.y * tz - q.z * ty),
                    v.y + q.w * ty + (q.z * tx - q.x * tz),
                    v.z + q.w * tz + (q.x * ty - q.y * tx));
}

// Carries a rotation through the signs of a scale, as S * R * S with S made of +1 and -1. With
// scale (-1, 1, 1), x and w stay while y and z change sign, so a turn of 90 degrees about z
// becomes one of -90. Three negative axes cancel out and change nothing.
Quaternionf Mirror(const Quaternionf& q, const Vector3f& s)
{
    float sx = Sigma(s.x), sy = Sigma(s.y), sz = Sigma(s.z);
    return Quaternionf(q.x * sy * sz, q.y * sx * sz, q.z * sx * sy, q.w);
}

// Inverse by cofactors divided by the determinant. The cofactors of row 0 are worked out first
// because the determinant needs them as well; they then fill column 0 of the result, since the
// cofactor matrix is transposed.
Matrix3x3f InverseOrIdentity(const Matrix3x3f& m)
{
    auto e = [&](int r, int c) { return m.Get(r, c); };
    float c00 = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
    float c01 = e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2);
    float c02 = e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0);
    float det = e(0, 0) * c00 + e(0, 1) * c01 + e(0, 2) * c02;
    Matrix3x3f r;
    // The determinant is about the product of the three scales, so small scales get here quickly:
    // a uniform 1e-11 gives 1e-33 and is answered with the identity.
    if (std::fabs(det) < 1e-30f)
    {
        r.SetIdentity();
        return r;
    }
    float inv = 1.0f / det;
    r.Get(0, 0) = c00 * inv;
    r.Get(1, 0) = c01 * inv;
    r.Get(2, 0) = c02 * inv;
    r.Get(0, 1) = (e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2)) * inv;
    r.Get(1, 1) = (e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0)) * inv;
    r.Get(2, 1) = (e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1)) * inv;
    r.Get(0, 2) = (e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) * inv;
    r.Get(1, 2) = (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) * inv;
    r.Get(2, 2) = (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0)) * inv;
    return r;
}

}

// Brings the staging fields up to date with the slot. While a tree exists the setters write only
// to the slot, so the fields are stale until this runs. Without a tree they already are the pose.
void TransformNode::CopyPoseToStaging()
{
    if (!m_Tree)
        return;
    m_LocalPosition = m_Tree->GetLocalPosition(m_Slot);
    m_LocalRotation = m_Tree->GetLocalRotation(m_Slot);
    m_LocalScale = m_Tree->GetLocalScale(m_Slot);
}

// Stores the values as given, without normalizing the rotation and without telling anyone. While
// the node has a tree the getters go on reading the slot, so this has no visible effect on the
// pose.
void TransformNode::SetStagingPose(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
}

Vector3f TransformNode::GetLocalPosition() const { return m_Tree ? m_Tree->GetLocalPosition(m_Slot) : m_LocalPosition; }
Quaternionf TransformNode::GetLocalRotation() const { return m_Tree ? m_Tree->GetLocalRotation(m_Slot) : m_LocalRotation; }
Vector3f TransformNode::GetLocalScale() const { return m_Tree ? m_Tree->GetLocalScale(m_Slot) : m_LocalScale; }

// Without a tree the staging pose is returned as the world pose, and a father is not taken into
// account even if one is linked.
Vector3f TransformNode::GetPosition() const { return m_Tree ? WorldPosition(*m_Tree, m_Slot) : m_LocalPosition; }
Quaternionf TransformNode::GetRotation() const { return m_Tree ? WorldRotation(*m_Tree, m_Slot) : m_LocalRotation; }

void TransformNode::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = GetPosition();
    rotation = GetRotation();
}

Matrix3x3f TransformNode::GetWorldRotationAndScale() const
{
    if (!m_Tree)
    {
        Matrix3x3f m;
        m.SetIdentity();
        return m;
    }
    return WorldRS(*m_Tree, m_Slot);
}

// Removes the world rotation from the full world matrix, leaving what scale and skew remain in the
// transform's own axes. For a root this is just its local scale on the diagonal; off-diagonal
// entries appear only with skew.
Matrix3x3f TransformNode::GetWorldScaleMatrix() const
{
    if (!m_Tree)
    {
        Matrix3x3f m;
        m.SetIdentity();
        return m;
    }
    return Transposed(transformmath::RotationMatrix(WorldRotation(*m_Tree, m_Slot))) * WorldRS(*m_Tree, m_Slot);
}

// Keeps the diagonal and drops any skew. A child turned 90 degrees about z under a father of scale
// (2, 1, 1) reports (1, 2, 1), because its y axis lies along the father's x.
Vector3f TransformNode::GetLossyScale() const
{
    Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void TransformNode::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    out.SetIdentity();
    if (!m_Tree)
        return;
    const TransformTree& t = *m_Tree;
    Matrix3x3f c = RS(t, m_Slot);
    Vector3f p = t.GetLocalPosition(m_Slot);
    for (int32_t a = t.parent[m_Slot]; a != -1; a = t.parent[a])
    {
        Matrix3x3f A = RS(t, uint32_t(a));
        // The position goes through the ancestor's rotation and scale before the ancestor's
        // position is added. Carrying p and c together needs only one walk up the chain.
        p = t.GetLocalPosition(uint32_t(a)) + A.MultiplyVector3(p);
        c = A * c;
    }
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out.Get(row, col) = c.Get(row, col);
    out.SetPosition(p);
}

Matrix4x4f TransformNode::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

// Inverts the 3x3 part and moves the origin by the negated, inverted position. One flattened axis
// makes the whole 3x3 inverse the identity, whereas InverseTransformPoint replaces only that axis:
// with scale (0, 2, 2) it still halves y and z.
Matrix4x4f TransformNode::GetWorldToLocalMatrix() const
{
    Matrix4x4f l2w = GetLocalToWorldMatrix();
    Matrix3x3f L;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            L.Get(row, col) = l2w.Get(row, col);
    Matrix3x3f inv = transformmath::InverseOrIdentity(L);
    Vector3f t = inv.MultiplyVector3(l2w.GetPosition());
    Matrix4x4f out;
    out.SetIdentity();
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out.Get(row, col) = inv.Get(row, col);
    out.SetPosition(-t);
    return out;
}

// Only the matrix axes are free of scale. The position is the true world position and so still
// includes the scales of the ancestors.
Matrix4x4f TransformNode::GetLocalToWorldMatrixNoScale() const
{
    Matrix3x3f r = transformmath::RotationMatrix(GetRotation());
    Matrix4x4f out;
    out.SetIdentity();
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out.Get(row, col) = r.Get(row, col);
    out.SetPosition(GetPosition());
    return out;
}

Matrix4x4f TransformNode::GetWorldToLocalMatrixNoScale() const
{
    // For a pure rotation the transpose is the inverse, so this path needs no determinant and
    // cannot meet a singular matrix.
    Matrix3x3f rt = Transposed(transformmath::RotationMatrix(GetRotation()));
    Matrix4x4f out;
    out.SetIdentity();
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out.Get(row, col) = rt.Get(row, col);
    out.SetPosition(-rt.MultiplyVector3(GetPosition()));
    return out;
}

Vector3f TransformNode::TransformPoint(const Vector3f& p0) const
{
    Vector3f p = p0;
    if (!m_Tree)
        return p;
    const TransformTree& t = *m_Tree;
    // Begins at the node's own slot, not at its father, because the point is given in the node's
    // local space. Each step scales, rotates and then translates.
    for (int32_t a = int32_t(m_Slot); a != -1; a = t.parent[a])
        p = t.GetLocalPosition(uint32_t(a)) + transformmath::Rotate(t.GetLocalRotation(uint32_t(a)), Scale(t.GetLocalScale(uint32_t(a)), p));
    return p;
}

// Like TransformPoint but without the positions: a vector is turned and scaled, not moved.
Vector3f TransformNode::TransformVector(const Vector3f& v0) const
{
    Vector3f v = v0;
    if (!m_Tree)
        return v;
    const TransformTree& t = *m_Tree;
    for (int32_t a = int32_t(m_Slot); a != -1; a = t.parent[a])
        v = transformmath::Rotate(t.GetLocalRotation(uint32_t(a)), Scale(t.GetLocalScale(uint32_t(a)), v));
    return v;
}

// Uses only the signs of the scales, so the length of the direction survives while mirrored
// ancestors still reflect it.
Vector3f TransformNode::TransformDirection(const Vector3f& d0) const
{
    Vector3f d = d0;
    if (!m_Tree)
        return d;
    const TransformTree& t = *m_Tree;
    for (int32_t a = int32_t(m_Slot); a != -1; a = t.parent[a])
        d = transformmath::Rotate(t.GetLocalRotation(uint32_t(a)), Flip(d, t.GetLocalScale(uint32_t(a))));
    return d;
}

Vector3f TransformNode::InverseTransformPoint(const Vector3f& p) const
{
    return m_Tree ? InversePointOverChain(*m_Tree, int32_t(m_Slot), p) : p;
}

Vector3f TransformNode::InverseTransformDirection(const Vector3f& d0) const
{
    if (!m_Tree)
        return d0;
    Vector3f d = d0;
    const TransformTree& t = *m_Tree;
    // Undoes TransformDirection from the root downwards. Within each slot the order is reversed as
    // well: first the rotation is taken back, then the flip.
    ForEachFromRootDownTo(t, int32_t(m_Slot), [&](uint32_t a) {
        d = Flip(transformmath::Rotate(Conjugate(t.GetLocalRotation(a)), d), t.GetLocalScale(a));
    });
    return d;
}

int32_t TransformNode::GetWorldScaleClass() const
{
    return m_Tree ? CombineWorldScaleClass(*m_Tree, m_Slot) : ComputeScaleClass(m_LocalScale);
}

// Writers. Without a tree (not yet awakened) they fill the staging pose.
void TransformNode::SetLocalPosition(const Vector3f& p)
{
    if (!m_Tree)
    {
        m_LocalPosition = p;
        return;
    }
    // Writing the stored value again stops here, so an unchanged pose sends no notification.
    if (!Differs3(m_Tree->GetLocalPosition(m_Slot), p))
        return;
    // The slot is written before the dispatch, so whoever is told of the change reads the new
    // pose.
    m_Tree->SetLocalPositionRaw(m_Slot, p);
    DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedPosition);
}

void TransformNode::SetLocalRotation(const Quaternionf& q0)
{
    // Normalized before the comparison, as stored rotations are. A rotation and its negated
    // quaternion turn alike but still compare as different, so switching between them is
    // dispatched.
    Quaternionf q = transformmath::NormalizeQuaternion(q0);
    if (!m_Tree)
    {
        m_LocalRotation = q;
        return;
    }
    if (!Differs4(m_Tree->GetLocalRotation(m_Slot), q))
        return;
    m_Tree->SetLocalRotationRaw(m_Slot, q);
    DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedRotation);
}

void TransformNode::SetLocalScale(const Vector3f& v)
{
    if (!m_Tree)
    {
        m_LocalScale = v;
        return;
    }
    if (!Differs3(m_Tree->GetLocalScale(m_Slot), v))
        return;
    m_Tree->SetLocalScaleRaw(m_Slot, v);
    // The scale class is derived from the scale and must be stored before the dispatch, or
    // receivers could see the new scale with the old class.
    StoreScaleClass(*m_Tree, m_Slot);
    // Position and rotation are reported along with the scale, since a father's scale shifts the
    // world positions of its children and its signs mirror their rotations.
    DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedPositionRotationScale);
}

// Converts to local space and writes without any dispatch; the caller has to report the change.
// SetPosition does so by comparing the local position before and after.
void TransformNode::SetPositionSilently(const Vector3f& p)
{
    if (!m_Tree)
    {
        m_LocalPosition = p;
        return;
    }
    // The chain ends at the father because a local position is expressed in the father's space.
    // Slot 0 has no ancestors, so world and local are the same there.
    Vector3f local = m_Slot == 0 ? p : InversePointOverChain(*m_Tree, m_Tree->parent[m_Slot], p);
    m_Tree->SetLocalPositionRaw(m_Slot, local);
}

void TransformNode::SetRotationSilently(const Quaternionf& q)
{
    if (!m_Tree)
    {
        m_LocalRotation = transformmath::NormalizeQuaternion(q);
        return;
    }
    Quaternionf local = m_Slot == 0 ? q : LocalRotationOverChain(*m_Tree, m_Tree->parent[m_Slot], q);
    m_Tree->SetLocalRotationRaw(m_Slot, transformmath::NormalizeQuaternion(local));
}

void TransformNode::SetPositionAndRotationSilently(const Vector3f& p, const Quaternionf& q)
{
    SetPositionSilently(p);
    SetRotationSilently(q);
}

void TransformNode::SetPosition(const Vector3f& p)
{
    if (!m_Tree)
    {
        m_LocalPosition = p;
        return;
    }
    Vector3f old = m_Tree->GetLocalPosition(m_Slot);
    SetPositionSilently(p);
    // Compares local values, which are what is stored. Rounding on the way through the ancestors
    // can make a rewritten world position count as a change.
    if (Differs3(old, m_Tree->GetLocalPosition(m_Slot)))
        DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedPosition);
}

void TransformNode::SetRotation(const Quaternionf& q)
{
    if (!m_Tree)
    {
        m_LocalRotation = transformmath::NormalizeQuaternion(q);
        return;
    }
    Quaternionf old = m_Tree->GetLocalRotation(m_Slot);
    SetRotationSilently(q);
    if (Differs4(old, m_Tree->GetLocalRotation(m_Slot)))
        DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedRotation);
}

void TransformNode::SetPositionAndRotation(const Vector3f& p, const Quaternionf& q)
{
    if (!m_Tree)
    {
        SetPositionAndRotationSilently(p, q);
        return;
    }
    Vector3f oldP = m_Tree->GetLocalPosition(m_Slot);
    Quaternionf oldQ = m_Tree->GetLocalRotation(m_Slot);
    SetPositionAndRotationSilently(p, q);
    // One dispatch covers both parts and carries both bits, even if only one of them changed.
    if (Differs3(oldP, m_Tree->GetLocalPosition(m_Slot)) || Differs4(oldQ, m_Tree->GetLocalRotation(m_Slot)))
        DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedPosition | kTransformChangedRotation);
}

void TransformNode::SetLocalPositionRotationScale(const Vector3f& p, const Quaternionf& q0, const Vector3f& v)
{
    Quaternionf q = transformmath::NormalizeQuaternion(q0);
    if (!m_Tree)
    {
        SetStagingPose(p, q, v);
        return;
    }
    // Both flags must be worked out before the raw writes, after which the old values are gone.
    bool scaleChanged = Differs3(m_Tree->GetLocalScale(m_Slot), v);
    bool otherChanged = Differs3(m_Tree->GetLocalPosition(m_Slot), p) || Differs4(m_Tree->GetLocalRotation(m_Slot), q);
    m_Tree->SetLocalPositionRaw(m_Slot, p);
    m_Tree->SetLocalRotationRaw(m_Slot, q);
    m_Tree->SetLocalScaleRaw(m_Slot, v);
    if (scaleChanged)
    {
        StoreScaleClass(*m_Tree, m_Slot);
        DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedPositionRotationScale);
    }
    else if (otherChanged)
        DispatchTransformChange(*m_Tree, m_Slot, kTransformChangedPosition | kTransformChangedRotation);
}

void TransformNode::SetLocalEulerAngles(const Vector3f& degrees, int order)
{
    SetLocalRotation(transformmath::EulerToQuaternionPolynomial(degrees, order));
}

// Turns the node in place about an axis given in world space; its position is not touched. The
// axis may have any length. One that is too short, or an angle of 0, leaves r as the identity.
void TransformNode::RotateAround(const Vector3f& axis, float radians)
{
    float len2 = SqrMagnitude(axis);
    Vector3f v = len2 <= 1e-30f ? Vector3f::zero : axis * RsqrtRefined(len2) * radians;
    // v is the unit axis times the angle, so u is the size of the angle and a negative angle lives
    // on as a reversed axis.
    float u = Magnitude(v);
    Quaternionf r(0.0f, 0.0f, 0.0f, 1.0f);
    if (u != 0.0f)
    {
        float s, c;
        // A quaternion holds the half angle, here converted from radians to cycles. Half a turn, u
        // = pi, gives 0.25 cycles, hence sine 1, cosine 0 and r = (axis, 0).
        transformmath::SinCosCycles(u * 0.5f * 0.15915494f, s, c);
        Vector3f a = v / u * s;
        r = Quaternionf(a.x, a.y, a.z, c);
    }
    // Multiplying r on the left applies it after the current rotation, which is what makes the
    // axis a world axis.
    SetRotation(transformmath::Multiply(r, GetRotation()));
}

void TransformNode::SetLocalPositionDeferred(const Vector3f& p)
{
    if (!m_Tree)
    {
        m_LocalPosition = p;
        return;
    }
    if (!Differs3(m_Tree->GetLocalPosition(m_Slot), p))
        return;
    m_Tree->SetLocalPositionRaw(m_Slot, p);
    // The new pose can be read at once, but nothing is dispatched here. The bit is added to those
    // already pending, so several deferred writes to one slot build up, and the flag marks the
    // tree as having such slots.
    m_Tree->pending[m_Slot] |= kTransformChangedPosition;
    m_Tree->deferred = true;
}

void TransformNode::SetLocalRotationDeferred(const Quaternionf& q0)
{
    SetLocalRotationDeferredUnit(transformmath::NormalizeQuaternion(q0));
}

// Takes q as it is, so the caller must pass a unit quaternion; SetLocalRotationDeferred normalizes
// and then comes here.
void TransformNode::SetLocalRotationDeferredUnit(const Quaternionf& q)
{
    if (!m_Tree)
    {
        m_LocalRotation = q;
        return;
    }
    if (!Differs4(m_Tree->GetLocalRotation(m_Slot), q))
        return;
    m_Tree->SetLocalRotationRaw(m_Slot, q);
    m_Tree->pending[m_Slot] |= kTransformChangedRotation;
    m_Tree->deferred = true;
}

void TransformNode::SetLocalScaleDeferred(const Vector3f& v)
{
    if (!m_Tree)
    {
        m_LocalScale = v;
        return;
    }
    if (!Differs3(m_Tree->GetLocalScale(m_Slot), v))
        return;
    m_Tree->SetLocalScaleRaw(m_Slot, v);
    StoreScaleClass(*m_Tree, m_Slot);
    m_Tree->pending[m_Slot] |= kTransformChangedScale;
    m_Tree->deferred = true;
}

// Finds the local pose that gives the wanted world pose under the present father and returns
// whether anything changed. It does not dispatch, so the caller must act on the result. worldScale
// has the form GetWorldScaleMatrix returns.
bool TransformNode::SetWorldPoseAfterMove(const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale)
{
    if (!m_Tree)
        return false;
    TransformTree& t = *m_Tree;
    Vector3f oldP = t.GetLocalPosition(m_Slot);
    Quaternionf oldQ = t.GetLocalRotation(m_Slot);
    Vector3f oldS = t.GetLocalScale(m_Slot);
    Vector3f p;
    Quaternionf q;
    Vector3f s;
    if (m_Slot == 0)
    {
        p = position;
        q = transformmath::NormalizeQuaternion(rotation);
        // A root has no ancestor to divide out, so the diagonal is its local scale directly.
        s = Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
    }
    else
    {
        int32_t father = t.parent[m_Slot];
        p = InversePointOverChain(t, father, position);
        q = transformmath::NormalizeQuaternion(LocalRotationOverChain(t, father, rotation));
        Matrix3x3f fInv = transformmath::InverseOrIdentity(WorldRS(t, uint32_t(father)));
        // The wanted world matrix is rotation * worldScale, and it must equal father * local
        // rotation * local scale. Solving for the last factor gives this product, so q has to be
        // known first. Without rotations, a world scale of 6 under a father of scale 3 gives 2.
        Matrix3x3f m = Transposed(transformmath::RotationMatrix(q)) * fInv * transformmath::RotationMatrix(rotation) * worldScale;
        // A local scale has only three numbers, so skew left in m is dropped and the world shape
        // is then matched only approximately.
        s = Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
    }
    t.SetLocalPositionRaw(m_Slot, p);
    t.SetLocalRotationRaw(m_Slot, q);
    t.SetLocalScaleRaw(m_Slot, s);
    bool scaleChanged = Differs3(oldS, s);
    if (scaleChanged)
        StoreScaleClass(t, m_Slot);
    return scaleChanged || Differs3(oldP, p) || Differs4(oldQ, q);
}
