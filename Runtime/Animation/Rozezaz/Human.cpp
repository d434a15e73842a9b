/*
 * Holds the per-bone tables and the lookups between bone numbers and names, and sets a new Human
 * to no mapped bones or colliders, with masses as shares of the whole.
 */
#include "Runtime/Animation/Rozezaz/Human.h"

#include <cstring>

namespace rozezaz
{
namespace human
{
namespace
{
const char* const kBoneNames[kLastBone] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
    "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw"};

// In Bones order, like the names. The entries sum to 82.5, so the hips' 12 becomes a share of
// about 0.145; eyes and jaw weigh nothing.
const float kRawMass[kLastBone] = {12, 10, 10, 4, 4, 0.8f, 0.8f, 2.5f, 24, 1, 4, 0.5f, 0.5f, 2, 2, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
} // namespace

const char* BoneName(int32_t bone)
{
    return bone >= 0 && bone < kLastBone ? kBoneNames[bone] : "";
}

// The match is exact, including case, and name must not be null.
int32_t BoneFromName(const char* name)
{
    for (int32_t b = 0; b < kLastBone; ++b)
        if (std::strcmp(kBoneNames[b], name) == 0)
            return b;
    return -1;
}

// Chest, neck, shoulders, toes, eyes and jaw are the optional ones.
bool BoneIsRequired(int32_t bone)
{
    switch (bone)
    {
        case kHips:
        case kLeftUpperLeg:
        case kRightUpperLeg:
        case kLeftLowerLeg:
        case kRightLowerLeg:
        case kLeftFoot:
        case kRightFoot:
        case kSpine:
        case kHead:
        case kLeftUpperArm:
        case kRightUpperArm:
        case kLeftLowerArm:
        case kRightLowerArm:
        case kLeftHand:
        case kRightHand:
            return true;
        default:
            return false;
    }
}

Human::Human()
{
    float sum = 0;
    for (float m : kRawMass)
        sum += m;
    for (int32_t b = 0; b < kLastBone; ++b)
    {
        // -1 marks a bone with no skeleton node.
        m_HumanBoneIndex[b] = -1;
        m_HumanBoneMass[b] = kRawMass[b] / sum;
        m_ColliderIndex[b] = -1;
    }
}
} // namespace human
} // namespace rozezaz
