/*
 * Compares two human poses value by value and answers yes or no. The pose comparison goes through
 * the plain fields, both hands and each goal, and stops at the first difference. A field added to
 * one of these records needs a line here too, or a difference in it goes unseen.
 */
#pragma once
// Poses hold padding (a goal's weights before its 16-byte hint, the muscles before the
// translations), which no copy is bound to keep: compare their values, bit for bit.
#include <cstring>

#include "Runtime/Animation/Rozezaz/HumanPose.h"

namespace rozezaz_test
{
// T itself must have no padding, since memcmp looks at all its bytes. Zero and negative zero count
// as different, and NaNs with equal bits as the same.
template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline bool SameHand(const rozezaz::human::HandPose& a, const rozezaz::human::HandPose& b)
{
    return SameBits(a.m_GrabX, b.m_GrabX) && SameBits(a.m_DoFArray, b.m_DoFArray) && SameBits(a.m_Override, b.m_Override) &&
           SameBits(a.m_CloseOpen, b.m_CloseOpen) && SameBits(a.m_InOut, b.m_InOut) && SameBits(a.m_Grab, b.m_Grab);
}

inline bool SamePoseValues(const rozezaz::human::HumanPose& a, const rozezaz::human::HumanPose& b)
{
    if (!SameBits(a.m_RootX, b.m_RootX) || !SameBits(a.m_LookAtPosition, b.m_LookAtPosition) ||
        !SameBits(a.m_LookAtWeight, b.m_LookAtWeight) || !SameBits(a.m_DoFArray, b.m_DoFArray) ||
        !SameBits(a.m_TDoFArray, b.m_TDoFArray) || !SameHand(a.m_LeftHandPose, b.m_LeftHandPose) ||
        !SameHand(a.m_RightHandPose, b.m_RightHandPose))
        return false;
    // Goals are taken apart field by field because of the gap before the hint.
    for (int g = 0; g < rozezaz::human::kLastGoal; ++g)
    {
        const rozezaz::human::HumanGoal& x = a.m_GoalArray[g];
        const rozezaz::human::HumanGoal& y = b.m_GoalArray[g];
        if (!SameBits(x.m_X, y.m_X) || !SameBits(x.m_WeightT, y.m_WeightT) || !SameBits(x.m_WeightR, y.m_WeightR) ||
            !SameBits(x.m_HintT, y.m_HintT) || !SameBits(x.m_HintWeightT, y.m_HintWeightT))
            return false;
    }
    return true;
}
}
