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
} // namespace animation
} // namespace rozezaz
