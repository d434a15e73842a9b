/*
 * Checks how the preload manager passes operations between the main thread and its loading thread,
 * with fakes that write their names into a journal instead of loading anything. A test queues
 * fakes, then either steps frames with IntegrateOnMainThread or drains the queue with
 * WaitForAllAsyncOperationsToComplete, and compares what was performed with what was integrated.
 * Creating a fake gives the test a reference of its own, released at the end, so status can still
 * be read after the manager has let go. The journal is declared before the manager and so outlives
 * it.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Records what the thread performs and what the main thread integrates.
struct Journal
{
    // Guards performed, which the loading thread appends to while the test may read it. The
    // integrated list is used without the lock and therefore has to stay on the main thread.
    std::mutex lock;
    std::vector<std::string> performed;
    std::vector<std::string> integrated;
    // Returns a copy made under the lock, so a test can compare it while the thread is still able
    // to append.
    std::vector<std::string> Performed()
    {
        std::lock_guard<std::mutex> l(lock);
        return performed;
    }
};

// The flags steer the manager. mustComplete and canThreadContinue are plain bools and have to be
// set before the operation is queued; allow is atomic because tests change it while the operation
// is already in the manager's hands.
class FakeOperation : public PreloadManagerOperation
{
public:
    FakeOperation(Journal& journal, std::string name, int priority = 0) : m_Journal(journal), m_Name(std::move(name)) { SetPriority(priority); }
    void Perform() override
    {
        std::lock_guard<std::mutex> l(m_Journal.lock);
        m_Journal.performed.push_back(m_Name);
    }
    void IntegrateMainThread() override { m_Journal.integrated.push_back(m_Name); }
    bool MustCompleteNextFrame() const override { return mustComplete; }
    bool CanThreadContinue() const override { return canThreadContinue; }
    bool GetAllowSceneActivation() const override { return allow.load(); }
    void SetAllowSceneActivation(bool a) override { allow.store(a); }

    bool mustComplete = false;
    bool canThreadContinue = true;
    std::atomic<bool> allow{true};

private:
    Journal& m_Journal;
    std::string m_Name;
};

// Frames of the headless loop: the frame step until the condition holds (bounded).
template <class F>
bool RunFramesUntil(PreloadManager& m, F condition, int frames = 5000)
{
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // bound of 5000 turns a stuck manager into a failed test instead of a hang.
    for (int i = 0; i < frames; ++i)
    {
        if (condition())
            return true;
        m.IntegrateOnMainThread();
        Thread::Sleep(0.0005);
    }
    // Catches a condition that became true during the last frame or the pause after it.
    return condition();
}

// Handed to the callbacks as their void pointer; it counts resumes and clean-ups separately,
// because an operation may clean up without resuming.
struct CoroutineProbe
{
    int resumed = 0;
    int cleaned = 0;
};
int Resume(Object*, void* p)
{
    ++static_cast<CoroutineProbe*>(p)->resumed;
    return 0;
}
void Clean(void* p)
{
    ++static_cast<CoroutineProbe*>(p)->cleaned;
}
} // namespace

TEST(PreloadManager, FrameBudgetFollowsTheLoadingThreadsPriority)
{
    // Pairs of priority and expected budget. Priority 3 and the out-of-range 5 and -1 get the same
    // 4 as priority 1.
    const int expected[][2] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {-1, 4}};
    for (const auto& e : expected)
        EXPECT_EQ(PreloadManager::FrameBudgetMs(e[0]), e[1]) << e[0];
    PreloadManager m;
    EXPECT_EQ(m.GetThread().GetPriority(), kBelowNormalPriority);
    EXPECT_STREQ(m.GetThread().GetName(), "OrvanPreload");
}

TEST(PreloadManager, AnEmptyQueueDoesNotStartTheThread)
{
    PreloadManager m;
    m.IntegrateOnMainThread();
    EXPECT_FALSE(m.GetThread().IsRunning());
    EXPECT_FALSE(m.IsLoadingOrQueued());
}

TEST(PreloadManager, HigherPriorityIsPerformedFirstAndEqualOnesInQueueOrder)
{
    Journal j;
    PreloadManager m;
    // The expected order holds only if the thread takes nothing until all four are queued: "high"
    // comes third but has priority 3 against 0 for the others.
    FakeOperation* ops[] = {new FakeOperation(j, "a"), new FakeOperation(j, "b"), new FakeOperation(j, "high", 3), new FakeOperation(j, "c")};
    for (FakeOperation* op : ops)
        m.AddToQueue(op);
    // One reference belongs to the test and one to the queue; the count of 1 further down shows
    // that the queue gave its own back.
    EXPECT_EQ(ops[0]->GetReferenceCount(), 2);
    m.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(j.Performed(), (std::vector<std::string>{"high", "a", "b", "c"}));
    EXPECT_EQ(j.integrated, j.Performed());
    for (FakeOperation* op : ops)
    {
        EXPECT_TRUE(op->IsDone());
        EXPECT_EQ(op->GetReferenceCount(), 1);
        op->Release();
    }
    // Waiting must not leave the thread at another priority than the one it started with.
    EXPECT_EQ(m.GetThread().GetPriority(), kBelowNormalPriority);
}

TEST(PreloadManager, AnOperationWaitingForActivationHoldsBackTheOnesBehindIt)
{
    Journal j;
    PreloadManager m;
    auto* held = new FakeOperation(j, "held");
    auto* next = new FakeOperation(j, "next");
    held->allow = false;
    m.AddToQueue(held);
    m.AddToQueue(next);
    // Performing runs ahead of integration: next gets performed although held, in front of it, may
    // not be integrated yet.
    ASSERT_TRUE(RunFramesUntil(m, [&] { return next->GetStatus() == PreloadManagerOperation::kPerformed; }));
    for (int i = 0; i < 20; ++i)
        m.IntegrateOnMainThread();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(next->IsDone());
    EXPECT_TRUE(j.integrated.empty());
    held->SetAllowSceneActivation(true);
    // One frame is enough for both, since both are already performed and only the front one was
    // blocking.
    m.IntegrateOnMainThread();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(next->IsDone());
    held->Release();
    next->Release();
}

TEST(PreloadManager, WaitingForAllIntegratesAnOperationThatIsNotAllowedToActivate)
{
    Journal j;
    PreloadManager m;
    auto* held = new FakeOperation(j, "held");
    held->allow = false;
    m.AddToQueue(held);
    // The wait has to override the activation flag, because nobody is left to set it while the
    // main thread is blocked here.
    m.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(held->IsDone());
    held->Release();
}

TEST(PreloadManager, AnOperationThatMustCompleteMakesTheNextFrameFinishEverything)
{
    Journal j;
    PreloadManager m;
    auto* first = new FakeOperation(j, "first");
    auto* urgent = new FakeOperation(j, "urgent");
    // Only the second operation asks for completion, yet the single frame below must also perform
    // and integrate the first, which stands in front of it.
    urgent->mustComplete = true;
    m.AddToQueue(first);
    m.AddToQueue(urgent);
    m.IntegrateOnMainThread();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(m.IsLoadingOrQueued());
    first->Release();
    urgent->Release();
}

TEST(PreloadManager, AnOperationThatStopsTheThreadIsIntegratedBeforeTheNextIsPerformed)
{
    Journal j;
    PreloadManager m;
    auto* exclusive = new FakeOperation(j, "exclusive");
    exclusive->canThreadContinue = false;
    auto* later = new FakeOperation(j, "later");
    exclusive->allow = false; // keeps it at the front for a while
    m.AddToQueue(exclusive);
    m.AddToQueue(later);
    ASSERT_TRUE(RunFramesUntil(m, [&] { return exclusive->GetStatus() == PreloadManagerOperation::kPerformed; }));
    // Gives the thread twenty frames in which a wrongly early start of later would show up in the
    // journal.
    for (int i = 0; i < 20; ++i)
        m.IntegrateOnMainThread();
    EXPECT_EQ(j.Performed(), std::vector<std::string>{"exclusive"});
    exclusive->SetAllowSceneActivation(true);
    // Only now may the thread take later, so frames are stepped until it has been performed and
    // integrated as well.
    ASSERT_TRUE(RunFramesUntil(m, [&] { return later->IsDone(); }));
    EXPECT_EQ(j.integrated, (std::vector<std::string>{"exclusive", "later"}));
    exclusive->Release();
    later->Release();
}

TEST(PreloadManager, CompletionResumesTheWaitingCoroutineOnlyWhileItsBehaviourExists)
{
    Journal j;
    PreloadManager m;
    GameObject* owner = CreateObjectFromCode<GameObject>();
    CoroutineProbe alive, gone;
    auto* a = new FakeOperation(j, "a");
    auto* b = new FakeOperation(j, "b");
    a->SetCoroutineCallback(&Resume, owner->GetInstanceID(), &alive, &Clean);
    // Instance ID 0 names no object, so this callback must not resume, but its data still has to
    // be cleaned up.
    b->SetCoroutineCallback(&Resume, 0, &gone, &Clean);
    m.AddToQueue(a);
    m.AddToQueue(b);
    m.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(alive.resumed, 1);
    EXPECT_EQ(alive.cleaned, 1);
    EXPECT_EQ(gone.resumed, 0);
    EXPECT_EQ(gone.cleaned, 1);
    // The callback is dropped once it has been used, so it cannot run a second time.
    EXPECT_FALSE(a->HasCoroutineCallback());
    a->Release();
    b->Release();
    DestroyObject(owner);
}

TEST(PreloadManager, StoppingIntegratesWhatTheThreadTookReleasesTheRestAndFailsWhatComesLater)
{
    Journal j;
    PreloadManager m;
    auto* taken = new FakeOperation(j, "taken");
    // Together these two flags fix the state at the stop: taken is performed but not integrated,
    // and the thread may not go on to queued.
    taken->canThreadContinue = false;
    taken->allow = false;
    auto* queued = new FakeOperation(j, "queued");
    CoroutineProbe probe;
    GameObject* owner = CreateObjectFromCode<GameObject>();
    queued->SetCoroutineCallback(&Resume, owner->GetInstanceID(), &probe, &Clean);
    m.AddToQueue(taken);
    m.AddToQueue(queued);
    ASSERT_TRUE(RunFramesUntil(m, [&] { return taken->GetStatus() == PreloadManagerOperation::kPerformed; }));
    // Stopping integrates taken in spite of its closed activation flag. The operation still in the
    // queue is let go unperformed: its callback data is cleaned, nothing resumes, and the test's
    // reference is the one left.
    m.Stop();
    EXPECT_FALSE(m.GetThread().IsRunning());
    EXPECT_TRUE(taken->IsDone());
    EXPECT_FALSE(queued->IsDone());
    EXPECT_EQ(probe.resumed, 0);
    EXPECT_EQ(probe.cleaned, 1);
    EXPECT_EQ(queued->GetReferenceCount(), 1);
    EXPECT_FALSE(m.IsLoadingOrQueued());
    // Never restarted once stopped: what is queued later is completed as failed, not performed.
    auto* late = new FakeOperation(j, "late");
    {
        LogCapture log;
        m.AddToQueue(late);
        EXPECT_TRUE(log.ExpectMessages(
            {"A loading operation was queued after the loading thread stopped; it is completed as failed without being performed."}));
    }
    m.IntegrateOnMainThread();
    EXPECT_FALSE(m.GetThread().IsRunning());
    EXPECT_TRUE(late->IsDone());
    // A failed operation counts as done too, so HasFailed is what separates late from taken.
    EXPECT_TRUE(late->HasFailed());
    EXPECT_FALSE(taken->HasFailed());
    EXPECT_EQ(late->GetReferenceCount(), 1);
    EXPECT_EQ(j.Performed(), std::vector<std::string>{"taken"});
    EXPECT_FALSE(m.IsLoadingOrQueued());
    late->Release();
    taken->Release();
    queued->Release();
    DestroyObject(owner);
}

TEST(PreloadManager, FirstUseFromTwoThreadsMakesOneManager)
{
    // Removes a manager left by earlier tests, so that both threads below compete for the first
    // creation.
    DestroyPreloadManager();
    PreloadManager* seen[2] = {nullptr, nullptr};
    std::thread worker([&] { seen[1] = &GetPreloadManager(); });
    seen[0] = &GetPreloadManager();
    // The join has to come before seen[1] is read, since the worker writes it without a lock.
    worker.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(GetPreloadManagerPtr(), seen[0]);
    DestroyPreloadManager();
    // This getter creates nothing, unlike GetPreloadManager, so it can show that the manager is
    // gone.
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
}
