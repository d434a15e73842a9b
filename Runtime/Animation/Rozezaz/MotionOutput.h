#pragma once
// The root motion of one evaluation: its time span, the velocities, the motion
// transforms and, for humanoids, the previous root and feet, a target and the
// feet speeds; and the conversions between a transform change and velocities.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/HumanTables.h"

namespace rozezaz
{
namespace animation
{
struct alignas(16) MotionOutput
{
    float m_DeltaTime = 0;
    math::float4 m_Velocity;
    math::float4 m_AngularVelocity;
    math::xform m_PrevMotionX;
    math::xform m_MotionX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    math::xform m_TargetX;
    float m_GravityWeight = 0;
    float m_LoopPositionXZWeight = 0;
    float m_FootMaxima[4] = {0, 0, 0, 0};
};

void MotionOutputReset(MotionOutput& out);
void MotionOutputClearSum(MotionOutput& out);
// `motion`: the graph evaluates generic root motion; `human`: the graph is humanoid
// (bit 0 of the mask: the previous root and the target, bits 53 and 54 the feet).
void MotionOutputCopy(MotionOutput& dst, const MotionOutput& src, bool motion, bool human, const human::HumanPoseMask& mask);
void MotionOutputAccumulate(MotionOutput& sum, const MotionOutput& src, bool motion, bool human, const human::HumanPoseMask& mask, float weight);
void MotionOutputNormalize(MotionOutput& sum, bool motion, bool human, const human::HumanPoseMask& mask, float weightSum);
void MotionOutputBlend(MotionOutput& dst, const MotionOutput& src, bool motion, bool human, const human::HumanPoseMask& mask, float weight);

math::float4 MotionOutputDeltaPosition(const MotionOutput& out);
math::float4 MotionOutputDeltaRotation(const MotionOutput& out);
math::xform MotionOutputDeltaX(const MotionOutput& out);
void MotionOutputSetVelocity(MotionOutput& out, const math::xform& x);
void MotionOutputSetAngularVelocity(MotionOutput& out, const math::float4& q);
void MotionOutputSetDeltaX(MotionOutput& out, const math::xform& x);
} // namespace animation
} // namespace rozezaz
