/*
 * Checks that an animation clip survives being written to bytes and read back, that reading drops
 * or reorders bad data, and which events a stretch of time reaches. NewClip, Linear3 and Event
 * build the inputs; the first two tests pass a clip through WriteObjectToVector and
 * ReadObjectFromVector and inspect a second clip filled from the bytes. The event test sends a
 * table of ranges through Visited, which gathers event times by callback, then repeats one range
 * with FireAnimationEvents. Every test initialises the module's classes before it creates a clip.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Lets unique_ptr release a clip through DestroyObject instead of delete, also when a failed
// ASSERT returns from the test early.
struct ClipDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};

// The caller owns the returned clip; the tests hand it straight to a unique_ptr with ClipDeleter.
AnimationClip* NewClip(const char* name)
{
    AnimationClip* c = CreateObjectFromCode<AnimationClip>();
    c->SetName(name);
    return c;
}

// Both keys get the chord's slope on both sides, which makes the cubic between them a straight
// line. The times must differ, since their difference is the divisor.
Vector3Curve Linear3(const char* path, float t0, Vector3f v0, float t1, Vector3f v1)
{
    Vector3Curve c;
    c.path = path;
    const Vector3f slope = (v1 - v0) / (t1 - t0);
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t0, v0, slope, slope));
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t1, v1, slope, slope));
    // The keys went straight into the array, not through AddKey, so the cache is dropped by hand.
    c.curve.InvalidateCache();
    return c;
}

AnimationEvent Event(float time, const char* function)
{
    AnimationEvent e;
    e.time = time;
    e.functionName = function;
    return e;
}

TEST(AnimationClipAsset, RoundTripsCurvesEventsAndSettings)
{
    InitializeAnimationModuleClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> a(NewClip("Bob"));
    a->SetLegacy(true);
    a->SetSampleRate(30);
    a->SetWrapMode(2);
    a->GetPositionCurves().push_back(Linear3("Child", 0, Vector3f(0, 0, 0), 2, Vector3f(4, 2, 0)));
    FloatCurve f;
    f.path = "";
    f.attribute = "material._Color.r";
    f.classID = 23;
    f.curve.m_Curve.push_back(KeyframeTpl<float>(0, 1));
    f.curve.m_Curve.push_back(KeyframeTpl<float>(1, 0));
    a->GetFloatCurves().push_back(f);
    a->GetEvents().push_back(Event(0.5f, "OnBeat"));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);

    // The target starts without a name, so "Bob" can only come from the bytes.
    std::unique_ptr<AnimationClip, ClipDeleter> b(NewClip(""));
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    EXPECT_STREQ(b->GetName(), "Bob");
    EXPECT_TRUE(b->IsLegacy());
    EXPECT_EQ(b->GetSampleRate(), 30.0f);
    EXPECT_EQ(b->GetWrapMode(), 2);
    // Fatal on a wrong size, because the lines below index the first element.
    ASSERT_EQ(b->GetPositionCurves().size(), 1u);
    EXPECT_EQ(b->GetPositionCurves()[0].path, "Child");
    // Sampled between the keys to prove that the slopes survive too: (4, 2, 0) over 2 s is (2, 1,
    // 0) a second, so 0.5 s gives (1, 0.5, 0). Flat slopes would give x = 0.625.
    const Vector3f mid = b->GetPositionCurves()[0].curve.EvaluateClamp(0.5f);
    EXPECT_NEAR(mid.x, 1.0f, 1e-6f);
    EXPECT_NEAR(mid.y, 0.5f, 1e-6f);
    ASSERT_EQ(b->GetFloatCurves().size(), 1u);
    EXPECT_EQ(b->GetFloatCurves()[0].attribute, "material._Color.r");
    EXPECT_EQ(b->GetFloatCurves()[0].classID, 23);
    ASSERT_EQ(b->GetEvents().size(), 1u);
    EXPECT_EQ(b->GetEvents()[0].functionName, "OnBeat");
    // The position curve's last key at 2 s sets the length; the float curve ends at 1 s.
    EXPECT_EQ(b->GetLength(), 2.0f);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*b, again);
    // Sizes must match first, or memcmp could read past the shorter buffer.
    ASSERT_EQ(again.size(), bytes.size());
    // Equal bytes also cover what has no expectation of its own, such as the float curve's keys.
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
    // The length is kept until the clip is modified or read again.
    b->GetPositionCurves()[0].curve.AddKey(AnimationCurveVec3::Keyframe(4.0f, Vector3f(0, 0, 0)));
    b->ClipWasModified();
    EXPECT_EQ(b->GetLength(), 4.0f);
    // Reading into a filled clip must replace its curves: a leftover key at 4 s would keep the
    // length at 4.
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    EXPECT_EQ(b->GetLength(), 2.0f);
}

// Keys arrive from a stored file: unsorted or non-finite ones would be searched and
// evaluated wrongly, so a loaded clip drops that curve and says which.
TEST(AnimationClipAsset, ALoadedCurveWithUnsortedOrNonFiniteKeysIsDropped)
{
    InitializeAnimationModuleClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> a(NewClip("Broken"));
    Vector3Curve back = Linear3("Back", 1, Vector3f(0, 0, 0), 2, Vector3f(1, 0, 0));
    // Moved only after the slopes were computed from times 1 and 2; the key times now run 1, 0.5.
    back.curve.m_Curve[1].time = 0.5f;
    Vector3Curve nan = Linear3("Nan", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0));
    // The times stay in order here, so only the check for finite numbers can reject this curve.
    nan.curve.m_Curve[0].value.y = std::nanf("");
    a->GetPositionCurves().push_back(back);
    // Placed between the two broken curves, so that removing either must not take its neighbour
    // along.
    a->GetPositionCurves().push_back(Linear3("Good", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)));
    a->GetPositionCurves().push_back(nan);
    a->GetEvents().push_back(Event(1.5f, "Late"));
    a->GetEvents().push_back(Event(0.5f, "Early"));
    a->GetEvents().push_back(Event(0.7f, ""));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);

    // Starts after the write, so only messages from the read are compared.
    LogCapture log;
    std::unique_ptr<AnimationClip, ClipDeleter> b(NewClip(""));
    ReadObjectFromVector(*b, bytes);
    ASSERT_EQ(b->GetPositionCurves().size(), 1u);
    EXPECT_EQ(b->GetPositionCurves()[0].path, "Good");
    EXPECT_TRUE(log.ExpectMessages({"Animation clip 'Broken': the curve on 'Back' is not used: key times are not increasing.",
                                    "Animation clip 'Broken': the curve on 'Nan' is not used: a key time or value is not a finite number."}));
    // Events in time order; one without a function is never sent.
    ASSERT_EQ(b->GetEvents().size(), 2u);
    EXPECT_EQ(b->GetEvents()[0].functionName, "Early");
    EXPECT_EQ(b->GetEvents()[1].functionName, "Late");
}
} // namespace

namespace
{
// Event times visited over a range: the events' times shifted to the cycle each was reached in.
std::vector<float> Visited(const AnimationClip& clip, float from, float to, bool reverse, float duration, bool looping)
{
    // The callback is a plain function with a void pointer, so its lambda cannot capture; the clip
    // and the results travel in this struct.
    struct Context
    {
        const AnimationClip* clip;
        std::vector<float> times;
    } context{&clip, {}};
    clip.VisitEventsInRange(from, to, reverse, duration, looping,
                            [](void* c, uint32_t i) {
                                auto& ctx = *static_cast<Context*>(c);
                                // Records the event's time as stored in the clip, with no cycle
                                // offset, so an event reached in two cycles appears twice with the
                                // same value.
                                ctx.times.push_back(const_cast<AnimationClip*>(ctx.clip)->GetEvents()[i].time);
                                // Returning false ends the visit, here on the hundredth event.
                                return ctx.times.size() < 100;
                            },
                            &context);
    return context.times;
}

TEST(AnimationClipAsset, EventsFireOverARangeAtItsEdgesBothWaysAndAcrossLoops)
{
    InitializeAnimationModuleClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> clip(NewClip("Beats"));
    // Both times are exact in binary and are copied, not computed, so the results can be compared
    // with plain equality.
    clip->GetEvents() = {Event(0.25f, "A"), Event(0.75f, "B")};
    struct Case
    {
        float from, to;
        bool reverse;
        float duration;
        bool looping;
        std::vector<float> fired;
    };
    // For example, 0.5 to 2.3 with a 1 s loop passes 0.75, 1.25, 1.75 and 2.25, listed as 0.75,
    // 0.25, 0.75, 0.25. A falling range runs backward even without the reverse flag, while a
    // rising one with the flag yields nothing.
    const Case cases[] = {
        {0.5f, 2.3f, false, 1, true, {0.75f, 0.25f, 0.75f, 0.25f}},   // loops unwrapped
        {0.25f, 0.75f, false, 1, true, {0.75f}},                      // from excluded, to included
        {0.8f, 0.2f, true, 1, true, {0.75f, 0.25f}},                  // backward
        {0.75f, 0.25f, false, 1, false, {0.25f}},                     // backward: from excluded, to included
        {0.5f, 0.6f, true, 1, true, {}},                              // forward range, reverse flag
        {0.5f, 0.5f, false, 1, true, {}},                             // no range
        {0.5f, 2.3f, false, 1, false, {0.75f}},                       // not looping: one cycle
        {0.2f, -0.3f, true, 1, true, {0.75f}},                        // backward below 0: 0.75 as -0.25
        {100.5f, 101.3f, false, 1, true, {0.75f, 0.25f}},             // far along: the due cycles only
        {0.0f, 0.1f, false, 0, true, {0.25f, 0.75f}},                 // no length: each once a call
        {0.1f, 0.0f, true, 0, true, {0.75f, 0.25f}},
        {0.0f, NAN, false, 1, true, {}},
        {1e20f, 1.5e20f, false, 1, true, {}},                         // beyond float precision: ends
        {0.0f, 1e30f, false, 1, true, std::vector<float>(100, 0)},    // bounded; stopped by the visitor
    };
    for (const Case& c : cases)
    {
        const std::vector<float> got = Visited(*clip, c.from, c.to, c.reverse, c.duration, c.looping);
        // The huge range is recognised by its end; its listed times are not compared, only the
        // number of visits is bounded.
        if (c.to == 1e30f)
        {
            EXPECT_LE(got.size(), 128u);
            continue;
        }
        EXPECT_EQ(got, c.fired) << c.from << " to " << c.to << " reverse " << c.reverse << " duration " << c.duration;
    }
    // The clip's own duration and loop: without a muscle clip it is not looping and has no duration.
    std::vector<float> own;
    struct Own
    {
        std::vector<float>* out;
        AnimationClip* clip;
    } ctx{&own, clip.get()};
    clip->FireAnimationEvents(0.0f, 2.0f, false, [](void* c, uint32_t i) {
        auto& o = *static_cast<Own*>(c);
        o.out->push_back(o.clip->GetEvents()[i].time);
        // Never asks to stop, so the visit must end by itself.
        return true;
    }, &ctx);
    // A loop of 1 s would have fired each event twice between 0 and 2.
    EXPECT_EQ(own, (std::vector<float>{0.25f, 0.75f}));
}
} // namespace
