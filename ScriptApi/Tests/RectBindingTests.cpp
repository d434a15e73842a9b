/*
 * Exercises margins, rectangle transforms and the layout helpers through the script API, with
 * expected numbers worked out by hand. A base fixture registers the rectangle bindings on top of
 * the script world; a second one adds a 400 by 300 parent with one child, which the layout tests
 * move about. Tests of calls that refuse bad input open a log capture just before those calls and
 * count the messages. Several tests reset the rectangle before a new case, because setters for
 * anchors, size and position build on the values already there.
 */
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RectOffset.h"
#include "ScriptApi/RectTransform.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

using namespace OrvanEngine;

namespace
{
struct RectBindings : scripttest::ScriptWorld
{
    void SetUp() override
    {
        // The script world has to be up before bindings are registered on it, so the base SetUp
        // runs first.
        ScriptWorld::SetUp();
        RegisterRectBindings();
    }
};
}

TEST_F(RectBindings, RectOffsetMarginsAndTheirArithmetic)
{
    Ref<RectOffset> fresh = New<RectOffset>();
    EXPECT_EQ(fresh->get_left() + fresh->get_right() + fresh->get_top() + fresh->get_bottom(), 0);
    EXPECT_EQ(fresh->get_horizontal(), 0);
    EXPECT_EQ(fresh->get_vertical(), 0);

    Ref<RectOffset> o = New<RectOffset>(2, 3, 4, 5);
    // The arguments are left, right, top, bottom: horizontal is 2 + 3 = 5 and vertical is 4 + 5 =
    // 9.
    EXPECT_EQ(o->get_horizontal(), 5);
    EXPECT_EQ(o->get_vertical(), 9);
    // Adding moves the corner out by left and top and grows the size by both sums: x 10 - 2, y 10
    // - 4, width 100 + 5, height 50 + 9. Removing does the reverse, giving 12, 14, 95 and 41.
    EXPECT_TRUE(o->Add(Rect(10, 10, 100, 50)) == Rect(8, 6, 105, 59));
    EXPECT_TRUE(o->Remove(Rect(10, 10, 100, 50)) == Rect(12, 14, 95, 41));

    RectOffset released;
    void* native = released.m_Ptr;
    // Taking the native pointer away imitates a released object. It is put back at the end so that
    // the local is destroyed with the pointer it was built with.
    released.m_Ptr = nullptr;
    EXPECT_EQ(scripttest::RaisedMessage<NullReferenceException>([&] { released.get_left(); }), "GetRef");
    EXPECT_EQ(scripttest::RaisedMessage<NullReferenceException>([&] { released.Add(Rect(0, 0, 1, 1)); }), "GetRef");
    released.m_Ptr = native;
}

TEST_F(RectBindings, RectTransformValuesAndTheSetterTolerance)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>("Panel");
    Ref<RectTransform> rt = go->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    ASSERT_TRUE(rt);
    // Adding a RectTransform makes it the transform of the object, so both references name the
    // same component.
    EXPECT_TRUE(go->get_transform().As<RectTransform>() == rt);

    rt->set_sizeDelta(Vector2(200, 100));
    const Rect r = rt->get_rect();
    EXPECT_EQ(r.width, 200.0f);
    EXPECT_EQ(r.height, 100.0f);

    rt->set_anchoredPosition(Vector2(100, 0));
    // The literal rounds to the next float above 100, about 100.0000076. The setter treats so
    // small a change as none and keeps 100, while the step of 0.001 further down is stored.
    rt->set_anchoredPosition(Vector2(100.000005f, 0));
    EXPECT_TRUE(rt->get_anchoredPosition().Equals(Vector2(100, 0)));
    rt->set_anchoredPosition(Vector2(100.001f, 0));
    EXPECT_TRUE(rt->get_anchoredPosition().Equals(Vector2(100.001f, 0)));

    rt->set_pivot(Vector2(0, 1));
    rt->set_anchorMin(Vector2(0.25f, 0.5f));
    rt->set_anchorMax(Vector2(0.75f, 0.5f));
    EXPECT_TRUE(rt->get_pivot().Equals(Vector2(0, 1)));
    EXPECT_TRUE(rt->get_anchorMin().Equals(Vector2(0.25f, 0.5f)));
    EXPECT_TRUE(rt->get_anchorMax().Equals(Vector2(0.75f, 0.5f)));

    OrvanEngine::Object::DestroyImmediate(go);
    // The reference outlives the component. A call through it raises with an empty message, unlike
    // the "GetRef" text of a released RectOffset.
    EXPECT_EQ(scripttest::RaisedMessage<NullReferenceException>([&] { rt->get_rect(); }), "");
}

TEST_F(RectBindings, WorldCornersGoClockwiseFromTheBottomLeftThroughTheTransform)
{
    // Beyond rectangles this test sets position and scale and expects logged errors, hence the two
    // extra registrations.
    RegisterTransformBindings();
    RegisterDebugBindings();
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>("Panel");
    Ref<RectTransform> rt = go->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    ASSERT_TRUE(rt);
    rt->set_sizeDelta(Vector2(200, 100));   // pivot in the middle: rect (-100, -50, 200, 100)
    rt->set_position(Vector3(10, 20, 30));
    rt->set_localScale(Vector3(2, 2, 2));
    // One element more than the four corners, so that a write past the fourth would overwrite the
    // marker.
    Ref<Array<Vector3>> corners = New<Array<Vector3>>(5);
    (*corners)[4] = Vector3(7, 7, 7);
    rt->GetWorldCorners(corners);
    // A corner is the local one times the scale plus the position: bottom left is (-100 * 2 + 10,
    // -50 * 2 + 20) = (-190, -80) and top right is (100 * 2 + 10, 50 * 2 + 20) = (210, 120). The
    // order is bottom left, top left, top right, bottom right.
    const Vector3 expected[4] = {Vector3(-190, -80, 30), Vector3(-190, 120, 30), Vector3(210, 120, 30), Vector3(210, -80, 30)};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE((*corners)[i] == expected[i]) << i << ": " << (*corners)[i].ToString();
    EXPECT_TRUE((*corners)[4] == Vector3(7, 7, 7)) << "elements past the fourth stay";

    // Too short or null: an error, and the array as it was.
    Ref<Array<Vector3>> shortArray = New<Array<Vector3>>(3);
    // Opened after the successful call, so the two messages counted below belong to the short
    // array and the null one.
    LogCapture log;
    rt->GetWorldCorners(shortArray);
    rt->GetWorldCorners(nullptr);
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_TRUE((*shortArray)[0] == Vector3(0, 0, 0));
    OrvanEngine::Object::DestroyImmediate(go);
}

namespace
{
// Adds a parent and child pair for the layout tests. Percentages of the parent work out from its
// 400 by 300 size; the child rt starts with default anchors and pivot.
struct RectLayout : RectBindings
{
    void SetUp() override
    {
        RectBindings::SetUp();
        RegisterTransformBindings();
        RegisterDebugBindings();
        parentObject = New<OrvanEngine::GameObject>("Parent");
        parent = parentObject->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
        parent->set_sizeDelta(Vector2(400, 300));
        Ref<OrvanEngine::GameObject> child = New<OrvanEngine::GameObject>("Child");
        rt = child->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
        rt->SetParent(parent, false);
    }
    void TearDown() override
    {
        // The hierarchy goes while the script world still exists, so this comes before the base
        // TearDown. Only the parent is destroyed explicitly; a test that creates objects outside
        // it has to destroy them itself.
        OrvanEngine::Object::DestroyImmediate(parentObject);
        RectBindings::TearDown();
    }
    static bool Same(Vector2 a, Vector2 b) { return a.Equals(b); }

    Ref<OrvanEngine::GameObject> parentObject;
    Ref<RectTransform> parent, rt;
};
} // namespace

TEST_F(RectLayout, OffsetsMoveOneCornerAndKeepTheOther)
{
    rt->set_pivot(Vector2(0.5f, 0.5f));
    rt->set_anchoredPosition(Vector2(0, 0));
    rt->set_sizeDelta(Vector2(100, 50));
    // The offsets come from position, size and pivot: minimum 0 - 100 * 0.5 = -50 and 0 - 50 * 0.5
    // = -25, maximum 0 + 100 * (1 - 0.5) = 50 and 0 + 50 * (1 - 0.5) = 25.
    EXPECT_TRUE(Same(rt->get_offsetMin(), Vector2(-50, -25)));
    EXPECT_TRUE(Same(rt->get_offsetMax(), Vector2(50, 25)));
    // Its own value again: nothing moves.
    rt->set_offsetMin(rt->get_offsetMin());
    EXPECT_TRUE(Same(rt->get_sizeDelta(), Vector2(100, 50)));
    EXPECT_TRUE(Same(rt->get_anchoredPosition(), Vector2(0, 0)));

    // Moving a corner changes the size by the whole step and the position by the share the pivot
    // gives it. In the first case the minimum goes from -50 to -60: the width grows by 10 to 110
    // and the position shifts by -10 * 0.5 = -5. In the second the maximum moves by (10, 10),
    // giving size (110, 60) and position (5, 5).
    const struct
    {
        bool min;
        Vector2 set, sizeDelta, anchoredPosition;
    } cases[] = {
        {true, Vector2(-60, -25), Vector2(110, 50), Vector2(-5, 0)},
        {false, Vector2(60, 35), Vector2(110, 60), Vector2(5, 5)},
        {true, Vector2(-50, -35), Vector2(100, 60), Vector2(0, -5)},
    };
    for (const auto& c : cases)
    {
        rt->set_sizeDelta(Vector2(100, 50));
        rt->set_anchoredPosition(Vector2(0, 0));
        // Both corners are read before the change, because the check at the end of the loop
        // compares the corner that was not set with its earlier value.
        const Vector2 keptMax = rt->get_offsetMax(), keptMin = rt->get_offsetMin();
        if (c.min)
            rt->set_offsetMin(c.set);
        else
            rt->set_offsetMax(c.set);
        EXPECT_TRUE(Same(rt->get_sizeDelta(), c.sizeDelta)) << rt->get_sizeDelta().ToString();
        EXPECT_TRUE(Same(rt->get_anchoredPosition(), c.anchoredPosition)) << rt->get_anchoredPosition().ToString();
        EXPECT_TRUE(Same(c.min ? rt->get_offsetMax() : rt->get_offsetMin(), c.min ? keptMax : keptMin));
    }
}

TEST_F(RectLayout, InsetAndSizeFromEachParentEdge)
{
    // Both anchors collapse onto the named edge, 1 for top and right, 0 for bottom and left. The
    // position then runs from that edge to the pivot: 10 + 40 * 0.5 = 30 from bottom or left, and
    // the same distance negated from top or right.
    const struct
    {
        RectTransform::Edge edge;
        int axis;
        float anchor, anchoredPosition;
    } cases[] = {
        // pivot 0.5 on both axes, inset 10, size 40
        {RectTransform::Edge::Top, 1, 1.0f, -30.0f},
        {RectTransform::Edge::Bottom, 1, 0.0f, 30.0f},
        {RectTransform::Edge::Left, 0, 0.0f, 30.0f},
        {RectTransform::Edge::Right, 0, 1.0f, -30.0f},
    };
    for (const auto& c : cases)
    {
        // Restores the same start for each edge. The size (7, 9) and position (3, 4) differ per
        // axis, so mixing up the axes shows in the checks of the untouched one.
        rt->set_anchorMin(Vector2(0.5f, 0.5f));
        rt->set_anchorMax(Vector2(0.5f, 0.5f));
        rt->set_sizeDelta(Vector2(7, 9));
        rt->set_anchoredPosition(Vector2(3, 4));
        rt->SetInsetAndSizeFromParentEdge(c.edge, 10, 40);
        const int other = 1 - c.axis;
        EXPECT_EQ(rt->get_anchorMin().get_Item(c.axis), c.anchor);
        EXPECT_EQ(rt->get_anchorMax().get_Item(c.axis), c.anchor);
        EXPECT_EQ(rt->get_sizeDelta().get_Item(c.axis), 40.0f);
        EXPECT_EQ(rt->get_anchoredPosition().get_Item(c.axis), c.anchoredPosition);
        // The other axis keeps its values.
        EXPECT_EQ(rt->get_anchorMin().get_Item(other), 0.5f);
        EXPECT_EQ(rt->get_sizeDelta().get_Item(other), other == 0 ? 7.0f : 9.0f);
        EXPECT_EQ(rt->get_anchoredPosition().get_Item(other), other == 0 ? 3.0f : 4.0f);
    }
}

TEST_F(RectLayout, PlacementsInOneCallLeaveWhatOneCallEachLeaves)
{
    Ref<OrvanEngine::GameObject> secondObject = New<OrvanEngine::GameObject>("Second");
    const Ref<RectTransform> second = secondObject->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    second->SetParent(parent, false);
    Ref<OrvanEngine::GameObject> goneObject = New<OrvanEngine::GameObject>("Gone");
    const Ref<RectTransform> gone = goneObject->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    OrvanEngine::Object::DestroyImmediate(goneObject);
    // The reference is still held but its component is destroyed. Together with the empty
    // reference it checks that the batch call passes over unusable entries and still places those
    // after them.
    ASSERT_FALSE(gone);
    const Ref<RectTransform> rects[] = {rt, Ref<RectTransform>(), gone, second};
    // Runs parallel to rects: x is the inset and y the size for the rectangle at the same index.
    const Vector2 placements[] = {Vector2(10, 40), Vector2(1, 1), Vector2(2, 2), Vector2(-5, 25)};
    // The off-centre pivot makes the edges give different positions. For inset 10 and size 40,
    // left gives 10 + 40 * 0.25 = 20 and right gives -(10 + 40 * 0.75) = -40.
    auto reset = [](const Ref<RectTransform>& r) {
        r->set_anchorMin(Vector2(0.5f, 0.5f));
        r->set_anchorMax(Vector2(0.5f, 0.5f));
        r->set_sizeDelta(Vector2(7, 9));
        r->set_anchoredPosition(Vector2(3, 4));
        r->set_pivot(Vector2(0.25f, 0.75f));
    };
    for (RectTransform::Edge edge : {RectTransform::Edge::Left, RectTransform::Edge::Right, RectTransform::Edge::Top, RectTransform::Edge::Bottom})
    {
        reset(rt);
        reset(second);
        rt->SetInsetAndSizeFromParentEdge(edge, 10, 40);
        second->SetInsetAndSizeFromParentEdge(edge, -5, 25);
        // The results of the single calls are saved as the reference, one row per rectangle, in
        // the order the got array uses below.
        const Vector2 expected[2][4] = {{rt->get_anchorMin(), rt->get_anchorMax(), rt->get_sizeDelta(), rt->get_anchoredPosition()},
                                        {second->get_anchorMin(), second->get_anchorMax(), second->get_sizeDelta(), second->get_anchoredPosition()}};
        // Without this reset the rectangles would already hold the expected values, and a batch
        // call that did nothing would pass.
        reset(rt);
        reset(second);
        RectTransform::SetInsetsAndSizesFromParentEdge(edge, rects, placements, 4);
        // Counts the live rectangles, not positions in rects: row 1 of expected belongs to second,
        // which sits at index 3 there.
        int k = 0;
        for (const Ref<RectTransform>& r : {rt, second})
        {
            const Vector2 got[4] = {r->get_anchorMin(), r->get_anchorMax(), r->get_sizeDelta(), r->get_anchoredPosition()};
            for (int v = 0; v < 4; ++v)
                EXPECT_TRUE(Same(got[v], expected[k][v])) << int(edge) << " " << k << " " << v << " " << got[v].ToString();
            ++k;
        }
        // Placing again what is placed keeps every value.
        RectTransform::SetInsetsAndSizesFromParentEdge(edge, rects, placements, 4);
        EXPECT_TRUE(Same(rt->get_anchoredPosition(), expected[0][3]));
        EXPECT_TRUE(Same(second->get_sizeDelta(), expected[1][2]));
    }
}

TEST_F(RectLayout, SizeWithCurrentAnchorsTakesTheParentsSpan)
{
    rt->set_anchorMin(Vector2(0.25f, 0));
    rt->set_anchorMax(Vector2(0.75f, 1));
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 120);   // span 0.5 of 400
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 120);     // span 1 of 300
    // The size delta is the wanted size less the span between the anchors: 120 - 400 * 0.5 = -80
    // and 120 - 300 * 1 = -180. The rectangle itself then measures 120 both ways.
    EXPECT_TRUE(Same(rt->get_sizeDelta(), Vector2(-80, -180)));
    EXPECT_EQ(rt->get_rect().width, 120.0f);
    EXPECT_EQ(rt->get_rect().height, 120.0f);
    // Without a rectangle parent the size delta is the size.
    parent->SetParent(nullptr, false);
    Ref<OrvanEngine::GameObject> loose = New<OrvanEngine::GameObject>("Loose");
    Ref<RectTransform> alone = loose->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    alone->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 33);
    EXPECT_EQ(alone->get_sizeDelta().y, 33.0f);
    // This object never joined the parent of the fixture, so the test destroys it.
    OrvanEngine::Object::DestroyImmediate(loose);
}

TEST_F(RectLayout, LocalCornersFillTheFirstFourElements)
{
    rt->set_sizeDelta(Vector2(20, 10));   // pivot in the middle: rect (-10, -5, 20, 10)
    Ref<Array<Vector3>> corners = New<Array<Vector3>>(6);
    (*corners)[4] = Vector3(1, 2, 3);
    (*corners)[5] = Vector3(4, 5, 6);
    rt->GetLocalCorners(corners);
    // Local corners ignore position and scale and lie at z 0, in the same order as the world
    // corners.
    const Vector3 expected[4] = {Vector3(-10, -5, 0), Vector3(-10, 5, 0), Vector3(10, 5, 0), Vector3(10, -5, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE((*corners)[i] == expected[i]) << i;
    EXPECT_TRUE((*corners)[4] == Vector3(1, 2, 3));
    EXPECT_TRUE((*corners)[5] == Vector3(4, 5, 6));
    LogCapture log;
    // Three elements cannot hold four corners, so the call logs one error.
    rt->GetLocalCorners(New<Array<Vector3>>(3));
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(RectLayout, ScreenPointsWithoutACameraMeetTheRectanglesPlane)
{
    const Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, Vector2(10, 20));
    // Without a camera, screen units are taken as world units: the ray starts 100 behind the z 0
    // plane at the screen point and runs straight along z.
    EXPECT_TRUE(ray.origin == Vector3(10, 20, -100));
    EXPECT_TRUE(ray.direction == Vector3(0, 0, 1));
    Vector3 world;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(parent, Vector2(10, 20), nullptr, world));
    // Travelling 100 along z from (10, 20, -100) meets the plane of the parent at (10, 20, 0).
    EXPECT_TRUE(world == Vector3(10, 20, 0));
    parent->set_position(Vector3(5, 5, 0));
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, Vector2(10, 20), nullptr, local));
    // With the parent at (5, 5, 0), the hit point (10, 20) becomes (10 - 5, 20 - 5) = (5, 15) in
    // its space.
    EXPECT_TRUE(local == Vector2(5, 15)) << local.ToString();   // within the vector tolerance: the inverse matrix rounds
    // A rectangle turned edge-on to the ray: no point, and zero.
    parent->set_rotation(Quaternion(0, 0.70710678f, 0, 0.70710678f));   // 90 degrees about y
    // The result is preset to a nonzero value so that the zero written on failure can be seen.
    world = Vector3(1, 1, 1);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(parent, Vector2(10, 20), nullptr, world));
    EXPECT_TRUE(world == Vector3(0, 0, 0));
    // The reverse conversion without a camera drops z and keeps x and y.
    EXPECT_TRUE(Same(RectTransformUtility::WorldToScreenPoint(nullptr, Vector3(3, 4, 5)), Vector2(3, 4)));
}

TEST_F(RectLayout, FlippingMirrorsPivotsAndChildrenKeepNoPositions)
{
    Ref<OrvanEngine::GameObject> grandchild = New<OrvanEngine::GameObject>("Grandchild");
    Ref<RectTransform> g = grandchild->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    g->SetParent(rt, false);
    for (const Ref<RectTransform>& r : {parent, rt, g})
    {
        r->set_pivot(Vector2(0.25f, 0.5f));
        r->set_anchorMin(Vector2(0.1f, 0));
        r->set_anchorMax(Vector2(0.3f, 1));
        r->set_anchoredPosition(Vector2(8, 2));
    }
    // Axis 0 is flipped across three levels. The first flag spares the anchors and position of the
    // root, and the second carries the flip down to its descendants, where that sparing does not
    // apply.
    RectTransformUtility::FlipLayoutOnAxis(parent, 0, true, true);
    // The root keeps anchors and position, its pivot flips.
    EXPECT_TRUE(Same(parent->get_pivot(), Vector2(0.75f, 0.5f)));
    EXPECT_TRUE(Same(parent->get_anchoredPosition(), Vector2(8, 2)));
    EXPECT_TRUE(Same(parent->get_anchorMin(), Vector2(0.1f, 0)));
    // Children and grandchildren flip everything.
    for (const Ref<RectTransform>& r : {rt, g})
    {
        EXPECT_TRUE(Same(r->get_pivot(), Vector2(0.75f, 0.5f)));
        EXPECT_TRUE(Same(r->get_anchoredPosition(), Vector2(-8, 2)));
        // Mirroring also swaps the two anchors: the new minimum is 1 - 0.3 = 0.7 and the new
        // maximum 1 - 0.1 = 0.9. The subtraction rounds, so these are compared within a tolerance.
        EXPECT_NEAR(r->get_anchorMin().x, 0.7f, 1e-6f);
        EXPECT_NEAR(r->get_anchorMax().x, 0.9f, 1e-6f);
    }
    RectTransformUtility::FlipLayoutAxes(rt, false, false);
    // Here x and y trade places, starting from the values the first flip left: pivot (0.75, 0.5)
    // becomes (0.5, 0.75) and position (-8, 2) becomes (2, -8).
    EXPECT_TRUE(Same(rt->get_pivot(), Vector2(0.5f, 0.75f)));
    EXPECT_TRUE(Same(rt->get_anchoredPosition(), Vector2(2, -8)));
    EXPECT_TRUE(Same(g->get_pivot(), Vector2(0.75f, 0.5f))) << "not recursive: the grandchild stays";
    RectTransformUtility::FlipLayoutOnAxis(nullptr, 0, false, true);   // nothing to do
}
