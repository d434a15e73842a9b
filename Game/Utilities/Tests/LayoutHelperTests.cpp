// Rectangle layout and rotation helpers on real rectangle transforms: corners
// land where asked for any pivot, resizing keeps the pivot in place.
#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Time.h"
#include "Game/Tests/TestTypes.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "Game/Utilities/RectTransformUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Quaternion;
using OrvanEngine::Ref;
using OrvanEngine::RectTransform;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Runs the layout, rotation and coroutine helpers against live engine objects. For layout, Panel
// makes a rectangle, a helper moves or resizes it, and LowerLeft works out from the transform's
// own readings where the corner landed, so the expected place does not come from the helper being
// checked. The last two tests use plain game objects; in the final one a host component steps its
// coroutines as Frame() runs, after the shared frame time has been set.
struct LayoutWorld : GameWorld
{
    Ref<RectTransform> Panel(Vector2 pivot, Vector2 size)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
        Ref<RectTransform> rt = go->AddComponent(OrvanEngine::TypeOf<RectTransform>()).As<RectTransform>();
        // A fatal ASSERT needs a function returning void, so this one can only record the failure.
        EXPECT_TRUE(rt);
        rt->set_pivot(pivot);
        // The tests count on sizeDelta being the whole width and height: the upper-right corner is
        // taken as LowerLeft plus (200, 100).
        rt->set_sizeDelta(size);
        return rt;
    }
    // The lower-left corner in the parent's space: the local position plus the
    // rectangle's own corner relative to the pivot.
    static Vector2 LowerLeft(const Ref<RectTransform>& rt)
    {
        const Vector3 p = rt->get_localPosition();
        const OrvanEngine::Rect r = rt->get_rect();
        // The rectangle's own corner is minus pivot times size: pivot (0.25, 0.75) on 200 by 100
        // gives (-50, -75). Scale and rotation are left out, so this holds only for an unscaled,
        // unturned transform.
        return Vector2(p.x + r.x, p.y + r.y);
    }
};

TEST_F(LayoutWorld, CornersLandWhereAskedForAnyPivot)
{
    // The uneven pivot would reveal a helper that mixes up the axes; the symmetric ones could not.
    for (const Vector2 pivot : {Vector2(0, 0), Vector2(0.5f, 0.5f), Vector2(0.25f, 0.75f), Vector2(1, 1)})
    {
        Ref<RectTransform> rt = Panel(pivot, Vector2(200, 100));
        // A depth other than 0 shows whether the helpers keep z when they write x and y.
        rt->set_localPosition(Vector3(0, 0, 7));
        // For pivot (0.25, 0.75) the position has to become (10 + 50, 20 + 75) = (60, 95).
        RectTransformUtil::SetLeftBottom(rt, 10, 20);
        EXPECT_EQ(LowerLeft(rt), Vector2(10, 20)) << pivot.x << "," << pivot.y;
        EXPECT_EQ(rt->get_localPosition().z, 7.0f);
        RectTransformUtil::SetRightTop(rt, 300, 400);
        EXPECT_EQ(LowerLeft(rt) + Vector2(200, 100), Vector2(300, 400));
        RectTransformUtil::SetLeftTop(rt, 0, 100);
        EXPECT_EQ(LowerLeft(rt), Vector2(0, 0));
        RectTransformUtil::SetRightBottom(rt, 200, 0);
        EXPECT_EQ(LowerLeft(rt), Vector2(0, 0));
    }
    // The centre pivot by hand: lower-left at (10, 20) puts the pivot at (110, 70).
    Ref<RectTransform> centred = Panel(Vector2(0.5f, 0.5f), Vector2(200, 100));
    RectTransformUtil::SetLeftBottom(centred, 10, 20);
    EXPECT_EQ(centred->get_localPosition(), Vector3(110, 70, 0));
}

TEST_F(LayoutWorld, ResizingKeepsThePivotWhereItIs)
{
    Ref<RectTransform> centred = Panel(Vector2(0.5f, 0.5f), Vector2(200, 100));
    const Vector2 before = centred->get_anchoredPosition();
    const Vector2 lowBefore = LowerLeft(centred);
    RectTransformUtil::SetSize(centred, 300, 140);
    EXPECT_EQ(RectTransformUtil::GetSize(centred), Vector2(300, 140));
    EXPECT_EQ(centred->get_anchoredPosition(), before) << "the pivot's place in the parent";
    // 100 wider and 40 higher about a centred pivot moves the low corner by half of each.
    EXPECT_EQ(LowerLeft(centred), lowBefore - Vector2(50, 20)) << "grown equally on both sides";

    Ref<RectTransform> corner = Panel(Vector2(0, 0), Vector2(200, 100));
    const Vector2 lowCorner = LowerLeft(corner);
    RectTransformUtil::SetWidth(corner, 260);
    EXPECT_EQ(RectTransformUtil::GetWidth(corner), 260.0f);
    EXPECT_EQ(RectTransformUtil::GetHeight(corner), 100.0f);
    RectTransformUtil::SetHeight(corner, 130);
    EXPECT_EQ(LowerLeft(corner), lowCorner) << "only to the right and upwards";
    EXPECT_EQ(corner->get_anchoredPosition(), Vector2(0, 0));

    RectTransformUtil::SetPivotAndAnchors(corner, 0.25f, 0.5f);
    EXPECT_EQ(corner->get_pivot(), Vector2(0.25f, 0.5f));
    EXPECT_EQ(corner->get_anchorMin(), Vector2(0.25f, 0.5f));
    EXPECT_EQ(corner->get_anchorMax(), Vector2(0.25f, 0.5f));
    RectTransformUtil::SetOffsetMaxY(corner, 40);
    EXPECT_EQ(RectTransformUtil::GetOffsetMax(*corner).y, 40.0f);
    RectTransformUtil::SetOffsetMinY(corner, -10);
    EXPECT_EQ(RectTransformUtil::GetOffsetMin(*corner).y, -10.0f);
    // Both anchors are at one point, so the height is the distance between the offsets: 40 - (-10)
    // = 50. Setting the lower one must leave the upper one alone.
    EXPECT_EQ(RectTransformUtil::GetHeight(corner), 50.0f);

    corner->set_localScale(Vector3(2, 3, 4));
    RectTransformUtil::ResetScale(corner);
    EXPECT_EQ(corner->get_localScale(), Vector3(1, 1, 1));
    RectTransformUtil::SetLocalXY(corner, 5, 6);
    EXPECT_EQ(corner->get_localPosition().x, 5.0f);
    EXPECT_THROW(RectTransformUtil::SetSize(nullptr, 1, 1), OrvanEngine::NullReferenceException);
}

TEST_F(LayoutWorld, TurningTowardsAPoint)
{
    const Quaternion current = Quaternion::Euler(0, 30, 0);
    EXPECT_EQ(RotationUtil::TurnTowards(current, Vector3(0, 0, 0), Vector3(5, 0, 0), 0.0f), current);
    // With the target at the same place there is no direction to face, so the rotation comes back
    // unchanged even for a fraction of 0.7.
    EXPECT_EQ(RotationUtil::TurnTowards(current, Vector3(1, 2, 3), Vector3(1, 2, 3), 0.7f), current);
    // All the way: facing +x is a quarter turn about the up axis.
    const Quaternion facing = RotationUtil::TurnTowards(current, Vector3(0, 0, 0), Vector3(5, 0, 0), 1.0f);
    const Vector3 forward = facing * Vector3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
}

TEST_F(LayoutWorld, SwitchesWriteOnlyOnAChangeAndClearHandlesStopNothing)
{
    CoroutineHelper::Handle none;
    EXPECT_NO_THROW(CoroutineHelper::Stop(nullptr, none)) << "a clear field does not look at the host";
    EXPECT_FALSE(CoroutineHelper::IsRunning(none));

    Ref<OrvanEngine::GameObject> parent = OrvanEngine::New<OrvanEngine::GameObject>("Parent");
    Ref<OrvanEngine::GameObject> child = OrvanEngine::New<OrvanEngine::GameObject>("Child");
    child->get_transform()->SetParent(parent->get_transform());
    parent->SetActive(false);
    EXPECT_TRUE(child->get_activeSelf());
    // The inactive parent already makes the child inactive in effect. A helper comparing against
    // that state would see nothing to change and leave the child's own flag set.
    CoroutineHelper::SetActive(child, false);
    EXPECT_FALSE(child->get_activeSelf()) << "its own flag, not its effective activity";
    CoroutineHelper::SetActive(child, false);
    EXPECT_FALSE(child->get_activeSelf());
    EXPECT_THROW(CoroutineHelper::SetActive(nullptr, true), OrvanEngine::NullReferenceException);
}
// A quarter is exact in binary, so the remaining times below can be compared with equality.
float LayoutFrameDelta() { return 0.25f; }

TEST_F(LayoutWorld, AHandleStaysSetAfterItsRoutineEndsUntilStopped)
{
    TestDevice::UnscaledDeltaTime() = LayoutFrameDelta();
    if (OrvanEngine::Time::get_unscaledDeltaTime() != LayoutFrameDelta())
        GTEST_SKIP() << "the frame time call resolved the engine's binding before the test world's stand-in";
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Host");
    Ref<Listener> host = go->AddComponent(OrvanEngine::TypeOf<Listener>()).As<Listener>();
    ASSERT_TRUE(host);
    CountdownTimer timer(0.5f);
    CoroutineHelper::Handle handle = CoroutineHelper::Start(host, timer.WaitUntilFinished());
    ASSERT_TRUE(CoroutineHelper::IsRunning(handle));
    // Half a second takes two steps of 0.25. The cap of four ends the loop even if the routine is
    // not being stepped.
    for (int i = 0; i < 4 && !timer.get_IsFinished(); ++i)
        Frame();
    EXPECT_TRUE(timer.get_IsFinished()) << "the host stepped the wait";
    // A set handle does not mean unfinished work: it stays set until the caller passes it to Stop.
    EXPECT_TRUE(CoroutineHelper::IsRunning(handle)) << "the caller's field, not the routine";
    CoroutineHelper::Stop(host, handle);
    EXPECT_FALSE(CoroutineHelper::IsRunning(handle));
    CoroutineHelper::Stop(host, handle);

    // A second start while one runs starts another; stopping one leaves the other.
    CountdownTimer a(10.0f), b(10.0f);
    CoroutineHelper::Handle first = CoroutineHelper::Start(host, a.WaitUntilFinished());
    CoroutineHelper::Handle second = CoroutineHelper::Start(host, b.WaitUntilFinished());
    CoroutineHelper::Stop(host, first);
    Frame();
    EXPECT_EQ(a.get_Remaining(), 10.0f - 0.25f) << "stepped once when started, then stopped";
    // b was stepped at its start and again by the frame, so it is below the 9.75 at which a
    // stopped.
    EXPECT_LT(b.get_Remaining(), 10.0f - 0.25f);
    // The routine steps the local timer itself, so it must not be left running once b goes out of
    // scope.
    CoroutineHelper::Stop(host, second);

    CoroutineHelper::SetEnabled(host, false);
    EXPECT_FALSE(host->get_enabled());
    CoroutineHelper::SetEnabled(host, true);
    EXPECT_TRUE(host->get_enabled());
    // The assignment is evaluated before the call, so Stop receives a set handle. A null host
    // raises here, while the clear handle above was accepted with one.
    EXPECT_THROW(CoroutineHelper::Stop(nullptr, second = CoroutineHelper::Start(host, b.WaitUntilFinished())), OrvanEngine::NullReferenceException);
    EXPECT_TRUE(CoroutineHelper::IsRunning(second)) << "left set when the stop raised";
    CoroutineHelper::Stop(host, second);
}
} // namespace
} // namespace Game::test
