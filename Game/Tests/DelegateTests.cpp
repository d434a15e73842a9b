// Delegates and events: add, remove of the last equal run, raise order on a
// snapshot, self-removal, a throwing handler, and dead targets.
#include <gtest/gtest.h>

#include "Game/Base/Delegate.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TypedLookups.h"

namespace Game::test
{
namespace
{
// Checks how delegates compare and how Event and MulticastDelegate add, remove and raise them.
// Most tests follow one pattern: build a chain, raise it, and compare a list the handlers wrote to
// with the expected order. The three free handlers share g_Calls, which a test clears before a
// raise it wants to inspect; the Listener tests write to the static Listener::Heard() instead.
std::vector<std::string> g_Calls;
void HandlerA() { g_Calls.push_back("A"); }
void HandlerB() { g_Calls.push_back("B"); }
void HandlerC() { g_Calls.push_back("C"); }
using D = Delegate<void()>;
using Chain = MulticastDelegate<void()>;
const D a = D::From<&HandlerA>();
const D b = D::From<&HandlerB>();
const D c = D::From<&HandlerC>();

// One row of the table: the handlers are added one by one, then the removed ones are taken out as
// a single run. An empty removed list means no removal, and the length of raised is also the
// expected Count.
struct ChainCase
{
    const char* name;
    std::vector<D> added;
    std::vector<D> removed; // one removal of this run
    std::vector<std::string> raised;
};

class Delegates : public GameWorld
{
};

TEST_F(Delegates, AddAndRemoveFollowTheLastEqualRun)
{
    const std::vector<ChainCase> cases = {
        {"raise order is add order", {a, b, a}, {}, {"A", "B", "A"}},
        {"remove takes the most recent equal one", {a, b, a}, {a}, {"A", "B"}},
        {"remove of a run takes its last occurrence", {a, b, a, b}, {a, b}, {"A", "B"}},
        {"a run that is not contiguous stays", {a, c, b}, {a, b}, {"A", "C", "B"}},
        {"a run in other order stays", {a, b}, {b, a}, {"A", "B"}},
        {"removing what is absent changes nothing", {a}, {b}, {"A"}},
        {"removing everything leaves an empty chain", {a, b}, {a, b}, {}},
        {"removing from an empty chain", {}, {a}, {}},
    };
    for (const ChainCase& k : cases)
    {
        Event<> e;
        for (const D& d : k.added)
            e += d;
        if (!k.removed.empty())
        {
            // The run is built as a chain of its own, so that -= has to match the whole sequence.
            // Taking {a, b} out of {a, c, b} leaves all three; removing them one at a time would
            // leave only C.
            Chain run;
            for (const D& d : k.removed)
                run += d;
            e -= run;
        }
        g_Calls.clear();
        e.Raise();
        EXPECT_EQ(g_Calls, k.raised) << k.name;
        EXPECT_EQ(e.Count(), static_cast<int32_t>(k.raised.size())) << k.name;
    }
}

TEST_F(Delegates, EqualityIsTargetAndMethod)
{
    // Two instances and two methods let target and method be varied separately.
    struct Counter
    {
        int n = 0;
        void Add() { ++n; }
        void Other() {}
    } x, y;
    EXPECT_EQ(D::BindRaw<&Counter::Add>(&x), D::BindRaw<&Counter::Add>(&x));
    EXPECT_NE(D::BindRaw<&Counter::Add>(&x), D::BindRaw<&Counter::Add>(&y));
    EXPECT_NE(D::BindRaw<&Counter::Add>(&x), D::BindRaw<&Counter::Other>(&x));
    // Two lambdas with the same body are still different delegates; only a copy equals its source,
    // so a lambda that is to be removed later must be kept.
    const D l1 = D::Lambda([] {});
    const D l2 = D::Lambda([] {});
    EXPECT_EQ(l1, D(l1));
    EXPECT_NE(l1, l2);
    Event<> e;
    e += D::BindRaw<&Counter::Add>(&x);
    e -= D::BindRaw<&Counter::Add>(&x); // a new delegate of the same pair removes it
    e.Raise();
    EXPECT_EQ(x.n, 0);
}

TEST_F(Delegates, ARaiseWalksTheChainAsItWasWhenItStarted)
{
    Event<> e;
    D self;
    D late = D::Lambda([] { g_Calls.push_back("late"); });
    // Captures self by reference because the variable is assigned only here; by the time of the
    // raise it holds this very delegate, and -= can find it.
    self = D::Lambda([&] {
        g_Calls.push_back("self");
        e -= self;
        e += late;
    });
    e += self;
    e += b;
    g_Calls.clear();
    e.Raise();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"self", "B"})) << "removed and added handlers do not change this raise";
    // The second raise sees the changed chain: self is gone and late stands behind B.
    g_Calls.clear();
    e.Raise();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"B", "late"}));
}

TEST_F(Delegates, AThrowingHandlerEndsTheRaiseAndReachesTheRaiser)
{
    Event<int32_t> e;
    std::vector<int32_t> seen;
    e += Delegate<void(int32_t)>::Lambda([&](int32_t v) { seen.push_back(v); });
    e += Delegate<void(int32_t)>::Lambda([](int32_t) { ThrowInvalidOperation("handler broke"); });
    // Would add -3, so a list of just 3 shows that the handlers after the throwing one are not
    // reached.
    e += Delegate<void(int32_t)>::Lambda([&](int32_t v) { seen.push_back(-v); });
    EXPECT_THROW(e.Raise(3), OrvanEngine::InvalidOperationException);
    EXPECT_EQ(seen, (std::vector<int32_t>{3}));
    // Nested raises are allowed.
    Event<> outer, inner;
    inner += a;
    // The inner raise runs to its end inside the outer one, which then goes on with its own next
    // handler: A, then B.
    outer += D::Lambda([&] { inner.Raise(); });
    outer += b;
    g_Calls.clear();
    outer.Raise();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A", "B"}));
}

TEST_F(Delegates, ADestroyedOrFreedTargetIsSkippedWithALogLine)
{
    Event<int32_t> e;
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Ear");
    OrvanEngine::Ref<Listener> ear = go->AddComponent<Listener>();
    using H = Delegate<void(int32_t)>;
    e += H::Bind<&Listener::OnEvent>(ear);
    e += H::Lambda([](int32_t v) { Listener::Heard().push_back("lambda " + std::to_string(v)); });
    e.Raise(1);
    // The object is destroyed while ear still refers to it; that reference is needed below to
    // build an equal delegate for the removal.
    OrvanEngine::Object::DestroyImmediate(go);
    {
        ScriptLogCapture log;
        e.Raise(2);
        EXPECT_TRUE(log.ExpectMessages({"A handler whose object was destroyed was skipped: Game::test::Listener::OnEvent"}));
    }
    EXPECT_EQ(Listener::Heard(), (std::vector<std::string>{"listener 1", "lambda 1", "lambda 2"}));
    // Removal still finds the dead handler by equality.
    e -= H::Bind<&Listener::OnEvent>(ear);
    // A dead handler is skipped but not dropped from the chain, so the count falls from 2 to 1
    // only with the explicit removal.
    EXPECT_EQ(e.Count(), 1);

    // A plain script object that was freed.
    struct Note : OrvanEngine::ScriptObject
    {
        void Hear(int32_t v) { Listener::Heard().push_back("note " + std::to_string(v)); }
    };
    OrvanEngine::Ref<Note> note(new Note);
    Event<int32_t> f;
    f += H::Bind<&Note::Hear>(note);
    f.Raise(5);
    // Lets go of the test's only reference. The delegate must not keep the note alive, so the next
    // raise skips it, logs one line and leaves "note 5" as the last entry.
    note = nullptr;
    ScriptLogCapture log;
    f.Raise(6);
    EXPECT_EQ(Listener::Heard().back(), "note 5");
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(Delegates, ResultsComeFromTheLastHandler)
{
    // Each handler gets the original argument: 4 * 10 = 40, where passing results along would give
    // (4 + 1) * 10 = 50. An empty chain returns 0 and does not throw.
    MulticastDelegate<int32_t(int32_t)> m;
    m += Delegate<int32_t(int32_t)>::Lambda([](int32_t v) { return v + 1; });
    m += Delegate<int32_t(int32_t)>::Lambda([](int32_t v) { return v * 10; });
    EXPECT_EQ(m(4), 40);
    EXPECT_EQ(MulticastDelegate<int32_t(int32_t)>()(4), 0);
}
} // namespace
} // namespace Game::test
