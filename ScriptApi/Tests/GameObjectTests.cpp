// Script-side game objects and components: tags, layers, activity, component
// queries, AddComponent and messages by method name.
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/NativeMessages/NativeMessageReceivers.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Objects/Transform/Transform.h"

#include <thread>

namespace OrvanEngine
{
namespace
{
using namespace scripttest;
using GameObjectApi = ScriptWorld;
using V = std::vector<std::string>;

// Links through the native transforms, not the script API. Both game objects must be alive, since
// the native pointers are dereferenced at once.
void Parent(const Ref<GameObject>& child, const Ref<GameObject>& father)
{
    NativeGameObject(child)->GetTransform()->SetParent(NativeGameObject(father)->GetTransform());
}

// Takes any array handle with Length and GetObject. Elements are cast to Object unchecked, so the
// array must hold engine objects. A component answers with its game object's name, so two
// components on one object give that name twice.
template <class A>
V Names(const A& array)
{
    V r;
    for (int32_t i = 0; i < array->Length(); ++i)
        r.push_back(Name(Ref<Object>(static_cast<Object*>(array->GetObject(i)))));
    return r;
}

TEST_F(GameObjectApi, TagsByNameWithTheirErrors)
{
    Ref<GameObject> player = New<GameObject>("Hero");
    Ref<GameObject> idle = New<GameObject>("Idle");
    Ref<GameObject> benched = New<GameObject>("Benched");
    EXPECT_EQ(ToUTF8(player->get_tag()), "Untagged");
    player->set_tag("Player");
    benched->set_tag("Player");
    // Deactivated only after it was tagged, so the search below has to leave out an object that
    // already carries the tag.
    benched->SetActive(false);
    EXPECT_EQ(ToUTF8(player->get_tag()), "Player");
    // The name is stored as a number on the native object; "Player" is 6.
    EXPECT_EQ(NativeGameObject(player)->GetTag(), 6);
    EXPECT_TRUE(player->CompareTag("Player"));
    // A component answers for the game object it sits on.
    EXPECT_TRUE(player->get_transform()->CompareTag("Player"));
    EXPECT_FALSE(idle->CompareTag("Player"));

    // Only active game objects; tag 0 is never in the tagged list.
    EXPECT_EQ(Names(GameObject::FindGameObjectsWithTag("Player")), (V{"Hero"}));
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged")->Length(), 0);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player")->ElementClass(), ScriptClassOf<GameObject>());

    // An undefined name raises in all three calls; it does not count as "no match", so there is no
    // false or empty array to fall back on.
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { idle->CompareTag("Nope"); }), "Tag: Nope is not defined.");
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { idle->set_tag("Nope"); }), "Tag: Nope is not defined.");
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { GameObject::FindGameObjectsWithTag("Nope"); }), "Tag: Nope is not defined.");
    // Script text is a value in the message, never its format.
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { idle->CompareTag("%s%n%d"); }), "Tag: %s%n%d is not defined.");
    // A null name is another exception type than an unknown one, with its own message, from the
    // game object and from a component.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { idle->CompareTag(Ref<String>()); }), "Tag: tag name is null.");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { idle->get_transform()->CompareTag(Ref<String>()); }), "Tag: tag name is null.");
    // Set on the native object, past the name check of set_tag, so the error shows up only when
    // the number is turned back into a name.
    NativeGameObject(idle)->SetTag(4);   // a number no name stands for
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { idle->get_tag(); }), "GameObject has undefined tag!");
}

TEST_F(GameObjectApi, LayersOutsideTheRangeAreRefusedWithTheError)
{
    Ref<GameObject> go = New<GameObject>("Layered");
    // The rows share one game object and depend on their order. The first leaves layer 31, and the
    // refused 32 and -1 must leave that 31 in place; a clamp would turn -1 into 0. The last row
    // shows that a valid value is still taken after the refusals.
    const struct
    {
        int32_t set;
        int32_t expect;
        bool logged;
    } rows[] = {{31, 31, false}, {32, 31, true}, {-1, 31, true}, {0, 0, false}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.set);
        // One capture per row, so a row that expects silence does not see the error of the row
        // before.
        LogCapture log;
        go->set_layer(r.set);
        EXPECT_EQ(go->get_layer(), r.expect);
        if (r.logged)
            EXPECT_TRUE(log.ExpectRecords({{"A game object can only be in one layer. The layer needs to be in the range [0...31]", kLogTypeError}}));
        else
            EXPECT_TRUE(log.ExpectNothing());
    }
}

TEST_F(GameObjectApi, ActivityAndStaticFlags)
{
    Ref<GameObject> root = New<GameObject>("Root");
    Ref<GameObject> child = New<GameObject>("Child");
    Parent(child, root);
    // Only the root is switched off: the child keeps its own flag and is inactive through its
    // parent, so activating the root is enough to bring it back.
    root->SetActive(false);
    EXPECT_FALSE(root->get_activeSelf());
    EXPECT_TRUE(child->get_activeSelf());
    EXPECT_FALSE(child->get_activeInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(child->get_activeInHierarchy());
    // Marking the object static does not by itself make it report as batchable.
    child->set_isStatic(true);
    EXPECT_FALSE(child->get_isStaticBatchable());
    EXPECT_EQ(child->get_gameObject().Get(), child.Get());
}

TEST_F(GameObjectApi, ComponentQueriesOnTheObjectItsChildrenAndParents)
{
    Ref<GameObject> root = New<GameObject>("Root");
    Ref<GameObject> child = New<GameObject>("Child");
    Ref<GameObject> hiddenChild = New<GameObject>("HiddenChild");
    Parent(child, root);
    Parent(hiddenChild, root);
    hiddenChild->SetActive(false);
    // Components are added child first and root last, so the Root, Child order expected below can
    // only come from the hierarchy, not from creation order.
    Ref<Component> loud = child->AddComponent(TypeOf<LoudReceiver>());
    Ref<Component> inHidden = hiddenChild->AddComponent(TypeOf<Receiver>());
    Ref<Component> onRoot = root->AddComponent(TypeOf<Receiver>());

    // By type: a native class matches its subclasses, a script class its script subclasses.
    EXPECT_EQ(root->GetComponent(TypeOf<Transform>()).Get(), root->get_transform().Get());
    // Both the transform and the receiver are components; the single query returns the first on
    // the object, which is the transform.
    EXPECT_EQ(root->GetComponent(TypeOf<Component>()).Get(), root->get_transform().Get());
    EXPECT_EQ(root->GetComponent(TypeOf<Receiver>()).Get(), onRoot.Get());
    EXPECT_EQ(root->GetComponent(TypeOf<MonoBehaviour>()).Get(), onRoot.Get());
    // The match runs from base to derived only: root's plain Receiver is not found when the
    // subclass is asked for.
    EXPECT_EQ(root->GetComponent(TypeOf<LoudReceiver>()), nullptr);

    // Children: the object first, then depth first; inactive ones only when asked.
    EXPECT_EQ(root->GetComponentInChildren(TypeOf<LoudReceiver>()).Get(), loud.Get());
    EXPECT_EQ(Names(root->GetComponentsInChildren(TypeOf<Receiver>())), (V{"Root", "Child"}));
    EXPECT_EQ(Names(root->GetComponentsInChildren(TypeOf<Receiver>(), true)), (V{"Root", "Child", "HiddenChild"}));
    // Upwards the order is reversed: the object itself first, then its parents.
    EXPECT_EQ(Names(child->GetComponentsInParent(TypeOf<Receiver>())), (V{"Child", "Root"}));
    // hiddenChild has a Receiver of its own, but it is inactive, so the search passes over it and
    // returns the one on the active root.
    EXPECT_EQ(hiddenChild->GetComponentInParent(TypeOf<Receiver>()).Get(), onRoot.Get());
    EXPECT_EQ(loud->GetComponentInParent(TypeOf<Transform>()).Get(), child->get_transform().Get());

    // Arrays are component arrays; an empty search is an empty array.
    ObjectArray<Component> all = root->GetComponents(TypeOf<Component>());
    EXPECT_EQ(all->ElementClass(), ScriptClassOf<Component>());
    // The transform and the one Receiver.
    EXPECT_EQ(all->Length(), 2);
    EXPECT_EQ(root->GetComponents(TypeOf<LoudReceiver>())->Length(), 0);
    // With these arguments the elements are typed by the class searched for, where the public call
    // above returned an array of Component.
    Ref<ArrayBase> typed = root->GetComponentsInternal(TypeOf<Receiver>(), true, false, true, false, nullptr);
    EXPECT_EQ(typed->ElementClass(), ScriptClassOf<Receiver>());
    EXPECT_EQ(RaisedMessage<InvalidCastException>([&] { CastToComponentArray(NewArray(ScriptClassOf<GameObject>(), 1)); }),
              "Cannot cast from source type to destination type.");

    // The list form fills and reuses the caller's list.
    Ref<List<Ref<Component>>> list = New<List<Ref<Component>>>();
    // Three entries to start with: a fill that appended would end at 5 and one that only overwrote
    // at 3, so the count of 2 shows that the list is cut to the result.
    list->Add(nullptr);
    list->Add(nullptr);
    list->Add(nullptr);
    onRoot->GetComponents(TypeOf<Component>(), list);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[1].Get(), onRoot.Get());

    // By name: a native class name, else a script class name or full name.
    EXPECT_EQ(root->GetComponent("Transform").Get(), root->get_transform().Get());
    EXPECT_EQ(child->GetComponent("LoudReceiver").Get(), loud.Get());
    // A base class name finds the subclass too: the child holds a LoudReceiver, asked for here as
    // Test.Receiver.
    EXPECT_EQ(child->GetComponent("Test.Receiver").Get(), loud.Get());
    EXPECT_EQ(root->get_transform()->GetComponent("Receiver").Get(), onRoot.Get());
    // A name that matches no class gives null without raising, unlike the null type below.
    EXPECT_EQ(root->GetComponent("Nothing"), nullptr);
    EXPECT_EQ(root->GetComponent(""), nullptr);

    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { root->GetComponent(Ref<Type>()); }), "Type cannot be null.");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { onRoot->GetComponents(Ref<Type>(), list); }), "Type cannot be null.");
}

// Something the search can find by an interface: script components that
// implement it, and engine components whose script class does.
class IMarker
{
public:
    virtual ~IMarker() = default;
};
// Adds no behaviour of its own. The C++ base alone does not tell the script runtime about the
// interface; the registration in the test below names it as well.
class MarkedReceiver : public Receiver, public IMarker
{
};

TEST_F(GameObjectApi, AnInterfaceFindsScriptAndEngineComponentsThatImplementIt)
{
    // Survives a repeated run of the test in one process, so the image is registered once.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        ScriptImageBuilder img = RegisterScriptImage("InterfaceTest.dll");
        img.InterfaceClass<IMarker>("Test", "IMarker");
        img.Class<MarkedReceiver>("Test", "MarkedReceiver").Base<Receiver>().Interface<IMarker>();
    }
    Ref<GameObject> root = New<GameObject>("Root");
    Ref<GameObject> child = New<GameObject>("Child");
    Parent(child, root);
    root->AddComponent(TypeOf<Receiver>());
    Ref<Component> marked = child->AddComponent(TypeOf<MarkedReceiver>());
    EXPECT_EQ(root->GetComponent(TypeOf<IMarker>()), nullptr) << "a plain receiver does not implement it";
    EXPECT_EQ(root->GetComponentInChildren(TypeOf<IMarker>()).Get(), marked.Get());
    EXPECT_EQ(Names(root->GetComponentsInChildren(TypeOf<IMarker>())), (V{"Child"}));

    // The transform's script class made to implement it for this test.
    ScriptClass& transformClass = const_cast<ScriptClass&>(*ScriptClassOf<Transform>());
    // This changes the class data that every Transform in the process shares, so it must be undone
    // before the test ends. Both searches run between the push and the pop, and their results are
    // kept in locals and compared only after the class is restored.
    transformClass.interfaces.push_back(ScriptClassOf<IMarker>());
    const V found = Names(root->GetComponentsInChildren(TypeOf<IMarker>()));
    const bool fastPath = root->GetComponent(TypeOf<IMarker>()).Get() == root->get_transform().Get();
    transformClass.interfaces.pop_back();
    // Child comes twice: once for its transform and once for its MarkedReceiver. Root has only its
    // transform, as its plain Receiver does not implement the interface.
    EXPECT_EQ(found, (V{"Root", "Child", "Child"}));
    EXPECT_TRUE(fastPath);
}

TEST_F(GameObjectApi, TheFastPathZeroesItsSlotBeforeRaisingOnADeadObject)
{
    Ref<GameObject> go = New<GameObject>("Fast");
    Ref<Transform> t = go->get_transform();
    Ref<Component> slot;
    go->GetComponentFastPath(TypeOf<Transform>(), &slot);
    EXPECT_EQ(slot.Get(), t.Get());
    t->GetComponentFastPath(TypeOf<Transform>(), &slot);
    EXPECT_EQ(slot.Get(), t.Get());
    // Takes the transform with it. Both references still point at their script objects, whose
    // native side is gone.
    Object::DestroyImmediate(go);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { go->GetComponentFastPath(TypeOf<Transform>(), &slot); }), "");
    // Asks whether the reference itself is null. A plain test would prove nothing, since a
    // reference to a destroyed object tests false as well.
    EXPECT_TRUE(slot.IsNullReference());
    // Filled again, with the dead transform, so that the second call has something to clear;
    // otherwise the check after it would pass on the null left by the first.
    slot = RefTo(static_cast<Component*>(t.Get()));
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { t->GetComponentFastPath(TypeOf<Transform>(), &slot); }), "");
    EXPECT_TRUE(slot.IsNullReference());
}

TEST_F(GameObjectApi, AddComponentAndTheTypesItRefuses)
{
    Ref<GameObject> go = New<GameObject>("Holder");
    Ref<Component> added = go->AddComponent(TypeOf<Receiver>());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetScriptClass(), ScriptClassOf<Receiver>());
    EXPECT_EQ(go->GetComponent(TypeOf<Receiver>()).Get(), added.Get());
    EXPECT_EQ(added->get_gameObject().Get(), go.Get());

    // Starts after the successful add, so the records are those of the three refusals alone.
    LogCapture log;
    // Each refusal returns null and logs; none raises, not even the null type, which GetComponent
    // answers with an exception.
    EXPECT_EQ(go->AddComponent(TypeOf<MonoBehaviour>()), nullptr);
    EXPECT_EQ(go->AddComponent(TypeOf<String>()), nullptr);
    EXPECT_EQ(go->AddComponent(Ref<Type>()), nullptr);
    EXPECT_TRUE(log.ExpectRecords({
        {"AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.", kLogTypeError},
        {"AddComponent asking for \"String\" which is not a Orvan engine type.", kLogTypeWarning},
        {"AddComponent asking for invalid type", kLogTypeWarning},
    }));

    // The constructor with component types adds them in order.
    Ref<GameObject> made = New<GameObject>("Made", std::initializer_list<Ref<Type>>{TypeOf<Receiver>(), TypeOf<LoudReceiver>()});
    // Asking for Receiver returns both, as LoudReceiver derives from it, and the index then shows
    // the order.
    ObjectArray<Component> scripts = made->GetComponents(TypeOf<Receiver>());
    ASSERT_EQ(scripts->Length(), 2);
    EXPECT_EQ((*scripts)[1]->GetScriptClass(), ScriptClassOf<LoudReceiver>());
    // A null types array raises before any game object is made, so none is left
    // holding the wrapper that the failed construction freed.
    const size_t before = GetLoadedObjectCount();
    EXPECT_EQ(RaisedMessage<NullReferenceException>([] { New<GameObject>(String::New("NoTypes"), Ref<Array<Ref<Type>>>()); }), "");
    EXPECT_EQ(GetLoadedObjectCount(), before);
    EXPECT_EQ(GameObject::Find("NoTypes"), nullptr);
}

// What a cache of an object's components asks: the signature moves with every change of the
// list, whoever makes it, and with nothing else.
TEST_F(GameObjectApi, TheComponentListSignatureMovesWithTheListOnly)
{
    Ref<GameObject> go = New<GameObject>("Holder");
    Ref<Transform> t = go->get_transform();
    // The value for the transform alone. Reading it again must not move it.
    const int64_t bare = t->GetComponentListSignature();
    EXPECT_EQ(t->GetComponentListSignature(), bare);
    Ref<Component> first = go->AddComponent(TypeOf<Receiver>());
    const int64_t one = t->GetComponentListSignature();
    EXPECT_NE(one, bare);
    // Enabled state and activity belong to the component and the object, not to the list, so the
    // signature stays.
    static_cast<MonoBehaviour*>(first.Get())->set_enabled(false);
    go->SetActive(false);
    EXPECT_EQ(t->GetComponentListSignature(), one);
    go->SetActive(true);
    Ref<Component> second = go->AddComponent(TypeOf<LoudReceiver>());
    const int64_t two = t->GetComponentListSignature();
    EXPECT_NE(two, one);
    // Removed by the engine itself, not through the script API.
    ::GameObject& native = *static_cast<::GameObject*>(go->GetCachedNative());
    ::Object* removed = &native.GetComponentAtIndex(native.GetComponentCount() - 1);
    // Takes out the LoudReceiver added last. Its pointer was fetched beforehand, because the index
    // no longer reaches it afterwards and it still has to be destroyed.
    native.RemoveComponentAtIndex(native.GetComponentCount() - 1);
    EXPECT_NE(t->GetComponentListSignature(), two);
    // Back to the earlier value: the signature follows from what the list holds and is not a
    // running counter. A cache that compares signatures therefore sees the same list as the same.
    EXPECT_EQ(t->GetComponentListSignature(), one);
    ::DestroyObjectChecked(removed);
    Object::DestroyImmediate(first);
    EXPECT_NE(t->GetComponentListSignature(), one);
}

TEST_F(GameObjectApi, MessagesReachScriptComponentsByMethodName)
{
    Ref<GameObject> root = New<GameObject>("Root");
    Ref<GameObject> child = New<GameObject>("Child");
    Ref<GameObject> grandchild = New<GameObject>("Grandchild");
    Ref<GameObject> off = New<GameObject>("Off");
    Parent(child, root);
    Parent(grandchild, child);
    Parent(off, root);
    for (const Ref<GameObject>& go : {root, child, grandchild, off})
        go->AddComponent(TypeOf<Receiver>());
    off->SetActive(false);
    // A reference to the one log all receivers share, so it has to be cleared between the steps.
    auto& log = Receiver::Log();

    child->SendMessage("OnPing");
    EXPECT_EQ(log, (V{"Child.OnPing"}));
    log.clear();
    // Parents before their children. Off is a child of the root too, but inactive, so it is left
    // out.
    root->BroadcastMessage("OnPing");
    EXPECT_EQ(log, (V{"Root.OnPing", "Child.OnPing", "Grandchild.OnPing"}));
    log.clear();
    grandchild->get_transform()->SendMessageUpwards("OnPing");
    EXPECT_EQ(log, (V{"Grandchild.OnPing", "Child.OnPing", "Root.OnPing"}));
    log.clear();
    off->SendMessage("OnPing");
    off->BroadcastMessage("OnPing");
    // Requiring a receiver does not turn the missing method into an exception.
    child->SendMessage("NoSuchMethod", nullptr, SendMessageOptions::RequireReceiver);
    EXPECT_TRUE(log.empty());

    // Arguments: of the parameter's type as they are, numbers converted.
    child->SendMessage("OnNumber", BoxValue<int32_t>(3));
    // The fraction is cut off, not rounded: 2.9 arrives as 2.
    child->SendMessage("OnCount", BoxValue<double>(2.9));
    child->SendMessage("OnText", String::New("hi"));
    child->SendMessage("OnCount", BoxValue<double>(1e20));   // saturated, not undefined
    EXPECT_EQ(log, (V{"Child.OnNumber 3.000000", "Child.OnCount 2", "Child.OnText hi", "Child.OnCount 2147483647"}));
}

TEST_F(GameObjectApi, MessageParameterErrorsAndScriptErrorsAreLogged)
{
    Ref<GameObject> go = New<GameObject>("Target");
    Ref<Component> receiver = go->AddComponent(TypeOf<Receiver>());
    // The records name the component, not the game object the message was sent to.
    const int32_t id = receiver->GetInstanceID();
    LogCapture log;
    go->SendMessage("OnNumber");
    // SendMessage carries one value at most, so a method with two parameters cannot be reached
    // this way.
    go->SendMessage("OnTwo", BoxValue<int32_t>(1));
    go->SendMessage("OnExplode");
    const std::vector<CapturedLogRecord> records = log.Records();
    // Stops the test here on a wrong count, since the lines below index the records.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].message, "Failed to call function OnNumber of class Receiver\\nCalling function OnNumber with no parameters but the function requires 1.");
    EXPECT_EQ(records[1].message, "Failed to call function OnTwo of class Receiver\\nCalling function OnTwo with 1 parameter but the function requires 2.");
    EXPECT_EQ(records[0].instanceID, id);
    // A script error inside a receiver is one exception record with the receiver's ID.
    EXPECT_EQ(records[2].mode, 0x20104u);
    EXPECT_EQ(records[2].instanceID, id);
    // Searched for rather than compared, so other text around the script's own message does not
    // matter.
    EXPECT_NE(records[2].message.find("boom in Target"), std::string::npos);
}

// Plugin code's messages through the scripting layer's own sender: each argument
// kind as the script value its parameter takes, nesting beyond ten levels null.
TEST_F(GameObjectApi, NativeMessagesReachScriptComponentsAsScriptValues)
{
    // Native messages find their target by this name, so it must match the objectName set below.
    Ref<GameObject> go = New<GameObject>("Plugin target");
    go->AddComponent(TypeOf<Receiver>());
    // Hooks the script side into native delivery; the last line of the test unhooks it, so later
    // tests start without it.
    InstallNativeMessageScripting();
    auto message = [](const char* method) {
        NativeMessage m;
        m.objectName = NativeMessageString("Plugin target");
        m.methodName = NativeMessageString(method);
        return m;
    };
    NativeMessage count = message("OnCount");
    count.argument.kind = kNativeArgumentInt;
    count.argument.intValue = -7;
    NativeMessage number = message("OnNumber");
    number.argument.kind = kNativeArgumentFloat;
    number.argument.floatValue = 2.5f;
    NativeMessage items = message("OnItems");
    items.argument.kind = kNativeArgumentArray;
    // Makes the four elements, so it has to come before any of them is written.
    items.argument.SetArray(4);
    items.argument.items[0].kind = kNativeArgumentInt;
    items.argument.items[0].intValue = 1;
    items.argument.items[1].kind = kNativeArgumentString;
    items.argument.items[1].text = NativeMessageString("a");
    items.argument.items[2].kind = 9;   // no kind of value: null
    // Eleven arrays deep below the top one: the deepest arrives as null.
    NativeMessageArgument* at = &items.argument.items[3];
    // Each round turns the current element into an array of one and steps into it, so SetArray
    // must precede taking the address of items[0]. After eleven rounds the pointer rests on the
    // innermost element, made an int below. Ten arrays print as brackets; the eleventh becomes
    // null and takes that int with it.
    for (int depth = 1; depth <= 11; ++depth)
    {
        at->kind = kNativeArgumentArray;
        at->SetArray(1);
        at = &at->items[0];
    }
    at->kind = kNativeArgumentInt;
    for (const NativeMessage* m : {&count, &number, &items})
        EXPECT_EQ(DeliverNativeMessageToScene(*m), kNativeMessageDelivered);
    // The object exists but has no such method, which is reported through the result.
    EXPECT_EQ(DeliverNativeMessageToScene(message("OnNothingLikeThis")), kNativeMessageNoReceiver);
    EXPECT_EQ(Receiver::Log(), (V{"Plugin target.OnCount -7", "Plugin target.OnNumber 2.500000",
                                  "Plugin target.OnItems [1 'a' null [[[[[[[[[[null]]]]]]]]]]]"}));

    // The queue: a text from another thread, delivered when the frame delivers.
    Receiver::Log().clear();
    std::thread plugin([] { SendNativeMessage("Plugin target", "OnText", "from the plugin"); });
    // Joined before the check, so the message is certainly queued by then and the empty log shows
    // that sending alone delivers nothing.
    plugin.join();
    EXPECT_TRUE(Receiver::Log().empty());
    DeliverNativeMessages();
    EXPECT_EQ(Receiver::Log(), (V{"Plugin target.OnText from the plugin"}));
    SetNativeScriptMessageSender(nullptr);
}

TEST_F(GameObjectApi, AReceiverThatDestroysItsObjectEndsTheSend)
{
    Ref<GameObject> go = New<GameObject>("Short");
    // Two receivers on one object: the first destroys it from inside the call, and the single log
    // line shows that the second is not called any more.
    go->AddComponent(TypeOf<Receiver>());
    go->AddComponent(TypeOf<Receiver>());
    go->SendMessage("OnSelfDestruct");
    EXPECT_EQ(Receiver::Log(), (V{"Short.OnSelfDestruct"}));
    // The reference was never reset; it tests false because its object is destroyed.
    EXPECT_FALSE(go);
}
} // namespace
} // namespace OrvanEngine
