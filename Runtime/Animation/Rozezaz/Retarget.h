#pragma once
// A humanoid pose onto one avatar's human skeleton: the body transform that
// links the two, muscles folded from absent bones, muscles and translations
// applied, goal hints, and the twist handed from hands and feet down the limbs.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/HumanPose.h"

namespace rozezaz
{
namespace human
{
// The first bone the retargeting and the twist need that the human lacks, -1 when none.
int32_t HumanMissingRequiredBone(const Human& human);

math::float3 HumanBoneMassPoint(const Human& human, const skeleton::SkeletonPose& globalPose, int32_t bone);
math::float4 HumanGetBodyRotation(const Human& human, const skeleton::SkeletonPose& globalPose);
math::xform HumanGetBodyX(const Human& human, const skeleton::SkeletonPose& globalPose);
void HumanFoldMissingMuscles(const Human& human, HumanPose& pose);
void HumanApplyBoneMuscles(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& localPose, int32_t bone);
void HumanApplyMuscles(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& localPose);
void HumanApplyTDoF(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& globalPose);
// musclePose may be null; avatarX places the body. Requires the bones of HumanMissingRequiredBone.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* musclePose, const math::xform& avatarX, HumanPose& workPose,
                             skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& globalPose);
// The muscles a local pose gives each present bone (the inverse of applying them).
void HumanGetMuscles(const Human& human, const skeleton::SkeletonPose& localPose, HumanPose& pose);
math::float3 HumanGetGoalHint(const Human& human, const skeleton::SkeletonPose& globalPose, int32_t goal);
void HumanTwistBone(const Human& human, skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& workPose, int32_t topBone, int32_t childBone,
                    float factor);
void HumanTwistSolve(const Human& human, skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& workPose);
} // namespace human
} // namespace rozezaz
