/*
 * Builds a small in-memory humanoid clip and checks the motion and pose that the clip evaluation
 * derives from it. HumanWalk owns the clip, and its Run method takes one step through the
 * evaluation: reset the output, evaluate the previous state, sample the curves at the current
 * time, then evaluate the clip. The same MotionOutput and sampling cache go through both
 * evaluation calls, so their order matters. The tests change flags on the clip or on the step's
 * input before Run and compare the results with values worked out from the walk's known speed and
 * turn.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Animation/Rozezaz/HumanClipMotion.h"
#include "Runtime/Animation/Tests/PoseCompare.h"

namespace
{
using namespace rozezaz::animation;
using rozezaz::human::HumanPose;
using rozezaz::math::float3;
using rozezaz::memory::ChainedAllocator;

// A 10 s humanoid clip without motion channels: the root walks 1 m/s along +z and turns
// 0.2 rad/s about +y (dense at 10 fps: RootT.z, RootQ.y, RootQ.w); the left foot goal
// sits 0.1 m below the root, the right one 0.2 m.
struct HumanWalk
{
    // The clip, its arrays and the cache are built from this allocator and held by raw pointers
    // that the fixture does not free, so they must not be used after the HumanWalk is gone.
    ChainedAllocator alloc{1 << 16};
    ClipMuscleConstant* cmc = nullptr;
    ClipSamplingCache* cache = nullptr;
    HumanWalk()
    {
        cmc = alloc.Construct<ClipMuscleConstant>(16);
        cmc->m_StopTime = 10;
        Clip* clip = alloc.Construct<Clip>(8);
        DenseClip& d = clip->m_DenseClip;
        // Both ends are stored: 101 frames make 100 intervals of 0.1 s, which is the 10 s of
        // m_StopTime.
        d.m_FrameCount = 101;
        d.m_CurveCount = 3;
        d.m_SampleRate = 10;
        float* s = alloc.ConstructArray<float>(303, 4);
        for (int f = 0; f < 101; ++f)
        {
            const float t = 0.1f * static_cast<float>(f);
            // Samples are interleaved by frame, so curve c of frame f is at 3 * f + c.
            s[3 * f] = t;
            // A quaternion holds half the angle, so a turn of 0.2 rad/s is stored as 0.1 * t. At t
            // = 5 s the root has turned 1 rad and the stored half angle is 0.5.
            s[3 * f + 1] = std::sin(0.1f * t);
            s[3 * f + 2] = std::cos(0.1f * t);
        }
        d.m_SampleArray = s;
        d.m_SampleArraySize = 303;
        // Constant curves are numbered after the three dense ones, so these two are curves 3 and 4
        // in the index array below.
        float* constants = alloc.ConstructArray<float>(2, 4);
        constants[0] = -0.1f;
        constants[1] = -0.2f;
        clip->m_ConstantClip.data = constants;
        clip->m_ConstantClip.m_DataCount = 2;
        cmc->m_Clip = clip;
        cmc->m_IndexArray[9] = 0;     // RootT.z
        cmc->m_IndexArray[11] = 1;    // RootQ.y
        cmc->m_IndexArray[13] = 2;    // RootQ.w
        cmc->m_IndexArray[15] = 3;    // LeftFootT.y
        cmc->m_IndexArray[22] = 4;    // RightFootT.y
        cache = CreateClipSamplingCache(*clip, 5, alloc);
    }
    MotionOutput Run(ClipMotionInput in, HumanPose& pose)
    {
        MotionOutput out;
        MotionOutputReset(out);
        EvaluateHumanPrevX(*cmc, in, out, *cache);
        float n = 0, c = 0;
        // The range 0 to 10 is written out here and must agree with m_StopTime. Normalized time
        // 0.06 samples the clip at 0.6 s.
        const float time = ComputeClipTime(cmc->m_LoopTime, n, c, in.m_NormalizedTime < 0, in.m_NormalizedTime, 0, 10, 0, in.m_Speed);
        float values[5];
        // Values are stored by curve number, the same numbers m_IndexArray holds. The 5 is three
        // dense plus two constant curves.
        for (uint32_t i = 0; i < 5; ++i)
            values[i] = SampleClipCurve(*cmc->m_Clip, time, *cache, i);
        EvaluateHumanClip(*cmc, in, values, 5, out, pose, *cache);
        return out;
    }
    // Moves from 0.5 s to 0.6 s of the 10 s clip, a step of 0.1 s at speed 1.
    static ClipMotionInput Step(float speed = 1)
    {
        ClipMotionInput in;
        in.m_PrevNormalizedTime = 0.05f;
        in.m_NormalizedTime = 0.06f;
        in.m_Speed = speed;
        return in;
    }
};

TEST(RozezazHumanClipMotion, VelocitiesOfAWalkingTurningRoot)
{
    HumanWalk w;
    HumanPose pose;
    const MotionOutput out = w.Run(HumanWalk::Step(), pose);
    EXPECT_NEAR(out.m_DeltaTime, 0.1f, 1e-6f);
    EXPECT_NEAR(out.m_Velocity.z, 1.0f, 0.01f);
    EXPECT_NEAR(out.m_Velocity.y, 0.0f, 1e-5f);
    EXPECT_NEAR(out.m_AngularVelocity.y, 0.2f, 5e-3f);   // the polynomial arc sine near 0
    EXPECT_NEAR(out.m_AngularVelocity.x, 0.0f, 1e-6f);
    // The pose relative to the motion: no translation, no turn.
    EXPECT_NEAR(pose.m_RootX.t.z, 0.0f, 1e-5f);
    // The sampled root itself is turned by 0.12 rad at 0.6 s; a zero here shows that the turn went
    // into the motion and was not left in the pose.
    EXPECT_NEAR(pose.m_RootX.q.y, 0.0f, 1e-5f);
    EXPECT_EQ(out.m_LoopPositionXZWeight, 1.0f);
    EXPECT_NEAR(out.m_FootMaxima[0], 1.0f, 0.01f);   // the foot goes with the root
}

TEST(RozezazHumanClipMotion, FlagsSpeedAndMirror)
{
    {
        HumanWalk w;
        // The foot goals are at -0.1 and -0.2 and the root has no height curve, so the expected
        // height is -0.2 + 0.05 = -0.15.
        w.cmc->m_HeightFromFeet = true;
        w.cmc->m_KeepOriginalPositionY = false;
        w.cmc->m_Level = 0.05f;
        HumanPose pose;
        const MotionOutput out = w.Run(HumanWalk::Step(), pose);
        EXPECT_NEAR(out.m_MotionX.t.y, -0.2f + 0.05f, 1e-5f) << "the lower foot plus the level";
    }
    {
        HumanWalk w;
        w.cmc->m_LoopBlendPositionXZ = true;
        HumanPose pose;
        const MotionOutput out = w.Run(HumanWalk::Step(), pose);
        EXPECT_EQ(out.m_LoopPositionXZWeight, 0.0f);
        EXPECT_EQ(out.m_Velocity.x, 0.0f);
        EXPECT_EQ(out.m_Velocity.z, 0.0f);
    }
    {
        // The two normalized times still differ, but speed 0 makes the time step 0. The exact
        // zeros below would fail if a velocity were divided by that step.
        HumanWalk w;
        HumanPose pose;
        const MotionOutput out = w.Run(HumanWalk::Step(0.0f), pose);
        EXPECT_EQ(out.m_DeltaTime, 0.0f);
        EXPECT_EQ(out.m_Velocity.z, 0.0f);
        EXPECT_EQ(out.m_AngularVelocity.y, 0.0f);
        EXPECT_EQ(out.m_FootMaxima[0], 0.0f);
    }
    {
        HumanWalk plain, both;
        both.cmc->m_Mirror = true;
        ClipMotionInput in = HumanWalk::Step();
        HumanPose a, b;
        const MotionOutput x = plain.Run(in, a);
        // Set after the plain run, which must see the unmirrored input. The clip's flag and the
        // input's flag then cancel out.
        in.m_Mirror = true;
        const MotionOutput y = both.Run(in, b);
        EXPECT_EQ(x.m_Velocity.z, y.m_Velocity.z) << "mirrored twice is not mirrored";
        EXPECT_EQ(x.m_AngularVelocity.y, y.m_AngularVelocity.y);
        EXPECT_TRUE(rozezaz_test::SamePoseValues(a, b));
    }
    {
        HumanWalk w;
        ClipMotionInput in = HumanWalk::Step();
        in.m_Mirror = true;
        HumanPose pose;
        const MotionOutput out = w.Run(in, pose);
        EXPECT_NEAR(out.m_AngularVelocity.y, -0.2f, 5e-3f) << "the mirrored walk turns the other way";
    }
    {
        // A target at the stop comes from the stop values: the root there.
        HumanWalk w;
        ClipMotionInput in = HumanWalk::Step();
        // Normalized time 1 is the clip's end at 10 s. The check asks for a finite target
        // position, not a particular one.
        in.m_TargetNormalizedTime = 1.0f;
        in.m_TargetIndex = 1;
        HumanPose pose;
        const MotionOutput out = w.Run(in, pose);
        EXPECT_TRUE(std::isfinite(out.m_TargetX.t.z));
    }
}
} // namespace
