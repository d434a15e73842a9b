#pragma once
// A playable's normalised time as clip time, and the motion, root and goal
// transforms read from a muscle clip's channel curves or its start and stop values.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/ClipSampling.h"

namespace rozezaz
{
namespace animation
{
struct ClipMotionInput
{
    float m_NormalizedTime = 0;
    float m_PrevNormalizedTime = 0;
    int32_t m_TargetIndex = 0;
    float m_TargetNormalizedTime = 0;
    float m_Speed = 1;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

// `cycles` gets the integer part of t + offset (its sign kept) in every case.
float ComputeClipTime(bool loop, float& normalized, float& cycles, bool negative, float t, float start, float stop, float offset, float speed);

math::xform EvaluateMotionX(const ClipMuscleConstant& cmc, ClipSamplingCache& cache, float time);
math::xform EvaluateRootX(const ClipMuscleConstant& cmc, ClipSamplingCache& cache, float time);
math::xform EvaluateGoalX(const ClipMuscleConstant& cmc, ClipSamplingCache& cache, int32_t goal, float time);
math::xform MotionStartX(const ClipMuscleConstant& cmc);
math::xform MotionStopX(const ClipMuscleConstant& cmc);
math::xform RootStartX(const ClipMuscleConstant& cmc);
math::xform RootStopX(const ClipMuscleConstant& cmc);
bool ClipHasMotionCurves(const ClipMuscleConstant& cmc);
bool ClipHasRootCurves(const ClipMuscleConstant& cmc);
int32_t GetClipCurveCount(const ClipMuscleConstant& cmc);

// The humanoid channels of sampled clip values (one float a curve, `count` of them)
// gathered into a pose; look-at, goal weights and hints and the grab transforms stay.
void HumanPoseFromClipValues(const ClipMuscleConstant& cmc, const float* values, uint32_t count, human::HumanPose& pose);
void HumanPoseFromClipStartValues(const ClipMuscleConstant& cmc, human::HumanPose& pose);
} // namespace animation
} // namespace rozezaz
