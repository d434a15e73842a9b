#pragma once
// Writing a global skeleton pose into transforms that are children of the
// skeleton's root: each bone expressed in the root's space, its axes made
// orthonormal by Gram-Schmidt (first axis, second residue, their cross product).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Transform;

// A bone's global transform: three axis vectors (scaled, possibly sheared) and a position.
struct AnimatorBoneMatrix
{
    Vector3f axes[3];
    Vector3f position;
};

struct AnimatorLocalPose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// The bone relative to the root: an inverse-free root (|det| < 1e-30) counts as the
// identity, and degenerate axes (first axis or second residue no longer than 1e-30) as
// the identity axes. Scale is the first axis' length and the second and third axes'
// components along their orthonormal axes.
AnimatorLocalPose AnimatorBoneRelativeToRoot(const AnimatorBoneMatrix& root, const AnimatorBoneMatrix& bone);

// For each bound transform k (null: passed over) with skeleton index boneIndices[k]:
// its local position and rotation, and its scale when perBoneScale is set.
void WriteGlobalPoseToTransforms(const std::vector<Transform*>& transforms, const std::vector<int32_t>& boneIndices,
                                 const std::vector<AnimatorBoneMatrix>& globalPose, bool perBoneScale);
