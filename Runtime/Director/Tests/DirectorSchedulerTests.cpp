// The director player and its scheduler: binding, registering (deferred inside a
// stage run), time advance by mode and list, topology changes and which thread
// evaluates a graph.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestJobSystem.h"

namespace
{
// A node that records the thread of its prepare calls; one may keep its graph on the main thread.
class ThreadNode : public Playable
{
public:
    // The flag stands in for a node with main-thread work. One such node anywhere in a graph keeps
    // the whole graph off the workers, as the last test shows.
    explicit ThreadNode(bool mainThreadOnly = false) : Playable(kPlayableKindGenericMixer), m_MainOnly(mainThreadOnly) {}
    bool CanRunOnWorkerThread() const override { return !m_MainOnly; }
    void PrepareFrame(const PlayableFrameData& frame) override
    {
        lastThread = std::this_thread::get_id();
        ++prepares;
        lastTime = frame.time;
        // Runs after the count was raised, so a hook that looks at prepares sees its own call
        // included.
        if (onPrepare)
            onPrepare();
    }
    void (*onPrepare)() = nullptr;
    std::thread::id lastThread;
    // Atomic because WaitForTheWorkerNode polls it on the main thread while a worker raises it.
    // The plain fields are read once the stage run has returned.
    std::atomic<int> prepares{0};
    double lastTime = -1;

private:
    bool m_MainOnly;
};

class TestPlayer : public DirectorPlayer
{
public:
    TestPlayer() : DirectorPlayer(kMemBaseObject, kCreateObjectDefault) {}
    ~TestPlayer() override = default;
    int32_t GetTimeMode() const override { return timeMode; }
    // The stage is written only until the playback has started, so a test must set stage before it
    // calls Play.
    void ApplyUpdateStage() override
    {
        if (GetPlayback() && !GetPlayback()->started)
            GetPlayback()->updateStage = stage;
    }
    void OnGraphChanged(PlayableFrameData& frame, Playable*, int32_t) override
    {
        ++graphChanges;
        changedFlag = frame.flags & kPlayableFrameTopologyChanged;
    }
    // The tests use 1 for scaled time, 2 for unscaled time and 3 for a playback driven by hand.
    int32_t timeMode = 1;
    int32_t stage = 2;
    int graphChanges = 0;
    int changedFlag = 0;
};

struct Director : ::testing::Test
{
    void SetUp() override { CreateDirectorScheduler(); }
    // The order matters: stopped playbacks leave the scheduler in the stage run, then their graphs
    // are destroyed and drained from the queue, and the players go last.
    void TearDown() override
    {
        for (TestPlayer* p : players)
            p->Stop();
        DirectorScheduler* s = GetDirectorScheduler();
        s->RunStage(2);
        for (Playable* root : roots)
            DestroyPlayable(root);
        s->DrainQueues();
        for (TestPlayer* p : players)
            delete p;
        // Cleared so that a second TearDown finds nothing to delete twice; the worker test calls
        // TearDown itself before the fixture does.
        players.clear();
        roots.clear();
        DestroyDirectorScheduler();
    }
    TestPlayer& NewPlayer()
    {
        players.push_back(new TestPlayer);
        return *players.back();
    }
    // For roots only: connected inputs are destroyed with their root, so keeping them here as well
    // would destroy them twice.
    template <class T>
    T* Keep(T* root)
    {
        roots.push_back(root);
        return root;
    }
    static DirectorScheduler& S() { return *GetDirectorScheduler(); }
    std::vector<TestPlayer*> players;
    std::vector<Playable*> roots;
};

// The main-thread graph waits for the worker's graph, so the worker really runs it.
ThreadNode* g_WorkerNode = nullptr;
// Two prepares are the bind-time pass and the stage run. The loop has no timeout, so it needs a
// job system with at least one worker.
void WaitForTheWorkerNode()
{
    while (g_WorkerNode->prepares < 2)
        std::this_thread::yield();
}

// onPrepare is a plain function pointer and carries no state, so the player and root it acts on
// are passed through globals.
TestPlayer* g_LatePlayer = nullptr;
Playable* g_LateRoot = nullptr;
void PlayTheLatePlayer() { g_LatePlayer->Play(g_LateRoot, nullptr); }
} // namespace

TEST_F(Director, PlayBindsAndRegistersAndANullRootStillAdvances)
{
    TestPlayer& player = NewPlayer();
    auto* root = Keep(new ThreadNode(true));
    player.Play(root, nullptr);
    ASSERT_TRUE(player.IsPlaying());
    GraphPlayback* playback = player.GetPlayback();
    EXPECT_EQ(root->prepares, 1);   // the bind-time pass
    EXPECT_EQ(playback->frame.onWorkerThread, 0);
    EXPECT_EQ(S().GetFrameTimeCount(), 1u);
    EXPECT_EQ(S().GetEntryCount(2, false), 1u);

    // A second Play replaces the playback; the old one goes at the next stage run.
    player.Play(root, nullptr);
    EXPECT_EQ(S().GetFrameTimeCount(), 2u);
    // Stage 3 evaluates nothing here, yet its run drops the replaced playback of stage 2: the
    // clean-up does not depend on the stage.
    S().RunStage(3);
    EXPECT_EQ(S().GetFrameTimeCount(), 1u);
    EXPECT_EQ(S().GetEntryCount(2, false), 1u);

    TestPlayer& empty = NewPlayer();
    {
        LogCapture log;
        empty.Play(nullptr, nullptr);
        EXPECT_TRUE(log.ExpectMessages({"The playable you are trying to bind is null."}));
    }
    EXPECT_TRUE(empty.IsPlaying());
    // With no graph to evaluate the playback still keeps time: 0 plus a delta of 0.5 gives 0.5.
    S().AdvanceFrameTime(0.5, 0.5, 1.0f);
    EXPECT_DOUBLE_EQ(empty.GetTime(), 0.5);
    S().RunStage(2);
    empty.Stop();
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_EQ(empty.GetTime(), 0.0);
    S().RunStage(2);
    // The one left is the first player's second playback.
    EXPECT_EQ(S().GetFrameTimeCount(), 1u);
}

TEST_F(Director, TimeAdvancesByModeAndTheFixedListTakesOnlyTheFixedDelta)
{
    TestPlayer& scaled = NewPlayer();
    TestPlayer& unscaled = NewPlayer();
    TestPlayer& fixed = NewPlayer();
    unscaled.timeMode = 2;
    // Stage 0 puts the playback on the fixed-time list instead of the frame-time list, which the
    // two counts below confirm.
    fixed.stage = 0;
    scaled.Play(Keep(new ThreadNode), nullptr);
    unscaled.Play(Keep(new ThreadNode), nullptr);
    fixed.Play(Keep(new ThreadNode), nullptr);
    EXPECT_EQ(S().GetFixedTimeCount(), 1u);
    EXPECT_EQ(S().GetFrameTimeCount(), 2u);

    // Time scale 0: the scaled delta is 0, the unscaled one is not.
    S().AdvanceFrameTime(0.0, 0.1, 0.0f);
    EXPECT_DOUBLE_EQ(scaled.GetTime(), 0.0);
    EXPECT_DOUBLE_EQ(unscaled.GetTime(), 0.1);
    EXPECT_DOUBLE_EQ(fixed.GetTime(), 0.0);
    // Two steps of 0.02 give 0.04 and an update count of 2, while the scaled player on the other
    // list stays at 0.
    S().AdvanceFixedTime(0.02, 1.0f);
    S().AdvanceFixedTime(0.02, 1.0f);
    EXPECT_DOUBLE_EQ(fixed.GetTime(), 0.04);
    EXPECT_EQ(fixed.GetPlayback()->frame.updateCount, 2);
    EXPECT_DOUBLE_EQ(scaled.GetTime(), 0.0);

    // SetTime leaves the counter and the previous time; the next advance starts from it.
    unscaled.SetTime(5.0);
    // A reference into the live playback, so the checks after the next advance read the new values
    // through it.
    const PlayableFrameData& frame = unscaled.GetPlayback()->frame;
    EXPECT_EQ(frame.updateCount, 1);
    EXPECT_DOUBLE_EQ(frame.previousTime, 0.0);
    S().AdvanceFrameTime(0.25, 0.25, 1.0f);
    EXPECT_DOUBLE_EQ(frame.previousTime, 5.0);
    EXPECT_DOUBLE_EQ(frame.time, 5.25);
    EXPECT_EQ(frame.updateCount, 2);
    EXPECT_FLOAT_EQ(frame.timeScale, 1.0f);

    // A manual playback is never registered.
    TestPlayer& manual = NewPlayer();
    manual.timeMode = 3;
    manual.Play(Keep(new ThreadNode), nullptr);
    EXPECT_EQ(S().GetFrameTimeCount(), 2u);
}

TEST_F(Director, AReconnectionCallsOnGraphChangedOnceAtTheNextStageRun)
{
    TestPlayer& player = NewPlayer();
    auto* root = Keep(new ThreadNode(true));
    auto* a = new ThreadNode;
    auto* b = new ThreadNode;
    // Connected before Play, so the first hash already includes this source and the first stage
    // run has no change to report.
    ConnectPlayables(a, root, -1, -1);
    player.Play(root, nullptr);
    S().RunStage(2);
    EXPECT_EQ(player.graphChanges, 0);

    DisconnectPlayableInput(root, 0);
    ConnectPlayables(b, root, -1, 0);
    S().RunStage(2);
    // The second run meets the same topology as the one before it, so the count must stay at 1.
    S().RunStage(2);
    EXPECT_EQ(player.graphChanges, 1);
    EXPECT_EQ(player.changedFlag, 1);
    // Back to the first source: the hash moves again.
    DisconnectPlayableInput(root, 0);
    ConnectPlayables(a, root, -1, 0);
    S().RunStage(2);
    EXPECT_EQ(player.graphChanges, 2);
    // The flag lasts until the next advance.
    S().AdvanceFrameTime(0.1, 0.1, 1.0f);
    EXPECT_EQ(player.GetPlayback()->frame.flags, 0);
    // Other stages do not evaluate it.
    const int before = root->prepares;
    S().RunStage(4);
    EXPECT_EQ(root->prepares, before);
    // Left unconnected by the last swap, so destroying the root in TearDown would not reach it.
    DestroyPlayable(b);
}

TEST_F(Director, APlayDuringAStageRunJoinsAtTheNextRunOfAnyStage)
{
    TestPlayer& first = NewPlayer();
    // Main thread only, because its hook calls Play on another player.
    auto* trigger = Keep(new ThreadNode(true));
    trigger->onPrepare = &PlayTheLatePlayer;
    g_LatePlayer = &NewPlayer();
    g_LatePlayer->stage = 5;
    g_LateRoot = Keep(new ThreadNode(true));
    first.Play(trigger, nullptr);   // the bind-time pass plays the late player at once
    ASSERT_TRUE(g_LatePlayer->IsPlaying());
    EXPECT_EQ(S().GetEntryCount(5, false), 1u);
    // Clears the entry made by the bind-time pass, so the count for stage 5 starts from 0. Stage 0
    // does not evaluate the trigger, so the hook stays quiet.
    g_LatePlayer->Stop();
    S().RunStage(0);

    S().RunStage(2);   // inside the run: pushed, not registered
    EXPECT_EQ(S().GetEntryCount(5, false), 0u);
    trigger->onPrepare = nullptr;
    S().RunStage(1);   // the start of any later run registers it
    EXPECT_EQ(S().GetEntryCount(5, false), 1u);
    // Taken as a base because each Play has already added a bind-time prepare.
    const int before = static_cast<ThreadNode*>(g_LateRoot)->prepares;
    S().RunStage(5);
    EXPECT_EQ(static_cast<ThreadNode*>(g_LateRoot)->prepares, before + 1);
}

TEST_F(Director, ACallbackFreeGraphIsPreparedOnAWorkerAndAMainThreadOneOnTheMainThread)
{
    TestJobSystem system(2);
    ASSERT_GT(GetJobQueueThreadCount(), 0) << "the job system another test keeps has no workers";
    TestPlayer& onWorker = NewPlayer();
    TestPlayer& onMain = NewPlayer();
    auto* free = Keep(new ThreadNode);
    auto* pinned = Keep(new ThreadNode);
    // The root itself could run on a worker; this one input is what puts the graph in the
    // main-thread list.
    ConnectPlayables(new ThreadNode(true), pinned, -1, -1);
    onWorker.Play(free, nullptr);
    onMain.Play(pinned, nullptr);
    EXPECT_EQ(S().GetEntryCount(2, true), 1u);
    EXPECT_EQ(S().GetEntryCount(2, false), 1u);
    g_WorkerNode = free;
    // Set after Play: during the bind-time pass the worker node's count is still 1, and the wait
    // would never end.
    pinned->onPrepare = &WaitForTheWorkerNode;
    // This returns only if the worker's graph is started before the main-thread graph is
    // evaluated.
    S().RunStage(2);
    pinned->onPrepare = nullptr;
    EXPECT_NE(free->lastThread, std::this_thread::get_id());
    EXPECT_EQ(pinned->lastThread, std::this_thread::get_id());
    EXPECT_EQ(free->prepares, 2);
    // The local job system ends with this body, before the fixture's own TearDown. The scheduler
    // is therefore taken down while the workers exist, and a new one is made for the fixture to
    // destroy.
    TearDown();
    SetUp();
}
