#pragma once
// A humanoid clip as a pose and root motion: the motion transform (from the
// motion channels, or the body root turned about +Y only), the pose relative to
// it, the change across loop cycles, loop pose blending, mirroring, a target
// transform and the feet speeds.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/GenericRootMotion.h"

namespace rozezaz
{
namespace animation
{
// Before the clip's curves are sampled for the current time: the previous motion, root and feet.
void EvaluateHumanPrevX(const ClipMuscleConstant& cmc, const ClipMotionInput& input, MotionOutput& out, ClipSamplingCache& cache);
// After: `values` holds the clip's curves at the current time (`count` of them).
void EvaluateHumanClip(const ClipMuscleConstant& cmc, const ClipMotionInput& input, const float* values, uint32_t count, MotionOutput& out,
                       human::HumanPose& pose, ClipSamplingCache& cache);
} // namespace animation
} // namespace rozezaz
