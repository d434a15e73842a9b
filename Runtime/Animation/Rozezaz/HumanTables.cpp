/*
 * Answers lookups on the humanoid's fixed numbering from constant tables, with no changing state,
 * so calls may come in any order. The tables depend on each other: a row number in the muscle
 * names is the value stored in the bone table and the one tested by the mirror function. An index
 * out of range gives an empty name, -1 or 0 in the lookups that check it, but the goal functions
 * fall back to a valid goal's data instead. Changing the order of a table therefore changes the
 * meaning of indices held elsewhere.
 */
#include "Runtime/Animation/Rozezaz/HumanTables.h"

#include <cstring>

namespace rozezaz
{
namespace human
{
namespace
{
// The position in this list is the muscle number, so entry 18 must stay the left upper leg's
// front-back muscle that kBoneMuscles refers to.
const char* const kMuscleNames[kLastDoF] = {
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right", "Chest Twist Left-Right",
    "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right",
    "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right",
    "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
    "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out",
    "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up",
    "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
    "Right Hand In-Out"};

// Per bone: the muscles of its z, y and x components, -1 for none.
const int32_t kBoneMuscles[kLastBone][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1}, {31, 32, -1}, {0, 1, 2},
    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1}, {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40},
    {48, -1, 49}, {41, 42, -1}, {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1}};

// Each row is {moved bone, reference parent}, and the row number is the translation index. Row 3
// moves the left upper leg relative to the hips.
const int32_t kTDoF[kLastTDoF][2] = {{kSpine, kHips}, {kChest, kSpine}, {kNeck, kChest}, {kLeftUpperLeg, kHips},
                                     {kRightUpperLeg, kHips}, {kLeftShoulder, kChest}, {kRightShoulder, kChest}};

// The end bone stands both first and last, so a caller can take it from element 0 or walk elements
// 1 to 3 from top to end.
const int32_t kGoalChains[kLastGoal][4] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                           {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                           {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                           {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand}};

const char* const kFingers[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanges[3] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerDoF[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// Copying the bytes reinterprets them as a float without breaking the aliasing rules, as a pointer
// cast would.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

const char* HumanBoneName(int32_t index) { return BoneName(index); }

const char* HumanMuscleName(int32_t index)
{
    return index >= 0 && index < kLastDoF ? kMuscleNames[index] : "";
}

int32_t HumanBoneMuscle(int32_t bone, int32_t component)
{
    if (bone < 0 || bone >= kLastBone || component < 0 || component > 2)
        return -1;
    // Rows are stored z, y, x while components count x, y, z, hence the reversal. For bone 1,
    // component 0 reads column 2 and gives muscle 20, the twist; component 2 reads column 0 and
    // gives 18.
    return kBoneMuscles[bone][2 - component];
}

int32_t HumanMuscleMirrorSign(int32_t muscle)
{
    // Muscles 18 to 51 belong to the paired limbs and swap sides instead of changing sign. An
    // invalid number also gives 0, so 0 does not show that a muscle exists.
    if (muscle < 0 || muscle >= kLastDoF || (muscle >= 18 && muscle <= 51))
        return 0;
    // Front-back, nodding, up-down and jaw closing look the same in a mirror and keep their sign.
    // The other muscles below 18 flip: spine left-right, number 1, gives -1.
    switch (muscle)
    {
        case 0:
        case 3:
        case 6:
        case 9:
        case 12:
        case 14:
        case 16:
            return 1;
        default:
            return -1;
    }
}

int32_t HumanTDoFBone(int32_t index)
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends:
    // -1 becomes 4294967295.
    return static_cast<uint32_t>(index) < kLastTDoF ? kTDoF[index][0] : -1;
}

int32_t HumanTDoFParent(int32_t index)
{
    return static_cast<uint32_t>(index) < kLastTDoF ? kTDoF[index][1] : -1;
}

const int32_t* HumanGoalChain(int32_t goal)
{
    // An invalid goal yields the left foot's chain, so the result is never null and always has
    // four elements.
    return kGoalChains[static_cast<uint32_t>(goal) < kLastGoal ? goal : 0];
}

math::float4 HumanGoalOrientationOffset(int32_t goal)
{
    // The bit pattern fixes the value exactly, with no rounding from a decimal literal.
    const float h = FromBits(0x3f3504f7u);
    switch (goal)
    {
        case 0:
        case 1:
            return math::float4(0.5f, -0.5f, 0.5f, 0.5f);
        case 2:
            return math::float4(h, 0, h, 0);
        // Takes the right hand, goal 3, and also every number outside 0 to 3.
        default:
            return math::float4(0, h, 0, h);
    }
}

const char* HandFingerName(int32_t finger) { return finger >= 0 && finger < 5 ? kFingers[finger] : ""; }
const char* HandPhalangeName(int32_t phalange) { return phalange >= 0 && phalange < 3 ? kPhalanges[phalange] : ""; }
const char* HandFingerDoFName(int32_t dof) { return dof >= 0 && dof < 4 ? kFingerDoF[dof] : ""; }

HumanPoseMask HumanPoseMaskFull()
{
    HumanPoseMask m;
    m.words[0] = 0xffffffffu;
    m.words[1] = 0xffffffffu;
    // Two full words cover bits 0 to 63, and 3 sets bits 64 and 65, the last of the 66. Higher
    // bits stay clear because equality compares whole words: a mask filled through Set must
    // compare equal to this one.
    m.words[2] = 3;
    return m;
}

// Goal 0 is the left foot, so this tests bit 53, which is bit 21 of word 1.
int32_t HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask) { return mask.Test(kMaskGoalStartIndex) ? 1 : 0; }
int32_t HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask) { return mask.Test(kMaskGoalStartIndex + 1) ? 1 : 0; }
} // namespace human
} // namespace rozezaz
