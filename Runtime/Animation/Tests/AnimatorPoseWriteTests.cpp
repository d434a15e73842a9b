// Bones written relative to the skeleton root, against a transcription (Python,
// double precision) of the same steps on sheared, scaled matrices: the root's
// inverse, the bone in its space, Gram-Schmidt of the axes and the scales.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorPoseWrite.h"

namespace
{
struct PoseWriteCase
{
    AnimatorBoneMatrix root;
    AnimatorBoneMatrix bone;
    Vector3f position;
    Vector3f axes[3];
    Vector3f scale;
};

Vector3f PoseWriteRotate(const Quaternionf& q, const Vector3f& v)
{
    // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t(2 * (u.y * v.z - u.z * v.y), 2 * (u.z * v.x - u.x * v.z), 2 * (u.x * v.y - u.y * v.x));
    return Vector3f(v.x + q.w * t.x + (u.y * t.z - u.z * t.y), v.y + q.w * t.y + (u.z * t.x - u.x * t.z), v.z + q.w * t.z + (u.x * t.y - u.y * t.x));
}

void ExpectNearVector(const Vector3f& got, const Vector3f& want, const char* what, int index)
{
    EXPECT_NEAR(got.x, want.x, 2e-5f) << what << " " << index;
    EXPECT_NEAR(got.y, want.y, 2e-5f) << what << " " << index;
    EXPECT_NEAR(got.z, want.z, 2e-5f) << what << " " << index;
}
} // namespace

TEST(AnimatorPoseWrite, BonesRelativeToTheRootMatchTheReferenceGramSchmidt)
{
    const PoseWriteCase table[] = {
        {{{{2.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.0f, 0.3f, 1.5f}}, {1.0f, 2.0f, 3.0f}},
         {{{1.0f, 0.4f, 0.0f}, {0.2f, 1.0f, 0.1f}, {0.0f, 0.0f, 2.0f}}, {4.0f, -1.0f, 2.0f}},
         {2.2000000f, -2.8000000f, -0.6666667f},
         {{0.7071068f, 0.7071068f, 0.0f}, {-0.7046367f, 0.7046367f, 0.0835125f}, {0.0590523f, -0.0590523f, 0.9965067f}},
         {0.5656854f, 0.7982837f, 1.3582018f}},
        {{{{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.0f, 0.0f, 0.0f}},
         {{{1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}}, {1.0f, 1.0f, 1.0f}},
         {1.0f, -1.0f, 1.0f},
         {{0.7071068f, -0.7071068f, 0.0f}, {0.4082483f, 0.4082483f, 0.8164966f}, {-0.5773503f, -0.5773503f, 0.5773503f}},
         {1.4142136f, 1.2247449f, 1.1547005f}},
        {{{{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.5f}}, {-2.0f, 0.0f, 1.0f}},
         {{{0.0f, 0.0f, 3.0f}, {1.0f, 0.5f, 0.0f}, {0.0f, 2.0f, 0.2f}}, {0.0f, 3.0f, -1.0f}},
         {2.0f, 1.5f, -4.0f},
         {{0.0f, 0.0f, 1.0f}, {0.9701425f, 0.2425356f, 0.0f}, {-0.2425356f, 0.9701425f, 0.0f}},
         {6.0f, 1.0307764f, 0.9701425f}},
    };
    int index = 0;
    for (const PoseWriteCase& c : table)
    {
        const AnimatorLocalPose local = AnimatorBoneRelativeToRoot(c.root, c.bone);
        ExpectNearVector(local.position, c.position, "position", index);
        ExpectNearVector(local.scale, c.scale, "scale", index);
        const Vector3f basis[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        for (int a = 0; a < 3; ++a)
            ExpectNearVector(PoseWriteRotate(local.rotation, basis[a]), c.axes[a], "axis", index * 3 + a);
        ++index;
    }
    // A singular root counts as the identity; degenerate bone axes give the identity rotation.
    AnimatorBoneMatrix flat{{Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 1)}, Vector3f(1, 1, 1)};
    AnimatorBoneMatrix bone{{Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}, Vector3f(3, 1, 1)};
    const AnimatorLocalPose degenerate = AnimatorBoneRelativeToRoot(flat, bone);
    ExpectNearVector(degenerate.position, Vector3f(2, 0, 0), "singular root position", 0);
    EXPECT_NEAR(degenerate.rotation.w, 1.0f, 1e-6f);
}
