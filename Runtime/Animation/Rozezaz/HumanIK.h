#pragma once
// After retargeting: the look-at of spine, chest, neck, head and eyes, the
// two-bone limb solver with stretch and hint, and the hand and foot rotations.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/HumanPose.h"

namespace rozezaz
{
namespace human
{
// `pose` holds the goals and look-at in the global pose's space (the retargeting's work pose).
void HumanSolveIK(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& globalPose,
                  skeleton::SkeletonPose& workPose);
math::float4 HumanLookAtRotation(const math::xform& pivot, const math::float3& origin, const math::float4& frame, const math::float3& axis,
                                 const math::float3& target, float weight);
// Node arguments. A limb with a zero-length segment, or one exactly straight, is left unsolved.
void HumanLimbStretch(const skeleton::Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const math::float3& target, float stretch,
                      skeleton::SkeletonPose& localPose, const skeleton::SkeletonPose& globalPose);
void HumanTwoBoneIK(const skeleton::Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const math::float3& target, float weight,
                    skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& globalPose);
void HumanLimbHint(const skeleton::Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const math::float3& hint, float weight,
                   skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& globalPose, float threshold);
void HumanSetEndRotation(const Human& human, const math::float4& rotation, int32_t goal, skeleton::SkeletonPose& localPose,
                         skeleton::SkeletonPose& globalPose, skeleton::SkeletonPose& workPose);
void HumanTransferEndTwist(const Human& human, skeleton::SkeletonPose& localPose, skeleton::SkeletonPose& workPose, int32_t middleBone,
                           int32_t endBone, int32_t iterations, float thresholdDegrees);
// (1 - w)^4 through the solver's polynomial logarithm and power: exactly 0 at w = 1.
float HumanIKBlendPower(float w);
} // namespace human
} // namespace rozezaz
