#pragma once
// The root motion of a generic (non-humanoid) clip between two samples: its
// motion or root channels, shaped by the clip's loop and offset settings, as a
// transform change across loop cycles and the velocities of one evaluation.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/ClipTime.h"
#include "Runtime/Animation/Rozezaz/MotionOutput.h"

namespace rozezaz
{
namespace animation
{
void EvaluateGenericRootMotion(const ClipMuscleConstant& cmc, const ClipMotionInput& input, MotionOutput& out, ClipSamplingCache& cache);
math::xform ComputeLoopDeltaX(const math::xform& cur, const math::xform& prev, const math::xform& start, const math::xform& stop, int32_t cycles);
math::xform XformPower(const math::xform& x, int32_t n);
// A rotation's turn about +Y alone.
math::float4 YawOnly(const math::float4& q);
} // namespace animation
} // namespace rozezaz
