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

// The clip's placement of its motion: a translation (level and kept positions) and a
// turn about +Y (orientation offset and kept orientation), measured against start.
struct MotionOffset
{
    math::float3 t;
    math::float4 q;
};
MotionOffset ComputeMotionOffset(const ClipMuscleConstant& cmc, const math::xform& start);
void ApplyMotionOffset(const MotionOffset& offset, math::xform& x);
// The loop blend flags: orientation and heights taken from start.
void ApplyLoopBlend(const ClipMuscleConstant& cmc, const math::xform& start, math::xform& x);
// The change's rotation as its tangent, tilt removed for root channels and the loop blend flags applied.
void FilterRootDelta(const ClipMuscleConstant& cmc, bool rootChannels, math::xform& d);
math::xform MulUnit(const math::xform& a, const math::xform& b);
math::xform InvUnit(const math::xform& a);
} // namespace animation
} // namespace rozezaz
