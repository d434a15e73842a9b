// Errors raised in game code end only the message, coroutine step or event
// raise they happen in: the engine logs them with their stack trace and the
// next frame runs.
#include <gtest/gtest.h>

#include "Game/Base/Errors.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TypedLookups.h"

namespace Game::test
{
namespace
{
// One row of the error table: name goes into Listener::s_Kind to choose what gets raised, the
// other two are substrings the log record must contain.
struct Kind
{
    const char* name;
    const char* exceptionClass;
    const char* messagePart;
};
// The fixture tests below loop over this table, so a new row is tried in a message, a coroutine
// step and an event raise at once. Its name has to be one that RaiseKind and the Listener
// understand.
const std::vector<Kind> kKinds = {
    {"NullReference", "NullReferenceException", "Object reference not set"},
    {"KeyNotFound", "KeyNotFoundException", "no such key"},
    {"InvalidCast", "InvalidCastException", "not that type"},
    {"Argument", "ArgumentException", "bad argument"},
    {"Format", "FormatException", "not in a correct format"},
    {"Index", "IndexOutOfRangeException", "outside the bounds"},
    {"InvalidOperation", "InvalidOperationException", "not now"},
    {"NotSupported", "NotSupportedException", "not supported"},
    {"Overflow", "OverflowException", "overflow"},
};

// Builds one Listener object per test. The Listener's counters, flags and event are static and
// outlive a test, so they are reset before the object exists and the event and raise flag again
// afterwards.
class ErrorBoundaries : public GameWorld
{
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        Listener::s_Updates = 0;
        Listener::s_RaiseInUpdate = false;
        Listener::UpdateEvent().Clear();
        go = OrvanEngine::New<OrvanEngine::GameObject>("Thrower");
        listener = go->AddComponent<Listener>();
        // Running this frame here keeps Start, and anything it logs, out of the captures and
        // update counts that the tests take later.
        Frame(); // Start runs
    }
    void TearDown() override
    {
        // InAnEventRaise subscribes a lambda that holds a reference to a local vector. The vector
        // is gone by now, so the handler must be dropped before anything raises the event again.
        Listener::UpdateEvent().Clear();
        Listener::s_RaiseInUpdate = false;
        // The references are let go before the base takes the world down.
        listener = nullptr;
        go = nullptr;
        GameWorld::TearDown();
    }
    // The one error record of the log: names the class, carries the message and
    // a stack trace through the game's frame.
    static void ExpectLogged(const ScriptLogCapture& log, const Kind& k, const char* frame)
    {
        const std::vector<ScriptLogRecord> records = log.Records();
        // Guards records[0] below. A failed ASSERT returns from this helper but not from the
        // calling test, which goes on to its own checks.
        ASSERT_EQ(records.size(), 1u) << k.name;
        const ScriptLogRecord& r = records[0];
        // Just this bit is compared, so the record may carry other mode bits as well.
        EXPECT_EQ(r.mode & 0x20000u, 0x20000u) << k.name << ": logged as an exception";
        EXPECT_NE(r.message.find(k.exceptionClass), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(k.messagePart), std::string::npos) << r.message;
        // The frame may stand in the message or in the stack trace, so both are joined for the
        // search.
        EXPECT_NE((r.message + r.stackTrace).find(frame), std::string::npos) << k.name << ": " << r.message << "\n" << r.stackTrace;
    }
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    OrvanEngine::Ref<Listener> listener;
};

TEST_F(ErrorBoundaries, InAMessage)
{
    for (const Kind& k : kKinds)
    {
        Listener::s_Kind = k.name;
        // A new capture per kind starts empty, which lets ExpectLogged insist on exactly one
        // record.
        ScriptLogCapture log;
        go->SendMessage("OnBoom");
        ExpectLogged(log, k, "Game.Test.Listener:OnBoom");
        // Read after the raise, so the difference of one belongs to the next frame alone.
        const int before = Listener::s_Updates;
        Frame();
        EXPECT_EQ(Listener::s_Updates, before + 1) << k.name << ": the next frame runs";
    }
}

TEST_F(ErrorBoundaries, InACoroutineStep)
{
    for (const Kind& k : kKinds)
    {
        Listener::s_Kind = k.name;
        // The first step is already behind when the capture opens on the next line, so the log
        // holds just what the second step raises.
        ASSERT_TRUE(listener->StartCoroutine("Routine"));
        ScriptLogCapture log;
        Frame(); // the second step raises
        ExpectLogged(log, k, "IEnumerator:MoveNext");
        const int before = Listener::s_Updates;
        // The capture is still open during this extra frame: if the broken coroutine were resumed
        // and raised again, the count below would become 2.
        Frame();
        EXPECT_EQ(Listener::s_Updates, before + 1) << k.name;
        EXPECT_EQ(log.Count(), 1u) << k.name << ": the coroutine is over";
    }
}

TEST_F(ErrorBoundaries, InAnEventRaise)
{
    std::vector<int32_t> later;
    // The throwing handler is subscribed first and the recording one second. With the order
    // swapped, later would fill up and the check for an early end of the raise would fail.
    Listener::UpdateEvent() += Delegate<void(int32_t)>::Lambda([](int32_t) { RaiseKind(Listener::s_Kind); });
    Listener::UpdateEvent() += Delegate<void(int32_t)>::Lambda([&](int32_t v) { later.push_back(v); });
    Listener::s_RaiseInUpdate = true;
    for (const Kind& k : kKinds)
    {
        Listener::s_Kind = k.name;
        ScriptLogCapture log;
        // Taken before the frame this time, because the error happens inside Update itself: one
        // more update shows that the counter moved before the raise.
        const int before = Listener::s_Updates;
        Frame();
        ExpectLogged(log, k, "Game.Test.Listener:Update");
        EXPECT_EQ(Listener::s_Updates, before + 1) << k.name << ": the update ran up to the raise";
        EXPECT_TRUE(later.empty()) << k.name << ": the raise ended at the throwing handler";
    }
    Listener::s_RaiseInUpdate = false;
    Frame();
    // The loop's nine frames add nine updates, so passing 9 takes at least one update from outside
    // the loop.
    EXPECT_GT(Listener::s_Updates, static_cast<int>(kKinds.size()));
}

TEST(CheckedHelpers, RaiseTheNamedErrorsInsteadOfUndefinedBehaviour)
{
    std::unordered_map<std::string, int> table{{"a", 1}};
    std::vector<int> list{1, 2};
    int* none = nullptr;
    EXPECT_EQ(At(table, std::string("a")), 1);
    EXPECT_THROW(At(table, std::string("b")), OrvanEngine::KeyNotFoundException);
    // Index 2 equals the count and is the first one past the end. At and ElementAt refuse the same
    // index with different exception types, and callers may tell them apart.
    EXPECT_THROW(At(list, 2), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(At(list, -1), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_THROW(ElementAt(list, 2), OrvanEngine::IndexOutOfRangeException);
    EXPECT_THROW(Deref(none), OrvanEngine::NullReferenceException);
    EXPECT_THROW(CheckedAdd(INT32_MAX, 1), OrvanEngine::OverflowException);
    // 65536 x 65536 is 2^32, whose low 32 bits are 0, so an unchecked product would look like a
    // valid result.
    EXPECT_THROW(CheckedMul(65536, 65536), OrvanEngine::OverflowException);
    // 3e9 lies above INT32_MAX (2147483647), where a plain cast from double is undefined.
    EXPECT_THROW(CheckedToInt32(3e9), OrvanEngine::OverflowException);
    EXPECT_EQ(CheckedSub(-5, 5), -10);

    struct Case
    {
        const char* text;
        int32_t value; // when ok
        int error;     // 0 ok, 1 format, 2 overflow
    };
    // Spaces around the number and a leading plus are taken, a space inside is not. 2147483648 is
    // one past the maximum, and the twenty nines do not fit 64 bits either, so a parser that
    // merely widens its sum would miss that overflow.
    for (const Case& c : std::vector<Case>{{" 42 ", 42, 0}, {"-2147483648", INT32_MIN, 0}, {"+7", 7, 0}, {"2147483648", 0, 2},
                                           {"1.5", 0, 1}, {"", 0, 1}, {"-", 0, 1}, {"1 2", 0, 1}, {"99999999999999999999", 0, 2}})
    {
        if (c.error == 0)
            EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
        else if (c.error == 1)
            EXPECT_THROW(ParseInt32(c.text), OrvanEngine::FormatException) << c.text;
        else
            EXPECT_THROW(ParseInt32(c.text), OrvanEngine::OverflowException) << c.text;
    }
    EXPECT_EQ(ParseDouble("1.5"), 1.5) << "the decimal point whatever the locale";
    // A comma is refused rather than read as a thousands separator, which would give 15.
    EXPECT_THROW(ParseDouble("1,5"), OrvanEngine::FormatException);
}
} // namespace
} // namespace Game::test
