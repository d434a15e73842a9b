/*
 * Checks the animation name tables against zlib's crc32, which serves as an independent reference
 * for the hashes, and spot-checks the fixed human rig tables. The value name table is asked for
 * directly, even from two threads at once, while the muscle clip channels are set up by an
 * explicit init call before any lookup. Names, indices and hashes are tested in both directions,
 * so a moved or misspelt entry shows up.
 */
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Runtime/Animation/Rozezaz/HumanTables.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"

namespace
{
// Hashes the bytes of the text without its terminating zero, starting from zlib's usual initial
// value 0. Upper and lower case give different results.
uint32_t Zlib(const char* text)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))));
}

TEST(RozezazNames, ValueNameIDsAreTheCrcOfTheirNamesBuiltOnce)
{
    const rozezaz::ValueNameEntry* seen[2] = {nullptr, nullptr};
    // Either thread may be the first to ask, and both must get the same table. The joins come
    // before the reads of seen, so both writes are complete by then.
    std::thread a([&] { seen[0] = rozezaz::GetValueNameTable(); });
    std::thread b([&] { seen[1] = rozezaz::GetValueNameTable(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(rozezaz::ValueNameID(0), Zlib("T"));
    EXPECT_EQ(rozezaz::ValueNameID(rozezaz::kGravityWeightName), Zlib("GravityWeight"));
    EXPECT_STREQ(seen[0][rozezaz::kPositionXName].name, "PositionX");
    // The axes of a name follow each other as X, Y, Z, so code may step from the X entry by adding
    // 1 or 2.
    EXPECT_STREQ(seen[0][rozezaz::kScaleXName + 2].name, "ScaleZ");
    EXPECT_STREQ(seen[0][rozezaz::kDynamicCurveName].name, "DynamicCurve");
    for (int32_t i = 0; i < rozezaz::kValueNameCount; ++i)
        EXPECT_EQ(seen[0][i].id, Zlib(seen[0][i].name)) << seen[0][i].name;
}

TEST(RozezazNames, TheMuscleClipChannelsHashAsZlibAndAreFoundByHash)
{
    rozezaz::InitMuscleClipChannels();
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // The cases sit at the edges of the blocks: 28 channels run from 14 to 41, 52 from 42 to 93,
    // then 20 for each hand from 94 and 114, and 21 from 134 to 154. A channel added to one block
    // would shift every later one.
    const Case cases[] = {{"MotionT.x", 0},
                          {"RootQ.w", 13},
                          {"LeftFootT.x", 14},
                          {"RightHandQ.w", 41},
                          {"Spine Front-Back", 42},
                          {"Right Hand In-Out", 93},
                          {"LeftHand.Thumb.1 Stretched", 94},
                          {"LeftHand.Little.3 Stretched", 113},
                          {"RightHand.Thumb.1 Stretched", 114},
                          {"SpineTDOF.x", 134},
                          {"RightShoulderTDOF.z", 154}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(rozezaz::FindMuscleClipChannel(Zlib(c.name)), c.index) << c.name;
        EXPECT_STREQ(rozezaz::GetMuscleClipChannelName(c.index), c.name);
    }
    // Lookup goes by hash alone, so two names with one hash could not be told apart. A clash would
    // leave the set smaller than the channel count.
    std::set<uint32_t> hashes;
    for (int32_t i = 0; i < rozezaz::kMuscleClipChannelCount; ++i)
    {
        const char* name = rozezaz::GetMuscleClipChannelName(i);
        ASSERT_NE(name[0], 0) << i;
        hashes.insert(Zlib(name));
        EXPECT_EQ(rozezaz::FindMuscleClipChannel(Zlib(name)), i) << name;
    }
    EXPECT_EQ(hashes.size(), size_t(rozezaz::kMuscleClipChannelCount)) << "two channels share a hash";
    // An unknown name gives -1, and a known one in the wrong case counts as unknown.
    EXPECT_EQ(rozezaz::FindMuscleClipChannel(Zlib("motiont.x")), -1);
    EXPECT_EQ(rozezaz::FindMuscleClipChannel(Zlib("Tail Wag")), -1);
    // Built again, the same.
    rozezaz::InitMuscleClipChannels();
    EXPECT_EQ(rozezaz::FindMuscleClipChannel(Zlib("SpineTDOF.x")), 134);
}

TEST(RozezazNames, RigTables)
{
    using namespace rozezaz::human;
    // Valid indices run from 0 to 6, and either side of that gives -1. Seven bones with three axes
    // make up the 21 TDOF channels at the end of the clip channels.
    EXPECT_EQ(HumanTDoFBone(0), kSpine);
    EXPECT_EQ(HumanTDoFBone(6), kRightShoulder);
    EXPECT_EQ(HumanTDoFBone(7), -1);
    EXPECT_EQ(HumanTDoFBone(-1), -1);
    EXPECT_EQ(HumanTDoFParent(5), kChest);
    // Muscle 51 is clip channel 93 in the test above: the body muscles start at channel 42.
    EXPECT_STREQ(HumanMuscleName(51), "Right Hand In-Out");
    EXPECT_EQ(HumanBoneMuscle(kLeftUpperLeg, 0), 20);   // x: the twist
    // -1 means that no muscle turns the bone about that axis, so the result must be checked before
    // it is used as an index.
    EXPECT_EQ(HumanBoneMuscle(kLeftLowerLeg, 1), -1);
    EXPECT_EQ(HumanBoneMuscle(kJaw, 2), 16);
    EXPECT_EQ(HumanMuscleMirrorSign(1), -1);
    EXPECT_EQ(HumanMuscleMirrorSign(16), 1);
    EXPECT_EQ(HumanMuscleMirrorSign(30), 0);
    EXPECT_EQ(HumanGoalChain(2)[1], kLeftUpperArm);
    uint32_t bits;
    // The float is compared bit by bit, so not even a last-digit change passes. memcpy reads the
    // bits without breaking the aliasing rules.
    const float h = HumanGoalOrientationOffset(3).y;
    std::memcpy(&bits, &h, 4);
    EXPECT_EQ(bits, 0x3f3504f7u);

    // The mask has 66 bits, 0 to 65, and a test just past the end answers false.
    HumanPoseMask full = HumanPoseMaskFull();
    EXPECT_TRUE(full.Test(65));
    EXPECT_FALSE(full.Test(66));
    HumanPoseMask m;
    m.Set(0);
    m.Set(65);
    EXPECT_TRUE(m.Test(kMaskRootIndex));
    EXPECT_TRUE(m.Test(kMaskTDoFStartIndex + 6));
    // Bit 65 does not fit in one 64-bit word. A shift that wrapped round would set bit 1, which
    // this loop would catch.
    for (int32_t bit = 1; bit < 65; ++bit)
        EXPECT_FALSE(m.Test(bit)) << bit;
    EXPECT_EQ(HumanPoseMaskHasLeftFootGoal(m), 0);
    m.Set(kMaskGoalStartIndex);
    EXPECT_EQ(HumanPoseMaskHasLeftFootGoal(m), 1);
    EXPECT_EQ(HumanPoseMaskHasRightFootGoal(m), 0);
    EXPECT_STREQ(HandFingerName(4), "Little");
    EXPECT_STREQ(HandFingerDoFName(1), "Spread");
}
} // namespace
