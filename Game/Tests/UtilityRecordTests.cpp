// The screen layer's small records: the step wrapper's hooks, the entry order,
// the usage counter and its scaled-clock wait, the mesh tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Screens/Widgets/BadgeWidgets.h"
#include "Game/Screens/Widgets/UtilityRecords.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
// Finishes on its `ticks`-th advance; records its hooks and what reached it.
struct RecordingStep : ISequenceStep
{
    explicit RecordingStep(int ticks) : ticks(ticks) {}
    bool IsReady() override { return ready; }
    // Counts before comparing, and nothing here sets the count back, so a restarted step goes on
    // from where it was. With ticks 3 and calls "trtt" the count reads 1, then 2 and 3 after the
    // reset, which gives "001".
    bool Advance() override { return ++advanced >= ticks; }
    void Notify(int32_t value) override { notified.push_back(value); }
    int ticks;
    int advanced = 0;
    bool ready = true;
    std::vector<int32_t> notified;
    std::string hooks;
};
// Adds the lifecycle interface to the same step. A plain RecordingStep lacks it, so the two types
// cover a wrapper with hooks to call and one without.
struct HookedStep final : RecordingStep, IStepLifecycle
{
    using RecordingStep::RecordingStep;
    void OnStart() override { hooks += "S"; }
    void OnEnd() override { hooks += "E"; }
};

TEST(StepWrapperTest, HooksRunOncePerStartAndOnlyForAStepWithALifecycle)
{
    struct Case
    {
        const char* what;
        int ticks;
        // Each character a call: t tick, r reset, e end.
        const char* calls;
        // The hooks in the order they ran: S for a start, E for an end.
        const char* hooks;
        const char* results; // per tick: 1 finished, 0 not
    };
    // In the first row the later ticks still report finished but add no hooks. In "trtt" the first
    // tick writes S, the reset E, the next tick S again, and the third advance ends it with E.
    const Case cases[] = {
        {"finishing at once: both hooks in the first tick, none after", 1, "ttt", "SE", "111"},
        {"three ticks long", 3, "ttt", "SE", "001"},
        {"a reset before any tick", 2, "r", "", ""},
        {"a reset mid-way ends it, the next tick starts it again", 3, "trtt", "SESE", "001"},
        {"an end twice runs the end hook once", 3, "tee", "SE", "0"},
        {"a reset after the end starts it afresh", 1, "trt", "SESE", "11"},
    };
    for (const Case& c : cases)
    {
        // The test keeps its own share of the step, so the hooks can be read after the wrapper has
        // driven it.
        auto step = std::make_shared<HookedStep>(c.ticks);
        StepWrapper wrapper(step);
        std::string results;
        for (const char* p = c.calls; *p; ++p)
        {
            if (*p == 't')
                results += wrapper.Tick() ? '1' : '0';
            else if (*p == 'r')
                wrapper.Reset();
            else
                wrapper.End();
        }
        EXPECT_EQ(step->hooks, c.hooks) << c.what;
        EXPECT_EQ(results, c.results) << c.what;
    }
}

TEST(StepWrapperTest, AStepWithoutALifecycleIsAdvancedAndGetsTheQueryAndNotifyUnchanged)
{
    auto step = std::make_shared<RecordingStep>(2);
    StepWrapper wrapper(step);
    EXPECT_FALSE(wrapper.get_IsBegun());
    EXPECT_FALSE(wrapper.Tick());
    EXPECT_TRUE(wrapper.get_IsBegun());
    // Begun and started are separate: a tick begins any step, but without a lifecycle there is no
    // start to record.
    EXPECT_FALSE(wrapper.get_Started());
    EXPECT_TRUE(wrapper.Tick());
    step->ready = false;
    EXPECT_FALSE(wrapper.IsReady());
    wrapper.Notify(7);
    wrapper.Notify(-3);
    EXPECT_EQ(step->notified, (std::vector<int32_t>{7, -3}));
    wrapper.Reset();
    EXPECT_FALSE(wrapper.get_IsBegun());
    // No inner step: never finished, nothing raised.
    StepWrapper empty(nullptr);
    EXPECT_FALSE(empty.Tick());
    EXPECT_FALSE(empty.IsReady());
    // Nothing can be checked after this call; getting past it without a crash is the test.
    empty.Notify(1);
}

TEST(OrderedEntryTest, SortsByOrderThenByNamesWhenBothHaveOneThenByIdentity)
{
    OrderedEntry fresh;
    // The default order is the largest int32_t, so an entry that was given no order sorts behind
    // the ordered ones.
    EXPECT_EQ(fresh.order, 2147483647);
    struct Case
    {
        const char* what;
        int32_t orderA;
        const char* nameA;
        int32_t orderB;
        const char* nameB;
        int want; // sign of Compare(a, b); 0: by identity (a made first sorts first)
    };
    // The last row guards against comparing by subtraction: 2147483647 minus the smallest value
    // overflows int32_t and would turn the sign. The smallest value is written as -2147483647 - 1
    // because 2147483648 does not fit an int.
    const Case cases[] = {
        {"lower order first whatever the names", 1, "zed", 2, "able", -1},
        {"higher order after", 5, "", 3, "", 1},
        {"equal orders by name", 4, "able", 4, "baker", -1},
        {"equal orders by name, reversed", 4, "baker", 4, "able", 1},
        {"one empty name falls to identity", 4, "", 4, "able", 0},
        {"equal names fall to identity", 4, "same", 4, "same", 0},
        {"the largest order against the smallest", 2147483647, "", -2147483647 - 1, "", 1},
    };
    for (const Case& c : cases)
    {
        OrderedEntry a, b;
        a.order = c.orderA;
        a.name = c.nameA;
        b.order = c.orderB;
        b.name = c.nameB;
        const int got = OrderedEntry::Compare(a, b);
        const int back = OrderedEntry::Compare(b, a);
        if (c.want == 0)
        {
            // The expected sign comes from the hash codes themselves, so the tie-break is checked
            // against the identity it uses. The codes must differ, or two distinct entries would
            // compare as equal.
            EXPECT_EQ(got, a.GetHashCode() < b.GetHashCode() ? -1 : 1) << c.what;
            EXPECT_NE(a.GetHashCode(), b.GetHashCode()) << c.what;
        }
        else
            EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(back, -got) << c.what << ": the comparison is antisymmetric";
        EXPECT_EQ(OrderedEntry::Compare(a, a), 0) << c.what;
    }
    OrderedEntry used;
    used.order = 3;
    used.name = "x";
    used.first = std::make_shared<int>(1);
    used.second = std::make_shared<int>(2);
    used.Reset();
    EXPECT_EQ(used.order, OrderedEntry::kNoOrder);
    EXPECT_TRUE(used.name.empty());
    EXPECT_FALSE(used.first);
    EXPECT_FALSE(used.second);
    // A sort with it is a strict weak order: a list sorts stably into one sequence.
    std::vector<OrderedEntry> list(4);
    // The fourth entry is left at its defaults. The sorted order is 1 "a", 1 "b", 2, then the
    // entry without an order.
    list[0].order = 2;
    list[1].order = 1;
    list[1].name = "b";
    list[2].order = 1;
    list[2].name = "a";
    std::sort(list.begin(), list.end(), OrderedEntry::Less);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[1].name, "b");
    EXPECT_EQ(list[2].order, 2);
    EXPECT_EQ(list[3].order, OrderedEntry::kNoOrder);
}

TEST(UsageCounterTest, InitClearsEveryCounterAfterIncrementsAndKeepsTheKey)
{
    UsageCounter counter;
    const auto key = std::make_shared<int>(9);
    counter.Init(key);
    counter.IncrementAll();
    counter.IncrementFirst();
    counter.IncrementSecond();
    counter.IncrementSecond();
    counter.IncrementThird();
    // IncrementAll gives each counter 1; one more makes the first 2, two more make the second 3,
    // and one more makes the third 2.
    EXPECT_EQ(counter.get_First(), 2);
    EXPECT_EQ(counter.get_Second(), 3);
    EXPECT_EQ(counter.get_Third(), 2);
    EXPECT_EQ(counter.get_Key(), key);
    // A value set directly, not counted up, must also be gone after the next Init.
    counter.set_Third(40);
    // Init takes the key it is given, so a null one replaces the old key while the counters go
    // back to zero.
    counter.Init(nullptr);
    EXPECT_EQ(counter.get_First(), 0);
    EXPECT_EQ(counter.get_Second(), 0);
    EXPECT_EQ(counter.get_Third(), 0);
    EXPECT_FALSE(counter.get_Key());
    IntRecord record;
    record.set_Value(-5);
    EXPECT_EQ(record.get_Value(), -5);
}

struct UsageCounterWait : GameWorld
{
};

// The flag is written through a pointer after the wait, so it must outlive the coroutine.
OrvanEngine::Enumerator WaitThenMark(float seconds, bool* done)
{
    co_yield UsageCounter::Delay(seconds);
    *done = true;
}

TEST_F(UsageCounterWait, TheDelayEndsOnceItsSecondsHavePassedOnTheClock)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    const OrvanEngine::Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("Host");
    // Any component that can run a coroutine would do; this one serves as the runner.
    const OrvanEngine::Ref<RectCache> runner = host->AddComponent<RectCache>();
    bool done = false;
    // Frames of 0.02 s: the 0.1 s pass in five.
    runner->StartCoroutine(WaitThenMark(0.1f, &done));
    EXPECT_FALSE(done);
    int frames = 0;
    // The cap of 20 frames turns a wait that never ends into a failed check instead of a hang.
    while (!done && frames < 20)
    {
        OrvanEngine::scripttest::RunTestFrame();
        ++frames;
    }
    EXPECT_TRUE(done);
    EXPECT_GE(frames, 5);
    // One frame of slack: 0.02 has no exact float, so five of them may add up to slightly less
    // than 0.1.
    EXPECT_LE(frames, 6);
    OrvanEngine::Object::DestroyImmediate(host);
}
using MeshTintWorld = UsageCounterWait;

// Builds a mesh with its points in a row along x; the tests depend on their number, not their
// places. The caller has to destroy the mesh.
OrvanEngine::Ref<OrvanEngine::Mesh> MeshOf(int32_t vertices)
{
    auto points = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Vector3>>(vertices);
    for (int32_t i = 0; i < vertices; ++i)
        (*points)[i] = OrvanEngine::Vector3(static_cast<float>(i), 0.0f, 0.0f);
    OrvanEngine::Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
    mesh->set_vertices(points);
    return mesh;
}

// Every vertex takes the colour; a mesh rebuilt with another vertex count is written in full; none does nothing.
TEST_F(MeshTintWorld, EveryVertexTakesTheColourWhateverTheMeshsCountBecame)
{
    const OrvanEngine::Ref<OrvanEngine::Mesh> mesh = MeshOf(4);
    MeshTint tint(mesh);
    EXPECT_EQ(tint.get_ColorCount(), 4) << "sized at construction";
    struct Step
    {
        int32_t vertices;
        OrvanEngine::Color colour;
    };
    // Two colours at four vertices show that a second call overwrites the first; the third step
    // changes the count to six.
    for (const Step& step : {Step{4, {0.9f, 0.3f, 0.6f, 1.0f}}, Step{4, {0.1f, 0.2f, 0.3f, 0.5f}}, Step{6, {1.0f, 1.0f, 0.0f, 1.0f}}})
    {
        if (mesh->get_vertexCount() != step.vertices)
        {
            const OrvanEngine::Ref<OrvanEngine::Mesh> rebuilt = MeshOf(step.vertices);
            // The same mesh object is refilled, because the tint was built on this one and would
            // not see a replacement.
            mesh->Clear();
            mesh->set_vertices(rebuilt->get_vertices());
            OrvanEngine::Object::DestroyImmediate(rebuilt);
        }
        tint.SetColor(step.colour.r, step.colour.g, step.colour.b, step.colour.a);
        const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Color>> colours = mesh->get_colors();
        // Both asserts stop the test before the loop reads through a null array or compares the
        // wrong number of vertices.
        ASSERT_TRUE(colours);
        ASSERT_EQ(colours->Length(), step.vertices);
        for (int32_t i = 0; i < colours->Length(); ++i)
        {
            const OrvanEngine::Color c = (*colours)[i];
            // Compared exactly, since the colour is to be stored as given and not computed.
            EXPECT_TRUE(c.r == step.colour.r && c.g == step.colour.g && c.b == step.colour.b && c.a == step.colour.a) << "vertex " << i << " of " << step.vertices;
        }
    }
    MeshTint none(nullptr);
    none.SetColor(1, 0, 0, 1);
    EXPECT_EQ(none.get_ColorCount(), 0);
    OrvanEngine::Object::DestroyImmediate(mesh);
}
} // namespace
} // namespace Game::test
