#include <gtest/gtest.h>

#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/TypedLookups.h"

using namespace OrvanEngine;
using scripttest::LoudReceiver;
using scripttest::Receiver;

namespace
{
struct TypedLookups : scripttest::ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterTransformBindings();
    }
};
}

TEST_F(TypedLookups, TypedFormsFindByEngineAndScriptClassAndCastStrictly)
{
    Ref<OrvanEngine::GameObject> root = New<OrvanEngine::GameObject>("Root");
    Ref<OrvanEngine::GameObject> child = New<OrvanEngine::GameObject>("Child");
    child->get_transform()->SetParent(root->get_transform());
    Ref<LoudReceiver> loud = child->AddComponent<LoudReceiver>();
    ASSERT_FALSE(loud.IsNullReference());
    Ref<Receiver> plain = root->AddComponent<Receiver>();

    // A script base class finds its subclasses; an engine class its own kind.
    EXPECT_TRUE(root->GetComponent<Receiver>() == plain);
    EXPECT_TRUE(root->GetComponent<LoudReceiver>().IsNullReference());
    EXPECT_TRUE(root->GetComponentInChildren<LoudReceiver>() == loud);
    EXPECT_TRUE(loud->GetComponentInParent<Transform>() == child->get_transform());
    EXPECT_TRUE(loud->GetComponent<Transform>() == child->get_transform());

    ObjectArray<Receiver> all = root->GetComponentsInChildren<Receiver>();
    ASSERT_EQ(all.Length(), 2);
    EXPECT_TRUE(all[0] == plain && all[1] == loud);
    EXPECT_EQ(loud->GetComponentsInParent<Receiver>().Length(), 2);
    EXPECT_EQ(child->GetComponents<Component>().Length(), 2);
    EXPECT_EQ(loud->GetComponents<Transform>().Length(), 1);

    // A disabled child is skipped unless asked for.
    child->SetActive(false);
    EXPECT_TRUE(root->GetComponentInChildren<LoudReceiver>().IsNullReference());
    EXPECT_TRUE(root->GetComponentInChildren<LoudReceiver>(true) == loud);

    // A children search always searches its start object, also an inactive one, and
    // goes on into the start's own active children.
    child->SetActive(true);
    root->SetActive(false);
    EXPECT_TRUE(root->GetComponentInChildren<Receiver>() == plain);
    EXPECT_TRUE(root->GetComponentInChildren<LoudReceiver>() == loud);
}

TEST_F(TypedLookups, StrictCastNamesBothTypes)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>("Cast");
    Ref<Component> t = go->get_transform();
    const std::string message = scripttest::RaisedMessage<InvalidCastException>([&] { detail::StrictCast<Receiver>(t); });
    EXPECT_NE(message.find("OrvanEngine.Transform"), std::string::npos) << message;
    EXPECT_NE(message.find("Receiver"), std::string::npos) << message;
    EXPECT_TRUE(detail::StrictCast<Receiver>(Ref<Component>()).IsNullReference());
}

TEST_F(TypedLookups, ObjectSearchesAndClonesByTypeArgument)
{
    Ref<OrvanEngine::GameObject> holder = New<OrvanEngine::GameObject>("Holder");
    Ref<LoudReceiver> loud = holder->AddComponent<LoudReceiver>();
    Ref<Receiver> found = OrvanEngine::Object::FindObjectOfType<Receiver>();
    EXPECT_TRUE(found == loud) << "a script base class finds a subclass's component";
    ObjectArray<LoudReceiver> all = OrvanEngine::Object::FindObjectsOfType<LoudReceiver>();
    ASSERT_EQ(all.Length(), 1);
    EXPECT_TRUE(all[0] == loud);

    // The clone of a component is the component of the cloned game object, cast to T.
    Ref<Receiver> copy = OrvanEngine::Object::Instantiate<Receiver>(loud);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy == loud);
    EXPECT_TRUE(copy.As<LoudReceiver>());
    EXPECT_EQ(OrvanEngine::Object::FindObjectsOfType<LoudReceiver>().Length(), 2);
    EXPECT_EQ(scripttest::RaisedMessage<ArgumentException>([&] { OrvanEngine::Object::Instantiate<Receiver>(nullptr); }),
              "The Object you want to instantiate is null.");
    OrvanEngine::Object::DestroyImmediate(copy->get_gameObject());
}

TEST_F(TypedLookups, ListFormsFillTheCallersListOfTheTypeArgument)
{
    Ref<OrvanEngine::GameObject> root = New<OrvanEngine::GameObject>("Root");
    Ref<OrvanEngine::GameObject> child = New<OrvanEngine::GameObject>("Child");
    child->get_transform()->SetParent(root->get_transform());
    Ref<Receiver> onRoot = root->AddComponent<Receiver>();
    Ref<LoudReceiver> onChild = child->AddComponent<LoudReceiver>();
    child->SetActive(false);

    Ref<List<Ref<Receiver>>> list = New<List<Ref<Receiver>>>();
    root->GetComponents<Receiver>(list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_TRUE((*list)[0] == onRoot);
    onRoot->GetComponentsInChildren<Receiver>(list);
    EXPECT_EQ(list->Count(), 1) << "the inactive child is left out";
    onRoot->GetComponentsInChildren<Receiver>(true, list);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_TRUE((*list)[1] == onChild);
    onChild->GetComponentsInParent<Receiver>(true, list);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_TRUE((*list)[0] == onChild && (*list)[1] == onRoot);
    onChild->GetComponents<Receiver>(list);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_TRUE((*list)[0] == onChild);
}

TEST_F(TypedLookups, FoundArraysConvertElementByElement)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>("Mixed");
    Ref<Receiver> receiver = go->AddComponent<Receiver>();
    Ref<ArrayBase> found = NewArray(ScriptClassOf<OrvanEngine::Object>(), 3);
    found->SetObject(0, receiver.Get());
    found->SetObject(2, go->get_transform().Get());
    // Every element a Component (or null): the view reads them typed.
    ObjectArray<Component> components = ObjectArray<Component>::Convert(found);
    ASSERT_EQ(components.Length(), 3);
    EXPECT_TRUE(components[0] == receiver && components[1].IsNullReference());
    // The first element of another class raises, naming both classes.
    const std::string message = scripttest::RaisedMessage<InvalidCastException>([&] { ObjectArray<Receiver>::Convert(found); });
    EXPECT_EQ(message.find("Specified cast is not valid: OrvanEngine.Transform to "), 0u) << message;
    EXPECT_TRUE(ObjectArray<Receiver>::Convert(nullptr).IsNullReference());
}
