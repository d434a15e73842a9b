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
struct ClipDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};

AnimationClip* NewClip(const char* name)
{
    AnimationClip* c = CreateObjectFromCode<AnimationClip>();
    c->SetName(name);
    return c;
}

Vector3Curve Linear3(const char* path, float t0, Vector3f v0, float t1, Vector3f v1)
{
    Vector3Curve c;
    c.path = path;
    const Vector3f slope = (v1 - v0) / (t1 - t0);
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t0, v0, slope, slope));
    c.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(t1, v1, slope, slope));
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

    std::unique_ptr<AnimationClip, ClipDeleter> b(NewClip(""));
    ASSERT_TRUE(ReadObjectFromVector(*b, bytes));
    EXPECT_STREQ(b->GetName(), "Bob");
    EXPECT_TRUE(b->IsLegacy());
    EXPECT_EQ(b->GetSampleRate(), 30.0f);
    EXPECT_EQ(b->GetWrapMode(), 2);
    ASSERT_EQ(b->GetPositionCurves().size(), 1u);
    EXPECT_EQ(b->GetPositionCurves()[0].path, "Child");
    const Vector3f mid = b->GetPositionCurves()[0].curve.EvaluateClamp(0.5f);
    EXPECT_NEAR(mid.x, 1.0f, 1e-6f);
    EXPECT_NEAR(mid.y, 0.5f, 1e-6f);
    ASSERT_EQ(b->GetFloatCurves().size(), 1u);
    EXPECT_EQ(b->GetFloatCurves()[0].attribute, "material._Color.r");
    EXPECT_EQ(b->GetFloatCurves()[0].classID, 23);
    ASSERT_EQ(b->GetEvents().size(), 1u);
    EXPECT_EQ(b->GetEvents()[0].functionName, "OnBeat");
    EXPECT_EQ(b->GetLength(), 2.0f);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*b, again);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

// Keys arrive from a stored file: unsorted or non-finite ones would be searched and
// evaluated wrongly, so a loaded clip drops that curve and says which.
TEST(AnimationClipAsset, ALoadedCurveWithUnsortedOrNonFiniteKeysIsDropped)
{
    InitializeAnimationModuleClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> a(NewClip("Broken"));
    Vector3Curve back = Linear3("Back", 1, Vector3f(0, 0, 0), 2, Vector3f(1, 0, 0));
    back.curve.m_Curve[1].time = 0.5f;
    Vector3Curve nan = Linear3("Nan", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0));
    nan.curve.m_Curve[0].value.y = std::nanf("");
    a->GetPositionCurves().push_back(back);
    a->GetPositionCurves().push_back(Linear3("Good", 0, Vector3f(0, 0, 0), 1, Vector3f(1, 0, 0)));
    a->GetPositionCurves().push_back(nan);
    a->GetEvents().push_back(Event(1.5f, "Late"));
    a->GetEvents().push_back(Event(0.5f, "Early"));
    a->GetEvents().push_back(Event(0.7f, ""));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);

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
