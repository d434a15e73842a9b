#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Transform.h"

using namespace OrvanEngine;

namespace
{
struct TransformBindings : scripttest::ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterTransformBindings();
        RegisterQuaternionBindings();
    }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Ref<Transform> Make(const char* name, const Ref<Transform>& parent = nullptr)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(name);
    Ref<Transform> t = go->get_transform();
    if (parent)
        t->SetParent(parent, false);
    return t;
}
}

TEST_F(TransformBindings, WorldAndLocalValuesFollowTheParent)
{
    Ref<Transform> parent = Make("P");
    Ref<Transform> child = Make("C", parent);
    parent->set_position(Vector3(10, 0, 0));
    parent->set_localScale(Vector3(2, 2, 2));
    child->set_localPosition(Vector3(1, 0, 0));
    ExpectNear(child->get_position(), Vector3(12, 0, 0));
    ExpectNear(child->get_lossyScale(), Vector3(2, 2, 2));
    ExpectNear(child->TransformPoint(Vector3(1, 0, 0)), Vector3(14, 0, 0));
    ExpectNear(child->InverseTransformPoint(Vector3(14, 0, 0)), Vector3(1, 0, 0));
    ExpectNear(child->TransformVector(1, 0, 0), Vector3(2, 0, 0));
    ExpectNear(child->TransformDirection(Vector3(1, 0, 0)), Vector3(1, 0, 0));

    // Moving the parent keeps the world values with mode "stays" and the local values without.
    Ref<Transform> other = Make("O");
    other->set_position(Vector3(0, 5, 0));
    EXPECT_TRUE(child->SetParent(other));
    ExpectNear(child->get_position(), Vector3(12, 0, 0));
    EXPECT_TRUE(child->SetParent(parent, false));
    ExpectNear(child->get_localPosition(), Vector3(12, -5, 0));
    ExpectNear(child->get_position(), Vector3(34, -10, 0));
    EXPECT_TRUE(child->get_parent() == parent);
    EXPECT_TRUE(child->get_root() == parent);
    EXPECT_TRUE(child->IsChildOf(parent) && child->IsChildOf(child) && !parent->IsChildOf(child));

    // A cycle is refused.
    EXPECT_FALSE(parent->SetParent(child));
    EXPECT_TRUE(parent->get_parent() == nullptr);
}

TEST_F(TransformBindings, RotationsTranslationsAndLookAt)
{
    Ref<Transform> t = Make("R");
    t->set_eulerAngles(Vector3(0, 90, 0));
    ExpectNear(t->get_forward(), Vector3(1, 0, 0));
    // Self space moves along the object's own axes, world space does not.
    t->Translate(Vector3(0, 0, 1));
    ExpectNear(t->get_position(), Vector3(1, 0, 0));
    t->Translate(Vector3(0, 0, 1), Space::World);
    ExpectNear(t->get_position(), Vector3(1, 0, 1));

    // A quarter turn about a point moves and turns by the same quarter.
    Ref<Transform> a = Make("A");
    a->set_position(Vector3(1, 0, 0));
    a->RotateAround(Vector3(0, 0, 0), Vector3(0, 1, 0), 90);
    ExpectNear(a->get_position(), Vector3(0, 0, -1));
    ExpectNear(a->get_forward(), Vector3(1, 0, 0));

    // The axis form in self space turns the axis into world space first.
    Ref<Transform> b = Make("B");
    b->set_eulerAngles(Vector3(0, 0, 90));   // own x axis is world y
    b->Rotate(Vector3(1, 0, 0), 90);         // about world y
    ExpectNear(b->get_forward(), Vector3(1, 0, 0));

    Ref<Transform> l = Make("L");
    l->set_position(Vector3(1, 2, 3));
    const Quaternion before = l->get_rotation();
    l->LookAt(Vector3(1, 2, 3));            // its own position: unchanged
    EXPECT_TRUE(Quaternion::IsEqual(before, l->get_rotation()));
    l->LookAt(Vector3(1, 7, 3));            // along up: the z axis turns onto forward
    ExpectNear(l->get_forward(), Vector3(0, 1, 0));
    l->LookAt(Ref<Transform>());            // a null target is ignored
    ExpectNear(l->get_forward(), Vector3(0, 1, 0));
    l->LookAt(a);
    ExpectNear(l->get_forward(), (Vector3(0, 0, -1) - Vector3(1, 2, 3)).get_normalized());
}

TEST_F(TransformBindings, ChildrenSiblingsFindAndEnumeration)
{
    Ref<Transform> root = Make("Root");
    Ref<Transform> a = Make("A", root);
    Ref<Transform> b = Make("B", root);
    Ref<Transform> c = Make("C", root);
    Ref<Transform> deep = Make("Deep", b);
    b->get_gameObject()->SetActive(false);

    EXPECT_EQ(root->get_childCount(), 3);
    EXPECT_TRUE(root->Find("B/Deep") == deep);   // inactive children are searched
    EXPECT_TRUE(root->Find("") == root);
    EXPECT_TRUE(deep->Find("..") == b);
    EXPECT_TRUE(root->Find("B/None") == nullptr);
    EXPECT_EQ(scripttest::RaisedMessage<OrvanException>([&] { root->GetChild(3); }), "Transform child out of bounds");
    EXPECT_EQ(scripttest::RaisedMessage<OrvanException>([&] { root->GetChild(-1); }), "Transform child out of bounds");

    struct Case { int32_t index; const char* order; };
    for (const Case& k : {Case{-1, "BCA"}, Case{0, "ABC"}, Case{1, "BAC"}, Case{99, "BCA"}})
    {
        a->SetSiblingIndex(k.index);
        std::string order;
        Ref<Transform::Enumerator> e = root->GetEnumerator();
        while (e->MoveNext())
            order += scripttest::Name(e->get_Current());
        EXPECT_EQ(order, k.order) << k.index;
        e->Reset();
        ASSERT_TRUE(e->MoveNext());
        EXPECT_EQ(scripttest::Name(e->get_Current()), std::string(1, k.order[0]));
    }
    a->SetAsFirstSibling();
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    a->SetAsLastSibling();
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    EXPECT_EQ(root->GetSiblingIndex(), 0);
}

TEST_F(TransformBindings, DeadTransformsRaise)
{
    Ref<Transform> t = Make("Dead");
    Ref<Transform> live = Make("Live");
    OrvanEngine::Object::Destroy(t->get_gameObject());
    scripttest::RunDelayedCalls();
    EXPECT_EQ(scripttest::RaisedMessage<NullReferenceException>([&] { t->get_position(); }), "");
    EXPECT_EQ(scripttest::RaisedMessage<NullReferenceException>([&] { t->Translate(Vector3(1, 0, 0)); }), "");
    EXPECT_EQ(scripttest::RaisedMessage<NullReferenceException>([&] { live->IsChildOf(t); }), "");
}
