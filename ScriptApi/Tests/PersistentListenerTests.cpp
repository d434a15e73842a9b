// Persistent listeners: modes, states and method lookup when the calls are built,
// type names, failing builds, and the stored form through the field transfer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/EventTestClasses.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{

// Appends straight to the event's stored entries, as loaded data would hold them. The tests do
// this before the event is first raised, because the calls are built from the entries during a
// raise. The returned reference is the stored entry itself, so arguments set on it afterwards
// still count. A null method name is stored as null, distinct from an empty one.
Ref<PersistentListener> AddPersistent(ScriptEventBase& e, const Ref<Object>& target, const char* method, ListenerMode mode,
                                      ListenerState state = ListenerState::EnabledAtRuntime)
{
    Ref<PersistentListener> l = New<PersistentListener>();
    l->m_TargetObject = target;
    l->m_TargetMethodName = method ? String::New(method) : nullptr;
    l->m_ListenerMode = mode;
    l->m_ListenerState = state;
    e.m_ListenerGroup->m_Entries->Add(l);
    return l;
}

// The object's name matters to the tests: the probes put it in front of each recorded call, as in
// "A.OnPing".
template <class T>
Ref<T> AddProbe(const char* name)
{
    Ref<GameObject> go = New<GameObject>(name);
    // The template keyword is needed because the result of AddComponent depends on T here; without
    // it the compiler would read the < after As as a comparison.
    return go->AddComponent(TypeOf<T>()).template As<T>();
}

struct PersistentListeners : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterEventTestClasses();
        // The list of recorded calls is shared by all tests, so whatever an earlier test left in
        // it has to go first.
        EventCalls().clear();
    }
};

// Lets one walk over a script object's fields serve writing, reading and remapping, depending on
// the transfer passed in. It holds a plain pointer, so the caller keeps the object alive during
// the walk.
struct EventWalk
{
    ScriptObject* object;
    template <class T>
    void Transfer(T& t)
    {
        TransferScriptFields(t, object, object->GetScriptClass());
    }
};

// Writes the field data alone, with no class name or layout beside it, so the bytes make sense
// only when read into an object of the same class.
dynamic_array<uint8_t> WriteOwner(ScriptObject* o)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter sink(data);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(sink);
    EventWalk{o}.Transfer(transfer);
    // Has to come before the return: the writer buffers its output, and completing it brings the
    // last bytes into data.
    transfer.GetCachedWriter().CompleteWriting();
    return data;
}

// Overwrites the fields of an object that already exists, so state outside the stored fields, such
// as runtime listeners, can survive the read.
bool ReadOwner(ScriptObject* o, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    BinaryReadTransfer transfer;
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(source, 0, static_cast<int64_t>(data.size()));
    EventWalk{o}.Transfer(transfer);
    // The error state is taken while the reader is still open, before End finishes the read.
    const bool ok = !reader.HasError();
    reader.End();
    return ok;
}
} // namespace

TEST_F(PersistentListeners, ANewListenerIsEnabledAtRuntimeWithEmptyArguments)
{
    Ref<PersistentListener> l = New<PersistentListener>();
    EXPECT_EQ(l->get_mode(), ListenerMode::EventArguments);
    EXPECT_EQ(l->get_callState(), ListenerState::EnabledAtRuntime);
    EXPECT_TRUE(ReferenceEquals(l->get_target(), nullptr));
    // ReferenceEquals pins down a true null: an unset name is not an empty string.
    EXPECT_TRUE(ReferenceEquals(l->get_methodName(), nullptr));
    const Ref<ListenerArguments>& a = l->get_arguments();
    // The arguments object exists from the start, so callers can set values without creating it.
    // The check is fatal because the lines below dereference it.
    ASSERT_FALSE(a.IsNullReference());
    EXPECT_TRUE(ReferenceEquals(a->get_objectArgument(), nullptr));
    EXPECT_TRUE(ReferenceEquals(a->get_objectArgumentTypeName(), nullptr));
    EXPECT_EQ(a->get_intArgument(), 0);
    EXPECT_EQ(a->get_floatArgument(), 0.0f);
    EXPECT_TRUE(ReferenceEquals(a->get_stringArgument(), nullptr));
    EXPECT_FALSE(a->get_boolArgument());
    EXPECT_FALSE(l->IsValid());
}

TEST_F(PersistentListeners, PersistentListenersRunFirstInStoredOrderAndOutliveRemoveAll)
{
    Ref<EventProbe> a = AddProbe<EventProbe>("A");
    Ref<EventProbe> b = AddProbe<EventProbe>("B");
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    // Added before both persistent entries yet expected after them: the kind of listener decides
    // the order first, and the order of adding counts only within a kind.
    e->AddListener(ScriptAction<>([] { EventCalls().push_back("C"); }));
    AddPersistent(*e, a, "OnPing", ListenerMode::NoArguments);
    AddPersistent(*e, b, "OnPing", ListenerMode::EventArguments);
    e->AddListener(ScriptAction<>([] { EventCalls().push_back("D"); }));
    e->Invoke();
    // Takes away C and D only. The second raise still runs both stored entries, so the expected
    // list ends with A and B again.
    e->RemoveAllListeners();
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"A.OnPing", "B.OnPing", "C", "D", "A.OnPing", "B.OnPing"}));
}

TEST_F(PersistentListeners, EachModeCallsItsMethodWithTheEventsOrTheStoredArgument)
{
    Ref<EventProbe> p = AddProbe<EventProbe>("P");
    Ref<AmountDerived> amounts = AddProbe<AmountDerived>("Amounts");
    Ref<GameObject> stored = New<GameObject>("Stored");
    Ref<ScriptEvent<int32_t>> e = New<ScriptEvent<int32_t>>();
    // Returns a reference into the entry's arguments. It stays valid after the temporary listener
    // reference is gone, because the event's list still holds the entry.
    auto args = [](const Ref<PersistentListener>& l) -> ListenerArguments& { return *l->m_ListenerArguments; };

    // Takes the value of the raise, 5, while the later entry in int mode calls the same method
    // with its stored 7.
    AddPersistent(*e, p, "OnValue", ListenerMode::EventArguments);
    AddPersistent(*e, p, "OnPing", ListenerMode::NoArguments);
    args(AddPersistent(*e, p, "OnValue", ListenerMode::IntArgument)).m_IntValue = 7;
    args(AddPersistent(*e, p, "OnFloat", ListenerMode::FloatArgument)).m_FloatValue = 2.5f;
    args(AddPersistent(*e, p, "OnText", ListenerMode::StringArgument)).m_StringValue = String::New("hi");
    AddPersistent(*e, p, "OnText", ListenerMode::StringArgument);   // a null string
    args(AddPersistent(*e, p, "OnFlag", ListenerMode::BoolArgument)).m_BoolValue = true;
    args(AddPersistent(*e, p, "OnObject", ListenerMode::ObjectArgument)).m_ObjectValue = stored;
    {
        ListenerArguments& t = args(AddPersistent(*e, p, "OnTransform", ListenerMode::ObjectArgument));
        // The type name decides which parameter type the method lookup asks for; without it the
        // lookup uses the engine object class and would not find OnTransform.
        t.m_ObjectValueTypeName = String::New("OrvanEngine.Transform");
        t.m_ObjectValue = stored->get_transform();
    }
    {
        // The stored object is not of the named class: the method gets null.
        ListenerArguments& t = args(AddPersistent(*e, p, "OnTransform", ListenerMode::ObjectArgument));
        t.m_ObjectValueTypeName = String::New("OrvanEngine.Transform, OrvanEngine");
        // The lookup succeeds, since it goes by the name, but a GameObject is no Transform. The
        // call is therefore made with null rather than dropped.
        t.m_ObjectValue = stored;
    }
    // An unknown type name falls back to the engine object class.
    args(AddPersistent(*e, p, "OnObject", ListenerMode::ObjectArgument)).m_ObjectValueTypeName = String::New("Nowhere.Missing, Nowhere");
    // The subclass's method takes a text where the int mode needs a primitive: the base's is used.
    args(AddPersistent(*e, amounts, "OnAmount", ListenerMode::IntArgument)).m_IntValue = 4;
    AddPersistent(*e, p, "OnPing", ListenerMode::NoArguments, ListenerState::EnabledEverywhere);

    // None of these makes a call, and none says anything.
    AddPersistent(*e, p, "OnPing", ListenerMode::NoArguments, ListenerState::Disabled);
    AddPersistent(*e, p, "OnTransform", ListenerMode::ObjectArgument);   // no method takes the object class
    // A value outside the modes used above: the entry is passed over without an exception.
    AddPersistent(*e, p, "OnPing", static_cast<ListenerMode>(9));
    AddPersistent(*e, p, "", ListenerMode::NoArguments);
    AddPersistent(*e, p, nullptr, ListenerMode::NoArguments);
    AddPersistent(*e, p, "Missing", ListenerMode::NoArguments);
    AddPersistent(*e, nullptr, "OnPing", ListenerMode::NoArguments);
    // OnValue exists but takes an integer. The float mode does not convert, so it finds no match.
    AddPersistent(*e, p, "OnValue", ListenerMode::FloatArgument);

    // Opened just before the raise because that is when methods are looked up; a warning about any
    // of the entries that make no call would show here.
    LogCapture log;
    e->Invoke(5);
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"P.OnValue 5", "P.OnPing", "P.OnValue 7", "P.OnFloat 2.500000", "P.OnText hi", "P.OnText null",
                                                 "P.OnFlag true", "P.OnObject Stored", "P.OnTransform Stored", "P.OnTransform null",
                                                 "P.OnObject null", "base.OnAmount 4", "P.OnPing"}));
    // Of 21 stored entries, 13 become calls, matching the 13 recorded lines. The eight others are
    // left out when the list is built, not merely skipped on each raise.
    EXPECT_EQ(e->GetCallList().GetPersistentCalls().size(), 13u);
}

TEST_F(PersistentListeners, ATargetDestroyedAfterTheBuildKeepsItsCallWhichSkipsItself)
{
    Ref<EventProbe> p = AddProbe<EventProbe>("Gone");
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    AddPersistent(*e, p, "OnPing", ListenerMode::NoArguments);
    // The first raise builds the call while the target is alive, so the second one meets a
    // finished call whose target has gone.
    e->Invoke();
    Object::DestroyImmediate(p->get_gameObject());
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"Gone.OnPing"}));
    // The call is still in the list: a destroyed target is noticed when the call runs and does not
    // cause a rebuild.
    EXPECT_EQ(e->GetCallList().GetPersistentCalls().size(), 1u);
}

TEST_F(PersistentListeners, AFailingBuildLeavesNoCallsAndIsTriedAgainAtTheNextRaise)
{
    Ref<EventProbe> p = AddProbe<EventProbe>("P");
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    AddPersistent(*e, p, "OnPing", ListenerMode::NoArguments);
    // The null entry comes after a good one, so the build fails halfway. This shows that the call
    // already made for the first entry is not left behind.
    e->m_ListenerGroup->m_Entries->Add(nullptr);
    e->AddListener(ScriptAction<>([] { EventCalls().push_back("runtime"); }));
    // Repeated raises show that a failed build is not remembered as done: each one tries again and
    // throws again, with the list empty in between.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_THROW(e->Invoke(), NullReferenceException);
        EXPECT_TRUE(e->GetCallList().GetPersistentCalls().empty());
    }
    // The runtime listener has not run either, because the build comes before any call.
    EXPECT_TRUE(EventCalls().empty());
    // Index 1 is the null entry. Removing it is enough, with no other step to ask for a rebuild,
    // since the last build never finished.
    e->m_ListenerGroup->m_Entries->RemoveAt(1);
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"P.OnPing", "runtime"}));
}

TEST_F(PersistentListeners, TypeNamesLoseTheirVersionCultureAndKeyParts)
{
    // The cases vary which parts are present and in what order: Culture may come before Version,
    // and the key token may stand alone. What stays is the class and its assembly, hyphen
    // included.
    const struct
    {
        const char* stored;
        const char* trimmed;
    } cases[] = {
        {"OrvanEngine.Transform, OrvanEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", "OrvanEngine.Transform, OrvanEngine"},
        {"Game.Door, Assembly-Game, Culture=neutral, Version=1.0", "Game.Door, Assembly-Game"},
        {"Game.Door, Assembly-Game, PublicKeyToken=null", "Game.Door, Assembly-Game"},
        {"Game.Door, Assembly-Game", "Game.Door, Assembly-Game"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        ListenerArguments a;
        a.m_ObjectValueTypeName = String::New(c.stored);
        // Called directly, as happens after a load, to show that this step does the trimming.
        a.OnAfterDeserialize();
        EXPECT_EQ(ToUTF8(a.m_ObjectValueTypeName), c.trimmed);
    }
    ListenerArguments none;
    // A null name is left null: trimming neither throws nor turns it into an empty string.
    none.TrimTypeName();
    EXPECT_TRUE(ReferenceEquals(none.m_ObjectValueTypeName, nullptr));
}

TEST_F(PersistentListeners, TheStoredFormUsesTheListenerKeys)
{
    // Indentation shows nesting. The names and their order are what stored data is matched
    // against, so renaming a field shows up here. onHit passes an integer and onClick nothing, yet
    // both have the same layout, because the argument type is not a field. The serialize callbacks
    // enclose the fields of each class that has them.
    EXPECT_EQ(DescribeScriptFieldCommands(ScriptClassOf<EventOwner>(), false),
              "NestedClass onHit\n"
              "  OnBeforeSerialize OnBeforeSerialize\n"
              "  NestedClass m_ListenerGroup\n"
              "    NestedCollection m_Entries\n"
              "      ObjectReference m_TargetObject\n"
              "      String m_TargetMethodName\n"
              "      SInt32 m_ListenerMode\n"
              "      NestedClass m_ListenerArguments\n"
              "        OnBeforeSerialize OnBeforeSerialize\n"
              "        ObjectReference m_ObjectValue\n"
              "        String m_ObjectValueTypeName\n"
              "        SInt32 m_IntValue\n"
              "        Float m_FloatValue\n"
              "        String m_StringValue\n"
              "        Bool m_BoolValue\n"
              "        OnAfterDeserialize OnAfterDeserialize\n"
              "      SInt32 m_ListenerState\n"
              "  String m_EventTypeName\n"
              "  OnAfterDeserialize OnAfterDeserialize\n"
              "NestedClass onClick\n"
              "  OnBeforeSerialize OnBeforeSerialize\n"
              "  NestedClass m_ListenerGroup\n"
              "    NestedCollection m_Entries\n"
              "      ObjectReference m_TargetObject\n"
              "      String m_TargetMethodName\n"
              "      SInt32 m_ListenerMode\n"
              "      NestedClass m_ListenerArguments\n"
              "        OnBeforeSerialize OnBeforeSerialize\n"
              "        ObjectReference m_ObjectValue\n"
              "        String m_ObjectValueTypeName\n"
              "        SInt32 m_IntValue\n"
              "        Float m_FloatValue\n"
              "        String m_StringValue\n"
              "        Bool m_BoolValue\n"
              "        OnAfterDeserialize OnAfterDeserialize\n"
              "      SInt32 m_ListenerState\n"
              "  String m_EventTypeName\n"
              "  OnAfterDeserialize OnAfterDeserialize\n");
}

// Written and read back as a loaded object is: the read drops the calls built from the
// old data, and the next raise builds them from the new; a remap (an instantiated copy)
// moves the target.
TEST_F(PersistentListeners, StoredListenersAreRebuiltFromTheDataReadBack)
{
    Ref<EventProbe> a = AddProbe<EventProbe>("A");
    Ref<EventProbe> b = AddProbe<EventProbe>("B");
    Ref<EventOwner> owner = New<EventOwner>();
    // Starts from an empty list, so that index 1 below is certain to be the entry with the fixed
    // integer.
    owner->onHit->m_ListenerGroup->m_Entries->Clear();
    AddPersistent(*owner->onHit, a, "OnValue", ListenerMode::EventArguments);
    Ref<PersistentListener> fixed = AddPersistent(*owner->onHit, a, "OnValue", ListenerMode::IntArgument);
    fixed->m_ListenerArguments->m_IntValue = 9;
    // The int mode does not use this name for its call. It is set only to show that the version
    // part is gone after loading.
    fixed->m_ListenerArguments->m_ObjectValueTypeName = String::New("OrvanEngine.GameObject, OrvanEngine, Version=0.0.0.0");
    AddPersistent(*owner->onClick, b, "OnPing", ListenerMode::NoArguments);
    const dynamic_array<uint8_t> data = WriteOwner(owner.Get());

    Ref<EventOwner> loaded = New<EventOwner>();
    // Runtime listeners are not part of the stored data. This one belongs to the loaded object and
    // has to survive the read.
    loaded->onHit->AddListener(ScriptAction<int32_t>([](int32_t v) { EventCalls().push_back("runtime " + std::to_string(v)); }));
    // Without this raise there would be no built list to drop, and the test could not tell whether
    // the read discards an outdated one.
    loaded->onHit->Invoke(1);   // builds the (empty) persistent calls of the new object
    ASSERT_TRUE(ReadOwner(loaded.Get(), data));
    // The part after the backtick gives the number of type arguments, one here, followed by the
    // argument itself.
    EXPECT_EQ(ToUTF8(loaded->onHit->m_EventTypeName), "OrvanEngine.ScriptEvent`1[System.Int32], OrvanEngine");
    EXPECT_EQ(ToUTF8(loaded->onClick->ToString()), "OrvanEngine.ScriptEvent OrvanEngine.ScriptEvent, OrvanEngine");
    EXPECT_EQ(ToUTF8(loaded->onHit->m_ListenerGroup->m_Entries->operator[](1)->m_ListenerArguments->m_ObjectValueTypeName),
              "OrvanEngine.GameObject, OrvanEngine");
    // Removes the "runtime 1" recorded by the raise before the read.
    EventCalls().clear();
    loaded->onHit->Invoke(3);
    loaded->onClick->Invoke();
    // The first entry passes on the 3 of the raise, the second its stored 9, and the runtime
    // listener follows.
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"A.OnValue 3", "A.OnValue 9", "runtime 3", "B.OnPing"}));

    struct Functor : GenerateIDFunctor
    {
        InstanceID from = 0, to = 0;
        // Maps the one id it is told about and returns every other id unchanged, so only
        // references to A move.
        InstanceID GenerateInstanceID(InstanceID id, uint32_t) override { return id == from ? to : id; }
    } functor;
    functor.from = a->GetInstanceID();
    functor.to = b->GetInstanceID();
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    // Rewrites the targets in place through the same field walk. The calls built by the raise
    // above still point at A, so they must be rebuilt for the next raise to reach B.
    EventWalk{loaded.Get()}.Transfer(remap);
    EventCalls().clear();
    loaded->onHit->Invoke(4);
    // Only the target has changed: the stored 9 and the runtime listener are as before.
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"B.OnValue 4", "B.OnValue 9", "runtime 4"}));
}
// A prefab-like copy: the script component's event is written with its game object
// and read into the copy, whose listener now names the copy's own component.
TEST_F(PersistentListeners, AnInstantiatedCopyCallsItsOwnCopiedListener)
{
    // Both script objects exist before the components are added and are destroyed at the end,
    // after the two game objects that use the classes.
    MonoScript* holderScript = MonoScript::CreateForClass(ScriptClassOf<EventHolder>());
    MonoScript* probeScript = MonoScript::CreateForClass(ScriptClassOf<EventProbe>());
    Ref<GameObject> go = New<GameObject>("Root");
    Ref<EventHolder> holder = go->AddComponent(TypeOf<EventHolder>()).As<EventHolder>();
    Ref<EventProbe> probe = go->AddComponent(TypeOf<EventProbe>()).As<EventProbe>();
    ASSERT_TRUE(holder && probe);
    AddPersistent(*holder->onHit, probe, "OnValue", ListenerMode::EventArguments);
    // Builds the original's calls before copying, so a copy that shared them would record
    // "Root.OnValue 2" below.
    holder->onHit->Invoke(1);

    Ref<GameObject> copy = Object::Instantiate(go).As<GameObject>();
    ASSERT_TRUE(copy);
    Ref<EventHolder> copied = copy->GetComponent(TypeOf<EventHolder>()).As<EventHolder>();
    ASSERT_TRUE(copied);
    // The copy must own a separate event object; sharing one would make any change to either
    // side's listeners affect both.
    ASSERT_NE(copied->onHit.Get(), holder->onHit.Get());
    copied->onHit->Invoke(2);
    holder->onHit->Invoke(3);
    // The prefix tells which component was reached: "Root(Clone)" shows that the target followed
    // the copy, and the last entry that the original still calls its own component.
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"Root.OnValue 1", "Root(Clone).OnValue 2", "Root.OnValue 3"}));
    Object::DestroyImmediate(copy);
    Object::DestroyImmediate(go);
    DestroyObject(holderScript);
    DestroyObject(probeScript);
}
} // namespace OrvanEngine::scripttest
