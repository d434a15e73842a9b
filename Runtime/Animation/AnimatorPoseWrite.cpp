/*
 * Re-expresses global bone matrices in the root bone's space and stores them in transforms as
 * local values. Element 0 of the pose serves as the root; each bound bone has the root's placement
 * undone, then its axes split into a rotation and a per-axis scale. Shear has no place in that
 * split and is dropped.
 */
#include "Runtime/Animation/AnimatorPoseWrite.h"

#include <cmath>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
Vector3f PoseWriteCross(const Vector3f& a, const Vector3f& b) { return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
float PoseWriteDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3f PoseWriteScaled(const Vector3f& a, float s) { return Vector3f(a.x * s, a.y * s, a.z * s); }
Vector3f PoseWriteMinus(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }

// The inverse of the 3x3 matrix whose columns are the axes; identity when singular.
void PoseWriteInverse(const Vector3f (&c)[3], Vector3f (&rows)[3])
{
    // Rows of the inverse are the cross products of the columns over the determinant.
    const Vector3f r0 = PoseWriteCross(c[1], c[2]);
    // The cyclic order (1,2), (2,0), (0,1) gives each row its right sign.
    const Vector3f r1 = PoseWriteCross(c[2], c[0]);
    const Vector3f r2 = PoseWriteCross(c[0], c[1]);
    const float det = PoseWriteDot(c[0], r0);
    // Written as a negated >= so that a NaN determinant also takes the identity branch.
    if (!(std::fabs(det) >= 1e-30f))
    {
        rows[0] = Vector3f(1, 0, 0);
        rows[1] = Vector3f(0, 1, 0);
        rows[2] = Vector3f(0, 0, 1);
        return;
    }
    const float inv = 1.0f / det;
    rows[0] = PoseWriteScaled(r0, inv);
    rows[1] = PoseWriteScaled(r1, inv);
    rows[2] = PoseWriteScaled(r2, inv);
}

Vector3f PoseWriteApply(const Vector3f (&rows)[3], const Vector3f& v) { return Vector3f(PoseWriteDot(rows[0], v), PoseWriteDot(rows[1], v), PoseWriteDot(rows[2], v)); }
} // namespace

AnimatorLocalPose AnimatorBoneRelativeToRoot(const AnimatorBoneMatrix& root, const AnimatorBoneMatrix& bone)
{
    Vector3f inverse[3];
    PoseWriteInverse(root.axes, inverse);
    AnimatorLocalPose out;
    // The offset is taken before the inverse: with root axes of length 2 at (1,0,0), a bone at
    // (5,0,0) lands at (2,0,0).
    out.position = PoseWriteApply(inverse, PoseWriteMinus(bone.position, root.position));
    const Vector3f a0 = PoseWriteApply(inverse, bone.axes[0]);
    const Vector3f a1 = PoseWriteApply(inverse, bone.axes[1]);
    const Vector3f a2 = PoseWriteApply(inverse, bone.axes[2]);
    // These axes stay when the bone's own are degenerate, and the scale below is then measured
    // along them.
    Vector3f e0(1, 0, 0), e1(0, 1, 0), e2(0, 0, 1);
    const float l0 = std::sqrt(PoseWriteDot(a0, a0));
    if (l0 > 1e-30f)
    {
        const Vector3f n0 = PoseWriteScaled(a0, 1.0f / l0);
        // Removes the part of a1 along n0: a0 = (2,0,0) and a1 = (1,3,0) leave (0,3,0), so the
        // scale is 2 and 3 and the shear of 1 is lost.
        const Vector3f residue = PoseWriteMinus(a1, PoseWriteScaled(n0, PoseWriteDot(a1, n0)));
        const float l1 = std::sqrt(PoseWriteDot(residue, residue));
        if (l1 > 1e-30f)
        {
            e0 = n0;
            e1 = PoseWriteScaled(residue, 1.0f / l1);
            // The cross product keeps the basis right-handed, so a mirrored bone shows up as a
            // negative z scale instead of an invalid rotation.
            e2 = PoseWriteCross(e0, e1);
        }
    }
    Matrix3x3f m;
    m.SetColumn(0, e0);
    m.SetColumn(1, e1);
    m.SetColumn(2, e2);
    Quaternionf q = MatrixToQuaternion(m);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero or NaN length fails the test and gives no rotation.
    out.rotation = n > 0 ? Quaternionf(q.x / n, q.y / n, q.z / n, q.w / n) : Quaternionf(0, 0, 0, 1);
    out.scale = Vector3f(l0, PoseWriteDot(a1, e1), PoseWriteDot(a2, e2));
    return out;
}

void WriteGlobalPoseToTransforms(const std::vector<Transform*>& transforms, const std::vector<int32_t>& boneIndices,
                                 const std::vector<AnimatorBoneMatrix>& globalPose, bool perBoneScale)
{
    if (globalPose.empty())
        return;
    for (size_t k = 0; k < transforms.size() && k < boneIndices.size(); ++k)
    {
        Transform* t = transforms[k];
        const int32_t b = boneIndices[k];
        // An index outside the pose, such as -1, leaves its transform untouched.
        if (!t || b < 0 || static_cast<size_t>(b) >= globalPose.size())
            continue;
        const AnimatorLocalPose local = AnimatorBoneRelativeToRoot(globalPose[0], globalPose[static_cast<size_t>(b)]);
        t->SetLocalPosition(local.position);
        t->SetLocalRotation(local.rotation);
        if (perBoneScale)
            t->SetLocalScale(local.scale);
    }
}
