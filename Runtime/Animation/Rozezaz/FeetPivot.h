#pragma once
// The feet pivot of a humanoid's root motion: the body turns and moves about the
// foot that moves less, so a blend of walks whose feet disagree does not slide.
#include "Runtime/Animation/Rozezaz/Math.h"

namespace rozezaz
{
namespace animation
{
// Carried from one update to the next; `m_FirstEval` is set when the animator (re)starts.
struct FeetPivotMemory
{
    math::float4 m_Pivot = math::float4(0, 0, 0, 0);
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
};

// One update's blended humanoid motion: its delta (in the human scale), its time span,
// the previous feet (in the previous motion frame), this update's foot goals and the
// loop position weight.
struct FeetPivotInput
{
    math::xform delta;
    float deltaTime = 0;
    math::float3 prevLeft, prevRight;
    math::float3 goalLeft, goalRight;
    float loopPositionXZWeight = 0;
    float pivotScale = 1.0f;
};

// Returns the delta with the pivot correction added to its translation (none on the first
// update) and stores the new pivot. Clears `m_FirstEval`.
math::xform ComputeFeetPivot(const FeetPivotInput& in, FeetPivotMemory& memory);

// A foot goal's move from where that foot was last update, held to the body's speed plus the
// clip's own speed for that foot: a foot the clip moves slower than 0.1 m/s (10 degrees a
// second) stays put, and a goal that jumps (a state switched without a fade) is followed at that
// speed. The root's move and turn are this update's (the turn as an angle, radians); the foot
// speeds in m/s and radians a second. Returns where the foot goes; without time it stays.
struct FootSpeedLimit
{
    float rootMove = 0, rootTurn = 0;
    float footSpeed = 0, footTurnSpeed = 0;
    float deltaTime = 0;
};
math::xform StabilizeFootGoal(const math::xform& last, const math::xform& goal, const FootSpeedLimit& limit);

// A rotation as the vector of its three half-angle tangents' angles (2 atan(q.xyz / w)), and back.
math::float3 FootAngleVector(const math::float4& q);
math::float4 FootAngleQuaternion(const math::float3& angles);
} // namespace animation
} // namespace rozezaz
