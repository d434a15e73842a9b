#pragma once
// Muscle space: a humanoid node's local rotation as up to three muscle values,
// through its Axes record (frame, signs, limits, composition type). The
// polynomial functions are part of the behaviour: results follow them, not the
// exact functions.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/Skeleton.h"

namespace rozezaz
{
namespace math
{
float nearestInt(float x);
float sinPoly(float h);
float cosPoly(float h);
float atan2Poly(float y, float x);
float asinPoly(float d);
// The reciprocal square root: the processor's estimate and two Newton steps.
float rsqrtRefined(float x);
float4 normalizeRefined(const float4& q);
} // namespace math

namespace skeleton
{
void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& localPose, const math::float4& muscles, int32_t node);
math::float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& localPose, int32_t node);
// Turns rotation so that the bone's axis points where it points under reference.
void SkeletonAlignBoneAxis(const Skeleton& skeleton, const math::float4& reference, math::float4& rotation, int32_t node);

float MuscleToAngle(float muscle, float lo, float hi);
float AngleToMuscle(float angle, float lo, float hi);
} // namespace skeleton
} // namespace rozezaz
