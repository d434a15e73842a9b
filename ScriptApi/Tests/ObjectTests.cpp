// Script-side engine objects: one wrapper per native object, what a wrapper
// whose native object is gone means, names, hide flags, instantiation, search
// and destruction, as script code sees them.
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
namespace
{
using namespace scripttest;
using ObjectApi = ScriptWorld;

TEST_F(ObjectApi, OneWrapperPerNativeObjectFoundByInstanceID)
{
    Ref<GameObject> go = New<GameObject>("Main");
    const int32_t id = go->GetInstanceID();
    EXPECT_LT(id, 0);
    EXPECT_EQ(id % 2, 0);
    // The script-made wrapper is the one the engine answers for its object, by
    // pointer and by instance ID, and finding the object by name gives it too.
    EXPECT_EQ(GetScriptingObjectFor(NativeGameObject(go)).Get(), go.Get());
    EXPECT_EQ(ScriptingObjectForInstanceID(id).Get(), go.Get());
    EXPECT_EQ(GameObject::Find("Main").Get(), go.Get());
    // A component's wrapper is made once, on first demand.
    Ref<Transform> t1 = go->get_transform();
    Ref<Transform> t2 = go->get_transform();
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1.Get(), t2.Get());
    EXPECT_EQ(t1->get_gameObject().Get(), go.Get());
    // The instance ID is the native object's own.
    EXPECT_EQ(t1->GetInstanceID(), NativeGameObject(go)->GetTransform()->GetInstanceID());
}

TEST_F(ObjectApi, ADestroyedObjectCountsAsNullButStaysAReference)
{
    Ref<GameObject> go = New<GameObject>("Doomed");
    Ref<Transform> t = go->get_transform();
    Ref<GameObject> other = New<GameObject>("Other");
    Ref<GameObject> none;

    Object::DestroyImmediate(go);
    Object::DestroyImmediate(other);

    struct Row
    {
        const char* what;
        Ref<Object> ref;
        bool equalsNull, isNullReference;
    };
    const Row rows[] = {
        {"never assigned", none, true, true},
        {"destroyed game object", go, true, false},
        {"its destroyed transform", t, true, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.ref == nullptr, r.equalsNull);
        EXPECT_EQ(r.ref != nullptr, !r.equalsNull);
        EXPECT_EQ(static_cast<bool>(r.ref), !r.equalsNull);
        EXPECT_EQ(ReferenceEquals(r.ref, nullptr), r.isNullReference);
        EXPECT_TRUE(r.ref == Ref<Object>());   // engine-object equality with a null reference
    }
    // Dead wrappers keep their identity: equal to null, never to each other.
    EXPECT_FALSE(Ref<Object>(go) == Ref<Object>(other));
    EXPECT_TRUE(go->Equals(nullptr));
    EXPECT_TRUE(go->Equals(String::New("not an engine object")));
    EXPECT_EQ(go->GetInstanceID(), 0);
    EXPECT_EQ(ToUTF8(go->ToString()), "null");

    // Engine calls through a dead wrapper raise the null-reference error with no text.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { go->get_name(); }), "");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { t->get_gameObject(); }), "");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { go->set_layer(3); }), "");
    // Destroying it again is quietly nothing.
    LogCapture log;
    Object::Destroy(go);
    Object::DestroyImmediate(go, true);
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(ObjectApi, NamesHideFlagsAndTheirTextForm)
{
    Ref<GameObject> unnamed = New<GameObject>();
    EXPECT_EQ(Name(unnamed), "New Game Object");
    Ref<GameObject> go = New<GameObject>("Main");
    go->set_name("Renamed");
    EXPECT_EQ(Name(go), "Renamed");
    Ref<Transform> t = go->get_transform();
    EXPECT_EQ(Name(t), "Renamed");   // a component's name is its game object's
    EXPECT_EQ(ToUTF8(t->ToString()), "Renamed (OrvanEngine.Transform)");
    Ref<Component> script = go->AddComponent(TypeOf<Receiver>());
    EXPECT_EQ(ToUTF8(script->ToString()), "Renamed (Test.Receiver)");

    EXPECT_EQ(go->get_hideFlags(), HideFlags::None);
    go->set_hideFlags(HideFlags::HideAndDontSave);
    EXPECT_EQ(go->get_hideFlags(), HideFlags::HideAndDontSave);
    EXPECT_EQ(NativeGameObject(go)->GetHideFlags(), 61u);
}

TEST_F(ObjectApi, InstantiateClonesWithAndWithoutParent)
{
    Ref<GameObject> source = New<GameObject>("Hero");
    Ref<GameObject> parent = New<GameObject>("Root");

    Ref<GameObject> plain = detail::WrapperAs<GameObject>(Object::Instantiate(source));
    EXPECT_EQ(Name(plain), "Hero(Clone)");
    EXPECT_NE(plain.Get(), source.Get());

    // Cloning a component clones its game object and answers the clone's component.
    Ref<Object> clonedTransform = Object::Instantiate(source->get_transform(), parent->get_transform());
    ASSERT_TRUE(clonedTransform);
    Ref<Transform> placed = detail::WrapperAs<Transform>(clonedTransform);
    EXPECT_EQ(NativeGameObject(placed->get_gameObject())->GetTransform()->GetParent(), NativeGameObject(parent)->GetTransform());

    Ref<Object> atPose = Object::Instantiate(source, Vector3(1.0f, 2.0f, 3.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    const ::Transform* pose = NativeGameObject(detail::WrapperAs<GameObject>(atPose))->GetTransform();
    EXPECT_EQ(pose->GetPosition().y, 2.0f);

    // A dead parent counts as none: the clone has no parent.
    Ref<GameObject> gone = New<GameObject>("Gone");
    Ref<Transform> goneParent = gone->get_transform();
    Object::DestroyImmediate(gone);
    Ref<Object> orphan = Object::Instantiate(source, goneParent);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(NativeGameObject(detail::WrapperAs<GameObject>(orphan))->GetTransform()->GetParent(), nullptr);

    // A null source is the script's argument error, except where no parent leaves
    // the engine's clone call to refuse it.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { Object::Instantiate(nullptr); }), "The Object you want to instantiate is null.");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { Object::Instantiate(nullptr, parent->get_transform()); }), "The Object you want to instantiate is null.");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { Object::Instantiate(nullptr, goneParent); }), "");
}

TEST_F(ObjectApi, DestroyStopsBehavioursNowAndTheObjectAtTheDelayedCall)
{
    Ref<GameObject> root = New<GameObject>("Root");
    Ref<GameObject> child = New<GameObject>("Child");
    Ref<GameObject> grandchild = New<GameObject>("Grandchild");
    child->get_transform();
    NativeGameObject(child)->GetTransform()->SetParent(NativeGameObject(root)->GetTransform());
    NativeGameObject(grandchild)->GetTransform()->SetParent(NativeGameObject(child)->GetTransform());
    Ref<Component> own = root->AddComponent(TypeOf<Receiver>());
    Ref<Component> ofChild = child->AddComponent(TypeOf<Receiver>());
    Ref<Component> ofGrandchild = grandchild->AddComponent(TypeOf<Receiver>());
    auto enabled = [](const Ref<Component>& c) { return static_cast<::Behaviour*>(c.Get()->GetCachedNative())->GetEnabled(); };

    Object::Destroy(root);
    // Still there until the delayed call runs; its own and its children's
    // behaviours stop at once, the grandchildren's do not.
    EXPECT_TRUE(root);
    EXPECT_FALSE(enabled(own));
    EXPECT_FALSE(enabled(ofChild));
    EXPECT_TRUE(enabled(ofGrandchild));
    RunDelayedCalls();
    EXPECT_FALSE(root);
    EXPECT_FALSE(grandchild);

    // With a delay nothing stops early.
    Ref<GameObject> later = New<GameObject>("Later");
    Ref<Component> kept = later->AddComponent(TypeOf<Receiver>());
    Object::Destroy(kept, 5.0f);
    EXPECT_TRUE(enabled(kept));
}

TEST_F(ObjectApi, FindObjectsOfTypeLeavesOutWhatEachModeExcludes)
{
    Ref<GameObject> active = New<GameObject>("Active");
    Ref<GameObject> inactive = New<GameObject>("Inactive");
    inactive->SetActive(false);
    Ref<GameObject> hidden = New<GameObject>("Hidden");
    hidden->set_hideFlags(HideFlags::DontSaveInEditor);   // bit value 4: hidden from search
    Ref<GameObject> asset = New<GameObject>("Asset");
    NativeGameObject(asset)->SetPersistent(true);
    Ref<Component> activeScript = active->AddComponent(TypeOf<Receiver>());
    Ref<Component> inactiveScript = inactive->AddComponent(TypeOf<Receiver>());

    auto names = [](const Ref<ArrayBase>& a) {
        std::vector<std::string> r;
        for (int32_t i = 0; i < a->Length(); ++i)
            r.push_back(Name(Ref<Object>(static_cast<Object*>(a->GetObject(i)))));
        return r;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(FindAllObjectsOfType(TypeOf<GameObject>().Get(), 1)), (V{"Active"}));
    // Sorted by instance ID: run-time IDs count down, so the newest comes first.
    EXPECT_EQ(names(FindAllObjectsOfType(TypeOf<GameObject>().Get(), 0)), (V{"Asset", "Inactive", "Active"}));
    EXPECT_EQ(names(FindAllObjectsOfType(TypeOf<GameObject>().Get(), 2)), (V{"Asset", "Hidden", "Inactive", "Active"}));
    EXPECT_EQ(names(FindAllObjectsOfType(TypeOf<Receiver>().Get(), 1)), (V{"Active"}));
    NativeGameObject(asset)->SetPersistent(false);

    // The script side: the array is of the requested class, sorted by instance ID.
    ObjectArray<Object> scripts = Object::FindObjectsOfTypeIncludingAssets(TypeOf<Receiver>());
    ASSERT_EQ(scripts->Length(), 2);
    EXPECT_EQ(scripts->ElementClass(), ScriptClassOf<Receiver>());
    EXPECT_LT((*scripts)[0]->GetInstanceID(), (*scripts)[1]->GetInstanceID());
    EXPECT_EQ((*scripts)[1].Get(), activeScript.Get());
    EXPECT_EQ(Object::FindObjectOfType(TypeOf<LoudReceiver>()), nullptr);
    EXPECT_EQ(Object::FindObjectOfType(TypeOf<Receiver>()).Get(), activeScript.Get());
}

TEST_F(ObjectApi, FindObjectsOfTypeRefusesTypesOutsideTheEngineObjects)
{
    LogCapture log;
    EXPECT_TRUE(FindAllObjectsOfType(nullptr, 1).IsNullReference());
    EXPECT_TRUE(FindAllObjectsOfType(TypeOf<String>().Get(), 1).IsNullReference());
    EXPECT_TRUE(log.ExpectMessages({"FindAllObjectsOfType: Invalid Type", "FindAllObjectsOfType: The type has to be derived from OrvanEngine.Object. Type is String."}));
    // No array at all is the script side's null-reference error.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([] { Object::FindObjectOfType(TypeOf<String>()); }), "");
}

TEST_F(ObjectApi, InstanceIDExistenceAndDontDestroyOnLoad)
{
    Ref<GameObject> root = New<GameObject>("Root");
    Ref<GameObject> child = New<GameObject>("Child");
    NativeGameObject(child)->GetTransform()->SetParent(NativeGameObject(root)->GetTransform());
    EXPECT_TRUE(Object::DoesObjectWithInstanceIDExist(root->GetInstanceID()));
    EXPECT_FALSE(Object::DoesObjectWithInstanceIDExist(0));

    LogCapture log;
    Object::DontDestroyOnLoad(root->get_transform());
    Object::DontDestroyOnLoad(child);
    Object::DontDestroyOnLoad(nullptr);
    EXPECT_TRUE(log.ExpectRecords({{"DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.", kLogTypeWarning}}));

    const int32_t id = child->GetInstanceID();
    Object::DestroyImmediate(child);
    EXPECT_FALSE(Object::DoesObjectWithInstanceIDExist(id));
}
} // namespace
} // namespace OrvanEngine
