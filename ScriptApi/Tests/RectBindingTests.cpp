#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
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
    EXPECT_EQ(o->get_horizontal(), 5);
    EXPECT_EQ(o->get_vertical(), 9);
    EXPECT_TRUE(o->Add(Rect(10, 10, 100, 50)) == Rect(8, 6, 105, 59));
    EXPECT_TRUE(o->Remove(Rect(10, 10, 100, 50)) == Rect(12, 14, 95, 41));

    RectOffset released;
    void* native = released.m_Ptr;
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
    EXPECT_TRUE(go->get_transform().As<RectTransform>() == rt);

    rt->set_sizeDelta(Vector2(200, 100));
    const Rect r = rt->get_rect();
    EXPECT_EQ(r.width, 200.0f);
    EXPECT_EQ(r.height, 100.0f);

    rt->set_anchoredPosition(Vector2(100, 0));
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
    EXPECT_EQ(scripttest::RaisedMessage<NullReferenceException>([&] { rt->get_rect(); }), "");
}

TEST_F(RectBindings, WorldCornersGoClockwiseFromTheBottomLeftThroughTheTransform)
{
    RegisterTransformBindings();
    RegisterDebugBindings();
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>("Panel");
    Ref<RectTransform> rt = go->AddComponent(TypeOf<RectTransform>()).As<RectTransform>();
    ASSERT_TRUE(rt);
    rt->set_sizeDelta(Vector2(200, 100));   // pivot in the middle: rect (-100, -50, 200, 100)
    rt->set_position(Vector3(10, 20, 30));
    rt->set_localScale(Vector3(2, 2, 2));
    Ref<Array<Vector3>> corners = New<Array<Vector3>>(5);
    (*corners)[4] = Vector3(7, 7, 7);
    rt->GetWorldCorners(corners);
    const Vector3 expected[4] = {Vector3(-190, -80, 30), Vector3(-190, 120, 30), Vector3(210, 120, 30), Vector3(210, -80, 30)};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE((*corners)[i] == expected[i]) << i << ": " << (*corners)[i].ToString();
    EXPECT_TRUE((*corners)[4] == Vector3(7, 7, 7)) << "elements past the fourth stay";

    // Too short or null: an error, and the array as it was.
    Ref<Array<Vector3>> shortArray = New<Array<Vector3>>(3);
    LogCapture log;
    rt->GetWorldCorners(shortArray);
    rt->GetWorldCorners(nullptr);
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_TRUE((*shortArray)[0] == Vector3(0, 0, 0));
    OrvanEngine::Object::DestroyImmediate(go);
}
