/*
 * Exercises threads, mutexes and semaphores against the real Linux scheduler, reading names and
 * priorities back from the system. Most tests start a thread with a small probe struct on the
 * test's stack, join it, and only then look at what the body stored. The join both orders the
 * accesses and keeps the probe alive long enough. Where a thread must stay alive during the
 * checks, a semaphore or the quit flag holds its body until the test lets go.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstring>
#include <unistd.h>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    // Asks the kernel for the name it holds for one thread. getline drops the trailing newline,
    // and an unreadable file gives an empty string.
    std::string ReadThreadTaskName(pid_t tid)
    {
        std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }

    struct ThreadNameProbe
    {
        Thread* thread = nullptr;
        std::string osName;
        std::string engineName;
    };

    // Has to run on the thread being tested, since both lookups are for the calling thread. The
    // null check is needed because a std::string must not be built from a null pointer.
    void* RecordThreadNames(void* data)
    {
        ThreadNameProbe* probe = static_cast<ThreadNameProbe*>(data);
        probe->osName = ReadThreadTaskName(static_cast<pid_t>(gettid()));
        const char* name = Thread::GetCurrentThreadName();
        probe->engineName = name ? name : "";
        return nullptr;
    }

    // Expects its own Thread object as data, so the wait is on the very thread that runs it.
    void* ThreadJoinSelf(void* data)
    {
        static_cast<Thread*>(data)->WaitForExit(false);
        return nullptr;
    }

    struct ThreadGate
    {
        Semaphore go;
        std::atomic<bool> sawQuit{false};
    };

    // Keeps a thread alive, and its id valid, until the test signals the gate.
    void* WaitForThreadGate(void* data)
    {
        static_cast<ThreadGate*>(data)->go.WaitForSignal();
        return nullptr;
    }
}

TEST(Thread, PlatformGetsNameCutTo15CharactersEngineKeepsFullName)
{
    struct Case { const char* name; const char* osName; };
    // Linux stores 15 characters and a terminator. The first and third names have 16 and lose
    // their last letter; the second has 13 and stays whole.
    const Case cases[] = {
        {"BackgroundWorker", "BackgroundWorke"},
        {"Worker Thread", "Worker Thread"},
        {"AsyncReadManager", "AsyncReadManage"},
    };
    for (const Case& c : cases)
    {
        Thread thread;
        thread.SetName(c.name);
        ThreadNameProbe probe;
        thread.Run(&RecordThreadNames, &probe);
        thread.WaitForExit();
        EXPECT_EQ(probe.osName, c.osName);
        EXPECT_EQ(probe.engineName, c.name);
    }
}

TEST(Thread, PriorityLevelsMapOntoPlatformRange)
{
    // Nice scale: min -19 (nice 19), max 20 (nice -20), created at nice 0.
    EXPECT_EQ(Thread::ComputePlatformPriority(kHighestPriority, 0, -19, 20), 20);
    // The platform scale is the negated nice value, so larger means more urgent. Below normal is
    // the minimum plus half the distance to the creation value, in integers: -19 + 19 / 2 = -19 +
    // 9 = -10. Halving from the creation value down would give -9.
    EXPECT_EQ(Thread::ComputePlatformPriority(kNormalPriority, 0, -19, 20), 0);
    EXPECT_EQ(Thread::ComputePlatformPriority(kBelowNormalPriority, 0, -19, 20), -10);
    EXPECT_EQ(Thread::ComputePlatformPriority(kLowPriority, 0, -19, 20), -19);
    EXPECT_EQ(Thread::ComputePlatformPriority(3, 0, -19, 20), -19);
    // Half way toward the creation value, truncated toward zero.
    EXPECT_EQ(Thread::ComputePlatformPriority(kBelowNormalPriority, 10, 1, 99), 5);
    // The distance from -19 to -4 is 15 and its half 7, so -19 + 7 = -12.
    EXPECT_EQ(Thread::ComputePlatformPriority(kBelowNormalPriority, -4, -19, 20), -12);
}

TEST(Thread, PriorityChosenBeforeRunIsAppliedAtStartAndLaterChangesAtOnce)
{
    ThreadGate gate;
    Thread thread;
    // No platform thread exists yet, so the level has to be remembered and applied by Run.
    thread.SetPriority(kBelowNormalPriority);
    thread.Run(&WaitForThreadGate, &gate);
    pid_t tid = thread.GetPlatformThreadId();
    // The process id is also the main thread's id. A new Linux thread inherits the nice value of
    // its creator, so this is the value the new thread began with.
    int created = Thread::GetPlatformPriority(getpid());
    EXPECT_EQ(Thread::GetPlatformPriority(tid), Thread::ComputePlatformPriority(kBelowNormalPriority, created, Thread::kPlatformPriorityMin, Thread::kPlatformPriorityMax));

    // Lowering needs no privilege, so this works everywhere.
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(Thread::GetPlatformPriority(tid), Thread::kPlatformPriorityMin);
    EXPECT_EQ(thread.GetPriority(), kLowPriority);

    // Released only after the checks: once the body returns, the thread id can no longer be
    // queried.
    gate.go.Signal();
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, JoiningItselfLogsBothMessagesAndClearsHandle)
{
    Thread thread;
    thread.SetName("SelfJoiner");
    // Set up before Run, so that it is already capturing when the body logs.
    LogCapture log;
    thread.Run(&ThreadJoinSelf, &thread);
    // The self-join cleared the handle, so wait for the body through the running flag.
    while (thread.IsRunning())
        Thread::Sleep(0.001);
    EXPECT_TRUE(log.ExpectRecords({{"***Thread 'SelfJoiner' tried to join itself!***", kLogTypeError},
                                   {"Error joining threads: 35", kLogTypeError}}));
    // Another join attempt would log again, so the unchanged count of two shows that none was
    // made.
    thread.WaitForExit(false);   // handle already cleared: no second join
    EXPECT_EQ(log.Count(), 2u);
}

TEST(Thread, WaitForExitOnThreadNeverStartedReturns)
{
    Thread thread;
    thread.WaitForExit(false);
    // Asking for quit has no effect without a started thread: the quit flag is still clear below.
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
}

namespace
{
    // Returns only once quit is signaled, so a wait that did not signal it would never end.
    void* PollThreadQuit(void* data)
    {
        Thread* self = static_cast<Thread*>(data);
        while (!self->IsQuitSignaled())
            Thread::Sleep(0);
        return nullptr;
    }
}

TEST(Thread, WaitForExitSignalsQuitToPollingBody)
{
    Thread thread;
    thread.Run(&PollThreadQuit, &thread);
    // Cannot race with the end of the body, which keeps polling until the wait below signals quit.
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, SleepSplitsSecondsAndMicroseconds)
{
    struct Case { double seconds; time_t sec; long nsec; };
    // The fraction is cut to whole microseconds before it becomes nanoseconds: 0.0015 s is 1500
    // microseconds or 1500000 ns, while the 0.4 microseconds of the last case vanish.
    const Case cases[] = {
        {0.0015, 0, 1500000},
        {1.25, 1, 250000000},
        {2.0000004, 2, 0},
    };
    for (const Case& c : cases)
    {
        timespec ts = Thread::SleepDuration(c.seconds);
        EXPECT_EQ(ts.tv_sec, c.sec) << c.seconds;
        EXPECT_EQ(ts.tv_nsec, c.nsec) << c.seconds;
    }
}

TEST(Thread, MainThreadIdentityFollowsSetCurrentThreadAsMainThread)
{
    Thread::SetCurrentThreadAsMainThread();
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    EXPECT_TRUE(pthread_equal(Thread::GetMainThreadID(), Thread::GetCurrentThreadID()));

    // Starts as true, so the false expected below can only have been written by the thread.
    struct Probe { bool isMain = true; } probe;
    Thread thread;
    thread.Run([](void* p) -> void* { static_cast<Probe*>(p)->isMain = Thread::CurrentThreadIsMainThread(); return nullptr; }, &probe);
    thread.WaitForExit();
    EXPECT_FALSE(probe.isMain);
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    // The mutex is now held twice and needs two Unlock calls before another thread can take it.
    EXPECT_TRUE(mutex.TryLock());   // same thread again

    // A second thread is needed for the exclusion check, since TryLock on the owning thread
    // succeeds. The flag starts as true so that a refusal is visible.
    struct Probe { Mutex* mutex; bool took = true; } probe{&mutex};
    Thread other;
    other.Run([](void* p) -> void* {
        Probe* probe = static_cast<Probe*>(p);
        probe->took = probe->mutex->TryLock();
        if (probe->took)
            probe->mutex->Unlock();
        return nullptr;
    }, &probe);
    other.WaitForExit();
    EXPECT_FALSE(probe.took);
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

TEST(Mutex, GuardsCounterAcrossThreads)
{
    // The counter is a plain long, so only the mutex keeps increments from being lost.
    struct Shared { Mutex mutex; long counter = 0; } shared;
    auto body = [](void* p) -> void* {
        Shared* s = static_cast<Shared*>(p);
        for (int i = 0; i < 20000; ++i)
        {
            MutexLock lock(s->mutex);
            // The inner lock is released first and must leave the outer one in force. Four threads
            // of 20000 rounds give 80000.
            MutexLock again(s->mutex);
            ++s->counter;
        }
        return nullptr;
    };
    Thread threads[4];
    for (Thread& t : threads)
        t.Run(body, &shared);
    for (Thread& t : threads)
        t.WaitForExit();
    EXPECT_EQ(shared.counter, 80000);
}

TEST(Semaphore, SignalsAreCountedAndResetDropsThem)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();   // both counted: neither blocks

    semaphore.Signal();
    semaphore.Reset();
    struct Probe { Semaphore* s; std::atomic<bool> woke{false}; } probe{&semaphore};
    Thread waiter;
    waiter.Run([](void* p) -> void* {
        Probe* probe = static_cast<Probe*>(p);
        probe->s->WaitForSignal();
        probe->woke = true;
        return nullptr;
    }, &probe);
    // Gives the waiter time to get through, had the earlier signal survived the Reset.
    Thread::Sleep(0.01);
    EXPECT_FALSE(probe.woke.load());   // the signal before Reset is gone
    // Lets the waiter finish; without it the join below would never return.
    semaphore.Signal();
    waiter.WaitForExit();
    EXPECT_TRUE(probe.woke.load());
}

TEST(Thread, SmallTemporaryStackServesLargeRequestsBySpilling)
{
    struct Probe { bool ok = false; } probe;
    Thread thread;
    // Set before Run, because the thread's temporary allocator is sized for its start. The request
    // below is 102400 bytes, over three times this size, so it has to be served from elsewhere.
    thread.SetTempAllocatorSize(32768);
    thread.Run([](void* p) -> void* {
        void* block = ORVAN_MALLOC(kMemTempAlloc, 100 * 1024);
        if (block)
        {
            // Writing every byte shows that the whole block is usable, not just that a pointer
            // came back.
            std::memset(block, 0xAB, 100 * 1024);
            ORVAN_FREE(kMemTempAlloc, block);
        }
        static_cast<Probe*>(p)->ok = block != nullptr;
        return nullptr;
    }, &probe);
    thread.WaitForExit();
    EXPECT_TRUE(probe.ok);
}
