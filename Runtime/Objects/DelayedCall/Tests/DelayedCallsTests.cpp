#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/DelayedCall/DelayedCalls.h"

namespace
{
DelayedCallClock gClock;
// The objects that are there: an ID's object lies at its value in the storage (0: none).
std::map<int32_t, int> gAlive;
std::vector<std::string> gEvents;
DelayedCalls* gCalls;
char gObjectStorage[64];

DelayedCallClock Clock() { return gClock; }
Object* Lookup(int32_t id)
{
    auto it = gAlive.find(id);
    return it != gAlive.end() && it->second ? reinterpret_cast<Object*>(gObjectStorage + (it->second & 63)) : nullptr;
}

const char* Name(void* ud) { return static_cast<const char*>(ud); }
int RunCall(Object*, void* ud)
{
    gEvents.push_back(std::string("run ") + Name(ud));
    return 1;
}
int RunReturnsZero(Object*, void* ud)
{
    gEvents.push_back(std::string("run ") + Name(ud));
    return 0;
}
int RunNotingObject(Object* o, void* ud)
{
    gEvents.push_back(std::string("run ") + Name(ud) + " on " + std::to_string(reinterpret_cast<char*>(o) - gObjectStorage));
    return 1;
}
void Cleanup(void* ud) { gEvents.push_back(std::string("cleanup ") + Name(ud)); }

struct DelayedCallsFixture : ::testing::Test
{
    DelayedCalls calls{&Lookup};
    void SetUp() override
    {
        gClock = DelayedCallClock();
        gAlive = {{1, 1}, {2, 2}};
        gEvents.clear();
        gCalls = &calls;
        SetDelayedCallClockSource(&Clock);
    }
    void TearDown() override { SetDelayedCallClockSource(nullptr); }
    void Frame(int32_t frame, double time)
    {
        gClock.frameCount = frame;
        gClock.frameTime = gClock.currentTime = gClock.fixedTime = time;
    }
};
}

TEST_F(DelayedCallsFixture, CallAddedDuringAPassWaitsForTheNextMatchingPass)
{
    static auto adder = [](Object*, void* ud) -> int {
        gEvents.push_back(std::string("run ") + Name(ud));
        gCalls->CallDelayed(&RunCall, 1, (void*)"added", nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
        return 0;
    };
    Frame(1, 1.0);
    calls.CallDelayed(adder, 1, (void*)"adder", nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.Update(kRunDynamicFrameRate);   // after the updates
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run adder"}));
    calls.Update(kRunDynamicFrameRate);   // after the late updates, same frame
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run adder", "run added"}));
}

TEST_F(DelayedCallsFixture, PlainYieldFromLateUpdateRunsInTheNextFrame)
{
    Frame(1, 1.0);
    calls.CallDelayed(&RunCall, 1, (void*)"yield", nullptr, kRunCoroutine, 0.0f, 0.0f);
    calls.Update(kRunDynamicFrameRate);
    calls.Update(kEndOfFrame);
    EXPECT_TRUE(gEvents.empty());
    Frame(2, 1.02);
    calls.Update(kRunStartupFrame);
    EXPECT_TRUE(gEvents.empty());
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run yield"}));
}

TEST_F(DelayedCallsFixture, OverdueRepeatingCallRunsOncePerPass)
{
    Frame(1, 0.0);
    calls.CallDelayed(&RunCall, 1, (void*)"r", nullptr, kRunDynamicFrameRate, 0.0f, 0.02f);
    Frame(2, 0.1);
    for (int i = 0; i < 3; ++i)
        calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(calls.GetCallCount(), 1u);
}

TEST_F(DelayedCallsFixture, CancellingTheNextCallFromAFunctionKeepsItFromRunning)
{
    static auto canceller = [](Object*, void*) -> int {
        gEvents.push_back("canceller");
        gCalls->CancelCallDelayed(2, &RunCall);
        return 0;
    };
    Frame(1, 1.0);
    calls.CallDelayed(canceller, 1, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 2, (void*)"victim", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    Frame(2, 1.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"canceller", "cleanup victim"}));
    EXPECT_EQ(calls.GetCallCount(), 0u);
}

TEST_F(DelayedCallsFixture, CallOfADestroyedObjectIsDroppedWithItsCleanUp)
{
    Frame(1, 1.0);
    calls.CallDelayed(&RunCall, 2, (void*)"gone", &Cleanup, kRunDynamicFrameRate, 0.5f, 0.0f);
    gAlive[2] = 0;
    calls.Update(kRunDynamicFrameRate);
    EXPECT_TRUE(gEvents.empty());   // not due yet
    Frame(2, 2.0);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"cleanup gone"}));
}

TEST_F(DelayedCallsFixture, OneShotCleanUpRunsOnlyWhenTheFunctionAnswersOne)
{
    Frame(1, 1.0);
    calls.CallDelayed(&RunCall, 1, (void*)"one", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunReturnsZero, 1, (void*)"zero", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    Frame(2, 1.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run one", "cleanup one", "run zero"}));
}

TEST_F(DelayedCallsFixture, ClearAllRunsShutdownCallsOfLiveObjectsAndEveryCleanUp)
{
    calls.CallDelayed(&RunCall, 1, (void*)"destroy", &Cleanup, kRunDelayedDestroy, 5.0f, 0.0f);
    calls.CallDelayed(&RunCall, 2, (void*)"dead", &Cleanup, kRunDelayedDestroy, 6.0f, 0.0f);
    calls.CallDelayed(&RunCall, 1, (void*)"invoke", &Cleanup, kRunInvoke, 7.0f, 0.0f);
    gAlive[2] = 0;
    calls.ClearAll();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run destroy", "cleanup destroy", "cleanup dead", "cleanup invoke"}));
    EXPECT_EQ(calls.GetCallCount(), 0u);
}

TEST_F(DelayedCallsFixture, ACallClearedAtShutdownThatCancelsOtherObjectsCallsDropsEachOnce)
{
    // The shutdown function of object 1 ends object 2's calls, its clean-up object
    // 3's (as a component destroyed at shutdown ends its invokes and coroutines):
    // each cancelled call is cleaned up once and never run, and the list is left
    // empty and whole for the next user.
    static auto destroyer = [](Object*, void* ud) -> int {
        gEvents.push_back(std::string("run ") + Name(ud));
        gCalls->CancelCallDelayed(2, &RunCall);
        return kDelayedCallRunCleanup;
    };
    static auto destroyingCleanup = [](void* ud) {
        gEvents.push_back(std::string("cleanup ") + Name(ud));
        gCalls->CancelCallDelayed(3, &RunCall);
    };
    gAlive = {{1, 1}, {2, 2}, {3, 3}};
    Frame(1, 1.0);
    calls.CallDelayed(destroyer, 1, (void*)"destroy", destroyingCleanup, kRunDelayedDestroy, 1.0f, 0.0f);
    calls.CallDelayed(&RunCall, 2, (void*)"invoke", &Cleanup, kRunDelayedDestroy, 2.0f, 0.0f);
    calls.CallDelayed(&RunCall, 2, (void*)"coroutine", &Cleanup, kRunCoroutine, 1.5f, 0.0f);
    calls.CallDelayed(&RunCall, 3, (void*)"later", &Cleanup, kRunDelayedDestroy, 3.0f, 0.0f);
    calls.ClearAll();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run destroy", "cleanup invoke", "cleanup coroutine", "cleanup destroy", "cleanup later"}));
    EXPECT_EQ(calls.GetCallCount(), 0u);
    EXPECT_FALSE(calls.HasDelayedCall(2, &RunCall));

    // The list still works: a call for a cleared object runs and clears again.
    gEvents.clear();
    calls.CallDelayed(&RunCall, 2, (void*)"next", &Cleanup, kRunDelayedDestroy, 0.0f, 0.0f);
    Frame(2, 1.5);
    calls.Update(kRunDynamicFrameRate);
    calls.CallDelayed(&RunCall, 3, (void*)"last", &Cleanup, kRunDelayedDestroy, 5.0f, 0.0f);
    calls.ClearAll();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run next", "cleanup next", "run last", "cleanup last"}));
}

TEST_F(DelayedCallsFixture, WaitForNextFrameHoldsACallUntilTheFrameAdvances)
{
    Frame(5, 1.0);
    calls.CallDelayed(&RunCall, 1, (void*)"f", nullptr, kRunCoroutine, -1.0f, 0.0f);
    Frame(5, 1.0);
    calls.Update(kRunDynamicFrameRate);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_TRUE(gEvents.empty());
    Frame(6, 1.01);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents.size(), 1u);
    EXPECT_TRUE(calls.HasDelayedCall(1, &RunCall) == false);
}

TEST_F(DelayedCallsFixture, CallsRunByDueTimeThenAddedOrderWhateverOrderTheyCameIn)
{
    // Later due times first, equal ones interleaved: the list keeps due order and,
    // among equal times, the order of adding; nodes freed by a pass are reused.
    Frame(1, 1.0);
    const struct
    {
        const char* name;
        float delay;
    } calls_[] = {{"c1", 2.0f}, {"a1", 0.0f}, {"b1", 1.0f}, {"a2", 0.0f}, {"c2", 2.0f}, {"b2", 1.0f}, {"a3", 0.0f}};
    for (const auto& c : calls_)
        calls.CallDelayed(&RunCall, 1, (void*)c.name, nullptr, kRunDynamicFrameRate, c.delay, 0.0f);
    Frame(2, 3.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run a1", "run a2", "run a3", "run b1", "run b2", "run c1", "run c2"}));
    EXPECT_EQ(0u, calls.GetCallCount());
    gEvents.clear();
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 200; ++i)
            calls.CallDelayed(&RunCall, 1, (void*)"again", nullptr, kRunDynamicFrameRate, float(200 - i), 0.0f);
        Frame(3 + round, 1000.0 * (round + 1));
        calls.Update(kRunDynamicFrameRate);
    }
    EXPECT_EQ(600u, gEvents.size());
    EXPECT_EQ(0u, calls.GetCallCount());
}

TEST_F(DelayedCallsFixture, NextFrameCallsKeepTheirPlaceAmongOtherCallsDueInTheSamePass)
{
    // Next-frame continuations and ordinary calls mixed: a pass runs them by due
    // time, then order of adding, whichever list holds them; a pass of another
    // mode and a call not yet allowed in this frame leave them where they are.
    Frame(1, 1.0);
    const struct
    {
        const char* name;
        int32_t modes;
        float delay;
    } adds[] = {{"late", kRunDynamicFrameRate, 0.005f}, {"co1", kRunCoroutine, 0.0f}, {"inv", kRunDynamicFrameRate, 0.0f},
                {"co2", kRunCoroutine, 0.0f}, {"early", kRunDynamicFrameRate, -0.5f}, {"co3", kRunCoroutine, 0.0f}};
    for (const auto& a : adds)
        calls.CallDelayed(&RunCall, 1, (void*)a.name, &Cleanup, a.modes, a.delay, 0.0f);
    Frame(2, 1.01);
    calls.Update(kRunFixedFrameRate);
    EXPECT_TRUE(gEvents.empty());
    calls.CallDelayed(&RunCall, 1, (void*)"co4", nullptr, kRunCoroutine, 0.0f, 0.0f); // waits for frame 3
    calls.CancelCallDelayed(1, &RunCall, [](void* ud, void*) { return std::string(Name(ud)) == "co3"; });
    EXPECT_EQ(6u, calls.GetCallCount());
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"cleanup co3", "run early", "cleanup early", "run co1", "cleanup co1", "run inv",
                                                 "cleanup inv", "run co2", "cleanup co2", "run late", "cleanup late"}));
    EXPECT_TRUE(calls.HasDelayedCall(1, &RunCall));
    gEvents.clear();
    Frame(3, 1.02);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run co4"}));
    EXPECT_EQ(0u, calls.GetCallCount());
}

TEST_F(DelayedCallsFixture, NextFrameCallsChangedDuringTheirOwnPass)
{
    // The first continuation cancels one queued after it and adds one; the
    // cancelled one never runs, the added one waits for the next frame, and
    // a dead object's continuation is dropped with its clean-up.
    static auto meddler = [](Object*, void* ud) -> int {
        gEvents.push_back(std::string("run ") + Name(ud));
        gCalls->CancelCallDelayed(2, &RunCall);
        gCalls->CallDelayed(&RunCall, 1, (void*)"again", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
        return 1;
    };
    Frame(1, 1.0);
    calls.CallDelayed(meddler, 1, (void*)"meddler", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 2, (void*)"victim", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 3, (void*)"dead", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 1, (void*)"last", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    Frame(2, 1.02);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run meddler", "cleanup victim", "cleanup meddler", "cleanup dead", "run last",
                                                 "cleanup last"}));
    gEvents.clear();
    calls.Update(kRunDynamicFrameRate);
    EXPECT_TRUE(gEvents.empty());
    Frame(3, 1.04);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run again", "cleanup again"}));
    calls.CallDelayed(&RunCall, 1, (void*)"shutdown", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    gEvents.clear();
    calls.ClearAll();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"cleanup shutdown"}));
    EXPECT_EQ(0u, calls.GetCallCount());
}

namespace
{
// Answers "again" while its name's count of runs left is above zero.
std::map<std::string, int> gAgainRuns;
int RunAgain(Object*, void* ud)
{
    gEvents.push_back(std::string("run ") + Name(ud));
    return --gAgainRuns[Name(ud)] > 0 ? kDelayedCallAgain : kDelayedCallRunCleanup;
}
} // namespace

TEST_F(DelayedCallsFixture, ACallThatAnswersAgainRunsNextFrameAsIfItHadAddedItselfLast)
{
    // "a" adds "added" while it runs, then answers again: next frame "added" comes
    // first. Between frames the call is queued (counted, found, cancellable).
    static auto adder = [](Object* o, void* ud) -> int {
        if (gAgainRuns[Name(ud)] == 3)
            gCalls->CallDelayed(&RunCall, 2, (void*)"added", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
        return RunAgain(o, ud);
    };
    gAgainRuns = {{"a", 3}, {"b", 1}};
    Frame(1, 1.0);
    calls.CallDelayed(adder, 1, (void*)"a", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(&RunAgain, 2, (void*)"b", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    Frame(2, 1.02);
    calls.Update(kRunDynamicFrameRate);
    calls.Update(kRunDynamicFrameRate); // the same frame: nothing is due again
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run a", "run b", "cleanup b"}));
    EXPECT_EQ(calls.GetCallCount(), 2u);
    EXPECT_TRUE(calls.HasDelayedCall(1, adder));
    gEvents.clear();
    Frame(3, 1.04);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run added", "cleanup added", "run a"}));
    gEvents.clear();
    Frame(4, 1.06);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run a", "cleanup a"}));
    EXPECT_EQ(calls.GetCallCount(), 0u);
}

TEST_F(DelayedCallsFixture, ACallQueuedAgainIsFoundByLaterCallsOfTheSamePass)
{
    // Later calls of the pass cancel, ask about and clear calls queued again
    // earlier in it; "f" is queued again after everything queued was cancelled,
    // with an earlier due time (its fixed step's) than the cancelled "a".
    static auto canceller = [](Object*, void* ud) -> int {
        gEvents.push_back(std::string("run ") + Name(ud));
        gEvents.push_back(gCalls->HasDelayedCall(1, &RunAgain) ? "has a" : "no a");
        gCalls->CancelCallDelayed(1, &RunAgain);
        return kDelayedCallRunCleanup;
    };
    static auto fCanceller = [](Object*, void* ud) -> int {
        gEvents.push_back(std::string("run ") + Name(ud));
        gCalls->CancelCallDelayed(3, &RunAgain);
        return kDelayedCallRunCleanup;
    };
    gAlive = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    gAgainRuns = {{"a", 5}, {"f", 5}};
    Frame(1, 1.0);
    calls.CallDelayed(&RunAgain, 1, (void*)"a", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(canceller, 2, (void*)"b", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(&RunAgain, 3, (void*)"f", &Cleanup, kRunCoroutine | kRunFixedFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(fCanceller, 4, (void*)"g", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    Frame(2, 1.02);
    gClock.fixedTime = 1.01;
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run a", "run b", "has a", "cleanup a", "cleanup b", "run f", "run g", "cleanup f",
                                                 "cleanup g"}));
    EXPECT_EQ(calls.GetCallCount(), 0u);
    gEvents.clear();
    Frame(3, 1.04);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_TRUE(gEvents.empty());

    // Everything cleared from inside a call, after one was queued again.
    static auto clearer = [](Object*, void*) -> int {
        gEvents.push_back("clear");
        gCalls->ClearAll();
        return kDelayedCallAgain;
    };
    gAgainRuns = {{"a", 5}};
    calls.CallDelayed(&RunAgain, 1, (void*)"a", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(clearer, 2, (void*)"c", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    Frame(4, 1.06);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run a", "clear", "cleanup a"}));
    EXPECT_EQ(calls.GetCallCount(), 1u); // what the clearing call itself asked for after the clearing
    gEvents.clear();
    calls.ClearAll();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"cleanup c"}));
}

TEST_F(DelayedCallsFixture, AnObjectFoundOnceIsKeptUntilItLeavesAndItsIDMayNameAnotherLater)
{
    // Found by its first call, kept for the next ones; once told it left, its calls
    // look again: dropped while nothing has the ID, run on whatever has it later.
    Frame(1, 1.0);
    calls.CallDelayed(&RunNotingObject, 1, (void*)"first", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunNotingObject, 1, (void*)"second", &Cleanup, kRunDynamicFrameRate, 1.0f, 0.0f);
    calls.CallDelayed(&RunNotingObject, 1, (void*)"third", &Cleanup, kRunDynamicFrameRate, 2.0f, 0.0f);
    calls.CallDelayed(&RunNotingObject, 1, (void*)"fourth", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    Frame(2, 1.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run first on 1", "cleanup first", "run fourth on 1", "cleanup fourth"}));
    gEvents.clear();
    gAlive[1] = 0;
    calls.ForgetObject(1);
    Frame(3, 2.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"cleanup second"}));
    gEvents.clear();
    gAlive[1] = 7;
    Frame(4, 3.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run third on 7", "cleanup third"}));
    calls.ForgetObject(5); // nothing queued for it
    EXPECT_EQ(0u, calls.GetCallCount());
}

TEST_F(DelayedCallsFixture, CancellingOneObjectsCallsLeavesEveryOtherObjectsCallsInOrder)
{
    // Many objects with a next-frame call and a later one each; cancelling and
    // asking about some objects, from outside and from inside a pass, sees only
    // their own calls.
    constexpr int kObjects = 200;
    static std::vector<std::string> names;
    names.clear();
    for (int id = 1; id <= kObjects; ++id)
    {
        gAlive[id] = id;
        names.push_back("co" + std::to_string(id));
        names.push_back("later" + std::to_string(id));
    }
    Frame(1, 1.0);
    for (int id = 1; id <= kObjects; ++id)
    {
        calls.CallDelayed(&RunCall, id, (void*)names[2 * (id - 1)].c_str(), &Cleanup, kRunCoroutine, 0.0f, 0.0f);
        calls.CallDelayed(&RunCall, id, (void*)names[2 * (id - 1) + 1].c_str(), &Cleanup, kRunDynamicFrameRate, 0.5f, 0.0f);
    }
    static auto stopper = [](Object*, void*) -> int {
        for (int id = 3; id <= kObjects; id += 3)
            gCalls->CancelCallDelayed(id, &RunCall);
        return 1;
    };
    calls.CallDelayed(stopper, 1, nullptr, nullptr, kRunCoroutine, 0.0f, 0.0f);
    for (int id = 2; id <= kObjects; id += 3)
        calls.CancelCallDelayed(id, &RunCall, [](void* ud, void*) { return std::string(Name(ud)).rfind("co", 0) == 0; });
    for (int id = 1; id <= kObjects; ++id)
    {
        EXPECT_EQ(id % 3 != 2, calls.HasDelayedCall(id, &RunCall, [](void* ud, void*) { return std::string(Name(ud)).rfind("co", 0) == 0; })) << id;
        EXPECT_TRUE(calls.HasDelayedCall(id, &RunCall)) << id;
    }
    Frame(2, 1.6);
    calls.Update(kRunDynamicFrameRate);
    std::vector<std::string> expected;
    for (int id = 2; id <= kObjects; id += 3)
        expected.push_back("cleanup co" + std::to_string(id));
    auto ran = [&](const std::string& what) {
        expected.push_back("run " + what);
        expected.push_back("cleanup " + what);
    };
    for (int id = 1; id <= kObjects; ++id)
        if (id % 3 != 2)
            ran("co" + std::to_string(id));
    // The stopper was added after every object's next-frame call.
    for (int id = 3; id <= kObjects; id += 3)
        expected.push_back("cleanup later" + std::to_string(id));
    for (int id = 1; id <= kObjects; ++id)
        if (id % 3 != 0)
            ran("later" + std::to_string(id));
    EXPECT_EQ(gEvents, expected);
    EXPECT_EQ(0u, calls.GetCallCount());
    for (int id = 1; id <= kObjects; ++id)
        EXPECT_FALSE(calls.HasDelayedCall(id, &RunCall));
}

TEST_F(DelayedCallsFixture, AnObjectThatLeavesDuringAPassLosesItsLaterCallsInThatPass)
{
    // Both objects are found (and kept) in the first pass. In the second, object 1's
    // call removes object 2, and object 2's own call removes itself: the calls each
    // had queued after that point, next-frame, timed and repeating alike, are dropped
    // with their clean-ups instead of reaching the kept object.
    static auto removeOther = [](Object*, void*) -> int {
        gEvents.push_back("remove 2");
        gAlive[2] = 0;
        gCalls->ForgetObject(2);
        return 1;
    };
    static auto removeSelf = [](Object*, void*) -> int {
        gEvents.push_back("remove 1");
        gAlive[1] = 0;
        gCalls->ForgetObject(1);
        return 1;
    };
    Frame(1, 1.0);
    calls.CallDelayed(&RunNotingObject, 1, (void*)"a", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunNotingObject, 2, (void*)"b", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"run a on 1", "cleanup a", "run b on 2", "cleanup b"}));
    gEvents.clear();
    Frame(2, 2.0);
    calls.CallDelayed(removeOther, 1, nullptr, nullptr, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 2, (void*)"2 next frame", &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 2, (void*)"2 repeating", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.5f);
    calls.CallDelayed(removeSelf, 1, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 1, (void*)"1 after", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunCall, 1, (void*)"1 later", &Cleanup, kRunDynamicFrameRate, 5.0f, 0.0f);
    Frame(3, 2.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"remove 2", "cleanup 2 next frame", "cleanup 2 repeating", "remove 1", "cleanup 1 after"}));
    EXPECT_FALSE(calls.HasDelayedCall(2, &RunCall));
    EXPECT_TRUE(calls.HasDelayedCall(1, &RunCall)) << "still queued, dropped when due";
    gEvents.clear();
    Frame(4, 8.0);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"cleanup 1 later"}));
    EXPECT_EQ(0u, calls.GetCallCount());
}

TEST_F(DelayedCallsFixture, ObjectsLeavingOnAnotherThreadAreLookedUpAgainBeforeTheNextCall)
{
    Frame(1, 1.0);
    calls.CallDelayed(&RunNotingObject, 1, (void*)"first", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunNotingObject, 2, (void*)"first", &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    calls.CallDelayed(&RunNotingObject, 1, (void*)"second", &Cleanup, kRunDynamicFrameRate, 1.0f, 0.0f);
    calls.CallDelayed(&RunNotingObject, 2, (void*)"second", &Cleanup, kRunDynamicFrameRate, 1.0f, 0.0f);
    calls.Update(kRunDynamicFrameRate);
    gEvents.clear();
    // Object 1 goes on a loading thread, which cannot touch the list: it only says so.
    gAlive[1] = 0;
    std::thread([this] { calls.ForgetAllObjectsFromAnyThread(); }).join();
    Frame(2, 2.5);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"cleanup second", "run second on 2", "cleanup second"}));
    EXPECT_EQ(0u, calls.GetCallCount());
}

TEST_F(DelayedCallsFixture, ManyContinuationsKeepTheirOrderWhileTheQueueGrowsUnderThem)
{
    // Far more continuations than the queue first holds, answering again while
    // calls are added between them: each frame runs them in the order of adding.
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 300; ++i)
        names.push_back("c" + std::to_string(i));
    gAgainRuns.clear();
    for (const std::string& n : names)
        gAgainRuns[n] = 3;
    Frame(1, 1.0);
    for (const std::string& n : names)
        calls.CallDelayed(&RunAgain, 1 + int32_t(&n - names.data()) % 2, (void*)n.c_str(), &Cleanup, kRunCoroutine, 0.0f, 0.0f);
    for (int frame = 2; frame <= 4; ++frame)
    {
        gEvents.clear();
        Frame(frame, 1.0 + 0.02 * frame);
        calls.Update(kRunDynamicFrameRate);
        std::vector<std::string> runs;
        for (const std::string& e : gEvents)
            if (e.rfind("run ", 0) == 0)
                runs.push_back(e.substr(4));
        EXPECT_EQ(runs, names) << "frame " << frame;
        EXPECT_EQ(calls.GetCallCount(), frame < 4 ? names.size() : 0u);
    }
}
