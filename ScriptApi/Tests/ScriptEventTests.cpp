// Script events and callables: runtime listeners, the raise's snapshot, dead
// targets, typed arguments and their checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/Tests/EventTestClasses.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
void StaticListener() { EventCalls().push_back("static"); }
void NamedListener(const std::string& name, const Ref<PlainTarget>&) { EventCalls().push_back(name); }

struct ScriptEvents : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterEventTestClasses();
        EventCalls().clear();
    }
    // A lambda listener that records its name.
    static ScriptAction<> Say(const char* name)
    {
        return ScriptAction<>([name] { EventCalls().push_back(name); });
    }
};
} // namespace

TEST_F(ScriptEvents, ACallbackAddedTwiceRunsTwiceAndOneRemovalTakesBoth)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    Ref<PlainTarget> a = New<PlainTarget>("a");
    Ref<PlainTarget> b = New<PlainTarget>("b");
    const ScriptAction<> onA(a, &PlainTarget::Ping);
    e->AddListener(onA);
    e->AddListener(onA);
    e->AddListener(ScriptAction<>(b, &PlainTarget::Ping));
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"a.Ping", "a.Ping", "b.Ping"}));
    // Matched by target identity and method: another object's same method stays.
    EventCalls().clear();
    e->RemoveListener(ScriptAction<>(a, &PlainTarget::Ping));
    e->RemoveListener(ScriptAction<>(a, &PlainTarget::Pong));
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"b.Ping"}));
}

// A function taking its arguments by reference is one identity however often it is
// named, like one taking them by value; a lambda is not.
TEST_F(ScriptEvents, AFreeFunctionTakingItsArgumentsByReferenceIsRemovedByItself)
{
    using Action = ScriptAction<std::string, Ref<PlainTarget>>;
    Ref<ScriptEvent<std::string, Ref<PlainTarget>>> e = New<ScriptEvent<std::string, Ref<PlainTarget>>>();
    e->AddListener(&NamedListener);
    e->AddListener(NamedListener);
    e->AddListener(Action([](std::string, Ref<PlainTarget>) { EventCalls().push_back("lambda"); }));
    e->Invoke("named", New<PlainTarget>("a"));
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"named", "named", "lambda"}));
    EventCalls().clear();
    e->RemoveListener(&NamedListener);
    e->RemoveListener(Action([](std::string, Ref<PlainTarget>) {}));
    e->Invoke("again", nullptr);
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"lambda"}));
}

// Removal takes every copy wherever it stands and keeps the others in their order.
TEST_F(ScriptEvents, RemovingInterleavedCopiesKeepsTheRestInOrder)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    Ref<PlainTarget> a = New<PlainTarget>("a");
    Ref<PlainTarget> b = New<PlainTarget>("b");
    const ScriptAction<> onA(a, &PlainTarget::Ping);
    for (const ScriptAction<>& each : {onA, ScriptAction<>(b, &PlainTarget::Ping), onA, ScriptAction<>(b, &PlainTarget::Pong), onA, onA})
        e->AddListener(each);
    e->RemoveListener(onA);
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"b.Ping", "b.Pong"}));
}

TEST_F(ScriptEvents, ARaiseWalksTheListenersAsTheyWereWhenItBegan)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    const ScriptAction<> late = Say("late");
    const ScriptAction<> added = Say("added");
    e->AddListener(ScriptAction<>([&] {
        EventCalls().push_back("first");
        if (EventCalls().size() == 1)
        {
            e->AddListener(added);
            e->RemoveListener(late);
        }
    }));
    e->AddListener(late);
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"first", "late"}));
    EventCalls().clear();
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"first", "added"}));

    // RemoveAllListeners during a raise: this raise still runs them all.
    Ref<ScriptEvent<>> f = New<ScriptEvent<>>();
    f->AddListener(ScriptAction<>([&] { f->RemoveAllListeners(); }));
    f->AddListener(Say("after clear"));
    EventCalls().clear();
    f->Invoke();
    f->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"after clear"}));
}

// A nested raise of the same event keeps the outer raise's own listeners and value.
TEST_F(ScriptEvents, ANestedRaiseLeavesTheOuterRaisesSnapshotAndArgumentAlone)
{
    Ref<ScriptEvent<int32_t>> e = New<ScriptEvent<int32_t>>();
    e->AddListener(ScriptAction<int32_t>([&](int32_t v) {
        EventCalls().push_back("outer-first " + std::to_string(v));
        if (v == 1)
        {
            e->AddListener(ScriptAction<int32_t>([](int32_t w) { EventCalls().push_back("new " + std::to_string(w)); }));
            e->Invoke(2);
        }
    }));
    e->AddListener(ScriptAction<int32_t>([](int32_t v) { EventCalls().push_back("second " + std::to_string(v)); }));
    e->Invoke(1);
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"outer-first 1", "outer-first 2", "second 2", "new 2", "second 1"}));
}

TEST_F(ScriptEvents, ADestroyedEngineTargetIsSkippedWhilePlainAndStaticTargetsAlwaysRun)
{
    Ref<GameObject> go = New<GameObject>("Owner");
    Ref<EventProbe> probe = go->AddComponent(TypeOf<EventProbe>()).As<EventProbe>();
    ASSERT_TRUE(probe);
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    e->AddListener(ScriptAction<>(probe, &EventProbe::OnPing));
    e->AddListener(ScriptAction<>(New<PlainTarget>("plain"), &PlainTarget::Ping));
    e->AddListener(&StaticListener);
    e->Invoke();
    Object::DestroyImmediate(go);
    EXPECT_FALSE(probe);
    probe = nullptr;   // the wrapper may go now; its listener still stands
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"Owner.OnPing", "plain.Ping", "static", "plain.Ping", "static"}));
}

TEST_F(ScriptEvents, AnErrorEndsTheRaiseAtItsListenerAndTheNextRaiseStartsOver)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    bool fail = true;
    e->AddListener(Say("one"));
    e->AddListener(ScriptAction<>([&] {
        if (fail)
            RaiseInvalidOperationException("%s", "listener failed");
    }));
    e->AddListener(Say("three"));
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { e->Invoke(); }), "listener failed");
    fail = false;
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"one", "one", "three"}));
}

TEST_F(ScriptEvents, AnEmptyCallbackIsStoredAndRaisesWhenReached)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    e->AddListener(Say("before"));
    e->AddListener(ScriptAction<>());
    e->AddListener(Say("after"));
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { e->Invoke(); }), "");
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"before"}));
    EXPECT_THROW(e->RemoveListener(Say("before")), NullReferenceException);
    EXPECT_THROW(e->RemoveListener(ScriptAction<>()), NullReferenceException);
}

TEST_F(ScriptEvents, ChainsCallEarlierMembersFirstAndRemoveTheLastEqualRun)
{
    Ref<PlainTarget> a = New<PlainTarget>("a");
    const ScriptAction<> ping(a, &PlainTarget::Ping);
    const ScriptAction<> pong(a, &PlainTarget::Pong);
    ScriptAction<> chain = ping;
    chain += pong;
    chain += ping;
    chain();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"a.Ping", "a.Pong", "a.Ping"}));
    EXPECT_TRUE(chain.Matches(a.Get(), ping.GetMethod()));
    EventCalls().clear();
    chain -= ScriptAction<>(a, &PlainTarget::Ping);   // a new action for the same method
    chain();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"a.Ping", "a.Pong"}));
    EXPECT_TRUE(ScriptAction<>::Remove(ScriptAction<>::Remove(chain, ping), pong).IsEmpty());
    // A member that empties the very action it runs from finishes the chain it started.
    ScriptAction<> self;
    self = ScriptAction<>([&] {
        EventCalls().push_back("self");
        self = nullptr;
    });
    self += Say("next");
    EventCalls().clear();
    self();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"self", "next"}));
    EXPECT_TRUE(self.IsEmpty());
    // A lambda is equal only to its own copies.
    const ScriptAction<> l = Say("l");
    EXPECT_TRUE(l == ScriptAction<>(l));
    EXPECT_FALSE(l == Say("l"));
}

TEST_F(ScriptEvents, DelegatesMadeFromMethodsFoundByNameCallAndNameThoseMethods)
{
    Ref<PlainTarget> a = New<PlainTarget>("a");
    Ref<PlainTarget> b = New<PlainTarget>("b");
    const ScriptMethod* ping = ScriptEventBase::FindListenerMethod(a.Get(), "Ping", {});
    const ScriptMethod* pong = ScriptEventBase::FindListenerMethod(a.Get(), "Pong", {});
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(pong, nullptr);
    const ScriptAction<> aPing = DelegateUtility::CreateDelegate<ScriptAction<>>(ping, a);
    aPing();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"a.Ping"}));
    EXPECT_TRUE(DelegateUtility::GetMethodInfo(aPing) == ActionMethodKey::ForScriptMethod(ping));
    EXPECT_FALSE(DelegateUtility::GetMethodInfo(DelegateUtility::CreateDelegate<ScriptAction<>>(pong, a)) == DelegateUtility::GetMethodInfo(aPing));
    EXPECT_TRUE(DelegateUtility::GetMethodInfo(DelegateUtility::CreateDelegate<ScriptAction<>>(ping, b)) == DelegateUtility::GetMethodInfo(aPing));
    // A method that does not take the delegate's arguments, a missing target, and the null delegate.
    EXPECT_THROW(DelegateUtility::CreateDelegate<ScriptAction<int32_t>>(ping, a), ArgumentException);
    EXPECT_THROW(DelegateUtility::CreateDelegate<ScriptAction<>>(ping, nullptr), ArgumentException);
    EXPECT_THROW(DelegateUtility::GetMethodInfo(ScriptAction<>()), NullReferenceException);

    // The event removes a listener by the method a delegate names: one made anew for
    // the same target and method takes it, one for another target does not.
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    e->AddListener(aPing);
    e->AddListener(DelegateUtility::CreateDelegate<ScriptAction<>>(ping, b));
    e->RemoveListener(DelegateUtility::CreateDelegate<ScriptAction<>>(ping, a));
    EventCalls().clear();
    e->Invoke();
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"b.Ping"}));
}

TEST_F(ScriptEvents, ListenerArgumentsAreCheckedAndConvertedToTheirDeclaredType)
{
    // A derived class passes a check for its base; an unrelated class is refused.
    Ref<ScriptObject> derived = New<DerivedTarget>("d");
    Ref<ScriptObject> plain = New<PlainTarget>("p");
    EXPECT_NO_THROW(CheckListenerArgument<Ref<PlainTarget>>(MakeEventArgument(derived)));
    const std::string refused = RaisedMessage<ArgumentException>([&] { CheckListenerArgument<Ref<DerivedTarget>>(MakeEventArgument(plain)); });
    EXPECT_NE(refused.find("Test.PlainTarget"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Test.DerivedTarget"), std::string::npos) << refused;
    int32_t number = 3;
    EXPECT_THROW(CheckListenerArgument<float>(MakeEventArgument(number)), ArgumentException);

    // A value listener given a null element, and a count that does not fit.
    DelegateListenerCall<int32_t> call(ScriptAction<int32_t>([](int32_t) {}));
    const EventArgument none;
    EXPECT_THROW(call.Invoke(EventArguments{&none, 1}), NullReferenceException);
    EXPECT_THROW(call.Invoke(EventArguments{}), ArgumentException);

    // A reference event raised with null passes null.
    Ref<ScriptEvent<Ref<String>>> text = New<ScriptEvent<Ref<String>>>();
    text->AddListener(ScriptAction<Ref<String>>([](Ref<String> s) { EventCalls().push_back(s.IsNullReference() ? "null" : ToUTF8(s)); }));
    text->Invoke(nullptr);
    text->Invoke(String::New("x"));
    EXPECT_EQ(EventCalls(), (std::vector<std::string>{"null", "x"}));

    // C++ types the script runtime does not know work for runtime listeners.
    Ref<ScriptEvent<std::string, int32_t>> native = New<ScriptEvent<std::string, int32_t>>();
    native->AddListener(ScriptAction<std::string, int32_t>([](std::string s, int32_t n) { EventCalls().push_back(s + std::to_string(n)); }));
    native->Invoke("n", 2);
    EXPECT_EQ(EventCalls().back(), "n2");
    EXPECT_EQ(native->FindEventMethod("OnPing", New<PlainTarget>().Get()), nullptr);
}
} // namespace OrvanEngine::scripttest
