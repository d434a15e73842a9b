#pragma once
// The fixed humanoid vocabulary: bones, muscles, translation degrees of freedom,
// limb goals, the fingers, and the bit layout of the humanoid pose mask. Clips
// and avatars store these numbers, so they are never renumbered.
#include <cstdint>

#include "Runtime/Animation/Rozezaz/Human.h"

namespace rozezaz
{
namespace human
{
enum
{
    kLastDoF = 52,
    kLastTDoF = 7,
    kLastGoal = 4,
    kMaskBits = 66
};

const char* HumanBoneName(int32_t index);
const char* HumanMuscleName(int32_t index);
// The muscle that drives component c (0 x, 1 y, 2 z) of a bone, -1 for none.
int32_t HumanBoneMuscle(int32_t bone, int32_t component);
// +1 or -1 for the muscles mirrored by sign; 0 for those exchanged left with right.
int32_t HumanMuscleMirrorSign(int32_t muscle);
// The bone a translation degree of freedom moves and its reference parent; -1
// outside 0..6 (compared unsigned).
int32_t HumanTDoFBone(int32_t index);
int32_t HumanTDoFParent(int32_t index);
// Goal chains {end bone, top, middle, end}.
const int32_t* HumanGoalChain(int32_t goal);
math::float4 HumanGoalOrientationOffset(int32_t goal);

const char* HandFingerName(int32_t finger);
const char* HandPhalangeName(int32_t phalange);
const char* HandFingerDoFName(int32_t dof);

struct HumanPoseMask
{
    uint32_t words[3] = {0, 0, 0};
    bool Test(int32_t bit) const { return bit >= 0 && bit < kMaskBits && ((words[bit >> 5] >> (bit & 31)) & 1u) != 0; }
    void Set(int32_t bit)
    {
        if (bit >= 0 && bit < kMaskBits)
            words[bit >> 5] |= 1u << (bit & 31);
    }
    bool operator==(const HumanPoseMask& o) const { return words[0] == o.words[0] && words[1] == o.words[1] && words[2] == o.words[2]; }

    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(words[0], "word0");
        transfer.Transfer(words[1], "word1");
        transfer.Transfer(words[2], "word2");
    }
};
enum
{
    kMaskRootIndex = 0,
    kMaskDoFStartIndex = 1,
    kMaskGoalStartIndex = 53,
    kMaskLeftHand = 57,
    kMaskRightHand = 58,
    kMaskTDoFStartIndex = 59
};
HumanPoseMask HumanPoseMaskFull();
int32_t HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask);
int32_t HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask);
} // namespace human
} // namespace rozezaz
